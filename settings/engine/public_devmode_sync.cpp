// The public devmode kept in step with the model and the private settings: the synchronisation
// while defaults are built, the private header texts, the recalculation after a merge and the
// resolution fields.
#include "settings/engine/public_devmode.h"

#include "platform/wincodepage.h"
#include "settings/engine/build_variants.h"
#include "settings/engine/devmode_family.h"
#include "settings/core/environment.h"
#include "settings/engine/field_defaults.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/engine/public_devmode_internal.h"
#include "settings/core/setting_rules.h"
#include "settings/engine/validators.h"
#include "settings/model/change_propagation.h"
#include "settings/model/rule_eval.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <cstring>

using namespace pubdm;

namespace {

// The N-up, duplex, staple and punch types, whose pictures follow the sheet's orientation.
constexpr FieldId kSheetPictureFields[] = {FieldId::vdmNUPType, FieldId::vdmDuplexType,
                                           FieldId::vdmStapleType, FieldId::vdmPunchType};

// The private header texts (offsets in the private part) and their sizes.
constexpr std::size_t kPrivIniFileName = 8;
// The places follow one another without gaps: 8 + 16 = 24, 24 + 16 = 40, 40 + 16 = 56 for the
// mark, 56 + 8 = 64 for its version byte, then two 32-byte places at 65 and 97. Resizing one moves
// those behind it.
constexpr std::size_t kPrivCdcVersion = 24;
constexpr std::size_t kPrivVpjlVersion = 40;
constexpr std::size_t kHeaderTextBytes = 16;
constexpr std::size_t kPrivVcomMark = 56;
constexpr std::size_t kVcomMarkBytes = 8;
// The mark and version of the user-interface build's compact settings block.
constexpr char kVcomMark[] = "VCOMMON";
constexpr BYTE kVcomVersion = 5;
static_assert(sizeof kVcomMark <= kVcomMarkBytes);
constexpr std::size_t kPrivVcomVersion = 64;
constexpr std::size_t kPrivVcomMember = 65;
constexpr std::size_t kPrivVcomCaps = 97;
constexpr std::size_t kVcomTextBytes = 32;

// What makes the model's value of a member stand (the UI entry of the member's field).
enum class Keep {
    HasEntry,        // any entry
    Orientation,     // PickOne, 1 or 2
    PaperSize,       // PickPage, 1-118 or 256 and above
    ScaleLike,       // PickOne above 0, or Numeric inside its range
    Copies,          // Numeric with a range, inside it and above 0
    DefaultSource,   // PickSlot, 1-15 or 256 and above
    PrintQuality,    // ScaleLike, or PickOne or Numeric and -4 to -1
    PickOnePositive, // PickOne above 0
    DuplexLike,      // PickOne or Boolean above 0
    PickOneNonZero,  // PickOne, not 0 (32-bit members)
};
// What happens to the member's dmFields bit.
enum class Bit { None, SetAlways, SetWhenKept };

// One member's rule as data: IsKept judges the value at offset at by keep, SyncMember writes the
// built-in default when that fails, and rule then decides about bit.
struct SyncRow {
    FieldId field;
    std::size_t at;
    bool dword;
    Keep keep;
    // Driver record slot of the built-in default; -1 marks the two size members, whose default
    // BuiltInDefault asks for instead of reading the record.
    int slot;
    std::uint32_t bit;
    Bit rule;
};

// The rows of the members that follow one rule each, in DEVMODEW order.
constexpr SyncRow kHeaderRows[] = {
    {FieldId::dmSpecVersion, kSpecVersion, false, Keep::HasEntry, kSlotSpecVersion, 0, Bit::None},
    {FieldId::dmDriverVersion, kDriverVersion, false, Keep::HasEntry, kSlotDriverVersion, 0, Bit::None},
    {FieldId::dmSize, kSize, false, Keep::HasEntry, -1, 0, Bit::None},
    {FieldId::dmDriverExtra, kDriverExtra, false, Keep::HasEntry, -1, 0, Bit::None},
    {FieldId::dmFields, kFields, true, Keep::HasEntry, kSlotFields, 0, Bit::None},
    {FieldId::dmOrientation, kOrientation, false, Keep::Orientation, kSlotOrientation, DM_ORIENTATION,
     Bit::SetAlways},
    {FieldId::dmPaperSize, kPaperSize, false, Keep::PaperSize, kSlotPaperSize, DM_PAPERSIZE, Bit::SetAlways},
};
// SyncYResolution picks dmPrintQuality out of this table by position, as row 3 counting from 0, so
// a row added or moved before it must change that index as well.
constexpr SyncRow kMiddleRows[] = {
    {FieldId::dmScale, kScale, false, Keep::ScaleLike, kSlotScale, 0, Bit::None},
    {FieldId::dmCopies, kCopies, false, Keep::Copies, kSlotCopies, DM_COPIES, Bit::SetAlways},
    {FieldId::dmDefaultSource, kDefaultSource, false, Keep::DefaultSource, kSlotDefaultSource,
     DM_DEFAULTSOURCE, Bit::SetAlways},
    {FieldId::dmPrintQuality, kPrintQuality, false, Keep::PrintQuality, kSlotPrintQuality, DM_PRINTQUALITY,
     Bit::SetAlways},
    {FieldId::dmColor, kColor, false, Keep::PickOnePositive, kSlotColor, DM_COLOR, Bit::SetWhenKept},
    {FieldId::dmDuplex, kDuplex, false, Keep::DuplexLike, kSlotDuplex, DM_DUPLEX, Bit::SetAlways},
};
constexpr SyncRow kYResolutionRow = {FieldId::dmYResolution, kYResolution,   false,           Keep::ScaleLike,
                                     kSlotYResolution,       DM_YRESOLUTION, Bit::SetWhenKept};
constexpr SyncRow kTTOptionRow = {FieldId::dmTTOption, kTTOption,   false,         Keep::PickOnePositive,
                                  kSlotTTOption,       DM_TTOPTION, Bit::SetAlways};
constexpr SyncRow kIcmRows[] = {
    {FieldId::dmICMMethod, kICMMethod, true, Keep::PickOneNonZero, kSlotICMMethod, DM_ICMMETHOD,
     Bit::SetWhenKept},
    {FieldId::dmICMIntent, kICMIntent, true, Keep::PickOneNonZero, kSlotICMIntent, DM_ICMINTENT,
     Bit::SetWhenKept},
    {FieldId::dmMediaType, kMediaType, true, Keep::PickOneNonZero, kSlotMediaType, 0, Bit::None},
    {FieldId::dmDitherType, kDitherType, true, Keep::PickOneNonZero, kSlotDitherType, DM_DITHERTYPE,
     Bit::SetWhenKept},
};

// Short members come back signed, so a stored 0xFFFC reads as -4 and can match the negative print
// qualities in IsKept.
std::int64_t MemberValue(const SettingsImage* image, const SyncRow& row) {
    return row.dword ? static_cast<std::int64_t>(Dword(image, row.at)) : Short(image, row.at);
}

// 1 when the value lies inside the range of the field's Numeric entry; 0 without one.
bool InNodeRange(FieldId field, std::int64_t value, SettingsContext* context) {
    const auto* range = static_cast<const NumericValueRecord*>(GetNodeValues(field, context, nullptr));
    return range && value >= range->minimum && value <= range->maximum;
}

// Judges a member by its value and the type of its field's UI entry together, so a plausible
// number still fails when the model offers the field as another type. A field without an entry
// fails at once, which sends the member to its built-in default.
bool IsKept(const SyncRow& row, std::int64_t v, SettingsContext* context) {
    if (!GetFieldNode(row.field, context)) {
        return false;
    }
    const int type = GetNodeType(row.field, context);
    const bool pickOne = type == kUiTypePickOne;
    const bool numeric = type == kUiTypeNumeric;
    switch (row.keep) {
    case Keep::HasEntry:
        return true;
    case Keep::Orientation:
        return pickOne && (v == 1 || v == 2);
    case Keep::PaperSize:
        // The numbers between the standard sizes and the custom ones fail: 118 and 256 pass, 119
        // and 255 do not.
        return type == kUiTypePickPage && ((v >= 1 && v <= 118) || v >= 256);
    case Keep::ScaleLike:
        return (pickOne && v > 0) || (numeric && InNodeRange(row.field, v, context));
    case Keep::Copies:
        return numeric && v > 0 && InNodeRange(row.field, v, context);
    case Keep::DefaultSource:
        return type == kUiTypePickSlot && ((v >= 1 && v <= 15) || v >= 256);
    case Keep::PrintQuality:
        // The negative values are the Windows device-independent qualities, from -1 for draft to
        // -4 for high. They would fail the above-zero test of a PickOne entry, so they have a test
        // of their own.
        return (pickOne && v > 0) || (numeric && InNodeRange(row.field, v, context)) ||
               ((pickOne || numeric) && v >= -4 && v <= -1);
    case Keep::PickOnePositive:
        return pickOne && v > 0;
    case Keep::DuplexLike:
        return (pickOne || type == kUiTypeBoolean) && v > 0;
    case Keep::PickOneNonZero:
        return pickOne && v != 0;
    }
    return false;
}

std::uint32_t BuiltInDefault(const SyncRow& row, const SettingsContext* context) {
    if (row.slot >= 0) {
        return static_cast<std::uint32_t>(DriverSlot(context, row.slot));
    }
    // Only dmSize and dmDriverExtra have no slot, so a row that is not dmSize is taken for
    // dmDriverExtra; another row with slot -1 would get the private size.
    return row.at == kSize ? GetPublicDevmodeSize() : GetPrivateDevmodeSize();
}

// One member: kept or replaced by its built-in default, with its dmFields bit.
void SyncMember(SettingsImage* image, const SyncRow& row, SettingsContext* context) {
    // Judged once, before the write, because SetWhenKept asks about the value that came in. With
    // dmColor at 0 the default is written and DM_COLOR stays as it was, even if the default is
    // positive.
    const bool kept = IsKept(row, MemberValue(image, row), context);
    if (!kept) {
        const std::uint32_t value = BuiltInDefault(row, context);
        row.dword ? SetDword(image, row.at, value)
                  : SetShort(image, row.at, static_cast<std::int32_t>(value));
    }
    if (row.rule == Bit::SetAlways || (row.rule == Bit::SetWhenKept && kept)) {
        SetBits(image, row.bit);
    }
}

// dmPaperLength and dmPaperWidth: a Numeric entry keeps a value of 0 or more; a positive value
// names its bit when the other member is positive too.
void SyncPaperExtent(SettingsImage* image, FieldId field, std::size_t at, std::size_t other,
                     std::uint32_t bit, int slot, SettingsContext* context) {
    const std::int16_t value = Short(image, at);
    if (GetFieldNode(field, context) && GetNodeType(field, context) == kUiTypeNumeric && value >= 0) {
        // A value of 0 is kept and leaves the bit alone. With a length of 2970 the bit is set
        // beside a width of 2100 and cleared beside a width of 0.
        if (value > 0) {
            Short(image, other) > 0 ? SetBits(image, bit) : ClearBits(image, bit);
        }
        return;
    }
    // A negative value, or a field without a Numeric entry, gets the driver record's value, and
    // the cleared bit keeps dmFields from naming that default as a chosen extent.
    SetShort(image, at, static_cast<std::int32_t>(DriverSlot(context, slot)));
    ClearBits(image, bit);
}

// A usable value of its own wins and sets DM_YRESOLUTION. Failing that, the value follows
// dmPrintQuality where the model has that field, and otherwise comes from the driver record; the
// record fallback and the copy both leave DM_YRESOLUTION as they found it.
void SyncYResolution(SettingsImage* image, SettingsContext* context) {
    if (IsKept(kYResolutionRow, Short(image, kYResolution), context)) {
        SetBits(image, DM_YRESOLUTION);
        return;
    }
    if (GetFieldNode(FieldId::dmPrintQuality, context)) {
        // Settles dmPrintQuality first, so that the value copied has passed its check or is the
        // built-in default. Repeating the row after the main walk gives the same result.
        SyncMember(image, kMiddleRows[3], context);
        SetShort(image, kYResolution, Short(image, kPrintQuality));
        return;
    }
    SetShort(image, kYResolution, static_cast<std::int32_t>(DriverSlot(context, kSlotYResolution)));
}

void SyncCollate(SettingsImage* image, SettingsContext* context) {
    if (!IsCollateSupported(context)) {
        ClearBits(image, DM_COLLATE);
        SetShort(image, kCollate, 0);
        return;
    }
    // A set bit lets dmCollate stand. Since the code below sets the bit, a second run keeps the
    // first run's answer rather than following a later change of vdmFuncSelectSort.
    if (Fields(image) & DM_COLLATE) {
        return;
    }
    SetShort(image, kCollate, GetItemValue(context, FieldId::vdmFuncSelectSort) != 0 ? 1 : 0);
    SetBits(image, DM_COLLATE);
}

// Writes a text into the form name, cut to the member and terminated.
void PutFormName(SettingsImage* image, LPCWSTR name) {
    // Clearing the whole member first supplies the terminator: the loop stops at 31 of the 32
    // units, so a 40-unit name keeps its first 31 and the last unit stays 0. A null name leaves
    // the member empty.
    BYTE* at = image->bytes + kFormName;
    std::memset(at, 0, CCHFORMNAME * sizeof(WCHAR));
    for (int i = 0; name && name[i] != 0 && i < CCHFORMNAME - 1; ++i) {
        Write16(at + i * sizeof(WCHAR), name[i]);
    }
}

void SyncFormName(SettingsImage* image, SettingsContext* context) {
    if (GetFieldNode(FieldId::dmFormName, context) && Read16(image->bytes + kFormName) != 0) {
        SetBits(image, DM_FORMNAME);
        return;
    }
    // An empty text in the record leaves the member's old content in place; the bit is cleared in
    // either case.
    LPCWSTR name = DriverRecordText(context->driverRecord, kSlotFormName);
    if (name[0] != 0) {
        PutFormName(image, name);
    }
    ClearBits(image, DM_FORMNAME);
}

// A driver record text as 8-bit text into a zero-filled place of size bytes, cut to leave a
// terminator and without splitting a character.
void PutHeaderText(BYTE* at, std::size_t size, LPCWSTR text) {
    // The clearing also provides the terminator, as the conversion is offered one byte less than
    // the place. For 16 bytes, at most 32 units are read and at most 15 bytes written. The text
    // must not be null.
    std::memset(at, 0, size);
    std::size_t units = 0;
    while (text[units] != 0 && units < 2 * size) {
        ++units;
    }
    if (units > 0) {
        RtlUnicodeToMultiByteN(reinterpret_cast<char*>(at), static_cast<ULONG>(size - 1), nullptr, text,
                               static_cast<ULONG>(units * sizeof(WCHAR)));
    }
}

} // namespace

