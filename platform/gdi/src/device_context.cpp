// Device contexts of engine devices: an application's escapes reach the driver's DrvEscape.
#include "engine_state.h"

#include "platform/wingdi.h"

namespace gryn::gdi {

namespace {

using EscapeFn = ULONG (*)(SURFOBJ*, ULONG, ULONG, void*, ULONG, void*);

// The escape on the device's surface, locked for the call as the engine locks it for a driver call.
int DeviceEscape(void* owner, int escape, int inputBytes, const void* input, int outputBytes, void* output) {
    const auto hdev = static_cast<HDEV>(owner);
    EscapeFn call = nullptr;
    Surface* surface = nullptr;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        auto device = state.devices.find(KeyOf(hdev, ObjectKind::Device));
        if (device == state.devices.end()) {
            return 0;
        }
        auto entry = device->second.functions.find(INDEX_DrvEscape);
        surface = FindSurface(state, device->second.surface);
        if (entry == device->second.functions.end() || !entry->second || !surface) {
            return 0;
        }
        // Through void (*)(): the table keeps every entry point as one generic pointer type.
        call = reinterpret_cast<EscapeFn>(reinterpret_cast<void (*)()>(entry->second));
        ++surface->locks;
    }
    LogCall("DrvEscape iEsc=" + std::to_string(escape));
    // The input is the driver's to read only; DrvEscape takes it without const.
    const ULONG answer = call(&surface->so, static_cast<ULONG>(escape), static_cast<ULONG>(inputBytes),
                              const_cast<void*>(input), static_cast<ULONG>(outputBytes), output);
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        --surface->locks;
    }
    return static_cast<int>(answer);
}

} // namespace

HDC CreateDeviceContext(HDEV hdev, HSURF surface) {
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        auto device = state.devices.find(KeyOf(hdev, ObjectKind::Device));
        if (device == state.devices.end()) {
            return nullptr;
        }
        device->second.surface = surface;
    }
    return GrynCreateDeviceContext(DeviceEscape, hdev);
}

} // namespace gryn::gdi
