// The user paper sizes' records in the work area: the twelve FreeSizeRecord rows, their paper
// ids, and the moves between a row and the free-size fields or the fields of the ten sizes.
#include "settings/core/user_size_records.h"

#include "platform/wincodepage.h"
#include "settings/core/context_policy.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "settings/core/resource_strings.h"
#include "settings/core/text_util.h"
#include "names/field_dictionary.h"

#include <cstring>

namespace {

// Width, length, tray and orientation of user sizes 1-10, then the end row.
constexpr FieldId kUserSizeFields[kUserSizeCount + 1][4] = {
    {FieldId::wdmFreeSize1Width, FieldId::wdmFreeSize1Length, FieldId::wdmFreeSize1Tray,
     FieldId::wdmFreeSize1Orient},
    {FieldId::wdmFreeSize2Width, FieldId::wdmFreeSize2Length, FieldId::wdmFreeSize2Tray,
     FieldId::wdmFreeSize2Orient},
    {FieldId::wdmFreeSize3Width, FieldId::wdmFreeSize3Length, FieldId::wdmFreeSize3Tray,
     FieldId::wdmFreeSize3Orient},
    {FieldId::wdmFreeSize4Width, FieldId::wdmFreeSize4Length, FieldId::wdmFreeSize4Tray,
     FieldId::wdmFreeSize4Orient},
    {FieldId::wdmFreeSize5Width, FieldId::wdmFreeSize5Length, FieldId::wdmFreeSize5Tray,
     FieldId::wdmFreeSize5Orient},
    {FieldId::wdmFreeSize6Width, FieldId::wdmFreeSize6Length, FieldId::wdmFreeSize6Tray,
     FieldId::wdmFreeSize6Orient},
    {FieldId::wdmFreeSize7Width, FieldId::wdmFreeSize7Length, FieldId::wdmFreeSize7Tray,
     FieldId::wdmFreeSize7Orient},
    {FieldId::wdmFreeSize8Width, FieldId::wdmFreeSize8Length, FieldId::wdmFreeSize8Tray,
     FieldId::wdmFreeSize8Orient},
    {FieldId::wdmFreeSize9Width, FieldId::wdmFreeSize9Length, FieldId::wdmFreeSize9Tray,
     FieldId::wdmFreeSize9Orient},
    {FieldId::wdmFreeSize10Width, FieldId::wdmFreeSize10Length, FieldId::wdmFreeSize10Tray,
     FieldId::wdmFreeSize10Orient},
    {kNoField, kNoField, kNoField, kNoField}};

// Record index and paper id of each record.
struct PaperPair {
    int index;
    std::int32_t paper;
};
// Rows stand in index order, with row i holding index i. MapPaperIdForward relies on this when its
// count cuts the search short, and IsUserSizeId repeats the 384 to 393 range of the first ten
// rows, so a change here has to be made there too.
constexpr PaperPair kPaperPairs[kUserSizeIdCount] = {{0, 384}, {1, 385}, {2, 386},  {3, 387},
                                                     {4, 388}, {5, 389}, {6, 390},  {7, 391},
                                                     {8, 392}, {9, 393}, {10, 256}, {11, 448}};

// The custom sizes that fill a record: paper id, label string and the four fields.
struct CustomSize {
    std::int32_t paper;
    std::uint32_t stringId;
    // In the order width, length, tray, orientation, which UserSizeFromCustom reads by position.
    FieldId fields[4];
};
constexpr CustomSize kCustomSizes[] = {{256,
                                        752,
                                        {FieldId::vdmPaperFreeSizeWidth, FieldId::vdmPaperFreeSizeLength,
                                         FieldId::vdmPaperFreeSizeTray, FieldId::vdmPaperFreeSizeOrient}},
                                       {448,
                                        753,
                                        {FieldId::vdmPrintFreeSizeWidth, FieldId::vdmPrintFreeSizeLength,
                                         FieldId::vdmPrintFreeSizeTray, FieldId::vdmPrintFreeSizeOrient}}};

// String of the display name of user size n: kUserSizeNameString + n.
constexpr std::uint32_t kUserSizeNameString = 109;
// Characters of a display or user name in a record (64 bytes with the terminator).
constexpr std::size_t kRecordNameUnits = 63;
// The limit for a custom size's label, which UserSizeFromCustom cuts shorter than the names
// FieldsToRecord stores.
constexpr std::size_t kCustomNameUnits = 31;
// The width of a text read out of a field or the resource library on its way into a record.
constexpr std::size_t kTextUnits = 260;

// Accepts all twelve rows, 0 to 11, including the two custom sizes at 10 and 11. Checking the
// context and its work area here lets the callers use context->work directly afterwards.
bool IsRecordIndex(const SettingsContext* context, int n) {
    return context && context->work && n >= 0 && n < kUserSizeIdCount;
}

// Accepts only rows 0 to 9, the ones that have fields of their own in kUserSizeFields. Index 10
// would reach the end row, where every entry is kNoField.
bool IsUserSizeIndex(const SettingsContext* context, int n) {
    return context && context->work && n >= 0 && n < kUserSizeCount;
}

// Converts at most maxUnits UTF-16 units of the text into the 8-bit destination of capacity bytes
// (zero-filled first; at most capacity - 1 bytes, never half a character). Null text: empty.
void ToAnsiText(char* destination, std::size_t capacity, LPCWSTR text, std::size_t maxUnits) {
    if (!destination || capacity == 0) {
        return;
    }
    // Clearing the whole buffer removes the remains of a longer earlier text and supplies the
    // terminator, since the conversion below does not write one.
    for (std::size_t i = 0; i < capacity; ++i) {
        destination[i] = 0;
    }
    std::u16string_view source = WView(text).substr(0, maxUnits);
    // A pair of units is never cut in two.
    if (!source.empty() && source.size() == maxUnits && source.back() >= 0xD800 && source.back() <= 0xDBFF) {
        // When the text fills the limit and ends in the first half of a surrogate pair, that half
        // is dropped. With a limit of 63 and such a unit in last place, 62 units are converted.
        source.remove_suffix(1);
    }
    ULONG written = 0;
    if (capacity > 1 && !source.empty()) {
        // Both sizes are in bytes, so the unit count is multiplied by sizeof(WCHAR). Offering
        // capacity - 1 bytes keeps the last zero of the fill as terminator.
        RtlUnicodeToMultiByteN(destination, static_cast<ULONG>(capacity - 1), &written, source.data(),
                               static_cast<ULONG>(source.size() * sizeof(WCHAR)));
    }
}

// The five free-size fields from base (915 or 920): name, width, length, tray, orientation.
void RecordToFields(SettingsContext* context, int n, FieldId base) {
    const FreeSizeRecord& record = context->work->freeSizes[n];
    // One byte more than the record's name, so the copy is terminated even if the name uses its
    // whole array.
    char name[sizeof record.name + 1] = {};
    std::memcpy(name, record.name, sizeof record.name);
    WCHAR wide[sizeof name] = {};
    AnsiToWide(wide, name, static_cast<int>(sizeof name));
    // If the name field is not found, only the name is skipped; the four numbers below are still
    // written.
    if (FieldDescriptor* d = FindField(context, base)) {
        SetFieldText(context, d, wide);
    }
    // Width and length travel as item options, tray and orientation as item values. FieldsToRecord
    // reads them back through the matching getters, so both functions must keep the same split.
    SetItemOption(context, FieldIdAfter(base, 1), static_cast<std::uint32_t>(record.width));
    SetItemOption(context, FieldIdAfter(base, 2), static_cast<std::uint32_t>(record.length));
    SetItemValue(context, FieldIdAfter(base, 3), static_cast<std::uint32_t>(record.tray));
    SetItemValue(context, FieldIdAfter(base, 4), static_cast<std::uint32_t>(record.orientation));
}

// The reverse of RecordToFields, with the same offsets from base. It also fills the two display
// names, which RecordToFields does not carry back to the fields.
void FieldsToRecord(SettingsContext* context, int n, FieldId base) {
    FreeSizeRecord& record = context->work->freeSizes[n];
    record.width = static_cast<std::int32_t>(GetItemOption(context, FieldIdAfter(base, 1)));
    record.length = static_cast<std::int32_t>(GetItemOption(context, FieldIdAfter(base, 2)));
    record.tray = static_cast<std::int16_t>(GetItemValue(context, FieldIdAfter(base, 3)));
    record.orientation = static_cast<std::int16_t>(GetItemValue(context, FieldIdAfter(base, 4)));
    WCHAR text[kTextUnits] = {};
    GetFieldText(context, base, text, kTextUnits);
    // The name must be converted before the resource string below overwrites the shared text
    // buffer.
    ToAnsiText(record.name, sizeof record.name, text, kRecordNameUnits);
    // Under this policy both display names come from the resources, for example string 109 for row
    // 0 and 118 for row 9. Otherwise text still holds the name field, and all three names in the
    // record start from the same text.
    if (ContextPolicyOf(context).userSizeDisplayNamesFromResources) {
        ResLoadString(context, kUserSizeNameString + static_cast<std::uint32_t>(n), text, kTextUnits, 1);
    }
    ToAnsiText(record.displayName, sizeof record.displayName, text, kRecordNameUnits);
    ToAnsiText(record.secondDisplayName, sizeof record.secondDisplayName, text, kRecordNameUnits);
}

} // namespace

