// Printer data writes of the stored-settings code, the help file name in printer data and the
// printer's default devmode from the spooler.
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

// Copies the printer's default devmode from the spooler over the first GetDevmodeSize() bytes of
// the context's image when it is of the driver's own layout: inside the spooler's answer, dmSize
// the public size (220, whose specification version 0x401 is known), dmDriverExtra the private
// size (1016), the driver record's driver version, the signature and this model's identity
// (DevmodeMatchesTemplate); the image keeps its area bases. 1 when taken; 0 otherwise (nothing
// changed), also for a context without an image. The printer information is freed in every case.
int CopyPrinterDefaultDevmode(SettingsContext* context);
// CopyPrinterDefaultDevmode, then the copy must pass DevmodeIsCurrent; 1 when a devmode was taken,
// 0 when nothing was copied.
int LoadPrinterDefaultDevmode(SettingsContext* context);
