// Static tables of the settings engine: counts and end rows, the given rows, and the lookups.
#include "settings/core/static_tables.h"
#include "settings/core/public/fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Rows of a device code map up to the first row whose value is 0 (where readers stop).
std::size_t MapLength(const DeviceCodeRow* map) {
    // Only the value may end the count: the paper and media maps begin with the row 2048, 0, whose
    // code is 0 although it is a real row.
    std::size_t n = 0;
    while (map[n].value != 0) {
        ++n;
    }
    return n;
}

// A missing row becomes an empty list, so a comparison fails with a readable message instead of
// reading through a null pointer.
std::vector<std::int32_t> Values(const FieldValueList* row) {
    return row ? std::vector<std::int32_t>(row->values, row->values + row->count)
               : std::vector<std::int32_t>{};
}

// Copies n rows starting at from. The end row is not looked for, so the caller must ask for rows
// that exist.
std::vector<std::pair<std::int32_t, std::int32_t>> Rows(const DeviceCodeRow* map, std::size_t from,
                                                        std::size_t n) {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (std::size_t i = from; i < from + n; ++i) {
        out.emplace_back(map[i].value, map[i].code);
    }
    return out;
}

// The field of a lock key, -1 when the key has no row.
int FieldOfLockKey(int key) {
    // The scan goes from the first row to the end row with key 0. Key 0 itself therefore can't be
    // found and answers -1 like an unknown key.
    for (const LockFieldPair* row = GetLockFieldPairs(); row->key != 0; ++row) {
        if (row->key == key) {
            return FieldNumber(row->field);
        }
    }
    return -1;
}

