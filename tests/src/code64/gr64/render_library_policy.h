// The rendering library's policy as its tests select it: the engine's build, with the library's
// own steps of a context's life where the build is the library's.
#pragma once

#include "gr64/device/render_context_steps.h"
#include "settings/engine/engine_start.h"

// The policy of the build.
inline EnginePolicy RenderLibraryPolicy(EngineBuild build) {
    return EnginePolicy{.library = "PRNDV100",
                        .build = build,
                        .contextSteps = build == EngineBuild::Render ? gryn::render::kRenderContextSteps
                                                                     : EngineContextSteps{}};
}
// Selects the build as the library would run it (SelectEnginePolicy of RenderLibraryPolicy).
inline void SelectRenderBuild(EngineBuild build) {
    SelectEnginePolicy(RenderLibraryPolicy(build));
}
