// The feature modules' computed rule fields.
#include "settings/store/modules/judge_hook_fields.h"

#include "settings/core/field_dictionary.h"
#include "names/field_dictionary.h"

namespace {

std::int32_t NoColorProfileField(SettingsContext*, FieldId) {
    return 0;
}

JudgeFieldHandler g_colorProfileField = NoColorProfileField;

} // namespace

std::int32_t ComputeJudgeHookUcf(SettingsContext* context, FieldId fieldId) {
    if (!context) {
        return 0;
    }
    // Both ends belong to the block: 1292 and 1307 go to the handler, 1308 does not.
    if (fieldId >= kFirstColorProfileJudgeField && fieldId <= kLastColorProfileJudgeField) {
        return g_colorProfileField(context, fieldId);
    }
    if (fieldId >= kFirstCopiesJudgeField && fieldId <= kLastCopiesJudgeField) {
        return ComputeCopiesJudgeField(context, fieldId);
    }
    return 0;
}

std::int32_t ComputeCopiesJudgeField(SettingsContext* context, FieldId fieldId) {
    if (fieldId != kFirstCopiesJudgeField) {
        return 0;
    }
    const auto copies = static_cast<std::int16_t>(GetItemValue(context, FieldId::dmCopies));
    const auto cycle = static_cast<std::int16_t>(GetItemValue(context, FieldId::vdmSeparationSheetCycle));
    // Strictly below: 4 copies with a cycle of 5 give 1, 5 copies give 0. Because of the 16-bit
    // reading, a stored 65535 counts as -1.
    return copies < cycle ? 1 : 0;
}

void SetColorProfileJudgeField(JudgeFieldHandler handler) {
    g_colorProfileField = handler ? handler : NoColorProfileField;
}
