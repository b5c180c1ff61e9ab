// The user's input devices: the cursor and the pointer's position, the mouse capture, points
// between client areas and the screen, the clipboard of text, and a press held while the machine
// clock runs.
#include "window_state.h"

#include "platform/machine.h"
#include "platform/resource_table.h"
#include "platform/winbase.h"
#include "ui/host.h"
#include "ui/wininput.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

using gryn::ui::detail::State;
using gryn::ui::detail::UiState;

namespace {

// The system's own cursors, by their ids.
constexpr UINT kArrowCursorId = 32512;
constexpr UINT kWaitCursorId = 32514;
constexpr GrynCursor kArrowCursor{kCursorSignature, 32, 32, 0, 0, 0};
constexpr GrynCursor kWaitCursor{kCursorSignature, 32, 32, 16, 16, 0};

// The cursor the pointer shows before any other is set: the system's arrow.
HCURSOR ArrowCursor() {
    return const_cast<GrynCursor*>(&kArrowCursor);
}

// What the devices keep; a lock of its own, never held while the window state's is taken.
struct InputState {
    std::mutex lock;
    HCURSOR cursor = ArrowCursor();
    POINT position{};
    HWND capture = nullptr;
    bool clipboardOpen = false;
    HWND clipboardOwner = nullptr;
    HGLOBAL clipboardText = nullptr; // a GlobalAlloc block the clipboard owns
    // The id each module cursor was loaded by (its handle is its resource data).
    std::map<HCURSOR, UINT> cursorIds;
};


bool IsValidCursor(const GrynCursor& cursor) {
    constexpr std::int16_t kMaxSide = 256;
    return cursor.signature == kCursorSignature && cursor.cx > 0 && cursor.cx <= kMaxSide && cursor.cy > 0 &&
           cursor.cy <= kMaxSide && cursor.hotX >= 0 && cursor.hotX < cursor.cx && cursor.hotY >= 0 &&
           cursor.hotY < cursor.cy;
}

// A numeric resource name (MAKEINTRESOURCEW); 0 for a named one.
UINT NumericName(LPCWSTR name) {
    const auto value = reinterpret_cast<ULONG_PTR>(name);
    return value != 0 && value < 0x10000 ? static_cast<UINT>(value) : 0;
}

InputState& Input() {
    static InputState input;
    return input;
}

void DropClipboardTextLocked(InputState& input) {
    if (input.clipboardText) {
        GlobalFree(input.clipboardText);
        input.clipboardText = nullptr;
    }
}

// The screen offset of the window's client area; false for a window that does not exist.
bool ClientOrigin(HWND hwnd, POINT* origin) {
    RECT rect{};
    if (!GetWindowRect(hwnd, &rect)) {
        return false;
    }
    *origin = POINT{rect.left, rect.top};
    return true;
}

} // namespace

namespace gryn::ui::detail {

bool AdvanceHoldLocked(UiState& state) {
    Hold& hold = state.hold;
    if (!hold.window || hold.thread != std::this_thread::get_id()) {
        return false;
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= hold.end) {
        // The user lets go: the release goes to the window (if it is still there).
        if (FindWindowLocked(state, hold.window)) {
            state.queues[hold.thread].push_back(
                MSG{hold.window, hold.message, hold.wParam, hold.lParam, static_cast<DWORD>(now), {}});
        }
        hold = Hold{};
        return true;
    }
    // Meanwhile the clock runs to the thread's next timer, or to the release.
    ULONGLONG next = hold.end;
    for (const Timer& timer : state.timers) {
        if (timer.thread == hold.thread && timer.due > now) {
            next = std::min(next, timer.due);
        }
    }
    gryn::machine::AdvanceTickCount(static_cast<DWORD>(next - now));
    return GetTickCount64() != now;
}

void ResetInput() {
    InputState& input = Input();
    std::lock_guard guard(input.lock);
    input.cursor = ArrowCursor();
    input.position = POINT{};
    input.capture = nullptr;
    input.clipboardOpen = false;
    input.clipboardOwner = nullptr;
    DropClipboardTextLocked(input);
}

} // namespace gryn::ui::detail

