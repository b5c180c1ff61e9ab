// The feature-module table of the settings engine: the ten modules that take part in the work of a
// settings context (presets, stamps, colour profiles, custom paper size, chapters, option icons,
// font substitution, settings summary, setting locks, text-entry checks), their handlers and the
// do-nothing handlers a row answers with while its module is not plugged in.
//
// Each context gets its own copy of the table (its hook list, settings/core/hook_list.h) with a
// private data block per module. A module is plugged into its row at start-up with
// SetFeatureModuleHandlers; contexts built afterwards call its handlers.
#pragma once

#include "settings/core/context.h"
#include "settings/core/feature_module.h"
#include "settings/store/public/feature_modules.h"

#include <cstdint>
