// Window classes: the system's classes, the classes modules register, the windows made of a
// class, the walk over a window's children and the window procedure slot.
#include "controls/controls.h"
#include "window_state.h"

#include "platform/winbase.h"

#include <algorithm>
#include <cstring>

namespace {

using gryn::ui::detail::State;
using gryn::ui::detail::UiState;
using gryn::ui::detail::Window;
using gryn::ui::detail::WindowClass;

// Adds nothing to the default handling; it exists so that the host's window class below has a
// procedure of its own to register.
LRESULT HostWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Folds only the letters A to Z; any other character is compared exactly, so "BUTTON" matches
// "Button" but an accented capital does not match its small letter.
char16_t Fold(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The sizes are compared first because std::equal takes its length from a alone and would run past
// the end of a shorter b.
bool SameName(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
}

// Null becomes an empty view, so callers can turn away a null name and an empty one with the same
// test.
std::u16string_view View(LPCWSTR text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

// The top-level windows in creation order (handles grow with creation).
std::vector<HWND> TopLevelLocked(UiState& state) {
    // An owned window is listed too, since ownership leaves parent null. The caller must hold the
    // state lock while the map is walked.
    std::vector<HWND> out;
    for (const auto& [value, window] : state.windows) {
        if (!window.parent) {
            out.push_back(reinterpret_cast<HWND>(value));
        }
    }
    return out;
}

} // namespace

namespace gryn::ui::detail {

// Puts the system's classes at the front of the table on first use. A system class in first place
// is the sign that this is done, so later calls return at once and callers can simply call it
// before each use of the table. Classes already in the table are kept behind the system's with
// their atoms unchanged.
void EnsureSystemClassesLocked(UiState& state) {
    if (!state.classes.empty() && state.classes.front().system) {
        return;
    }
    // The standard and common controls, then the dialog class and the host's window.
    ATOM atom = 0xC000;
    std::vector<WindowClass> classes;
    for (const auto& [name, procedure] : gryn::ui::controls::kControlClasses) {
        classes.push_back(WindowClass{name, procedure, nullptr, true, atom++});
    }
    const std::pair<const char16_t*, WNDPROC> system[] = {
        {u"#32770", &gryn::ui::detail::DialogClassProcedure}, {u"GrynHostWindow", &HostWindowProcedure}};
    for (const auto& [name, procedure] : system) {
        classes.push_back(WindowClass{name, procedure, nullptr, true, atom++});
    }
    classes.insert(classes.end(), state.classes.begin(), state.classes.end());
    state.classes = std::move(classes);
}

// The first match wins. A system class matches for any module, and a null instance matches a class
// of any module. The pointer answered points into the class vector, so it holds only under the
// lock and until a class is added.
WindowClass* FindClassLocked(UiState& state, std::u16string_view name, HINSTANCE instance) {
    EnsureSystemClassesLocked(state);
    for (WindowClass& c : state.classes) {
        if (SameName(c.name, name) && (c.system || !instance || c.instance == instance)) {
            return &c;
        }
    }
    return nullptr;
}

} // namespace gryn::ui::detail

ATOM RegisterClassExW(const WNDCLASSEXW* lpwcx) {
    if (!lpwcx || lpwcx->cbSize != sizeof(WNDCLASSEXW) || View(lpwcx->lpszClassName).empty() ||
        !lpwcx->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& state = State();
    std::lock_guard guard(state.lock);
    EnsureSystemClassesLocked(state);
    // FindClassLocked would not do here: it takes a null instance to mean any module, while a
    // registration with a null hInstance must clash only with system classes and with classes that
    // were themselves registered with null.
    for (const WindowClass& c : state.classes) {
        if (SameName(c.name, lpwcx->lpszClassName) && (c.system || c.instance == lpwcx->hInstance)) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    // The system's classes took the atoms from 0xC000 upward, one for each place in the table, so
    // the table's size gives the next one. With 10 classes present the new class gets 0xC00A.
    const ATOM atom = static_cast<ATOM>(0xC000 + state.classes.size());
    state.classes.push_back(
        WindowClass{lpwcx->lpszClassName, lpwcx->lpfnWndProc, lpwcx->hInstance, false, atom});
    return atom;
}

BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx) {
    if (!lpwcx || View(lpszClass).empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& state = State();
    std::lock_guard guard(state.lock);
    const WindowClass* found = FindClassLocked(state, lpszClass, hInstance);
    if (!found) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // The caller's cbSize is put back after the clearing. Only the procedure, module and name are
    // filled in; style, icons and the other fields stay zero because the table does not keep them.
    // The name is the caller's own pointer, not one into the table, which may move.
    const UINT size = lpwcx->cbSize;
    std::memset(lpwcx, 0, sizeof *lpwcx);
    lpwcx->cbSize = size;
    lpwcx->lpfnWndProc = found->procedure;
    lpwcx->hInstance = found->instance;
    lpwcx->lpszClassName = lpszClass;
    return TRUE;
}

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                     LPVOID lpParam) {
    // The handle and the class name are declared outside the locked block because they are needed
    // after it. The name is a copy, so the pointer in the creation record stays valid whatever
    // happens to the class table.
    HWND hwnd = nullptr;
    std::u16string className;
    {
        auto& state = State();
        std::lock_guard guard(state.lock);
        // The emptiness test also keeps a null name from being turned into a string view, which
        // would read through the null pointer.
        const WindowClass* windowClass =
            View(lpClassName).empty() ? nullptr : FindClassLocked(state, lpClassName, hInstance);
        if (!windowClass) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (hWndParent && !FindWindowLocked(state, hWndParent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        Window window;
        window.className = windowClass->name;
        window.text = std::u16string(View(lpWindowName));
        window.style = dwStyle;
        window.exStyle = dwExStyle;
        // Kept to the coordinates windows can have, so that no sum of them overflows.
        const auto coordinate = [](int v) { return static_cast<LONG>(std::clamp(v, -32768, 32767)); };
        // A negative size becomes 0. With X = 40000 and nWidth = 100, left is 32767 and right is
        // 32867; the largest edge possible is 65534.
        const auto extent = [](int v) { return static_cast<LONG>(std::clamp(v, 0, 32767)); };
        window.rect = RECT{coordinate(X), coordinate(Y), coordinate(X) + extent(nWidth),
                           coordinate(Y) + extent(nHeight)};
        window.instance = hInstance;
        window.windowProcedure = windowClass->procedure;
        window.dialog = SameName(windowClass->name, u"#32770");
        if (dwStyle & WS_CHILD) {
            window.parent = hWndParent;
            window.id = static_cast<int>(reinterpret_cast<std::intptr_t>(hMenu));
        } else {
            window.owner = hWndParent;
        }
        className = windowClass->name;
        hwnd = AddWindowLocked(state, std::move(window));
    }
    // The lock is released by now, because the window procedure runs during creation and may call
    // functions that take it. The record carries the arguments as they were passed, not the
    // position and size as limited above.
    const CREATESTRUCTW create{lpParam,
                               hInstance,
                               hMenu,
                               hWndParent,
                               nHeight,
                               nWidth,
                               Y,
                               X,
                               static_cast<LONG>(dwStyle),
                               lpWindowName,
                               className.c_str(),
                               dwExStyle};
    return gryn::ui::detail::SendCreate(hwnd, create) ? hwnd : nullptr;
}

// Class names are compared without regard to case, titles exactly. A null title matches any
// window, while an empty one matches only windows without text.
HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    for (HWND hwnd : TopLevelLocked(state)) {
        const Window* window = FindWindowLocked(state, hwnd);
        if ((!lpClassName || SameName(window->className, lpClassName)) &&
            (!lpWindowName || window->text == View(lpWindowName))) {
            return hwnd;
        }
    }
    return nullptr;
}

HWND GetWindow(HWND hWnd, UINT uCmd) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const Window* window = FindWindowLocked(state, hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (uCmd == GW_CHILD) {
        return window->children.empty() ? nullptr : window->children.front();
    }
    if (uCmd != GW_HWNDNEXT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const Window* parent = window->parent ? FindWindowLocked(state, window->parent) : nullptr;
    // For siblings A, B, C the window after B is C, and after C there is none; that end of the
    // walk answers null without setting an error.
    const std::vector<HWND> siblings = parent ? parent->children : TopLevelLocked(state);
    auto at = std::find(siblings.begin(), siblings.end(), hWnd);
    return at == siblings.end() || at + 1 == siblings.end() ? nullptr : *(at + 1);
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    Window* window = FindWindowLocked(state, hWnd);
    Window* parent = window && window->parent ? FindWindowLocked(state, window->parent) : nullptr;
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!(uFlags & SWP_NOZORDER) && parent) {
        std::vector<HWND>& siblings = parent->children;
        // Checked before anything changes, so a refused call leaves the order as it was. The
        // window itself is refused as its own predecessor because it is about to be taken out of
        // the list.
        if (hWndInsertAfter && (hWndInsertAfter == hWnd || std::find(siblings.begin(), siblings.end(),
                                                                     hWndInsertAfter) == siblings.end())) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        std::erase(siblings, hWnd);
        // Looked up after the erase, which shifts the places. Moving A behind C in A, B, C first
        // leaves B, C and then gives B, C, A.
        auto at = hWndInsertAfter ? std::find(siblings.begin(), siblings.end(), hWndInsertAfter) + 1
                                  : siblings.begin();
        siblings.insert(at, hWnd);
    }
    // Taken before the move so that moving alone keeps the size. A rectangle 10, 10, 110, 60 moved
    // to 30, 40 becomes 30, 40, 130, 90; a new width of 50 then counts from the new left edge and
    // puts right at 80.
    const int width = window->rect.right - window->rect.left;
    const int height = window->rect.bottom - window->rect.top;
    if (!(uFlags & SWP_NOMOVE)) {
        window->rect = RECT{X, Y, X + width, Y + height};
    }
    if (!(uFlags & SWP_NOSIZE)) {
        window->rect.right = window->rect.left + (cx < 0 ? 0 : cx);
        window->rect.bottom = window->rect.top + (cy < 0 ? 0 : cy);
    }
    return TRUE;
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    const Window* window = FindWindowLocked(state, hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (!lpClassName || nMaxCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // nMaxCount is at least 1 here, so the subtraction cannot wrap. "Button" with nMaxCount 4
    // gives "But" and answers 3; with 1 only the terminator is written and the answer is 0.
    const std::size_t n =
        std::min<std::size_t>(window->className.size(), static_cast<std::size_t>(nMaxCount) - 1);
    std::memcpy(lpClassName, window->className.data(), n * sizeof(WCHAR));
    lpClassName[n] = 0;
    return static_cast<int>(n);
}