// The readers of these tables walk to an end row instead of using a count, so a missing end row
// would send them past the array. Each part counts the rows in the readers' way, compares the
// count with the published constant, and then looks at the row where the walk stopped.
TEST(StaticTables, TablesHaveTheirCountsAndEndRows) {
    const CustomMediaSlot* slots = GetCustomMediaSlots();
    std::size_t n = 0;
    while (slots[n].slot != 0) {
        ++n;
    }
    EXPECT_EQ(n, kCustomMediaSlotCount);
    // The members are joined with OR, so the result is 0 only when all four are 0.
    EXPECT_EQ(slots[n].option | FieldNumber(slots[n].quotaField) | FieldNumber(slots[n].nameField) |
                  FieldNumber(slots[n].charSetField),
              0);

    const LockFieldPair* keys = GetLockFieldPairs();
    for (n = 0; keys[n].key != 0; ++n) {
    }
    EXPECT_EQ(n, kLockKeyCount);
    // The end row holds kNoField, so reading its field yields no real setting.
    EXPECT_EQ(keys[n].field, kNoField);

    const ResolutionEntry* res = GetResolutionTable();
    for (n = 0; res[n].code != 0; ++n) {
    }
    EXPECT_EQ(n, kResolutionCount);
    EXPECT_EQ(res[n].xDpi | res[n].yDpi, 0);

    const FieldValueList* enums = GetFieldEnumerationTable();
    // This table ends at the row whose values pointer is null, not at a field number of 0.
    for (n = 0; enums[n].values; ++n) {
        // A row without values would make its field refuse everything, so an empty list is not
        // allowed before the end row.
        EXPECT_GT(enums[n].count, 0u) << "field " << enums[n].fieldId;
    }
    EXPECT_EQ(n, kFieldEnumerationCount);
    EXPECT_EQ(enums[n].fieldId, 0);
    EXPECT_EQ(enums[n].count, 0u);

    // The 14 rows are the groups 0 to 12 and the end row. The count argument is optional, and
    // leaving it out returns the same table.
    std::size_t groupRows = 0;
    const FieldValueList* groups = GetFieldGroupTable(&groupRows);
    EXPECT_EQ(groupRows, 14u);
    EXPECT_EQ(GetFieldGroupTable(), groups);
    for (n = 0; n < kFieldGroupCount; ++n) {
        // A group row belongs to no single field and carries -1 there. The group's number is its
        // position, so inserting a row would renumber the groups after it.
        EXPECT_EQ(groups[n].fieldId, -1);
        EXPECT_GT(groups[n].count, 0u);
    }
    EXPECT_EQ(groups[n].fieldId, 0);
    EXPECT_EQ(groups[n].values, nullptr);

    EXPECT_EQ(GetFieldOptionLinkCount(), 11);
    const FieldOptionLink* links = GetFieldOptionLinks();
    // The count of 11 leaves out the end row, so index 11 is still readable and is all zero.
    EXPECT_EQ(FieldNumber(links[11].field) | links[11].entry | links[11].option, 0);

    const struct {
        const char* name;
        const DeviceCodeRow* map;
        std::size_t rows;
    } kMaps[] = {
        {"option codes", GetOptionCodeMap(), kOptionCodeCount},
        {"tray field", GetTrayFieldCodeMap(), kTrayCodeCount},
        {"tray orient", GetTrayOrientCodeMap(), kTrayCodeCount},
        {"tray paper", GetTrayPaperCodeMap(), kTrayCodeCount},
        {"tray media", GetTrayMediaCodeMap(), kTrayCodeCount},
        {"tray lock", GetTrayLockCodeMap(), kTrayCodeCount},
        {"tray bin", GetTrayBinCodeMap(), kTrayCodeCount},
        {"tray field override", GetTrayFieldCodeMapOverride(), kTrayOverrideCount},
        {"tray orient override", GetTrayOrientCodeMapOverride(), kTrayOverrideCount},
        {"tray paper override", GetTrayPaperCodeMapOverride(), kTrayOverrideCount},
        {"tray media override", GetTrayMediaCodeMapOverride(), kTrayOverrideCount},
        {"tray lock override", GetTrayLockCodeMapOverride(), kTrayOverrideCount},
        {"tray bin override", GetTrayBinCodeMapOverride(), kTrayOverrideCount},
        {"paper", GetPaperCodeMap(), kPaperCodeCount},
        {"paper rotated", GetPaperCodeMapRotated(), kPaperCodeRotatedCount},
        {"media", GetMediaCodeMap(), kMediaCodeCount},
    };
    // The end row must have code 0 as well as value 0, so a reader that stops there and takes its
    // code gets 0.
    for (const auto& m : kMaps) {
        EXPECT_EQ(MapLength(m.map), m.rows) << m.name;
        EXPECT_EQ(m.map[m.rows].code, 0) << m.name;
    }

    // The locale papers, the paper aliases and the model size limits are empty tables: their first
    // row is already the end row, and lookups in them find nothing.
    EXPECT_EQ(GetLocalePaperList()[0], 0);
    const PaperAlias* alias = GetPaperAliasTable();
    EXPECT_EQ(alias[0].paper | alias[0].substitute | FieldNumber(alias[0].conditionField), 0);
    EXPECT_EQ(GetModelSizeLimitTables()[0].models, 0u);
    EXPECT_EQ(GetModelSizeLimitTables()[0].table, nullptr);
    EXPECT_EQ(GetDefaultSizeLimitTable()[kSizeLimitCount].platform, 0);
}

// The four columns are runs of consecutive numbers. Slot 1 has option 13708 and fields 1496, 1512
// and 1528; slot 16 has 13723, 1511, 1527 and 1543. Each field run of 16 ends just before the next
// begins, so a shift in one would collide with its neighbour.
TEST(StaticTables, CustomMediaSlotsNameTheirFields) {
    const CustomMediaSlot* slots = GetCustomMediaSlots();
    for (int n = 1; n <= 16; ++n) {
        const CustomMediaSlot& s = slots[n - 1];
        EXPECT_EQ(s.slot, n);
        EXPECT_EQ(s.option, 13708 + n - 1);
        EXPECT_EQ(FieldNumber(s.quotaField), 1496 + n - 1);
        EXPECT_EQ(FieldNumber(s.nameField), 1512 + n - 1);
        EXPECT_EQ(FieldNumber(s.charSetField), 1528 + n - 1);
    }
}

