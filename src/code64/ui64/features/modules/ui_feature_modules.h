// The user-interface library's feature-module table: the ten rows of the settings engine's table
// in the same order, with the handlers of the library's feature pages in place of the engine's
// do-nothing message handlers. The page engine offers every page and control message to the
// rows first, sends them commands by built-in function id and broadcasts numbered events.
#pragma once

#include "settings/core/public/feature_rows.h"

#include <cstdint>

namespace gryn::ui {

// One row of the library's own handlers: a null handler keeps the engine's handler of that row
// (its own module's, or the do-nothing one while no page of the module is built).
struct UiFeatureModuleRow {
    FeatureModuleRow row;
    FeatureCommandHandler onCommand;
    FeatureMessageHandler onMessage;
    FeatureEventHandler onEvent;
};

// The library's rows, one per module in table order (kFeatureModuleCount of them).
const UiFeatureModuleRow* UiFeatureModuleRows(std::int32_t* count);

// The ten rows as the library's contexts take them: the engine's rows with the library's own
// handlers put in. *count (when given) receives kFeatureModuleCount. Never null.
const FeatureModule* GetUiFeatureModules(std::int32_t* count);

// Plugs the library's handlers into the engine's table, so that every context built afterwards
// reaches them. Called at process attach after the engine's own modules are in.
void InstallUiFeatureModules();

} // namespace gryn::ui
