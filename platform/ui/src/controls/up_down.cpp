// Up-down controls: a position within a range, a buddy window whose text can follow it, and the
// user's arrows (UDN_DELTAPOS, which the parent may refuse, then WM_VSCROLL or WM_HSCROLL).
#include "controls.h"
#include "paint_draw.h"

#include "platform/utf.h"

#include <algorithm>
#include <string>

namespace gryn::ui::controls {

namespace {

class UpDownState final : public ControlState {
  public:
    int lower = 100; // as the real control is made: the up arrow counts down
    int upper = 0;
    int position = 0;
    HWND buddy = nullptr;
    int Low() const { return std::min(lower, upper); }
    int High() const { return std::max(lower, upper); }
    // Two arrow buttons filling the control: up over down, or left beside right with UDS_HORZ.
    void Paint(HWND hwnd, HDC hdc) override {
        const RECT c = ClientOf(hwnd);
        const bool enabled = IsWindowEnabled(hwnd);
        if (StyleOf(hwnd) & UDS_HORZ) {
            const LONG half = c.left + (c.right - c.left) / 2;
            detail::DrawArrowButton(hdc, RECT{c.left, c.top, half, c.bottom}, detail::Arrow::Left, enabled);
            detail::DrawArrowButton(hdc, RECT{half, c.top, c.right, c.bottom}, detail::Arrow::Right, enabled);
        } else {
            const LONG half = c.top + (c.bottom - c.top) / 2;
            detail::DrawArrowButton(hdc, RECT{c.left, c.top, c.right, half}, detail::Arrow::Up, enabled);
            detail::DrawArrowButton(hdc, RECT{c.left, half, c.right, c.bottom}, detail::Arrow::Down, enabled);
        }
    }
};

// The position as the buddy shows it: thousands separated by commas unless UDS_NOTHOUSANDS.
std::u16string PositionText(int position, bool thousands) {
    const std::string digits = std::to_string(position < 0 ? -static_cast<long long>(position) : position);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (thousands && i > 0 && (digits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return platform::FromUtf8((position < 0 ? "-" : "") + out);
}

// The buddy's text read as a position; false when it is no number.
bool ReadBuddy(HWND buddy, int* value) {
    std::u16string text = TextOf(buddy);
    std::erase(text, u',');
    return ReadDecimal(text, value);
}

void ShowInBuddy(HWND hwnd, const UpDownState& self) {
    const DWORD style = StyleOf(hwnd);
    if ((style & UDS_SETBUDDYINT) && self.buddy && IsWindow(self.buddy)) {
        SetWindowTextW(self.buddy, PositionText(self.position, !(style & UDS_NOTHOUSANDS)).c_str());
    }
}

// With UDS_SETBUDDYINT the buddy's text is the position, when it reads as one within the range;
// false when it does not.
bool TakeFromBuddy(HWND hwnd, UpDownState& self) {
    if (!(StyleOf(hwnd) & UDS_SETBUDDYINT) || !self.buddy || !IsWindow(self.buddy)) {
        return true;
    }
    int value = 0;
    if (!ReadBuddy(self.buddy, &value) || value < self.Low() || value > self.High()) {
        return false;
    }
    self.position = value;
    return true;
}

// The window made before this one under the same parent, the buddy UDS_AUTOBUDDY takes.
HWND PreviousSibling(HWND hwnd) {
    HWND previous = nullptr;
    for (HWND w = GetWindow(ParentOf(hwnd), GW_CHILD); w && w != hwnd; w = GetWindow(w, GW_HWNDNEXT)) {
        previous = w;
    }
    return previous;
}

} // namespace

LRESULT UpDownProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto self = StateOf<UpDownState>(hwnd);
    if (!self) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case WM_CREATE:
        if (StyleOf(hwnd) & UDS_AUTOBUDDY) {
            self->buddy = PreviousSibling(hwnd);
        }
        return 0;
    case UDM_SETRANGE32:
        self->lower = static_cast<int>(wParam);
        self->upper = static_cast<int>(lParam);
        return 0;
    case UDM_SETRANGE:
        self->lower = static_cast<short>(HIWORD(static_cast<ULONG_PTR>(lParam)));
        self->upper = static_cast<short>(LOWORD(static_cast<ULONG_PTR>(lParam)));
        return 0;
    case UDM_GETRANGE32:
        if (auto* lower = reinterpret_cast<int*>(wParam)) {
            *lower = self->lower;
        }
        if (auto* upper = reinterpret_cast<int*>(lParam)) {
            *upper = self->upper;
        }
        return 0;
    case UDM_GETRANGE:
        return MAKELPARAM(static_cast<WORD>(self->upper), static_cast<WORD>(self->lower));
    case UDM_SETPOS32:
    case UDM_SETPOS: {
        const int previous = self->position;
        const int to =
            message == UDM_SETPOS32 ? static_cast<int>(lParam) : static_cast<short>(LOWORD(lParam));
        self->position = std::clamp(to, self->Low(), self->High());
        ShowInBuddy(hwnd, *self);
        return previous;
    }
    case UDM_GETPOS32: {
        const bool read = TakeFromBuddy(hwnd, *self);
        if (auto* error = reinterpret_cast<BOOL*>(lParam)) {
            *error = read ? FALSE : TRUE;
        }
        return self->position;
    }
    case UDM_GETPOS: {
        // The position in the low word; the high word not 0 when the buddy's text did not read.
        const bool read = TakeFromBuddy(hwnd, *self);
        return MAKELPARAM(static_cast<WORD>(self->position), read ? 0 : 1);
    }
    case UDM_SETBUDDY: {
        HWND previous = self->buddy;
        self->buddy = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(self->buddy);
    case WM_PAINT:
        return PaintControl(hwnd, *self);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

std::string UpDownUserMove(HWND hwnd, int to) {
    const auto self = StateOf<UpDownState>(hwnd);
    if (to < self->Low() || to > self->High()) {
        return "has no position " + std::to_string(to);
    }
    // The user holds an arrow until the position is there: one change of the whole difference,
    // which the parent may refuse; then the position moves, the buddy shows it and the parent
    // hears of it.
    TakeFromBuddy(hwnd, *self);
    if (to == self->position) {
        return {};
    }
    NMUPDOWN change{};
    change.iPos = self->position;
    change.iDelta = to - self->position;
    if (Notify(hwnd, UDN_DELTAPOS, &change.hdr) || !IsWindow(hwnd)) {
        return {};
    }
    const long long moved = static_cast<long long>(change.iPos) + change.iDelta;
    if (StyleOf(hwnd) & UDS_WRAP) {
        const long long span = static_cast<long long>(self->High()) - self->Low() + 1;
        self->position = static_cast<int>(self->Low() + (((moved - self->Low()) % span) + span) % span);
    } else {
        self->position = static_cast<int>(std::clamp<long long>(moved, self->Low(), self->High()));
    }
    ShowInBuddy(hwnd, *self);
    const bool vertical = !(StyleOf(hwnd) & UDS_HORZ);
    Scroll(hwnd, vertical, SB_THUMBPOSITION, self->position);
    Scroll(hwnd, vertical, SB_ENDSCROLL, self->position);
    return {};
}

} // namespace gryn::ui::controls
