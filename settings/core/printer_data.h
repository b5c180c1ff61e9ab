// Printer data writes of the stored-settings code and the help file name in printer data.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"

// SetPrinterDataW of size bytes with value type REG_BINARY. 0 for a null printer, data or name,
// a size of 0, or a failed write (the stored value then stays as it was); else 1.
int SetPrinterDataBinary(HANDLE printer, const void* data, DWORD size, LPCWSTR valueName);
// The same with the given value type.
int SetPrinterDataTyped(HANDLE printer, const void* data, DWORD size, DWORD valueType, LPCWSTR valueName);

// Printer data "HelpFileName" of the context's printer into the buffer of size bytes (UTF-16);
// the text is always terminated inside the buffer. 0 for a null buffer or context, a size below
// one character, or a failed read (the buffer then holds an empty text when it has room); else 1.
int GetHelpFileName(LPWSTR buffer, DWORD size, SettingsContext* context);
