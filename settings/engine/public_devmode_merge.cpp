// The merge of an incoming devmode's public members into the context's settings: the members its
// dmFields names, checked and repaired (MergePublicDevmode, MergePrintQuality), then carried into
// the private settings (MergePublicDevmodeExtra).
#include "settings/engine/public_devmode.h"

#include "settings/engine/build_variants.h"
#include "settings/engine/devmode_family.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/engine/public_devmode_internal.h"
#include "settings/core/feature_bits.h"
#include "settings/core/setting_rules.h"
#include "settings/core/static_tables.h"
#include "settings/core/undo_stack.h"
#include "settings/core/units.h"
#include "settings/core/value_predicates.h"
#include "settings/engine/validators.h"
#include "settings/model/change_propagation.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/model/paper_geometry.h"
#include "settings/model/resolution_limit.h"
#include "settings/model/rule_eval.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <cstring>

using namespace pubdm;

namespace {

// Merge flags of this pass: the user macro's quality set decides the resolution.
constexpr DevmodeMergeFlags kMergeUserMacroQuality =
    DevmodeMergeFlags::kDevmodeAlso | DevmodeMergeFlags::kWorkPrompt;
// Feature event and command of the second pass, and the driver feature of the output paper
// taken from a user size.
constexpr std::uint16_t kCommandCmmGetData = 124;
constexpr std::uint32_t kFeatureOutputFromUserSize = 4;
// The output paper that follows the input paper; the user size ids.
constexpr std::int32_t kOutPaperSameAsInput = 1024;
constexpr std::int16_t kFirstUserSizeId = 384;
constexpr std::int16_t kLastUserSizeId = 393;
// Field groups of the duplex types that stay with a binding on the edge that dmDuplex names for
// the orientation (0) and with a binding on the other edge (1); groups 9 to 12 hold the types
// that have a counterpart in the other group.
constexpr int kGroupDuplexSameEdge = 0;
constexpr int kGroupDuplexOtherEdge = 1;
// Resolution codes tried for one dpi value at most (the table is far shorter).
constexpr int kMaxResolutionCodes = 64;
// dmOrientation of a landscape page.
constexpr std::int16_t kLandscape = 2;

// One merge: the context's image (destination), the converted incoming devmode (source), the
// source's dmFields as the paper steps adjust them, vdmFuncSelectFreeShortOver, whether the
// build takes user sizes with custom paper codes (the rendering library's paper steps), and
// whether the source is a copy of the destination itself (a merge without an incoming devmode).
struct Merge {
    SettingsImage* dst;
    const SettingsImage* src;
    SettingsContext* context;
    std::uint32_t fields;
    bool shortOver;
    bool customCodeUserSize;
    bool sourceIsOwnImage;
};

// Members taken over raw by their dmFields bit, before the checks.
struct RawMember {
    std::uint32_t bit;
    std::size_t at;
    std::size_t bytes;
};
constexpr RawMember kRawMembers[] = {
    {DM_ORIENTATION, kOrientation, 2},
    {DM_PAPERSIZE, kPaperSize, 2},
    {DM_PAPERLENGTH, kPaperLength, 2},
    {DM_PAPERWIDTH, kPaperWidth, 2},
    {DM_SCALE, kScale, 2},
    {DM_COPIES, kCopies, 2},
    {DM_DEFAULTSOURCE, kDefaultSource, 2},
    {DM_PRINTQUALITY, kPrintQuality, 2},
    {DM_COLOR, kColor, 2},
    {DM_DUPLEX, kDuplex, 2},
    {DM_YRESOLUTION, kYResolution, 2},
    {DM_TTOPTION, kTTOption, 2},
    {DM_COLLATE, kCollate, 2},
    {DM_ICMMETHOD, kICMMethod, 4},
    {DM_ICMINTENT, kICMIntent, 4},
    {DM_MEDIATYPE, kMediaType, 4},
    {DM_DITHERTYPE, kDitherType, 4},
};

DevmodeMergeFlags MergeFlags(const SettingsContext* context) {
    return context->work ? context->work->mergeFlags : DevmodeMergeFlags::kNone;
}

std::int16_t SlotShort(const SettingsContext* context, int slot) {
    return static_cast<std::int16_t>(DriverSlot(context, slot));
}

void ResetToModelDefault(SettingsContext* context, FieldId field) {
    ItemResetDefault(context, FindField(context, field));
}

// A member its validator checks (steps for the default source and the orientation): the
// source's value, else the model default where the model describes the field, else the built-in
// default; its bit set. A validator that repaired the member itself (the orientation's range form
// resets a refused value to the model default) leaves the repaired value, not the refused one.
void TakeValidated(Merge& m, std::uint32_t bit, std::size_t at, FieldId field, int slot,
                   int (*valid)(std::int16_t, SettingsContext*)) {
    if (!(m.fields & bit)) {
        return;
    }
    const std::int16_t value = Short(m.src, at);
    const std::int16_t before = Short(m.dst, at);
    if (valid(value, m.context)) {
        if (Short(m.dst, at) == before) {
            SetShort(m.dst, at, value);
        }
    } else if (GetFieldNode(field, m.context)) {
        ResetToModelDefault(m.context, field);
    } else {
        SetShort(m.dst, at, SlotShort(m.context, slot));
    }
    SetBits(m.dst, bit);
}

bool HoldsUserDefinedSize(const SettingsImage* image) {
    const std::uint32_t fields = Fields(image);
    return (fields & DM_PAPERLENGTH) && (fields & DM_PAPERWIDTH) && !(fields & DM_PAPERSIZE) &&
           Short(image, kPaperLength) > 0 && Short(image, kPaperWidth) > 0;
}

// The current paper's extent from the model into the destination's length and width.
void TakeModelExtent(Merge& m) {
    PaperExtent extent{};
    if (GetPaperExtentById(m.context, &extent, kNoField)) {
        SetShort(m.dst, kPaperLength, extent.length);
        SetShort(m.dst, kPaperWidth, extent.width);
    }
}

// The custom paper size fields in 1200-dpi dots from the destination's length and width.
void SetFreeSizeFields(Merge& m) {
    const auto length = static_cast<std::uint16_t>(Short(m.dst, kPaperLength));
    const auto width = static_cast<std::uint16_t>(Short(m.dst, kPaperWidth));
    SetItemValue(m.context, FieldId::vdmPaperFreeSizeLength,
                 UnitsToDotsEven(kUnitSelectTenthMm, length, kUserSizeDpi));
    SetItemValue(m.context, FieldId::vdmPaperFreeSizeWidth,
                 UnitsToDotsEven(kUnitSelectTenthMm, width, kUserSizeDpi));
}

// The rendering library's paper steps: the destination's length and width exchanged for a
// landscape page.
void ExchangeForLandscape(Merge& m) {
    if (Short(m.dst, kOrientation) != kLandscape) {
        return;
    }
    const std::int16_t length = Short(m.dst, kPaperLength);
    SetShort(m.dst, kPaperLength, Short(m.dst, kPaperWidth));
    SetShort(m.dst, kPaperWidth, length);
}

// A user size by the rendering library's rule: both lengths named and at least 1, and no paper
// code or a custom one.
bool HoldsCustomCodeUserSize(const SettingsImage* image) {
    const std::uint32_t fields = Fields(image);
    return (fields & DM_PAPERLENGTH) && (fields & DM_PAPERWIDTH) &&
           (!(fields & DM_PAPERSIZE) || IsCustomPaperSize(Short(image, kPaperSize))) &&
           Short(image, kPaperLength) >= 1 && Short(image, kPaperWidth) >= 1;
}

// A size given by length and width: taken as it is, the custom paper size fields in 1200-dpi
// dots follow. The rendering library's build takes it also with a custom paper code (its own
// code, else the user-defined code) and exchanges the lengths of a landscape page before the
// free-size fields. False when the source does not name one.
bool TakeUserDefinedSize(Merge& m) {
    const std::uint32_t sizeBits = DM_PAPERLENGTH | DM_PAPERWIDTH;
    const std::int16_t paper = Short(m.src, kPaperSize);
    const bool codeAllowed = !(m.fields & DM_PAPERSIZE) || (m.customCodeUserSize && IsCustomPaperSize(paper));
    if ((m.fields & sizeBits) != sizeBits || !codeAllowed || Short(m.src, kPaperWidth) < 1 ||
        Short(m.src, kPaperLength) < 1) {
        return false;
    }
    for (std::size_t at : {kPaperSize, kPaperLength, kPaperWidth}) {
        SetShort(m.dst, at, Short(m.src, at));
    }
    if (m.customCodeUserSize && !IsCustomPaperSize(paper)) {
        SetShort(m.dst, kPaperSize, DMPAPER_USER);
    }
    SetBits(m.dst, sizeBits);
    GetItemValue(m.context, FieldId::vdmHidden2Func24) != 0 ? SetBits(m.dst, DM_PAPERSIZE)
                                                            : ClearBits(m.dst, DM_PAPERSIZE);
    UserPaperEventRecord record{m.dst};
    SendFeatureEvent(m.context, FeatureEvent::kUserDefinedPaper, &record);
    // The lengths of the destination's own image are already those of its page: exchanging them
    // again would turn a landscape user size back to portrait.
    if (m.customCodeUserSize && !m.sourceIsOwnImage) {
        ExchangeForLandscape(m);
    }
    SetFreeSizeFields(m);
    return true;
}

// A paper size: a user size id with the size of its record, a paper of the model with its
// extent, else the default paper.
void TakePaperSize(Merge& m) {
    const std::int16_t paper = Short(m.src, kPaperSize);
    const std::uint32_t sizeBits = DM_PAPERLENGTH | DM_PAPERWIDTH;
    if (IsFormIndexKnown(paper, m.context)) {
        if (!m.shortOver) {
            LoadAllUserSizes(m.context);
            const int index = MapPaperIdBack(paper, m.context);
            UserSizeFromCustom(m.context, paper, index);
            std::int32_t width = 0;
            std::int32_t length = 0;
            if (UserSizeExtent(m.context, index, &width, &length)) {
                SetShort(m.dst, kPaperLength,
                         static_cast<std::int32_t>(DotsToUnits(kUnitSelectTenthMm, length, kUserSizeDpi)));
                SetShort(m.dst, kPaperWidth,
                         static_cast<std::int32_t>(DotsToUnits(kUnitSelectTenthMm, width, kUserSizeDpi)));
                if (m.customCodeUserSize) {
                    ExchangeForLandscape(m);
                    SetFreeSizeFields(m);
                }
            }
            SetShort(m.dst, kPaperSize, paper);
            SetBits(m.dst, sizeBits);
        } else {
            SetShort(m.dst, kPaperSize, paper);
            ClearBits(m.dst, sizeBits);
        }
    } else if (IsPaperSizeInModel(paper, m.context)) {
        SetShort(m.dst, kPaperSize, paper);
        ClearBits(m.dst, sizeBits);
        if (!m.shortOver) {
            TakeModelExtent(m);
        }
    } else {
        if (GetFieldNode(FieldId::dmPaperSize, m.context)) {
            ResetToModelDefault(m.context, FieldId::dmPaperSize);
        } else {
            SetShort(m.dst, kPaperSize, SlotShort(m.context, kSlotPaperSize));
        }
        ClearBits(m.dst, sizeBits);
    }
    SetBits(m.dst, DM_PAPERSIZE);
}

void TakeFormName(Merge& m) {
    BYTE* name = m.dst->bytes + kFormName;
    const bool destinationNamed = Read16(name) != 0;
    if (Read16(m.src->bytes + kFormName) == 0) {
        std::memset(name, 0, CCHFORMNAME * sizeof(WCHAR));
        ClearBits(m.dst, DM_FORMNAME);
        return;
    }
    if (!destinationNamed) {
        ClearBits(m.dst, DM_FORMNAME);
        return;
    }
    // The source's name, cut to the member so that it stays terminated.
    std::memcpy(name, m.src->bytes + kFormName, (CCHFORMNAME - 1) * sizeof(WCHAR));
    Write16(name + (CCHFORMNAME - 1) * sizeof(WCHAR), 0);
    SetBits(m.dst, DM_FORMNAME);
}

// Only the orientation names the paper: the extent of the destination's paper for it. The
// rendering library's build exchanges the lengths of a user size or a user paper size id held by
// the destination once more (a user size with its free-size fields).
void MergeOrientationOnly(Merge& m) {
    const std::int16_t paper = Short(m.dst, kPaperSize);
    if (m.customCodeUserSize) {
        if (HoldsCustomCodeUserSize(m.dst)) {
            if (!m.sourceIsOwnImage) {
                ExchangeForLandscape(m);
            }
            SetFreeSizeFields(m);
        } else if (Fields(m.dst) & DM_PAPERSIZE) {
            if (IsFormIndexKnown(paper, m.context)) {
                if (!m.sourceIsOwnImage) {
                    ExchangeForLandscape(m);
                }
            } else {
                TakeModelExtent(m);
            }
        }
        return;
    }
    if (!HoldsUserDefinedSize(m.dst) && (Fields(m.dst) & DM_PAPERSIZE) &&
        !IsFormIndexKnown(paper, m.context)) {
        TakeModelExtent(m);
    }
}

// Paper selection: the first of a user-defined size, a paper size, the extent after an
// orientation, or the form name.
void MergePaper(Merge& m) {
    const std::uint32_t sizeBits = DM_PAPERLENGTH | DM_PAPERWIDTH;
    if (Short(m.src, kPaperSize) == DMPAPER_USER) {
        m.fields = (m.fields | sizeBits) & ~DM_PAPERSIZE;
    }
    if (m.shortOver) {
        m.fields = (m.fields & ~sizeBits) | DM_PAPERSIZE;
    }
    if (TakeUserDefinedSize(m)) {
        return;
    }
    if (m.fields & DM_PAPERSIZE) {
        TakePaperSize(m);
        return;
    }
    if (m.fields & DM_ORIENTATION) {
        MergeOrientationOnly(m);
        return;
    }
    if (m.fields & DM_FORMNAME) {
        TakeFormName(m);
    }
}

// A member with a numeric range: the range of the field's Numeric entry, else the built-in one.
void TakeInRange(Merge& m, std::uint32_t bit, std::size_t at, FieldId field, int minSlot, int maxSlot,
                 int slot) {
    if (!(m.fields & bit)) {
        return;
    }
    std::int32_t minimum = SlotShort(m.context, minSlot);
    std::int32_t maximum = SlotShort(m.context, maxSlot);
    if (GetNodeType(field, m.context) == kUiTypeNumeric) {
        if (const auto* range =
                static_cast<const NumericValueRecord*>(GetNodeValues(field, m.context, nullptr))) {
            minimum = range->minimum;
            maximum = range->maximum;
        }
    }
    const std::int16_t value = Short(m.src, at);
    SetShort(m.dst, at, value < minimum || value > maximum ? SlotShort(m.context, slot) : value);
}

// A member with a plain validator: its bit, field, place, built-in default and validator (16-bit
// members take the value as signed, 32-bit ones as unsigned).
template <typename Value> struct CheckedMember {
    std::uint32_t bit;
    FieldId field;
    std::size_t at;
    int slot;
    int (*valid)(Value, SettingsContext*);
};
constexpr CheckedMember<std::int16_t> kDuplexAndColor[] = {
    {DM_DUPLEX, FieldId::dmDuplex, kDuplex, kSlotDuplex, IsDuplexValid},
    {DM_COLOR, FieldId::dmColor, kColor, kSlotColor, IsColorValid},
};
constexpr CheckedMember<std::int16_t> kTTOptionMember = {DM_TTOPTION, FieldId::dmTTOption, kTTOption,
                                                         kSlotTTOption, IsTTOptionValid};
constexpr CheckedMember<std::uint32_t> kColorMatchingMembers[] = {
    {DM_ICMMETHOD, FieldId::dmICMMethod, kICMMethod, kSlotICMMethod, IsICMMethodValid},
    {DM_ICMINTENT, FieldId::dmICMIntent, kICMIntent, kSlotICMIntent, IsICMIntentValid},
    {DM_DITHERTYPE, FieldId::dmDitherType, kDitherType, kSlotDitherType, IsDitherTypeValid},
};
constexpr CheckedMember<std::uint32_t> kMediaTypeMember = {DM_MEDIATYPE, FieldId::dmMediaType, kMediaType,
                                                           kSlotMediaType, IsMediaTypeValid};

// When the source names the member: its value when the validator accepts it, else the model's
// default where the model describes the member, else the built-in one. Answers whether the
// source's value was taken.
template <typename Value> bool TakeIfValid(Merge& m, const CheckedMember<Value>& member) {
    if (!(m.fields & member.bit)) {
        return false;
    }
    constexpr bool kDword = sizeof(Value) == 4;
    const Value value =
        kDword ? static_cast<Value>(Dword(m.src, member.at)) : static_cast<Value>(Short(m.src, member.at));
    const bool ok = member.valid(value, m.context) != 0;
    if (!ok && GetFieldNode(member.field, m.context)) {
        ResetToModelDefault(m.context, member.field);
        return false;
    }
    const auto taken = ok ? static_cast<std::uint32_t>(value)
                          : static_cast<std::uint32_t>(DriverSlot(m.context, member.slot));
    if constexpr (kDword) {
        SetDword(m.dst, member.at, taken);
    } else {
        SetShort(m.dst, member.at, static_cast<std::int32_t>(taken));
    }
    return ok;
}

void MergeCollate(Merge& m) {
    ClearBits(m.dst, DM_COLLATE);
    SetShort(m.dst, kCollate, 0);
    if (!IsCollateSupported(m.context)) {
        return;
    }
    SetBits(m.dst, DM_COLLATE);
    if (Fields(m.src) & DM_COLLATE) {
        SetShort(m.dst, kCollate, Short(m.src, kCollate) == 1 ? 1 : 0);
    } else {
        SetShort(m.dst, kCollate, GetItemValue(m.context, FieldId::vdmFuncSelectSort) != 0 ? 1 : 0);
    }
}

// The resolution code to test for dmPrintQuality under a Numeric destination resolution entry:
// the user macro's code when it has that dpi, else the first code of that dpi that the model
// allows; the dpi itself when no code is allowed.
std::int32_t ResolutionCodeFor(std::int16_t quality, SettingsContext* context) {
    const auto current = static_cast<std::int16_t>(GetItemValue(context, FieldId::vdmDstResolutionBoth));
    const ResolutionEntry* entry = FindResolutionEntry(current);
    if (GetItemValue(context, FieldId::vdmUseUserMacro) == 1 && entry && entry->xDpi == quality) {
        return current;
    }
    int code = ResolutionCodeOfDpi(quality);
    FieldDescriptor* both = FindField(context, FieldId::vdmDstResolutionBoth);
    for (int tried = 0; code != 0 && tried < kMaxResolutionCodes; ++tried) {
        if (CheckFieldValueRange(both, FieldId::vdmDstResolutionBoth, static_cast<std::uint32_t>(code),
                                 context)) {
            return code;
        }
        code = NextResolutionCodeOfDpi(quality, static_cast<std::int16_t>(code));
    }
    return quality;
}

// dmPrintQuality against the model's destination resolutions; a refused value goes to the
// modules (event 32) and takes what they answer.
void CheckResolution(SettingsImage* dst, SettingsContext* context) {
    const std::int16_t quality = Short(dst, kPrintQuality);
    const bool byCode = GetFieldNode(FieldId::vdmDstResolutionW, context) &&
                        GetNodeType(FieldId::vdmDstResolutionW, context) == kUiTypeNumeric;
    const FieldId tested = byCode ? FieldId::vdmDstResolutionBoth : FieldId::vdmDstResolutionW;
    std::int32_t code = byCode ? ResolutionCodeFor(quality, context) : quality;
    FieldDescriptor* d = FindField(context, tested);
    if (CheckFieldValueRange(d, tested, static_cast<std::uint32_t>(code), context)) {
        return;
    }
    ResolutionEventRecord record{dst, d, code};
    SendFeatureEvent(context, FeatureEvent::kResolutionRefused, &record);
    code = record.value;
    if (byCode) {
        const ResolutionEntry* entry = FindResolutionEntry(static_cast<std::int16_t>(code));
        if (!entry) {
            return;
        }
        code = entry->xDpi;
    }
    SetFieldValue(context, FindField(context, FieldId::dmPrintQuality), static_cast<std::uint16_t>(code));
}

// The quality set of the user macro decides the resolution when a merge of the user interface
// asks for it.
void ApplyUserMacroResolution(SettingsImage* dst, SettingsContext* context) {
    if (GetItemValue(context, FieldId::vdmUseUserMacro) != 1 ||
        (MergeFlags(context) & kMergeUserMacroQuality) != kMergeUserMacroQuality) {
        return;
    }
    const auto macro = static_cast<std::int32_t>(GetItemValue(context, FieldId::vdmUserPrintMacro));
    if (!((macro >= 32 && macro <= 39) || macro == 160)) {
        return;
    }
    const std::int16_t remembered = Short(dst, kPrintQuality);
    PushUndo(context);
    LoadQualityByIndex(context, macro - 32);
    const auto resolution = static_cast<std::int32_t>(GetItemValue(context, FieldId::vdmDstResolutionW));
    PopUndo(context, 1);
    if (resolution != remembered) {
        SetItemValue(context, FieldId::dmPrintQuality, static_cast<std::uint16_t>(resolution));
    }
}

void MergePrintQualityInScope(SettingsImage* dst, const SettingsImage* src, SettingsContext* context) {
    const std::int16_t quality = Short(src, kPrintQuality);
    if (IsPrintQualityConstant(quality)) {
        if (GetFieldNode(FieldId::dmPrintQuality, context)) {
            ResetToModelDefault(context, FieldId::dmPrintQuality);
        } else {
            SetShort(dst, kPrintQuality, SlotShort(context, kSlotPrintQuality));
        }
    } else if (IsPrintQualityValid(quality, context)) {
        SetShort(dst, kPrintQuality, quality);
    } else {
        ResolutionEventRecord record{dst, FindField(context, FieldId::vdmDstResolutionW), quality};
        SendFeatureEvent(context, FeatureEvent::kResolutionRefused, &record);
        SetFieldValue(context, FindField(context, FieldId::dmPrintQuality),
                      static_cast<std::uint16_t>(record.value));
    }
    CheckResolution(dst, context);
    ApplyUserMacroResolution(dst, context);
    if (!HasAnyFlag(MergeFlags(context), DevmodeMergeFlags::kNoStoredReload)) {
        const std::int32_t limited = PrintQualityForPageSize(context);
        if (limited != 0) {
            SetItemValue(context, FieldId::dmPrintQuality, static_cast<std::uint16_t>(limited));
        }
    }
    SetBits(dst, DM_PRINTQUALITY);
}

// --- The second pass.

// The private duplex switch and type from the merged dmDuplex.
void CarryDuplex(SettingsImage* dst, SettingsContext* context) {
    const std::int16_t duplex = Short(dst, kDuplex);
    if (duplex != 2 && duplex != 3) {
        if (GetCustomFuncBit(context, FieldId::wdmCustomFunc0) == 0) {
            SetItemValue(context, FieldId::vdmFuncSelectDuplex, 0);
        }
        return;
    }
    const bool landscape = Short(dst, kOrientation) == 2;
    const bool sameEdge = (duplex == 2 && landscape) || (duplex == 3 && !landscape);
    if (GetItemValue(context, FieldId::vdmFuncSelectDuplex) == 0) {
        SetItemValue(context, FieldId::vdmFuncSelectDuplex, 1);
        SetItemValue(context, FieldId::vdmDuplexType, sameEdge ? 1 : 3);
        return;
    }
    // A type that binds on the wrong edge becomes its counterpart, else the plain type.
    const auto type = static_cast<int>(GetItemValue(context, FieldId::vdmDuplexType));
    int kept = 0;
    if (sameEdge) {
        kept = IsFieldInGroup(kGroupDuplexSameEdge, type) ? type
               : IsFieldInGroup(9, type)                  ? 17
               : IsFieldInGroup(10, type)                 ? 20
                                                          : 1;
    } else {
        kept = IsFieldInGroup(kGroupDuplexOtherEdge, type) ? type
               : IsFieldInGroup(11, type)                  ? 19
               : IsFieldInGroup(12, type)                  ? 22
                                                           : 3;
    }
    SetItemValue(context, FieldId::vdmDuplexType, static_cast<std::uint32_t>(kept));
}

// 1 when the source names a user size: a user-defined size, or a user size id.
bool NamesUserSize(const SettingsImage* src, std::uint32_t common) {
    const std::int16_t paper = Short(src, kPaperSize);
    const std::uint32_t sizeBits = DM_PAPERLENGTH | DM_PAPERWIDTH;
    if ((common & sizeBits) == sizeBits && Short(src, kPaperWidth) > 0 && Short(src, kPaperLength) > 0 &&
        paper == DMPAPER_USER) {
        return true;
    }
    return (Fields(src) & DM_PAPERSIZE) && paper >= kFirstUserSizeId && paper <= kLastUserSizeId;
}

// With the driver feature of the output paper from a user size (not set in this driver): a job
// on a user size with the same output paper prints on the model paper of that size, at 100%.
void OutputPaperFromUserSize(const SettingsImage* src, std::uint32_t common, SettingsContext* context) {
    if (!FeatureBit(kFeatureOutputFromUserSize) ||
        !HasAnyFlag(MergeFlags(context), DevmodeMergeFlags::kOutputFromUserSize) ||
        GetItemValue(context, FieldId::vdmHidden2Func15) != 1 || !NamesUserSize(src, common) ||
        GetItemValue(context, FieldId::vdmOutPaperSize) != kOutPaperSameAsInput ||
        GetItemValue(context, FieldId::vdmFuncSelectNup) != 0) {
        return;
    }
    const std::uint64_t duplex = GetItemValue(context, FieldId::vdmFuncSelectDuplex);
    const std::uint64_t duplexType = GetItemValue(context, FieldId::vdmDuplexType);
    if (!(duplex == 0 || (duplex == 1 && duplexType >= 1 && duplexType <= 3))) {
        return;
    }
    std::int32_t width = Short(src, kPaperWidth);
    std::int32_t length = Short(src, kPaperLength);
    const std::int16_t paper = Short(src, kPaperSize);
    if (paper >= kFirstUserSizeId && paper <= kLastUserSizeId) {
        LoadUserSize(context, paper - kFirstUserSizeId);
        width = static_cast<std::int32_t>(DotsToUnits(
            kUnitSelectTenthMm, static_cast<std::uint32_t>(GetItemOption(context, FieldId::wdmFreeSizeWidth)),
            kUserSizeDpi));
        length = static_cast<std::int32_t>(DotsToUnits(
            kUnitSelectTenthMm,
            static_cast<std::uint32_t>(GetItemOption(context, FieldId::wdmFreeSizeLength)), kUserSizeDpi));
    }
    const std::int32_t found =
        FindPaperEntry(context, static_cast<std::int16_t>(width), static_cast<std::int16_t>(length), 1);
    if (found == 0) {
        return;
    }
    SetItemValue(context, FieldId::vdmOutPaperSize, static_cast<std::uint32_t>(found));
    SetItemValue(context, FieldId::vdmExtPrintArea, 2);
    SetItemValue(context, FieldId::vdmFuncSelectScale, 1);
    SetItemValue(context, FieldId::vdmScaleType, 1);
    SetItemValue(context, FieldId::vdmScaleH, 100);
    SetItemValue(context, FieldId::vdmScaleV, 100);
}

// The input paper geometry for what both devmodes name.
void RecalcGeometry(SettingsImage* dst, std::uint32_t common, SettingsContext* context) {
    const std::uint32_t sizeBits = DM_PAPERLENGTH | DM_PAPERWIDTH;
    if ((common & sizeBits) == sizeBits && Short(dst, kPaperWidth) > 0 && Short(dst, kPaperLength) > 0 &&
        !(common & DM_PAPERSIZE)) {
        RecalcPaperGeometry(dst, context);
    } else if (common & DM_PAPERSIZE) {
        ApplyPaperSize(Short(dst, kPaperSize), FieldId::dmPaperSize, context, dst);
    } else if (common & DM_ORIENTATION) {
        if (HoldsUserDefinedSize(dst)) {
            RecalcPaperGeometry(dst, context);
        } else if (Fields(dst) & DM_PAPERSIZE) {
            ApplyPaperSize(Short(dst, kPaperSize), FieldId::dmPaperSize, context, dst);
        }
    }
}

bool IsOtherTextEmpty(SettingsContext* context) {
    WCHAR text[4] = {};
    GetFieldText(context, FieldId::vdmOther, text, 4);
    return text[0] == 0;
}

} // namespace

