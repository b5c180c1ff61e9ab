// Start-up and shut-down of the settings engine, run by each library at process attach and detach.
#pragma once

#include "platform/wintypes.h"

// Process attach: clears the context caches, creates the two library locks and clears the
// global mutex handle. Runs once per library image.
void EngineProcessAttach();
// Process detach: frees the compiled models, destroys every parked context, deletes the
// library locks and closes the global mutex.
void EngineProcessDetach();

// The body of each library's DllMain: process attach keeps the module handle in *keepModule
// (when given) and starts the engine; process detach shuts it down; thread attach and detach
// do nothing. Always TRUE.
BOOL EngineDllMain(HINSTANCE module, DWORD reason, HINSTANCE* keepModule);
