// Process attach and detach of the settings library for other programs.
#include "platform/wintypes.h"
#include "settings/core/engine_start.h"

// Thread attach and detach do nothing; the answer is always TRUE.
extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        (void)module;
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