void MergePublicDevmode(SettingsImage* destination, SettingsImage* source, SettingsContext* context,
                        bool sourceIsOwnImage) {
    if (!destination || !source || !context || !context->driverRecord) {
        return;
    }
    ImageScope scope(context, destination);
    Merge m{destination,
            source,
            context,
            Fields(source),
            GetItemValue(context, FieldId::vdmFuncSelectFreeShortOver) == 1,
            BuildVariantsOf(context).userSizeWithCustomPaperCode,
            sourceIsOwnImage};
    for (const RawMember& member : kRawMembers) {
        if (m.fields & member.bit) {
            std::memcpy(destination->bytes + member.at, source->bytes + member.at, member.bytes);
        }
    }
    TakeValidated(m, DM_DEFAULTSOURCE, kDefaultSource, FieldId::dmDefaultSource, kSlotDefaultSource,
                  IsDefaultSourceValid);
    TakeValidated(m, DM_ORIENTATION, kOrientation, FieldId::dmOrientation, kSlotOrientation,
                  IsOrientationValid);
    MergePaper(m);
    TakeInRange(m, DM_SCALE, kScale, FieldId::dmScale, kSlotScaleMin, kSlotScaleMax, kSlotScale);
    ClearBits(destination, DM_SCALE);
    TakeInRange(m, DM_COPIES, kCopies, FieldId::dmCopies, kSlotCopiesMin, kSlotCopiesMax, kSlotCopies);
    if (m.fields & DM_COPIES) {
        SetBits(destination, DM_COPIES);
    }
    TakeIfValid(m, kMediaTypeMember);
    if (m.fields & DM_PRINTQUALITY) {
        MergePrintQualityInScope(destination, source, context);
    }
    SetShort(destination, kYResolution, Short(destination, kPrintQuality));
    SetBits(destination, DM_YRESOLUTION);
    for (const CheckedMember<std::int16_t>& member : kDuplexAndColor) {
        if (m.fields & member.bit) {
            TakeIfValid(m, member);
            SetBits(destination, member.bit);
        }
    }
    if (TakeIfValid(m, kTTOptionMember)) {
        SetBits(destination, DM_TTOPTION);
    }
    MergeCollate(m);
    for (const CheckedMember<std::uint32_t>& member : kColorMatchingMembers) {
        if (TakeIfValid(m, member)) {
            SetBits(destination, member.bit);
        }
    }
}

