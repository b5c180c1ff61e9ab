// The computed rule fields that belong to the feature modules (wdmJudgeHookUcf00-915, ids
// 1260-1419), read by the rule evaluator.
#pragma once

#include "settings/core/context.h"
#include "names/field_dictionary.h"

#include <cstdint>

// The blocks of the computed fields that have a module's answer.
constexpr FieldId kFirstJudgeHookField = FieldId::wdmJudgeHookUcf00;
constexpr FieldId kLastJudgeHookField = FieldId::wdmJudgeHookUcf915;
constexpr FieldId kFirstColorProfileJudgeField = FieldId::wdmJudgeHookUcf20; // wdmJudgeHookUcf20
constexpr FieldId kLastColorProfileJudgeField = FieldId::wdmJudgeHookUcf215; // wdmJudgeHookUcf215
constexpr FieldId kFirstCopiesJudgeField = FieldId::wdmJudgeHookUcf90;       // wdmJudgeHookUcf90
constexpr FieldId kLastCopiesJudgeField = FieldId::wdmJudgeHookUcf915;       // wdmJudgeHookUcf915

// The value of a computed field of a module's block.
using JudgeFieldHandler = std::int32_t (*)(SettingsContext* context, FieldId fieldId);

// The value of computed field 1260-1419: 1292-1307 from the colour-profile module's handler,
// 1404-1419 from ComputeCopiesJudgeField; 0 for every other id (the rest of the block included)
// and for a null context.
std::int32_t ComputeJudgeHookUcf(SettingsContext* context, FieldId fieldId);
// 1404: 1 when dmCopies is below vdmSeparationSheetCycle (both read as signed 16-bit values),
// else 0; 0 for every other id.
std::int32_t ComputeCopiesJudgeField(SettingsContext* context, FieldId fieldId);
// Plugs the colour-profile module's computed fields (1292-1307) in; null puts back the answer
// without the module (0 for every id). Not locked: called at process attach.
void SetColorProfileJudgeField(JudgeFieldHandler handler);