int UserSizeCount(const SettingsContext*) {
    return kUserSizeCount;
}

// The ten user sizes plus the two custom sizes, papers 256 and 448.
int UserSizeIdCount(const SettingsContext* context) {
    return UserSizeCount(context) + 2;
}

// True only for the ten numbered sizes; the custom papers 256 and 448 answer 0 although they have
// records.
int IsUserSizeId(std::int32_t paper) {
    return paper >= 384 && paper <= 393 ? 1 : 0;
}

// Points at the first row of four fields. The kNoField row after the tenth size lets a caller walk
// the table without a count.
const FieldId (*UserSizeFieldTable())[4] {
    return kUserSizeFields;
}

int UserSizeToItems(SettingsContext* context, int n) {
    if (!IsRecordIndex(context, n)) {
        return 0;
    }
    RecordToFields(context, n, FieldId::wdmFreeSizeName);
    return 1;
}

int SrcUserSizeToItems(SettingsContext* context, int n) {
    if (!IsRecordIndex(context, n)) {
        return 0;
    }
    RecordToFields(context, n, FieldId::wdmSrcFreeSizeName);
    return 1;
}

int ItemsToUserSize(SettingsContext* context, int n) {
    if (!IsRecordIndex(context, n)) {
        return 0;
    }
    FieldsToRecord(context, n, FieldId::wdmFreeSizeName);
    return 1;
}