namespace gryn::ui {

bool HoldWindow(HWND window, UINT releaseMessage, WPARAM wParam, LPARAM lParam, DWORD ms) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    if (!FindWindowLocked(state, window)) {
        return false;
    }
    state.hold = detail::Hold{
        window, std::this_thread::get_id(), GetTickCount64() + ms, releaseMessage, wParam, lParam};
    return true;
}

} // namespace gryn::ui

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
    const UINT id = NumericName(lpCursorName);
    const void* cursor = nullptr;
    if (!hInstance) {
        cursor = id == kArrowCursorId ? &kArrowCursor : id == kWaitCursorId ? &kWaitCursor : nullptr;
        if (!cursor) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
    } else {
        if (id == 0) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        HRSRC found = FindResourceW(hInstance, lpCursorName, MAKEINTRESOURCEW(kResourceKindCursor));
        if (!found) {
            return nullptr; // FindResourceW's error stands
        }
        GrynCursor read{};
        const void* data = LoadResource(hInstance, found);
        if (!data || SizeofResource(hInstance, found) < sizeof read) {
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
            return nullptr;
        }
        std::memcpy(&read, data, sizeof read);
        if (!IsValidCursor(read)) {
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
            return nullptr;
        }
        cursor = data;
    }
    auto handle = const_cast<HCURSOR>(cursor);
    if (hInstance) {
        InputState& input = Input();
        std::lock_guard guard(input.lock);
        input.cursorIds[handle] = id;
    }
    return handle;
}

namespace gryn::ui {

UINT CursorIdOf(HCURSOR cursor) {
    if (cursor == &kArrowCursor) {
        return kArrowCursorId;
    }
    if (cursor == &kWaitCursor) {
        return kWaitCursorId;
    }
    InputState& input = Input();
    std::lock_guard guard(input.lock);
    const auto found = input.cursorIds.find(cursor);
    return found == input.cursorIds.end() ? 0 : found->second;
}

} // namespace gryn::ui

HCURSOR SetCursor(HCURSOR hCursor) {
    InputState& input = Input();
    std::lock_guard guard(input.lock);
    return std::exchange(input.cursor, hCursor);
}

HCURSOR GetCursor() {
    InputState& input = Input();
    std::lock_guard guard(input.lock);
    return input.cursor;
}

BOOL GetCursorPos(POINT* lpPoint) {
    if (!lpPoint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    InputState& input = Input();
    std::lock_guard guard(input.lock);
    *lpPoint = input.position;
    return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
    InputState& input = Input();
    std::lock_guard guard(input.lock);
    input.position = POINT{X, Y};
    return TRUE;
}

HWND SetCapture(HWND hWnd) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    InputState& input = Input();
    std::lock_guard guard(input.lock);
    return std::exchange(input.capture, hWnd);
}

HWND GetCapture() {
    HWND capture = nullptr;
    {
        InputState& input = Input();
        std::lock_guard guard(input.lock);
        capture = input.capture;
    }
    return capture && IsWindow(capture) ? capture : nullptr;
}

BOOL ReleaseCapture() {
    InputState& input = Input();
    std::lock_guard guard(input.lock);
    input.capture = nullptr;
    return TRUE;
}

namespace {

// Moves the point by the window's client origin, added (sign 1) or taken away (sign -1).
BOOL MoveByClientOrigin(HWND hWnd, POINT* lpPoint, LONG sign) {
    POINT origin{};
    if (!lpPoint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ClientOrigin(hWnd, &origin)) {
        return FALSE;
    }
    lpPoint->x += sign * origin.x;
    lpPoint->y += sign * origin.y;
    return TRUE;
}

} // namespace

BOOL ClientToScreen(HWND hWnd, POINT* lpPoint) {
    return MoveByClientOrigin(hWnd, lpPoint, 1);
}

BOOL ScreenToClient(HWND hWnd, POINT* lpPoint) {
    return MoveByClientOrigin(hWnd, lpPoint, -1);
}

BOOL OpenClipboard(HWND hWndNewOwner) {
    InputState& input = Input();
    std::lock_guard guard(input.lock);
    if (input.clipboardOpen) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    input.clipboardOpen = true;
    input.clipboardOwner = hWndNewOwner;
    return TRUE;
}

BOOL CloseClipboard() {
    InputState& input = Input();
    std::lock_guard guard(input.lock);
    if (!input.clipboardOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    input.clipboardOpen = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    InputState& input = Input();
    std::lock_guard guard(input.lock);
    if (!input.clipboardOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    DropClipboardTextLocked(input);
    return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) {
    if (uFormat != CF_UNICODETEXT || !hMem || GlobalSize(hMem) < sizeof(WCHAR)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    InputState& input = Input();
    std::lock_guard guard(input.lock);
    if (!input.clipboardOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    // A block whose text runs to its end is terminated in its last character.
    auto* text = static_cast<WCHAR*>(hMem);
    text[GlobalSize(hMem) / sizeof(WCHAR) - 1] = 0;
    if (input.clipboardText != hMem) {
        DropClipboardTextLocked(input);
    }
    input.clipboardText = hMem;
    return hMem;
}

HANDLE GetClipboardData(UINT uFormat) {
    InputState& input = Input();
    std::lock_guard guard(input.lock);
    if (uFormat != CF_UNICODETEXT || !input.clipboardOpen) {
        SetLastError(uFormat != CF_UNICODETEXT ? ERROR_INVALID_PARAMETER : ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    return input.clipboardText;
}
