// Value maps of fields: stored values to the model's option numbers and back, with the second
// segments of the orientation-dependent fields and the paper aliases of tray fields.
#include "settings/core/field_dictionary.h"

#include "settings/core/field_readers.h"
#include "settings/core/setting_locks.h"
#include "settings/core/setting_predicates.h"
#include "settings/core/static_tables.h"
#include "names/field_dictionary.h"

namespace {

const FieldValueMapRow* MapOf(const FieldDescriptor* d) {
    return d && d->side ? d->side->valueMap : nullptr;
}

bool HasSheetSegments(const FieldDescriptor* d) {
    return d->id == FieldNumber(FieldId::vdmNUPType) || d->id == FieldNumber(FieldId::vdmDuplexType) ||
           d->id == FieldNumber(FieldId::vdmPunchType) || d->id == FieldNumber(FieldId::vdmStapleType);
}

// Whether the second segment is in use: for N-up and duplex while the orientation is landscape
// (2), for punch and staple while the sheet is landscape.
bool UsesSecondSegment(const SettingsContext* context, const FieldDescriptor* d) {
    if (d->id == FieldNumber(FieldId::vdmNUPType) || d->id == FieldNumber(FieldId::vdmDuplexType)) {
        return GetItemValue(context, FieldId::dmOrientation) == 2;
    }
    if (d->id == FieldNumber(FieldId::vdmPunchType) || d->id == FieldNumber(FieldId::vdmStapleType)) {
        return IsSheetLandscape(context) == 1;
    }
    return false;
}

const FieldValueMapRow* SecondSegmentOf(const FieldValueMapRow* map) {
    while (map->option != 0) {
        ++map;
    }
    return map + 1;
}

// The segment in use, and the other one of the fields whose pictures follow the sheet.
const FieldValueMapRow* ActiveSegment(const SettingsContext* context, const FieldDescriptor* d,
                                      const FieldValueMapRow* map) {
    return UsesSecondSegment(context, d) ? SecondSegmentOf(map) : map;
}
const FieldValueMapRow* OtherSegment(const SettingsContext* context, const FieldDescriptor* d,
                                     const FieldValueMapRow* map) {
    return UsesSecondSegment(context, d) ? map : SecondSegmentOf(map);
}

// Field groups of the booklet duplex types that have a counterpart binding on the same edge in
// the other orientation: the portrait types 18, 19 (group 9) and 21, 22 (group 10) stand for the
// landscape types 17 and 20; the landscape types 17 (group 11) and 20 (group 12) for the portrait
// types 19 and 22.
struct DuplexCounterpart {
    int group;
    bool landscape;
    std::uint64_t type;
};
constexpr DuplexCounterpart kDuplexCounterparts[] = {
    {9, true, 17}, {10, true, 20}, {11, false, 19}, {12, false, 22}};
// The 2-up N-up layouts of a portrait and of a landscape document.
constexpr std::uint64_t kTwoUpPortrait = 1;
constexpr std::uint64_t kTwoUpLandscape = 3;
constexpr std::uint32_t kTwoUpKind = 1;

// A stored value of the other orientation's pictures as the value of the same layout among the
// active ones (landscape: the second segment is in use): a 2-up layout becomes the 2-up layout of
// the orientation, a booklet type its counterpart; any other value stays (the other layouts have
// the same values in both).
std::uint64_t CarryValue(const FieldDescriptor* d, std::uint64_t value, bool landscape) {
    if (d->id == FieldNumber(FieldId::vdmNUPType) &&
        MapNupKind(static_cast<std::uint32_t>(value)) == kTwoUpKind) {
        return landscape ? kTwoUpLandscape : kTwoUpPortrait;
    }
    if (d->id == FieldNumber(FieldId::vdmDuplexType)) {
        for (const DuplexCounterpart& c : kDuplexCounterparts) {
            if (c.landscape == landscape && IsFieldInGroup(c.group, static_cast<int>(value))) {
                return c.type;
            }
        }
    }
    return value;
}

const FieldValueMapRow* RowOfOption(const FieldValueMapRow* segment, std::uint64_t option) {
    for (const FieldValueMapRow* row = segment; row->option != 0; ++row) {
        if (row->option == static_cast<std::uint16_t>(option)) {
            return row;
        }
    }
    return nullptr;
}

// The first row of the segment for the stored value whose option is not hidden; null for none.
const FieldValueMapRow* RowOfValue(const FieldValueMapRow* segment, std::uint64_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (const FieldValueMapRow* row = segment; row->option != 0; ++row) {
        if (row->value == v && row->option != kHiddenOption) {
            return row;
        }
    }
    return nullptr;
}

bool IsEndRow(const PaperAlias* row) {
    return row->paper == 0 && row->substitute == 0 && row->conditionField == kNoField;
}

// The alias table when it has rows and the field holds a tray value; null otherwise.
const PaperAlias* AliasesFor(const SettingsContext* context, const FieldDescriptor* d) {
    const PaperAlias* table = GetPaperAliasTable();
    if (!context || !table || IsEndRow(table)) {
        return nullptr;
    }
    return IsTrayField(DescriptorFieldId(d)) ? table : nullptr;
}

bool IsTrayLockField(std::uint64_t id) {
    return id == 13 || id == 918 || id == 342 || id == 346;
}

// The option after the paper aliases: the first row of the option's paper with a condition field
// decides (a locked tray of the lockable fields by the small-paper lock, others by the condition).
std::uint64_t AliasOption(const SettingsContext* context, const FieldDescriptor* d, std::uint16_t option) {
    const PaperAlias* row = AliasesFor(context, d);
    if (!row) {
        return option;
    }
    for (; !IsEndRow(row); ++row) {
        if (row->paper != option || row->conditionField == kNoField) {
            continue;
        }
        if (IsTrayLockField(d->id) && IsTrayLocked(context)) {
            return GetItemValue(context, FieldId::vdmLockInfoLockSmallPaperTray) != 0 ? row->substitute
                                                                                      : option;
        }
        if (GetItemValue(context, row->conditionField) != 0) {
            return row->substitute;
        }
    }
    return option;
}

// One row of the N-up kind table: the codes of a kind.
struct NupKindRow {
    std::uint32_t kind;
    std::uint32_t codes[4];
    int count;
};
constexpr NupKindRow kNupKinds[] = {
    {1, {1, 2, 3}, 3},          {2, {33, 34, 37, 38}, 4},      {3, {65, 66, 69, 70}, 4},
    {4, {97, 98, 101, 102}, 4}, {9, {32769, 32770, 32771}, 3}, {10, {161, 162, 163, 164}, 4},
    {11, {129, 130}, 2},
};

} // namespace

