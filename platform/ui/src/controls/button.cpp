// Buttons: push buttons, check boxes, radio buttons (an auto radio button's click unchecks the
// others of its group), group boxes and owner-drawn buttons, the press and release of the mouse
// or the space key that make a click, and the user's check of a box.
#include "controls.h"

#include "ui/winpaint.h"
#include "ui/wininput.h"

#include <algorithm>
#include <cstdint>

namespace gryn::ui::controls {

namespace {

class ButtonState final : public ControlState {
  public:
    UINT check = BST_UNCHECKED;
    bool pressed = false; // the mouse button or the space key went down on it and is not up yet
    // An owner-drawn button asks its parent to draw it.
    void Paint(HWND hwnd, HDC hdc) override {
        if ((StyleOf(hwnd) & BS_TYPEMASK) == BS_OWNERDRAW) {
            DrawItem(hwnd, hdc, ODT_BUTTON, 0, check == BST_CHECKED ? ODS_CHECKED : 0, 0, ClientOf(hwnd));
        }
    }
};

bool IsCheckKind(DWORD kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE ||
           kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

// The auto radio buttons of the button's group (from the group's first control, WS_GROUP, to the
// next group's) other than the button itself.
std::vector<HWND> RadioGroupOf(HWND button) {
    std::vector<HWND> group;
    auto& state = detail::State();
    std::lock_guard guard(state.lock);
    const detail::Window* self = detail::FindWindowLocked(state, button);
    const detail::Window* parent = self ? detail::FindWindowLocked(state, self->parent) : nullptr;
    if (!parent) {
        return group;
    }
    const auto& siblings = parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), button);
    auto first = at;
    while (first != siblings.begin() && !(detail::FindWindowLocked(state, *first)->style & WS_GROUP)) {
        --first;
    }
    for (auto it = first; it != siblings.end(); ++it) {
        const detail::Window* w = detail::FindWindowLocked(state, *it);
        if (it != first && (w->style & WS_GROUP)) {
            break;
        }
        if (*it != button && SameText(w->className, u"Button") &&
            (w->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
            group.push_back(*it);
        }
    }
    return group;
}

// A click changes the check as the button's kind does and tells the parent (BN_CLICKED). A group
// box takes no clicks.
void Click(HWND hwnd, ButtonState& button) {
    const DWORD kind = StyleOf(hwnd) & BS_TYPEMASK;
    if (kind == BS_GROUPBOX) {
        return;
    }
    if (kind == BS_AUTOCHECKBOX) {
        SendMessageW(hwnd, BM_SETCHECK, button.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (kind == BS_AUTO3STATE) {
        SendMessageW(hwnd, BM_SETCHECK, (button.check + 1) % 3, 0);
    } else if (kind == BS_AUTORADIOBUTTON) {
        for (HWND other : RadioGroupOf(hwnd)) {
            SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
    }
    Command(hwnd, BN_CLICKED);
}

} // namespace

LRESULT ButtonProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto button = StateOf<ButtonState>(hwnd);
    if (!button) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case BM_GETCHECK:
        return button->check;
    case BM_SETCHECK: {
        // Push buttons and group boxes have no check; a two-state box takes no third state.
        const DWORD kind = StyleOf(hwnd) & BS_TYPEMASK;
        const bool threeStates = kind == BS_3STATE || kind == BS_AUTO3STATE;
        if (IsCheckKind(kind)) {
            const auto check = static_cast<UINT>(wParam);
            const UINT shown =
                check == BST_CHECKED || (check == BST_INDETERMINATE && threeStates) ? check : BST_UNCHECKED;
            // The box shows its new state: it paints again.
            if (shown != button->check) {
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            button->check = shown;
        }
        return 0;
    }
    case BM_CLICK:
        // A click is the press and the release of the mouse over the button's centre, each sent to
        // its procedure (a subclass sees them); the release clicks.
        if (IsWindowEnabled(hwnd)) {
            RECT client{};
            GetClientRect(hwnd, &client);
            const LPARAM centre =
                MAKELPARAM(static_cast<WORD>(client.right / 2), static_cast<WORD>(client.bottom / 2));
            SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, centre);
            if (IsWindow(hwnd)) {
                SendMessageW(hwnd, WM_LBUTTONUP, 0, centre);
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        button->pressed = true;
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            button->pressed = true;
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_KEYUP:
        if (button->pressed && (message == WM_LBUTTONUP || wParam == VK_SPACE)) {
            // A mouse let go outside the button does not click it.
            button->pressed = false;
            const RECT client = ClientOf(hwnd);
            const auto x = static_cast<std::int16_t>(LOWORD(static_cast<ULONG_PTR>(lParam)));
            const auto y = static_cast<std::int16_t>(HIWORD(static_cast<ULONG_PTR>(lParam)));
            if (message == WM_KEYUP ||
                (x >= client.left && x < client.right && y >= client.top && y < client.bottom)) {
                Click(hwnd, *button);
            }
        }
        return 0;
    case WM_PAINT:
        return PaintControl(hwnd, *button);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

std::string ButtonUserCheck(HWND hwnd, bool on) {
    const DWORD kind = StyleOf(hwnd) & BS_TYPEMASK;
    if (!IsCheckKind(kind)) {
        return "is not a check box or radio button";
    }
    const bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
    const UINT wanted = on ? BST_CHECKED : BST_UNCHECKED;
    if (radio && !on) {
        return "is a radio button: the user unchecks it by choosing another";
    }
    // The user clicks until the box shows what they want (a three-state box may take two); a box
    // whose parent does not change it stays as it is.
    SetFocus(hwnd);
    const int most = kind == BS_3STATE || kind == BS_AUTO3STATE ? 2 : 1;
    for (int clicks = 0;
         clicks < most && SendMessageW(hwnd, BM_GETCHECK, 0, 0) != static_cast<LRESULT>(wanted); ++clicks) {
        SendMessageW(hwnd, BM_CLICK, 0, 0);
        if (!IsWindow(hwnd)) {
            break;
        }
    }
    return {};
}

} // namespace gryn::ui::controls
