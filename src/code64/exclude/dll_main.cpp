// Process attach and detach of the settings library for other programs.
#include "api_globals.h"
#include "api_handles.h"
#include "api_tables.h"
#include "caps/caps_support.h"
#include "duz/duz_interface.h"

#include "platform/wintypes.h"
#include "settings/engine/engine.h"

namespace {
// The library's variants of engine steps: none, the engine's own steps throughout.
constexpr EnginePolicy kPolicy{.library = "PRNDV140"};
} // namespace

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        gryn::api::ResetStatusRows();
        gryn::api::ResetCapabilityRows();
        gryn::api::RegisterLibraryCapabilityRows();
    } else if (reason == DLL_PROCESS_DETACH) {
        // A program that ends without disabling or freeing its handles leaves no context behind the
        // engine's shutdown.
        gryn::api::DisableAllHandles();
        gryn::duz::FreeAllExclusive();
    }
    return EngineDllMain(module, reason, nullptr, &kPolicy);
}
