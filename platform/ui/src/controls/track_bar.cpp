// Track bars: a thumb on a range with tick marks; a user's move of the thumb is told to the
// parent (WM_HSCROLL, or WM_VSCROLL for TBS_VERT) as it goes and when it ends.
#include "controls.h"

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
