// What the owner-drawn list kinds share when they draw a line: the actions that draw, the state
// of the control, the line's text, filled backgrounds, labels, the focus frame and the list's
// background brush. Private to the kinds.
#pragma once

#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "ui/winpaint.h"
#include "ui/winuser.h"

#include <cstdint>
#include <string>

namespace gryn::ui {

// A WM_DRAWITEM for the control (its id), with the drawing's record; null for any other message
// or control.
const DRAWITEMSTRUCT* DrawItemFor(const ControlRecord* control, UINT message, LPARAM lParam);
// 1 when the action draws the line (ODA_DRAWENTIRE or ODA_SELECT).
bool DrawsLine(const DRAWITEMSTRUCT* item);
// 1 when the control's access state is set (disabled).
bool IsControlDisabled(const ControlRecord* control);
// The text of line n of the list box (LB_GETTEXT) or combo box (CB_GETLBTEXT); empty for a line
// that does not exist or whose text is longer than a control's text.
std::u16string ListLineText(HWND window, LRESULT line, bool combo);
// Fills the rectangle with the colour.
void FillColour(HDC dc, const RECT& rect, COLORREF colour);
// Draws the text as one line from x to the right edge of the rectangle, centred down, in the
// colour; the text colour is COLOR_MENUTEXT afterwards.
void DrawLineText(HDC dc, const std::u16string& text, const RECT& rect, LONG x, COLORREF colour);
// The focus frame of the line when the action or the state asks for it.
void DrawLineFocus(const DRAWITEMSTRUCT* item);
// The answer to WM_CTLCOLORLISTBOX for the control's own list (lParam its window): the face
// brush while the control is disabled, else the white brush, set as the page's message result; 1.
// 0 for another list.
std::int64_t AnswerListColour(SettingsContext* context, const PageRecord* page, const ControlRecord* control,
                              LPARAM lParam);

} // namespace gryn::ui
