// The refresh of a page's controls after a change: visibility and access from the rules, the
// information icons of disabled and locked controls, each control's value, and the focus.
#pragma once

#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"

namespace gryn::ui {

// Brings the page's controls in line with the settings; full = 1 treats every field as changed.
void RefreshPageControls(SettingsContext* context, PageRecord* page, int full);

} // namespace gryn::ui
