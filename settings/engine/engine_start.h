// Start-up and shut-down of the settings engine, run by each library at process attach and detach.
#pragma once

#include "platform/wintypes.h"
#include "settings/engine/engine.h"

// Process attach: clears the context caches, creates the two library locks, clears the global
// mutex handle, fills the registries of the lower layers (RegisterLayerSteps) and plugs the
// engine's feature modules into their rows of the module table. Runs once per library image.
void EngineProcessAttach();
// Process detach: frees the compiled models, destroys every parked context, deletes the
// library locks and closes the global mutex.
void EngineProcessDetach();

// Fills the registries through which the lower layers call up (context steps, devmode steps,
// feature-module table, user paper size steps) and the driver's feature mask with the steps of the
// build the library attached with (the shared steps, or the rendering library's). Part of
// EngineProcessAttach; a test that runs a lower layer without starting the engine calls it alone.
void RegisterLayerSteps();
// Makes the build the one this library image runs (as a policy at attach names it) and registers
// the lower layers' steps of that build. For a program or test that runs a library's build
// without being that library; the contexts of the previous build must be gone (a parked one
// too, FlushContextCaches) before it is called.
void SelectEngineBuild(EngineBuild build);
// The same with a whole policy record (its build and the library's steps), as the library would
// attach with it.
void SelectEnginePolicy(const EnginePolicy& policy);

// EngineDllMain and the per-library policy are in the face (engine.h).
