// The information icons beside disabled or locked controls: the hand over them, their focus
// frame, and the message that explains the control when they are clicked.
#include "sheets/controls/control_window_parts.h"

#include "sheets/drawing/illustration.h"

#include "contexts/field_access.h"

#include "settings/core/public/files.h"
#include "settings/core/public/locale.h"
#include "ui/winpaint.h"

#include <iterator>

namespace gryn::ui {

using namespace window_parts;

namespace {

// The procedure of the icons' class (all icons are static windows), looked up once.
WNDPROC StaticClassProcedure() {
    static const WNDPROC procedure = [] {
        WNDCLASSEXW staticClass{};
        staticClass.cbSize = sizeof staticClass;
        return GetClassInfoExW(nullptr, u"STATIC", &staticClass) ? staticClass.lpfnWndProc : nullptr;
    }();
    return procedure;
}

// The icon that got the focus last, whose next painting draws the focus frame.
HWND g_focusedIcon = nullptr;
// The bitmap the icons show.
constexpr std::uint32_t kInfoBitmap = 7006;

LRESULT Default(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (WNDPROC procedure = StaticClassProcedure()) {
        return CallWindowProcW(procedure, window, message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

SettingsContext* ContextOfIcon(HWND window) {
    return reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(GetParent(window), GWLP_USERDATA));
}

// Repaints the part of the parent that the icon covers (its focus frame comes or goes).
void InvalidateInParent(HWND window) {
    RECT rect{};
    HWND parent = GetParent(window);
    if (!parent || !GetWindowRect(window, &rect)) {
        return;
    }
    POINT topLeft{rect.left, rect.top};
    POINT bottomRight{rect.right, rect.bottom};
    ScreenToClient(parent, &topLeft);
    ScreenToClient(parent, &bottomRight);
    const RECT inParent{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    InvalidateRect(parent, &inParent, TRUE);
}

// The icon's face: the information bitmap over the icon's background, and the focus frame while
// it has the focus.
LRESULT PaintIcon(HWND window) {
    PAINTSTRUCT paint{};
    if (!BeginPaint(window, &paint)) {
        return 0;
    }
    SettingsContext* context = ContextOfIcon(window);
    if (EnginePageState* state = ContextPageState(context)) {
        auto* control = reinterpret_cast<ControlRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        PageRecord* page = FindPageById(context, static_cast<std::int16_t>(ContextCurrentPageId(context)));
        HDC outer = state->paintDc;
        state->paintDc = paint.hdc;
        DrawIllustration(context, page, control, window, nullptr, kInfoBitmap, kLayerTransparent, false);
        state->paintDc = outer;
    }
    if (g_focusedIcon == window && GetFocus() == window) {
        RECT client{};
        GetClientRect(window, &client);
        DrawFocusRect(paint.hdc, &client);
        g_focusedIcon = nullptr;
    }
    EndPaint(window, &paint);
    return 0;
}

// Why the control is disabled or locked, in a box captioned with the printer name. A locked
// control has no lock message of its own; its explanation stands in for it.
void ExplainControl(HWND window) {
    const auto* control = reinterpret_cast<const ControlRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    SettingsContext* context = ContextOfIcon(window);
    if (!control || !context || control->messageStringId == 0) {
        return;
    }
    WCHAR text[EnginePageState::kWorkTextChars] = {};
    ResLoadString(context, control->messageStringId, text, std::size(text), 1);
    MessageBoxW(control->window ? control->window : window, text, PrinterNameOf(context), MB_ICONINFORMATION);
}

bool InsideClient(HWND window, LPARAM lParam) {
    RECT client{};
    const POINT at = PointOfLParam(lParam);
    return GetClientRect(window, &client) && at.x >= client.left && at.x < client.right &&
           at.y >= client.top && at.y < client.bottom;
}

LRESULT HitTestIcon(HWND window, WPARAM wParam, LPARAM lParam) {
    RECT rect{};
    const POINT at = PointOfLParam(lParam);
    if (!GetWindowRect(window, &rect) || at.x < rect.left || at.x >= rect.right || at.y < rect.top ||
        at.y >= rect.bottom) {
        return Default(window, WM_NCHITTEST, wParam, lParam);
    }
    SettingsContext* context = ContextOfIcon(window);
    EnginePageState* state = ContextPageState(context);
    if (state && state->handCursor && !CursorIsHand(context)) {
        state->savedCursor = SetCursor(state->handCursor);
        SetCapture(window);
    }
    return HTCLIENT;
}

} // namespace

LRESULT InfoIconProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCPAINT:
        return 0;
    case WM_SETFOCUS:
        g_focusedIcon = window;
        InvalidateInParent(window);
        break;
    case WM_KILLFOCUS:
        InvalidateInParent(window);
        break;
    case WM_PAINT:
        return PaintIcon(window);
    case WM_NCHITTEST:
        return HitTestIcon(window, wParam, lParam);
    case WM_MOUSEMOVE:
        if (InsideClient(window, lParam)) {
            return 1;
        }
        ReleaseCapture();
        break;
    case WM_LBUTTONDOWN:
        if (CursorIsHand(ContextOfIcon(window))) {
            ShowGrab(ContextOfIcon(window));
        }
        break;
    case WM_KEYUP:
    case WM_LBUTTONUP:
        if (message == WM_LBUTTONUP || wParam == VK_SPACE) {
            if (CursorIsGrab(ContextOfIcon(window))) {
                ShowHand(ContextOfIcon(window));
            }
            ExplainControl(window);
        }
        break;
    default:
        break;
    }
    return Default(window, message, wParam, lParam);
}

} // namespace gryn::ui
