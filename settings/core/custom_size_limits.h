// The smallest and largest length and width of a custom paper size that a tray and orientation
// accept, in 1200-dpi dots, rounded to lengths the display unit can show.
#pragma once

#include "settings/core/context.h"
#include "settings/core/static_tables.h"

#include <cstdint>

// The limits of the first row of the size-limit table (the model's own, else the default table)
// whose tray and orientation are the given ones and whose platform is both or the running one:
// of the length when lengthFlag is non-zero, else of the width, for the display unit (inch or
// metric). The maximum is rounded down and the minimum up to lengths the display unit shows. 1
// with both outputs written; 0 when no row applies, for a null context or null outputs (nothing
// written).
int GetCustomSizeLimits(SettingsContext* context, std::int32_t tray, std::int32_t orientation,
                        std::int32_t* maximum, std::int32_t* minimum, int lengthFlag);
// The size-limit table of the context's model: the first per-model table whose mask has bit i - 1
// for the context's driver name at place i (1 or more) of the driver's model list; null for the
// first place, a name not in the list, a null context or an empty list of tables. Static.
const SizeLimitRow* FindModelSizeLimitTable(SettingsContext* context);
