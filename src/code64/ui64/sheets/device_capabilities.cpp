// The device capabilities of the user-interface library. The constant answers come from the
// driver record of the template context and need no printer settings; the lists of the printer's
// settings come from a capability context with the caller's devmode merged into it; the duplex,
// colour and N-up answers read the printer's data, lock words and global devmode.
#include "sheets/device_capabilities.h"

#include "bundles/compact_block.h"
#include "contexts/environment_ui.h"
#include "contexts/ui_context.h"
#include "contexts/ui_tables.h"
#include "install/first_use.h"
#include "printer_data/printer_data_ui.h"
#include "sheets/entry_points.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace gryn::ui {
namespace {

constexpr std::uint32_t kLastCode = kDcNup;
// The bits of the default lock word (vdmLock000InfoBitDefault), one byte in printer data.
constexpr BYTE kNupLocked = 0x8;
constexpr BYTE kNupLockLifted = 0x10;
constexpr BYTE kDuplexLockedOn = 0x20;
// The merge of the caller's devmode into a capability context.
constexpr std::uint32_t kCapsMergeFlags = 0x1000008;
// DCTT_BITMAP, and DCTT_BITMAP with DCTT_SUBDEV.
constexpr DWORD kTrueTypeBitmap = 1;
constexpr DWORD kTrueTypeBitmapSubdev = 5;
constexpr DWORD kPrintRateUnitPpm = 1;
// The personality buffer: its first 64 bytes cleared, the name in the first slot.
constexpr std::size_t kPersonalityClearBytes = 64;
constexpr char16_t kPersonality[] = u"GRYN";
// The trays of the media-ready answer.
constexpr unsigned kTrayCount = 32;
constexpr std::size_t kPathBuffer = 260;

DWORD AsAnswer(std::int32_t value) {
    return static_cast<DWORD>(value);
}

// One lock word of the printer (one byte of printer data); 0 when it cannot be read.
BYTE LockWord(HANDLE printer, FieldId lockWord) {
    BYTE bits = 0;
    ReadLockInfoBits(printer, &bits, FieldNumber(lockWord));
    return bits;
}

// The printer's global devmode in a zero-filled image when it is one of this driver's own, read
// only within its own size inside the printer information; null without one.
struct ImageRelease {
    void operator()(SettingsImage* image) const noexcept { FreeSettingsImageCopy(image); }
};
using ImageHold = std::unique_ptr<SettingsImage, ImageRelease>;

ImageHold GlobalDevmodeImage(HANDLE printer) {
    const std::vector<BYTE> info = ReadPrinterInfo2(printer);
    if (info.empty()) {
        return nullptr;
    }
    const auto* record = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    const auto* begin = info.data();
    const auto* at = reinterpret_cast<const BYTE*>(record->pDevMode);
    if (!at || at < begin + sizeof(PRINTER_INFO_2W) || at >= begin + info.size()) {
        return nullptr;
    }
    const auto available = static_cast<std::size_t>(begin + info.size() - at);
    if (!IsOwnCurrentDevmode(record->pDevMode, available)) {
        return nullptr;
    }
    ImageHold image(AllocSettingsImageCopy(nullptr));
    if (image) {
        std::memcpy(SettingsImageDevmodeBytes(image.get()), at, GetDevmodeSize());
    }
    return image;
}

DWORD DuplexAnswer(HANDLE printer) {
    LPCWSTR name = TemplateFieldKeyName(FieldId::vdmSourceOptionTypeDuplex);
    DWORD value = 0;
    DWORD type = 0;
    DWORD needed = 0;
    if (!name || GetPrinterDataW(printer, name, &type, reinterpret_cast<LPBYTE>(&value), sizeof value,
                                 &needed) != ERROR_SUCCESS) {
        return kCapsError;
    }
    if (value != 0) {
        return 1;
    }
    return (LockWord(printer, FieldId::vdmLock000InfoBitDefault) & kDuplexLockedOn) ? 1 : 0;
}

DWORD ColorDeviceAnswer(HANDLE printer) {
    ImageHold image = GlobalDevmodeImage(printer);
    if (!image) {
        return kCapsError;
    }
    return AnswerColorDevice(LockWord(printer, FieldId::vdmLock001InfoBitColor), image.get()) ? 1 : 0;
}

DWORD NupAnswer(HANDLE printer, void* output) {
    std::uint32_t count = 0;
    const NupChoice* choices = GetNupChoiceTable(&count);
    auto* pages = static_cast<DWORD*>(output);
    const BYTE lock = LockWord(printer, FieldId::vdmLock000InfoBitDefault);
    if (!(lock & kNupLocked) || (lock & kNupLockLifted)) {
        for (std::uint32_t i = 0; pages && i < count; ++i) {
            pages[i] = choices[i].pagesPerSheet;
        }
        return count;
    }
    // Locked: the single-page choice and the one the printer's settings lock.
    constexpr DWORD kLockedChoices = 2;
    if (pages) {
        ImageHold image = GlobalDevmodeImage(printer);
        if (!image) {
            return 0;
        }
        const std::uint32_t kind = GetStateNupPostKind(image.get());
        // A devmode that locks the single-page kind matches one choice: the second value is 0.
        std::fill(pages, pages + kLockedChoices, 0);
        DWORD written = 0;
        for (std::uint32_t i = 0; i < count && written < kLockedChoices; ++i) {
            if (choices[i].kind == 0 || choices[i].kind == kind) {
                pages[written++] = choices[i].pagesPerSheet;
            }
        }
    }
    return kLockedChoices;
}

DWORD PrintRateAnswer(HANDLE printer) {
    WCHAR driver[kPathBuffer] = {};
    WCHAR ini[kPathBuffer] = {};
    GetDriverNameOfPrinter(printer, driver, kPathBuffer);
    GetModelIniPathUi(printer, ini, kPathBuffer);
    return GetPrivateProfileIntW(driver, u"PPM", 0, ini);
}

DWORD PersonalityAnswer(void* output) {
    if (output) {
        std::memset(output, 0, kPersonalityClearBytes);
        std::memcpy(output, kPersonality, sizeof kPersonality);
    }
    return 1;
}

// A list of the context asked twice when an output is given: its count, then the list into an
// output of that room.
template <typename Element, typename List>
DWORD ListAnswer(SettingsContext* context, void* output, List list) {
    const std::int32_t count = list(context, static_cast<Element*>(nullptr), 0);
    if (count < 0 || !output) {
        return AsAnswer(count);
    }
    return AsAnswer(list(context, static_cast<Element*>(output), count));
}

// The papers that the trays hold, each once, with the paper setting's option.
struct ReadyPaper {
    std::int32_t paper;
    std::uint64_t option;
};

DWORD MediaReadyAnswer(SettingsContext* context, void* output) {
    std::vector<ReadyPaper> papers;
    for (unsigned j = 0; j < kTrayCount; ++j) {
        const FieldId trayField = FieldIdAfter(FieldId::vdmTrayField0, j);
        const FieldId paperField = FieldIdAfter(FieldId::vdmTray1Paper, j);
        const auto tray = static_cast<std::uint16_t>(GetItemValue(context, trayField));
        const auto paper = static_cast<std::uint16_t>(GetItemValue(context, paperField));
        if (tray == 0 || paper == 0 || std::any_of(papers.begin(), papers.end(), [&](const ReadyPaper& p) {
                return p.paper == paper;
            })) {
            continue;
        }
        papers.push_back({paper, GetItemOption(context, paperField)});
    }
    auto* slots = static_cast<LPWSTR>(output);
    for (std::size_t i = 0; slots && i < papers.size(); ++i) {
        LPWSTR slot = slots + i * kMediaReadyChars;
        std::memset(slot, 0, kMediaReadyChars * sizeof(WCHAR));
        if (IsUserPaperSizeId(papers[i].paper)) {
            UserPaperSizeName(context, papers[i].paper, slot, kMediaReadyChars);
        } else {
            ResLoadString(context, static_cast<std::uint32_t>(papers[i].option), slot, kMediaReadyChars, 1);
        }
    }
    return static_cast<DWORD>(papers.size());
}

DWORD ContextAnswer(SettingsContext* context, WORD code, void* output) {
    switch (code) {
    case kDcFields: {
        const BYTE* devmode = SettingsImageDevmodeBytes(GetSettingsImage(context));
        return devmode ? reinterpret_cast<const DEVMODEW*>(devmode)->dmFields : kCapsError;
    }
    case kDcPapers:
        return ListAnswer<std::uint16_t>(context, output, CapsPaperCodes);
    case kDcPaperSize:
        return ListAnswer<std::int32_t>(context, output, CapsPaperExtents);
    case kDcBins:
        return ListAnswer<std::uint16_t>(context, output, CapsTrayCodes);
    case kDcBinNames:
        return ListAnswer<WCHAR>(context, output, CapsTrayNames);
    case kDcEnumResolutions:
        return ListAnswer<std::int32_t>(context, output, ListResolutions);
    case kDcTrueType:
        return (GetItemValue(context, FieldId::vdmFrontFunc) & 1) ? kTrueTypeBitmapSubdev : kTrueTypeBitmap;
    case kDcPaperNames:
        return ListAnswer<WCHAR>(context, output, CapsPaperNames);
    case kDcCollate:
        return ContextHasSortTypeOptions(context) ? 1 : 0;
    case kDcMediaReady:
        return MediaReadyAnswer(context, output);
    case kDcStaple:
        return HasAllowedValue(context, FieldNumber(FieldId::vdmStapleType)) ? 1 : 0;
    default:
        return kCapsError;
    }
}

// The lists of the printer's settings: a capability context with the caller's devmode merged.
DWORD SettingsAnswer(HANDLE printer, WORD code, void* output, const DEVMODEW* devmode) {
    const std::vector<BYTE> info = ReadPrinterInfo2(printer);
    if (info.empty()) {
        return kCapsError;
    }
    const auto* record = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    if (IsClientConnection(printer, record) == 0 && UpdateUserFiles(printer, 0, record) != 1) {
        return kCapsError;
    }
    ContextHold hold(CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull,
                                       ContextKind::kDeviceCaps, 0, record),
                     ReleaseType::kParkDeviceCaps);
    if (!hold) {
        return kCapsError;
    }
    if (code != kDcTrueType && code != kDcDatatypeProduced &&
        !DevmodeMerge(hold.get(), devmode, ReadableDevmodeBytes(devmode),
                      static_cast<DevmodeMergeFlags>(kCapsMergeFlags))) {
        return kCapsError;
    }
    return ContextAnswer(hold.get(), code, output);
}

} // namespace

