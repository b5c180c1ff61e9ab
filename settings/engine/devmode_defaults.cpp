// The default settings image of a context: the model's and the built-in defaults, the work bytes
// of the environment, and the printer's default devmode from the spooler.
#include "settings/engine/devmode_family.h"

#include "platform/winbase.h"
#include "platform/winspool.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/engine/build_variants.h"
#include "settings/engine/public_devmode.h"
#include "settings/core/locale.h"
#include "settings/core/paths.h"
#include "settings/core/resource_strings.h"
#include "settings/core/registry_access.h"
#include "settings/core/setting_locks.h"
#include "settings/core/setting_rules.h"
#include "settings/model/rule_eval.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// The font tables of group 2 (counts and places) get no model default.
constexpr std::uint16_t kFirstFontTableField = FieldNumber(FieldId::vdmFontTableNum);
constexpr std::uint16_t kLastFontTableField = FieldNumber(FieldId::vdmOptionFont);
// Model codes of the presets start at this code (preset 0).
constexpr std::int32_t kPresetCodeBase = 119;
// Both authentication character sets (SetAuthCharsets).
constexpr std::uint32_t kBothAuthCharsets = 3;
// Characters of the default font name buffer.
constexpr std::size_t kFontNameChars = 64;

// A field that keeps its value while its setting lock is on, and the lock-bit field of the lock.
struct LockedField {
    FieldId field;
    FieldId lockBit;
};
constexpr LockedField kLockedFields[] = {
    {FieldId::dmDefaultSource, FieldId::vdmLock000InfoBitTray},                // tray lock
    {FieldId::vdmMediaType, FieldId::vdmLock000InfoBitMedia},                  // media lock
    {FieldId::vdmNUPPOSTKind, FieldId::vdmLock000InfoBitNupKind},              // N-up kind lock
    {FieldId::vdmFuncSelectDuplex, FieldId::vdmLock000InfoBitDuplex},          // duplex lock
    {FieldId::vdmLockPrnMethod, FieldId::vdmLock000InfoBitPrintType},          // print type lock
    {FieldId::vdmLockDstResolutionBoth, FieldId::vdmLock000InfoBitResolution}, // resolution lock
    {FieldId::dmColor, FieldId::vdmLock001InfoBitColor},                       // colour lock
};

bool IsLockedField(SettingsContext* context, FieldId id) {
    for (const LockedField& locked : kLockedFields) {
        if (locked.field == id) {
            return IsLockBitOn(context, locked.lockBit) != 0;
        }
    }
    return false;
}

// The model default of a field as the option number handed to the setters (a negative number
// keeps its low bits, as the place it is written to does).
std::uint64_t ModelDefaultOption(SettingsContext* context, std::uint16_t id) {
    return static_cast<std::uint32_t>(GetNodeDefaultValue(FieldIdOf(id), context));
}

// On Windows 9x the device and form names are 8-bit texts of half the size.
void HalveWideNames(SettingsContext* context) {
    for (FieldId id : {FieldId::dmDeviceName, FieldId::dmFormName}) {
        FieldDescriptor* d = FindField(context, id);
        if (d && FieldSize(d) == 2 * CCHDEVICENAME) {
            d->typeWord = (d->typeWord & ~std::uint64_t{0xFFFF}) | CCHDEVICENAME;
        }
    }
}

void SetLanguageIds(SettingsContext* context) {
    const std::uint16_t language = GetHelpLanguageId(context);
    SetItemValue(context, FieldId::vdmLanguageID, language);
    SetItemValue(context, FieldId::vdmDspLanguageID, language);
}

void SetDefaultFontNames(SettingsContext* context) {
    WCHAR name[kFontNameChars] = {};
    DefaultFontName(context, name, kFontNameChars);
    name[kFontNameChars - 1] = 0;
    SetFieldText(context, FieldId::vdmHFFontName, name);
    SetFieldText(context, FieldId::vdmCopyProtectFontName, name);
}

// The spooler's devmode inside its PRINTER_INFO_2 block of blockBytes bytes, and the bytes from
// it to the end of the block; null when there is none or it does not start inside the block.
const BYTE* SpoolerDevmode(const PRINTER_INFO_2W* info, std::size_t blockBytes, std::size_t* available) {
    const auto begin = reinterpret_cast<std::uintptr_t>(info);
    const auto at = reinterpret_cast<std::uintptr_t>(info->pDevMode);
    if (!info->pDevMode || at < begin + sizeof(PRINTER_INFO_2W) || at >= begin + blockBytes) {
        return nullptr;
    }
    *available = begin + blockBytes - at;
    return reinterpret_cast<const BYTE*>(info->pDevMode);
}

std::uint16_t HeaderWord(const BYTE* devmode, std::size_t offset) {
    return static_cast<std::uint16_t>(devmode[offset] | (devmode[offset + 1] << 8));
}

// The layout words a spooler devmode must carry: dmSize, dmDriverExtra and dmDriverVersion.
struct LayoutWords {
    std::uint16_t size;
    std::uint16_t driverExtra;
    std::uint16_t driverVersion;
};

