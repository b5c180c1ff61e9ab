// Start-up and shut-down of the settings engine, run by each library at process attach and detach.
#pragma once

#include "platform/wintypes.h"
#include "settings/engine/engine.h"

// Process attach: clears the context caches, creates the two library locks and clears the
// global mutex handle. Runs once per library image.
void EngineProcessAttach();
// Process detach: frees the compiled models, destroys every parked context, deletes the
// library locks and closes the global mutex.
void EngineProcessDetach();

// EngineDllMain and the per-library policy are in the face (engine.h).
