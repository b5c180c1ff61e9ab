// Start-up and shut-down of the settings engine.
#include "settings/core/engine_start.h"

#include "settings/core/environment.h"

void EngineProcessAttach() {
    InitLibraryLocks();
}

void EngineProcessDetach() {
    FreeLibraryLocks();
}
