// Resources of loaded modules: strings read from a library's resource table (resource_table.h).
#pragma once

#include "platform/wintypes.h"

constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// A resource found in a module: valid while the module stays loaded.
struct HRSRC__;
using HRSRC = HRSRC__*;

// A numeric resource name or type, as a pointer whose value is the number (below 0x10000).
inline LPCWSTR MAKEINTRESOURCEW(WORD id) {
    return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(id));
}
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_DIALOG MAKEINTRESOURCEW(5)

// Copies string uID of the module's resource table into lpBuffer, cut to cchBufferMax - 1
// characters (a surrogate pair is never split) and terminated; answers the characters copied.
// With cchBufferMax 0, lpBuffer is taken as a pointer to a pointer that receives the string's
// read-only, unterminated text, and the answer is its length. Answers 0 (the buffer then holds an
// empty text when it has room) with ERROR_INVALID_HANDLE for a module that is not loaded,
// ERROR_RESOURCE_DATA_NOT_FOUND for a module without a valid resource table,
// ERROR_RESOURCE_NAME_NOT_FOUND for a string the table does not hold (an empty string included)
// and ERROR_INVALID_PARAMETER for a null buffer.
PLATFORM_API int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);

// The resource of the type and name in the module's resource table; both must be numbers
// (MAKEINTRESOURCEW): the tables hold no named resources. Null with ERROR_INVALID_HANDLE for a
// module that is not loaded, ERROR_RESOURCE_DATA_NOT_FOUND for a module without a valid table,
// ERROR_RESOURCE_TYPE_NOT_FOUND for a named type, ERROR_RESOURCE_NAME_NOT_FOUND for a name the
// table does not hold (or a named one).
PLATFORM_API HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
// The data of a found resource (read only, living as long as the module) and its size in bytes;
// null / 0 with ERROR_INVALID_HANDLE for a null resource.
PLATFORM_API HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
PLATFORM_API DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
// The address of loaded resource data: the handle itself.
PLATFORM_API LPVOID LockResource(HGLOBAL hResData);
