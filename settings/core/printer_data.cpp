// Printer data writes of the stored-settings code and the help file name in printer data.
#include "settings/core/printer_data.h"

#include "platform/winreg.h"
#include "platform/winspool.h"

namespace {
constexpr WCHAR kHelpFileValue[] = u"HelpFileName";
} // namespace

int SetPrinterDataTyped(HANDLE printer, const void* data, DWORD size, DWORD valueType, LPCWSTR valueName) {
    if (!printer || !data || size == 0 || !valueName) {
        return 0;
    }
    // The spooler takes the bytes as they are; it does not write through the pointer.
    auto* bytes = static_cast<LPBYTE>(const_cast<void*>(data));
    return SetPrinterDataW(printer, valueName, valueType, bytes, size) == ERROR_SUCCESS ? 1 : 0;
}

int SetPrinterDataBinary(HANDLE printer, const void* data, DWORD size, LPCWSTR valueName) {
    return SetPrinterDataTyped(printer, data, size, REG_BINARY, valueName);
}

int GetHelpFileName(LPWSTR buffer, DWORD size, SettingsContext* context) {
    const DWORD chars = size / sizeof(WCHAR);
    if (!buffer || chars == 0 || !context) {
        return 0;
    }
    buffer[0] = 0;
    DWORD type = 0;
    DWORD needed = 0;
    if (GetPrinterDataW(context->printer, kHelpFileValue, &type, reinterpret_cast<LPBYTE>(buffer),
                        chars * sizeof(WCHAR), &needed) != ERROR_SUCCESS) {
        buffer[0] = 0;
        return 0;
    }
    // The text ends at the stored bytes; a value that fills the buffer must carry its terminator.
    const DWORD stored = needed / sizeof(WCHAR);
    if (stored < chars) {
        buffer[stored] = 0;
    } else if (buffer[chars - 1] != 0) {
        buffer[0] = 0;
        return 0;
    }
    return 1;
}
