// Lengths in the display unit of a context (vdmDspUnit: 0.1 mm while it is 0, else 0.01 inch)
// and 1200-dpi dots, and the record of the feature event that asks for a custom-size control's
// limits. A public header of its layer: the libraries and the host may include it.
#pragma once

#include "names/field_dictionary.h"

#include <cstdint>

struct SettingsContext;
struct ControlRecord;

// The context's display unit as a selector: 0.1 mm while vdmDspUnit (171) is 0, else 0.01 inch.
std::uint32_t DisplayUnitOf(const SettingsContext* context);
// 1200-dpi dots in the display unit (DotsToUnits). With a field id (not 0) the dots are the
// field's option (GetItemOption) and the argument is ignored. 0 for negative dots.
std::int32_t ToDisplayUnit(SettingsContext* context, FieldId fieldId, std::int32_t dots);
// A length in the display unit as 1200-dpi dots (UnitsToDotsEven); with a field id (not 0) the
// dots are also stored into the field (SetItemOption). 0 for a negative length (nothing stored).
std::int32_t FromDisplayUnit(SettingsContext* context, FieldId fieldId, std::int32_t length);

// The feature event that asks the custom paper size module for the 1200-dpi size limits of a
// control of the page the user-interface library shows; the module sets found to 1 when it
// filled maximum and minimum.
struct CustomSizeLimitsEvent {
    const ControlRecord* control;
    std::int64_t maximum;
    std::int64_t minimum;
    std::int64_t found;
};
static_assert(sizeof(CustomSizeLimitsEvent) == 32);
