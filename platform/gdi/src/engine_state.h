// The engine stand-in's objects and their handle tables, private to the library.
#pragma once

#include "gdi/host.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace gryn::gdi {

// Kinds of engine objects, kept in the low bits of a handle's value.
enum class ObjectKind : std::uintptr_t { Surface = 1, Palette = 2, Device = 3 };

struct Surface {
    SURFOBJ so{};
    std::unique_ptr<BYTE[]> ownBits; // null for caller memory and device surfaces
    FLONG hooks = 0;
    bool banding = false;
    int locks = 0;
};

struct Palette {
    ULONG mode = 0;
    std::vector<ULONG> entries;
};

struct Device {
    DHPDEV dhpdev = nullptr;
};

// Every object of the engine, behind one lock: the engine's services are short.
struct EngineState {
    std::mutex lock;
    std::uintptr_t nextSerial = 1;
    std::unordered_map<std::uintptr_t, std::unique_ptr<Surface>> surfaces;
    std::unordered_map<const SURFOBJ*, Surface*> surfacesByObject;
    std::unordered_map<std::uintptr_t, Palette> palettes;
    std::unordered_map<std::uintptr_t, Device> devices;
};
EngineState& State();

// A new handle value of the kind (the caller holds the lock).
std::uintptr_t NewHandle(EngineState& state, ObjectKind kind);
// The table key of a handle when it is of the kind, else 0.
std::uintptr_t KeyOf(const void* handle, ObjectKind kind);

// The byte limit of SetBitmapByteLimit (0: none).
size_t BitmapByteLimit();

// Appends an entry to the call log when it is on.
bool CallLogOn();
void AppendCall(std::string entry);
std::string Hex(std::uint64_t value);

} // namespace gryn::gdi
