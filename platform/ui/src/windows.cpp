// Windows: creation, texts, child windows by control id, destruction with the windows a window
// holds, and the active window of each thread.
#include "window_state.h"

#include "platform/winbase.h"

#include <algorithm>
#include <cstring>

namespace gryn::ui::detail {

// The static local is made once even when several threads call at the same time. It is never
// deleted, so a thread still running while the process exits can go on taking the lock.
UiState& State() {
    static UiState* state = new UiState; // lives as long as the process
    return *state;
}

// The pointer leads into the map's node, which other insertions do not move, so it holds until
// that window is erased. Use it only under the lock and look the handle up again after a message
// was sent.
Window* FindWindowLocked(UiState& state, HWND hwnd) {
    auto it = state.windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == state.windows.end() ? nullptr : &it->second;
}

HWND AddWindowLocked(UiState& state, Window window) {
    if (!window.windowProcedure) {
        EnsureSystemClassesLocked(state);
        // The null module lets the lookup find any module's class. When no class has the name the
        // procedure stays null.
        if (const WindowClass* windowClass = FindClassLocked(state, window.className, nullptr)) {
            window.windowProcedure = windowClass->procedure;
        }
    }
    // The calling thread becomes the window's thread for good, so a window must be added on the
    // thread that is to run its messages.
    window.thread = std::this_thread::get_id();
    // All of a new window is to be painted (once it is shown).
    window.invalid = window.rect.right > window.rect.left && window.rect.bottom > window.rect.top;
    window.erase = window.invalid;
    // The update region is in client coordinates: a rect of {10, 20, 110, 50} gives {0, 0, 100,
    // 30}. An empty rect leaves the window valid, with nothing to paint.
    window.update = RECT{0, 0, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top};
    const std::uintptr_t value = state.nextHandle;
    // Handles only count up here and a destroyed window's value is not given out again, so a stale
    // handle finds no window instead of a newer one.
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

// The active and the focus window belong to the thread whose queue activated them, so each
// thread has its own.
thread_local HWND activeWindow = nullptr;
thread_local HWND focusWindow = nullptr;

// The window and its descendants, parents before their children (the order WM_DESTROY goes in).
void CollectTree(gryn::ui::detail::UiState& state, HWND hwnd, std::vector<HWND>* out) {
    Window* window = FindWindowLocked(state, hwnd);
    if (!window || window->destroying) {
        return;
    }
    // The mark is set under the lock before any message goes out. A DestroyWindow from one of the
    // handlers then returns at once, and a subtree already being destroyed is not collected twice.
    window->destroying = true;
    out->push_back(hwnd);
    const std::vector<HWND> children = window->children;
    for (HWND child : children) {
        CollectTree(state, child, out);
    }
}

} // namespace

namespace gryn::ui::detail {

bool SendCreate(HWND hwnd, const CREATESTRUCTW& create) {
    LPARAM lParam = reinterpret_cast<LPARAM>(&create);
    // WM_CREATE goes out only when WM_NCCREATE answered nonzero, and refuses with -1. Both are
    // sent with the lock free, since the window's procedure may call back into these functions.
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, lParam) || SendMessageW(hwnd, WM_CREATE, 0, lParam) == -1) {
        // The procedure may have destroyed the window itself while handling the message.
        if (IsWindow(hwnd)) {
            DestroyWindow(hwnd);
        }
        return false;
    }
    return true;
}

} // namespace gryn::ui::detail

// A window under destruction still counts as existing until DestroyWindow erases it, so its
// handlers can go on using the handle.
BOOL IsWindow(HWND hWnd) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    return FindWindowLocked(state, hWnd) ? TRUE : FALSE;
}

