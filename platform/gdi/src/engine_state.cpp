// The engine's object tables and handles, engine devices, the call log and the test controls.
#include "engine_state.h"

#include <atomic>
#include <cstdio>

namespace gryn::gdi {

namespace {
// Keeps the engine's surfaces, palettes and devices in tables keyed by handle value, and holds the
// call log and the bitmap byte limit. A handle is a number, not an address: NewHandle packs a
// serial and a kind into it, and KeyOf checks the kind before a table lookup. The table functions
// here take the state's lock themselves, so a caller must not already hold it. The log has its own
// lock and an atomic switch.
constexpr std::uintptr_t kKindBits = 4;
constexpr std::uintptr_t kKindMask = (std::uintptr_t(1) << kKindBits) - 1;

struct CallLogState {
    std::mutex lock;
    std::atomic<bool> on{false};
    std::vector<std::string> entries;
};
CallLogState& Log() {
    static CallLogState log;
    return log;
}
} // namespace

EngineState& State() {
    static EngineState state;
    return state;
}

// The kind fills the low four bits and the serial the rest, so the first handle, if a device, is 1
// << 4 | 3 = 0x13. One counter serves the kinds together, so no two handles share a serial.
std::uintptr_t NewHandle(EngineState& state, ObjectKind kind) {
    return (state.nextSerial++ << kKindBits) | static_cast<std::uintptr_t>(kind);
}

std::uintptr_t KeyOf(const void* handle, ObjectKind kind) {
    auto value = reinterpret_cast<std::uintptr_t>(handle);
    // A null handle, one of another kind or one with serial 0 gives 0. Serials start at 1, so 0 is
    // never a key NewHandle made and the lookup that follows finds nothing.
    if ((value & kKindMask) != static_cast<std::uintptr_t>(kind) || (value >> kKindBits) == 0) {
        return 0;
    }
    return value;
}

bool CallLogOn() {
    return Log().on.load();
}

void AppendCall(std::string entry) {
    CallLogState& log = Log();
    // Read without the lock, so a disabled log costs no locking.
    if (!log.on.load()) {
        return;
    }
    std::lock_guard<std::mutex> guard(log.lock);
    log.entries.push_back(std::move(entry));
}

std::string Hex(std::uint64_t value) {
    // Room for the longest result: 0x, 16 digits and the terminator make 19 characters.
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// ---- Engine devices ----

HDEV CreateDevice() {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    std::uintptr_t key = NewHandle(state, ObjectKind::Device);
    state.devices.emplace(key, Device{});
    return reinterpret_cast<HDEV>(key);
}

bool SetDevicePdev(HDEV hdev, DHPDEV dhpdev) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.devices.find(KeyOf(hdev, ObjectKind::Device));
    if (found == state.devices.end()) {
        return false;
    }
    found->second.dhpdev = dhpdev;
    return true;
}

bool DeleteDevice(HDEV hdev) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Erasing an unknown or already deleted handle removes nothing and gives false.
    return state.devices.erase(KeyOf(hdev, ObjectKind::Device)) == 1;
}

// ---- What the engine knows of its objects ----

bool GetSurfaceInfo(HSURF hsurf, SurfaceInfo* info) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.surfaces.find(KeyOf(hsurf, ObjectKind::Surface));
    if (found == state.surfaces.end() || !info) {
        return false;
    }
    const Surface& surface = *found->second;
    info->type = surface.so.iType;
    info->format = surface.so.iBitmapFormat;
    info->size = surface.so.sizlBitmap;
    info->hdev = surface.so.hdev;
    info->hooks = surface.hooks;
    info->banding = surface.banding;
    // Only a bitmap surface can have caller memory; a device surface has no ownBits either, hence
    // the type test.
    info->callerBits = surface.so.iType == STYPE_BITMAP && !surface.ownBits;
    info->locks = surface.locks;
    return true;
}

bool GetPaletteInfo(HPALETTE hpal, PaletteInfo* info) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.palettes.find(KeyOf(hpal, ObjectKind::Palette));
    if (found == state.palettes.end() || !info) {
        return false;
    }
    info->mode = found->second.mode;
    info->entries = found->second.entries;
    return true;
}

size_t LiveSurfaceCount() {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.surfaces.size();
}

size_t LivePaletteCount() {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.palettes.size();
}

// ---- Call log ----

void EnableCallLog(bool on) {
    Log().on.store(on);
}

void LogCall(std::string_view entry) {
    // The entry is copied only when the log is on.
    if (Log().on.load()) {
        AppendCall(std::string(entry));
    }
}

std::vector<std::string> CallLog() {
    CallLogState& log = Log();
    std::lock_guard<std::mutex> guard(log.lock);
    // Returns a copy made under the lock, so later calls don't change what the caller holds.
    return log.entries;
}

void ClearCallLog() {
    CallLogState& log = Log();
    std::lock_guard<std::mutex> guard(log.lock);
    log.entries.clear();
}

std::string HandleName(const void* handle) {
    auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (value == 0) {
        return "null";
    }
    // Drops the kind bits and keeps the serial: 0x13 is named h1.
    return "h" + std::to_string(value >> kKindBits);
}

// ---- Failure injection ----

namespace {
std::atomic<size_t> g_bitmapByteLimit{0};
}

void SetBitmapByteLimit(size_t maxBytes) {
    g_bitmapByteLimit.store(maxBytes);
}

size_t BitmapByteLimit() {
    return g_bitmapByteLimit.load();
}

// Clears the log and the limits but leaves the engine's objects and the serial counter as they
// are.
void ResetControls() {
    EnableCallLog(false);
    ClearCallLog();
    SetBitmapByteLimit(0);
    SetPathBlockLimit(0);
}

} // namespace gryn::gdi
