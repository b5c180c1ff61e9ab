// Child processes: a program of the machine started with a working directory, waited for, its
// exit code read and, when it must, ended.
#pragma once

#include "platform/winfile.h"
#include "platform/wintypes.h"

constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr WORD SW_HIDE = 0;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
// The exit code a process reports while it runs.
constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;

// Our layout; cb must be the record's size.
struct STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// Starts a program of the machine. The application name is the Windows path of the program
// (relative paths against the system folder, as every path of the machine), mapped as every path
// of the machine: "NAME.exe" is the host program of that name in that folder. Without an application name the
// first word of the command line (a double-quoted word may hold blanks) names the program. The program gets
// as arguments the program path, then the words of the command line (split at blanks and tabs; double quotes
// group words and are dropped); the command line's first word is left out when it named the program. The
// current directory is the Windows folder given (ERROR_DIRECTORY when it is no folder of the machine), or the
// caller's when null. The program runs with the caller's environment (a non-null lpEnvironment is not served:
// ERROR_NOT_SUPPORTED); with bInheritHandles FALSE it gets none of the caller's open files but its standard
// input, output and error, which go nowhere. There is no window system across processes: the show-window
// request of the startup information (STARTF_USESHOWWINDOW, SW_HIDE) is taken and changes nothing. Creation
// flags other than 0 and CREATE_NO_WINDOW fail with ERROR_INVALID_PARAMETER; so do a null startup information
// or process information, or a startup information whose cb is not its size. A program that does not exist
// fails with ERROR_FILE_NOT_FOUND (ERROR_PATH_NOT_FOUND for a folder on the way), one that is a folder or not
// executable with ERROR_ACCESS_DENIED. On success the process information holds a process handle (closed with
// CloseHandle; closing it does not end the process), a null thread handle, and the process id.
PLATFORM_API BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                                 LPSECURITY_ATTRIBUTES lpProcessAttributes,
                                 LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                                 DWORD dwCreationFlags, void* lpEnvironment, LPCWSTR lpCurrentDirectory,
                                 LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation);
// The exit code of a process started by CreateProcessW: STILL_ACTIVE while it runs; a program
// ended by a signal reports 0xC0000000 + the signal number, one ended by TerminateProcess the
// code given there. FALSE with ERROR_INVALID_HANDLE for a handle that is not such a process or a
// null code.
PLATFORM_API BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
// Ends the process (SIGKILL) and makes uExitCode its exit code; TRUE also when it had ended
// already (its exit code then stays). FALSE with ERROR_INVALID_HANDLE for a handle that is not
// a process started by CreateProcessW.
PLATFORM_API BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
// WaitForSingleObject (platform/winsync.h) also waits for a process started by CreateProcessW:
// WAIT_OBJECT_0 once it has ended, WAIT_TIMEOUT when it still runs after the time given.
