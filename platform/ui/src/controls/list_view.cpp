// List views in the report view: titled columns of given widths, items by index each with a
// text, a value and state bits, the selection the user moves with a click (LVN_ITEMCHANGED to the
// parent for each item whose state changed) and, when owner-drawn, the items drawn by the parent.
#include "controls.h"
#include "paint_draw.h"

#include "platform/utf.h"

#include <algorithm>
#include <vector>

namespace gryn::ui::controls {

namespace {

// The height of the column titles and of an item, and the frame of the sunken box.
constexpr LONG kHeaderHeight = 16;
constexpr LONG kItemHeight = 16;
constexpr LONG kFrame = 2;

class ListViewState final : public ControlState {
  public:
    struct Column {
        std::u16string title;
        int width = 0;
    };
    struct Item {
        std::u16string text;
        LPARAM param = 0;
        UINT state = 0;
    };
    std::vector<Column> columns;
    std::vector<Item> items;

    Item* At(WPARAM index) { return index < items.size() ? &items[index] : nullptr; }
    // The rectangle of item i in the client area.
    RECT ItemRect(HWND hwnd, int i) const {
        const RECT client = ClientOf(hwnd);
        const LONG top = client.top + kFrame + kHeaderHeight + i * kItemHeight;
        return RECT{client.left + kFrame, top, client.right - kFrame, top + kItemHeight};
    }
    // A sunken white box with the column titles on face-coloured cells at its top and the items
    // under them; an owner-drawn list asks its parent to draw each item it shows, else the item's
    // text stands in the first column, highlighted when selected. Items past the box are cut.
    void Paint(HWND hwnd, HDC hdc) override {
        const RECT inside = detail::DrawSunkenBox(hdc, ClientOf(hwnd), GetSysColor(COLOR_WINDOW));
        const bool enabled = IsWindowEnabled(hwnd) != FALSE;
        const COLORREF text = BoxTextColour(hwnd);
        LONG left = inside.left;
        for (const Column& column : columns) {
            const RECT cell{left, inside.top, std::min<LONG>(left + column.width, inside.right),
                            std::min(inside.top + kHeaderHeight, inside.bottom)};
            if (cell.left >= cell.right) {
                break;
            }
            detail::FillColor(hdc, cell, GetSysColor(COLOR_BTNFACE));
            detail::FrameColor(hdc, cell, GetSysColor(COLOR_BTNSHADOW));
            detail::DrawTextLine(hdc, column.title, RECT{cell.left + 2, cell.top, cell.right, cell.bottom},
                                 text, detail::TextAlign::Left, true);
            left = cell.right;
        }
        const bool ownerDrawn = (StyleOf(hwnd) & LVS_OWNERDRAWFIXED) != 0;
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            RECT line = ItemRect(hwnd, i);
            if (line.top >= inside.bottom) {
                break;
            }
            line.bottom = std::min(line.bottom, inside.bottom);
            const Item& item = items[static_cast<std::size_t>(i)];
            const bool selected = (item.state & LVIS_SELECTED) != 0;
            if (ownerDrawn) {
                DrawItem(hwnd, hdc, ODT_LISTVIEW, static_cast<UINT>(i), selected ? ODS_SELECTED : 0,
                         static_cast<ULONG_PTR>(item.param), line);
                continue;
            }
            if (selected) {
                detail::FillColor(hdc, line, GetSysColor(enabled ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            }
            detail::DrawTextLine(hdc, item.text, RECT{line.left + 2, line.top, line.right, line.bottom},
                                 selected && enabled ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text,
                                 detail::TextAlign::Left, true);
        }
    }
};

void Take(ListViewState::Item& item, const LVITEMW& from) {
    if ((from.mask & LVIF_TEXT) && from.pszText) {
        item.text = from.pszText;
    }
    if (from.mask & LVIF_PARAM) {
        item.param = from.lParam;
    }
    if (from.mask & LVIF_STATE) {
        item.state = (item.state & ~from.stateMask) | (from.state & from.stateMask);
    }
}

void Give(const ListViewState::Item& item, LVITEMW& to) {
    if (to.mask & LVIF_TEXT) {
        // Only the first column holds a text of the item's own.
        CopyOut(to.iSubItem == 0 ? item.text : std::u16string(), to.pszText, to.cchTextMax);
    }
    if (to.mask & LVIF_PARAM) {
        to.lParam = item.param;
    }
    if (to.mask & LVIF_STATE) {
        to.state = item.state & to.stateMask;
    }
}

// Sets the item's state bits of the mask and tells the parent when they changed.
void SetState(HWND hwnd, ListViewState& self, int index, UINT state, UINT mask) {
    ListViewState::Item* item = self.At(static_cast<WPARAM>(index));
    if (!item) {
        return;
    }
    const UINT old = item->state;
    item->state = (old & ~mask) | (state & mask);
    if (item->state == old) {
        return;
    }
    NMLISTVIEW change{};
    change.iItem = index;
    change.uNewState = item->state;
    change.uOldState = old;
    change.uChanged = LVIF_STATE;
    change.lParam = item->param;
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, LVN_ITEMCHANGED, &change.hdr);
}

// Selects the item (-1: none) as the user or LVM_SETITEMSTATE asks: in a single-selection list the
// item that held the selection loses it first.
void Select(HWND hwnd, ListViewState& self, int index) {
    if (StyleOf(hwnd) & LVS_SINGLESEL) {
        for (int i = 0; i < static_cast<int>(self.items.size()); ++i) {
            if (i != index && (self.items[static_cast<std::size_t>(i)].state & LVIS_SELECTED) &&
                IsWindow(hwnd)) {
                SetState(hwnd, self, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
            }
        }
    }
    if (index >= 0 && IsWindow(hwnd)) {
        SetState(hwnd, self, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
}

int ItemAt(HWND hwnd, const ListViewState& self, LPARAM where) {
    const auto y = static_cast<LONG>(static_cast<short>(HIWORD(static_cast<ULONG_PTR>(where))));
    for (int i = 0; i < static_cast<int>(self.items.size()); ++i) {
        const RECT rect = self.ItemRect(hwnd, i);
        if (y >= rect.top && y < rect.bottom) {
            return i;
        }
    }
    return -1;
}

LRESULT NextItem(const ListViewState& self, WPARAM start, LPARAM flags) {
    const int from = static_cast<int>(static_cast<INT_PTR>(start)) + 1;
    for (int i = std::max(from, 0); i < static_cast<int>(self.items.size()); ++i) {
        if (!(flags & LVNI_SELECTED) || (self.items[static_cast<std::size_t>(i)].state & LVIS_SELECTED)) {
            return i;
        }
    }
    return -1;
}

} // namespace

LRESULT ListViewProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto self = StateOf<ListViewState>(hwnd);
    if (!self) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    auto* item = reinterpret_cast<LVITEMW*>(lParam);
    switch (message) {
    case LVM_INSERTCOLUMNW: {
        const auto* column = reinterpret_cast<const LVCOLUMNW*>(lParam);
        if (!column) {
            return -1;
        }
        ListViewState::Column made;
        if ((column->mask & LVCF_TEXT) && column->pszText) {
            made.title = column->pszText;
        }
        made.width = (column->mask & LVCF_WIDTH) ? std::max(column->cx, 0) : 0;
        const std::size_t at = std::min<std::size_t>(wParam, self->columns.size());
        self->columns.insert(self->columns.begin() + static_cast<std::ptrdiff_t>(at), made);
        return static_cast<LRESULT>(at);
    }
    case LVM_GETCOLUMNWIDTH:
        return wParam < self->columns.size() ? self->columns[wParam].width : 0;
    case LVM_INSERTITEMW: {
        if (!item || item->iItem < 0 || item->iSubItem != 0) {
            return -1;
        }
        ListViewState::Item made;
        const UINT state = (item->mask & LVIF_STATE) ? item->state & item->stateMask : 0;
        LVITEMW without = *item;
        without.mask &= ~LVIF_STATE;
        Take(made, without);
        const std::size_t at =
            std::min<std::size_t>(static_cast<std::size_t>(item->iItem), self->items.size());
        self->items.insert(self->items.begin() + static_cast<std::ptrdiff_t>(at), made);
        // An item inserted selected takes the selection as the user's choice would.
        if (state & LVIS_SELECTED) {
            Select(hwnd, *self, static_cast<int>(at));
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return static_cast<LRESULT>(at);
    }
    case LVM_GETITEMW: {
        ListViewState::Item* target =
            item && item->iItem >= 0 ? self->At(static_cast<WPARAM>(item->iItem)) : nullptr;
        if (!target) {
            return FALSE;
        }
        Give(*target, *item);
        return TRUE;
    }
    case LVM_SETITEMSTATE: {
        if (!item) {
            return FALSE;
        }
        const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (index >= 0 && !self->At(static_cast<WPARAM>(index))) {
            return FALSE;
        }
        if ((item->stateMask & LVIS_SELECTED) && (item->state & LVIS_SELECTED) && index >= 0) {
            Select(hwnd, *self, index);
            return TRUE;
        }
        // -1 sets the state of every item.
        for (int i = 0; i < static_cast<int>(self->items.size()); ++i) {
            if ((index < 0 || i == index) && IsWindow(hwnd)) {
                SetState(hwnd, *self, i, item->state, item->stateMask);
            }
        }
        return TRUE;
    }
    case LVM_GETITEMCOUNT:
        return static_cast<LRESULT>(self->items.size());
    case LVM_GETNEXTITEM:
        return NextItem(*self, wParam, lParam);
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect || wParam >= self->items.size()) {
            return FALSE;
        }
        *rect = self->ItemRect(hwnd, static_cast<int>(wParam));
        return TRUE;
    }
    case LVM_DELETEALLITEMS:
        self->items.clear();
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        const int index = ItemAt(hwnd, *self, lParam);
        if (index >= 0) {
            Select(hwnd, *self, index);
        }
        return 0;
    }
    case WM_PAINT:
        return PaintControl(hwnd, *self);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

std::string ListViewUserSelect(HWND hwnd, std::u16string_view option) {
    const auto self = StateOf<ListViewState>(hwnd);
    const auto found =
        std::find_if(self->items.begin(), self->items.end(),
                     [&](const ListViewState::Item& item) { return SameText(item.text, option); });
    if (found == self->items.end()) {
        return "has no item '" + platform::ToUtf8(option) + "'";
    }
    // The user clicks the item.
    SetFocus(hwnd);
    Select(hwnd, *self, static_cast<int>(found - self->items.begin()));
    return {};
}

} // namespace gryn::ui::controls
