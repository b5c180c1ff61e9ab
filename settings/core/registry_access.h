// Printer data and registry reads of the stored-settings code, and the data folder named in
// printer data.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/core/public/files.h"

#include <cstddef>

// GetPrinterDataW into the buffer; 0 when an argument is null or 0 or the read fails (a
// stored value larger than the size fails), else 1.
int GetPrinterDataValue(HANDLE printer, void* buffer, DWORD size, LPCWSTR valueName);
// GetPrinterDataW of at most size bytes into the buffer, for values that other programs may have
// written: 1 when the value exists and is no larger than size, with *stored (when given) the bytes
// it holds (the rest of the buffer is left as it was); 0 for a null argument, a size of 0, a
// missing value or a larger one (nothing read, *stored 0).
int GetPrinterDataSized(HANDLE printer, void* buffer, DWORD size, LPCWSTR valueName, DWORD* stored);
// RegOpenKeyW on HKLM and RegQueryValueExW; 1 when the value was read.
int ReadHklmValue(LPCWSTR subKey, LPCWSTR valueName, BYTE* buffer, DWORD size);
// Which companion tool IsCompanionFunctionInstalled asks about.
constexpr int kCompanionJobBinder = 2;
constexpr int kCompanionPreview = 8;
// 1 when the maker's companion tool is installed: which 2 (job binder) reads HKLM
// "Software\KESMO\ToolBlend\VovEvozir" "INSTALL_COUNT", which 8 (preview) HKLM
// "Software\KESMO\ToolBlend\Preview" "VERSION"; the key must open and the 4-byte value read and
// be non-zero. 0 for every other which (no key is opened) and on any failure. The context is
// not used.
int IsCompanionFunctionInstalled(int which, SettingsContext* context);
// Replaces every '[' and ']' by ',' in place; answers the name, null for null.
LPWSTR EscapeIniBrackets(LPWSTR name);