// Inside a run, key and field rise together. Keys 10000 to 10651 stand for fields 35 to 686, 652
// on both sides, and the next key, 10652, jumps to field 697. Adding a field in the middle of a
// run would move the keys behind it.
TEST(StaticTables, LockKeysFollowTheirRuns) {
    // First and last key of each run of consecutive fields.
    const std::pair<int, int> kEnds[] = {
        {10000, 35},   {10651, 686},  {10652, 697},  {10894, 939},  {10895, 941},   {10962, 1008},
        {10963, 1010}, {11169, 1216}, {11170, 1250}, {11413, 1493}, {11414, 10001}, {11847, 10434},
        {11848, 1218}, {11879, 1249}, {11880, 1},    {11911, 32},   {11912, 31},    {11915, 34},
        {11916, 687},  {11921, 692},  {11923, 693},  {11926, 696},  {11927, 1494},  {11976, 1543},
    };
    for (auto [key, field] : kEnds) {
        EXPECT_EQ(FieldOfLockKey(key), field) << "key " << key;
    }
    // 11922 is the one hole in the numbering; 9999 and 11977 lie just outside its two ends.
    EXPECT_EQ(FieldOfLockKey(11922), -1);
    EXPECT_EQ(FieldOfLockKey(9999), -1);
    EXPECT_EQ(FieldOfLockKey(11977), -1);

    // Keys ascend without gaps other than 11922.
    int expected = 10000;
    for (const LockFieldPair* row = GetLockFieldPairs(); row->key != 0; ++row, ++expected) {
        // After key 11921 the loop step makes expected 11922, and this line moves it on to 11923,
        // the key that really follows.
        expected += expected == 11922 ? 1 : 0;
        // The first mismatch ends the test, since a shifted key would make the rows after it fail
        // too.
        ASSERT_EQ(row->key, expected);
    }
}

// Several codes share one resolution, so the order of the rows decides which one a lookup returns.
// Code 0 means that nothing was found, and it is also the code of the end row, so no real
// resolution may use it.
TEST(StaticTables, ResolutionLookupsTakeTheFirstMatchInTableOrder) {
    EXPECT_EQ(FindResolutionCodeByDpi(600, 600), 3);
    EXPECT_EQ(FindResolutionCodeByDpi(300, 300), 1);
    EXPECT_EQ(FindResolutionCodeByDpi(150, 150), 33);
    // Both directions have to match: 600 by 300 finds nothing although each number occurs in the
    // table.
    EXPECT_EQ(FindResolutionCodeByDpi(600, 300), 0);
    EXPECT_EQ(FindResolutionCodeByDpi(0, 600), 0);
    EXPECT_EQ(FindResolutionCodeByDpi(600, 0), 0);
    EXPECT_EQ(ResolutionCodeOfDpi(1200), 4);
    EXPECT_EQ(ResolutionCodeOfDpi(0), 0);
    EXPECT_EQ(ResolutionCodeOfDpi(999), 0);

    // The 600 dpi codes one after the other, then nothing.
    std::vector<int> chain;
    // Starts at the first code for 600 dpi and asks for the one after it until 0 comes back. The
    // walk ends only because each call continues behind the row of the code it was given.
    for (int code = ResolutionCodeOfDpi(600); code != 0;
         code = NextResolutionCodeOfDpi(600, static_cast<std::int16_t>(code))) {
        chain.push_back(code);
    }
    // The order is that of the rows, not of the numbers: 36 stands before 20. Sorting the table
    // would change which code follows which.
    EXPECT_EQ(chain, (std::vector<int>{3, 17, 18, 19, 36, 20}));
    EXPECT_EQ(NextResolutionCodeOfDpi(600, 3), 17);
    EXPECT_EQ(NextResolutionCodeOfDpi(600, 19), 36);
    EXPECT_EQ(NextResolutionCodeOfDpi(600, 20), 0);
    EXPECT_EQ(NextResolutionCodeOfDpi(300, 1), 34); // skips the rows of other resolutions
    EXPECT_EQ(NextResolutionCodeOfDpi(600, 99), 0); // no row for the code
    EXPECT_EQ(NextResolutionCodeOfDpi(600, 0), 0);
    EXPECT_EQ(NextResolutionCodeOfDpi(0, 3), 0);

    const ResolutionEntry* row = FindResolutionEntry(37);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->xDpi, 1200);
    EXPECT_EQ(row->yDpi, 1200);
    // 0 is the code of the end row, which must not be handed out as an entry; 7 is a gap between
    // codes.
    EXPECT_EQ(FindResolutionEntry(0), nullptr);
    EXPECT_EQ(FindResolutionEntry(7), nullptr);
    EXPECT_EQ(FindResolutionEntry(-1), nullptr);
}