// The windows it owns go first; then the window gets WM_DESTROY before its children do (top
// down, while all of them still exist), then WM_NCDESTROY from the children up, and only then
// are they all removed, with their timers.
BOOL DestroyWindow(HWND hWnd) {
    auto& state = State();
    std::vector<HWND> owned;
    {
        std::lock_guard guard(state.lock);
        const Window* window = FindWindowLocked(state, hWnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Reached when a handler destroys a window whose destruction is already under way; the
        // outer call finishes the work.
        if (window->destroying) {
            return TRUE;
        }
        for (const auto& [value, other] : state.windows) {
            // Windows with a parent are left out because they go with their parent's tree. Handles
            // are gathered first, since destroying a window changes the map being walked and needs
            // the lock free.
            if (other.owner == hWnd && !other.parent) {
                owned.push_back(reinterpret_cast<HWND>(value));
            }
        }
    }
    for (HWND w : owned) {
        // Destroying an earlier window of the list may have taken this one with it.
        if (IsWindow(w)) {
            DestroyWindow(w);
        }
    }
    std::vector<HWND> tree;
    {
        std::lock_guard guard(state.lock);
        CollectTree(state, hWnd, &tree);
    }
    // The handlers of the owned windows ran with the lock free and may have destroyed this window
    // meanwhile.
    if (tree.empty()) {
        return TRUE;
    }
    for (HWND w : tree) {
        // The focus is dropped without WM_KILLFOCUS, before WM_DESTROY, so GetFocus no longer
        // names the window in its handler. Only the calling thread's focus is seen here.
        if (focusWindow == w) {
            focusWindow = nullptr;
        }
        SendMessageW(w, WM_DESTROY, 0, 0);
    }
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        SendMessageW(*it, WM_NCDESTROY, 0, 0);
    }
    std::lock_guard guard(state.lock);
    // Looked up again because handlers ran since the tree was collected. Only the root is taken
    // out of its parent's list; the other windows of the tree vanish together with their parents.
    if (Window* window = FindWindowLocked(state, hWnd)) {
        if (Window* parent = window->parent ? FindWindowLocked(state, window->parent) : nullptr) {
            std::erase(parent->children, hWnd);
            // What the window covered shows its parent again.
            if (window->style & WS_VISIBLE) {
                gryn::ui::detail::InvalidateLocked(state, window->parent, &window->rect, true);
            }
        }
    }
    for (HWND w : tree) {
        std::erase_if(state.timers, [w](const gryn::ui::detail::Timer& t) { return t.hwnd == w; });
        std::erase_if(state.contexts, [w](const auto& entry) { return entry.second.hwnd == w; });
        // The picture must be deleted before the entry is erased, as the entry holds its handle.
        if (Window* window = FindWindowLocked(state, w); window && window->picture) {
            EngDeleteSurface(window->picture);
        }
        state.windows.erase(reinterpret_cast<std::uintptr_t>(w));
    }
    return TRUE;
}

// DestroyWindow leaves the active window as it is, so a handle that has died is dropped here, at
// the next question.
HWND GetActiveWindow() {
    if (activeWindow && !IsWindow(activeWindow)) {
        activeWindow = nullptr;
    }
    return activeWindow;
}

// Null clears the active window, and a child is refused. A null result can mean failure or that
// none was active; only failure sets the last error. No message is sent.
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
    // GetActiveWindow takes the lock through IsWindow, and the mutex is not recursive, so the
    // block above must have released it.
    HWND previous = GetActiveWindow();
    activeWindow = hWnd;
    return previous;
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The text changes through the window's procedure, while GetWindowTextW reads the stored text
    // without a message.
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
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
    // One place is kept for the terminator: with nMaxCount 5 the text "Settings" gives "Sett" and
    // the result 4. The check above keeps the subtraction from wrapping below zero.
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
    // Only direct children are searched, in creation order, so of two with the same id the older
    // is found.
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
        // The caller gets an empty text, not an untouched buffer, when the control is missing.
        if (lpString && cchMax > 0) {
            lpString[0] = 0;
        }
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, lpString, cchMax));
}

HWND GetFocus() {
    if (focusWindow && !IsWindow(focusWindow)) {
        focusWindow = nullptr;
    }
    return focusWindow;
}

