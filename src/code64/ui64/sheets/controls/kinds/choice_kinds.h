// The choice kinds that show a value or take a click: value texts, clickable labels, option
// icons, check boxes and radio buttons, and the control under a point of a page.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "ui/winuser.h"

#include <cstdint>
#include <string>

namespace gryn::ui {

// Show handler of the value texts (static texts, group boxes, push buttons): each allowed option
// of the control's UI entry names a string that is taken as a format of the field's current value;
// the last such string that is not empty becomes the window text (at most 1025 characters). A
// control without a field, UI entry or options keeps its text. Answers 1 when the text was set.
std::int64_t ShowValueText(SettingsContext* context, PageRecord* page, ControlRecord* control);

// The text of a value-text format for the value: each integer conversion (%d, %i, %u, %x, %X, %o
// with flags, width and precision) takes the value, "%%" is one '%'; any other conversion (a
// text, a pointer, a stored count) is kept as it stands, since the format is outside text that
// names no other argument. Cut to 1024 characters.
std::u16string FormatValueText(const char16_t* format, std::int32_t value);

// Show handler of clickable labels and pictures: invalidates the control's window without
// erasing, so that its own painting shows the value. Answers 1 when a window was invalidated.
std::int64_t InvalidateControl(SettingsContext* context, PageRecord* page, ControlRecord* control);

// Show handler of option icons: chooses the options whose icons stand at the control's top-left
// corner (for a single choice without a linked control only the current value's, else every
// allowed option; a single choice stops at its first). The window system keeps no icons, so none
// is drawn. Answers the number of options chosen; 0 without a UI entry.
std::int64_t ShowOptionIcon(SettingsContext* context, PageRecord* page, ControlRecord* control);

// Check box: the advance handler writes the negation of the field's value through the value
// change (SetItemFromControl), answering 1; the show handler checks the button by the field's
// value; the read handler writes the negation when the button's check and the field disagree
// (answers 1), else answers 0. Each answers 0 without a field or (show, read) a window.
std::int64_t ToggleCheckBox(SettingsContext* context, PageRecord* page, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam);
std::int64_t ShowCheckBox(SettingsContext* context, PageRecord* page, ControlRecord* control);
std::int64_t ReadCheckBox(SettingsContext* context, PageRecord* page, ControlRecord* control, WPARAM wParam,
                          LPARAM lParam);

// Radio button, whose value is its own dialog control id: the advance handler writes the id
// (answers 1); the show handler checks the button exactly when the field's value (16 bits) is the
// id; the read handler writes the id when the button's check and the field disagree (answers 1),
// else 0. Each answers 0 without a field or (show, read) a window.
std::int64_t SelectRadio(SettingsContext* context, PageRecord* page, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM lParam);
std::int64_t ShowRadio(SettingsContext* context, PageRecord* page, ControlRecord* control);
std::int64_t ReadRadio(SettingsContext* context, PageRecord* page, ControlRecord* control, WPARAM wParam,
                       LPARAM lParam);

// The control of the page under the screen point: from the last control to the first, the first
// shown one (visibility state 0) with a window whose rectangle holds the point (left and top
// inclusive, right and bottom exclusive). Null when none does or for a null page.
ControlRecord* ControlAtPoint(PageRecord* page, int x, int y);

} // namespace gryn::ui
