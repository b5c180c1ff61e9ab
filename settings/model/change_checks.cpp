// The checks a change of a setting goes through: a value against the field's UI entry, its rules,
// the guards of the function switches, the colour-matching pass-through values and the N-up kind.
#include "settings/core/field_dictionary.h"
#include "settings/model/value_checks.h"
#include "settings/model/change_propagation.h"
#include "settings/model/rule_eval.h"
#include "names/field_dictionary.h"

namespace {

// Values every check lets through: colour-matching modes handed to the colour system, the colour
// mode "by the application" and the user macro "none".
constexpr std::uint32_t kFirstPassThroughMatching = 200;
constexpr std::uint32_t kLastPassThroughMatching = 215;
constexpr std::uint32_t kColorModePassThrough = 255;
constexpr std::uint32_t kUserMacroPassThrough = 160;

constexpr int kAllowed = 1;
constexpr int kRefused = 0;
constexpr int kDisabled = 4;
constexpr int kHidden = 5;

// N-up type codes of the landscape sheet that stand in for a portrait code.
constexpr std::uint32_t kNupTwoUpPortrait = 1;
constexpr std::uint32_t kNupTwoUpLandscape = 3;
constexpr std::uint32_t kNupKind10Portrait = 161;
constexpr std::uint32_t kNupKind10Landscape = 163;
constexpr std::uint32_t kNupKind11Portrait = 129;
constexpr std::uint32_t kNupKind11Landscape = 130;

int UiTypeOf(const UiEntry* entry) {
    return entry ? (entry->typeWord & ~(kUiIdentity | kUiTypeUnknown)) : 0;
}

bool IsPickType(int type) {
    return type == kUiTypePickOne || type == kUiTypePickMany || type == kUiTypePickPage ||
           type == kUiTypePickSlot;
}

// An item is usable when it has an entry that the rules neither disable nor hide as a whole.
const UiEntry* UsableEntry(FieldId fieldId, SettingsContext* context) {
    const UiEntry* entry = GetFieldNode(fieldId, context);
    if (!entry || IsOptionDisabled(entry, 0, context) || IsOptionHidden(entry, 0, context)) {
        return nullptr;
    }
    return entry;
}

// The detail value of a function switch is disabled only while the switch is usable and on; its
// hide rules are not asked.
int GuardedAnswer(FieldId switchField, const UiEntry* entry, std::uint16_t option, SettingsContext* context) {
    if (UsableEntry(switchField, context) && GetItemValue(context, switchField) != 0 &&
        IsOptionDisabled(entry, option, context)) {
        return kDisabled;
    }
    return kAllowed;
}

FieldId SwitchOfDetail(FieldId fieldId) {
    switch (fieldId) {
    case FieldId::vdmDuplexType:
        return FieldId::vdmFuncSelectDuplex;
    case FieldId::vdmPunchType:
        return FieldId::vdmFuncSelectPunch;
    case FieldId::vdmStapleType:
        return FieldId::vdmFuncSelectStaple;
    case FieldId::vdmFoldType:
        return FieldId::vdmFuncSelectFold;
    case FieldId::vdmCopyProtectTileMask:
        return FieldId::vdmCopyProtectFuncSelectMaskPattern;
    default:
        return kNoField;
    }
}

bool IsColorMatchingField(FieldId fieldId) {
    return fieldId == FieldId::vdmColorMatchingMode || fieldId == FieldId::wdmColorMatchingText ||
           fieldId == FieldId::wdmColorMatchingLine || fieldId == FieldId::wdmColorMatchingImage;
}

bool IsAdjustedNupKind(std::uint32_t kind) {
    return kind == 2 || kind == 3 || kind == 4 || kind == 9 || kind == 10 || kind == 11;
}

// Brings vdmNUPPOSTKind and vdmNUPType into line with the N-up type code being set (code as
// given, option its option value), while the N-up switch is usable and on.
void AdjustNup(SettingsContext* context, const UiEntry* entry, std::uint32_t code, std::uint16_t option) {
    if (!UsableEntry(FieldId::vdmFuncSelectNup, context) ||
        GetItemValue(context, FieldId::vdmFuncSelectNup) == 0) {
        return;
    }
    const auto current = static_cast<std::uint32_t>(GetItemValue(context, FieldId::vdmNUPPOSTKind));
    const std::uint32_t kind = MapNupKind(code);
    const bool portrait = GetItemValue(context, FieldId::dmOrientation) == 1;
    auto disabled = [&] { return IsOptionDisabled(entry, option, context) != 0; };
    if (current == 1) {
        if (kind == 1 && disabled()) {
            SetItemValue(context, FieldId::vdmNUPType, portrait ? kNupTwoUpPortrait : kNupTwoUpLandscape);
        }
        if (kind != 1 && kind != 0) {
            SetItemValue(context, FieldId::vdmNUPPOSTKind, kind);
        }
        return;
    }
    if (!IsAdjustedNupKind(current)) {
        return;
    }
    if (kind == current) {
        if (current == 10 && disabled()) {
            SetItemValue(context, FieldId::vdmNUPType, portrait ? kNupKind10Portrait : kNupKind10Landscape);
        } else if (current == 11 && disabled()) {
            SetItemValue(context, FieldId::vdmNUPType, portrait ? kNupKind11Portrait : kNupKind11Landscape);
        }
        return;
    }
    if (kind != 0) {
        SetItemValue(context, FieldId::vdmNUPPOSTKind, kind);
    }
    if (kind == 1) {
        SetItemValue(context, FieldId::vdmNUPType, portrait ? kNupTwoUpPortrait : kNupTwoUpLandscape);
    }
}

// The pick-type steps of the full check: option mapping, the option list, then the special
// cases of single fields and the rules.
int PickAnswer(FieldDescriptor* d, FieldId fieldId, std::uint32_t value, SettingsContext* context,
               const UiEntry* entry) {
    const std::uint32_t given = value;
    std::uint64_t mapped = 0;
    if (!MapPickValue(context, d, value, &mapped)) {
        return kRefused;
    }
    const auto* list = static_cast<const UiOption*>(entry->options);
    if (!list) {
        return mapped == 0 ? kRefused : kAllowed;
    }
    if (!IsValueInValueList(list, value)) {
        return kRefused;
    }
    const auto option = static_cast<std::uint16_t>(value);
    if (fieldId == FieldId::vdmNUPType) {
        AdjustNup(context, entry, given, option);
        return kAllowed;
    }
    if (const FieldId switchField = SwitchOfDetail(fieldId); switchField != kNoField) {
        return GuardedAnswer(switchField, entry, option, context);
    }
    if (IsColorMatchingField(fieldId) && given >= kFirstPassThroughMatching &&
        given <= kLastPassThroughMatching) {
        return kAllowed;
    }
    if (IsOptionDisabled(entry, option, context)) {
        return kDisabled;
    }
    return IsOptionHidden(entry, option, context) ? kHidden : kAllowed;
}

} // namespace