HWND SetFocus(HWND hWnd) {
    if (hWnd && !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND previous = GetFocus();
    if (previous == hWnd) {
        return previous;
    }
    // Changed before the messages, so that GetFocus already names the new window inside the
    // WM_KILLFOCUS handler.
    focusWindow = hWnd;
    if (previous) {
        SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    }
    // That handler may have moved the focus on. If it chose a third window, the nested call has
    // already told that one, and this window must not hear that it has the focus.
    if (hWnd && focusWindow == hWnd) {
        SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

namespace {

// Sets or clears style bits; the style before, or nothing for a window that does not exist.
bool ChangeStyle(HWND hwnd, DWORD bits, bool set, DWORD* before) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    Window* window = FindWindowLocked(state, hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    *before = window->style;
    // The old style is read and the new one stored under one hold of the lock, which is free again
    // before the callers send their messages.
    window->style = set ? (window->style | bits) : (window->style & ~bits);
    return true;
}

} // namespace

// The result is whether the window was disabled before, not whether the call worked.
BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    DWORD before = 0;
    if (!ChangeStyle(hWnd, WS_DISABLED, !bEnable, &before)) {
        return FALSE;
    }
    const bool wasDisabled = (before & WS_DISABLED) != 0;
    // Already in the wanted state, so no message and no repaint.
    if (wasDisabled == !bEnable) {
        return wasDisabled ? TRUE : FALSE;
    }
    // A disabled window must not keep the keyboard, nor may a window inside it; the focus goes to
    // none before WM_ENABLE is sent.
    if (!bEnable) {
        HWND focus = GetFocus();
        if (focus && (focus == hWnd || IsChild(hWnd, focus))) {
            SetFocus(nullptr);
        }
    }
    SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    InvalidateRect(hWnd, nullptr, TRUE);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const Window* window = FindWindowLocked(state, hWnd);
    // Only the window's own bit counts: a control in a disabled dialog still answers TRUE.
    return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    // Every command but SW_HIDE just shows the window; the result is whether it was visible
    // before.
    const bool show = nCmdShow != SW_HIDE;
    DWORD before = 0;
    if (!ChangeStyle(hWnd, WS_VISIBLE, show, &before)) {
        return FALSE;
    }
    const bool wasVisible = (before & WS_VISIBLE) != 0;
    if (wasVisible != show) {
        SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        // A window shown paints all of itself; a child hidden shows its parent under it again.
        auto& state = State();
        std::lock_guard guard(state.lock);
        // Looked up again, since the WM_SHOWWINDOW handler may have destroyed the window.
        Window* window = FindWindowLocked(state, hWnd);
        if (window && show) {
            gryn::ui::detail::InvalidateLocked(state, hWnd, nullptr, true);
        } else if (window && window->parent) {
            const RECT covered = window->rect;
            gryn::ui::detail::InvalidateLocked(state, window->parent, &covered, true);
        }
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const Window* window = FindWindowLocked(state, hWnd);
    if (!window) {
        return FALSE;
    }
    // Visible means that the window and all its parents have the bit, so a shown control in a
    // hidden dialog answers FALSE.
    for (; window; window = window->parent ? FindWindowLocked(state, window->parent) : nullptr) {
        if (!(window->style & WS_VISIBLE)) {
            return FALSE;
        }
    }
    return TRUE;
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

// Counts child windows and controls too, not just top-level windows.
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
        window.rect = RECT{0, 0, 640, 480};
        hwnd = AddWindowLocked(state, std::move(window));
    }
    // Outside the block because SetActiveWindow takes the lock itself. The window gets no creation
    // messages.
    SetActiveWindow(hwnd);
    return hwnd;
}

void ResetUi() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    // Comes before the windows are cleared, because their entries hold the pictures' handles.
    gryn::ui::detail::DropPicturesLocked(state);
    // The windows go without WM_DESTROY or WM_NCDESTROY, so no procedure runs under the lock. The
    // handle counter is not set back here.
    state.windows.clear();
    std::erase_if(state.classes, [](const gryn::ui::detail::WindowClass& c) { return !c.system; });
    state.boxes.clear();
    state.helpCalls.clear();
    state.beeps.clear();
    state.answers.clear();
    state.queues.clear();
    state.quit.clear();
    state.timers.clear();
    state.script.clear();
    state.failure = ScriptFailure{};
    state.shown.clear();
    state.sheets.clear();
    state.pictureFolder.clear();
    state.hold = gryn::ui::detail::Hold{};
    // This clears the calling thread's focus only; another thread drops its dead handle at its
    // next GetFocus.
    focusWindow = nullptr;
    gryn::ui::detail::ResetInput();
    gryn::ui::detail::ResetMenus();
}

} // namespace gryn::ui