// Unlike the tables that end in 0, this one ends at id 0xFFFF.
TEST(StaticTables, LanguageTableRows) {
    const LanguageEntry* t = GetLanguageTable();
    std::vector<std::string> codes;
    std::size_t n = 0;
    for (; t[n].id != 0xFFFF; ++n) {
        // Two characters are copied by length, so the collected codes do not depend on a
        // terminator.
        codes.emplace_back(t[n].code, t[n].code + 2);
    }
    EXPECT_EQ(n, kLanguageCount);
    EXPECT_EQ(codes, (std::vector<std::string>{"jp", "us", "cz", "dn", "gm", "sp", "fr", "it", "hn", "dt",
                                               "nw", "pl", "pr", "fn", "sw", "cs", "ct", "kr", "ru"}));
    EXPECT_EQ(t[n].primary, 0xFFFF);
    EXPECT_EQ(t[n].code[0], 0);

    const LanguageEntry& cs = t[15];
    // Ids do not follow the row positions: row 15 has id 16 and row 18 has id 15. An entry has to
    // be searched for by its id and not indexed with it.
    EXPECT_EQ(cs.id, 16);
    EXPECT_EQ(cs.primary, 0x04);
    EXPECT_EQ(cs.sublanguage, 2);
    EXPECT_EQ(cs.flags, 9);
    const LanguageEntry& ru = t[18];
    EXPECT_EQ(ru.id, 15);
    EXPECT_EQ(ru.primary, 0x19);
    EXPECT_EQ(ru.flags, 9);
    EXPECT_EQ(t[4].primary, 0x07); // gm
    EXPECT_EQ(t[4].flags, 1);
    // A zero follows the two letters, so the code can also be read as a C string.
    EXPECT_EQ(t[4].code[2], 0);
}

