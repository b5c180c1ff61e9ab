// Tab controls: tabs with a text and a value, the tab shown, and the user's choice of a tab
// (TCN_SELCHANGING, which the parent may refuse, then TCN_SELCHANGE).
#include "controls.h"
#include "paint_draw.h"

#include "platform/utf.h"

#include <algorithm>
#include <vector>

namespace gryn::ui::controls {

namespace {

class TabState final : public ControlState {
  public:
    struct Tab {
        std::u16string text;
        int image = -1;
        LPARAM param = 0;
    };
    std::vector<Tab> tabs;
    int selection = -1;
    Tab* At(WPARAM index) { return index < tabs.size() ? &tabs[index] : nullptr; }
    // The tabs' labels in a row at the top, the selected one raised above the others and open
    // into the raised frame under the row; tabs past the right end are cut.
    void Paint(HWND hwnd, HDC hdc) override {
        const RECT c = ClientOf(hwnd);
        const LONG row = std::max<LONG>(detail::TextLineHeight(), 12) + 8;
        detail::DrawRaised(hdc, RECT{c.left, c.top + row, c.right, c.bottom});
        const COLORREF colour = GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
        RECT chosen{};
        LONG x = c.left + 2;
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            const LONG width = std::max<LONG>(detail::TextLineWidth(tabs[i].text) + 12, 20);
            const RECT tab{x, c.top + 2, x + width, c.top + row + 1};
            x += width;
            if (static_cast<int>(i) == selection) {
                chosen = RECT{tab.left - 2, c.top, tab.right + 2, tab.bottom};
                continue;
            }
            detail::DrawRaised(hdc, tab);
            detail::DrawTextLine(hdc, tabs[i].text, tab, colour, detail::TextAlign::Center, true);
        }
        if (const Tab* tab = At(static_cast<WPARAM>(selection))) {
            detail::DrawRaised(hdc, chosen);
            detail::FillColor(hdc,
                              RECT{chosen.left + 2, chosen.bottom - 1, chosen.right - 1, chosen.bottom + 1},
                              GetSysColor(COLOR_BTNFACE));
            detail::DrawTextLine(hdc, tab->text,
                                 RECT{chosen.left, chosen.top, chosen.right, chosen.bottom - 2}, colour,
                                 detail::TextAlign::Center, true);
        }
    }
};

// The fields of the record that its mask names, into the tab or out of it.
void Take(TabState::Tab& tab, const TCITEMW& item) {
    if ((item.mask & TCIF_TEXT) && item.pszText) {
        tab.text = item.pszText;
    }
    if (item.mask & TCIF_IMAGE) {
        tab.image = item.iImage;
    }
    if (item.mask & TCIF_PARAM) {
        tab.param = item.lParam;
    }
}

void Give(const TabState::Tab& tab, TCITEMW& item) {
    if (item.mask & TCIF_TEXT) {
        CopyOut(tab.text, item.pszText, item.cchTextMax);
    }
    if (item.mask & TCIF_IMAGE) {
        item.iImage = tab.image;
    }
    if (item.mask & TCIF_PARAM) {
        item.lParam = tab.param;
    }
}

} // namespace

LRESULT TabProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto self = StateOf<TabState>(hwnd);
    if (!self) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    auto* item = reinterpret_cast<TCITEMW*>(lParam);
    switch (message) {
    case TCM_INSERTITEMW: {
        // Beyond the end: at the end. The first tab is shown.
        if (!item || static_cast<int>(wParam) < 0) {
            return -1;
        }
        const std::size_t at = std::min<std::size_t>(wParam, self->tabs.size());
        TabState::Tab tab;
        Take(tab, *item);
        self->tabs.insert(self->tabs.begin() + static_cast<std::ptrdiff_t>(at), std::move(tab));
        if (self->selection == -1) {
            self->selection = 0;
        } else if (self->selection >= static_cast<int>(at)) {
            ++self->selection;
        }
        return static_cast<LRESULT>(at);
    }
    case TCM_SETITEMW:
    case TCM_GETITEMW: {
        TabState::Tab* tab = self->At(wParam);
        if (!tab || !item) {
            return FALSE;
        }
        message == TCM_SETITEMW ? Take(*tab, *item) : Give(*tab, *item);
        return TRUE;
    }
    case TCM_DELETEITEM: {
        if (!self->At(wParam)) {
            return FALSE;
        }
        const int at = static_cast<int>(wParam);
        self->tabs.erase(self->tabs.begin() + at);
        if (self->selection == at) {
            self->selection = self->tabs.empty() ? -1 : 0;
        } else if (self->selection > at) {
            --self->selection;
        }
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        self->tabs.clear();
        self->selection = -1;
        return TRUE;
    case TCM_GETITEMCOUNT:
        return static_cast<LRESULT>(self->tabs.size());
    case TCM_GETCURSEL:
        return self->selection;
    case TCM_SETCURSEL: {
        if (!self->At(wParam)) {
            return -1;
        }
        const int previous = self->selection;
        self->selection = static_cast<int>(wParam);
        return previous;
    }
    case WM_PAINT:
        return PaintControl(hwnd, *self);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

std::string TabUserSelect(HWND hwnd, std::u16string_view option) {
    const auto self = StateOf<TabState>(hwnd);
    int index = -1;
    for (std::size_t i = 0; i < self->tabs.size() && index < 0; ++i) {
        if (SameText(self->tabs[i].text, option)) {
            index = static_cast<int>(i);
        }
    }
    if (index < 0) {
        return "has no tab '" + platform::ToUtf8(option) + "'";
    }
    // The user clicks the tab: the control takes the focus; another tab than the one shown asks
    // the parent first, then is shown and told.
    SetFocus(hwnd);
    if (index == self->selection) {
        return {};
    }
    NMHDR header{};
    if (Notify(hwnd, TCN_SELCHANGING, &header) || !IsWindow(hwnd)) {
        return {};
    }
    self->selection = index;
    Notify(hwnd, TCN_SELCHANGE, &header);
    return {};
}

} // namespace gryn::ui::controls
