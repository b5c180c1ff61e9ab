// Track bars: a thumb on a range with tick marks; a user's move of the thumb is told to the
// parent (WM_HSCROLL, or WM_VSCROLL for TBS_VERT) as it goes and when it ends.
#include "controls.h"
#include "paint_draw.h"

#include <algorithm>

namespace gryn::ui::controls {

namespace {

constexpr int kFirstMaximum = 100;

class TrackBarState final : public ControlState {
  public:
    int minimum = 0;
    int maximum = kFirstMaximum;
    int position = 0;
    int ticFrequency = 1;
    int pageSize = (kFirstMaximum - 0) / 5;
    int lineSize = 1;
    // The position kept within the range (a range set later pulls it in too).
    void Clamp() { position = std::clamp(position, minimum, std::max(minimum, maximum)); }
    // A sunken channel along the middle of the bar, a raised thumb across it at the position,
    // and tics below it (right of it for TBS_VERT) at every tic frequency from the minimum and at
    // the maximum, unless TBS_NOTICKS. Disabled, the tics are grey and the thumb has a grey groove.
    void Paint(HWND hwnd, HDC hdc) override {
        constexpr LONG kThumbWidth = 11;
        const RECT client = ClientOf(hwnd);
        const DWORD style = StyleOf(hwnd);
        const bool vertical = (style & TBS_VERT) != 0;
        const LONG length = vertical ? client.bottom - client.top : client.right - client.left;
        const LONG thickness = vertical ? client.right - client.left : client.bottom - client.top;
        // A rectangle given along the bar (from, to) and across it (near, far).
        const auto place = [&](LONG from, LONG to, LONG nearSide, LONG farSide) {
            return vertical ? RECT{client.left + nearSide, client.top + from, client.left + farSide,
                                   client.top + to}
                            : RECT{client.left + from, client.top + nearSide, client.left + to,
                                   client.top + farSide};
        };
        const LONG thumbLength = std::min<LONG>(20, thickness - 6);
        const LONG middle = 3 + thumbLength / 2;
        const LONG start = kThumbWidth / 2 + 2;
        const LONG room = length - 2 * start;
        if (room <= 0 || thumbLength <= 0) {
            return;
        }
        detail::DrawSunkenBox(hdc, place(start - 2, length - start + 2, middle - 2, middle + 2),
                              GetSysColor(COLOR_WINDOW));
        const long long range = std::max(static_cast<long long>(maximum) - minimum, 0LL);
        const auto along = [&](long long value) {
            return range == 0 ? start : start + static_cast<LONG>(room * (value - minimum) / range);
        };
        if (!(style & TBS_NOTICKS)) {
            const COLORREF tic = GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
            const LONG below = 3 + thumbLength + 1;
            // Tics closer than two pixels would run together: then only the ends.
            const long long step = range / ticFrequency > room / 2 ? std::max(range, 1LL) : ticFrequency;
            for (long long value = minimum; value <= maximum; value += step) {
                const LONG at = along(value);
                detail::FillColor(hdc, place(at, at + 1, below, below + 3), tic);
            }
            const LONG end = along(maximum);
            detail::FillColor(hdc, place(end, end + 1, below, below + 3), tic);
        }
        const LONG at = along(position);
        detail::DrawRaised(hdc, place(at - kThumbWidth / 2, at + kThumbWidth / 2 + 1, 3, 3 + thumbLength));
        if (!IsWindowEnabled(hwnd)) {
            detail::FillColor(hdc, place(at - 1, at + 2, 6, thumbLength), GetSysColor(COLOR_BTNSHADOW));
        }
    }
};

} // namespace

LRESULT TrackBarProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto self = StateOf<TrackBarState>(hwnd);
    if (!self) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case TBM_SETRANGE:
        self->minimum = static_cast<short>(LOWORD(static_cast<ULONG_PTR>(lParam)));
        self->maximum = static_cast<short>(HIWORD(static_cast<ULONG_PTR>(lParam)));
        self->Clamp();
        return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
        (message == TBM_SETRANGEMIN ? self->minimum : self->maximum) = static_cast<int>(lParam);
        self->Clamp();
        return 0;
    case TBM_GETRANGEMIN:
        return self->minimum;
    case TBM_GETRANGEMAX:
        return self->maximum;
    case TBM_SETPOS:
        self->position = static_cast<int>(lParam);
        self->Clamp();
        return 0;
    case TBM_GETPOS:
        return self->position;
    case TBM_SETTICFREQ:
        self->ticFrequency = std::max(1, static_cast<int>(wParam));
        return 0;
    case TBM_SETPAGESIZE:
    case TBM_SETLINESIZE: {
        int& size = message == TBM_SETPAGESIZE ? self->pageSize : self->lineSize;
        const int previous = size;
        size = static_cast<int>(lParam);
        return previous;
    }
    case TBM_GETPAGESIZE:
        return self->pageSize;
    case TBM_GETLINESIZE:
        return self->lineSize;
    case WM_PAINT:
        return PaintControl(hwnd, *self);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

std::string TrackBarUserMove(HWND hwnd, int to) {
    const auto self = StateOf<TrackBarState>(hwnd);
    if (to < self->minimum || to > self->maximum) {
        return "has no position " + std::to_string(to);
    }
    // The user takes the thumb there and lets it go: the bar moves as it is dragged.
    SetFocus(hwnd);
    const bool vertical = (StyleOf(hwnd) & TBS_VERT) != 0;
    self->position = to;
    Scroll(hwnd, vertical, TB_THUMBTRACK, to);
    Scroll(hwnd, vertical, TB_THUMBPOSITION, to);
    Scroll(hwnd, vertical, TB_ENDTRACK, 0);
    return {};
}

} // namespace gryn::ui::controls