TEST(StaticTables, FieldEnumerationsHoldTheGivenValues) {
    std::vector<std::int32_t> paper = Values(FindFieldEnumeration(8));
    // The size is asserted because the next check takes the first three values by iterator.
    ASSERT_EQ(paper.size(), 56u);
    // The values stand in the table's own order, not sorted, so a search must not assume ascending
    // numbers.
    EXPECT_EQ(std::vector<std::int32_t>(paper.begin(), paper.begin() + 3),
              (std::vector<std::int32_t>{256, 267, 268}));
    EXPECT_EQ(IsValueInFieldEnumeration(8, 119), 0);
    EXPECT_EQ(IsValueInFieldEnumeration(8, 9), 1);

    const std::vector<std::int32_t> kDpi{150, 200, 300, 400, 600, 1200, 2400};
    // Fields 14 and 17 accept the same seven values, so a new resolution has to be added for both.
    EXPECT_EQ(Values(FindFieldEnumeration(14)), kDpi);
    EXPECT_EQ(Values(FindFieldEnumeration(17)), kDpi);
    EXPECT_EQ(Values(FindFieldEnumeration(36)), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(Values(FindFieldEnumeration(87)), (std::vector<std::int32_t>{0, 1, 2, 3}));

    // dmDefaultSource lists its trays, not 16 and not the 0 of option lists that name resources.
    EXPECT_EQ(IsValueInFieldEnumeration(13, 7), 1);
    EXPECT_EQ(IsValueInFieldEnumeration(13, 261), 1);
    EXPECT_EQ(IsValueInFieldEnumeration(13, 16), 0);
    EXPECT_EQ(IsValueInFieldEnumeration(13, 0), 0);
    EXPECT_EQ(IsValueInFieldEnumeration(117, 128), 1); // vdmWmKind
    EXPECT_EQ(IsValueInFieldEnumeration(1018, 11976), 1);

    // Fields without a row.
    for (int field : {0, -1, 27, 28, 30, 93, 130, 135, 136, 174, 199, 228, 70000}) {
        EXPECT_EQ(FindFieldEnumeration(field), nullptr) << field;
        EXPECT_EQ(IsValueInFieldEnumeration(field, 0), 0) << field;
    }
    // Field 29 has a row although its neighbours 28 and 30 have none, so a missing row must not be
    // read as the end of a range.
    EXPECT_NE(FindFieldEnumeration(29), nullptr);
    EXPECT_EQ(IsValueInList(nullptr, 0), 0);
}

// The lookup must return the very row it is asked about. A second row for the same field would
// never be reached, and its values would be lost without notice.
TEST(StaticTables, FieldEnumerationRowsStandInTableOrderWithoutRepeats) {
    const FieldValueList* t = GetFieldEnumerationTable();
    EXPECT_EQ(t[0].fieldId, 8);
    EXPECT_EQ(t[1].fieldId, 13);
    EXPECT_EQ(t[kFieldEnumerationCount - 1].fieldId, 1511);
    std::set<int> fields;
    for (std::size_t i = 0; i < kFieldEnumerationCount; ++i) {
        // insert reports false in second when the field is already in the set.
        EXPECT_TRUE(fields.insert(t[i].fieldId).second) << "field twice: " << t[i].fieldId;
        EXPECT_EQ(FindFieldEnumeration(t[i].fieldId), &t[i]);
        // A set drops repeats, so its size falls below count as soon as one value occurs twice.
        std::set<std::int32_t> values(t[i].values, t[i].values + t[i].count);
        EXPECT_EQ(values.size(), t[i].count) << "value twice in field " << t[i].fieldId;
    }
}

TEST(StaticTables, FieldGroups) {
    // Index 13 is the end row of the table. It exists in memory but is no group, so the lookup
    // must answer null for it.
    EXPECT_EQ(GetFieldGroup(13), nullptr);
    EXPECT_EQ(GetFieldGroup(-1), nullptr);
    EXPECT_EQ(Values(GetFieldGroup(0)), (std::vector<std::int32_t>{1, 17, 20}));
    EXPECT_EQ(Values(GetFieldGroup(2)),
              (std::vector<std::int32_t>{10004, 10005, 10006, 10007, 10008, 10009}));
    // Field 20 is in group 0 as well as in group 12: groups may overlap, and a field has no single
    // group.
    EXPECT_EQ(Values(GetFieldGroup(12)), (std::vector<std::int32_t>{20}));
    EXPECT_EQ(GetFieldGroup(6)->count, 32u);
    EXPECT_EQ(GetFieldGroup(7)->count, 128u);
    EXPECT_EQ(GetFieldGroup(8)->count, 64u);

    // Group 8 is probed at both ends. 10111 to 10174 are 64 numbers, which agrees with its count,
    // and 10175 is the first one outside.
    EXPECT_EQ(IsFieldInGroup(8, 10111), 1);
    EXPECT_EQ(IsFieldInGroup(8, 10174), 1);
    EXPECT_EQ(IsFieldInGroup(8, 10175), 0);
    // Group 7 is not one unbroken run: 10109 and 10290 belong to it, but 10110 between them does
    // not.
    EXPECT_EQ(IsFieldInGroup(7, 10109), 1);
    EXPECT_EQ(IsFieldInGroup(7, 10110), 0);
    EXPECT_EQ(IsFieldInGroup(7, 10290), 1);
    EXPECT_EQ(IsFieldInGroup(5, 10355), 1);
    // Field 1 is in group 0, so the 0 here comes from the group number, which is out of range.
    EXPECT_EQ(IsFieldInGroup(13, 1), 0);
}

TEST(StaticTables, FieldOptionLinksAndOptionCodes) {
    const FieldOptionLink* links = GetFieldOptionLinks();
    EXPECT_EQ(links[0].field, FieldId::dmDefaultSource);
    EXPECT_EQ(links[0].entry, 1002);
    EXPECT_EQ(links[0].option, 2007);
    // Index 10 is the last link before the end row.
    EXPECT_EQ(links[10].field, FieldId::vdmPresetNo);
    EXPECT_EQ(links[10].entry, 1001);
    EXPECT_EQ(links[10].option, 2001);

    // The left number is the option and the right one its code. The finisher test below takes the
    // code: option 10074 is asked about as 132.
    EXPECT_EQ(Rows(GetOptionCodeMap(), 0, 10),
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{10014, 1},
                                                                  {10021, 16},
                                                                  {10047, 6},
                                                                  {10056, 7},
                                                                  {10058, 32},
                                                                  {10070, 3},
                                                                  {10074, 132},
                                                                  {10075, 133},
                                                                  {10076, 134},
                                                                  {10106, 143}}));
    for (std::int32_t code : {132, 133, 134, 142, 137, 138, 12, 145}) {
        EXPECT_EQ(IsFinisherOptionCode(code), 1) << code;
    }
    // Being in the option map does not make a code a finisher code: 143 belongs to option 10106
    // and answers 0. 135 sits right behind the accepted 132 to 134, and -132 shows that the sign
    // counts.
    for (std::int32_t code : {0, 1, 135, 143, 144, -132}) {
        EXPECT_EQ(IsFinisherOptionCode(code), 0) << code;
    }
}

