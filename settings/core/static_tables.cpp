// Small constant tables of the settings engine and their lookups.
#include "settings/core/static_tables.h"

#include <array>
#include <bitset>
#include <iterator>
#include <memory>

namespace {

// --- Tables included as they stand.

constexpr CustomMediaSlot kCustomMediaSlots[] = {
#include "tables/custom_media_slots.inc"
};
// The included rows must number one more than the count constant, so adding or dropping a row
// without changing the constant stops the build. The tables below that compare with a count plus
// one work the same way.
static_assert(std::size(kCustomMediaSlots) == kCustomMediaSlotCount + 1);

constexpr LockFieldPair kLockFieldPairs[] = {
#include "tables/lock_keys.inc"
};
static_assert(std::size(kLockFieldPairs) == kLockKeyCount + 1);

constexpr ResolutionEntry kResolutions[] = {
#include "tables/resolutions.inc"
};
// The extra row here is the one with code 0. The resolution lookups have no other bound, so it
// must stay last and no real row may use code 0.
static_assert(std::size(kResolutions) == kResolutionCount + 1);

constexpr LanguageEntry kLanguages[] = {
#include "tables/languages.inc"
};
static_assert(std::size(kLanguages) == kLanguageCount + 1);

constexpr FieldOptionLink kFieldOptionLinks[] = {
#include "tables/field_option_links.inc"
};
static_assert(std::size(kFieldOptionLinks) == kFieldOptionLinkCount + 1);

constexpr DeviceCodeRow kOptionCodes[] = {
#include "tables/device_option_codes.inc"
};
static_assert(std::size(kOptionCodes) == kOptionCodeCount + 1);

constexpr std::int32_t kFinisherOptionCodes[] = {
#include "tables/finisher_option_codes.inc"
};
// No extra row in this table: IsFinisherOptionCode walks the whole array by its size, so an end
// marker would be taken for a code.
static_assert(std::size(kFinisherOptionCodes) == kFinisherOptionCodeCount);

constexpr DeviceCodeRow kPaperCodes[] = {
#include "tables/paper_codes.inc"
};
static_assert(std::size(kPaperCodes) == kPaperCodeCount + 1);

constexpr DeviceCodeRow kPaperCodesRotated[] = {
#include "tables/paper_codes_rotated.inc"
};
static_assert(std::size(kPaperCodesRotated) == kPaperCodeRotatedCount + 1);

constexpr DeviceCodeRow kMediaCodes[] = {
#include "tables/media_codes.inc"
};
static_assert(std::size(kMediaCodes) == kMediaCodeCount + 1);

constexpr std::int32_t kLocalePapers[] = {
#include "tables/locale_papers.inc"
};
static_assert(std::size(kLocalePapers) == 1);

constexpr PaperAlias kPaperAliases[] = {
#include "tables/paper_aliases.inc"
};
static_assert(std::size(kPaperAliases) == 1);

constexpr SizeLimitRow kSizeLimits[] = {
#include "tables/size_limits.inc"
};
static_assert(std::size(kSizeLimits) == kSizeLimitCount + 1);

constexpr ModelSizeLimits kModelSizeLimits[] = {
#include "tables/model_size_limits.inc"
};
static_assert(std::size(kModelSizeLimits) == 1);

constexpr const char* kModelCodes[] = {
#include "tables/model_codes.inc"
};
static_assert(std::size(kModelCodes) == 2);

// Counts the characters before the terminator in a form the compiler can evaluate, which the
// length check on the model codes below needs. The text must not be null.
constexpr std::size_t TextLength(const char* text) {
    std::size_t n = 0;
    while (text[n]) {
        ++n;
    }
    return n;
}
static_assert(TextLength(kModelCodes[0]) == kModelCodeLength &&
              TextLength(kModelCodes[1]) == kModelCodeLength);

// --- Field enumerations and groups: kept as (key, value) rows, one row per value with the rows
// of a key together; the tables of counted lists are built from them at compile time.

struct KeyedValue {
    // The field id in the enumeration rows, the group number in the group rows.
    std::int16_t key;
    std::int32_t value;
};

constexpr KeyedValue kEnumerationValues[] = {
#include "tables/field_enumerations.inc"
};

constexpr KeyedValue kGroupValues[] = {
#include "tables/field_groups.inc"
};

// The number of runs of equal keys.
template <std::size_t N> constexpr std::size_t CountRuns(const KeyedValue (&rows)[N]) {
    std::size_t runs = 0;
    for (std::size_t i = 0; i < N; ++i) {
        // A row counts when it is the first or its key differs from the one before. Keys 5, 5, 7
        // give 1 + 0 + 1 = 2, while 5, 7, 5 give 3, which is why KeysTogether is checked as well.
        runs += (i == 0 || rows[i].key != rows[i - 1].key) ? 1 : 0;
    }
    return runs;
}

// 1 when no key comes back after a run of another key (each key's values stand together).
template <std::size_t N> constexpr bool KeysTogether(const KeyedValue (&rows)[N]) {
    for (std::size_t i = 1; i < N; ++i) {
        if (rows[i].key == rows[i - 1].key) {
            continue;
        }
        // Only a row that starts a run gets here, and its key must not occur in any earlier row.
        // With keys 5, 7, 5 the third row finds the first and the answer is false.
        for (std::size_t j = 0; j < i; ++j) {
            if (rows[j].key == rows[i].key) {
                return false;
            }
        }
    }
    return true;
}

// Drops the keys so that the values of a run lie side by side as plain integers. Value i stays at
// index i, which ListsOf relies on when it points a list at its first value.
template <std::size_t N> constexpr std::array<std::int32_t, N> ValuesOf(const KeyedValue (&rows)[N]) {
    std::array<std::int32_t, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = rows[i].value;
    }
    return out;
}