LayoutWords LayoutOfImage(const SettingsImage* image) {
    return {HeaderWord(image->bytes, offsetof(DEVMODEW, dmSize)),
            HeaderWord(image->bytes, offsetof(DEVMODEW, dmDriverExtra)),
            HeaderWord(image->bytes, offsetof(DEVMODEW, dmDriverVersion))};
}

// The driver's own layout: the platform's public and private sizes and the driver record's
// driver version (what the image's header gets when it is built).
LayoutWords OwnLayout(const SettingsContext* context) {
    const DriverRecord* record = context->driverRecord ? context->driverRecord : GetTemplateDriverRecord();
    return {static_cast<std::uint16_t>(GetPublicDevmodeSize()),
            static_cast<std::uint16_t>(GetPrivateDevmodeSize()),
            static_cast<std::uint16_t>(record->slot[kDrvDriverVersion])};
}

// A spooler devmode that may replace the image's devmode: the whole devmode of the driver's layout
// lies inside the available bytes, its header words are the expected ones (all non-zero), and it
// is this model's and version's.
bool IsTakeableDevmode(const BYTE* devmode, std::size_t available, LayoutWords expected) {
    if (available < GetDevmodeSize()) {
        return false;
    }
    const std::pair<std::size_t, std::uint16_t> words[] = {
        {offsetof(DEVMODEW, dmSize), expected.size},
        {offsetof(DEVMODEW, dmDriverExtra), expected.driverExtra},
        {offsetof(DEVMODEW, dmDriverVersion), expected.driverVersion}};
    for (const auto& [offset, want] : words) {
        const std::uint16_t word = HeaderWord(devmode, offset);
        if (word == 0 || word != want) {
            return false;
        }
    }
    if (HeaderWord(devmode, offsetof(DEVMODEW, dmSize)) +
                HeaderWord(devmode, offsetof(DEVMODEW, dmDriverExtra)) !=
            GetDevmodeSize() ||
        DevmodePrivateOffset(devmode, available) == 0) {
        return false;
    }
    const auto* candidate = reinterpret_cast<const SettingsImage*>(devmode);
    return DevmodeHasSignature(candidate) && DevmodeMatchesTemplate(candidate);
}

} // namespace

SettingsImage* DevmodeBuildDefault(SettingsContext* context, CreateFlags mode) {
    if (!context || !context->work) {
        return nullptr;
    }
    const std::uint32_t bytes = std::max<std::uint32_t>(GetSettingsImageSize(), sizeof(SettingsImage));
    auto* image = static_cast<SettingsImage*>(AllocZeroed(bytes));
    if (!image) {
        return nullptr;
    }
    SettingsImage* previous = context->image;
    context->image = image;
    // A stored default devmode is not even copied in mode 3, which builds from the defaults.
    if (mode != CreateFlags::kModeFromDefaults && LoadPrinterDefaultDevmode(context)) {
        DevmodeStampSizes(image);
        if (BuildVariantsOf(context).workDefaultsOverStoredDevmode) {
            ApplyWorkAreaDefaults(context);
        }
        if (mode == CreateFlags::kModeWithoutStoredSettings) {
            RecalcAfterMerge(image, context, MergeRecalcKind::kStoredDevmode);
        }
    } else {
        // Whatever a stored devmode that was not taken left behind goes: bytes that no field
        // covers are 0 in a built image.
        std::memset(image, 0, bytes);
        DevmodeInitDefaults(context);
        DevmodeLoadPrinterDefault(context);
    }
    context->image = previous;
    return image;
}

void DevmodeInitDefaults(SettingsContext* context) {
    SettingsImage* image = GetSettingsImage(context);
    if (!image) {
        return;
    }
    DevmodeApplyItemDefaults(context);
    SetDriverVersionText(context);
    SyncPublicDevmode(image, 1, context);
    SyncPublicDevmodeAll(image, context);
    ContextDeriveFlags(context);
    SetLanguageIds(context);
}

void DevmodeApplyItemDefaults(SettingsContext* context) {
    SettingsImage* image = GetSettingsImage(context);
    if (!image || !context->dictionary || !context->dictionary->rows) {
        return;
    }
    // The option texts ask for many strings; a missing UI resource library is looked for once.
    const ResourceLibraryBuildScope resourceScope;
    DevmodeStampHeader(image, context);
    const BuildVariants& build = BuildVariantsOf(context);
    if (build.win9xNarrowNames && IsWin9xPlatform()) {
        HalveWideNames(context);
    }
    // Every field in dictionary order takes its model default, except the font tables and (where
    // the build keeps them) the fields whose setting lock is on; the preset number takes its
    // preset, not its model code.
    for (int i = 0; i < context->dictionary->count; ++i) {
        FieldDescriptor* d = &context->dictionary->rows[i];
        const auto id = static_cast<std::uint16_t>(d->id);
        if (id == FieldNumber(FieldId::vdmPresetNo)) {
            const std::int32_t code = GetNodeDefaultValue(FieldIdOf(id), context);
            SetFieldOption(context, d, static_cast<std::uint32_t>(code - kPresetCodeBase));
            continue;
        }
        if ((id >= kFirstFontTableField && id <= kLastFontTableField) ||
            (build.lockedFieldsKeepValue && IsLockedField(context, FieldIdOf(id)))) {
            continue;
        }
        SetFieldOptionOrText(context, d, ModelDefaultOption(context, id));
    }
    if (build.languageIdsOfDriverHelpFile) {
        const std::uint16_t language = LanguageIdOfHelpFile(context);
        SetItemValue(context, FieldId::vdmLanguageID, language);
        SetItemValue(context, FieldId::vdmDspLanguageID, language);
    } else {
        SetLanguageIds(context);
    }
    SetDefaultFontNames(context);
    SetAuthCharsets(context, kBothAuthCharsets);
    ReadDriverId(context);
    SetCharsetItem(context, FieldId::vdmCharSet);
}

