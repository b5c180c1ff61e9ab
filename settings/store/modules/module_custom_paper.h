// The custom paper size module (row 3 of the feature-module table): the custom length and width
// moved between the custom-size dialogs' controls, the inch fields vdmPaperINCHLength and
// vdmPaperINCHWidth and the public devmode, clamped to the limits of the tray and orientation
// the dialog edits.
//
// The inch fields are used while the custom paper size is entered in 0.01 inch (the guard of the
// value events, IsMetricCustomPaper and wdmInputFreeSizeType 1); they then hold the lengths the
// dialog shows, and the devmode carries them as 0.1 mm.
#pragma once

#include "settings/core/context.h"
#include "settings/core/pages.h"

#include <cstdint>

struct UiEntry;

// Pages of the custom-size dialogs.
constexpr std::int16_t kPageUserSizeDialog = 1017;   // VPD_IDD_DIALOG_FREESIZE
constexpr std::int16_t kPageCustomSizeDialog = 1041; // VPD_IDD_DIALOG_FREESIZE_INPUT

// Record of events 38, 39, 40 and 43: a control of the dialog and a length in the display unit.
struct CustomSizeValueEvent {
    const ControlRecord* control;
    std::int64_t value;
};
// Record of events 41 and 55: a control and a length in 1200-dpi dots.
struct CustomSizeDotsEvent {
    const ControlRecord* control;
    std::int32_t dots;
};
// Record of event 47: the page where a choice changed and the rule node of that choice (either
// may be null).
struct CustomSizeRuleEvent {
    const PageRecord* page;
    const UiEntry* node;
};
// Record of event 51: a control, and the answer the module sets to 1 for the controls that show
// a length or width with limits.
struct CustomSizeControlQuery {
    const ControlRecord* control;
    std::int64_t answer;
};

// The module's event handler (OnEvent of row 3). Answers 1 for events 38-47, 51 and 55 and 0 for
// every other code, and 0 for a null context or a missing record of an event that needs one
// (nothing changes then). The value events 38-43 and 55, and 44 and 45, change the settings only
// under the guard; 46, 47 and 51 always work.
std::int32_t HandleCustomPaperEvent(SettingsContext* context, FeatureEvent event, void* argument, void* data);

// 1 while the custom paper size is entered in 0.01 inch: the display unit is inch (vdmDspUnit not
// 0) and dmPaperSize is 256. 0 otherwise and for a null context.
int IsMetricCustomPaper(SettingsContext* context);

// Brings the inch fields in line with the custom paper size fields 340 and 341: each converted to
// the display unit and, when page 1041 has a usable length and width control, clamped to the
// limits NodeSizeLimits gives for them (a device length outside the control's value range is
// not clamped on that side). A field is written only when its value changes. Nothing when page
// 1041 or a usable control of either group is missing, or for a null context.
void ClampCustomSizeInches(SettingsContext* context);

// The first usable value control of a group of the page (lengthGroup non-zero: 2682, 2683, 2684;
// else 2689, 2690, 2691); null when all three are unusable or the page is null. The control
// belongs to the page.
const ControlRecord* FindCustomSizeLimitOption(SettingsContext* context, PageRecord* page, int lengthGroup);
// True when the page (null: none) has no control of that id or the control's visibility state
// (state bits 0-1) is not 0.
bool IsLimitControlUnusable(SettingsContext* context, PageRecord* page, std::int16_t controlId);

// The 1200-dpi limits of a custom-size control of the page the user-interface library shows: the
// tray and orientation the page edits (page 1017 the user size, page 1041 the custom paper or
// print size) and the control's group (length or width) select them through GetCustomSizeLimits.
// 1 with both outputs written; 0 (nothing written) when no page or another page is current, the
// control is not a length or width control, no limit row applies, or an argument is null.
int GetPageCustomSizeLimits(SettingsContext* context, const ControlRecord* control, std::int32_t* maximum,
                            std::int32_t* minimum);

// Plugs the module into row 3 of the feature-module table. Run at process attach.
void InstallCustomPaperModule();
