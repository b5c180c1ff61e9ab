// Process attach and detach of the rendering library.
#include "platform/wintypes.h"
#include "settings/core/engine_start.h"

namespace {
// The library keeps its module handle from process attach on.
HINSTANCE g_module = nullptr;
} // namespace

// Thread attach and detach do nothing; the answer is always TRUE.
extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        g_module = module;
        EngineProcessAttach();
        break;
    case DLL_PROCESS_DETACH:
        EngineProcessDetach();
        break;
    default:
        break;
    }
    return TRUE;
}
