// Field value validators, their repairs, the public members' validators and fallback ranges.
#include "settings/core/validators.h"

#include "settings/core/devmode.h"
#include "settings/core/seams.h"
#include "settings/core/static_tables.h"
#include "settings/model/model_desc.h"
#include "settings/model/rule_eval.h"

#include <iterator>

namespace {

// Field ids used here.
constexpr std::uint16_t kDmOrientation = 7;
constexpr std::uint16_t kDmPaperSize = 8;
constexpr std::uint16_t kDmDefaultSource = 13;
constexpr std::uint16_t kDmPrintQuality = 14;
constexpr std::uint16_t kDmColor = 15;
constexpr std::uint16_t kDmDuplex = 16;
constexpr std::uint16_t kDmTTOption = 18;
constexpr std::uint16_t kDmICMMethod = 27;
constexpr std::uint16_t kDmICMIntent = 28;
constexpr std::uint16_t kDmMediaType = 29;
constexpr std::uint16_t kDmDitherType = 30;
constexpr std::uint16_t kPresetNo = 37;
constexpr std::uint16_t kOutPaperSize = 46;
constexpr std::uint16_t kFuncSelectWaterMark = 60;
constexpr std::uint16_t kScaleH = 89;
constexpr std::uint16_t kScaleV = 90;
constexpr std::uint16_t kWmId = 118;
constexpr std::uint16_t kUseUserMacro = 176;
constexpr std::uint16_t kUserPrintMacro = 179;

// As a preset number this passes RepairPresetNo untouched, because its low byte is 0xFF.
constexpr std::uint32_t kPresetNone = 255;
constexpr std::int32_t kUserMacroBase = 135;

// The paper ids of the twelve user paper size rows: 0-9 user sizes, 10 custom paper, 11 custom
// print size.
struct UserPaperId {
    std::uint8_t index;
    std::uint16_t paper;
};
// Order matters here: UserSizeRowOf scans only the first kUserSizeRows entries, so the ten user
// sizes have to come before the custom paper and custom print rows. IsFormIndexKnown scans the
// whole table.
constexpr UserPaperId kUserPaperIds[] = {
#include "tables/user_paper_ids.inc"
};
static_assert(std::size(kUserPaperIds) == 12);
constexpr int kUserSizeRows = 10;

// Without a context or work area no merge flag counts as set, so CheckFieldValueEx then falls
// through to the plain model default for every field but vdmPresetNo.
std::uint32_t MergeFlags(const SettingsContext* context) {
    return context && context->work ? context->work->mergeFlags : 0;
}

// Sign-extends, so -3 becomes 0xFFFFFFFD. The signed range check reads that back as -3, and the
// option list check, which looks at the low 16 bits, sees 0xFFFD, the same bits as the 16-bit
// member.
std::uint32_t Widen(std::int16_t value) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

bool IsPickType(int type) {
    return type == kUiPickOne || type == kUiPickMany || type == kUiPickPage || type == kUiPickSlot;
}

// Strips the two flag bits so that the rest compares equal to a plain kUi type. A null entry gives
// 0.
int UiTypeOf(const UiEntry* entry) {
    return entry ? (entry->typeWord & ~(kUiIdentity | kUiTypeUnknown)) : 0;
}

int IsBinaryValue(std::uint32_t value) {
    return value <= 1 ? 1 : 0;
}

// The comparison is signed and both ends are included: 0xFFFFFFFF is tested as -1, not as a huge
// number. A missing range record refuses every value.
int IsValueInNodeRange(const void* record, std::uint32_t value) {
    const auto* range = static_cast<const NumericValueRecord*>(record);
    const auto v = static_cast<std::int32_t>(value);
    return range && range->minimum <= v && v <= range->maximum ? 1 : 0;
}

// Only the low 16 bits are compared, so 0x10001 matches an option whose value is 1. An empty
// (null) list matches nothing.
int IsValueInValueList(const void* list, std::uint32_t value) {
    const auto low = static_cast<std::uint16_t>(value);
    for (auto* o = static_cast<const UiOption*>(list); o; o = o->next) {
        if (static_cast<std::uint16_t>(o->value) == low) {
            return 1;
        }
    }
    return 0;
}

// The head shared by the four field validators: 2 or 3 when the model does not describe the
// field, else 0 with the descriptor and entry filled.
int ValidatorHead(std::uint16_t fieldId, SettingsContext* context, FieldDescriptor** d, UiEntry** entry) {
    *d = FindField(context, fieldId);
    if (!*d || (*d)->modelKey == 0) {
        return kFieldNotInVocabulary;
    }
    *entry = GetFieldNode(fieldId, context);
    if (!*entry || (*entry)->typeWord == kUiTypeUnknown) {
        return kFieldNoEntry;
    }
    return 0;
}

// vdmPresetNo: a model code stands for a preset number; a number beyond the presets that is not
// "none" (low byte 0xFF) sets option 0.
void RepairPresetNo(SettingsContext* context, std::uint32_t value) {
    // Model codes are translated first: 121 becomes preset 2, and 118 becomes 255. The test below
    // then works on preset numbers alone.
    std::uint32_t preset = value;
    if (value >= kPresetCodeBase && value <= kPresetCodeBase + 15u) {
        preset = value - kPresetCodeBase;
    } else if (value == kPresetCodeBase - 1u) {
        preset = kPresetNone;
    }
    // Presets up to 127 and numbers with low byte 0xFF leave the field as it is, although the
    // caller still answers 1. A value such as 135 is no model code, exceeds 127 and has low byte
    // 0x87, so it leads to option 0.
    if (preset <= 127 || (preset & 0xFF) == 0xFF) {
        return;
    }
    SetItemOption(context, kPresetNo, 0);
}

// A member validator: 1 when the model allows the value, the built-in test when the model does
// not describe the member, else 0.
int MemberAnswer(int answer, bool builtIn) {
    // The model's word is final once it describes the member: a refusal (0) falls through to the
    // last return and the built-in range cannot overturn it.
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
bool IsInBuiltInMemberRange(std::uint16_t fieldId, std::uint32_t value) {
    const auto small = static_cast<std::int16_t>(value);
    // Accepts values outside the plain numeric range when the field enumeration table lists them
    // for that field.
    const auto listed = [&](std::uint16_t id) {
        return IsValueInFieldEnumeration(id, static_cast<std::int32_t>(value)) != 0;
    };
    switch (fieldId) {
    case kDmDefaultSource:
        return IsDefaultSourceBuiltIn(small) != 0;
    case kDmOrientation:
    case kDmColor:
        return small == 1 || small == 2;
    case kDmPrintQuality:
        return IsValueInFieldEnumeration(kDmPrintQuality, small) != 0;
    case kDmDuplex:
        return small >= 1 && small <= 3;
    case kDmTTOption:
        return small >= 1 && small <= 4;
    case kDmICMMethod:
        return (value >= 1 && value <= 4) || listed(kDmICMMethod);
    case kDmICMIntent:
        return value == 1 || value == 2 || listed(kDmICMIntent);
    case kDmMediaType:
        return (value >= 1 && value <= 3) || listed(kDmMediaType);
    case kDmDitherType:
        return (value >= 1 && value <= 4) || value == 10 || listed(kDmDitherType);
    default:
        return true;
    }
}

int UserSizeRowOf(const SettingsContext* context, std::uint16_t fieldId) {
    if (!context) {
        return -1;
    }
    const auto paper = static_cast<std::int16_t>(GetItemValue(context, fieldId));
    // Stops after the ten user sizes: the custom paper and custom print ids sit in the last two
    // rows and therefore give -1, although IsFormIndexKnown accepts them.
    for (int i = 0; i < kUserSizeRows; ++i) {
        if (kUserPaperIds[i].paper == static_cast<std::uint16_t>(paper)) {
            return kUserPaperIds[i].index;
        }
    }
    return -1;
}

} // namespace

bool HasValueMap(const FieldDescriptor* d) {
    return d && d->side && d->side->valueMap;
}

// Rewrites value in place to the option number, which is what the option list and the rules are
// keyed by. The callers hand in their own by-value parameter, so the raw value of the code further
// out stays unchanged.
bool MapPickValue(const SettingsContext* context, const FieldDescriptor* d, std::uint32_t& value,
                  std::uint64_t* mapped) {
    *mapped = 0;
    if (!HasValueMap(d)) {
        return true;
    }
    const std::uint64_t option = MapValueToOption(context, d, value);
    *mapped = option;
    // A changed number proves that the map knew the value. An unchanged one is ambiguous, either a
    // value mapped to itself or an unknown one passed through, so IsValueMapped has to decide.
    if (option != value) {
        value = static_cast<std::uint32_t>(option);
        return true;
    }
    return IsValueMapped(context, d, value) != 0;
}

// --- The core's value checks.

int CanSetFieldValueCore(SettingsContext* context, FieldDescriptor* d, std::uint16_t fieldId,
                         std::uint32_t value, UiEntry* entry) {
    (void)fieldId;
    const int type = UiTypeOf(entry);
    const void* data = entry ? entry->options : nullptr;
    if (type == kUiBoolean) {
        return IsBinaryValue(value);
    }
    if (type == kUiNumeric) {
        return IsValueInNodeRange(data, value);
    }
    // Types other than Boolean, Numeric and the pick types have nothing to compare against and
    // pass. A null entry has type 0 and takes the same path.
    if (!IsPickType(type)) {
        return kCanSetAllowed;
    }
    std::uint64_t option = 0;
    if (!MapPickValue(context, d, value, &option)) {
        return kCanSetRefused;
    }
    // With no option list the map alone decides: a non-zero option number is allowed. Without a
    // map the option number is 0, so every value is refused.
    if (!data) {
        return option == 0 ? kCanSetRefused : kCanSetAllowed;
    }
    if (!IsValueInValueList(data, value)) {
        return kCanSetRefused;
    }
    const auto v = static_cast<std::uint16_t>(value);
    // The disable rule is asked before the hide rule, so an option that is both answers 4 and
    // counts as refused, whereas one that is only hidden answers 5 and counts as allowed.
    if (IsOptionDisabled(entry, v, context)) {
        return kCanSetDisabled;
    }
    return IsOptionHidden(entry, v, context) ? kCanSetHidden : kCanSetAllowed;
}

int CheckFieldValueRangeCore(SettingsContext* context, FieldDescriptor* d, std::uint16_t fieldId,
                             std::uint32_t value) {
    // This seam is not given an entry, so the node, its values and its type are looked up again
    // from the field id.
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
    // The list test has to come first, so that the rule is asked only about options that exist. A
    // disabled option gives a plain 0 here, so callers cannot tell it from a value missing from
    // the list.
    if (!IsValueInValueList(data, value) ||
        IsOptionDisabled(entry, static_cast<std::uint16_t>(value), context)) {
        return 0;
    }
    return 1;
}

// --- Field validators.

int IsFieldValueAllowed(std::uint16_t fieldId, std::uint32_t value, SettingsContext* context) {
    FieldDescriptor* d = nullptr;
    UiEntry* entry = nullptr;
    if (int head = ValidatorHead(fieldId, context, &d, &entry)) {
        return head;
    }
    const int r = GetCoreSeams().canSetFieldValue(context, d, fieldId, value, entry);
    // Folds the seam's finer answers into two: hidden joins allowed, while disabled joins refused.
    return r == kCanSetAllowed || r == kCanSetHidden ? kFieldValueAllowed : kFieldValueRefused;
}

int CheckFieldValueEx(std::uint16_t fieldId, std::uint32_t value, SettingsContext* context) {
    FieldDescriptor* d = nullptr;
    UiEntry* entry = nullptr;
    if (int head = ValidatorHead(fieldId, context, &d, &entry)) {
        return head;
    }
    const int r = GetCoreSeams().canSetFieldValue(context, d, fieldId, value, entry);
    if (r == kCanSetAllowed || r == kCanSetHidden) {
        return kFieldValueAllowed;
    }
    // Repair, first matching case.
    const std::uint32_t flags = MergeFlags(context);
    // The preset rule comes before the merge flags, so a disabled preset is also judged by its
    // number and neither flag affects it.
    if (fieldId == kPresetNo) {
        RepairPresetNo(context, value);
    } else if (r == kCanSetDisabled && (flags & kMergeKeepDisabledValue)) {
        // The disabled value stays.
    } else if (flags & kMergeClampScale) {
        // This flag applies to every field that gets here, not only the scales; the callee itself
        // sends the other fields to their model default.
        ClampScaleOrResetDefault(context, d, fieldId, value);
    } else {
        ItemResetDefault(context, d);
    }
    return kFieldValueAllowed;
}

int IsFieldValueInRange(std::uint16_t fieldId, std::uint32_t value, SettingsContext* context) {
    FieldDescriptor* d = nullptr;
    UiEntry* entry = nullptr;
    if (int head = ValidatorHead(fieldId, context, &d, &entry)) {
        return head;
    }
    const int r = GetCoreSeams().checkFieldValueRange(context, d, fieldId, value);
    return r == kCanSetAllowed || r == kCanSetHidden ? kFieldValueAllowed : kFieldValueRefused;
}

int CheckFieldValueRangeEx(std::uint16_t fieldId, std::uint32_t value, SettingsContext* context) {
    FieldDescriptor* d = nullptr;
    UiEntry* entry = nullptr;
    if (int head = ValidatorHead(fieldId, context, &d, &entry)) {
        return head;
    }
    const int r = GetCoreSeams().checkFieldValueRange(context, d, fieldId, value);
    if (r == kCanSetAllowed || r == kCanSetHidden) {
        return kFieldValueAllowed;
    }
    // Repair, first matching case; the merge flags play no part.
    if (HasValueMap(d) && (entry->typeWord & 0x3) != 0) {
        return IsValueMapped(context, d, value) ? kFieldValueAllowed : kFieldValueRefused;
    }
    if (fieldId == kPresetNo) {
        RepairPresetNo(context, value);
    } else {
        ItemResetDefault(context, d);
    }
    return kFieldValueAllowed;
}

void ClampScaleOrResetDefault(SettingsContext* context, FieldDescriptor* d, std::uint16_t fieldId,
                              std::uint32_t value) {
    if (!d) {
        return;
    }
    // The value record is fetched only for the two scale fields, and it is not read as a range
    // until the node type is confirmed as Numeric below.
    const auto* range = fieldId == kScaleH || fieldId == kScaleV
                            ? static_cast<const NumericValueRecord*>(GetNodeValues(fieldId, context, nullptr))
                            : nullptr;
    if (!range || GetNodeType(fieldId, context) != kUiNumeric) {
        ItemResetDefault(context, d);
        return;
    }
    // With a range of 25 to 400, 500 is stored as 400 and 0xFFFFFFFF, read as -1, as 25. A value
    // of 100 lies inside, so it was refused for some other reason and clamping cannot help; the
    // field takes its default.
    const auto v = static_cast<std::int32_t>(value);
    if (v < range->minimum) {
        SetFieldOption(context, d, static_cast<std::uint32_t>(range->minimum));
    } else if (v > range->maximum) {
        SetFieldOption(context, d, static_cast<std::uint32_t>(range->maximum));
    } else {
        ItemResetDefault(context, d);
    }
}

int IsFieldValueOffered(std::uint16_t fieldId, std::uint32_t value, SettingsContext* context) {
    FieldDescriptor* d = nullptr;
    UiEntry* entry = nullptr;
    if (int head = ValidatorHead(fieldId, context, &d, &entry)) {
        return head;
    }
    // Follows the same steps as CanSetFieldValueCore but ends at the option list, without asking
    // the disable and hide rules and without going through the seams.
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

int IsPublicMemberOffered(std::uint16_t fieldId, std::uint32_t value, SettingsContext* context) {
    const int answer = IsFieldValueOffered(fieldId, value, context);
    // Worked out for every call, but MemberAnswer uses it only when the model answers 2 or 3.
    const bool builtIn = fieldId == kDmPaperSize ? IsPaperSizeBuiltIn(static_cast<std::int16_t>(value)) != 0
                                                 : IsInBuiltInMemberRange(fieldId, value);
    return MemberAnswer(answer, builtIn);
}

// --- Member validators.

int IsDefaultSourceValid(std::int16_t value, SettingsContext* context) {
    const int answer = IsFieldValueInRange(kDmDefaultSource, Widen(value), context);
    return MemberAnswer(answer, IsInBuiltInMemberRange(kDmDefaultSource, Widen(value)));
}

int IsOrientationValid(std::int16_t value, SettingsContext* context) {
    // Unlike its siblings this call can write to the context, so checking an orientation may also
    // change it.
    const int answer = CheckFieldValueRangeEx(kDmOrientation, Widen(value), context);
    return MemberAnswer(answer, IsInBuiltInMemberRange(kDmOrientation, Widen(value)));
}

int IsPaperSizeInModel(std::int16_t value, SettingsContext* context) {
    // Passing false instead of IsPaperSizeBuiltIn is deliberate in effect: a paper the model says
    // nothing about is not reported as belonging to the model.
    return MemberAnswer(IsFieldValueInRange(kDmPaperSize, Widen(value), context), false);
}

int IsPrintQualityValid(std::int16_t value, SettingsContext* context) {
    const int answer = IsFieldValueInRange(kDmPrintQuality, Widen(value), context);
    return MemberAnswer(answer, IsInBuiltInMemberRange(kDmPrintQuality, Widen(value)));
}

int IsDuplexValid(std::int16_t value, SettingsContext* context) {
    const int answer = IsFieldValueInRange(kDmDuplex, Widen(value), context);
    return MemberAnswer(answer, IsInBuiltInMemberRange(kDmDuplex, Widen(value)));
}

int IsColorValid(std::int16_t value, SettingsContext* context) {
    const int answer = IsFieldValueInRange(kDmColor, Widen(value), context);
    return MemberAnswer(answer, IsInBuiltInMemberRange(kDmColor, Widen(value)));
}

int IsTTOptionValid(std::int16_t value, SettingsContext* context) {
    const int answer = IsFieldValueInRange(kDmTTOption, Widen(value), context);
    return MemberAnswer(answer, IsInBuiltInMemberRange(kDmTTOption, Widen(value)));
}

int IsICMMethodValid(std::uint32_t value, SettingsContext* context) {
    return MemberAnswer(IsFieldValueInRange(kDmICMMethod, value, context),
                        IsInBuiltInMemberRange(kDmICMMethod, value));
}

int IsICMIntentValid(std::uint32_t value, SettingsContext* context) {
    return MemberAnswer(IsFieldValueInRange(kDmICMIntent, value, context),
                        IsInBuiltInMemberRange(kDmICMIntent, value));
}

int IsMediaTypeValid(std::uint32_t value, SettingsContext* context) {
    return MemberAnswer(IsFieldValueInRange(kDmMediaType, value, context),
                        IsInBuiltInMemberRange(kDmMediaType, value));
}

int IsDitherTypeValid(std::uint32_t value, SettingsContext* context) {
    return MemberAnswer(IsFieldValueInRange(kDmDitherType, value, context),
                        IsInBuiltInMemberRange(kDmDitherType, value));
}

// --- Built-in ranges.

int IsDefaultSourceBuiltIn(std::int16_t value) {
    // The value is tested as a signed number, so negative ones can pass only through the
    // enumeration table.
    return (value >= 1 && value <= 15) || IsValueInFieldEnumeration(kDmDefaultSource, value) ? 1 : 0;
}

int IsPaperSizeBuiltIn(std::int16_t value) {
    return (value >= 1 && value <= 118) || IsValueInFieldEnumeration(kDmPaperSize, value) ? 1 : 0;
}

// --- Paper-size predicates and readers.

int IsPrintQualityConstant(std::int16_t value) {
    return value >= -4 && value <= -1 ? 1 : 0;
}

int IsUserPaperSize(std::int16_t value) {
    return value == 1024 ? 1 : 0;
}

int IsCustomPaperSize(std::int16_t value) {
    return (value >= 384 && value <= 393) || value == 448 || value == 256 ? 1 : 0;
}

int IsFormIndexKnown(std::int16_t value, const SettingsContext* context) {
    (void)context;
    if (value == 0) {
        return 0;
    }
    // Covers all twelve rows, so 256 and 448 are found as well as 384 to 393. The cast to unsigned
    // matches the table's type, and a negative value becomes 32768 or more.
    for (const UserPaperId& row : kUserPaperIds) {
        if (row.paper == static_cast<std::uint16_t>(value)) {
            return 1;
        }
    }
    return 0;
}

int GetPaperSizeIndex(const SettingsContext* context) {
    // For example, paper 386 gives row 2, while 256 gives -1.
    return UserSizeRowOf(context, kDmPaperSize);
}

int GetOutputPaperSizeIndex(const SettingsContext* context) {
    return UserSizeRowOf(context, kOutPaperSize);
}

int AlwaysValid(std::uint32_t value) {
    (void)value;
    return 1;
}

int GetWatermarkIdIfSelected(const SettingsContext* context) {
    if (!context || GetItemValue(context, kFuncSelectWaterMark) == 0) {
        return -1;
    }
    return static_cast<int>(GetItemValue(context, kWmId));
}

int GetUserMacroIndex(const SettingsContext* context) {
    // Only an exact 1 counts as on, unlike the watermark switch above, where any non-zero value
    // does.
    if (!context || GetItemValue(context, kUseUserMacro) != 1) {
        return -1;
    }
    // Reads the option number, not the item value, and makes it zero-based: option 135 gives 0 and
    // option 137 gives 2.
    return static_cast<int>(GetItemOption(context, kUserPrintMacro)) - kUserMacroBase;
}