TEST(StaticTables, TrayMapsAsGiven) {
    // The five field families share these offsets and codes and differ only in their base, 32
    // apart. Row 7 has offset 25 and code 7, so it is field 10136 in the first family and 10168 in
    // the second. Offsets 1 and 25 occur twice: a search by field from the top meets code 4 before
    // 12, and 7 before 11.
    const int kOffsets[] = {0, 1, 1, 2, 3, 5, 6, 25, 25, 27, 28, 29, 13};
    const int kCodes[] = {3, 4, 12, 5, 6, 8, 9, 7, 11, 1, 2, 101, 70};
    const int kTrayValues[] = {1, 3, 5, 2, 256, 262, 263, 11, 11, 4, 4, 286, 298};
    // These are the codes of the other families with 11 and 7 exchanged. Tray 11 has both codes,
    // so a search by tray from the top finds 11 first here, where the field maps give 7 first.
    const int kBinCodes[] = {3, 4, 12, 5, 6, 8, 9, 11, 7, 1, 2, 101, 70};
    const struct {
        const DeviceCodeRow* map;
        int base;
    } kFamilies[] = {{GetTrayFieldCodeMap(), 10111},
                     {GetTrayOrientCodeMap(), 10143},
                     {GetTrayPaperCodeMap(), 10175},
                     {GetTrayMediaCodeMap(), 10207},
                     {GetTrayLockCodeMap(), 10239}};
    for (const auto& family : kFamilies) {
        for (std::size_t k = 0; k < kTrayCodeCount; ++k) {
            EXPECT_EQ(family.map[k].value, family.base + kOffsets[k]) << family.base << " row " << k;
            EXPECT_EQ(family.map[k].code, kCodes[k]) << family.base << " row " << k;
        }
    }
    const DeviceCodeRow* bin = GetTrayBinCodeMap();
    for (std::size_t k = 0; k < kTrayCodeCount; ++k) {
        EXPECT_EQ(bin[k].value, kTrayValues[k]) << "row " << k;
        EXPECT_EQ(bin[k].code, kBinCodes[k]) << "row " << k;
    }

    // The override maps are shorter, and only code 7 means something else in them: it goes to
    // offset 4 and tray 261, where the normal maps have offset 25 and tray 11. The other five
    // codes keep their places, such as code 1 at offset 27 and tray 4.
    const int kOverrideOffsets[] = {0, 1, 2, 3, 4, 27};
    const int kOverrideTrays[] = {1, 3, 2, 256, 261, 4};
    const int kOverrideCodes[] = {3, 4, 5, 6, 7, 1};
    const struct {
        const DeviceCodeRow* map;
        int base;
    } kOverrides[] = {{GetTrayFieldCodeMapOverride(), 10111},
                      {GetTrayOrientCodeMapOverride(), 10143},
                      {GetTrayPaperCodeMapOverride(), 10175},
                      {GetTrayMediaCodeMapOverride(), 10207},
                      {GetTrayLockCodeMapOverride(), 10239}};
    for (const auto& family : kOverrides) {
        for (std::size_t k = 0; k < kTrayOverrideCount; ++k) {
            EXPECT_EQ(family.map[k].value, family.base + kOverrideOffsets[k]) << family.base << " row " << k;
            EXPECT_EQ(family.map[k].code, kOverrideCodes[k]) << family.base << " row " << k;
        }
    }
    const DeviceCodeRow* binOverride = GetTrayBinCodeMapOverride();
    for (std::size_t k = 0; k < kTrayOverrideCount; ++k) {
        EXPECT_EQ(binOverride[k].value, kOverrideTrays[k]) << "row " << k;
        EXPECT_EQ(binOverride[k].code, kOverrideCodes[k]) << "row " << k;
    }
}

