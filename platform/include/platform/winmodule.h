// Module loading by Windows name, with the library's attach and detach.
#pragma once

#include "platform/wintypes.h"

// Loads "NAME.DLL" as the shared library "NAME.so" (the name matched without regard to case).
// A name with a folder loads from that folder only. A bare name is searched in the folder of
// the calling module (when it lies in the machine), the system folder, the Windows folder and
// the folders of the process's PATH. The first load of a library calls its exported
// "DllMain" with DLL_PROCESS_ATTACH (a FALSE answer fails the load with
// ERROR_DLL_INIT_FAILED); the last FreeLibrary calls it with DLL_PROCESS_DETACH. Errors:
// ERROR_MOD_NOT_FOUND.
PLATFORM_API HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
// Flags of LoadLibraryExW: the library is loaded for its resources only.
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x2;
constexpr DWORD LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x20;
// LoadLibraryW with flags. 0 loads as LoadLibraryW. LOAD_LIBRARY_AS_DATAFILE and/or
// LOAD_LIBRARY_AS_IMAGE_RESOURCE load the library for its resources only (LoadStringW,
// FindResourceW): its DllMain is not called, GetProcAddress finds none of its exports
// (ERROR_PROC_NOT_FOUND), and such a load is a module of its own beside a normal load of the same
// file. hFile must be null and no other flag is known (ERROR_INVALID_PARAMETER).
PLATFORM_API HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
// LoadLibraryW of the name in the ANSI code page.
PLATFORM_API HMODULE LoadLibraryA(LPCSTR lpLibFileName);
PLATFORM_API BOOL FreeLibrary(HMODULE hLibModule);
// ERROR_PROC_NOT_FOUND when the export is missing.
PLATFORM_API FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// A module loaded by LoadLibraryW, by its file name (with or without ".dll").
PLATFORM_API HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
// The Windows path of a loaded module; for a null module that of the process's executable, which
// has one when it lies inside the machine (ERROR_MOD_NOT_FOUND otherwise).
PLATFORM_API DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