namespace pubdm {

// A stored value that the orientation has no picture for (the orientation changed after the value
// was set, or was repaired) takes the same layout for this orientation.
void FollowSheetOrientation(SettingsContext* context, SheetLayoutCheck check) {
    for (FieldId id : kSheetPictureFields) {
        FieldDescriptor* d = FindField(context, id);
        if (!d || !GetFieldNode(id, context)) {
            continue;
        }
        const std::uint64_t value = GetFieldValue(context, d);
        std::uint64_t carried = value;
        bool carriedMapped = false;
        if (IsValueMappedOrCarried(context, d, value, &carried, &carriedMapped)) {
            continue;
        }
        // The carried value is taken when it differs, has a picture and, unless only the options
        // are to be checked, the rules answer exactly kFieldValueAllowed. In the other cases the
        // field goes back to its default.
        if (carried != value && carriedMapped &&
            (check == SheetLayoutCheck::kOptionsOnly ||
             IsFieldValueOffered(id, static_cast<std::uint32_t>(carried), context) == kFieldValueAllowed)) {
            SetFieldValue(context, d, carried);
        } else {
            ItemResetDefault(context, d);
        }
    }
}

void SetEnvironmentWorkBytes(SettingsContext* context) {
    SetWorkField712(context, GetItemValue(context, FieldId::vdmUIModeChange) != 0 ? 1 : 0);
    SetWorkField713(context, IsBidiEnabledOnPrinter(context));
    SetWorkField714(context, IsRemotePrinter(context));
}

} // namespace pubdm