void ApplyWorkAreaDefaults(SettingsContext* context) {
    if (!GetSettingsImage(context) || !context->dictionary || !context->dictionary->rows) {
        return;
    }
    for (int i = 0; i < context->dictionary->count; ++i) {
        const FieldDescriptor* d = &context->dictionary->rows[i];
        if (FieldAreaOf(d) == kArea3) {
            SetFieldOptionOrText(context, &context->dictionary->rows[i],
                                 ModelDefaultOption(context, static_cast<std::uint16_t>(d->id)));
        }
    }
    SetDriverVersionText(context);
}

void SetDriverVersionText(SettingsContext* context) {
    if (!context || !context->driverRecord) {
        return;
    }
    SetFieldText(context, FieldId::wdmDriverVersion,
                 DriverRecordText(context->driverRecord, kDrvVersionText));
}

void ContextDeriveFlags(SettingsContext* context) {
    if (!GetSettingsImage(context)) {
        return;
    }
    SetWorkField706(context, 1);
    SetWorkField707(context, IsNtFamily5OrLater() ? 2 : 1);
    SetWorkField720(context, DetectTerminalServer(context->printer));
    SetWorkField721(context, IsAdministratorIfRequired(context));
    SetWorkField708(context, 1);
    SetWorkField709(context, 0);
    SetWorkField710(context, 0);
    SetWorkField711(context, 0);
    SetWorkField712(context, GetItemValue(context, FieldId::vdmUIModeChange) != 0 ? 1 : 0);
    SetWorkField713(context, IsBidiEnabledOnPrinter(context));
    SetWorkField714(context, IsRemotePrinter(context));
    SetWorkField715(context, GetItemValue(context, FieldId::vdmLogCodeUse) != 0 ? 1 : 0);
    SetWorkField716(context, 0);
    if (BuildVariantsOf(context).companionBytesInDeriveFlags) {
        SetWorkField717(context, IsCompanionFunctionInstalled(kCompanionJobBinder, context) ? 1 : 0);
        SetWorkField705(context, IsCompanionFunctionInstalled(kCompanionPreview, context) ? 1 : 0);
    } else {
        SetWorkField717(context, 0);
        SetWorkField705(context, 0);
    }
    SetWorkField718(context, 0);
    SetWorkField719(context, 0);
}

void DevmodeLoadPrinterDefault(SettingsContext* context) {
    LoadSpoolerDevmode(context);
}

int LoadSpoolerDevmode(SettingsContext* context, SpoolerDevmodeLayout layout) {
    SettingsImage* image = GetSettingsImage(context);
    if (!image) {
        return 0;
    }
    const LayoutWords expected =
        layout == SpoolerDevmodeLayout::kOwnLayout ? OwnLayout(context) : LayoutOfImage(image);
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(context->printer, 2));
    if (!info) {
        return 0;
    }
    int taken = 0;
    std::size_t available = 0;
    const BYTE* devmode = SpoolerDevmode(info, GlobalSize(info), &available);
    if (devmode && IsTakeableDevmode(devmode, available, expected)) {
        // The devmode, but not its area bases: the image's areas stay where they are. Its public
        // members are anyone's to write and are taken only where the driver offers them.
        std::memcpy(image->bytes, devmode, GetDevmodeSize());
        DevmodeStampSizes(image);
        RepairPublicMembers(image, context);
        taken = 1;
    }
    FreeGlobal(info);
    return taken;
}

int ItemResetDefault(SettingsContext* context, FieldDescriptor* descriptor) {
    if (!context || !descriptor) {
        return 0;
    }
    return SetFieldOption(context, descriptor,
                          ModelDefaultOption(context, static_cast<std::uint16_t>(descriptor->id)));
}

int CopyPrinterDefaultDevmode(SettingsContext* context) {
    if (!context || !context->image) {
        return 0;
    }
    // The checks of the spooler's devmode are those of the default build's own take, against the
    // driver's own layout since the image's header may not be built yet.
    return LoadSpoolerDevmode(context, SpoolerDevmodeLayout::kOwnLayout);
}

int LoadPrinterDefaultDevmode(SettingsContext* context) {
    if (!CopyPrinterDefaultDevmode(context)) {
        return 0;
    }
    return DevmodeIsCurrent(context->image) ? 1 : 0;
}
