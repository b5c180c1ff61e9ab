// The checks of a field value against the model: whether the entry offers it and whether the
// rules allow it.
#include "settings/model/value_checks.h"

#include "settings/model/change_propagation.h"
#include "settings/model/rule_eval.h"
#include "names/field_dictionary.h"

namespace {

// Answers whether a value may be set in a field, at three strengths. The field validators first
// run ValidatorHead and pass its answers 2 and 3 straight on; after that the entry's UI type picks
// the test: a binary value, a range, or a value map with an option list. The full check asks the
// disable and hide rules, the range check asks only the disable rule, and the offered check asks
// none.
std::uint32_t Widen(std::int16_t value) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

// Font tables are not among these, so their values are accepted without a look at the list.
bool IsPickType(int type) {
    return type == kUiPickOne || type == kUiPickMany || type == kUiPickPage || type == kUiPickSlot;
}

int UiTypeOf(const UiEntry* entry) {
    return entry ? (entry->typeWord & ~(kUiIdentity | kUiTypeUnknown)) : 0;
}

// The comparison is signed: 0xFFFFFFFF is -1 and lies inside a range of -5 to 5. Without a record
// every value is out of range.
int IsValueInNodeRange(const void* record, std::uint32_t value) {
    const auto* range = static_cast<const NumericValueRecord*>(record);
    const auto v = static_cast<std::int32_t>(value);
    return range && range->minimum <= v && v <= range->maximum ? 1 : 0;
}

// Only the low 16 bits count, so 0x10009 matches an option with value 9.
int IsValueInValueList(const void* list, std::uint32_t value) {
    const auto low = static_cast<std::uint16_t>(value);
    for (auto* o = static_cast<const UiOption*>(list); o; o = o->next) {
        if (static_cast<std::uint16_t>(o->value) == low) {
            return 1;
        }
    }
    return 0;
}

} // namespace

int ValidatorHead(FieldId fieldId, SettingsContext* context, FieldDescriptor** d, UiEntry** entry) {
    *d = FindField(context, fieldId);
    // At this return the entry has not been written, and at the next one it may be null, so
    // callers may use both results only after an answer of 0.
    if (!*d || (*d)->modelKey == 0) {
        return kFieldNotInVocabulary;
    }
    *entry = GetFieldNode(fieldId, context);
    if (!*entry || (*entry)->typeWord == kUiTypeUnknown) {
        return kFieldNoEntry;
    }
    return 0;
}

int CanSetFieldValueCore(SettingsContext* context, FieldDescriptor* d, FieldId fieldId, std::uint32_t value,
                         UiEntry* entry) {
    (void)fieldId;
    const int type = UiTypeOf(entry);
    const void* data = entry ? entry->options : nullptr;
    if (type == kUiBoolean) {
        return IsBinaryValue(value);
    }
    if (type == kUiNumeric) {
        return IsValueInNodeRange(data, value);
    }
    if (!IsPickType(type)) {
        return kCanSetAllowed;
    }
    std::uint64_t option = 0;
    if (!MapPickValue(context, d, value, &option)) {
        return kCanSetRefused;
    }
    // Without an option list the mapped option decides alone: 0 is refused, anything else allowed.
    if (!data) {
        return option == 0 ? kCanSetRefused : kCanSetAllowed;
    }
    if (!IsValueInValueList(data, value)) {
        return kCanSetRefused;
    }
    const auto v = static_cast<std::uint16_t>(value);
    // Disable is asked before hide. An option under both rules must answer 4, because
    // IsFieldValueAllowed accepts 5.
    if (IsOptionDisabled(entry, v, context)) {
        return kCanSetDisabled;
    }
    return IsOptionHidden(entry, v, context) ? kCanSetHidden : kCanSetAllowed;
}

int CheckFieldValueRangeCore(SettingsContext* context, FieldDescriptor* d, FieldId fieldId,
                             std::uint32_t value) {
    const UiEntry* entry = GetFieldNode(fieldId, context);
    const void* data = GetNodeValues(fieldId, context, nullptr);
    const int type = GetNodeType(fieldId, context);
    if (type == kUiBoolean) {
        return IsBinaryValue(value);
    }
    if (type == kUiNumeric) {
        return entry ? IsValueInNodeRange(data, value) : 0;
    }
    if (!IsPickType(type)) {
        return 1;
    }
    std::uint64_t option = 0;
    if (!MapPickValue(context, d, value, &option)) {
        return 0;
    }
    if (!entry || !data) {
        return option == 0 ? 0 : 1;
    }
    // A disabled option answers a plain 0 here, not 4, and the hide rules are not consulted.
    if (!IsValueInValueList(data, value) ||
        IsOptionDisabled(entry, static_cast<std::uint16_t>(value), context)) {
        return 0;
    }
    return 1;
}

int IsFieldValueAllowed(FieldId fieldId, std::uint32_t value, SettingsContext* context) {
    FieldDescriptor* d = nullptr;
    UiEntry* entry = nullptr;
    if (int head = ValidatorHead(fieldId, context, &d, &entry)) {
        return head;
    }
    const int r = CanSetFieldValue(d, fieldId, value, context, entry);
    // Folds the detailed answers into two: 1 and 5 become allowed, 0 and 4 refused.
    return r == kCanSetAllowed || r == kCanSetHidden ? kFieldValueAllowed : kFieldValueRefused;
}

int IsFieldValueInRange(FieldId fieldId, std::uint32_t value, SettingsContext* context) {
    FieldDescriptor* d = nullptr;
    UiEntry* entry = nullptr;
    if (int head = ValidatorHead(fieldId, context, &d, &entry)) {
        return head;
    }
    const int r = CheckFieldValueRange(d, fieldId, value, context);
    return r == kCanSetAllowed || r == kCanSetHidden ? kFieldValueAllowed : kFieldValueRefused;
}

int IsFieldValueOffered(FieldId fieldId, std::uint32_t value, SettingsContext* context) {
    FieldDescriptor* d = nullptr;
    UiEntry* entry = nullptr;
    if (int head = ValidatorHead(fieldId, context, &d, &entry)) {
        return head;
    }
    // The entry cannot be null after the head, so its options are read directly. An option that a
    // rule disables still answers 1.
    const int type = UiTypeOf(entry);
    if (type == kUiBoolean) {
        return IsBinaryValue(value);
    }
    if (type == kUiNumeric) {
        return IsValueInNodeRange(entry->options, value);
    }
    if (!IsPickType(type)) {
        return kFieldValueAllowed;
    }
    std::uint64_t option = 0;
    if (!MapPickValue(context, d, value, &option)) {
        return kFieldValueRefused;
    }
    if (!entry->options) {
        return option == 0 ? kFieldValueRefused : kFieldValueAllowed;
    }
    return IsValueInValueList(entry->options, value) ? kFieldValueAllowed : kFieldValueRefused;
}

int IsPaperSizeInModel(std::int16_t value, SettingsContext* context) {
    // The size is sign-extended, so -1 is passed as 0xFFFFFFFF. Comparing with the allowed answer
    // turns 2 and 3 into 0, which lets callers use the result as yes or no.
    return IsFieldValueInRange(FieldId::dmPaperSize, Widen(value), context) == kFieldValueAllowed ? 1 : 0;
}
