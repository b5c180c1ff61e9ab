// Field value validators of the engine: the forms that repair a refused field on the spot and
// the validators of the public devmode members with their built-in fallback ranges, over the
// model's value checks (model/value_checks.h).
//
// The validators keep no state and allocate nothing. A null context answers as a field that does
// not exist (2 from the field validators, the built-in range from the member validators).
#pragma once

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/value_predicates.h"
#include "settings/model/value_checks.h"

#include <cstdint>

// Model code c with kPresetCodeBase <= c <= kPresetCodeBase + 15 stands for preset c - 119; the
// code kPresetCodeBase - 1 for preset 255.
constexpr std::uint16_t kPresetCodeBase = 119;

// --- Repairing field validators (field id, value, context).
// IsFieldValueAllowed; a refused value is repaired (vdmPresetNo's preset rule, the kept disabled
// value of merge flag 0x80000, the scale clamp of merge flag 0x40000000, else the model default)
// and 1 is answered.
int CheckFieldValueEx(FieldId fieldId, std::uint32_t value, SettingsContext* context);
// IsFieldValueInRange; for a refused value of a pick field with a value map, whether the map
// knows the value (nothing changed); else the field is repaired (preset rule or model default)
// and 1 is answered.
int CheckFieldValueRangeEx(FieldId fieldId, std::uint32_t value, SettingsContext* context);

// For vdmScaleH (89) and vdmScaleV (90) under a Numeric entry with a range: a value below the
// minimum takes the minimum, one above the maximum the maximum (signed 32-bit comparisons), one
// inside the range the model default; any other field takes its model default. Nothing for a
// null descriptor.
void ClampScaleOrResetDefault(SettingsContext* context, FieldDescriptor* d, FieldId fieldId,
                              std::uint32_t value);
// 1 for a member without a validator.
int IsPublicMemberOffered(FieldId fieldId, std::uint32_t value, SettingsContext* context);
// --- Member validators of the public devmode (value, context): 1 valid, 0 not. The model decides
// when it describes the member; otherwise the built-in range does.

int IsDefaultSourceValid(std::int16_t value, SettingsContext* context);
// The only member validator on the repairing range form: a refused orientation of a pick entry
// with a value map counts as valid when the map knows it; under another entry dmOrientation is
// reset to its model default and 1 is answered.
int IsOrientationValid(std::int16_t value, SettingsContext* context);
int IsPrintQualityValid(std::int16_t value, SettingsContext* context);
int IsDuplexValid(std::int16_t value, SettingsContext* context);
int IsColorValid(std::int16_t value, SettingsContext* context);
int IsTTOptionValid(std::int16_t value, SettingsContext* context);
int IsICMMethodValid(std::uint32_t value, SettingsContext* context);
int IsICMIntentValid(std::uint32_t value, SettingsContext* context);
int IsMediaTypeValid(std::uint32_t value, SettingsContext* context);
int IsDitherTypeValid(std::uint32_t value, SettingsContext* context);
