// TEMPORARY: declarations of the validator and field-default operations that the devmode code
// calls, until validators.h and field_defaults.h are part of this build. Delete with
// devmode_stubs_tmp.cpp and include those two headers instead.
#pragma once

#include "settings/core/context.h"

#include <cstdint>

// 1 when the paper id is one of the user paper size table (384-393, 256, 448), else 0.
int IsFormIndexKnown(std::int16_t value, const SettingsContext* context = nullptr);
// Runs the handlers of the field default table (mode 1 defaulting, 2 validation).
void ItemFixupWalk(SettingsImage* image, SettingsContext* context, std::int32_t mode);
