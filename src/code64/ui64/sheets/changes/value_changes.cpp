#include "sheets/changes/value_changes.h"

#include "contexts/field_access.h"

namespace gryn::ui {

// The first form of the change path: the value is written, no rule is asked yet.
std::int64_t SetItemFromControl(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                std::uint32_t value) {
    return ControlValueChanged(context, page, control, value, 1);
}

std::int64_t ControlValueChanged(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                 std::uint32_t value, int set) {
    if (!page || !control) {
        return 0;
    }
    if (set == 1) {
        FieldSetByItem(context, control, value);
    }
    return 0;
}

int ShowRuleAlert(SettingsContext*, const AlertRecord*, HWND) {
    return 0;
}

int EvaluateChoiceRules(SettingsContext*, PageRecord*, const UiEntry*) {
    return 0;
}

int ApplyDependentRules(SettingsContext*, PageRecord*, const UiEntry*, std::uint16_t) {
    return 0;
}

int AnyFieldChanged(const SettingsContext*) {
    return 0;
}

int ClearItemChangeBits(SettingsContext*) {
    return 0;
}

} // namespace gryn::ui
