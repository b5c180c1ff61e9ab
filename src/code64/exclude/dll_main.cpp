// Process attach and detach of the settings library for other programs.
#include "platform/wintypes.h"
#include "settings/engine/engine.h"

namespace {
// The library's variants of engine steps: none yet, the engine's own steps throughout.
constexpr EnginePolicy kPolicy{.library = "PRNDV140"};
} // namespace

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    return EngineDllMain(module, reason, nullptr, &kPolicy);
}
