// The font substitution module (row 6 of the feature-module table): keeps the control of the font
// substitution table disabled while the driver's fonts are not offered.
#pragma once

#include "settings/core/context.h"
#include "settings/core/pages.h"
#include "settings/store/modules/module_control_state.h"

#include <cstdint>

// The dialog control of the font substitution table and the page of the user TrueType fonts.
constexpr std::int16_t kControlFontSubstTable = 2384;
constexpr std::int16_t kPageUserTrueTypeFonts = 4004; // VPD_IDD_DIALOG_USER_TTF

// OnEvent of the module. Event 3 for control 2384 only: when work field 706 reads 0 or the page
// is 4004, the control's access bits become 01 (disabled) and the record's answer 1; the event is
// answered (1) for that control either way. Every other control, a record or control that is
// null, and every other event: 0 and nothing changes.
std::int32_t HandleFontSubstEvent(SettingsContext* context, FeatureEvent event, void* argument, void* data);

// Plugs the module into its row of the feature-module table (engine start-up).
void InstallFontSubstModule();
