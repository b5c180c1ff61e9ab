// What the parts of the controls' window procedure share: the message's surroundings (the control,
// its page and context), the states of a control, the cursors of the page engine, and the hot
// test and click of pictures and lists.
#pragma once

#include "sheets/controls/control_window.h"

#include "settings/engine/ui.h"
#include "ui/wininput.h"

#include <cstdint>

namespace gryn::ui::window_parts {

// Kinds and control ids the procedure tells apart.
inline constexpr std::uint16_t kKindStaticText = 1;
inline constexpr std::uint16_t kKindPicture = 2;
inline constexpr std::uint16_t kKindOptionIcon = 3;
inline constexpr std::uint16_t kKindGroupFrame = 4;
inline constexpr std::uint16_t kKindPushButton = 21;
inline constexpr std::uint16_t kKindCombo = 43;
inline constexpr std::uint16_t kKindDropList = 45;
inline constexpr std::uint16_t kKindIconCombo = 48;
inline constexpr std::uint16_t kKindImageList = 47;
inline constexpr std::uint16_t kKindCheckList = 49;
inline constexpr std::uint16_t kKindIconList = 50;
inline constexpr std::uint16_t kKindTextEntry = 61;
inline constexpr std::uint16_t kKindNumericEntry = 63;
inline constexpr std::uint16_t kKindPaintedBar = 84;
inline constexpr std::uint16_t kKindTab = 104;
inline constexpr std::int16_t kInputTrayPicture = 2067;
inline constexpr std::int16_t kMirroredTrayPicture = 3203;
inline constexpr std::int16_t kInputTrayList = 2007;
inline constexpr std::int16_t kOutputTrayList = 2066;
inline constexpr std::int16_t kPreviewPicture = 2039;
inline constexpr std::int16_t kUnhotImageList = 2164;

// A message's surroundings: the control (the window's record), the page window, the context and
// the page record of that window (null when the window is on no page of the context).
struct ControlScene {
    HWND window;
    ControlRecord* control;
    HWND pageWindow;
    SettingsContext* context;
    PageRecord* page;
};

// The visibility and access states of a control (0: shown, enabled).
inline std::uint16_t Visibility(const ControlRecord* control) {
    return control->state & 0x3;
}
inline std::uint16_t Access(const ControlRecord* control) {
    return (control->state >> 2) & 0x3;
}
inline bool IsShownAndEnabled(const ControlRecord* control) {
    return Visibility(control) == 0 && Access(control) == 0;
}
inline bool IsTrayPicture(const ControlRecord* control) {
    return control->controlId == kInputTrayPicture || control->controlId == kMirroredTrayPicture;
}
inline bool IsComboKind(std::uint16_t kind) {
    return kind == kKindCombo || kind == kKindIconCombo;
}

// The page of the context whose window is pageWindow; null when none.
PageRecord* PageOfWindow(SettingsContext* context, HWND pageWindow);
// The message to the control's previous window procedure (the class's own handling).
LRESULT CallPrevious(const ControlScene& scene, UINT message, WPARAM wParam, LPARAM lParam);
// Whether the cursor shown is the hand, the grab (a cursor that was never loaded is neither).
bool CursorIsHand(SettingsContext* context);
bool CursorIsGrab(SettingsContext* context);
// Shows the cursor (the hand or the grab) when it was loaded.
void ShowHand(SettingsContext* context);
void ShowGrab(SettingsContext* context);

// WM_NCHITTEST: the hand cursor over a hot picture or list, the tip anchor, HTCLIENT for the
// static-like kinds and HTERROR over an inert arrow of a painted scroll bar.
LRESULT HitTestControl(const ControlScene& scene, WPARAM wParam, LPARAM lParam);
// WM_LBUTTONUP (or the space key's WM_KEYUP on a repeating button, message): stops an auto-repeat;
// a click on a picture, option icon or hot control steps its setting (or selects the tray of a
// tray picture's region). What is not taken goes to the previous procedure as the message.
LRESULT ClickControl(const ControlScene& scene, UINT message, WPARAM wParam, LPARAM lParam);
// Whether the screen point lies over an arrow of the painted scroll bar that cannot move the bar
// further (its position at the end of the range on that side).
bool IsInertBarArrow(SettingsContext* context, const ControlRecord* control, POINT screen);

// The screen point of a mouse message's lParam (client coordinates of the window).
POINT ScreenPointOf(HWND window, LPARAM lParam);
// The signed coordinates of a message's lParam.
inline POINT PointOfLParam(LPARAM lParam) {
    return POINT{static_cast<std::int16_t>(lParam & 0xFFFF),
                 static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
}

} // namespace gryn::ui::window_parts