// One counted list per run of equal keys, then a zero row. A list's field id is its key, or -1
// for every list when groupRows is set (the key is then the group number).
template <std::size_t Lists, std::size_t N>
constexpr std::array<FieldValueList, Lists + 1> ListsOf(const KeyedValue (&rows)[N],
                                                        const std::int32_t* values, bool groupRows) {
    // Starts out all zero, so the last element, which no run fills, keeps null values and ends the
    // walk in FindFieldEnumeration.
    std::array<FieldValueList, Lists + 1> out{};
    std::size_t list = 0;
    for (std::size_t i = 0; i < N; ++i) {
        // The same key again lengthens the list opened last; list already points one past it,
        // hence the minus one.
        if (i > 0 && rows[i].key == rows[i - 1].key) {
            ++out[list - 1].count;
            continue;
        }
        // A new key opens a list of one value. Keys 5, 5, 7 give a list with count 2 at values + 0
        // and one with count 1 at values + 2.
        out[list++] = {groupRows ? std::int16_t{-1} : rows[i].key, 1, values + i};
    }
    return out;
}

// The run count must equal the Lists argument used below: fewer runs would leave an extra zero
// row, and more would write over the last one or past the array. A key split over two runs would
// give two lists, of which FindFieldEnumeration returns just the first.
static_assert(CountRuns(kEnumerationValues) == kFieldEnumerationCount && KeysTogether(kEnumerationValues));
static_assert(CountRuns(kGroupValues) == kFieldGroupCount && KeysTogether(kGroupValues));

// Checks that the first row of each run carries the next number from 0 up. Keys 0, 0, 1, 2 pass;
// keys 0, 2 fail at the second run, where 1 is expected. GetFieldGroup depends on this, as it uses
// the group number directly as an index.
constexpr bool GroupsNumbered() {
    std::size_t group = 0;
    for (std::size_t i = 0; i < std::size(kGroupValues); ++i) {
        if (i > 0 && kGroupValues[i].key == kGroupValues[i - 1].key) {
            continue;
        }
        if (kGroupValues[i].key != static_cast<std::int16_t>(group++)) {
            return false;
        }
    }
    return true;
}
static_assert(GroupsNumbered(), "field groups must be numbered 0, 1, 2, ... in order");