void MergePrintQuality(SettingsImage* destination, SettingsImage* source, SettingsContext* context) {
    if (!destination || !source || !context || !context->driverRecord) {
        return;
    }
    ImageScope scope(context, destination);
    MergePrintQualityInScope(destination, source, context);
}

void MergePublicDevmodeExtra(SettingsImage* destination, SettingsImage* source, SettingsContext* context) {
    if (!destination || !source || !context) {
        return;
    }
    ImageScope scope(context, destination);
    const std::uint32_t common = Fields(source) & Fields(destination);
    if (common & DM_DUPLEX) {
        CarryDuplex(destination, context);
    }
    if (common & DM_MEDIATYPE) {
        SetItemValue(
            context, FieldId::vdmMediaType,
            static_cast<std::uint32_t>(static_cast<std::int16_t>(Dword(destination, kMediaType) & 0xFFFF)));
    }
    // The modules' share: stamp, quality set of the user macro, colour profiles, chapters.
    SelectStampIfValid(context);
    ApplyUserMacroSelection(context);
    SendFeatureEvent(context, FeatureEvent::kRepairColorProfiles, nullptr);
    SendFeatureEvent13(context);
    SendFeatureCommand(context, kCommandCmmGetData);
    OutputPaperFromUserSize(source, common, context);
    if (!HasAnyFlag(MergeFlags(context), DevmodeMergeFlags::kNoStoredReload)) {
        RecalcResolution(destination, context);
    }
    RecalcGeometry(destination, common, context);
    ApplyOutputPaperSize(static_cast<std::int32_t>(GetItemValue(context, FieldId::vdmOutPaperSize)),
                         FieldId::vdmOutPaperSize, context, destination);
    SetEnvironmentWorkBytes(context);
    if (IsOtherTextEmpty(context)) {
        SetModelCodeField(context);
    }
    SetItemValue(context, FieldId::wdmUIStart, 0);
    RunItemFixups(destination, context, 2);
}
