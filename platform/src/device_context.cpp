// Device contexts of printers: each routes its escapes to the handler the graphics engine gave it.
#include "platform/wingdi.h"

#include "platform/winbase.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {

struct DeviceContext {
    GrynDcEscapeHandler handler;
    void* owner;
};

// Live device contexts by handle value. Values are never reused within a process.
std::mutex g_lock;
std::unordered_map<std::uintptr_t, DeviceContext> g_contexts;
std::uintptr_t g_lastHandle = 0xDC000;
constexpr std::size_t kMaxContexts = 10000;
// The window system's deletion of its own device contexts (memory contexts), for handles that are
// none of the printers'.
GrynDcDeleter g_otherDeleter = nullptr;

} // namespace

PLATFORM_API void GrynSetOtherDcDeleter(GrynDcDeleter deleter) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_otherDeleter = deleter;
}

PLATFORM_API HDC GrynCreateDeviceContext(GrynDcEscapeHandler handler, void* owner) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (!handler || g_contexts.size() >= kMaxContexts) {
        SetLastError(handler ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    g_lastHandle += 4;
    g_contexts[g_lastHandle] = DeviceContext{handler, owner};
    return reinterpret_cast<HDC>(g_lastHandle);
}

PLATFORM_API BOOL DeleteDC(HDC hdc) {
    GrynDcDeleter other = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_contexts.erase(reinterpret_cast<std::uintptr_t>(hdc)) != 0) {
            return TRUE;
        }
        other = g_otherDeleter;
    }
    if (hdc && other && other(hdc)) {
        return TRUE;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

PLATFORM_API int ExtEscape(HDC hdc, int nEscape, int cbInput, LPCSTR lpszInData, int cbOutput,
                           LPSTR lpszOutData) {
    DeviceContext context{};
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto found = g_contexts.find(reinterpret_cast<std::uintptr_t>(hdc));
        if (found == g_contexts.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        context = found->second;
    }
    if (cbInput < 0 || cbOutput < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return context.handler(context.owner, nEscape, cbInput, lpszInData, cbOutput, lpszOutData);
}
