// The user-interface library's policy as its tests select it: the engine's build, with the
// library's own steps of a context's life where the build is the library's.
#pragma once

#include "contexts/ui_context_steps.h"
#include "settings/engine/engine_start.h"

// The policy of the build; the library's devmode-merge step when given.
inline EnginePolicy UiLibraryPolicy(EngineBuild build,
                                    int (*applyCompactBlock)(SettingsContext*, SettingsImage*) = nullptr) {
    return EnginePolicy{.library = "PRNDV130",
                        .build = build,
                        .applyCompactBlock = applyCompactBlock,
                        .contextSteps =
                            build == EngineBuild::Ui ? gryn::ui::kUiContextSteps : EngineContextSteps{}};
}
// Selects the build as the library would run it (SelectEnginePolicy of UiLibraryPolicy).
inline void SelectUiBuild(EngineBuild build) {
    SelectEnginePolicy(UiLibraryPolicy(build));
}
