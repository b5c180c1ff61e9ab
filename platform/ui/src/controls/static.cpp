// Statics: a text, or a picture (SS_ICON, SS_BITMAP) whose handle the control keeps.
#include "controls.h"

namespace gryn::ui::controls {

namespace {

class StaticState final : public ControlState {
  public:
    HANDLE image = nullptr;
};

} // namespace

LRESULT StaticProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto self = StateOf<StaticState>(hwnd);
    if (!self) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case STM_SETIMAGE:
    case STM_SETICON: {
        // A picture of the kind the style draws (an icon for SS_ICON, a bitmap for SS_BITMAP);
        // the previous handle goes back to the caller, who owns it.
        const DWORD kind = StyleOf(hwnd) & SS_TYPEMASK;
        const UINT type = message == STM_SETICON ? IMAGE_ICON : static_cast<UINT>(wParam);
        const HANDLE picture = reinterpret_cast<HANDLE>(message == STM_SETICON ? wParam : lParam);
        if ((type == IMAGE_ICON && kind != SS_ICON) || (type == IMAGE_BITMAP && kind != SS_BITMAP) ||
            type > IMAGE_ICON) {
            return 0;
        }
        HANDLE previous = self->image;
        self->image = picture;
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETIMAGE:
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(self->image);
    case WM_PAINT:
        return PaintControl(hwnd, *self);
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace gryn::ui::controls
