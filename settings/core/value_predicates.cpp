// Predicates and readers of field values that need no model: the built-in ranges, the user
// paper size rows, and the option mapping of the pick checks.
#include "settings/core/value_predicates.h"

#include "settings/core/static_tables.h"
#include "names/field_dictionary.h"

#include <iterator>

namespace {

// Answers range and table questions about field values and reads a few settings as indexes. The
// paper checks share kUserPaperIds, whose first ten rows serve the size index readers while
// IsFormIndexKnown searches the full table. MapPickValue relies on the field's value map to
// translate a picked value. The index readers use -1 for "none", which callers must test before
// indexing.
constexpr std::int32_t kUserMacroBase = 135;

// The paper ids of the twelve user paper size rows: 0-9 user sizes, 10 custom paper, 11 custom
// print size.
struct UserPaperId {
    std::uint8_t index;
    std::uint16_t paper;
};
constexpr UserPaperId kUserPaperIds[] = {
#include "tables/user_paper_ids.inc"
};
static_assert(std::size(kUserPaperIds) == 12);
// UserSizeRowOf stops after this many rows, so the user sizes must stay first in the table; the
// two custom rows behind them yield -1.
constexpr int kUserSizeRows = 10;

int UserSizeRowOf(const SettingsContext* context, FieldId fieldId) {
    if (!context) {
        return -1;
    }
    const auto paper = static_cast<std::int16_t>(GetItemValue(context, fieldId));
    for (int i = 0; i < kUserSizeRows; ++i) {
        // Both sides are compared as unsigned 16-bit numbers, so the signed cast above cannot
        // spoil a match for large ids.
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

// Replaces the value in place, so a second call would treat the option number as a stored value
// and map it again.
bool MapPickValue(const SettingsContext* context, const FieldDescriptor* d, std::uint32_t& value,
                  std::uint64_t* mapped) {
    *mapped = 0;
    if (!HasValueMap(d)) {
        return true;
    }
    const std::uint64_t option = MapValueToOption(context, d, value);
    *mapped = option;
    if (option != value) {
        value = static_cast<std::uint32_t>(option);
        return true;
    }
    // An unchanged number is ambiguous: MapValueToOption returns unknown values as they are, but a
    // row may also map a value to the same number. Looking up the row tells the two apart.
    return IsValueMapped(context, d, value) != 0;
}

// The numeric range is tested first; a value outside it, such as 16, depends on the enumeration
// table.
int IsDefaultSourceBuiltIn(std::int16_t value) {
    return (value >= 1 && value <= 15) ||
                   IsValueInFieldEnumeration(FieldNumber(FieldId::dmDefaultSource), value)
               ? 1
               : 0;
}

int IsPaperSizeBuiltIn(std::int16_t value) {
    return (value >= 1 && value <= 118) || IsValueInFieldEnumeration(FieldNumber(FieldId::dmPaperSize), value)
               ? 1
               : 0;
}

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
    // Zero is refused before the search, whatever the table holds.
    if (value == 0) {
        return 0;
    }
    for (const UserPaperId& row : kUserPaperIds) {
        if (row.paper == static_cast<std::uint16_t>(value)) {
            return 1;
        }
    }
    return 0;
}

int GetPaperSizeIndex(const SettingsContext* context) {
    return UserSizeRowOf(context, FieldId::dmPaperSize);
}

int GetOutputPaperSizeIndex(const SettingsContext* context) {
    return UserSizeRowOf(context, FieldId::vdmOutPaperSize);
}

int AlwaysValid(std::uint32_t value) {
    (void)value;
    return 1;
}

int GetWatermarkIdIfSelected(const SettingsContext* context) {
    // Any non-zero switch value counts as on here, while GetUserMacroIndex accepts exactly 1.
    if (!context || GetItemValue(context, FieldId::vdmFuncSelectWaterMark) == 0) {
        return -1;
    }
    return static_cast<int>(GetItemValue(context, FieldId::vdmWmID));
}

int GetUserMacroIndex(const SettingsContext* context) {
    if (!context || GetItemValue(context, FieldId::vdmUseUserMacro) != 1) {
        return -1;
    }
    // Turns the option number into a zero-based index: option 137 gives 2.
    return static_cast<int>(GetItemOption(context, FieldId::vdmUserPrintMacro)) - kUserMacroBase;
}
