// Critical sections: recursive locks of one process, with an optional spin before blocking.
#include "platform/winsync.h"

#include "platform/winbase.h"

#include <atomic>
#include <mutex>
#include <new>

namespace {

// The lock object a CRITICAL_SECTION points at. The owner is told by the address of a
// thread-local marker, so that recursion needs no system call.
struct CriticalSectionLock {
    std::mutex mutex;
    std::atomic<const void*> owner{nullptr};
    unsigned long depth = 0; // touched by the owner only
};

// One per thread: its address is the thread's identity as a lock owner.
thread_local char t_threadMarker;

const void* Self() {
    return &t_threadMarker;
}

CriticalSectionLock* LockOf(LPCRITICAL_SECTION cs) {
    return cs ? static_cast<CriticalSectionLock*>(cs->impl) : nullptr;
}

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Takes the mutex, trying it up to spinCount times before blocking.
void TakeMutex(CriticalSectionLock* lock, DWORD spinCount) {
    for (DWORD i = 0; i < spinCount; ++i) {
        if (lock->mutex.try_lock()) {
            return;
        }
        Relax();
    }
    lock->mutex.lock();
}

BOOL Initialize(LPCRITICAL_SECTION cs, DWORD spinCount) {
    if (!cs) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* lock = new (std::nothrow) CriticalSectionLock();
    if (!lock) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    cs->impl = lock;
    cs->spinCount = spinCount;
    cs->reserved = 0;
    return TRUE;
}

} // namespace

PLATFORM_API void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
    Initialize(cs, 0);
}

PLATFORM_API BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD dwSpinCount) {
    return Initialize(cs, dwSpinCount);
}

PLATFORM_API void EnterCriticalSection(LPCRITICAL_SECTION cs) {
    CriticalSectionLock* lock = LockOf(cs);
    if (!lock) {
        return;
    }
    if (lock->owner.load(std::memory_order_relaxed) == Self()) {
        ++lock->depth;
        return;
    }
    TakeMutex(lock, cs->spinCount);
    lock->owner.store(Self(), std::memory_order_relaxed);
    lock->depth = 1;
}

PLATFORM_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
    CriticalSectionLock* lock = LockOf(cs);
    if (!lock) {
        return FALSE;
    }
    if (lock->owner.load(std::memory_order_relaxed) == Self()) {
        ++lock->depth;
        return TRUE;
    }
    if (!lock->mutex.try_lock()) {
        return FALSE;
    }
    lock->owner.store(Self(), std::memory_order_relaxed);
    lock->depth = 1;
    return TRUE;
}

PLATFORM_API void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    CriticalSectionLock* lock = LockOf(cs);
    // A leave by a thread that does not hold the lock is ignored.
    if (!lock || lock->owner.load(std::memory_order_relaxed) != Self()) {
        return;
    }
    if (--lock->depth > 0) {
        return;
    }
    lock->owner.store(nullptr, std::memory_order_relaxed);
    lock->mutex.unlock();
}

PLATFORM_API void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    CriticalSectionLock* lock = LockOf(cs);
    if (!lock) {
        return;
    }
    delete lock;
    cs->impl = nullptr;
}
