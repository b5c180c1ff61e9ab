// The window system's controls for the host and the tests: the script of message-box answers,
// the boxes shown, the windows that live, and a window that plays the application's.
#pragma once

#include "ui/winuser.h"

#include <cstddef>
#include <string>
#include <vector>

#define UI_EXPORT __attribute__((visibility("default")))

namespace gryn::ui {

// ---- Message boxes ----
// Queues answers for the next boxes, in order, one per box (any thread); a box shown with no
// answer queued takes its default button.
UI_EXPORT void QueueMessageBoxAnswer(int answer);
UI_EXPORT void QueueMessageBoxAnswers(const std::vector<int>& answers);
// A box as it was shown.
struct MessageBoxRecord {
    HWND owner = nullptr;
    std::u16string text;
    std::u16string caption;
    UINT style = 0;
    int answer = 0;
};
// The boxes shown since the last reset, oldest first.
UI_EXPORT std::vector<MessageBoxRecord> RecordedMessageBoxes();
// The answers still queued.
UI_EXPORT std::size_t QueuedMessageBoxAnswers();

// ---- Windows ----
struct WindowInfo {
    std::u16string className; // "#32770" for a dialog; "Button", "Edit", "Static" for items
    std::u16string text;
    DWORD style = 0;
    HWND owner = nullptr;  // a top-level window's owner
    HWND parent = nullptr; // a child window's parent
    int id = 0;            // a child window's control id
    bool hasProcedure = false;
};
// False for a window that does not exist.
UI_EXPORT bool GetWindowInfo(HWND hwnd, WindowInfo* info);
// The windows that live (to find windows a caller left behind).
UI_EXPORT std::size_t LiveWindowCount();
// A top-level window of class "GrynHostWindow" with the title, playing the calling application's
// window; it becomes the calling thread's active window.
UI_EXPORT HWND CreateApplicationWindow(const std::u16string& title);

// Forgets every window, box recorded and answer queued (a test's fresh start).
UI_EXPORT void ResetUi();

} // namespace gryn::ui
