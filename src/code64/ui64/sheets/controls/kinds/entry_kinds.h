// The control kinds that edit a number or a text directly: text entries (kinds 61, 62), the
// numeric entry (63), spins (23, 81), horizontal scroll bars (82, and 84 painted by the pages),
// the track bar (85), and one step of an auto-repeat button.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/kind_descriptors.h"
#include "settings/core/public/page_records.h"
#include "ui/winuser.h"

#include <cstdint>

namespace gryn::ui {

// Flags of a control record used by these kinds: a text limit above 260 characters is cut to 260;
// a text entry keeps its leading and trailing spaces.
inline constexpr std::uint32_t kControlFlagCutTextLimit = 0x400000;
inline constexpr std::uint32_t kControlFlagKeepSpaces = 0x800000;

// The kind descriptors these kinds read: ScrollStepsDescriptor (type 3) and AutoRepeatDescriptor
// (type 5), settings/core/public/kind_descriptors.h.

// The number of a text with divisor places: the decimals d are how often the divisor divides by
// 10 while above 1 (100 gives 2; 1 or 0 gives none). Characters before the first digit are
// skipped, a '-' among them makes the number negative; the digits, then after the decimal
// separator (',' in a decimal-comma language of the context, else '.') at most d digits (more are
// dropped, not rounded), each missing place counted as 0; the rest of the text is ignored. A text
// without digits and a null text give 0. A number beyond 32 bits saturates at the 32-bit ends.
std::int32_t ParseFixedPointText(LPCWSTR text, std::int32_t divisor, const SettingsContext* context);

// Text entries (kinds 61, 62). Init sets the entry's limit (the String record's maximum
// characters, or what the field holds) and the password character of a password entry; 0. Show
// puts the field's text (a multi-line entry's "\n" as line breaks) into the window when it
// differs, nothing for a control with a type-4 descriptor; 0. Read: at EN_KILLFOCUS trims the
// spaces (unless the control keeps them) and writes the trimmed text, answers 0; at EN_CHANGE and
// EN_UPDATE writes the text (line breaks as "\n") when it differs from the field's and answers 1.
// A text that does not fit the field is refused: the field keeps its value and the last key is
// undone (a backspace posted to the entry); answers 0. Every handler answers 0 without a field.
std::int64_t InitTextEntry(SettingsContext* context, PageRecord* page, ControlRecord* control);
std::int64_t ShowTextEntry(SettingsContext* context, PageRecord* page, ControlRecord* control);
std::int64_t ReadTextEntry(SettingsContext* context, PageRecord* page, ControlRecord* control, WPARAM wParam,
                           LPARAM lParam);

// The numeric entry (kind 63). A length control (kControlFlagDisplayUnits) shows and reads its
// 1200-dpi field in the display unit (divisor 10 in millimetres, 100 in inches); another number
// with the Numeric record's divisor. Init sets the limit; 0. Show writes the field's value as text
// (with the record's unit string) unless the text shows it already; 0. Read, at EN_CHANGE: writes
// the typed number and answers 1 when it changed the field; a length that does not fit the field
// (negative, beyond its 16 bits or the 31-bit dot range) is undone by a posted backspace; another
// number saturates at the field's range. The message handler takes the text at WM_KILLFOCUS, runs
// the rules (ControlValueChanged) and marks the field changed; 0.
std::int64_t InitNumericEntry(SettingsContext* context, PageRecord* page, ControlRecord* control);
std::int64_t ShowNumericEntry(SettingsContext* context, PageRecord* page, ControlRecord* control);
std::int64_t ReadNumericEntry(SettingsContext* context, PageRecord* page, ControlRecord* control,
                              WPARAM wParam, LPARAM lParam);
std::int64_t NumericEntryMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                 UINT message, WPARAM wParam, LPARAM lParam);

// Spins (kinds 23, 81): a vertical bar beside a numeric entry. Init sets the range (the record's,
// a length's size limits, -100 to 100 without a record, or a feature module's) and shows the
// value; 0. Show puts the field's value (a length in the display unit) at the bar. The message
// handler steps the value at the bar's WM_VSCROLL within its range, writes it, repaints the buddy
// entry and tells the sheet of the change; 1, else 0.
std::int64_t InitSpin(SettingsContext* context, PageRecord* page, ControlRecord* control);
std::int64_t ShowSpinValue(SettingsContext* context, PageRecord* page, ControlRecord* control);
std::int64_t SpinMessage(SettingsContext* context, PageRecord* page, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM lParam);

// Horizontal scroll bars (kinds 82 and 84). Init sets the range (the record's, else 0 to 200) and
// for kind 84 takes the bar's visual style away; 1. Show puts the field's value at the bar (kind
// 84 mirrored when a feature module asks, and painted). The message handler steps the value at
// the bar's WM_HSCROLL within its range and writes it through the rules, then refreshes the page;
// 1, else 0. A kind-84 bar with a track bitmap answers WM_CTLCOLORSCROLLBAR for its own window
// (lParam) with the stock null brush in the page's message result, so that nothing is painted
// under its track; 1, else 0.
std::int64_t InitScrollBar(SettingsContext* context, PageRecord* page, ControlRecord* control);
std::int64_t ShowScrollBarValue(SettingsContext* context, PageRecord* page, ControlRecord* control);
std::int64_t ShowPaintedScrollBar(SettingsContext* context, PageRecord* page, ControlRecord* control);
std::int64_t ScrollBarMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                              UINT message, WPARAM wParam, LPARAM lParam);
// Paints a kind-84 bar on the page's drawing context: the arrow boxes with minus and plus (swapped
// when mirrored) and the thumb (pressed while the bar has the focus). Nothing for an empty range
// or a bar without window.
void PaintScrollBar(SettingsContext* context, PageRecord* page, ControlRecord* control, int mirrored);
// A left button press on a painted bar (kind 84) at the point in lParam: on an arrow box, a
// borderless pop-up window over that arrow (owned by the bar's page, shown without activation)
// painted as the pressed arrow with its minus or plus; the caller lets the bar track the mouse and
// destroys the window. Null for a press on the track, another kind, or a window that cannot be
// made.
HWND PressScrollBarArrow(SettingsContext* context, ControlRecord* control, LPARAM lParam);

// The track bar (kind 85). Init sets the range (the record's, else 0 to 200) and the position; 1.
// Show puts the field's value at the bar. The message handler writes the bar's position at its
// WM_HSCROLL; 1, else 0.
std::int64_t InitTrackBar(SettingsContext* context, PageRecord* page, ControlRecord* control);
std::int64_t ShowTrackBarValue(SettingsContext* context, PageRecord* page, ControlRecord* control);
std::int64_t TrackBarMessage(SettingsContext* context, PageRecord* page, ControlRecord* control, UINT message,
                             WPARAM wParam, LPARAM lParam);

// One step of an auto-repeat button (a type-5 descriptor): each target control of the page that
// has a field, a UI entry and a Numeric record moves by its step within the record's range,
// written through its item. Answers 1 (also for a button without targets).
std::int64_t AutoRepeatStep(SettingsContext* context, PageRecord* page, ControlRecord* button);

} // namespace gryn::ui
