// The core's answers for operations of engine parts that are not part of this build yet.
#include "settings/core/seams.h"

#include "settings/core/devmode_seams.h"
#include "settings/core/environment.h"
#include "settings/core/font_blocks.h"
#include "settings/core/image.h"

#include <algorithm>

namespace {

int NoSheetLandscape(SettingsContext*) {
    return 0;
}

// The answer word is not written, so a caller may read it only after a non-zero answer.
int NoFeatureModule(SettingsContext*, int, std::uint64_t*) {
    return 0;
}

int NoResourceString(SettingsContext*, std::uint32_t, LPWSTR buffer, std::size_t capacity) {
    // The capacity is tested as well because a buffer of 0 characters has no room even for the
    // terminator.
    if (buffer && capacity) {
        buffer[0] = 0;
    }
    return 0;
}

// Serves both paper size seams, source and output, which share one signature.
int NoPaperDefaults(SettingsContext*, std::uint16_t, std::int32_t) {
    return 0;
}

// Answers two questions, whether a field holds a tray and whether that tray is locked; a part that
// installs one of them should install the other too if it knows of locks.
int NoTrayFact(SettingsContext*, std::uint16_t) {
    return 0;
}

// Not 0 like its neighbours: the seam reserves -1 for a field without a node, while any other
// number would be read as a node type.
int NoFieldNode(SettingsContext*, std::uint16_t) {
    return -1;
}

int NoUserSize(SettingsContext*, int) {
    return 0;
}

std::int32_t NoComputedField(SettingsContext*, std::uint16_t) {
    return 0;
}

// Used for featureBit, where the number is a bit index, and for hasModelCapability, where it is a
// mask. The two meanings do not matter while the argument is ignored.
int NoBit(SettingsContext*, int) {
    return 0;
}

std::int32_t NoJobCredentials(SettingsContext*, std::uint32_t, std::uint64_t) {
    return 0;
}
// A zero-filled image with stamped area bases; the block holds a whole SettingsImage also where
// the platform's image size is smaller.
SettingsImage* ZeroDefaultImage(SettingsContext*, std::uint16_t) {
    // The template argument is spelled out because sizeof yields a size_t, and std::max needs both
    // operands in one type. The mode is ignored, so modes 0 to 3 start from the same image.
    const std::uint32_t size = std::max<std::uint32_t>(GetSettingsImageSize(), sizeof(SettingsImage));
    auto* image = static_cast<SettingsImage*>(AllocZeroed(size));
    ImageStampAreaBases(image);
    return image;
}

void NoHookList(SettingsContext*) {}

// 1 reports success: having nothing to reload must not look like a failed reload to the code that
// creates the context.
int NoDeviceQueryRefresh(SettingsContext*) {
    return 1;
}

void NoHelpLanguage(SettingsContext*) {}

void NoJobCredentialBinding(SettingsContext*) {}

int NoPresetSlots(SettingsContext*, LPCWSTR, int) {
    return 0;
}

// Neither output is written, so callers must test the answer before they use width or length.
int NoUserSizeExtent(SettingsContext*, int, std::int32_t*, std::int32_t*) {
    return 0;
}

void NoQualityName(SettingsContext*, LPCWSTR) {}

int NoUserSizeRecordCopy(SettingsContext*, int, FreeSizeRecord*) {
    return 0;
}

// Stands behind both restore and save. The 0 tells the caller that no file was read or written, so
// a save is not taken as done.
int NoSettingsFile(HANDLE, LPCWSTR, std::uint32_t, SettingsContext*) {
    return 0;
}

// Here 0 means done, unlike the seams where it means refused. The count must therefore be cleared,
// or the caller would take whatever it held before as the number of values.
int NoItemListValues(SettingsContext*, std::uint16_t, std::uint32_t, std::uint32_t*, std::uint32_t* count) {
    if (count) {
        *count = 0;
    }
    return 0;
}

} // namespace

