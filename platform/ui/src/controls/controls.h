// The standard controls' shared parts: each control's state made with its window, the
// notifications to the parent, the lines of list and combo boxes, and the control procedures
// that the system classes register.
#pragma once

#include "ui/commctrl.h"
#include "window_state.h"

#include <memory>
#include <string>
#include <vector>

namespace gryn::ui::controls {

using detail::ControlState;

// The control's state of type T, made on first use; null for a window that does not exist (or
// whose state is of another type, which a subclass cannot make happen).
template <class T> std::shared_ptr<T> StateOf(HWND hwnd) {
    auto& state = detail::State();
    std::lock_guard guard(state.lock);
    detail::Window* window = detail::FindWindowLocked(state, hwnd);
    if (!window) {
        return nullptr;
    }
    if (!window->control) {
        window->control = std::make_shared<T>();
    }
    return std::dynamic_pointer_cast<T>(window->control);
}

// The window's style, parent and control id (0 for a window that does not exist).
DWORD StyleOf(HWND hwnd);
HWND ParentOf(HWND hwnd);
int IdOf(HWND hwnd);
// The window's text, kept as it is without a message (the control's own view of its text).
std::u16string TextOf(HWND hwnd);
void KeepText(HWND hwnd, std::u16string text);

// WM_COMMAND with the notification code to the control's parent; nothing without a parent.
void Command(HWND control, WORD code);
// WM_NOTIFY with the header filled in (the control, its id, the code) to the control's parent;
// answers what the parent answers (0 without a parent).
LRESULT Notify(HWND control, UINT code, NMHDR* header);
// WM_HSCROLL or WM_VSCROLL with the request code and position to the control's parent.
void Scroll(HWND control, bool vertical, WORD code, int position);

// Names compared as the system compares them (case-insensitive, ASCII letters).
bool SameText(std::u16string_view a, std::u16string_view b);
// Copies the text with its terminator into a caller's buffer of unknown size (as LB_GETTEXT
// does); the count copied. A null buffer copies nothing.
LRESULT CopyOut(const std::u16string& text, LPARAM buffer);
// Copies at most max - 1 characters and terminates (max of 0 copies nothing); the count copied.
int CopyOut(const std::u16string& text, LPWSTR buffer, int max);

// The lines of a list box or a combo box's list: a text and an item datum each, and the line
// selected (-1: none). Answers follow the list box's messages (LB_ERR for a bad index).
class LineList {
  public:
    struct Line {
        std::u16string text;
        LPARAM data = 0;
    };
    // Adds a line (sorted by text when sorted, else at the end); its index.
    LRESULT Add(std::u16string text, LPARAM data, bool sorted);
    // Inserts before the index (-1: at the end); LB_ERR for an index beyond the end.
    LRESULT Insert(int index, std::u16string text, LPARAM data);
    // Deletes the line (the selection follows it); the lines left, LB_ERR for a bad index.
    LRESULT Delete(int index);
    void Clear();
    // Selects the line (-1 clears the selection); LB_ERR for a bad index (and for -1).
    LRESULT Select(int index);
    // The first line after start (-1: from the top), going round, whose text is the text
    // (case-insensitive); LB_ERR when none.
    LRESULT FindExact(int start, std::u16string_view text) const;
    const Line* At(int index) const;
    Line* At(int index);
    int Count() const { return static_cast<int>(lines_.size()); }
    int Selection() const { return selection_; }

  private:
    std::vector<Line> lines_;
    int selection_ = -1;
};

// A whole decimal number within 32 bits, signed ("-12"); false for anything else.
bool ReadDecimal(std::u16string_view text, int* value);

// WM_PAINT of a standard control: between BeginPaint and EndPaint, the class's plain look (a
// button's or a static's), then what the control draws from its own state (the whole look of the
// lists, edits, bars, tabs and trees; the items its parent draws when it is owner-drawn).
LRESULT PaintControl(HWND hwnd, ControlState& self);

// Owner draw: WM_MEASUREITEM for the item to the control's parent; the height it asks for.
UINT MeasureItem(HWND control, UINT type, UINT item, UINT height);
// WM_DRAWITEM for the item to the control's parent, on the surface, within the item's rectangle.
void DrawItem(HWND control, HDC hdc, UINT type, UINT item, UINT state, ULONG_PTR data, const RECT& rect);

// What the plain looks read of a control: its client area and whether it is enabled.
RECT ClientOf(HWND hwnd);
// The colour of a control's text on a white box: grey when the control is disabled.
COLORREF BoxTextColour(HWND hwnd);

// The user's acts on a control as the UI script plays them (focus and the notifications the act
// makes included); each answers an empty text when done, else why the user could not do it.
// Checks a check box or radio button (on or off); chooses a line of a list or combo box, a tab, a
// tree item (by text) or a position of a track bar, up-down or scroll bar (a number); types over
// an edit's text.
std::string UserCheck(HWND control, bool on);
std::string UserSelect(HWND control, std::u16string_view option);
std::string UserType(HWND control, std::u16string_view text);
// What the user sees of the control, on one line: its class; its value (a text in double quotes
// with quotes, backslashes and control characters escaped; a password as its password
// characters; a position with its range; the selected line, tab or tree item); a list or combo's
// lines and a tab control's tabs in order, in brackets (an owner-drawn list's lines with their
// item data); a check box's or radio button's check; then "read-only", "hidden", "disabled" as
// they apply. For example `ListBox selected "B" lines ["A", "B"] disabled`.
std::string Describe(HWND control);

// Each control's part of the user's acts (the control's class checked by the caller).
std::string ButtonUserCheck(HWND hwnd, bool on);
std::string EditUserType(HWND hwnd, std::u16string_view text);
std::string ListBoxUserSelect(HWND hwnd, std::u16string_view option);
std::string ComboBoxUserSelect(HWND hwnd, std::u16string_view option);
std::string TabUserSelect(HWND hwnd, std::u16string_view option);
std::string TreeViewUserSelect(HWND hwnd, std::u16string_view option);
std::string ListViewUserSelect(HWND hwnd, std::u16string_view option);
std::string ScrollBarUserMove(HWND hwnd, int to);
std::string TrackBarUserMove(HWND hwnd, int to);
std::string UpDownUserMove(HWND hwnd, int to);

// The control classes the system registers, with their procedures.
struct ControlClass {
    const char16_t* name;
    WNDPROC procedure;
};
extern const ControlClass kControlClasses[11];

// The procedures of the control classes.
LRESULT ButtonProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ScrollBarProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT UpDownProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TrackBarProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TabProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TreeViewProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListViewProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace gryn::ui::controls
