// The window system's process-wide state: the windows by handle, the boxes recorded and the
// script of answers. One lock guards it all; no call into other code runs while it is held.
#pragma once

#include "ui/host.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace gryn::ui::detail {

struct Window {
    std::u16string className;
    std::u16string text;
    DWORD style = 0;
    HWND owner = nullptr;
    HWND parent = nullptr;
    int id = 0;
    DLGPROC procedure = nullptr;       // a dialog's procedure
    WNDPROC windowProcedure = nullptr; // the window procedure (its class's unless replaced)
    std::vector<HWND> children;        // in creation order
};

// A window class: the system's (the standard controls, dialogs, the host's window) or one a
// module registered.
struct WindowClass {
    std::u16string name;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    bool system = false;
    ATOM atom = 0;
};

struct UiState {
    std::mutex lock;
    std::map<std::uintptr_t, Window> windows;
    std::vector<WindowClass> classes; // the system classes first
    std::uintptr_t nextHandle = 0x10010;
    std::vector<MessageBoxRecord> boxes;
    std::deque<int> answers;
};

UiState& State();

// With the lock held: the window of a handle, null when it does not exist.
Window* FindWindowLocked(UiState& state, HWND hwnd);
// With the lock held: a new window (with its class's procedure when it has none); its handle.
HWND AddWindowLocked(UiState& state, Window window);
// With the lock held: the class of the name (compared without regard to case) that a lookup for
// the module finds: a system class, or one the module registered (any module's for a null
// module); null when none.
WindowClass* FindClassLocked(UiState& state, std::u16string_view name, HINSTANCE instance);
// With the lock held: the system classes registered once.
void EnsureSystemClassesLocked(UiState& state);

} // namespace gryn::ui::detail
