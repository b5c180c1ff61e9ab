// The settings contexts of the user-interface library and the readers of their settings.
#include "contexts/ui_context.h"

#include "install/install_defaults.h"
#include "lists/named_lists_ui.h"
#include "printer_data/printer_data_ui.h"

#include "names/field_dictionary.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"

#include <cstddef>

namespace gryn::ui {

namespace {

// The header words a devmode must hold before its sizes can be read.
constexpr std::size_t kDevmodeHeaderBytes = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);

// The place of a devmode field in an image, or null for a null image or a field of another area.
const BYTE* FieldPlace(const SettingsImage* image, FieldId id, DevmodeFieldPlace* place) {
    if (!image || !GetDevmodeFieldPlace(id, place)) {
        return nullptr;
    }
    return reinterpret_cast<const BYTE*>(image) + place->offset;
}

// A one-byte field of the image, zero-extended.
std::uint32_t ImageByte(const SettingsImage* image, FieldId id) {
    DevmodeFieldPlace place{};
    const BYTE* at = FieldPlace(image, id, &place);
    return at ? *at : 0;
}

std::uint16_t HeaderWord(const DEVMODEW* devmode, std::size_t offset) {
    const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// The install-in-progress state of this thread: an install runs on one thread, and what it calls
// on that thread sees it, while other threads' calls do not.
thread_local bool t_installInProgress = false;

} // namespace

bool InstallInProgress() {
    return t_installInProgress;
}

InstallInProgressScope::InstallInProgressScope() : previous_(t_installInProgress) {
    t_installInProgress = true;
}

InstallInProgressScope::~InstallInProgressScope() {
    t_installInProgress = previous_;
}

SettingsContext* CreateContextExUi(HANDLE printer, HANDLE secondHandle, void* reserved, CreateFlags flags,
                                   ContextKind kind, std::uint32_t extra, const PRINTER_INFO_2W* info) {
    // A context made during a printer install event on this thread works on the shared INI.
    if (InstallInProgress()) {
        kind |= ContextKind::kSharedIni;
    }
    return CreateContextEx(printer, secondHandle, reserved, flags, kind, extra, info);
}

int RefreshAfterLoad(HANDLE printer, SettingsContext* context) {
    if (!context) {
        return 1;
    }
    if (!IsRemotePrinter(context)) {
        SaveDeviceSettingsToPrinterData(printer, context);
    }
    RefreshJobPathKeys(context);
    ReloadPresetList(context);
    RefreshQualityList(context);
    ResaveStamps(context);
    ReloadFreeSizeList(context);
    return 1;
}

std::uint32_t GetStateDriverType(const SettingsImage* image) {
    return ImageByte(image, FieldId::vdmDriverType);
}

std::uint32_t GetStateMachineTypeBits(const SettingsImage* image) {
    // The bit fields share one byte, vdmMachineTypeColor's place.
    return ImageByte(image, FieldId::vdmMachineTypeColor);
}

std::uint32_t GetStateNupPostKind(const SettingsImage* image) {
    return ImageByte(image, FieldId::vdmNUPPOSTKind);
}

std::int32_t GetStateColor(const SettingsImage* image) {
    DevmodeFieldPlace place{};
    const BYTE* at = FieldPlace(image, FieldId::dmColor, &place);
    return at ? static_cast<std::int16_t>(at[0] | (at[1] << 8)) : 0;
}

const BYTE* DevmodePrivateArea(const DEVMODEW* devmode, std::size_t bufferBytes) {
    if (!devmode || bufferBytes < kDevmodeHeaderBytes) {
        return nullptr;
    }
    const std::size_t size = HeaderWord(devmode, offsetof(DEVMODEW, dmSize));
    const std::size_t extra = HeaderWord(devmode, offsetof(DEVMODEW, dmDriverExtra));
    const std::size_t privateBytes = GetPrivateDevmodeSize();
    if (size < kDevmodeHeaderBytes || extra < privateBytes || size + extra > bufferBytes) {
        return nullptr;
    }
    // This library's devmodes have a public part of the fixed size (220); an older, shorter one
    // (or a longer one) is read where its private part really follows it, as the merge reads it.
    return reinterpret_cast<const BYTE*>(devmode) + size;
}

int AnswerColorDevice(std::uint32_t lockBits, const SettingsImage* image) {
    DevmodeFieldPlace place{};
    const BYTE* colorBit = FieldPlace(image, FieldId::vdmMachineTypeColor, &place);
    if (!colorBit || !((*colorBit >> (place.bit < 0 ? 0 : place.bit)) & 1)) {
        return 0;
    }
    constexpr std::int32_t kMonochrome = 1;
    if ((lockBits & 1) && GetStateColor(image) == kMonochrome) {
        return 0;
    }
    return 1;
}

int GetFlagBit(BYTE value, int bit) {
    if (bit < 0 || bit > 7) {
        return 0;
    }
    return (value >> bit) & 1;
}

} // namespace gryn::ui
