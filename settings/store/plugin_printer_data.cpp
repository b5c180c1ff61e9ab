// The plug-ins a printer names in its printer data: "PluginIDCount" and "PluginID<n>".
#include "settings/store/plugin_registry.h"

#include "settings/core/registry_access.h"

#include <string>

namespace {

// The index is written in decimal without padding, so 12 gives "PluginID12".
std::u16string PluginIdValueName(std::uint32_t index) {
    std::u16string name = u"PluginID";
    for (const char digit : std::to_string(index)) {
        name += static_cast<WCHAR>(digit);
    }
    return name;
}

} // namespace

int ReadPrinterPluginCount(HANDLE printer, std::uint32_t* count) {
    if (!count) {
        return 0;
    }
    *count = 0;
    // Reading into a local keeps *count at 0 when the read fails, whatever the call left behind.
    DWORD value = 0;
    if (!GetPrinterDataValue(printer, &value, sizeof value, u"PluginIDCount")) {
        return 0;
    }
    *count = value;
    return 1;
}

int ReadPrinterPluginId(HANDLE printer, LPWSTR buffer, DWORD bytes, std::uint32_t index) {
    if (!buffer || bytes < sizeof(WCHAR)) {
        return 0;
    }
    // Rounds down to whole characters: 7 bytes give 3, so the read is offered 6.
    const DWORD chars = bytes / sizeof(WCHAR);
    buffer[0] = 0;
    DWORD stored = 0;
    if (!GetPrinterDataSized(printer, buffer, chars * sizeof(WCHAR), PluginIdValueName(index).c_str(),
                             &stored)) {
        buffer[0] = 0;
        return 0;
    }
    // The value may lack its terminator: end the text at what was stored, inside the buffer.
    const DWORD end = stored / sizeof(WCHAR);
    // With 130 characters, 42 stored bytes put the terminator at index 21; 260 stored bytes would
    // put it at 130, so it replaces the last character at 129 instead.
    buffer[end < chars ? end : chars - 1] = 0;
    return 1;
}

int HasPrinterPlugin(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    std::uint32_t count = 0;
    // The result needs no check: a failed read leaves count 0, the loop is skipped and the answer
    // is 0.
    ReadPrinterPluginCount(context->printer, &count);
    for (std::uint32_t n = 0; n < count; ++n) {
        WCHAR id[130] = {};
        if (!ReadPrinterPluginId(context->printer, id, sizeof id, n)) {
            return 0;
        }
        if (std::u16string_view(id) == kUiPluginIdW) {
            return 1;
        }
    }
    return 0;
}
