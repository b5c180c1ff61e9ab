// Process attach and detach of the user-interface library.
#include "platform/wintypes.h"
#include "settings/engine/engine.h"

namespace {
// The library runs the user-interface builds of the engine steps.
constexpr EnginePolicy kPolicy{.library = "PRNDV130", .build = EngineBuild::Ui};
// The library keeps its module handle from process attach on.
HINSTANCE g_module = nullptr;
} // namespace

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    return EngineDllMain(module, reason, &g_module, &kPolicy);
}