// The value arrays are named constants at namespace scope because the lists keep pointers into
// them; a temporary array would be gone once the lists were built.
constexpr auto kEnumerationValueArray = ValuesOf(kEnumerationValues);
constexpr auto kFieldEnumerations =
    ListsOf<kFieldEnumerationCount>(kEnumerationValues, kEnumerationValueArray.data(), false);
constexpr auto kGroupValueArray = ValuesOf(kGroupValues);
constexpr auto kFieldGroups = ListsOf<kFieldGroupCount>(kGroupValues, kGroupValueArray.data(), true);

// --- Tray maps: row k of every map comes from row k of the tray rows, the field of a family map
// being the family's first field plus the row's offset.

struct TrayCodeRow {
    // Distance from the first field of a family, added to each family's base by FamilyMap.
    std::int32_t offset;
    std::int32_t trayValue;
    std::int32_t code;
    std::int32_t trayValueCode; // the code of the bin map
};

constexpr TrayCodeRow kTrayCodes[] = {
#include "tables/tray_codes.inc"
};
// No end row in the source rows here, unlike the tables above; FamilyMap and BinMap add one to
// each map they build.
static_assert(std::size(kTrayCodes) == kTrayCodeCount);

struct TrayOverrideRow {
    std::int32_t offset;
    std::int32_t trayValue;
    std::int32_t code;
};

constexpr TrayOverrideRow kTrayOverrides[] = {
#include "tables/tray_code_overrides.inc"
};
static_assert(std::size(kTrayOverrides) == kTrayOverrideCount);

// First fields of the tray field families.
constexpr std::int32_t kTrayFieldBase = 10111;  // vdmTrayField0
// The bases lie 32 apart, so an offset must stay within 0 to 31. Offset 3 gives 10114 in the first
// family and 10146 in this one, while offset 32 here would give 10175, the first field of the next
// family.
constexpr std::int32_t kTrayOrientBase = 10143; // vdmTrayOrient0
constexpr std::int32_t kTrayPaperBase = 10175;  // vdmTray1Paper
constexpr std::int32_t kTrayMediaBase = 10207;  // vdmTray1Media
constexpr std::int32_t kTrayLockBase = 10239;   // vdmTrayLock0

// Builds one family's map from either kind of tray row, since it reads just the offset and code
// members both have. The array is one longer than the rows, and its untouched last element is the
// zero end row.
template <typename Row, std::size_t N>
constexpr std::array<DeviceCodeRow, N + 1> FamilyMap(const Row (&rows)[N], std::int32_t base) {
    std::array<DeviceCodeRow, N + 1> out{};
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = {base + rows[i].offset, rows[i].code};
    }
    return out;
}

// Keyed by the tray value instead of a field id, and filled from trayValueCode, not from the code
// the family maps use. Row order is the same as in those maps.
constexpr std::array<DeviceCodeRow, kTrayCodeCount + 1> BinMap() {
    std::array<DeviceCodeRow, kTrayCodeCount + 1> out{};
    for (std::size_t i = 0; i < kTrayCodeCount; ++i) {
        out[i] = {kTrayCodes[i].trayValue, kTrayCodes[i].trayValueCode};
    }
    return out;
}

// Override rows carry a single code, so the bin map takes the same code as the family maps do.
constexpr std::array<DeviceCodeRow, kTrayOverrideCount + 1> BinOverrideMap() {
    std::array<DeviceCodeRow, kTrayOverrideCount + 1> out{};
    for (std::size_t i = 0; i < kTrayOverrideCount; ++i) {
        out[i] = {kTrayOverrides[i].trayValue, kTrayOverrides[i].code};
    }
    return out;
}

