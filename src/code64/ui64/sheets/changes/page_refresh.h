// The refresh of a page's controls after a change: visibility and access from the rules, the
// information icons of disabled and locked controls, each control's value, and the focus.
#pragma once

#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"

namespace gryn::ui {

// Brings the page's controls in line with the settings; full = 1 treats every field as changed.
void RefreshPageControls(SettingsContext* context, PageRecord* page, int full);

// 1 when the control shows a setting that the printer's administrator has locked: its field is an
// item of the lock table whose lock bit is set (in a model of setting locks). Such a control is
// disabled by the refresh and a value read from it is refused. The lock dialog and its status
// dialog (pages 4031, 4032) show the locks and are never locked; nor are plain texts and frames.
// 0 for a null context, page or control.
int IsControlSettingLocked(SettingsContext* context, const PageRecord* page, const ControlRecord* control);

} // namespace gryn::ui
