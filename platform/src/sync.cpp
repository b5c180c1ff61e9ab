// Critical sections (placeholder until the locks land).
#include "platform/winsync.h"

#include <mutex>

// Initialise each section once before deleting it: impl is an untyped pointer owning this heap
// mutex until DeleteCriticalSection casts it back.
PLATFORM_API BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spin) {
    cs->impl = new std::recursive_mutex();
    cs->spinCount = spin;
    return TRUE;
}

PLATFORM_API void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    delete static_cast<std::recursive_mutex*>(cs->impl);
    cs->impl = nullptr;
}