constexpr auto kTrayFieldMap = FamilyMap(kTrayCodes, kTrayFieldBase);
constexpr auto kTrayOrientMap = FamilyMap(kTrayCodes, kTrayOrientBase);
constexpr auto kTrayPaperMap = FamilyMap(kTrayCodes, kTrayPaperBase);
constexpr auto kTrayMediaMap = FamilyMap(kTrayCodes, kTrayMediaBase);
constexpr auto kTrayLockMap = FamilyMap(kTrayCodes, kTrayLockBase);
constexpr auto kTrayBinMap = BinMap();
// The override maps use the same bases as the normal ones, so a given offset yields the same field
// id in both and the two can be matched by field.
constexpr auto kTrayFieldOverride = FamilyMap(kTrayOverrides, kTrayFieldBase);
constexpr auto kTrayOrientOverride = FamilyMap(kTrayOverrides, kTrayOrientBase);
constexpr auto kTrayPaperOverride = FamilyMap(kTrayOverrides, kTrayPaperBase);
constexpr auto kTrayMediaOverride = FamilyMap(kTrayOverrides, kTrayMediaBase);
constexpr auto kTrayLockOverride = FamilyMap(kTrayOverrides, kTrayLockBase);
constexpr auto kTrayBinOverride = BinOverrideMap();

// Model features that hold, and the fields whose stored text may stay empty.
constexpr std::uint16_t kModelFeatureCount = 6;
constexpr int kCopyProtectCharField = 524;         // vdmCopyProtectChar
constexpr int kAuthenticationUserNameField = 1112; // wdmAuthenticationUserName

} // namespace

// --- Table accessors.

const CustomMediaSlot* GetCustomMediaSlots() {
    return kCustomMediaSlots;
}

const LockFieldPair* GetLockFieldPairs() {
    return kLockFieldPairs;
}

const ResolutionEntry* GetResolutionTable() {
    return kResolutions;
}

const LanguageEntry* GetLanguageTable() {
    return kLanguages;
}

const FieldValueList* GetFieldEnumerationTable() {
    return kFieldEnumerations.data();
}

const FieldValueList* GetFieldGroupTable(std::size_t* rowCount) {
    // The reported size includes the zero row at the end, so it is kFieldGroupCount + 1. A caller
    // that doesn't need it may pass null.
    if (rowCount) {
        *rowCount = kFieldGroups.size();
    }
    return kFieldGroups.data();
}

const FieldOptionLink* GetFieldOptionLinks() {
    return kFieldOptionLinks;
}

int GetFieldOptionLinkCount() {
    // Leaves out the extra last row of the array, unlike the size GetFieldGroupTable reports.
    return static_cast<int>(kFieldOptionLinkCount);
}

const DeviceCodeRow* GetOptionCodeMap() {
    return kOptionCodes;
}

const DeviceCodeRow* GetTrayFieldCodeMap() {
    return kTrayFieldMap.data();
}

const DeviceCodeRow* GetTrayOrientCodeMap() {
    return kTrayOrientMap.data();
}

const DeviceCodeRow* GetTrayPaperCodeMap() {
    return kTrayPaperMap.data();
}

const DeviceCodeRow* GetTrayMediaCodeMap() {
    return kTrayMediaMap.data();
}

const DeviceCodeRow* GetTrayLockCodeMap() {
    return kTrayLockMap.data();
}

const DeviceCodeRow* GetTrayBinCodeMap() {
    return kTrayBinMap.data();
}

const DeviceCodeRow* GetTrayFieldCodeMapOverride() {
    return kTrayFieldOverride.data();
}

const DeviceCodeRow* GetTrayOrientCodeMapOverride() {
    return kTrayOrientOverride.data();
}

const DeviceCodeRow* GetTrayPaperCodeMapOverride() {
    return kTrayPaperOverride.data();
}

