// Scroll bar controls: a range and the thumb's position, which only messages move; a user's drag
// of the thumb and a press on an arrow are told to the parent (WM_HSCROLL or WM_VSCROLL), which
// moves it. A held arrow repeats its line step on the machine clock as long as the button is down.
#include "controls.h"
#include "paint_draw.h"
#include "ui/wininput.h"

#include <algorithm>

namespace gryn::ui::controls {

namespace {

// The repeat of a held arrow: the first after kFirstRepeatMs, then every kRepeatMs.
constexpr UINT_PTR kArrowRepeatTimer = 0x5342;
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 100;

class ScrollBarState final : public ControlState {
  public:
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    // The line step of the arrow held down (SB_LINEUP or SB_LINEDOWN), or none.
    int heldStep = -1;
    // The position within the range; the previous one.
    int Move(int to) {
        const int previous = position;
        position = std::clamp(to, std::min(minimum, maximum), std::max(minimum, maximum));
        return previous;
    }
    // A light trough between two arrow buttons, each as long as the bar is thick, and a thumb as
    // long too, placed along the trough as its position lies in the range (none for an empty
    // range or a trough with no room for it).
    void Paint(HWND hwnd, HDC hdc) override {
        const RECT client = ClientOf(hwnd);
        const bool vertical = (StyleOf(hwnd) & SBS_VERT) != 0;
        const bool enabled = IsWindowEnabled(hwnd);
        const LONG length = vertical ? client.bottom - client.top : client.right - client.left;
        const LONG thickness = vertical ? client.right - client.left : client.bottom - client.top;
        const LONG button = std::min(thickness, length / 2);
        // A piece of the bar from `from` to `to` along it.
        const auto piece = [&](LONG from, LONG to) {
            return vertical ? RECT{client.left, client.top + from, client.right, client.top + to}
                            : RECT{client.left + from, client.top, client.left + to, client.bottom};
        };
        detail::FillColor(hdc, client, GetSysColor(COLOR_3DLIGHT));
        detail::DrawArrowButton(hdc, piece(0, button), vertical ? detail::Arrow::Up : detail::Arrow::Left,
                                enabled);
        detail::DrawArrowButton(hdc, piece(length - button, length),
                                vertical ? detail::Arrow::Down : detail::Arrow::Right, enabled);
        const LONG room = length - 2 * button - thickness;
        const int low = std::min(minimum, maximum);
        const int high = std::max(minimum, maximum);
        if (room < 0 || high == low || !enabled) {
            return;
        }
        const LONG at = button + static_cast<LONG>(static_cast<long long>(room) *
                                                   (static_cast<long long>(position) - low) /
                                                   (static_cast<long long>(high) - low));
        detail::DrawRaised(hdc, piece(at, at + thickness));
    }
};

} // namespace

LRESULT ScrollBarProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto self = StateOf<ScrollBarState>(hwnd);
    if (!self) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case SBM_SETRANGE: {
        self->minimum = static_cast<int>(wParam);
        self->maximum = static_cast<int>(lParam);
        const int previous = self->Move(self->position);
        return previous != self->position ? previous : 0;
    }
    case SBM_GETRANGE:
        if (auto* minimum = reinterpret_cast<int*>(wParam)) {
            *minimum = self->minimum;
        }
        if (auto* maximum = reinterpret_cast<int*>(lParam)) {
            *maximum = self->maximum;
        }
        return 0;
    case SBM_SETPOS:
        return self->Move(static_cast<int>(wParam));
    case SBM_GETPOS:
        return self->position;
    case SBM_SETSCROLLINFO: {
        const auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (info && (info->fMask & SIF_RANGE)) {
            self->minimum = info->nMin;
            self->maximum = info->nMax;
            self->Move(self->position);
        }
        return self->position;
    }
    case SBM_ENABLE_ARROWS:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // An arrow steps one line at once and again while held; the trough and the thumb do
        // nothing on a press (a drag is the user's move of the thumb).
        const RECT client = ClientOf(hwnd);
        const bool vertical = (StyleOf(hwnd) & SBS_VERT) != 0;
        const LONG length = vertical ? client.bottom - client.top : client.right - client.left;
        const LONG thickness = vertical ? client.right - client.left : client.bottom - client.top;
        const LONG button = std::min(thickness, length / 2);
        const auto x = static_cast<short>(LOWORD(static_cast<ULONG_PTR>(lParam)));
        const auto y = static_cast<short>(HIWORD(static_cast<ULONG_PTR>(lParam)));
        const LONG along = (vertical ? y - client.top : x - client.left);
        if (!IsWindowEnabled(hwnd) || along < 0 || along >= length ||
            (along >= button && along < length - button)) {
            return 0;
        }
        self->heldStep = along < button ? SB_LINEUP : SB_LINEDOWN;
        SetCapture(hwnd);
        Scroll(hwnd, vertical, static_cast<WORD>(self->heldStep), 0);
        if (IsWindow(hwnd) && self->heldStep >= 0) {
            SetTimer(hwnd, kArrowRepeatTimer, kFirstRepeatMs, nullptr);
        }
        return 0;
    }
    case WM_TIMER:
        if (wParam == kArrowRepeatTimer) {
            if (self->heldStep < 0 || GetCapture() != hwnd) {
                KillTimer(hwnd, kArrowRepeatTimer);
                return 0;
            }
            SetTimer(hwnd, kArrowRepeatTimer, kRepeatMs, nullptr);
            Scroll(hwnd, (StyleOf(hwnd) & SBS_VERT) != 0, static_cast<WORD>(self->heldStep), 0);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_LBUTTONUP:
        if (self->heldStep >= 0) {
            self->heldStep = -1;
            KillTimer(hwnd, kArrowRepeatTimer);
            if (GetCapture() == hwnd) {
                ReleaseCapture();
            }
            Scroll(hwnd, (StyleOf(hwnd) & SBS_VERT) != 0, SB_ENDSCROLL, 0);
        }
        return 0;
    case WM_PAINT:
        return PaintControl(hwnd, *self);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

std::string ScrollBarUserMove(HWND hwnd, int to) {
    const auto self = StateOf<ScrollBarState>(hwnd);
    if (to < std::min(self->minimum, self->maximum) || to > std::max(self->minimum, self->maximum)) {
        return "has no position " + std::to_string(to);
    }
    // The user drags the thumb there and lets it go.
    const bool vertical = (StyleOf(hwnd) & SBS_VERT) != 0;
    Scroll(hwnd, vertical, SB_THUMBTRACK, to);
    Scroll(hwnd, vertical, SB_THUMBPOSITION, to);
    Scroll(hwnd, vertical, SB_ENDSCROLL, 0);
    return {};
}

} // namespace gryn::ui::controls
