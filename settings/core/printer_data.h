// Printer data writes of the stored-settings code and the help file name in printer data.
#pragma once

#include "settings/core/public/files.h"
#include "platform/wintypes.h"
#include "settings/core/context.h"

// SetPrinterDataW of size bytes with value type REG_BINARY. 0 for a null printer, data or name,
// a size of 0, or a failed write (the stored value then stays as it was); else 1.
int SetPrinterDataBinary(HANDLE printer, const void* data, DWORD size, LPCWSTR valueName);
// The same with the given value type.
int SetPrinterDataTyped(HANDLE printer, const void* data, DWORD size, DWORD valueType, LPCWSTR valueName);
