// Start-up and shut-down of the settings engine.
#include "settings/core/engine_start.h"

#include "settings/core/environment.h"

// Ties the library's load and unload to the set-up and release of its process-wide locks.
void EngineProcessAttach() {
    InitLibraryLocks();
}

void EngineProcessDetach() {
    FreeLibraryLocks();
}

BOOL EngineDllMain(HINSTANCE module, DWORD reason, HINSTANCE* keepModule) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        if (keepModule) {
            *keepModule = module;
        }
        EngineProcessAttach();
        break;
    case DLL_PROCESS_DETACH:
        EngineProcessDetach();
        break;
    default:
        break;
    }
    // A lock that could not be created does not stop the load; EnterLibraryLock tries again.
    return TRUE;
}
