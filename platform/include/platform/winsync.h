// Critical sections, the named mutex and waits.
#pragma once

#include "platform/wintypes.h"

// A recursive lock of one process. Our layout: a pointer to the lock object and its spin count.
struct CRITICAL_SECTION {
    void* impl;
    DWORD spinCount;
    DWORD reserved;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

// Makes the lock object (impl) and keeps the spin count: how often Enter tries the lock before
// it blocks. A null cs: nothing, or FALSE with ERROR_INVALID_PARAMETER.
PLATFORM_API void InitializeCriticalSection(LPCRITICAL_SECTION cs);
PLATFORM_API BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD dwSpinCount);
// Enter and TryEnter are recursive for the owning thread; each needs its Leave. A null or
// deleted cs is ignored (TryEnter answers FALSE), and so is a Leave by a thread that does not
// own the lock. Delete frees the lock object and clears impl.
PLATFORM_API void EnterCriticalSection(LPCRITICAL_SECTION cs);
PLATFORM_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
PLATFORM_API void LeaveCriticalSection(LPCRITICAL_SECTION cs);
PLATFORM_API void DeleteCriticalSection(LPCRITICAL_SECTION cs);

constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED = 0x00000080;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr ACCESS_MASK MUTEX_MODIFY_STATE = 0x0001;
constexpr ACCESS_MASK MUTEX_ALL_ACCESS = 0x1F0001;
constexpr DWORD CREATE_MUTEX_INITIAL_OWNER = 0x1;

// Named mutexes live in the machine root and serialise threads of all processes of that
// machine. "Global\" and "Local\" prefixes name the same space. A mutex is recursive for its
// owning thread; an owner that ended without releasing makes the next wait answer
// WAIT_ABANDONED, with the waiter as the new owner. The security descriptor of the creator is
// kept with the object: a later open or create asks for the desired access (CreateMutexW asks
// MUTEX_ALL_ACCESS) and is refused with ERROR_ACCESS_DENIED when the DACL does not grant it.
// An unnamed mutex serves the threads of this process only.
// Names compare without regard to case. A descriptor without a DACL (or no descriptor) gives
// the default DACL: full access for the creator's user, Administrators and SYSTEM; a null DACL
// grants everyone everything. The creator of a new object gets the access it asked for and
// last error ERROR_SUCCESS; opening an existing one sets ERROR_ALREADY_EXISTS and does not take
// ownership. A bad descriptor fails with ERROR_INVALID_SECURITY_DESCR; a name that is only a
// prefix with ERROR_INVALID_NAME; a name with a further backslash, or no machine root, with
// ERROR_PATH_NOT_FOUND. The handle is closed with CloseHandle.
PLATFORM_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
// dwFlags other than CREATE_MUTEX_INITIAL_OWNER fail with ERROR_INVALID_PARAMETER.
PLATFORM_API HANDLE CreateMutexExW(LPSECURITY_ATTRIBUTES lpMutexAttributes, LPCWSTR lpName, DWORD dwFlags,
                                   DWORD dwDesiredAccess);
// ERROR_FILE_NOT_FOUND when no mutex has the name; ERROR_ACCESS_DENIED when its DACL does not
// grant the access; a null name fails with ERROR_INVALID_PARAMETER.
PLATFORM_API HANDLE OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
// Fails with ERROR_NOT_OWNER when the calling thread does not own the mutex, and with
// ERROR_ACCESS_DENIED when the handle lacks MUTEX_MODIFY_STATE.
PLATFORM_API BOOL ReleaseMutex(HANDLE hMutex);
// Waits on a mutex handle (0 tries once, INFINITE waits for ever) and takes ownership:
// WAIT_OBJECT_0, WAIT_ABANDONED when the previous owner ended without releasing it (the caller
// owns it now), WAIT_TIMEOUT. WAIT_FAILED with ERROR_INVALID_HANDLE for a handle that is not a
// mutex, ERROR_ACCESS_DENIED for a handle without SYNCHRONIZE access.
PLATFORM_API DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