// Every caller gets a reference to the same table, built on the first call, and a part installs
// its function by assigning to a member. C++ guards the first construction against concurrent
// calls but not later assignments, so entries have to be replaced at start-up, before other
// threads call through them.
CoreSeams& GetCoreSeams() {
    // Designated initialisers must follow the member order of CoreSeams, and a member left out
    // silently becomes null. Four entries are null on purpose: canSetFieldValue,
    // checkFieldValueRange, syncPublicDevmodeAll and mergePublicDevmodeExtra. Code that calls one
    // of them needs it installed or must test it first. The lambdas capture nothing, which is what
    // lets them convert to plain function pointers.
    static CoreSeams seams{
        .isSheetLandscape = NoSheetLandscape,
        .sendFeatureEvent = NoFeatureModule,
        .loadResourceString = NoResourceString,
        .applyPaperSizeWithDefaults = NoPaperDefaults,
        .applyOutputPaperSizeWithDefaults = NoPaperDefaults,
        .isTrayField = NoTrayFact,
        .isTrayLocked = NoTrayFact,
        .fieldNodeType = NoFieldNode,
        .loadUserSize = NoUserSize,
        .callBuiltInFunction = NoComputedField,
        .computeJudgeHookUcf = NoComputedField,
        .featureBit = NoBit,
        .hasModelCapability = NoBit,
        .dispatchJobCredentialRequest = NoJobCredentials,
        .devmodeBuildDefault = ZeroDefaultImage,
        .buildHookList = NoHookList,
        .freeHookList = NoHookList,
        .refreshAfterDeviceQuery = NoDeviceQueryRefresh,
        .freeFontBuffers = FreeImageFontBlocks,
        .copyHelpLanguageCode = NoHelpLanguage,
        .releaseJobCredentials = NoJobCredentialBinding,
        // Field value checks: the model's, installed at start-up; language ids and unit
        // conversions not known.
        .canSetFieldValue = nullptr,
        .checkFieldValueRange = nullptr,
        .isKnownLanguageId = [](std::uint32_t) { return 0; },
        .unitsToDotsEven = [](std::uint32_t, std::uint32_t, std::uint32_t) { return std::int32_t{0}; },
        .presetSlots = NoPresetSlots,
        // The private devmode's seams (devmode_seams.h).
        .convertDevmodeVersion = ConvertOwnLayoutOnly,
        .syncPublicDevmode = StampPublicHeaderOnly,
        .syncPublicDevmodeAll = nullptr,
        .mergePublicDevmode = NoPublicMerge,
        .mergePublicDevmodeExtra = nullptr,
        .recalcAfterMerge = NoRecalcAfterMerge,
        .afterDevmodeMerge = NoRecalcAfterMerge,
        .compareDevmodeVersions = VersionsNotComparable,
        .upgradeDevmode = NoDevmodeUpgrade,
        .loadPrinterDefaultDevmode = NoStoredDefaultDevmode,
        .isCompanionFunctionInstalled = NoCompanionTool,
        .loadPersistentSettingsClass = NoStoredSettings,
        .loadLockData = NoLockData,
        .userCodeLoad = NoUserCode,
        .refreshAllFieldNodes = NoNodeRefresh,
        .applyOutputPaperSize = NoOutputPaper,
        .defaultFontName = LatinDefaultFont,
        .loadAllUserSizes = NoUserSizes,
        .mapPaperIdBack = NoUserSizeOfPaper,
        .userSizeFromCustom = NoUserSizeFromCustom,
        .srcUserSizeToItems = NoUserSizeRecord,
        // Named lists, settings files and allowed-value lists: none known.
        .userSizeExtent = NoUserSizeExtent,
        .userSizeToItems = NoUserSizeRecord,
        .loadQualityName = NoQualityName,
        .settingsFileRestore = NoSettingsFile,
        .settingsFileSave = NoSettingsFile,
        .itemListValues = NoItemListValues,
        .isSettingLocked = NoSettingLock,
        .getHelpLanguageId = HelpLanguageUnread,
        // Public devmode merge: no page-size limit, quality sets, stamps or
        // paper matching known.
        .printQualityForPageSize = [](SettingsContext*) { return std::int32_t{0}; },
        .loadQualityByIndex = [](SettingsContext*, int) {},
        .selectStampIfValid = [](SettingsContext*) { return 0; },
        .findPaperEntry = [](SettingsContext*, std::int32_t, std::int32_t, int) { return std::int32_t{0}; },
        // Value texts: no user paper size records.
        .getUserSizeRecord = NoUserSizeRecordCopy};
    return seams;
}
