// List boxes (single selection): lines with texts and item data, the selection, owner-drawn
// lines, and the user's choice of a line (LBN_SELCHANGE with LBS_NOTIFY; LB_SETCURSEL tells
// nobody).
#include "controls.h"
#include "paint_draw.h"

#include "platform/utf.h"
#include "ui/wininput.h"

#include <algorithm>

namespace gryn::ui::controls {

namespace {

constexpr UINT kLineHeight = 16;

class ListBoxState final : public ControlState {
  public:
    LineList lines;
    UINT itemHeight = kLineHeight;
    int top = 0; // the first line shown (LB_SETTOPINDEX)
    // A sunken white box with the lines from its top, the selected one highlighted; the lines
    // past the box are cut. Disabled, the texts are grey and the selected line is marked with the
    // face colour, as a tree's. An owner-drawn list asks its parent to draw each line it shows.
    void Paint(HWND hwnd, HDC hdc) override {
        const bool enabled = IsWindowEnabled(hwnd) != FALSE;
        const RECT inside = detail::DrawSunkenBox(hdc, ClientOf(hwnd), GetSysColor(COLOR_WINDOW));
        const bool ownerDrawn = (StyleOf(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
        const LONG height = static_cast<LONG>(std::max(1u, itemHeight));
        for (int i = std::min(top, lines.Count()); i < lines.Count(); ++i) {
            const LONG lineTop = inside.top + (i - top) * height;
            if (lineTop >= inside.bottom) {
                break;
            }
            const RECT line{inside.left, lineTop, inside.right, std::min(lineTop + height, inside.bottom)};
            const bool selected = i == lines.Selection();
            if (ownerDrawn) {
                DrawItem(hwnd, hdc, ODT_LISTBOX, static_cast<UINT>(i), selected ? ODS_SELECTED : 0,
                         static_cast<ULONG_PTR>(lines.At(i)->data), line);
                continue;
            }
            if (selected) {
                detail::FillColor(hdc, line, GetSysColor(enabled ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            }
            const COLORREF colour =
                selected && enabled ? GetSysColor(COLOR_HIGHLIGHTTEXT) : BoxTextColour(hwnd);
            detail::DrawTextLine(hdc, lines.At(i)->text,
                                 RECT{line.left + 2, line.top, line.right, line.bottom}, colour,
                                 detail::TextAlign::Left, true);
        }
    }
};

// The top of the lines inside the list's sunken box (its frame is 2 pixels at the top and left).
constexpr LONG kLinesTop = 2;

// The line under a client point; -1 when the point is past the lines or outside the box.
int LineAt(HWND hwnd, const ListBoxState& self, LPARAM where) {
    const auto y = static_cast<LONG>(static_cast<short>(HIWORD(static_cast<ULONG_PTR>(where))));
    const RECT client = ClientOf(hwnd);
    if (y < client.top + kLinesTop || y >= client.bottom - 1) {
        return -1;
    }
    const LONG line =
        self.top + (y - client.top - kLinesTop) / static_cast<LONG>(std::max(1u, self.itemHeight));
    return line < self.lines.Count() ? static_cast<int>(line) : -1;
}

// The user's press on a line: the list takes the focus and selects the line, telling its parent
// when the selection changed.
void PressLine(HWND hwnd, ListBoxState& self, int line) {
    SetFocus(hwnd);
    if (line >= 0 && self.lines.Selection() != line) {
        self.lines.Select(line);
        if (StyleOf(hwnd) & LBS_NOTIFY) {
            Command(hwnd, LBN_SELCHANGE);
        }
    }
}

// An owner-drawn list without LBS_HASSTRINGS keeps the caller's value as the line's item datum
// in place of a text.
bool KeepsValues(DWORD style) {
    return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) && !(style & LBS_HASSTRINGS);
}

std::u16string TextArgument(LPARAM lParam) {
    const auto* text = reinterpret_cast<const char16_t*>(lParam);
    return text ? std::u16string(text) : std::u16string();
}

} // namespace

LRESULT ListBoxProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto self = StateOf<ListBoxState>(hwnd);
    if (!self) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    LineList& lines = self->lines;
    const DWORD style = StyleOf(hwnd);
    const int index = static_cast<int>(static_cast<LONG_PTR>(wParam));
    switch (message) {
    case WM_CREATE:
        if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
            self->itemHeight = MeasureItem(hwnd, ODT_LISTBOX, 0, self->itemHeight);
        }
        return 0;
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        const bool values = KeepsValues(style);
        std::u16string text = values ? std::u16string() : TextArgument(lParam);
        const LPARAM data = values ? lParam : 0;
        return message == LB_ADDSTRING ? lines.Add(std::move(text), data, (style & LBS_SORT) && !values)
                                       : lines.Insert(index, std::move(text), data);
    }
    case LB_DELETESTRING: {
        const LRESULT left = lines.Delete(index);
        self->top = std::max(0, std::min(self->top, lines.Count() - 1));
        return left;
    }
    case LB_RESETCONTENT:
        lines.Clear();
        self->top = 0;
        return 0;
    case LB_GETCOUNT:
        return lines.Count();
    case LB_SETCURSEL:
        return lines.Select(index);
    case LB_GETCURSEL:
        return lines.Selection();
    case LB_GETTEXT:
    case LB_GETTEXTLEN: {
        const LineList::Line* line = lines.At(index);
        if (!line) {
            return LB_ERR;
        }
        if (KeepsValues(style)) {
            // The line's value is its text: copied whole into the buffer.
            if (message == LB_GETTEXT && lParam) {
                *reinterpret_cast<LPARAM*>(lParam) = line->data;
            }
            return static_cast<LRESULT>(sizeof(LPARAM));
        }
        return message == LB_GETTEXT ? CopyOut(line->text, lParam) : static_cast<LRESULT>(line->text.size());
    }
    case LB_GETITEMDATA: {
        const LineList::Line* line = lines.At(index);
        return line ? line->data : LB_ERR;
    }
    case LB_SETITEMDATA: {
        LineList::Line* line = lines.At(index);
        if (!line) {
            return LB_ERR;
        }
        line->data = lParam;
        return TRUE;
    }
    case LB_FINDSTRINGEXACT:
        return KeepsValues(style) ? LB_ERR : lines.FindExact(index, TextArgument(lParam));
    case LB_SETITEMHEIGHT:
        self->itemHeight = static_cast<UINT>(LOWORD(static_cast<ULONG_PTR>(lParam)));
        return 0;
    case LB_GETITEMHEIGHT:
        return self->itemHeight;
    case LB_GETTOPINDEX:
        return self->top;
    case LB_SETTOPINDEX:
        if (!lines.At(index)) {
            return LB_ERR;
        }
        self->top = index;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect || !lines.At(index)) {
            return LB_ERR;
        }
        const RECT client = ClientOf(hwnd);
        const auto height = static_cast<LONG>(std::max(1u, self->itemHeight));
        const LONG top = client.top + kLinesTop + (index - self->top) * height;
        *rect = RECT{client.left + kLinesTop, top, client.right - 1, top + height};
        return TRUE;
    }
    case WM_LBUTTONDOWN:
        PressLine(hwnd, *self, LineAt(hwnd, *self, lParam));
        return 0;
    case WM_LBUTTONDBLCLK: {
        // The second press of a double click: the line under it is selected, and the parent told
        // of the double click when it is on a line.
        const int line = LineAt(hwnd, *self, lParam);
        PressLine(hwnd, *self, line);
        if (line >= 0 && (style & LBS_NOTIFY)) {
            Command(hwnd, LBN_DBLCLK);
        }
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (style & LBS_NOTIFY) {
            Command(hwnd, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        }
        return 0;
    case WM_PAINT:
        return PaintControl(hwnd, *self);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

std::string ListBoxUserSelect(HWND hwnd, std::u16string_view option) {
    const auto self = StateOf<ListBoxState>(hwnd);
    const LRESULT index = self->lines.FindExact(-1, option);
    if (index == LB_ERR) {
        return "has no line '" + platform::ToUtf8(option) + "'";
    }
    // The user clicks the line: the list takes the focus and, when the line was not selected,
    // selects it and tells its parent.
    SetFocus(hwnd);
    if (self->lines.Selection() != index) {
        self->lines.Select(static_cast<int>(index));
        if (StyleOf(hwnd) & LBS_NOTIFY) {
            Command(hwnd, LBN_SELCHANGE);
        }
    }
    return {};
}

} // namespace gryn::ui::controls
