// Process environment of the engine: library locks (the rest follows).
#include "settings/core/environment.h"

#include "platform/winsync.h"

namespace {
CRITICAL_SECTION g_locks[2];
int g_lockCreated[2];
} // namespace

void InitLibraryLocks() {
    for (int i = 0; i < 2; ++i) {
        g_lockCreated[i] = InitializeCriticalSectionAndSpinCount(&g_locks[i], 4000) ? 1 : 0;
    }
}

void FreeLibraryLocks() {
    for (int i = 0; i < 2; ++i) {
        if (g_lockCreated[i] == 1) {
            DeleteCriticalSection(&g_locks[i]);
            g_lockCreated[i] = 0;
        }
    }
}
