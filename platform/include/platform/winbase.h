// Last error, memory, UTF-16 strings, clock, environment, system folders, version and identity.
#pragma once

#include "platform/wintypes.h"

// The last error is kept per thread.
PLATFORM_API DWORD GetLastError();
PLATFORM_API void SetLastError(DWORD dwErrCode);

// Global and local allocations; GMEM_ZEROINIT / LMEM_ZEROINIT fill with zeros. Free of null
// answers null; a freed block answers null, a block that was not ours answers it back.
PLATFORM_API HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
PLATFORM_API HGLOBAL GlobalFree(HGLOBAL hMem);
// A test control: the nth GlobalAlloc counted from this call (1 is the next one) fails with
// ERROR_NOT_ENOUGH_MEMORY, once, in whichever thread makes it; 0 turns it off. Process-wide.
PLATFORM_API void GrynFailGlobalAllocAt(DWORD n);
PLATFORM_API SIZE_T GlobalSize(HGLOBAL hMem);
PLATFORM_API HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes);
PLATFORM_API HLOCAL LocalFree(HLOCAL hMem);

// UTF-16 string helpers. lstrcmpiW compares without regard to case (simple case folding).
PLATFORM_API int lstrlenW(LPCWSTR s);
PLATFORM_API LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int iMaxLength);
PLATFORM_API int lstrcmpW(LPCWSTR a, LPCWSTR b);
PLATFORM_API int lstrcmpiW(LPCWSTR a, LPCWSTR b);
// Compares at most n characters without regard to case; answers <0, 0, >0.
PLATFORM_API int GrynStrCmpNIW(LPCWSTR a, LPCWSTR b, int n);
PLATFORM_API WCHAR GrynCharUpperW(WCHAR c);

// Clock. The machine settings may fix the wall clock and the tick count (for tests).
PLATFORM_API DWORD GetTickCount();
PLATFORM_API ULONGLONG GetTickCount64();
PLATFORM_API void GetSystemTime(SYSTEMTIME* lpSystemTime);
PLATFORM_API void GetLocalTime(SYSTEMTIME* lpSystemTime);
PLATFORM_API void GetSystemTimeAsFileTime(FILETIME* lpSystemTimeAsFileTime);
PLATFORM_API BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, SYSTEMTIME* lpSystemTime);
PLATFORM_API BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, FILETIME* lpFileTime);
PLATFORM_API LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
PLATFORM_API void Sleep(DWORD dwMilliseconds);

// The process's Windows environment (PATH in Windows form, SystemRoot, USERPROFILE, ...),
// separate from the host's. Names compare without regard to case. Answers the length
// copied, or the size needed (terminator included) when nSize is too small; 0 with
// ERROR_ENVVAR_NOT_FOUND for an unknown name.
PLATFORM_API DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
// A null value removes the variable.
PLATFORM_API BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);

// System folders of the machine. Answer the length without terminator, or the size needed
// (terminator included) when uSize is too small, or 0 on failure.
PLATFORM_API UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);
PLATFORM_API UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);

// Version facts from the machine settings. GetVersionExW takes either record size (276 or 284).
PLATFORM_API BOOL GetVersionExW(OSVERSIONINFOW* lpVersionInformation);
PLATFORM_API ULONGLONG VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition);
// Answers TRUE when the machine meets the conditions; FALSE with ERROR_OLD_WIN_VERSION when not.
PLATFORM_API BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* lpVersionInformation, DWORD dwTypeMask,
                                     ULONGLONG dwlConditionMask);

// The current user of the process (from the machine settings).
PLATFORM_API BOOL GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer);

// Process and thread identity; the pseudo handles need no closing.
PLATFORM_API DWORD GetCurrentProcessId();
PLATFORM_API DWORD GetCurrentThreadId();
PLATFORM_API HANDLE GetCurrentProcess();
PLATFORM_API HANDLE GetCurrentThread();
// Closes a handle of any kind (file, mapping, find, mutex, token, process).
PLATFORM_API BOOL CloseHandle(HANDLE hObject);
constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
// Opens a process of the machine's host by its id. A handle (closed with CloseHandle) while
// the process exists; null with ERROR_INVALID_PARAMETER when no process has the id (it ended)
// or the id is 0. The access asked for is not checked.
PLATFORM_API HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);

// System message texts. Only FORMAT_MESSAGE_FROM_SYSTEM is served, from the platform's own table
// of system messages (texts end with a line break); a message's inserts are never filled (the
// table's texts have none), so FORMAT_MESSAGE_IGNORE_INSERTS changes nothing and Arguments is not
// read. Language 0 or MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT) only. With
// FORMAT_MESSAGE_ALLOCATE_BUFFER, lpBuffer is taken as a pointer to a pointer that receives a
// LocalAlloc block holding the text (the caller frees it with LocalFree; nSize is then the least
// size to allocate), else the text is copied into lpBuffer of nSize characters. Answers the
// characters stored without the terminator; 0 with ERROR_MR_MID_NOT_FOUND for a code the table
// lacks, ERROR_RESOURCE_LANG_NOT_FOUND for another language, ERROR_INSUFFICIENT_BUFFER when the
// text does not fit, ERROR_INVALID_PARAMETER for other sources or a null buffer.
constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
constexpr DWORD ERROR_RESOURCE_LANG_NOT_FOUND = 1815;
// Language ids: MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT) is the default user language.
constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr DWORD MAKELANGID(WORD primary, WORD sub) {
    return (static_cast<DWORD>(sub) << 10) | primary;
}
PLATFORM_API DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                                  LPWSTR lpBuffer, DWORD nSize, void* Arguments);
