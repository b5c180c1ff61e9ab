// The kind dispatch of the pages' controls.
#include "sheets/controls/kind_dispatch.h"

namespace gryn::ui {

const ControlKindHandlers* FindControlKindHandlers(std::uint32_t) {
    return nullptr;
}

std::int64_t AttachPageControl(SettingsContext*, PageRecord*, ControlRecord*) {
    return 0;
}

std::int64_t ShowControlValue(SettingsContext*, PageRecord*, ControlRecord*) {
    return 0;
}

std::int64_t ReadControlValue(SettingsContext*, PageRecord*, ControlRecord*, WPARAM, LPARAM) {
    return 0;
}

std::int64_t ControlCommand(SettingsContext*, PageRecord*, ControlRecord*, WPARAM, LPARAM) {
    return 0;
}

std::int64_t ControlMessage(SettingsContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM) {
    return 0;
}

std::int64_t ForwardControlMessage(SettingsContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM) {
    return 0;
}

std::int64_t SelectComboByItemData(SettingsContext*, PageRecord*, std::uint16_t, LONG_PTR) {
    return 0;
}

std::int64_t AdvanceOption(SettingsContext*, PageRecord*, ControlRecord*) {
    return 0;
}

const std::uint16_t* GetKindDescriptor(const ControlRecord* control, std::uint16_t type) {
    return control && control->descriptor && control->descriptor[0] == type ? control->descriptor : nullptr;
}

HDC GetPageDC(SettingsContext*, HWND window) {
    return GetDC(window);
}

void ReleasePageDC(SettingsContext*, HWND window, HDC dc) {
    ReleaseDC(window, dc);
}

} // namespace gryn::ui
