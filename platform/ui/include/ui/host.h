// The window system's controls for the host and the tests: the script of message-box answers,
// the boxes shown, the windows that live, and a window that plays the application's.
#pragma once

#include "ui/winuser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#define UI_EXPORT __attribute__((visibility("default")))

namespace gryn::ui {

// ---- Message boxes ----
// Queues answers for the next boxes, in order, one per box (any thread); a box shown with no
// answer queued takes the UI script's `answer` step, else its default button.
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
// The sound types of the MessageBeep calls since the last reset, oldest first.
UI_EXPORT std::vector<UINT> RecordedBeeps();

// ---- Pop-up menus ----
// An item of a pop-up menu as it was shown: its command id (0 for one that opens a submenu), its
// state (MF_GRAYED, MF_DISABLED, MF_POPUP of ui/winmenu.h) and its text.
struct PopupMenuItem {
    UINT id = 0;
    UINT state = 0;
    std::u16string text;
};
// A pop-up menu as it was tracked: its owner, the screen point, its items and the command id
// chosen (0 when it was dismissed).
struct PopupMenuRecord {
    HWND owner = nullptr;
    POINT at{};
    std::vector<PopupMenuItem> items;
    UINT chosen = 0;
};
// The pop-up menus tracked since the last reset, oldest first.
UI_EXPORT std::vector<PopupMenuRecord> RecordedPopupMenus();

// ---- Help ----
// A call of WinHelpW as it was made: the window, the help file, the command, and for
// HELP_WM_HELP and HELP_CONTEXTMENU the {control id, help id} pairs before the zero pair (at most
// 64 pairs are read).
struct HelpCall {
    HWND window = nullptr;
    std::u16string file;
    UINT command = 0;
    std::vector<DWORD> pairs;
};
// The calls since the last reset, oldest first.
UI_EXPORT std::vector<HelpCall> RecordedHelpCalls();

// ---- The UI script ----
// The user as a script: one statement a line, taken one at a time by the modal loop that runs
// (a dialog box, a property sheet, a message box) whenever it has nothing left to do (no message
// queued, no timer due). Blank lines and lines starting with '#' are skipped. Statements:
//   page ID     shows the sheet's page of that dialog template id
//   dialog ID   the modal dialog of that template id (a sub-dialog a step opened) is the one up;
//               the steps after it act on it. Fails when another window takes the steps
//   click ID    clicks the button of that control id (on a sheet: on the page shown, else the
//               sheet's own buttons: 1 OK, 2 Cancel, 0x3021 Apply); the button takes the focus
//   check ID on|off   clicks the check box or radio button until it shows that (a radio button
//               is unchecked only by choosing another of its group)
//   select ID OPTION  chooses the line of a list or combo box, the tab or the tree item whose
//               text is OPTION (the rest of the line, case-insensitive), or the position OPTION
//               of a track bar, up-down or scroll bar
//   type ID TEXT      types TEXT (the rest of the line; nothing empties the field) over the
//               edit's text, key by key
//   show ID     keeps what the user sees of the control (UiScriptShown): its class, text or
//               choice, and whether it is hidden or disabled
//   Each act on a control gives it the focus and makes the notifications a user's act makes.
//   ok | cancel | apply   presses the sheet's button (a dialog: OK or Cancel as its keys do)
//   answer N    the next message box's answer: a button id (1 OK, 2 Cancel, 6 Yes, 7 No, ...) or
//               its name (ok, cancel, abort, retry, ignore, yes, no, tryagain, continue)
//   wait MS     moves the machine clock on by MS milliseconds (timers fall due)
//   paste ID TEXT     puts TEXT (the rest of the line) on the clipboard and pastes it into the
//               edit (WM_PASTE), as the user's paste key does
//   pastex ID TEXT    as paste, with the escapes \n, \r, \t, \\ and \xHH in TEXT (a pasted
//               line break or other control character)
//   typex ID TEXT     as type, with the same escapes in TEXT (typed control characters)
//   hold ID MS [X Y]  presses the control with the mouse at its centre, or at (X, Y) of its
//               client area (a scroll bar's arrow), keeps it pressed while the machine clock runs
//               MS milliseconds (timers fall due, each in turn), then lets go
//   png FILE    draws the window the user looks at (the sheet's page shown, the dialog) into the
//               PNG file FILE (the rest of the line), as DrawWindowToPng draws it
//   point ID [X Y]    moves the pointer over the control, to (X, Y) of its client area (its
//               centre without them), as the mouse does: the control is hit-tested
//               (WM_NCHITTEST), asked for its cursor (WM_SETCURSOR) and told of the move
//               (WM_MOUSEMOVE)
//   cursor      keeps the cursor shown (UiScriptShown): "cursor: ID", the id it was loaded by
//               (LoadCursorW), 0 for none
//   rclick ID [X Y]   the right button goes down and up on the control, at (X, Y) of its client
//               area (its centre without them)
//   dclick ID [X Y]   double-clicks the control there: press, release, double click, release
//   menu ID     chooses the item of that command id in the pop-up menu that is up (TrackPopupMenu;
//               it must be shown and neither greyed nor disabled); `cancel` dismisses the menu
//   file PATH   the file dialog's choice: PATH (the rest of the line) is typed into its name edit
//               and OK pressed, so the dialog's hook checks it; the dialog must then have ended
//               (a refusal that keeps it open fails the step). `file cancel` cancels the dialog
// A step the user could not do (a control that is not there, hidden or disabled, or of another
// kind than the step acts on; an option the control does not have; a box's answer when no box is
// up, or a button the box lacks; a picture that cannot be drawn or written) fails the script: the
// failure keeps its line, the rest of the script is dropped, and the loop ends as Cancel. A loop
// with no step left ends as
// Cancel too (a message box: with its default button), so nothing waits for a user.
struct ScriptFailure {
    int line = 0; // 0: no failure
    std::string message;
};
// Sets the script (dropping what was left of the last one and its failure); false, with the line
// and why in *error, for a statement that does not read (nothing is set then).
UI_EXPORT bool SetUiScript(const std::string& text, ScriptFailure* error);
// The failure of the script, line 0 when none.
UI_EXPORT ScriptFailure UiScriptFailure();
// The steps not taken yet.
UI_EXPORT std::size_t UiScriptStepsLeft();
// What the script's show steps saw since it was set, in order: "ID: CLASS STATE", e.g.
// 12: Button "Duplex" checked / 30: ComboBox selected "A4" / 41: Edit "2" disabled.
UI_EXPORT std::vector<std::string> UiScriptShown();

// The id a cursor was loaded by (LoadCursorW: the module's cursor resource id, or the system
// cursor's id), 0 for null or a handle LoadCursorW did not answer.
UI_EXPORT UINT CursorIdOf(HANDLE cursor);

// A press the user keeps holding: from now until MS milliseconds of the machine clock have run,
// whenever the calling thread finds no message the clock runs on to its next timer (a timer due at
// the release's time falls due first), then releaseMessage with its parameters is posted to the
// window. One press at a time (a new one replaces it). False for a window that does not exist.
UI_EXPORT bool HoldWindow(HWND window, UINT releaseMessage, WPARAM wParam, LPARAM lParam, DWORD ms);

// ---- Property sheets ----
// A property sheet as it ran (PropertySheetW), kept from its start to the next reset.
struct SheetRecord {
    std::u16string title;
    std::vector<int> pages; // the dialog template ids of its pages in order (0: a template named by text)
    std::vector<int> shown; // the template ids of the pages shown, in the order first shown
    int result = 0;         // 1 closed by OK, 0 otherwise, -1 could not be shown
    std::vector<std::string> pictures; // the page pictures written (SetPagePictureFolder)
    std::string pictureError;          // why a page picture was not written (the first), empty when none
};
// The sheets since the last reset, oldest first.
UI_EXPORT std::vector<SheetRecord> RecordedSheets();
// Asks for a picture of every page a sheet shows, drawn as it is shown and again as it is left
// (or the sheet ends), into FOLDER/page-ID.png (ID the page's template id in decimal; FOLDER a host
// path that exists); an empty folder asks for none. A picture that cannot be written is left out
// and its reason kept in the sheet's record; the sheet goes on.
UI_EXPORT void SetPagePictureFolder(const std::string& folder);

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

// ---- Pictures of windows ----
// A window as it looks: rows from the top, each pixel 0x00RRGGBB.
struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
// Paints the window and every visible window inside it afresh (it is invalidated whole, then
// each paints, parents before children) and copies its rectangle out of its top-level window's
// picture. False, with why in *error (may be null), for a window that does not exist, is hidden
// or has no area.
UI_EXPORT bool DrawWindowToBitmap(HWND hwnd, WindowPicture* picture, std::string* error = nullptr);
// The same picture written as an 8-bit RGB PNG file (a host path); false with why in *error also
// when the file cannot be written.
UI_EXPORT bool DrawWindowToPng(HWND hwnd, const std::string& path, std::string* error = nullptr);

// Forgets every window, box and sheet recorded and answer queued, and the page picture folder
// (a test's fresh start).
UI_EXPORT void ResetUi();

} // namespace gryn::ui
