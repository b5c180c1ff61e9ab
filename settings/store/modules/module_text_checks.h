// The text-entry check module (row 9 of the feature-module table). Its engine side answers general
// questions of the engine (device information, locale paper, resolution list, the default of a
// refused value), copies the copy count into the separation-sheet cycle, marks the built-in
// controls that a UI-control plug-in replaces, and hands the sub-dialog events of a page to the
// colour-profile module.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/core/pages.h"
#include "settings/store/modules/module_control_state.h"

#include <cstdint>

// BUILT_IN_FUNC_COPYCOPIESTOSEPSHEETCYCLECOPIES.
constexpr std::uint16_t kCommandCopyCopiesToSeparationCycle = 901;

// Events of the module and their records. The answer slots of events 21, 30 and 54 are a 32-bit
// integer at the start of the sender's slot (the senders give zero-filled slots of 32 or 64 bits);
// event 32 has the record ResolutionEventRecord (settings/engine/public_devmode.h).

// Event 17: the user-interface library asks for the device information.
struct DeviceInfoEventRecord {
    std::uint64_t code;  // the query code of the sender (not read)
    std::int32_t answer; // the device query's result
};
// Events 34 and 35 (a page's sub-dialog cancelled or accepted) have the record PageEventRecord
// of the colour-profile module (settings/store/modules/module_color_profiles.h).
// Event 66: a control of a page being refreshed.
struct PageRefreshEventRecord {
    const PageRecord* page;      // null when no page is current
    ModuleControlState* control; // null for none
};
// Event 67: a public devmode about to be handed out.
struct DevmodeEventRecord {
    DEVMODEW* devmode; // null for none
};

// The page of the edit settings and the controls a UI-control plug-in replaces there.
constexpr std::int16_t kPageEdit = 1003; // VPD_IDD_EDIT

// OnCommand of the module: 901 runs CopyCopiesToSeparationSheetCycle and answers 1; 0 otherwise.
std::int32_t RunTextCheckCommand(SettingsContext* context, std::uint16_t command, void* data);
// When dmCopies (signed 16-bit) is above 0, vdmSeparationSheetCycle takes it; else nothing.
// Nothing for a null context.
void CopyCopiesToSeparationSheetCycle(SettingsContext* context);
// OnEvent of the module:
//  17: answer := the device query's result for the context's own settings (ObtainDeviceInfo; the
//      code the sender passes names no image of ours, so it is not taken as one);
//  21, 54: answer := 1 (54: the locale paper is the small size, Letter or A4);
//  30: answer := 0;
//  32: answer := the default of the field's UI entry (GetNodeDefaultValue), turned into a stored
//      value (MapOptionToValue) when the field has a value map and the entry's type has bit 0; a
//      record without field is left alone;
//  34, 35: the colour-profile module's RestoreRememberedCmmFields (34) or
//      ClearRememberedCmmFields (35) for the record's page (null without record);
//  66: on page 1003 with a control: when vdmFunc2SelectUICtrlCopyGuard is set, controls 2928,
//      2929, 2974, and when vdmFunc2SelectUICtrlWaterMark is set, controls 2088-2092, 2406, 2407
//      get their use bits 01 (out of use);
//  67: the devmode's dmFields gets DM_PAPERSIZE;
// each answers 1 (also with a null record, which then changes nothing). Every other event, and a
// null context: 0.
std::int32_t HandleTextCheckEvent(SettingsContext* context, FeatureEvent event, void* argument, void* data);

// Plugs the module into its row of the feature-module table (engine start-up).
void InstallTextCheckModule();