std::uint64_t MapValueToOption(const SettingsContext* context, const FieldDescriptor* d,
                               std::uint64_t value) {
    const FieldValueMapRow* map = MapOf(d);
    if (!map) {
        return value;
    }
    const FieldValueMapRow* row = RowOfValue(ActiveSegment(context, d, map), value);
    return row ? AliasOption(context, d, row->option) : value;
}

int IsValueMapped(const SettingsContext* context, const FieldDescriptor* d, std::uint64_t value) {
    const FieldValueMapRow* map = MapOf(d);
    return map && RowOfValue(ActiveSegment(context, d, map), value) ? 1 : 0;
}

std::uint64_t MapOptionToValue(const SettingsContext* context, const FieldDescriptor* d,
                               std::uint64_t option) {
    const FieldValueMapRow* map = MapOf(d);
    if (!map) {
        return option;
    }
    const FieldValueMapRow* segment = ActiveSegment(context, d, map);
    // A substitute paper of a tray field stands for its paper (first alias row that names it).
    if (const PaperAlias* alias = AliasesFor(context, d)) {
        for (; !IsEndRow(alias); ++alias) {
            if (alias->substitute == static_cast<std::uint16_t>(option)) {
                option = alias->paper;
                break;
            }
        }
    }
    if (const FieldValueMapRow* row = RowOfOption(segment, option)) {
        return row->value;
    }
    // A picture of the other sheet orientation (the model's default is one in landscape) stands
    // for its layout: never for its own option number, which is no stored value.
    if (HasSheetSegments(d)) {
        if (const FieldValueMapRow* row = RowOfOption(OtherSegment(context, d, map), option)) {
            return CarryValue(d, row->value, UsesSecondSegment(context, d));
        }
    }
    return option;
}

std::uint64_t CarryToActiveSegment(const SettingsContext* context, const FieldDescriptor* d,
                                   std::uint64_t value) {
    const FieldValueMapRow* map = MapOf(d);
    if (!map || !HasSheetSegments(d) || RowOfValue(ActiveSegment(context, d, map), value)) {
        return value;
    }
    return CarryValue(d, value, UsesSecondSegment(context, d));
}

int IsValueMappedOrCarried(const SettingsContext* context, const FieldDescriptor* d, std::uint64_t value,
                           std::uint64_t* carried, bool* carriedMapped) {
    const FieldValueMapRow* map = MapOf(d);
    const bool second = map && HasSheetSegments(d) && UsesSecondSegment(context, d);
    const FieldValueMapRow* active = map && second ? SecondSegmentOf(map) : map;
    if (map && RowOfValue(active, value)) {
        return 1;
    }
    *carried = map && HasSheetSegments(d) ? CarryValue(d, value, second) : value;
    *carriedMapped = map && RowOfValue(active, *carried);
    return 0;
}

std::uint64_t GetFieldOption(const SettingsContext* context, const FieldDescriptor* d) {
    const BYTE* place = FieldAddress(context, d);
    if (!place) {
        return 0;
    }
    return MapValueToOption(context, d, FieldValueAt(place, d));
}

int SetFieldOption(SettingsContext* context, FieldDescriptor* d, std::uint64_t option) {
    return SetFieldValue(context, d, MapOptionToValue(context, d, option));
}

std::uint64_t GetItemOption(const SettingsContext* context, FieldId id, FieldDescriptor** out) {
    FieldDescriptor* d = FindField(context, id);
    if (out) {
        *out = d;
    }
    return GetFieldOption(context, d);
}

int SetItemOption(SettingsContext* context, FieldId id, std::uint64_t option) {
    return SetFieldOption(context, FindField(context, id), option);
}

std::uint32_t MapNupKind(std::uint32_t nupType) {
    for (const NupKindRow& row : kNupKinds) {
        for (int i = 0; i < row.count; ++i) {
            if (row.codes[i] == nupType) {
                return row.kind;
            }
        }
    }
    return 0;
}
