// The window system's process-wide state: the windows by handle, the boxes recorded and the
// script of answers. One lock guards it all; no call into other code runs while it is held.
#pragma once

#include "ui/host.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace gryn::ui::detail {

struct Window {
    std::u16string className;
    std::u16string text;
    DWORD style = 0;
    HWND owner = nullptr;
    HWND parent = nullptr;
    int id = 0;
    DLGPROC procedure = nullptr;
    std::vector<HWND> children; // in creation order
};

struct UiState {
    std::mutex lock;
    std::map<std::uintptr_t, Window> windows;
    std::uintptr_t nextHandle = 0x10010;
    std::vector<MessageBoxRecord> boxes;
    std::deque<int> answers;
};

UiState& State();

// With the lock held: the window of a handle, null when it does not exist.
Window* FindWindowLocked(UiState& state, HWND hwnd);
// With the lock held: a new window; its handle.
HWND AddWindowLocked(UiState& state, Window window);

} // namespace gryn::ui::detail