void SyncPublicDevmode(SettingsImage* image, int, SettingsContext* context) {
    SyncPublicDevmodeFromModel(image, context);
}

void SyncPublicDevmodeFromModel(SettingsImage* image, SettingsContext* context) {
    if (!image || !context || !context->driverRecord) {
        return;
    }
    // GetItemValue and the node lookups take only the context, so the image has to be the
    // context's current one while the members are judged.
    ImageScope scope(context, image);
    // dmFields is itself a row here and is settled before dmOrientation, the first row that sets a
    // bit. Moved behind it, a default written into dmFields would wipe the bits already set.
    for (const SyncRow& row : kHeaderRows) {
        SyncMember(image, row, context);
    }
    // The length is judged against the width as it came in. With a length of 2970 and a width of
    // -5, DM_PAPERLENGTH is cleared first, then the width gets its default and DM_PAPERWIDTH is
    // cleared too.
    SyncPaperExtent(image, FieldId::dmPaperLength, kPaperLength, kPaperWidth, DM_PAPERLENGTH,
                    kSlotPaperLength, context);
    SyncPaperExtent(image, FieldId::dmPaperWidth, kPaperWidth, kPaperLength, DM_PAPERWIDTH, kSlotPaperWidth,
                    context);
    for (const SyncRow& row : kMiddleRows) {
        SyncMember(image, row, context);
    }
    SyncYResolution(image, context);
    SyncMember(image, kTTOptionRow, context);
    SyncCollate(image, context);
    SyncFormName(image, context);
    for (const SyncRow& row : kIcmRows) {
        SyncMember(image, row, context);
    }
}

