// The kind dispatch of the pages' controls.
#include "sheets/controls/kind_dispatch.h"

namespace gryn::ui {

const ControlKindHandlers* FindControlKindHandlers(std::uint32_t) {
    return nullptr;
}

std::int64_t AttachPageControl(SettingsContext*, PageRecord*, ControlRecord*) {
    return 0;
}

HDC GetPageDC(SettingsContext*, HWND window) {
    return GetDC(window);
}

void ReleasePageDC(SettingsContext*, HWND window, HDC dc) {
    ReleaseDC(window, dc);
}

} // namespace gryn::ui
