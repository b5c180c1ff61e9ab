// The list and combo kinds of the pages' controls: list boxes (42), combo boxes (43), the
// owner-drawn image list (47), the combo box with icons (48), the check list (49) and the preset
// list (50). Their lines are the allowed options of the control's UI entry, each line's item data
// the option's value; a list shows the field's value by selecting the line of that value.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "ui/winuser.h"

#include <cstdint>

namespace gryn::ui {

// Control flag: an image list (kind 47) draws each line's bitmap instead of its text.
inline constexpr std::uint32_t kControlFlagImageList = 0x8000000u;

// --- List boxes (42), and the value and reading shared by kinds 47, 49 and 50.

// Empties the list box and lists the allowed options of the control's entry, their labels as the
// lines' texts and their values as the item data (an option whose line cannot be added is
// skipped). 0 without a window; 1 once filled (nothing listed for a control without an entry or
// options).
std::int64_t FillListBox(SettingsContext* context, PageRecord* page, ControlRecord* control);
// Selects the first line whose item data equals the field's value (32 bits compared) unless it is
// selected already; clears the selection when no line has it. 0 without a field or window, else 1.
std::int64_t ListShowValue(SettingsContext* context, PageRecord* page, ControlRecord* control);
// On a selection change (LBN_SELCHANGE in the high word of wParam): writes the selected line's
// item data into the field (SetItemFromControl) and answers 1. 0 without a field or window, with no
// line selected, for the value the field already holds, and for a pick the refusal rule refuses
// (the line of the current value is then selected again).
std::int64_t ReadListSelection(SettingsContext* context, PageRecord* page, ControlRecord* control,
                               WPARAM wParam, LPARAM lParam);

// --- Combo boxes (43, 48).

// Empties the combo box, lists the entry's allowed options as FillListBox does, then shows the
// field's value (ComboShowValue). 0 without a window, else 1.
std::int64_t FillComboBox(SettingsContext* context, PageRecord* page, ControlRecord* control);
// Selects the first line whose item data equals the field's value; the value of a 16-bit field
// (value types 2 and 5) is compared by its low 16 bits taken unsigned, other values by 32 bits.
// No matching line clears the selection. 0 without a field or window, else 1.
std::int64_t ComboShowValue(SettingsContext* context, PageRecord* page, ControlRecord* control);
// The show of kind 48: only while the field's change bits are set, selects the first matching line
// (compared as ComboShowValue does) unless it is selected; no matching line leaves the selection.
// 0 without a field or window, else 1.
std::int64_t ShowChangedComboValue(SettingsContext* context, PageRecord* page, ControlRecord* control);
// On a selection change (CBN_SELCHANGE) of a combo whose page is the context's current page:
// a refused pick selects the current value's line again; the value the field holds runs the
// entry's rules again (ControlValueChanged without a value); another value is written
// (SetItemFromControl). 1 whenever a line was selected; 0 otherwise, without a field or window,
// and on another page.
std::int64_t ReadComboSelection(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                WPARAM wParam, LPARAM lParam);

// --- Owner-drawn lists (47, 48, 49).

// Empties the list box and adds one empty line per allowed option with the option's value as its
// item data, then shows the field's value (ListShowValue). 0 without a window, else 1.
std::int64_t FillOwnerList(SettingsContext* context, PageRecord* page, ControlRecord* control);
// The image list's drawing (WM_DRAWITEM: its line on the background of its state, its label or,
// for an image list, its bitmap; the focus frame) and its colour (WM_CTLCOLORLISTBOX: the face
// brush while disabled, else the white brush, as the page's message result). 1 when handled.
std::int64_t ImageListMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                              UINT message, WPARAM wParam, LPARAM lParam);
// The drawing of a line of the combo box with icons (WM_DRAWITEM): its background and label, the
// label moved right of the option's icon place when the option has an icon or is refusable. 1 for
// a line drawn; 0 for other messages (WM_MEASUREITEM included).
std::int64_t DrawIconComboItem(SettingsContext* context, PageRecord* page, ControlRecord* control,
                               UINT message, WPARAM wParam, LPARAM lParam);
// The check list: line n switches the on/off field whose id is word n of the control's descriptor.
// WM_DRAWITEM draws the line's box and label (1); a space or a left button release switches the
// selected line's field while the control is enabled and tells the sheet that the page changed,
// also when no line is selected (0, so that the list box's own handling follows);
// WM_CTLCOLORLISTBOX answers the brush of its state (1).
std::int64_t CheckListMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                              UINT message, WPARAM wParam, LPARAM lParam);

// --- The preset list (50).

// Empties the list and adds, while it holds fewer lines than the stored presets, each allowed
// option's label (at most 31 characters: the preset's key) with the option's value as item data;
// then shows the field's value. 0 without a window, else 1.
std::int64_t FillPresetList(SettingsContext* context, PageRecord* page, ControlRecord* control);
// On a selection change: loads the preset of the selected line into the settings and writes the
// line's value into the field, then runs the entry's rules. A refused change puts the settings
// back, beeps and loads the preset of line 0 instead. The page is refreshed; 1. 0 without a field
// or window, with no line selected, or for a line whose key is too long to be one.
std::int64_t ReadPresetList(SettingsContext* context, PageRecord* page, ControlRecord* control, WPARAM wParam,
                            LPARAM lParam);
// The drawing of a preset line (WM_DRAWITEM): inside an undo frame the line's preset is loaded
// (the selected line keeps the sheet's paper source, media type, output tray and colour) and its
// name is drawn in a strip at the bottom of the line; the settings are put back. 1 when handled.
std::int64_t PresetListMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                               UINT message, WPARAM wParam, LPARAM lParam);

} // namespace gryn::ui
