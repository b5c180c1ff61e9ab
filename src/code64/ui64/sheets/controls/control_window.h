// The window side of the pages' controls: the window procedure that the kinds' controls are
// subclassed with (hand cursor and click regions, clicks that step a setting, auto-repeat of held
// buttons, arrow keys on numeric entries, typing and paste filters of entries, inert arrows of
// painted scroll bars), the delayed tip window, and the information icons beside disabled or
// locked controls.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "ui/winuser.h"

namespace gryn::ui {

// The private message that starts (wParam the message that started it: WM_LBUTTONDOWN,
// WM_LBUTTONDBLCLK or WM_KEYDOWN) or stops (wParam 0) the auto-repeat of a repeating button (a push
// button of kind 21 with a type-5 kind descriptor).
inline constexpr UINT kAutoRepeatMessage = 0x8002;
// The button's repeat timer (100 ms; the first three ticks make no step) and the page's tip timer
// (1000 ms).
inline constexpr UINT_PTR kAutoRepeatTimer = 2;
inline constexpr UINT kAutoRepeatInterval = 100;
inline constexpr int kAutoRepeatSkippedTicks = 3;
inline constexpr UINT_PTR kTipTimer = 1;
inline constexpr UINT kTipDelay = 1000;

// The window procedure of the subclassed controls of a page; the control record is the window's
// user data (none: 0, no other procedure is called), the context the page window's. Without a
// context or a page the message goes to the control's previous procedure. The feature modules'
// message callbacks run first (an answer of 1 ends the message with 0).
LRESULT ControlSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// 1 for what a numeric entry takes as typed: the digits, backspace and the decimal separator (","
// for the listed languages, else "."); 0 otherwise. Only the low 8 bits of the character count.
int IsNumericEntryChar(const SettingsContext* context, WPARAM character);

// Replaces, keeps or removes the tip of a control of the page: (x, y) the anchor in the page
// window's client coordinates, item a list line (-1: none; a combo box without one takes its
// selection). The same control and key keep their tip (a pending one keeps its timer). Without a
// control the tip shown is removed and a pending one stays. A tip is made hidden, under the
// anchor, and shown by the page's tip timer a second later.
void ShowPopupTip(SettingsContext* context, ControlRecord* control, HWND pageWindow, int x, int y, int item);

// ShowPopupTip with no list line.
void UpdatePopupTip(SettingsContext* context, ControlRecord* control, HWND pageWindow, int x, int y);

// Paints the tip window: its text in black on light yellow in the dialogs' font, inset by 2
// pixels, one line per line feed; the window is then valid. Nothing without a tip.
void PaintPopupTip(SettingsContext* context);

// The page window's timer (any id): a pending tip is shown (without activation) and painted when
// the pointer is still over its control (the dropped list of a combo box) and the focus is on the
// control's page; either way the tip is no longer pending. Nothing without a pending tip.
void PageTipTimer(SettingsContext* context, HWND pageWindow);

// The window procedure of an information icon (a bitmap static beside a control, the control
// record its user data): the hand cursor over it, the mouse captured while over it, its focus
// frame, and a click or the space key shows why the control is disabled or locked in a message
// box captioned with the printer name. Everything else is the static class's own handling.
LRESULT InfoIconProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace gryn::ui
