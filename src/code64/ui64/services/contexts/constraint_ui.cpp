// The rule operations of the user-interface library.
#include "contexts/constraint_ui.h"

#include "names/field_dictionary.h"

namespace gryn::ui {

std::int32_t FocusRuleItem(const AlertActionRecord* choices, std::int16_t key, SettingsContext* context) {
    ChoiceEntryView entry{};
    if (!ReadChoiceEntry(FindChoiceEntry(choices, key), &entry)) {
        return 0;
    }
    // The keyboard focus belongs on the entry's dialog item of its page (entry.pageId,
    // entry.controlId) while that page has a window; the platform has no window system to move
    // it in yet, so the rule run is all that happens.
    return RunTransactList(entry.rules, context);
}

std::int32_t FocusRuleItemOfNode(const UiEntry*, const AlertActionRecord* choices, std::int16_t key,
                                 SettingsContext* context) {
    return FocusRuleItem(choices, key, context);
}

std::int32_t EvalEnableCondition(const ExclusiveRecord* header, std::uint16_t value,
                                 SettingsContext* context) {
    if (!header) {
        return 0;
    }
    if (value == 0) {
        return EvaluateConditionList(context, RuleHeaderCondition(context, header, RuleCondition::kEnable));
    }
    const ItemRecord* option = FindNodeOption(header, value);
    return option
               ? EvaluateConditionList(context, RuleOptionCondition(context, option, RuleCondition::kEnable))
               : 0;
}

std::int32_t EvalEnableConditionOfNode(const UiEntry* node, std::uint16_t value, SettingsContext* context) {
    return EvalEnableCondition(NodeRuleHeader(node), value, context);
}

void SetWorkField706To0(SettingsContext* context) {
    SetContextWorkByte(context, FieldId::vdmCallSrc, 0);
}
void SetWorkField708To0(SettingsContext* context) {
    SetContextWorkByte(context, FieldId::vdmBatchInst, 0);
}
void SetWorkField709To1(SettingsContext* context) {
    SetContextWorkByte(context, FieldId::vdmPrintLog, 1);
}
void SetWorkField711To1(SettingsContext* context) {
    SetContextWorkByte(context, FieldId::vdmNoPermission, 1);
}
void SetWorkField716To1(SettingsContext* context) {
    SetContextWorkByte(context, FieldId::vdmUserCodeGet, 1);
}
void SetWorkField718To1(SettingsContext* context) {
    SetContextWorkByte(context, FieldId::vdmPropertyType, 1);
}
void SetWorkField719To1(SettingsContext* context) {
    SetContextWorkByte(context, FieldId::vdmUserCodeDLL, 1);
}

} // namespace gryn::ui
