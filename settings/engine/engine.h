// The settings engine's public face: what the libraries and the host use of the engine. Nothing
// else of the engine is visible to them (the build gives them only this header).
#pragma once

#include "platform/wintypes.h"

// --- Start-up and the per-library policy.

// What a library hands the engine at attach: its own variants of engine steps. The rendering and
// the user-interface libraries have their own forms of some steps; a null entry keeps the
// engine's own step. The record is copied at attach. The engine reads a variant where it calls
// the step; a variant of a step that a lower layer calls is handed down at start-up through that
// layer's registry, so the lower layer calls it as it calls its own step, without a lookup.
struct EnginePolicy {
    // The library's name ("PRNDV100", ...), for what the engine reports about it; null for none.
    const char* library;
};

// The body of each library's DllMain: process attach keeps the module handle in *keepModule
// (when given), keeps the library's policy (null: the engine's own steps throughout) and starts
// the engine; process detach shuts it down; thread attach and detach do nothing. Always TRUE.
BOOL EngineDllMain(HINSTANCE module, DWORD reason, HINSTANCE* keepModule, const EnginePolicy* policy);
// The policy this library image attached with (all entries null before attach).
const EnginePolicy& GetEnginePolicy();