void SyncPublicDevmodeAll(SettingsImage* image, SettingsContext* context) {
    if (!image || !context) {
        return;
    }
    RunItemFixups(image, context, kFixupDefaulting);
    RecalcAfterMerge(image, context, MergeRecalcKind::kStoredDevmode);
    // StampHeaderStrings finds the image through the context, so the image must be in scope here;
    // the scope inside RecalcAfterMerge ended with that call.
    ImageScope scope(context, image);
    StampHeaderStrings(context);
}

// Rewrites these places of the private part from the driver record, whatever a merged devmode
// brought there. The context must not be null: only the image and the driver record are tested.
void StampHeaderStrings(SettingsContext* context) {
    SettingsImage* image = GetSettingsImage(context);
    if (!image || !context->driverRecord) {
        return;
    }
    BYTE* header = image->bytes + kPublicDevmodeSize;
    PutHeaderText(header + kPrivIniFileName, kHeaderTextBytes,
                  DriverRecordText(context->driverRecord, kSlotIniName));
    PutHeaderText(header + kPrivCdcVersion, kHeaderTextBytes,
                  DriverRecordText(context->driverRecord, kSlotCdcVersion));
    PutHeaderText(header + kPrivVpjlVersion, kHeaderTextBytes,
                  DriverRecordText(context->driverRecord, kSlotVpjlVersion));
    // The user-interface build marks the compact settings block as its own format.
    std::memset(header + kPrivVcomMark, 0, kVcomMarkBytes);
    header[kPrivVcomVersion] = 0;
    if (BuildVariantsOf(context).compactBlockMark) {
        // Copies the seven letters without their NUL; the eighth byte is already 0 from the
        // clearing above. Without the build flag, mark and version both stay 0.
        std::memcpy(header + kPrivVcomMark, kVcomMark, sizeof kVcomMark - 1);
        header[kPrivVcomVersion] = kVcomVersion;
    }
    std::memset(header + kPrivVcomMember, 0, kVcomTextBytes);
    std::memset(header + kPrivVcomCaps, 0, kVcomTextBytes);
}