int IsValueInValueList(const UiOption* list, std::uint32_t value) {
    const auto low = static_cast<std::uint16_t>(value);
    for (const UiOption* option = list; option; option = option->next) {
        if (static_cast<std::uint16_t>(option->value) == low) {
            return 1;
        }
    }
    return 0;
}

int IsBinaryValue(std::uint32_t value) {
    return value <= 1 ? 1 : 0;
}

int IsValueInNodeRange(const NumericValueRecord* range, std::int32_t value) {
    return range && range->minimum <= value && value <= range->maximum ? 1 : 0;
}

int CanSetFieldValue(FieldDescriptor* d, FieldId fieldId, std::uint32_t value, SettingsContext* context,
                     UiEntry* entry) {
    const int type = UiTypeOf(entry);
    int answer = kAllowed;
    if (type == kUiTypeBoolean) {
        answer = IsBinaryValue(value);
    } else if (type == kUiTypeNumeric) {
        answer = IsValueInNodeRange(static_cast<const NumericValueRecord*>(entry->options),
                                    static_cast<std::int32_t>(value));
    } else if (IsPickType(type)) {
        answer = PickAnswer(d, fieldId, value, context, entry);
    }
    // Pass-through values of the user macro and the colour mode are always allowed, unless the
    // build answers what the checks found.
    const bool passThrough = (fieldId == FieldId::vdmUserPrintMacro && value == kUserMacroPassThrough) ||
                             (fieldId == FieldId::vdmColorMode && value == kColorModePassThrough);
    if (passThrough && ContextPolicyOf(context).constraintRules.passThroughValuesAllowed) {
        answer = kAllowed;
    }
    return answer;
}

int CanSetFieldValueByNode(FieldDescriptor* d, FieldId fieldId, std::uint32_t value,
                           SettingsContext* context) {
    return CanSetFieldValue(d, fieldId, value, context, GetFieldNode(fieldId, context));
}

int CheckFieldValueRange(FieldDescriptor* d, FieldId fieldId, std::uint32_t value, SettingsContext* context) {
    const UiEntry* entry = GetFieldNode(fieldId, context);
    const void* data = GetNodeValues(fieldId, context, nullptr);
    const int type = GetNodeType(fieldId, context);
    if (type == kUiTypeBoolean) {
        return IsBinaryValue(value);
    }
    if (type == kUiTypeNumeric) {
        return entry ? IsValueInNodeRange(static_cast<const NumericValueRecord*>(data),
                                          static_cast<std::int32_t>(value))
                     : kRefused;
    }
    if (!IsPickType(type)) {
        return kAllowed;
    }
    std::uint64_t mapped = 0;
    if (!MapPickValue(context, d, value, &mapped)) {
        return kRefused;
    }
    if (!entry || !data) {
        return mapped == 0 ? kRefused : kAllowed;
    }
    if (!IsValueInValueList(static_cast<const UiOption*>(data), value) ||
        IsOptionDisabled(entry, static_cast<std::uint16_t>(value), context)) {
        return kRefused;
    }
    return kAllowed;
}