using CodeRows = std::vector<std::pair<std::int32_t, std::int32_t>>;

// A few rows are compared at the start and near the end of each map, so a row lost or added in
// between shows up as a shift: paper 561 has to stand at index 60.
TEST(StaticTables, PaperAndMediaMapsKeepTheGivenRowsAtTheirPlaces) {
    const DeviceCodeRow* paper = GetPaperCodeMap();
    EXPECT_EQ(
        Rows(paper, 0, 10),
        (CodeRows{
            {2048, 0}, {1, 23}, {3, 58}, {5, 21}, {6, 27}, {7, 25}, {512, 69}, {66, 72}, {8, 5}, {9, 9}}));
    EXPECT_EQ(Rows(paper, 60, 2), (CodeRows{{561, 283}, {562, 284}}));

    const DeviceCodeRow* rotated = GetPaperCodeMapRotated();
    // The same paper has its own code when rotated: paper 1 is 23 in the first map and 22 in this
    // one.
    EXPECT_EQ(Rows(rotated, 0, 5), (CodeRows{{2048, 0}, {1, 22}, {3, 57}, {5, 20}, {6, 26}}));
    EXPECT_EQ(Rows(rotated, 33, 2), (CodeRows{{2049, 1}, {449, 2}}));

    const DeviceCodeRow* media = GetMediaCodeMap();
    EXPECT_EQ(Rows(media, 0, 5), (CodeRows{{2048, 0}, {1, 1}, {2, 3}, {257, 6}, {258, 5}}));
    EXPECT_EQ(Rows(media, 61, 2), (CodeRows{{1039, 114}, {1040, 115}}));
}