void AfterDevmodeMerge(SettingsImage* image, SettingsContext* context, MergeRecalcKind kind) {
    if (!image || !context) {
        return;
    }
    // The recalculation can replace the duplex type, which FollowSheetOrientation covers, so the
    // duplex and media type steps come after it.
    RecalcAfterMerge(image, context, kind);
    ImageScope scope(context, image);
    GetEffectiveDuplex(image, context);
    CopyMediaTypeToPublic(image, context);
}

void RecalcAfterMerge(SettingsImage* image, SettingsContext* context, MergeRecalcKind kind) {
    if (!image || !context) {
        return;
    }
    ImageScope scope(context, image);
    FollowSheetOrientation(context);
    RecalcDstResolution(image, context);
    ApplyPaperSize(Short(image, kPaperSize), FieldId::dmPaperSize, context, image);
    ApplyOutputPaperSize(static_cast<std::int32_t>(GetItemValue(context, FieldId::vdmOutPaperSize)),
                         FieldId::vdmOutPaperSize, context, image);
    SetEnvironmentWorkBytes(context);
    // Only these three kinds reach the model code step; a merge of another kind skips it.
    if (kind == MergeRecalcKind::kStoredDevmode || kind == MergeRecalcKind::kSheetOk ||
        kind == MergeRecalcKind::kDocumentApply) {
        SetModelCodeField(context);
    }
    SetItemValue(context, FieldId::wdmUIStart, 0);
    // The event goes out after wdmUIStart is written as 0. vdmExtOutputEMFSpool is written as 1
    // only afterwards, whatever the merge brought or the event changed.
    SendFeatureEvent(context, FeatureEvent::kRecalculated, nullptr);
    SetItemValue(context, FieldId::vdmExtOutputEMFSpool, 1);
}

