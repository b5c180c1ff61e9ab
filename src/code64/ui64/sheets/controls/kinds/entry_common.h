// What the entry and slider kinds share: lengths in the display unit, numbers kept within their
// field's range, and the control's shown and enabled states.
#pragma once

#include "sheets/controls/kind_dispatch.h"

#include "settings/engine/ui.h"

#include <algorithm>
#include <cstdint>

namespace gryn::ui::entry {

// 1 when the control shows a length kept in 1200-dpi dots in the display unit.
inline bool IsLength(const ControlRecord* control) {
    return (control->flags & kControlFlagDisplayUnits) != 0;
}

// The divisor of a length in the display unit: 10 (0.1 mm) while vdmDspUnit is 0, else 100.
inline std::int32_t DisplayDivisor(const SettingsContext* context) {
    return GetItemValue(context, FieldId::vdmDspUnit) == 0 ? 10 : 100;
}

// The range a number field of the value type holds (types 1-6); the 32-bit range otherwise.
inline void FieldRange(std::uint32_t type, std::int64_t* low, std::int64_t* high) {
    switch (type) {
    case 1:
        *low = -128;
        *high = 127;
        return;
    case 2:
        *low = -32768;
        *high = 32767;
        return;
    case 4:
        *low = 0;
        *high = 255;
        return;
    case 5:
        *low = 0;
        *high = 65535;
        return;
    default:
        *low = INT32_MIN;
        *high = INT32_MAX;
        return;
    }
}

// The value kept within the range of the field, so that a write never wraps it into another.
inline std::int32_t SaturateToField(const FieldDescriptor* field, std::int64_t value) {
    std::int64_t low = 0;
    std::int64_t high = 0;
    FieldRange(FieldValueType(field), &low, &high);
    return static_cast<std::int32_t>(std::clamp(value, low, high));
}

// The field's current value as a signed number.
inline std::int32_t FieldValueNumber(const SettingsContext* context, const FieldDescriptor* field) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetFieldOption(context, field)));
}

// Writes a number into the field, kept within its range.
inline void WriteFieldNumber(SettingsContext* context, FieldDescriptor* field, std::int64_t value) {
    SetFieldOption(context, field, static_cast<std::uint32_t>(SaturateToField(field, value)));
}

// The field's value in the display unit (its 1200-dpi dots converted).
inline std::int32_t FieldInDisplayUnit(SettingsContext* context, const FieldDescriptor* field) {
    return ToDisplayUnit(context, DescriptorFieldId(field), 0);
}

inline bool IsShown(const ControlRecord* control) {
    return (control->state & kVisibilityBits) == 0;
}
inline bool IsDisabled(const ControlRecord* control) {
    return (control->state & kAccessBits) != 0;
}

} // namespace gryn::ui::entry
