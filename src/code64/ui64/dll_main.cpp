// Process attach and detach of the user-interface library.
#include "bundles/compact_block.h"
#include "contexts/ui_context_steps.h"

#include "platform/wintypes.h"
#include "settings/engine/engine.h"

namespace {
// The library runs the user-interface builds of the engine steps; its devmode merge applies the
// compact settings block of the merged devmode, and its contexts live by its own steps.
constexpr EnginePolicy kPolicy{.library = "PRNDV130",
                               .build = EngineBuild::Ui,
                               .applyCompactBlock = gryn::ui::ApplyCompactBlock,
                               .contextSteps = gryn::ui::kUiContextSteps};
// The library keeps its module handle from process attach on.
HINSTANCE g_module = nullptr;
} // namespace

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    return EngineDllMain(module, reason, &g_module, &kPolicy);
}
