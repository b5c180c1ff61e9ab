// The repairing forms of the field validators and the validators of the public devmode members
// with their built-in fallback ranges.
#include "settings/engine/validators.h"

#include "settings/core/static_tables.h"
#include "settings/engine/devmode_family.h"
#include "settings/model/change_propagation.h"
#include "settings/model/rule_eval.h"
#include "names/field_dictionary.h"
#include "settings/core/public/fields.h"

namespace {

// Both tests guard the read, so a null context, or one without work data, answers kNone.
// CheckFieldValueEx then sees neither the keep nor the clamp flag and falls back to the model
// default.
DevmodeMergeFlags MergeFlags(const SettingsContext* context) {
    return context && context->work ? context->work->mergeFlags : DevmodeMergeFlags::kNone;
}

// Sign-extends, so that the 32-bit checks see a negative member as the same negative number: -4
// becomes 0xFFFFFFFC, not 0x0000FFFC. IsInBuiltInMemberRange gets -4 back by narrowing to 16 bits.
std::uint32_t Widen(std::int16_t value) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

// vdmPresetNo: a model code stands for a preset number; a number beyond the presets that is not
// "none" (low byte 0xFF) sets option 0.
void RepairPresetNo(SettingsContext* context, std::uint32_t value) {
    // With the base at 119, code 119 gives preset 0, 134 gives 15 and 118 gives the "none" preset
    // 255. Any other value is taken as a preset number as it stands.
    std::uint32_t preset = value;
    if (value >= kPresetCodeBase && value <= kPresetCodeBase + 15u) {
        preset = value - kPresetCodeBase;
    } else if (value == kPresetCodeBase - 1u) {
        preset = kPresetNoneValue;
    }
    // Values that pass here leave the field untouched: 100 is within 0-127, and 0x1FF has the low
    // byte 0xFF. 135 is past the last model code, and as a preset it is above 127 with low byte
    // 0x87, so it goes on to option 0.
    if (preset <= 127 || (preset & 0xFF) == 0xFF) {
        return;
    }
    SetItemOption(context, FieldId::vdmPresetNo, 0);
}

// A member validator: 1 when the model allows the value, the built-in test when the model does
// not describe the member, else 0.
int MemberAnswer(int answer, bool builtIn) {
    // Callers work out builtIn beforehand, but it counts only for the two "not described" answers
    // below. A plain refusal by the model is final, even for a value inside the built-in range.
    if (answer == kFieldValueAllowed) {
        return 1;
    }
    if (answer == kFieldNotInVocabulary || answer == kFieldNoEntry) {
        return builtIn ? 1 : 0;
    }
    return 0;
}

// The built-in ranges of the member validators, for a value of the member as its validator reads
// it (16-bit members as signed numbers). True for a field without one.
bool IsInBuiltInMemberRange(FieldId fieldId, std::uint32_t value) {
    // The two readings of the value matter: the 16-bit members are tested through small, the
    // 32-bit ones (ICM method and intent, media type, dither type) through the full value, so
    // 0x10001 is not taken for 1 there.
    const auto small = static_cast<std::int16_t>(value);
    const auto listed = [&](FieldId id) {
        return IsValueInFieldEnumeration(FieldNumber(id), static_cast<std::int32_t>(value)) != 0;
    };
    switch (fieldId) {
    case FieldId::dmDefaultSource:
        return IsDefaultSourceBuiltIn(small) != 0;
    case FieldId::dmOrientation:
    case FieldId::dmColor:
        return small == 1 || small == 2;
    case FieldId::dmPrintQuality:
        return IsValueInFieldEnumeration(FieldNumber(FieldId::dmPrintQuality), small) != 0;
    case FieldId::dmDuplex:
        return small >= 1 && small <= 3;
    case FieldId::dmTTOption:
        return small >= 1 && small <= 4;
    case FieldId::dmICMMethod:
        // The fixed range is tried first, and the field enumeration is asked only for a value
        // outside it. The other 32-bit members below follow the same pattern.
        return (value >= 1 && value <= 4) || listed(FieldId::dmICMMethod);
    case FieldId::dmICMIntent:
        return value == 1 || value == 2 || listed(FieldId::dmICMIntent);
    case FieldId::dmMediaType:
        return (value >= 1 && value <= 3) || listed(FieldId::dmMediaType);
    case FieldId::dmDitherType:
        // 10 is accepted apart from the run 1-4; a value such as 5 passes only if the enumeration
        // lists it.
        return (value >= 1 && value <= 4) || value == 10 || listed(FieldId::dmDitherType);
    default:
        return true;
    }
}

} // namespace

