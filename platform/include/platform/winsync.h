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

PLATFORM_API void InitializeCriticalSection(LPCRITICAL_SECTION cs);
PLATFORM_API BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD dwSpinCount);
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
PLATFORM_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
PLATFORM_API HANDLE CreateMutexExW(LPSECURITY_ATTRIBUTES lpMutexAttributes, LPCWSTR lpName, DWORD dwFlags,
                                   DWORD dwDesiredAccess);
PLATFORM_API HANDLE OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
// Fails with ERROR_NOT_OWNER when the calling thread does not own the mutex, and with
// ERROR_ACCESS_DENIED when the handle lacks MUTEX_MODIFY_STATE.
PLATFORM_API BOOL ReleaseMutex(HANDLE hMutex);
// Waits on a mutex handle; needs SYNCHRONIZE access.
PLATFORM_API DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
