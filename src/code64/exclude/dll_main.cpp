// Process attach and detach of the settings library for other programs.
#include "platform/wintypes.h"
#include "settings/core/engine_start.h"

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    return EngineDllMain(module, reason, nullptr);
}
