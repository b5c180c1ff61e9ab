// The window system's process-wide state: the windows by handle, the queues and timers of each
// thread, the boxes recorded and the UI script. One lock guards it all; no call into other code
// (a window procedure, a dialog procedure, a timer procedure) runs while it is held.
#pragma once

#include "gdi/gdi.h"
#include "gdi/host.h"
#include "ui/host.h"
#include "ui/winpaint.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace gryn::ui::detail {

// What a standard control keeps beyond its window (a button's check, a list's lines, ...), and
// how it draws itself: Paint draws the control on the surface (null while nothing is drawn; an
// owner-drawn control then still asks its parent to draw it).
class ControlState {
  public:
    virtual ~ControlState() = default;
    virtual void Paint(HWND, HDC) {}
};

struct Window {
    std::u16string className;
    std::u16string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND owner = nullptr;
    HWND parent = nullptr;
    int id = 0;
    HINSTANCE instance = nullptr;
    bool dialog = false;                   // a dialog: has the DWLP_* slots
    DLGPROC procedure = nullptr;           // a dialog's procedure
    WNDPROC windowProcedure = nullptr;     // the window procedure (its class's unless replaced)
    LONG_PTR userData = 0;                 // GWLP_USERDATA
    LONG_PTR msgResult = 0;                // DWLP_MSGRESULT
    LONG_PTR dialogUser = 0;               // DWLP_USER
    std::shared_ptr<ControlState> control; // a standard control's own state, made with it
    bool ended = false;                    // a dialog whose EndDialog was called
    INT_PTR endResult = 0;
    bool destroying = false;
    std::thread::id thread;     // the thread that made it (its queue takes the window's posts)
    std::vector<HWND> children; // in creation order
    RECT rect{};                // a child's in its parent's client area, a top-level window's on the screen
    bool invalid = false;       // has an update region: `update`, client coordinates
    bool erase = false;         // WM_ERASEBKGND is due at the next BeginPaint
    RECT update{};
    HSURF picture = nullptr; // a top-level window's picture, made at its first drawing
};

// A device context: where the window's client area lies in the picture of its top-level window,
// and the part of the picture it may draw on.
struct DeviceContext {
    HWND hwnd = nullptr;
    HWND top = nullptr;
    POINT origin{};
    RECT clip{};
    bool painting = false; // BeginPaint's
    // What the drawing calls draw with: the pen (lines, outlines), the brush (fills), the text
    // colour and the current position of MoveToEx and LineTo.
    COLORREF penColor = 0;
    COLORREF brushColor = 0xFFFFFF;
    COLORREF textColor = 0;
    POINT position{};
    // A memory context (CreateCompatibleDC) has no window: it draws on its selected bitmap.
    bool memory = false;
    HSURF surface = nullptr;
    // The objects selected (null: the process's defaults), the background mode, the pen's width
    // and the path being made (BeginPath to EndPath) or made (closed).
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    void* palette = nullptr; // the palette selected into it (HPALETTE), null for the default one
    int bkMode = 2;
    int penWidth = 1;
    enum class PathState { None, Open, Closed } pathState = PathState::None;
    std::shared_ptr<gryn::gdi::PathBuilder> path; // client coordinates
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

// A press the user keeps holding (the script's `hold`): while the thread finds no message, the
// machine clock runs on to the next timer of the thread, and at the end the release is posted to
// the window.
struct Hold {
    HWND window = nullptr; // null: nothing held
    std::thread::id thread;
    ULONGLONG end = 0; // machine tick count of the release
    UINT message = 0;  // the release (WM_LBUTTONUP, WM_KEYUP)
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// A statement of the UI script.
struct ScriptStep {
    int line = 0;
    std::string verb;
    long long number = 0; // the id, the answer or the milliseconds
    std::string text;     // the rest: a file's name, on or off, the option, the text typed (UTF-8)
};

struct UiState {
    std::mutex lock;
    std::condition_variable posted; // a message was queued
    std::map<std::uintptr_t, Window> windows;
    std::vector<WindowClass> classes; // the system classes first
    std::uintptr_t nextHandle = 0x10010;
    std::vector<MessageBoxRecord> boxes;
    std::vector<HelpCall> helpCalls;
    std::vector<UINT> beeps;
    std::deque<int> answers;
    std::map<std::thread::id, std::deque<MSG>> queues;
    std::map<std::thread::id, bool> quit;
    std::vector<Timer> timers;
    UINT_PTR nextTimerId = 0x7F00;
    std::deque<ScriptStep> script;
    ScriptFailure failure;
    std::map<std::uintptr_t, DeviceContext> contexts;
    std::uintptr_t nextContext = 0x20010;
    std::vector<std::string> shown; // what the script's show steps saw
    std::vector<SheetRecord> sheets;
    std::string pictureFolder; // SetPagePictureFolder's, empty for none
    Hold hold;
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
    // The window the user looks at (a sheet's page shown, else the root); null when none.
    virtual HWND Shown() const { return Root(); }
    // The control a step names, null when there is none.
    virtual HWND FindControl(int id) = 0;
    virtual std::string Ok() = 0;
    virtual std::string Cancel() = 0;
    virtual std::string Apply() = 0;
    virtual std::string Page(int id) = 0;
    // The dialog of the template id is the one whose loop this is (the steps after it act on it).
    virtual std::string Dialog(int id) { return "no dialog " + std::to_string(id) + " is open"; }
    // An answer to the message box, for a box's loop.
    virtual std::string Answer(int answer) = 0;
    // The choice of a file dialog (a path, or "cancel"), for a file dialog's loop.
    virtual std::string File(const std::string&) { return "no file dialog is up"; }
    // The item of a pop-up menu's command id is chosen, for a pop-up menu's loop.
    virtual std::string Menu(int) { return "no pop-up menu is up"; }
    virtual bool Done() const = 0;
    // Ends the loop as Cancel whatever the window's procedures do.
    virtual void ForceCancel() = 0;
};

// With the lock held: a window of the calling thread that is visible and has an update region
// and passes the filter (parents before their children, in creation order); null when none.
HWND FindWindowToPaintLocked(UiState& state, HWND filter);
// With the lock held: adds the rectangle (client coordinates, null: all) to the update region of
// the window and of its children under it.
void InvalidateLocked(UiState& state, HWND hwnd, const RECT* rect, bool erase);
// With the lock held: forgets the pictures and device contexts (a reset, or the last window gone).
void DropPicturesLocked(UiState& state);
// Converts a rectangle of dialog units to pixels.
RECT DialogUnitsToPixels(int x, int y, int cx, int cy);

// With the lock held, when the calling thread found no message: a held press moves on (the
// machine clock to the thread's next timer or the release, or the release posted when its time
// has come). False when nothing moved (nothing held, another thread's, or a clock of the host
// that moves by itself).
bool AdvanceHoldLocked(UiState& state);
// Forgets the cursor, its position, the capture and the clipboard (a reset).
void ResetInput();

// Runs the calling thread's messages until the target is done; when nothing is left to do takes
// the next script step; a failed step or the end of the script ends the loop as Cancel.
void RunModalLoop(ModalTarget& target);
// Forgets the pop-up menus recorded (a reset).
void ResetMenus();
// A script's press of a dialog's button: the command of that id, from its button when the dialog
// has one (which must then be there for the user: shown and enabled). Empty, or what refused it.
std::string PressDialogButton(HWND dialog, int id);

} // namespace gryn::ui::detail
