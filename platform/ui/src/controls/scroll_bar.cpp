// Scroll bar controls: a range and the thumb's position, which only messages move; a user's drag
// of the thumb is told to the parent (WM_HSCROLL or WM_VSCROLL), which moves it.
#include "controls.h"

#include <algorithm>

namespace gryn::ui::controls {

namespace {

class ScrollBarState final : public ControlState {
  public:
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    // The position within the range; the previous one.
    int Move(int to) {
        const int previous = position;
        position = std::clamp(to, std::min(minimum, maximum), std::max(minimum, maximum));
        return previous;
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
