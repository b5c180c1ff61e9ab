// Windows: creation, texts, child windows by control id, destruction with the windows a window
// holds, and the active window of each thread.
#include "window_state.h"

#include "platform/winbase.h"

#include <algorithm>
#include <cstring>

namespace gryn::ui::detail {

UiState& State() {
    static UiState* state = new UiState; // lives as long as the process
    return *state;
}

Window* FindWindowLocked(UiState& state, HWND hwnd) {
    auto it = state.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == state.windows.end() ? nullptr : &it->second;
}

HWND AddWindowLocked(UiState& state, Window window) {
    if (!window.windowProcedure) {
        EnsureSystemClassesLocked(state);
        if (const WindowClass* windowClass = FindClassLocked(state, window.className, nullptr)) {
            window.windowProcedure = windowClass->procedure;
        }
    }
    const std::uintptr_t value = state.nextHandle;
    state.nextHandle += 2;
    HWND hwnd = reinterpret_cast<HWND>(value);
    if (window.parent) {
        if (Window* parent = FindWindowLocked(state, window.parent)) {
            parent->children.push_back(hwnd);
        }
    }
    state.windows.emplace(value, std::move(window));
    return hwnd;
}

} // namespace gryn::ui::detail

using gryn::ui::detail::State;
using gryn::ui::detail::Window;

namespace {

// The active window belongs to the thread whose queue activated it, so each thread has its own.
thread_local HWND activeWindow = nullptr;

// With the lock held: the window and everything it holds (children, owned windows) destroyed.
void DestroyLocked(gryn::ui::detail::UiState& state, HWND hwnd) {
    Window* window = FindWindowLocked(state, hwnd);
    if (!window) {
        return;
    }
    const std::vector<HWND> children = window->children;
    const HWND parent = window->parent;
    for (HWND child : children) {
        DestroyLocked(state, child);
    }
    std::vector<HWND> owned;
    for (const auto& [value, other] : state.windows) {
        if (other.owner == hwnd) {
            owned.push_back(reinterpret_cast<HWND>(value));
        }
    }
    for (HWND w : owned) {
        DestroyLocked(state, w);
    }
    if (Window* p = parent ? FindWindowLocked(state, parent) : nullptr) {
        std::erase(p->children, hwnd);
    }
    state.windows.erase(reinterpret_cast<std::uintptr_t>(hwnd));
}

} // namespace

BOOL IsWindow(HWND hWnd) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    return FindWindowLocked(state, hWnd) ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND hWnd) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    if (!FindWindowLocked(state, hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DestroyLocked(state, hWnd);
    return TRUE;
}

HWND GetActiveWindow() {
    if (activeWindow && !IsWindow(activeWindow)) {
        activeWindow = nullptr;
    }
    return activeWindow;
}

HWND SetActiveWindow(HWND hWnd) {
    if (hWnd) {
        auto& state = State();
        std::lock_guard guard(state.lock);
        Window* window = FindWindowLocked(state, hWnd);
        if (!window || (window->style & WS_CHILD)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    HWND previous = GetActiveWindow();
    activeWindow = hWnd;
    return previous;
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    Window* window = FindWindowLocked(state, hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    window->text = lpString ? std::u16string(lpString) : std::u16string();
    return TRUE;
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    Window* window = FindWindowLocked(state, hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        if (lpString && nMaxCount > 0) {
            lpString[0] = 0;
        }
        return 0;
    }
    if (!lpString || nMaxCount <= 0) {
        return 0;
    }
    const std::size_t n = std::min<std::size_t>(window->text.size(), static_cast<std::size_t>(nMaxCount) - 1);
    std::memcpy(lpString, window->text.data(), n * sizeof(WCHAR));
    lpString[n] = 0;
    return static_cast<int>(n);
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    Window* dialog = FindWindowLocked(state, hDlg);
    if (!dialog) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    for (HWND child : dialog->children) {
        const Window* item = FindWindowLocked(state, child);
        if (item && item->id == nIDDlgItem) {
            return child;
        }
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SetWindowTextW(item, lpString) : FALSE;
}

UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (!item) {
        if (lpString && cchMax > 0) {
            lpString[0] = 0;
        }
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, lpString, cchMax));
}

namespace gryn::ui {

bool GetWindowInfo(HWND hwnd, WindowInfo* info) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const Window* window = FindWindowLocked(state, hwnd);
    if (!window || !info) {
        return false;
    }
    *info = WindowInfo{
        window->className,           window->text, window->style, window->owner, window->parent, window->id,
        window->procedure != nullptr};
    return true;
}

std::size_t LiveWindowCount() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    return state.windows.size();
}

HWND CreateApplicationWindow(const std::u16string& title) {
    HWND hwnd = nullptr;
    {
        auto& state = State();
        std::lock_guard guard(state.lock);
        Window window;
        window.className = u"GrynHostWindow";
        window.text = title;
        window.style = WS_POPUP | WS_VISIBLE | WS_CAPTION;
        hwnd = AddWindowLocked(state, std::move(window));
    }
    SetActiveWindow(hwnd);
    return hwnd;
}

void ResetUi() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.windows.clear();
    std::erase_if(state.classes, [](const gryn::ui::detail::WindowClass& c) { return !c.system; });
    state.boxes.clear();
    state.answers.clear();
}

} // namespace gryn::ui