const DeviceCodeRow* GetTrayMediaCodeMapOverride() {
    return kTrayMediaOverride.data();
}

const DeviceCodeRow* GetTrayLockCodeMapOverride() {
    return kTrayLockOverride.data();
}

const DeviceCodeRow* GetTrayBinCodeMapOverride() {
    return kTrayBinOverride.data();
}

const DeviceCodeRow* GetPaperCodeMap() {
    return kPaperCodes;
}

const DeviceCodeRow* GetPaperCodeMapRotated() {
    return kPaperCodesRotated;
}

const DeviceCodeRow* GetMediaCodeMap() {
    return kMediaCodes;
}

const std::int32_t* GetLocalePaperList() {
    return kLocalePapers;
}

const PaperAlias* GetPaperAliasTable() {
    return kPaperAliases;
}

const SizeLimitRow* GetDefaultSizeLimitTable() {
    return kSizeLimits;
}

const ModelSizeLimits* GetModelSizeLimitTables() {
    return kModelSizeLimits;
}

// Only the low byte decides: 0x100 gives the first string and 0x101 the second.
const char* ModelCodeString(std::uint32_t driverType) {
    return (driverType & 0xFF) == 0 ? kModelCodes[0] : kModelCodes[1];
}

// --- Resolution lookups: walk the table in order up to its zero row; the first match wins.

const ResolutionEntry* FindResolutionEntry(std::int16_t code) {
    if (code == 0) {
        return nullptr;
    }
    for (const ResolutionEntry* row = kResolutions; row->code != 0; ++row) {
        if (row->code == code) {
            return row;
        }
    }
    return nullptr;
}

// Both resolutions must match in the same row. The result 0 means no match, which can't be
// confused with a real code because 0 ends the table.
int FindResolutionCodeByDpi(int xDpi, int yDpi) {
    if (xDpi == 0 || yDpi == 0) {
        return 0;
    }
    for (const ResolutionEntry* row = kResolutions; row->code != 0; ++row) {
        if (row->xDpi == xDpi && row->yDpi == yDpi) {
            return row->code;
        }
    }
    return 0;
}

// Compares the horizontal value alone and gives the first match in table order.
// NextResolutionCodeOfDpi continues from that result, so the two together list the codes of one
// xDpi until 0 comes back.
int ResolutionCodeOfDpi(int xDpi) {
    if (xDpi == 0) {
        return 0;
    }
    for (const ResolutionEntry* row = kResolutions; row->code != 0; ++row) {
        if (row->xDpi == xDpi) {
            return row->code;
        }
    }
    return 0;
}

int NextResolutionCodeOfDpi(int xDpi, std::int16_t code) {
    // The search resumes behind the first row with this code, whatever that row's own xDpi is. An
    // unknown code gives 0, the same answer as the end of the list.
    const ResolutionEntry* after = FindResolutionEntry(code);
    if (xDpi == 0 || !after) {
        return 0;
    }
    // The row found is never the end row, so after + 1 is at worst the end row itself and the loop
    // stops at once.
    for (const ResolutionEntry* row = after + 1; row->code != 0; ++row) {
        if (row->xDpi == xDpi) {
            return row->code;
        }
    }
    return 0;
}

// --- Field enumerations and groups.

const FieldValueList* FindFieldEnumeration(int fieldId) {
    // Stops on null values, not on a field id, because the zero row's id of 0 is no reserved
    // number.
    for (const FieldValueList* row = kFieldEnumerations.data(); row->values; ++row) {
        if (row->fieldId == fieldId) {
            return row;
        }
    }
    return nullptr;
}

const FieldValueList* GetFieldGroup(int group) {
    // The bound is the number of real groups, so the zero row behind them is out of reach. Group
    // numbers match positions, as GroupsNumbered enforces.
    if (group < 0 || group >= static_cast<int>(kFieldGroupCount)) {
        return nullptr;
    }
    return &kFieldGroups[static_cast<std::size_t>(group)];
}

