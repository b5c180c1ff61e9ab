// The window side of the pages' controls that the change path and the refresh use: the tip
// window and the information icons beside disabled or locked controls.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "ui/winuser.h"

namespace gryn::ui {

// Shows, moves or removes the tip of a control of the page. Without a control the tip shown is
// removed (a pending one stays pending).
void UpdatePopupTip(SettingsContext* context, const ControlRecord* control, HWND pageWindow, int x, int y);

// The page window's timer (any id): a pending tip is shown when the pointer is still over its
// control and the focus is on the same page.
void PageTipTimer(SettingsContext* context, HWND pageWindow);

// The window procedure of an information icon (a bitmap static beside a control, the control
// record its user data): a static window's own handling.
LRESULT InfoIconProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace gryn::ui
