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
