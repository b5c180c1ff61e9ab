// The window system's graphics objects of the process: solid brushes by handle, the stock null
// brush, and the window system's pens, fonts and bitmaps with their descriptions.
#include "platform/wingdi.h"

#include "platform/winbase.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct GdiObject {
    DWORD type;
    COLORREF color;
    UINT style = BS_SOLID;
    std::vector<BYTE> description; // an object other than a brush: what GetObjectW copies
    GrynObjectRelease release = nullptr;
};

// The stock null brush's handle lies below the first one made; it lives as long as the process.
constexpr std::uintptr_t kNullBrushHandle = 0x1000;

// Live objects by handle value, the stock objects among them. Handle values are never reused
// within a process, so a handle kept after its deletion never finds a later object.
std::mutex g_lock;
std::unordered_map<std::uintptr_t, GdiObject> g_objects{{kNullBrushHandle, GdiObject{OBJ_BRUSH, 0, BS_NULL}}};
std::uintptr_t g_lastHandle = kNullBrushHandle;
constexpr std::size_t kMaxObjects = 10000;

bool IsStockObject(std::uintptr_t handle) {
    return handle == kNullBrushHandle;
}

} // namespace

HBRUSH CreateSolidBrush(COLORREF color) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_objects.size() >= kMaxObjects) {
        return nullptr;
    }
    g_lastHandle += 4;
    g_objects[g_lastHandle] = GdiObject{OBJ_BRUSH, color & 0xFFFFFF};
    return reinterpret_cast<HBRUSH>(g_lastHandle);
}

HGDIOBJ GrynCreateObject(DWORD type, const void* data, int bytes, GrynObjectRelease release) {
    if (type == OBJ_BRUSH || bytes <= 0 || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_objects.size() >= kMaxObjects) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    g_lastHandle += 4;
    const auto* first = static_cast<const BYTE*>(data);
    g_objects[g_lastHandle] = GdiObject{type, 0, BS_SOLID, std::vector<BYTE>(first, first + bytes), release};
    return reinterpret_cast<HGDIOBJ>(g_lastHandle);
}

HGDIOBJ GetStockObject(int i) {
    return i == NULL_BRUSH ? reinterpret_cast<HGDIOBJ>(kNullBrushHandle) : nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
    GrynObjectRelease release = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        const auto handle = reinterpret_cast<std::uintptr_t>(object);
        // Deleting a stock object does no harm: it stays.
        if (IsStockObject(handle)) {
            return TRUE;
        }
        const auto found = object ? g_objects.find(handle) : g_objects.end();
        if (found == g_objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        release = found->second.release;
        g_objects.erase(found);
    }
    // What the object held is freed once it can no longer be found.
    if (release) {
        release(object);
    }
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
    std::lock_guard<std::mutex> guard(g_lock);
    const auto found = g_objects.find(reinterpret_cast<std::uintptr_t>(object));
    return found == g_objects.end() ? 0 : found->second.type;
}

int GetObjectW(HGDIOBJ object, int c, LPVOID buffer) {
    std::lock_guard<std::mutex> guard(g_lock);
    const auto found = g_objects.find(reinterpret_cast<std::uintptr_t>(object));
    if (found == g_objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (found->second.type != OBJ_BRUSH) {
        const auto& description = found->second.description;
        const int bytes = static_cast<int>(description.size());
        if (!buffer) {
            return bytes;
        }
        if (c < bytes) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::memcpy(buffer, description.data(), description.size());
        return bytes;
    }
    constexpr int size = static_cast<int>(sizeof(LOGBRUSH));
    if (!buffer) {
        return size;
    }
    if (c < size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const LOGBRUSH brush{found->second.style, found->second.color, 0};
    std::memcpy(buffer, &brush, sizeof brush);
    return size;
}