int CheckFieldValueEx(FieldId fieldId, std::uint32_t value, SettingsContext* context) {
    FieldDescriptor* d = nullptr;
    UiEntry* entry = nullptr;
    // A non-zero head is already the final answer. Only after a zero may the code below use d and
    // entry.
    if (int head = ValidatorHead(fieldId, context, &d, &entry)) {
        return head;
    }
    const int r = CanSetFieldValue(d, fieldId, value, context, entry);
    // A hidden value counts as allowed and triggers no repair; hiding concerns only what is
    // offered.
    if (r == kCanSetAllowed || r == kCanSetHidden) {
        return kFieldValueAllowed;
    }
    // Repair, first matching case.
    const DevmodeMergeFlags flags = MergeFlags(context);
    // The preset rule comes before the flag tests, so no merge flag changes how vdmPresetNo is
    // repaired.
    if (fieldId == FieldId::vdmPresetNo) {
        // RepairPresetNo may decide to leave the field as it is; the answer is still
        // kFieldValueAllowed, so callers cannot tell from it whether anything was changed.
        RepairPresetNo(context, value);
    } else if (r == kCanSetDisabled && HasAnyFlag(flags, DevmodeMergeFlags::kKeepDisabledValue)) {
        // The disabled value stays.
    } else if (HasAnyFlag(flags, DevmodeMergeFlags::kClampScale)) {
        // Reached for a disabled value only when the keep flag is off: with both flags set,
        // keeping wins over clamping. Values refused for another reason get here whatever the keep
        // flag says.
        ClampScaleOrResetDefault(context, d, fieldId, value);
    } else {
        ItemResetDefault(context, d);
    }
    return kFieldValueAllowed;
}

int CheckFieldValueRangeEx(FieldId fieldId, std::uint32_t value, SettingsContext* context) {
    FieldDescriptor* d = nullptr;
    UiEntry* entry = nullptr;
    if (int head = ValidatorHead(fieldId, context, &d, &entry)) {
        return head;
    }
    const int r = CheckFieldValueRange(d, fieldId, value, context);
    if (r == kCanSetAllowed || r == kCanSetHidden) {
        return kFieldValueAllowed;
    }
    // Repair, first matching case; the merge flags play no part.
    if (HasValueMap(d) && (entry->typeWord & 0x3) != 0) {
        // Returns before any repair. Apart from what ValidatorHead answers, this is the one place
        // in the two repairing validators where a refusal reaches the caller.
        return IsValueMapped(context, d, value) ? kFieldValueAllowed : kFieldValueRefused;
    }
    if (fieldId == FieldId::vdmPresetNo) {
        RepairPresetNo(context, value);
    } else {
        ItemResetDefault(context, d);
    }
    return kFieldValueAllowed;
}

void ClampScaleOrResetDefault(SettingsContext* context, FieldDescriptor* d, FieldId fieldId,
                              std::uint32_t value) {
    if (!d) {
        return;
    }
    // The range is looked up for the two scale fields only. For every other field it stays null,
    // which sends the call to the default reset below.
    const auto* range = fieldId == FieldId::vdmScaleH || fieldId == FieldId::vdmScaleV
                            ? static_cast<const NumericValueRecord*>(GetNodeValues(fieldId, context, nullptr))
                            : nullptr;
    // The type test must come before the minimum and maximum are read, because the node's values
    // are a NumericValueRecord only under a Numeric entry.
    if (!range || GetNodeType(fieldId, context) != kUiNumeric) {
        ItemResetDefault(context, d);
        return;
    }
    // Signed comparison sends 0xFFFFFFFF, which is -1, to the minimum. With a range of 25 to 400,
    // 10 becomes 25 and 500 becomes 400.
    const auto v = static_cast<std::int32_t>(value);
    if (v < range->minimum) {
        SetFieldOption(context, d, static_cast<std::uint32_t>(range->minimum));
    } else if (v > range->maximum) {
        SetFieldOption(context, d, static_cast<std::uint32_t>(range->maximum));
    } else {
        // The value is inside the range, so it was refused for some other reason and clamping
        // would not change it; the default replaces it.
        ItemResetDefault(context, d);
    }
}

