// Process attach and detach of the user-interface library.
#include "platform/wintypes.h"
#include "settings/engine/engine.h"

namespace {
// The library's variants of engine steps: none yet, the engine's own steps throughout.
constexpr EnginePolicy kPolicy{.library = "PRNDV130"};
// The library keeps its module handle from process attach on.
HINSTANCE g_module = nullptr;
} // namespace

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    return EngineDllMain(module, reason, &g_module, &kPolicy);
}
