// The window system's process-wide state: the windows by handle, the queues and timers of each
// thread, the boxes recorded and the UI script. One lock guards it all; no call into other code
// (a window procedure, a dialog procedure, a timer procedure) runs while it is held.
#pragma once

#include "ui/host.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace gryn::ui::detail {

struct Window {
    std::u16string className;
    std::u16string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND owner = nullptr;
    HWND parent = nullptr;
    int id = 0;
    HINSTANCE instance = nullptr;
    bool dialog = false;               // a dialog: has the DWLP_* slots
    DLGPROC procedure = nullptr;       // a dialog's procedure
    WNDPROC windowProcedure = nullptr; // the window procedure (its class's unless replaced)
    LONG_PTR userData = 0;             // GWLP_USERDATA
    LONG_PTR msgResult = 0;            // DWLP_MSGRESULT
    LONG_PTR dialogUser = 0;           // DWLP_USER
    UINT check = 0;                    // a button's check state
    bool ended = false;                // a dialog whose EndDialog was called
    INT_PTR endResult = 0;
    bool destroying = false;
    std::thread::id thread;     // the thread that made it (its queue takes the window's posts)
    std::vector<HWND> children; // in creation order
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

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    ULONGLONG due = 0;
    TIMERPROC procedure = nullptr;
    std::thread::id thread;
};

// A statement of the UI script.
struct ScriptStep {
    int line = 0;
    std::string verb;
    long long number = 0; // the id, the answer or the milliseconds
    std::string text;     // the file of png
};

struct UiState {
    std::mutex lock;
    std::condition_variable posted; // a message was queued
    std::map<std::uintptr_t, Window> windows;
    std::vector<WindowClass> classes; // the system classes first
    std::uintptr_t nextHandle = 0x10010;
    std::vector<MessageBoxRecord> boxes;
    std::deque<int> answers;
    std::map<std::thread::id, std::deque<MSG>> queues;
    std::map<std::thread::id, bool> quit;
    std::vector<Timer> timers;
    UINT_PTR nextTimerId = 0x7F00;
    std::deque<ScriptStep> script;
    ScriptFailure failure;
    std::vector<SheetRecord> sheets;
    std::string pictureFolder; // SetPagePictureFolder's, empty for none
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

// Sends WM_NCCREATE and WM_CREATE to a window just added; false (the window destroyed) when it
// refused.
bool SendCreate(HWND hwnd, const CREATESTRUCTW& create);
// A dialog from a module's template: a child of the parent (a sheet's page) when child is set,
// else as its template says.
HWND CreateDialogFromTemplate(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC procedure, LPARAM param,
                              bool child);
// A dialog whose EndDialog was called, or a window that no longer exists.
bool IsEnded(HWND hwnd);
// The procedure of the dialog class (calls the dialog procedure).
LRESULT DialogClassProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// What a modal loop lets the script do to its window. Each answers an empty text when done, else
// why the user could not do it.
class ModalTarget {
  public:
    virtual ~ModalTarget() = default;
    // The window whose loop this is (a step's control is looked for in it).
    virtual HWND Root() const = 0;
    // The control a click names, null when there is none.
    virtual HWND FindControl(int id) = 0;
    virtual std::string Ok() = 0;
    virtual std::string Cancel() = 0;
    virtual std::string Apply() = 0;
    virtual std::string Page(int id) = 0;
    // An answer to the message box, for a box's loop.
    virtual std::string Answer(int answer) = 0;
    virtual bool Done() const = 0;
    // Ends the loop as Cancel whatever the window's procedures do.
    virtual void ForceCancel() = 0;
};

// Draws the window with its children as the user sees it into a PNG file at the host path; an
// empty text when written, else why not.
std::string WriteWindowPicture(HWND hwnd, const std::string& path);

// Runs the calling thread's messages until the target is done; when nothing is left to do takes
// the next script step; a failed step or the end of the script ends the loop as Cancel.
void RunModalLoop(ModalTarget& target);

} // namespace gryn::ui::detail
