// The job's settings in the rendering context: reload at the start of a document, the job-time
// fix-ups of the output paper, the user texts that survive the reload, the device-information flag
// and the log file name.
#include "gr64/job/job_settings.h"

#include "gr64/job/credential_bridge.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"
#include "platform/winspool.h"
#include "settings/engine/render.h"

#include <cstring>

namespace gryn::render {

namespace {

// A user text saved across the reload: its field and the buffer it is saved in (the field's size).
struct SavedText {
    FieldId id;
    std::uint32_t size;
};
constexpr SavedText kSavedTexts[] = {
    {FieldId::vdmUserID, 9},         {FieldId::vdmUserCode, 9},   {FieldId::vdmJOBPassword, 9},
    {FieldId::vdmStoredPassword, 9}, {FieldId::vdmOwnerName, 17}, {FieldId::vdmDocumentName, 17},
    {FieldId::vdmTelNo, 65},
};
constexpr std::size_t kSavedTextCount = sizeof(kSavedTexts) / sizeof(kSavedTexts[0]);
constexpr std::uint32_t kLargestSavedText = 65;

// The texts copied from an old context into a new one, in this order.
constexpr FieldId kUserStrings[] = {
    FieldId::vdmUserCode,
    FieldId::vdmOwnerName,
    FieldId::vdmJOBPassword,
    FieldId::vdmUserID,
    FieldId::vdmDocumentName,
    FieldId::vdmTelNo,
    FieldId::vdmTelLine,
    FieldId::vdmStoredPassword,
    FieldId::wdmAuthenticationUserName,
    FieldId::wdmAuthenticationNetworkKey,
    FieldId::wdmAuthenticationPassword,
};

// Saves the text of the field into the buffer when it is shorter than the buffer; else the
// buffer stays empty.
void SaveText(const SettingsContext* context, const SavedText& text, char* buffer) {
    std::memset(buffer, 0, text.size);
    const auto* place = reinterpret_cast<const char*>(GetItemOption(context, text.id, nullptr));
    if (!place) {
        return;
    }
    const std::size_t length = strnlen(place, text.size);
    if (length < text.size) {
        std::memcpy(buffer, place, length);
    }
}

// Bits of vdmFrontFunc that ask for the output-size fix-ups A and B.
constexpr std::uint32_t kFrontFuncFixupA = 0x8;
constexpr std::uint32_t kFrontFuncFixupB = 0x20;

// The output paper sizes that follow the input paper (1024) or take the locale paper.
constexpr std::int64_t kFirstFollowingOutputSize = 1024;
constexpr std::int64_t kLastFollowingOutputSize = 1028;

// vdmScaleType of a job whose page is fitted to the locale paper by fix-up A and by fix-up B.
constexpr std::uint64_t kScaleTypeFixupA = 2;
constexpr std::uint64_t kScaleTypeFixupB = 1;

// The locale rules the fix-ups ask: the engine's unless replaced.
constexpr GrOutputSizeRules kEngineOutputSizeRules = {OutputSizeDiffers, IsPaperInLocaleList};
const GrOutputSizeRules* g_outputSizeRules = &kEngineOutputSizeRules;

std::int64_t Value(const SettingsContext* context, FieldId id) {
    return static_cast<std::int32_t>(GetItemValue(context, id, nullptr));
}

std::uint32_t FrontFunc(const SettingsContext* context) {
    return static_cast<std::uint32_t>(GetItemValue(context, FieldId::vdmFrontFunc, nullptr));
}

bool OutputFollowsInput(const SettingsContext* context) {
    const std::int64_t out = Value(context, FieldId::vdmOutPaperSize);
    return out >= kFirstFollowingOutputSize && out <= kLastFollowingOutputSize;
}

// N-up is off and no duplex of a type other than 1-3 is chosen: the page may be scaled.
bool MayScaleToLocalePaper(const SettingsContext* context) {
    const std::int64_t duplexType = Value(context, FieldId::vdmDuplexType);
    const bool otherDuplex =
        Value(context, FieldId::vdmFuncSelectDuplex) != 0 && (duplexType < 1 || duplexType > 3);
    return Value(context, FieldId::vdmFuncSelectNup) == 0 && !otherDuplex;
}

void SetScale(SettingsContext* context, std::uint64_t scaleType) {
    SetItemValues(context, {{FieldId::vdmFuncSelectScale, 1}, {FieldId::vdmScaleType, scaleType}});
}

// Fix-up A: an output paper that must differ from a following input paper becomes the locale
// paper, the page scaled onto it; set A keeps the values from before. Otherwise set A is empty.
void FixupA(SettingsContext* context) {
    if (!OutputFollowsInput(context)) {
        return;
    }
    if (!g_outputSizeRules->outputSizeDiffers(context)) {
        ClearOutputSizeSet(context, EngineOutputSizeSet::kA);
        return;
    }
    SaveOutputSizeSet(context, EngineOutputSizeSet::kA);
    SetOutputPaperSize(context, LocalePaper(context));
    if (MayScaleToLocalePaper(context)) {
        SetScale(context, kScaleTypeFixupA);
    }
}

// Fix-up B: where fix-up A does not apply, an input paper of the locale list puts the output on
// the locale paper, scaled unless another scaling is chosen; set B keeps the values from before.
void FixupB(SettingsContext* context) {
    if (!OutputFollowsInput(context)) {
        return;
    }
    if (g_outputSizeRules->outputSizeDiffers(context)) {
        ClearOutputSizeSet(context, EngineOutputSizeSet::kB);
        return;
    }
    SaveOutputSizeSet(context, EngineOutputSizeSet::kB);
    if (!g_outputSizeRules->isPaperInLocaleList(
            context, static_cast<std::int32_t>(Value(context, FieldId::dmPaperSize)))) {
        return;
    }
    SetOutputPaperSize(context, LocalePaper(context));
    const bool otherScaling =
        Value(context, FieldId::vdmFuncSelectScale) != 0 && Value(context, FieldId::vdmScaleType) != 2;
    if (MayScaleToLocalePaper(context) && !otherScaling) {
        SetScale(context, kScaleTypeFixupB);
    }
}

} // namespace

void GrSetOutputSizeRules(const GrOutputSizeRules* rules) {
    g_outputSizeRules =
        rules && rules->outputSizeDiffers && rules->isPaperInLocaleList ? rules : &kEngineOutputSizeRules;
}

void GrApplyJobFixups(SettingsContext* context) {
    if (!context) {
        return;
    }
    // Collation of the devmode decides the sort: off without DM_COLLATE, on with collate 1.
    const auto fields = static_cast<std::uint32_t>(GetItemValue(context, FieldId::dmFields, nullptr));
    if (!(fields & DM_COLLATE)) {
        SetItemValue(context, FieldId::vdmFuncSelectSort, 0);
    } else if (Value(context, FieldId::dmCollate) == 1) {
        SetItemValue(context, FieldId::vdmFuncSelectSort, 1);
    }
    const std::uint32_t front = FrontFunc(context);
    if (front & kFrontFuncFixupA) {
        FixupA(context);
    }
    if (front & kFrontFuncFixupB) {
        FixupB(context);
    }
    SendFeatureEvent(context, FeatureEvent::kJobFixupsDone, nullptr);
}

void GrRestoreOutputSizes(SettingsContext* context) {
    if (!context) {
        return;
    }
    const std::uint32_t front = FrontFunc(context);
    if (front & kFrontFuncFixupA) {
        RestoreOutputSizeSet(context, EngineOutputSizeSet::kA);
    }
    if (front & kFrontFuncFixupB) {
        RestoreOutputSizeSet(context, EngineOutputSizeSet::kB);
    }
}

void GrReapplyOutputSizeFixups(SettingsContext* context) {
    if (!context) {
        return;
    }
    const std::uint32_t front = FrontFunc(context);
    if ((front & kFrontFuncFixupA) && IsOutputSizeSetSaved(context, EngineOutputSizeSet::kA)) {
        FixupA(context);
        ClearOutputSizeSet(context, EngineOutputSizeSet::kA);
    }
    if ((front & kFrontFuncFixupB) && IsOutputSizeSetSaved(context, EngineOutputSizeSet::kB)) {
        FixupB(context);
        ClearOutputSizeSet(context, EngineOutputSizeSet::kB);
    }
}

int GrPrepareJobSettings(SettingsContext* context, const DEVMODEW* jobDevmode, std::uint32_t jobBytes,
                         DevmodeMergeFlags flags, HANDLE printer, DWORD jobId) {
    if (!context) {
        return 1;
    }
    // The user texts the context holds now (set by an escape, for example) win over the reload.
    char saved[kSavedTextCount][kLargestSavedText];
    for (std::size_t i = 0; i < kSavedTextCount; ++i) {
        SaveText(context, kSavedTexts[i], saved[i]);
    }
    const std::uint64_t telLine = GetItemOption(context, FieldId::vdmTelLine, nullptr);

    // Every area, then the rows of the work area that no feature module keeps (the chapter
    // fields), read from the settings INI under their field names.
    LoadPersistentSettingsClass(printer, context, PersistArea::kAll, PersistFlags::kNone);
    LoadPersistentSettingsClass(printer, context, PersistArea::kWork, PersistFlags::kModuleRows);
    if (IsBidiFlagSet(context)) {
        ReloadBidiSettings(context);
    }
    DevmodeMerge(context, jobDevmode, jobDevmode ? jobBytes : 0, flags);
    GrApplyJobFixups(context);
    RefreshDeviceInfoFlag(context);

    for (std::size_t i = 0; i < kSavedTextCount; ++i) {
        if (saved[i][0] != '\0') {
            SetItemOption(context, kSavedTexts[i].id, reinterpret_cast<std::uint64_t>(saved[i]));
        }
    }
    SetItemOption(context, FieldId::vdmTelLine, telLine);
    // The saved texts hold the job passwords: they do not outlive the reload.
    volatile char* wipe = &saved[0][0];
    for (std::size_t i = 0; i < sizeof saved; ++i) {
        wipe[i] = 0;
    }
    GrFetchJobCredentialsIfEnabled(context, printer, jobId);
    SetItemValue(context, FieldId::vdmFunc2SelectPreviewFlag, 1);
    return 1;
}

void GrCopyUserStrings(SettingsContext* newContext, const SettingsContext* oldContext) {
    if (!newContext || !oldContext) {
        return;
    }
    // Texts are read as the address of the old place and copied by the field's size; the
    // telephone line is a mapped number, so its stored value (not its option) is copied.
    for (FieldId id : kUserStrings) {
        FieldDescriptor* target = FindField(newContext, id);
        FieldDescriptor* source = nullptr;
        const std::uint64_t value = GetItemValue(oldContext, id, &source);
        if (target && source) {
            SetFieldValue(newContext, target, value);
        }
    }
}

void RefreshDeviceInfoFlag(SettingsContext* context) {
    if (!context) {
        return;
    }
    int obtained = 0;
    if (GetContextWorkByte(context, FieldId::vdmServerClientMode) != 1 && HasBidiFlagInIni(context)) {
        obtained = IsBidiFlagSet(context);
    } else {
        obtained = IsDeviceInfoObtained(ContextPrinterHandle(context));
    }
    SetContextWorkByte(context, FieldId::vdmCallSrc, obtained ? 1 : 0);
}

int GetLogFileName(LPWSTR buffer, DWORD bufferBytes, SettingsContext* context) {
    if (!buffer || bufferBytes == 0 || !context) {
        return 0;
    }
    DWORD type = 0;
    DWORD needed = 0;
    const DWORD status = GetPrinterDataW(ContextPrinterHandle(context), u"LogFileName", &type,
                                         reinterpret_cast<LPBYTE>(buffer), bufferBytes, &needed);
    if (status != ERROR_SUCCESS) {
        return 0;
    }
    // The value is handed out terminated, cut when it fills the buffer.
    const DWORD characters = bufferBytes / sizeof(WCHAR);
    if (characters == 0) {
        return 0;
    }
    const DWORD end = needed / sizeof(WCHAR) < characters ? needed / sizeof(WCHAR) : characters - 1;
    if (end == 0 || buffer[end - 1] != u'\0') {
        buffer[end] = u'\0';
    }
    return 1;
}

} // namespace gryn::render