DWORD DeviceCapabilities(HANDLE printer, LPCWSTR, DWORD capability, void* output, const DEVMODEW* devmode) {
    const auto code = static_cast<WORD>(capability & 0xFFFF);
    if (code == 0 || code > kLastCode) {
        return kCapsError;
    }
    switch (code) {
    case kDcMinExtent:
    case kDcMaxExtent:
        return AsAnswer(TemplatePaperExtentLimit(code));
    case kDcDuplex:
        return DuplexAnswer(printer);
    case kDcSize:
        return sizeof(DEVMODEW);
    case kDcExtra:
        return GetDevmodeSize() - static_cast<DWORD>(sizeof(DEVMODEW));
    case kDcVersion:
        return AsAnswer(TemplateCapsNumber(CapsDriverNumber::kDevmodeSpecVersion));
    case kDcDriver:
        return AsAnswer(TemplateCapsNumber(CapsDriverNumber::kDriverVersion));
    case kDcFileDependencies:
        return 0;
    case kDcOrientation:
        return AsAnswer(TemplateCapsNumber(CapsDriverNumber::kLandscapeAngle));
    case kDcCopies:
        return AsAnswer(TemplateCapsNumber(CapsDriverNumber::kMaxCopies));
    case kDcManufacturer:
    case kDcModel:
    case kDcPrinterMem:
        return kCapsError;
    case kDcPersonality:
        return PersonalityAnswer(output);
    case kDcPrintRate:
    case kDcPrintRatePpm:
        return PrintRateAnswer(printer);
    case kDcPrintRateUnit:
        return kPrintRateUnitPpm;
    case kDcColorDevice:
        return ColorDeviceAnswer(printer);
    case kDcNup:
        return NupAnswer(printer, output);
    default:
        return SettingsAnswer(printer, code, output, devmode);
    }
}

} // namespace gryn::ui