int IsValueInList(const FieldValueList* row, std::int32_t value) {
    // Accepting a null row lets callers pass a failed lookup straight in; it counts as a list
    // without values.
    if (!row || !row->values) {
        return 0;
    }
    for (std::uint32_t i = 0; i < row->count; ++i) {
        if (row->values[i] == value) {
            return 1;
        }
    }
    return 0;
}

int IsValueInFieldEnumeration(int fieldId, std::int32_t value) {
    // A field without an enumeration gives 0, just as a value missing from its list does. A caller
    // that must tell them apart calls FindFieldEnumeration itself.
    return IsValueInList(FindFieldEnumeration(fieldId), value);
}

namespace {

// The field ids of every group as bit sets, made once from the group table: the persistence walks
// ask a group about every row of the dictionary. The sets belong to the library that holds this
// code and go with its other statics when it is unloaded.
using FieldIdSet = std::bitset<0x10000>;

const std::array<FieldIdSet, kFieldGroupCount>& FieldGroupSets() {
    // The initializer runs on the first call, and C++ makes other threads wait until it is done.
    // Each set takes 65536 bits, or 8 KB, so the array is built on the heap and not on the stack.
    static const std::unique_ptr<const std::array<FieldIdSet, kFieldGroupCount>> sets = [] {
        auto made = std::make_unique<std::array<FieldIdSet, kFieldGroupCount>>();
        for (std::size_t group = 0; group < kFieldGroupCount; ++group) {
            const FieldValueList& row = kFieldGroups[group];
            for (std::uint32_t i = 0; row.values && i < row.count; ++i) {
                // A bit set has no place for ids outside 0 to 0xFFFF, and set() would throw for
                // them. They are left out here, and IsFieldInGroup looks for such ids in the list
                // itself.
                if (row.values[i] >= 0 && row.values[i] <= 0xFFFF) {
                    (*made)[group].set(static_cast<std::size_t>(row.values[i]));
                }
            }
        }
        return made;
    }();
    return *sets;
}

} // namespace

int IsFieldInGroup(int group, int fieldId) {
    // Looked up first for its range check, since the group number indexes the array of sets below.
    const FieldValueList* row = GetFieldGroup(group);
    if (!row) {
        return 0;
    }
    // Ids without a bit take the slow path: 70000 is searched for in the group's list, while 1112
    // is a single bit test.
    if (fieldId < 0 || fieldId > 0xFFFF) {
        return IsValueInList(row, fieldId);
    }
    return FieldGroupSets()[static_cast<std::size_t>(group)].test(static_cast<std::size_t>(fieldId)) ? 1 : 0;
}

// --- Small predicates and model constants.

int IsFinisherOptionCode(std::int32_t code) {
    for (std::int32_t finisher : kFinisherOptionCodes) {
        if (finisher == code) {
            return 1;
        }
    }
    return 0;
}

int IsBlankAllowedField(int fieldId) {
    return fieldId == kCopyProtectCharField || fieldId == kAuthenticationUserNameField ? 1 : 0;
}

int IsAlnumName(const char* text) {
    if (!text) {
        return 0;
    }
    for (; *text; ++text) {
        char c = *text;
        // Plain character ranges keep the answer independent of the locale, so accented letters,
        // spaces and underscores are refused. An empty text has nothing to refuse and gives 1,
        // while null gives 0.
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            return 0;
        }
    }
    return 1;
}

int HasModelFeature(std::uint16_t feature) {
    // Features 0 to 5 hold and 6 and up do not; the parameter is unsigned, so no lower bound is
    // needed.
    return feature < kModelFeatureCount ? 1 : 0;
}

int IsModelSwitchOn() {
    return 1;
}

int IsUserCodeIniEnabled() {
    return 0;
}
