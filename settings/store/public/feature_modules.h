// The feature-module table of the settings engine as the libraries reach it: its rows, the
// plugging of a module's handlers into its row, and the do-nothing handlers a row answers with
// while its module is not plugged in. A public header of its layer: the libraries may include it.
#pragma once

#include "settings/core/public/feature_rows.h"

#include <cstdint>

// The library's table; *count (when given) receives kFeatureModuleCount. Never null; the rows
// belong to the library and change only through SetFeatureModuleHandlers.
const FeatureModule* GetFeatureModules(std::int32_t* count);
// The module name of a row ("presets", ...); null for a row outside 0-9.
const char* FeatureModuleName(int row);

// Plugs a module into its row: the row's command, message and event handlers become the given
// ones; a null handler puts the row's do-nothing handler back. Contexts built afterwards use the
// new handlers (a hook list keeps the handlers it copied). Not locked: called at process attach,
// before any context is built. Answers 1, or 0 (nothing changed) for a row outside 0-9.
int SetFeatureModuleHandlers(int row, FeatureCommandHandler onCommand, FeatureMessageHandler onMessage,
                             FeatureEventHandler onEvent);
// Puts the do-nothing handlers back into every row (the table as the library ships it).
void ResetFeatureModuleHandlers();

// The do-nothing handlers: each ignores its arguments and answers 0, so a broadcast walks on.
// The forms with a 2 are the same handlers under a second name, the one the table gives a row
// whose module keeps that handler empty for good (the custom paper size's commands, the option
// icons' and the settings summary's events); every other row starts with the first forms.
std::int32_t IgnoreModuleCommand(SettingsContext* context, std::uint16_t command, void* data);
std::int32_t IgnoreModuleCommand2(SettingsContext* context, std::uint16_t command, void* data);
std::int32_t IgnoreModuleEvent(SettingsContext* context, FeatureEvent event, void* argument, void* data);
std::int32_t IgnoreModuleEvent2(SettingsContext* context, FeatureEvent event, void* argument, void* data);
std::int64_t IgnoreModuleMessage(SettingsContext* context, const PageRecord* page,
                                 const ControlRecord* control, std::uint32_t message, std::uint64_t wparam,
                                 std::int64_t lparam, void* data);
