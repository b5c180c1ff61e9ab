// The limits a numeric control of the pages allows in the display unit. A public header of its
// layer: the libraries and the host may include it.
#pragma once

#include <cstdint>

struct SettingsContext;
struct ControlRecord;

// The size limits that a custom-size control allows, in the display unit: the limits the custom
// paper size module gives for the control (FeatureEvent::kCustomSizeLimits) converted as they are;
// else the minimum and maximum of the Numeric node of the control's model entry, rounded inwards
// as UserSizeLimits does. Answers 1 when both outputs were written; 0 (outputs unchanged) when
// neither applies or for a null argument.
int NodeSizeLimits(SettingsContext* context, const ControlRecord* control, std::int32_t* minimum,
                   std::int32_t* maximum);
