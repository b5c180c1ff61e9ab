// Combo boxes (drop-down lists): the lines of a list box shown one at a time, the selected line's
// text as the combo's text, owner-drawn lines, and the user's choice of a line (CBN_SELCHANGE;
// CB_SETCURSEL tells nobody).
#include "controls.h"
#include "paint_draw.h"

#include "platform/utf.h"
#include "ui/wininput.h"

#include <algorithm>

namespace gryn::ui::controls {

namespace {

constexpr UINT kLineHeight = 16;

class ComboBoxState final : public ControlState {
  public:
    LineList lines;
    UINT fieldHeight = kLineHeight; // the selection field (item -1)
    UINT itemHeight = kLineHeight;  // the lines of the list
    // The closed combo: a sunken box as tall as its selection field at the top of the window
    // (the rest of the window is the room of its list, which is not drawn open), the selected
    // line's text in it and a drop-down arrow button at its right. An owner-drawn combo asks its
    // parent to draw the selection field.
    void Paint(HWND hwnd, HDC hdc) override {
        const RECT client = ClientOf(hwnd);
        const RECT field{
            client.left, client.top, client.right,
            std::min<LONG>(client.bottom,
                           client.top + static_cast<LONG>(std::min<UINT>(fieldHeight, 0xFFFF)) + 6)};
        const RECT inside = detail::DrawSunkenBox(
            hdc, field, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOW : COLOR_BTNFACE));
        const LONG buttonWidth = std::min<LONG>(16, inside.right - inside.left);
        const RECT button{inside.right - buttonWidth, inside.top, inside.right, inside.bottom};
        detail::DrawArrowButton(hdc, button, detail::Arrow::Down, IsWindowEnabled(hwnd));
        const RECT text{inside.left, inside.top, button.left, inside.bottom};
        const LineList::Line* line = lines.At(lines.Selection());
        if (StyleOf(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
            DrawItem(hwnd, hdc, ODT_COMBOBOX,
                     line ? static_cast<UINT>(lines.Selection()) : static_cast<UINT>(-1),
                     ODS_COMBOBOXEDIT | (line ? ODS_SELECTED : 0),
                     line ? static_cast<ULONG_PTR>(line->data) : 0, text);
            return;
        }
        if (line) {
            detail::DrawTextLine(hdc, line->text, RECT{text.left + 2, text.top, text.right, text.bottom},
                                 BoxTextColour(hwnd), detail::TextAlign::Left, true);
        }
    }
};

bool KeepsValues(DWORD style) {
    return (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) && !(style & CBS_HASSTRINGS);
}

std::u16string TextArgument(LPARAM lParam) {
    const auto* text = reinterpret_cast<const char16_t*>(lParam);
    return text ? std::u16string(text) : std::u16string();
}

// The combo's text follows its selected line.
void ShowSelection(HWND hwnd, const LineList& lines) {
    const LineList::Line* line = lines.At(lines.Selection());
    KeepText(hwnd, line ? line->text : std::u16string());
}

} // namespace

LRESULT ComboBoxProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto self = StateOf<ComboBoxState>(hwnd);
    if (!self) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    LineList& lines = self->lines;
    const DWORD style = StyleOf(hwnd);
    const int index = static_cast<int>(static_cast<LONG_PTR>(wParam));
    switch (message) {
    case WM_CREATE:
        // An owner-drawn combo asks for the height of its selection field, then of its lines.
        if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
            self->fieldHeight = MeasureItem(hwnd, ODT_COMBOBOX, static_cast<UINT>(-1), self->fieldHeight);
            self->itemHeight = MeasureItem(hwnd, ODT_COMBOBOX, 0, self->itemHeight);
        }
        KeepText(hwnd, std::u16string());
        return 0;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        const bool values = KeepsValues(style);
        std::u16string text = values ? std::u16string() : TextArgument(lParam);
        const LPARAM data = values ? lParam : 0;
        return message == CB_ADDSTRING ? lines.Add(std::move(text), data, (style & CBS_SORT) && !values)
                                       : lines.Insert(index, std::move(text), data);
    }
    case CB_DELETESTRING: {
        const LRESULT left = lines.Delete(index);
        ShowSelection(hwnd, lines);
        return left;
    }
    case CB_RESETCONTENT:
        lines.Clear();
        ShowSelection(hwnd, lines);
        return 0;
    case CB_GETCOUNT:
        return lines.Count();
    case CB_SETCURSEL: {
        // A line that is not there clears the selection.
        const LRESULT answer = lines.Select(index);
        if (answer == CB_ERR) {
            lines.Select(-1);
        }
        ShowSelection(hwnd, lines);
        return answer;
    }
    case CB_GETCURSEL:
        return lines.Selection();
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN: {
        const LineList::Line* line = lines.At(index);
        if (!line) {
            return CB_ERR;
        }
        if (KeepsValues(style)) {
            if (message == CB_GETLBTEXT && lParam) {
                *reinterpret_cast<LPARAM*>(lParam) = line->data;
            }
            return static_cast<LRESULT>(sizeof(LPARAM));
        }
        return message == CB_GETLBTEXT ? CopyOut(line->text, lParam)
                                       : static_cast<LRESULT>(line->text.size());
    }
    case CB_GETITEMDATA: {
        const LineList::Line* line = lines.At(index);
        return line ? line->data : CB_ERR;
    }
    case CB_SETITEMDATA: {
        LineList::Line* line = lines.At(index);
        if (!line) {
            return CB_ERR;
        }
        line->data = lParam;
        return TRUE;
    }
    case CB_FINDSTRINGEXACT:
        return KeepsValues(style) ? CB_ERR : lines.FindExact(index, TextArgument(lParam));
    case CB_SETITEMHEIGHT:
        (index == -1 ? self->fieldHeight : self->itemHeight) = static_cast<UINT>(lParam);
        return 0;
    case CB_GETITEMHEIGHT:
        return index == -1 ? self->fieldHeight : self->itemHeight;
    case CB_GETDROPPEDCONTROLRECT:
        // The list drops down over the combo's own rectangle.
        return lParam && GetWindowRect(hwnd, reinterpret_cast<RECT*>(lParam)) ? 1 : 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Command(hwnd, message == WM_SETFOCUS ? CBN_SETFOCUS : CBN_KILLFOCUS);
        return 0;
    case WM_PAINT:
        return PaintControl(hwnd, *self);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

std::string ComboBoxUserSelect(HWND hwnd, std::u16string_view option) {
    const auto self = StateOf<ComboBoxState>(hwnd);
    const LRESULT index = self->lines.FindExact(-1, option);
    if (index == CB_ERR) {
        return "has no line '" + platform::ToUtf8(option) + "'";
    }
    // The user opens the list and clicks the line: the combo takes the focus and, when the line
    // was not selected, selects it and tells its parent.
    SetFocus(hwnd);
    if (self->lines.Selection() != index) {
        self->lines.Select(static_cast<int>(index));
        ShowSelection(hwnd, self->lines);
        Command(hwnd, CBN_SELCHANGE);
    }
    return {};
}

} // namespace gryn::ui::controls
