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
// feature-module table, user paper size steps) and the driver's feature mask; new contexts carry
// the policy record of this library image (GetLibraryPolicy) by default. Part of
// EngineProcessAttach; a test that runs a lower layer without starting the engine calls it alone.
void RegisterLayerSteps();
// Makes the build the one this library image runs (as a policy at attach names it): this image's
// policy record (GetLibraryPolicy) is filled again in place, so the contexts that carry it (all
// those created without a record of their own) step by that build from then on. For a program or
// test that runs a library's build without being that library.
void SelectEngineBuild(EngineBuild build);
// The same with a whole policy record (its build and the library's steps), as the library would
// attach with it.
void SelectEnginePolicy(const EnginePolicy& policy);

// EngineDllMain and the per-library policy are in the face (engine.h).