void RunItemFixups(SettingsImage* image, SettingsContext* context, int mode) {
    ItemFixupWalk(image, context, mode);
}

std::int16_t GetPrintQualityValue(const SettingsContext* context) {
    return static_cast<std::int16_t>(GetItemValue(context, FieldId::dmPrintQuality));
}

int SetPrintQualityValue(SettingsContext* context, std::int16_t value) {
    // Going through 16 unsigned bits keeps a negative quality from being sign-extended into a
    // wider value: -4 is handed on as 65532, which GetPrintQualityValue turns back into -4.
    return SetFieldValue(context, FindField(context, FieldId::dmPrintQuality),
                         static_cast<std::uint16_t>(value));
}

int SetYResolutionValue(SettingsContext* context, std::int16_t value) {
    return SetFieldValue(context, FindField(context, FieldId::dmYResolution),
                         static_cast<std::uint16_t>(value));
}

// Unsigned, unlike the print quality: a stored 40000 stays 40000.
std::uint16_t GetDstResolutionW(const SettingsContext* context) {
    return static_cast<std::uint16_t>(GetItemValue(context, FieldId::vdmDstResolutionW));
}

int SetDstResolutionW(SettingsContext* context, std::uint16_t value) {
    return SetFieldValue(context, FindField(context, FieldId::vdmDstResolutionW), value);
}

std::uint16_t GetDstResolutionH(const SettingsContext* context) {
    return static_cast<std::uint16_t>(GetItemValue(context, FieldId::vdmDstResolutionH));
}

int SetDstResolutionH(SettingsContext* context, std::uint16_t value) {
    return SetFieldValue(context, FindField(context, FieldId::vdmDstResolutionH), value);
}