int SrcItemsToUserSize(SettingsContext* context, int n) {
    if (!IsRecordIndex(context, n)) {
        return 0;
    }
    FieldsToRecord(context, n, FieldId::wdmSrcFreeSizeName);
    return 1;
}

// Copies record n into the numbered size's own fields, not the shared free-size fields. All four
// go in as item values, width and length included.
int ApplyUserSize(SettingsContext* context, int n) {
    if (!IsUserSizeIndex(context, n)) {
        return 0;
    }
    const FreeSizeRecord& record = context->work->freeSizes[n];
    SetItemValue(context, kUserSizeFields[n][0], static_cast<std::uint32_t>(record.width));
    SetItemValue(context, kUserSizeFields[n][1], static_cast<std::uint32_t>(record.length));
    SetItemValue(context, kUserSizeFields[n][2], static_cast<std::uint32_t>(record.tray));
    SetItemValue(context, kUserSizeFields[n][3], static_cast<std::uint32_t>(record.orientation));
    return 1;
}

// The paper picks the source fields and label, the index picks the row to fill, and the two are
// not checked against each other. Paper 256 with index 10 loads string 752 and the
// vdmPaperFreeSize fields into row 10. Any other paper than 256 or 448 answers 0 and leaves the
// record unchanged.
int UserSizeFromCustom(SettingsContext* context, std::int32_t paper, int index) {
    if (!IsRecordIndex(context, index)) {
        return 0;
    }
    for (const CustomSize& custom : kCustomSizes) {
        if (custom.paper != paper) {
            continue;
        }
        FreeSizeRecord& record = context->work->freeSizes[index];
        WCHAR text[kTextUnits] = {};
        ResLoadString(context, custom.stringId, text, kTextUnits, 1);
        // Only the display name is replaced; name and secondDisplayName keep what the record held.
        ToAnsiText(record.displayName, sizeof record.displayName, text, kCustomNameUnits);
        record.width = static_cast<std::int32_t>(GetItemOption(context, custom.fields[0]));
        record.length = static_cast<std::int32_t>(GetItemOption(context, custom.fields[1]));
        record.tray = static_cast<std::int16_t>(GetItemValue(context, custom.fields[2]));
        record.orientation = static_cast<std::int16_t>(GetItemValue(context, custom.fields[3]));
        return 1;
    }
    return 0;
}

// The count limits which rows may match: index 10 gives 256 with a count of 12, but 0 with a count
// of 10. A count beyond the table is cut to its size, and 0 means no match.
std::int32_t MapPaperIdForward(int index, int count, const SettingsContext*) {
    for (int i = 0; i < count && i < kUserSizeIdCount; ++i) {
        if (kPaperPairs[i].index == index) {
            return kPaperPairs[i].paper;
        }
    }
    return 0;
}

// An id outside the table answers 0, which is also the index of paper 384, so the result alone
// does not tell the two apart.
int MapPaperIdBack(std::int32_t paper, const SettingsContext*) {
    for (const PaperPair& pair : kPaperPairs) {
        if (pair.paper == paper) {
            return pair.index;
        }
    }
    return 0;
}

// Hands out a copy of the whole record, so later changes to the row do not reach the caller. On a
// 0 result the caller's record is left as it was.
int GetUserSizeRecord(const SettingsContext* context, int index, FreeSizeRecord* record) {
    if (!IsRecordIndex(context, index) || !record) {
        return 0;
    }
    *record = context->work->freeSizes[index];
    return 1;
}

// Both outputs are required; if either is null, neither is written.
int UserSizeExtent(const SettingsContext* context, int index, std::int32_t* width, std::int32_t* length) {
    if (!IsRecordIndex(context, index) || !width || !length) {
        return 0;
    }
    *width = context->work->freeSizes[index].width;
    *length = context->work->freeSizes[index].length;
    return 1;
}