int IsPublicMemberOffered(FieldId fieldId, std::uint32_t value, SettingsContext* context) {
    const int answer = IsFieldValueOffered(fieldId, value, context);
    // dmPaperSize needs its own test here, because IsInBuiltInMemberRange has no case for it and
    // its default would accept any paper code.
    const bool builtIn = fieldId == FieldId::dmPaperSize
                             ? IsPaperSizeBuiltIn(static_cast<std::int16_t>(value)) != 0
                             : IsInBuiltInMemberRange(fieldId, value);
    return MemberAnswer(answer, builtIn);
}

// The model check and the built-in test get the same widened value, and MemberAnswer picks between
// them. The other 16-bit validators follow this shape; only the check used by IsOrientationValid
// differs.
int IsDefaultSourceValid(std::int16_t value, SettingsContext* context) {
    const int answer = IsFieldValueInRange(FieldId::dmDefaultSource, Widen(value), context);
    return MemberAnswer(answer, IsInBuiltInMemberRange(FieldId::dmDefaultSource, Widen(value)));
}

int IsOrientationValid(std::int16_t value, SettingsContext* context) {
    // This call can change the settings. After a reset the 1 means that the field now holds an
    // acceptable orientation, not that the value passed in was accepted, so a caller needing the
    // orientation in force has to read the field again.
    const int answer = CheckFieldValueRangeEx(FieldId::dmOrientation, Widen(value), context);
    return MemberAnswer(answer, IsInBuiltInMemberRange(FieldId::dmOrientation, Widen(value)));
}

int IsPrintQualityValid(std::int16_t value, SettingsContext* context) {
    // Print quality can be negative, as the device-independent DMRES codes are, so the sign kept
    // by Widen matters most here.
    const int answer = IsFieldValueInRange(FieldId::dmPrintQuality, Widen(value), context);
    return MemberAnswer(answer, IsInBuiltInMemberRange(FieldId::dmPrintQuality, Widen(value)));
}

int IsDuplexValid(std::int16_t value, SettingsContext* context) {
    const int answer = IsFieldValueInRange(FieldId::dmDuplex, Widen(value), context);
    return MemberAnswer(answer, IsInBuiltInMemberRange(FieldId::dmDuplex, Widen(value)));
}

int IsColorValid(std::int16_t value, SettingsContext* context) {
    const int answer = IsFieldValueInRange(FieldId::dmColor, Widen(value), context);
    return MemberAnswer(answer, IsInBuiltInMemberRange(FieldId::dmColor, Widen(value)));
}

int IsTTOptionValid(std::int16_t value, SettingsContext* context) {
    const int answer = IsFieldValueInRange(FieldId::dmTTOption, Widen(value), context);
    return MemberAnswer(answer, IsInBuiltInMemberRange(FieldId::dmTTOption, Widen(value)));
}

// The 32-bit members, from here to IsDitherTypeValid, pass their value on unchanged; there is no
// sign to extend.
int IsICMMethodValid(std::uint32_t value, SettingsContext* context) {
    return MemberAnswer(IsFieldValueInRange(FieldId::dmICMMethod, value, context),
                        IsInBuiltInMemberRange(FieldId::dmICMMethod, value));
}

int IsICMIntentValid(std::uint32_t value, SettingsContext* context) {
    return MemberAnswer(IsFieldValueInRange(FieldId::dmICMIntent, value, context),
                        IsInBuiltInMemberRange(FieldId::dmICMIntent, value));
}

int IsMediaTypeValid(std::uint32_t value, SettingsContext* context) {
    return MemberAnswer(IsFieldValueInRange(FieldId::dmMediaType, value, context),
                        IsInBuiltInMemberRange(FieldId::dmMediaType, value));
}

int IsDitherTypeValid(std::uint32_t value, SettingsContext* context) {
    return MemberAnswer(IsFieldValueInRange(FieldId::dmDitherType, value, context),
                        IsInBuiltInMemberRange(FieldId::dmDitherType, value));
}
