// The states of the sheets' controls from the model's rules.
#include "contexts/control_states.h"

#include "names/field_dictionary.h"

namespace gryn::ui {

namespace {

// The value that is always reported disabled.
constexpr std::uint16_t kAlwaysDisabledValue = 2478;
// The groups of the control's state word this file keeps: bits 0-1 the disabled state last
// shown, bits 2-3 the hidden state last shown.
constexpr std::uint16_t kDisabledBits = 0x3;
constexpr int kHiddenShift = 2;
constexpr std::uint16_t kHiddenBits = 0x3 << kHiddenShift;
// The user paper and the inch display unit.
constexpr std::uint64_t kUserPaper = 256;
constexpr std::uint64_t kInchUnit = 0;
// Cells of a condition program: a field read, and the end operator.
constexpr std::int16_t kCellField = 1;
constexpr std::int16_t kCellOperator = 3;
constexpr std::int16_t kOperatorEnd = 10;

bool IsListKind(const UiEntry* node) {
    const std::uint16_t kind = NodeKindWord(node) & 0xFF;
    return kind == kEngineNodeKindPickOne || kind == kEngineNodeKindPickMany;
}

// The control's current value: the option of its field, 16 bits.
std::uint16_t ControlValue(const SettingsContext* context, const ControlView& view) {
    return view.field ? static_cast<std::uint16_t>(GetFieldOption(context, view.field)) : 0;
}

// 1 when the node's program of the kind, or that of one of its options in list order, reads a
// changed field.
int RulesUseChangedField(const SettingsContext* context, const UiEntry* node, RuleCondition which) {
    const ExclusiveRecord* header = NodeRuleHeader(node);
    if (!header) {
        return 0;
    }
    if (ConditionUsesChangedField(context, RuleHeaderCondition(context, header, which))) {
        return 1;
    }
    for (const ItemRecord* option = RuleHeaderOptions(header); option; option = NextRuleOption(option)) {
        if (ConditionUsesChangedField(context, RuleOptionCondition(context, option, which))) {
            return 1;
        }
    }
    return 0;
}

} // namespace

std::uint16_t NodeValue(const UiEntry* node, const void* option, const ItemRecord** rules) {
    std::uint16_t value = 0;
    const std::uint16_t kind = NodeKindWord(node) & 0xFF;
    if (option && (kind == kEngineNodeKindPickOne || kind == kEngineNodeKindPickMany)) {
        value = static_cast<std::uint16_t>(NodeOptionValue(static_cast<const UiOption*>(option)));
    } else if (option && kind == kEngineNodeKindText) {
        value = *static_cast<const std::uint16_t*>(option);
    }
    if (rules) {
        const ItemRecord* list = RuleHeaderOptions(NodeRuleHeader(node));
        *rules = value != 0 ? list : nullptr;
    }
    return value;
}

int IsNodeValueAllowed(SettingsContext* context, const UiEntry* node, std::uint16_t value) {
    if (!node) {
        return 0;
    }
    if (value == kAlwaysDisabledValue || IsOptionDisabled(node, 0, context)) {
        return 1;
    }
    return IsListKind(node) && IsOptionDisabled(node, value, context) ? 1 : 0;
}

int UpdateControlAccess(SettingsContext* context, PageRecord* page, ControlRecord* control) {
    ControlView view{};
    if (!ReadControlRecord(control, &view)) {
        return 0;
    }
    int state = (view.state & kHiddenBits) >> kHiddenShift;
    if (SendControlAccessEvent(context, page, control)) {
        ReadControlRecord(control, &view);
        state = (view.state & kHiddenBits) >> kHiddenShift;
    } else if (view.node) {
        state = IsOptionHidden(view.node, 0, context);
        if (state == 0 && IsListKind(view.node)) {
            state = IsOptionHidden(view.node, ControlValue(context, view), context);
        }
    }
    const auto hidden = static_cast<std::uint16_t>((state & 0x3) << kHiddenShift);
    SetControlState(control, static_cast<std::uint16_t>((view.state & ~kHiddenBits) | hidden));
    return state;
}

int ConditionUsesChangedField(const SettingsContext* context, ConditionProgram program) {
    std::int16_t kind = 0;
    std::int16_t value = 0;
    for (std::uint32_t i = 0; ReadConditionCell(program, i, &kind, &value); ++i) {
        if (kind == kOperatorEnd || (kind == kCellOperator && value == kOperatorEnd)) {
            return 0;
        }
        if (kind == kCellField &&
            IsFieldChangedForRefresh(context, FieldIdOf(static_cast<std::uint16_t>(value)))) {
            return 1;
        }
    }
    return 0;
}

int ControlNeedsRefresh(SettingsContext* context, PageRecord* page, ControlRecord* control) {
    ControlView view{};
    if (!ReadControlRecord(control, &view)) {
        return 0;
    }
    const int stored = (view.state & kHiddenBits) >> kHiddenShift;
    // The recomputation stores the new state; the answer compares it with the one shown.
    if (UpdateControlAccess(context, page, control) != stored) {
        return 1;
    }
    return view.node ? RulesUseChangedField(context, view.node, RuleCondition::kHidden) : 0;
}

int RefreshControlValueAccess(SettingsContext* context, ControlRecord* control) {
    ControlView view{};
    if (!ReadControlRecord(control, &view)) {
        return 0;
    }
    if (IsNodeValueAllowed(context, view.node, ControlValue(context, view)) != (view.state & kDisabledBits)) {
        return 1;
    }
    return view.node ? RulesUseChangedField(context, view.node, RuleCondition::kDisabled) : 0;
}

int IsUserPaperSelected(SettingsContext* context) {
    return GetItemValue(context, FieldId::vdmDspUnit, nullptr) == kInchUnit &&
                   GetItemValue(context, FieldId::dmPaperSize, nullptr) == kUserPaper
               ? 1
               : 0;
}

} // namespace gryn::ui
