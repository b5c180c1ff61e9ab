// Resources of loaded modules: strings read from a library's resource table (resource_table.h).
#pragma once

#include "platform/wintypes.h"

constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// Copies string uID of the module's resource table into lpBuffer, cut to cchBufferMax - 1
// characters (a surrogate pair is never split) and terminated; answers the characters copied.
// With cchBufferMax 0, lpBuffer is taken as a pointer to a pointer that receives the string's
// read-only, unterminated text, and the answer is its length. Answers 0 (the buffer then holds an
// empty text when it has room) with ERROR_INVALID_HANDLE for a module that is not loaded,
// ERROR_RESOURCE_DATA_NOT_FOUND for a module without a valid resource table,
// ERROR_RESOURCE_NAME_NOT_FOUND for a string the table does not hold (an empty string included)
// and ERROR_INVALID_PARAMETER for a null buffer.
PLATFORM_API int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
