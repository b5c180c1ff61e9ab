#include "sheets/controls/control_window.h"

#include "settings/engine/ui.h"

namespace gryn::ui {

void UpdatePopupTip(SettingsContext* context, const ControlRecord* control, HWND, int, int) {
    EnginePageState* state = ContextPageState(context);
    if (!state || control) {
        return;
    }
    if (state->tipWindow) {
        DestroyWindow(state->tipWindow);
        state->tipWindow = nullptr;
        state->tipControlWindow = nullptr;
        state->tipControlId = 0;
    }
}

void PageTipTimer(SettingsContext*, HWND) {}

LRESULT InfoIconProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDCLASSEXW staticClass{};
    staticClass.cbSize = sizeof staticClass;
    if (!GetClassInfoExW(nullptr, u"STATIC", &staticClass) || !staticClass.lpfnWndProc) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return CallWindowProcW(staticClass.lpfnWndProc, window, message, wParam, lParam);
}

} // namespace gryn::ui