// A device code must name one driver value: no code twice in a map, and no rotated paper code
// that the first-orientation map (searched first) would take; no value twice either.
TEST(StaticTables, DeviceCodesAreUnambiguous) {
    // The tray maps are left out because they do repeat: in them one field or tray can stand under
    // two codes.
    const struct {
        const char* name;
        const DeviceCodeRow* map;
    } kMaps[] = {
        {"paper", GetPaperCodeMap()}, {"rotated", GetPaperCodeMapRotated()}, {"media", GetMediaCodeMap()}};
    for (const auto& m : kMaps) {
        std::set<std::int32_t> codes, values;
        for (const DeviceCodeRow* row = m.map; row->value != 0; ++row) {
            // insert answers false for a code already seen. The first of the two rows would then
            // always win when a device code is turned back into a driver value.
            EXPECT_TRUE(codes.insert(row->code).second) << m.name << " code " << row->code;
            EXPECT_TRUE(values.insert(row->value).second) << m.name << " value " << row->value;
        }
    }
    std::set<std::int32_t> firstCodes;
    for (const DeviceCodeRow* row = GetPaperCodeMap(); row->value != 0; ++row) {
        firstCodes.insert(row->code);
    }
    for (const DeviceCodeRow* row = GetPaperCodeMapRotated(); row->value != 0; ++row) {
        // Value 2048 has code 0 in both maps. The search gives 2048 whichever map it finds first,
        // so this shared code does no harm.
        if (row->value != 2048) {
            EXPECT_EQ(firstCodes.count(row->code), 0u) << "rotated code " << row->code;
        }
    }
}

TEST(StaticTables, SizeLimitsAndModelCodes) {
    // The first two rows show that the second key takes part in the choice: with key 1 the first
    // inch maximum is 28062, with key 2 it is 20408.
    const SizeLimitRow* limits = GetDefaultSizeLimitTable();
    EXPECT_EQ(limits[0].platform, 3);
    EXPECT_EQ(limits[0].paperKey, 4);
    EXPECT_EQ(limits[0].secondKey, 1);
    EXPECT_EQ(limits[0].inchMax1, 28062);
    EXPECT_EQ(limits[0].metricMin2, 4728);
    EXPECT_EQ(limits[1].secondKey, 2);
    EXPECT_EQ(limits[1].inchMax1, 20408);

    const char* domestic = ModelCodeString(0);
    const char* other = ModelCodeString(1);
    // The two texts must have the same fixed length but different contents.
    EXPECT_EQ(std::strlen(domestic), kModelCodeLength);
    EXPECT_EQ(std::strlen(other), kModelCodeLength);
    EXPECT_STRNE(domestic, other);
    // EXPECT_EQ on two char pointers compares addresses, so the same string object must come back.
    // 0x100 has the low byte 0 and picks the first text; 0x1FF has 0xFF and picks the second.
    EXPECT_EQ(ModelCodeString(0x100), domestic); // only the low 8 bits count
    EXPECT_EQ(ModelCodeString(0x1FF), other);
}

TEST(StaticTables, Predicates) {
    // An empty name passes because it holds no forbidden character, while null fails. The two
    // bytes of the accented letter lie above ASCII and do not count as letters.
    const std::pair<const char*, int> kNames[] = {
        {"abcXYZ019", 1}, {"", 1}, {"a-b", 0}, {"a b", 0}, {"a_b", 0}, {"\xC3\xA9", 0}, {nullptr, 0},
    };
    for (auto [text, expected] : kNames) {
        // Null gets a text of its own here, since streaming a null char pointer is undefined.
        EXPECT_EQ(IsAlnumName(text), expected) << (text ? text : "<null>");
    }
    // Features 0 to 5 are present. 6 is the first number outside, and 0xFFFF shows that the
    // largest 16-bit number is turned down as well.
    for (std::uint16_t feature = 0; feature < 6; ++feature) {
        EXPECT_EQ(HasModelFeature(feature), 1) << feature;
    }
    EXPECT_EQ(HasModelFeature(6), 0);
    EXPECT_EQ(HasModelFeature(0xFFFF), 0);
    EXPECT_EQ(IsBlankAllowedField(524), 1);
    EXPECT_EQ(IsBlankAllowedField(1112), 1);
    EXPECT_EQ(IsBlankAllowedField(523), 0);
    EXPECT_EQ(IsModelSwitchOn(), 1);
    EXPECT_EQ(IsUserCodeIniEnabled(), 0);
}

} // namespace
