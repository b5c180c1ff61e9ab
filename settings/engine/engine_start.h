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

// Fills the registries through which the lower layers call up (context steps, devmode steps,
// feature-module table, user paper size steps) and the driver's feature mask with the engine's
// own steps. Part of EngineProcessAttach; a test that runs
// a lower layer without starting the engine calls it alone.
void RegisterLayerSteps();

// EngineDllMain and the per-library policy are in the face (engine.h).
