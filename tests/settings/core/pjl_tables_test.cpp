// PJL tables of the driver API: the variables, their value lists and the small command tables.
#include "settings/core/pjl_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Searches the table from the top and returns a pointer into it, so nothing is copied and two
// lookups can be compared by address. An unlisted name gives nullptr. Many tests dereference the
// result at once, so the name they pass must be in the table.
const PjlVariable* Variable(const char* name) {
    const PjlVariableTable* t = GetPjlVariables(nullptr);
    for (std::int32_t i = 0; i < t->count; ++i) {
        // Wrapping the row name in std::string compares characters; two const char pointers would
        // compare addresses.
        if (std::string(t->rows[i].name) == name) {
            return &t->rows[i];
        }
    }
    return nullptr;
}

// The (field, value) pairs of a chain of terms.
std::vector<std::pair<int, std::uint32_t>> Terms(const CondTerm* term) {
    std::vector<std::pair<int, std::uint32_t>> out;
    // The limit of 16 steps keeps a chain that links back to itself from hanging the test: it
    // yields 16 pairs and the comparison fails. A null chain gives an empty list.
    for (int guard = 0; term && guard < 16; term = term->next, ++guard) {
        // The connective is not collected, so tests that depend on how terms are joined must read
        // it from the term itself.
        out.emplace_back(term->field, term->value);
    }
    return out;
}

// An index at or past the end gives nullptr, but v and its value list must exist. FORCEFEED, for
// example, has no list and cannot be passed here.
const PjlValue* ValueRow(const PjlVariable* v, std::size_t index) {
    return index < v->values->count ? &v->values->values[index] : nullptr;
}

using TermList = std::vector<std::pair<int, std::uint32_t>>;

TEST(PjlTables, VariablesInOrderWithTheirFields) {
    const PjlVariableTable* t = GetPjlVariables(nullptr);
    // This has to be an ASSERT, because the loop below reads 48 rows without checking the count
    // again.
    ASSERT_EQ(t->count, 48);
    EXPECT_EQ(GetExtendedPjlVariableCount(), 48);
    // Rows are matched by position, so a key inserted in the middle shifts every later comparison.
    // A new key also needs both counts above and the loop bound raised.
    const std::pair<const char*, std::uint64_t> kVariables[] = {
        {"COLLATE", 119},
        {"OUTBIN", 53},
        {"TRAY", 13},
        {"DUPLEX", 58},
        {"STAPLE", 121},
        {"PUNCH", 120},
        {"MEMORYSIZE", 10012},
        {"USERCODE", 10003},
        {"TRAYPAPER1", 10175},
        {"TRAYPAPER2", 10176},
        {"TRAYPAPER3", 10177},
        {"TRAYPAPER4", 10178},
        {"TRAYPAPER5", 10179},
        {"MANUALPAPER", 10202},
        {"TRAYPAPERORIENT1", 10143},
        {"TRAYPAPERORIENT2", 10144},
        {"TRAYPAPERORIENT3", 10145},
        {"TRAYPAPERORIENT4", 10146},
        {"TRAYPAPERORIENT5", 10147},
        {"MANUALPAPERORIENT", 10170},
        {"TRAYPAPERMEDIA1", 10207},
        {"TRAYPAPERMEDIA2", 10208},
        {"TRAYPAPERMEDIA3", 10209},
        {"TRAYPAPERMEDIA4", 10210},
        {"TRAYPAPERMEDIA5", 10211},
        {"MANUALPAPERMEDIA", 10234},
        {"APLPAGESIZE", 8},
        {"APLPAGELAYOUT", 7},
        {"PAPER", 46},
        {"COPIES", 12},
        {"SCALETYPE", 87},
        {"PAPERSCALEH", 90},
        {"PAPERSCALEW", 89},
        {"BINDING", 94},
        {"MARGINODD", 98},
        {"MARGINEVEN", 99},
        {"NUP", 92},
        {"NUPENCLOSURE", 93},
        {"MEDIATYPE", 54},
        {"DSTRESOLUTIONH", 39},
        {"DSTRESOLUTIONW", 38},
        {"SRCRESOLUTIONH", 17},
        {"SRCRESOLUTIONW", 14},
        {"COLORSELECT", 15},
        {"SIMPLEXBINDING", 95},
        {"FORCEFEED", 0},
        {"PUNCHHOLE", 62},
        {"BOOKLET", 724},
    };
    for (std::size_t i = 0; i < 48; ++i) {
        EXPECT_STREQ(t->rows[i].name, kVariables[i].first) << "row " << i;
        EXPECT_EQ(t->rows[i].id, kVariables[i].second) << kVariables[i].first;
        EXPECT_EQ(t->rows[i].subId, 0u);
        // At key level nothing is conditional; conditions sit on the value rows and ranges
        // instead.
        EXPECT_EQ(t->rows[i].condition, nullptr);
    }
}

// A key with a value list points at a non-empty list that KeywordListLength knows; a command
// node key has no list.
TEST(PjlTables, ValueListsMatchTheirFlags) {
    const PjlVariableTable* t = GetPjlVariables(nullptr);
    for (std::int32_t i = 0; i < t->count; ++i) {
        const PjlVariable& v = t->rows[i];
        if (v.flags & kPjlHasValueList) {
            // Stops the test on a null list, since the next two checks dereference it.
            ASSERT_NE(v.values, nullptr) << v.name;
            EXPECT_GT(v.values->count, 0u) << v.name;
            // KeywordListLength receives only the row pointer, so its answer is compared with the
            // count stored beside the list.
            EXPECT_EQ(KeywordListLength(v.values->values), v.values->count) << v.name;
            EXPECT_EQ(v.kind, kPjlEnumeration) << v.name;
        } else if (std::string(v.name) != "PAPERSCALEH" && std::string(v.name) != "PAPERSCALEW") {
            // The two PAPERSCALE keys are exempt because they carry a range, which the next test
            // reads.
            EXPECT_EQ(v.values, nullptr) << v.name;
        }
    }
    const PjlValue* collate = Variable("COLLATE")->values->values;
    // A list is recognised by its first row only: starting at the second of COLLATE's four rows
    // gives 0, not 3.
    EXPECT_EQ(KeywordListLength(collate + 1), 0u);
    EXPECT_EQ(KeywordListLength(nullptr), 0u);
}

TEST(PjlTables, KeysWithTheirFlagsAccessAndKinds) {
    const struct {
        const char* name;
        std::uint64_t flags, access, kind;
    } kCases[] = {
        {"COLLATE", 0x1, kPjlJobKey | kPjlOptionKey, kPjlEnumeration},
        {"MEMORYSIZE", 0x2, kPjlValueKey, kPjlEnumeration},
        {"USERCODE", 0x2, kPjlValueKey, kPjlString},
        {"TRAYPAPER3", 0x1, kPjlValueKey, kPjlEnumeration},
        {"APLPAGESIZE", 0x1, kPjlJobKey, kPjlEnumeration},
        {"COPIES", 0x2, kPjlJobKey, kPjlNumber},
        {"BINDING", kPjlComposite | kPjlBookletAdjusted | kPjlHasValueList, kPjlJobKey, kPjlEnumeration},
        {"FORCEFEED", kPjlComposite | kPjlComputed, kPjlJobKey, kPjlEnumeration},
        {"BOOKLET", kPjlComposite | kPjlBookletLink | kPjlHasValueList, kPjlJobKey, kPjlEnumeration},
    };
    for (const auto& c : kCases) {
        const PjlVariable* v = Variable(c.name);
        ASSERT_NE(v, nullptr) << c.name;
        // The whole flag word is compared, so an extra bit fails as well as a missing one.
        EXPECT_EQ(v->flags, c.flags) << c.name;
        EXPECT_EQ(v->access, c.access) << c.name;
        EXPECT_EQ(v->kind, c.kind) << c.name;
    }
    EXPECT_EQ(Terms(Variable("USERCODE")->terms), (TermList{{10002, 1}})); // vdmLogCodeUse
    // The enumeration kind does not imply a list: FORCEFEED has that kind but no values, so code
    // must test the pointer or the flag.
    EXPECT_EQ(Variable("FORCEFEED")->values, nullptr);
    for (const char* name : {"PAPERSCALEH", "PAPERSCALEW"}) {
        const PjlRange* range = Variable(name)->range;
        ASSERT_NE(range, nullptr) << name;
        // Field 87 is the id of SCALETYPE, so the range of each scale key depends on another key's
        // value.
        EXPECT_EQ(Terms(range->condition), (TermList{{87, 1}})) << name; // vdmScaleType = 1
    }
}

TEST(PjlTables, ValueRowsCarryTheirTermsAndConditions) {
    const PjlVariable* collate = Variable("COLLATE");
    // With four rows confirmed, rows 0 and 3 cannot come back as nullptr below.
    ASSERT_EQ(collate->values->count, 4u);
    const PjlValue* sort = ValueRow(collate, 0);
    EXPECT_STREQ(sort->text, "SORT");
    EXPECT_EQ(sort->value, 1u);
    // The terms name field 61, not COLLATE's own id 119. What a row stands for and what it
    // requires are separate chains.
    EXPECT_EQ(Terms(sort->terms), (TermList{{61, 1}}));        // vdmFuncSelectSort
    EXPECT_EQ(Terms(sort->condition), (TermList{{10070, 1}})); // HDD installed
    const PjlValue* off = ValueRow(collate, 3);
    EXPECT_STREQ(off->text, "OFF");
    EXPECT_EQ(off->flags, kPjlDefaultRow);
    EXPECT_EQ(Terms(off->terms), (TermList{{61, 0}}));
    EXPECT_EQ(off->condition, nullptr);

    // OUTBIN ends with a hidden UPPER row that has no condition.
    const PjlValue* upper = ValueRow(Variable("OUTBIN"), 5);
    EXPECT_STREQ(upper->text, "UPPER");
    EXPECT_EQ(upper->flags, kPjlHiddenRow);
    EXPECT_EQ(upper->condition, nullptr);

    // PAPER: 18 visible rows with CUSTOM last, then ten hidden CUSTOM rows offered with manual feed.
    const PjlVariable* paper = Variable("PAPER");
    ASSERT_EQ(paper->values->count, 28u);
    int visible = 0;
    for (std::size_t i = 0; i < 28; ++i) {
        const PjlValue* row = ValueRow(paper, i);
        visible += (row->flags & kPjlHiddenRow) ? 0 : 1;
        if (i >= 18) {
            EXPECT_EQ(row->flags, kPjlHiddenRow);
            EXPECT_STREQ(row->text, "CUSTOM");
            // The values run on from the first hidden row: row 18 has 384 and row 27 has 393.
            EXPECT_EQ(row->value, 384u + (i - 18));
            EXPECT_EQ(Terms(row->condition), (TermList{{10021, 1}}));
        }
    }
    // Rows 18 to 27 are all hidden, so a total of 18 means that none of rows 0 to 17 is.
    EXPECT_EQ(visible, 18);
    // The last visible row has 448, outside the hidden rows' 384 to 393, so the text CUSTOM alone
    // does not identify a value.
    EXPECT_EQ(ValueRow(paper, 17)->value, 448u);

    // A term list of two: the first term points at the second and both must hold.
    const PjlValue* nup4 = ValueRow(Variable("NUP"), 3);
    EXPECT_STREQ(nup4->text, "4IN1P1");
    EXPECT_EQ(Terms(nup4->terms), (TermList{{91, 2}, {56, 1}}));
    // Terms drops the connectives, so they are checked here: the first term and the last one carry
    // different markers.
    EXPECT_EQ(nup4->terms->connective, kCondEndClause);
    EXPECT_EQ(nup4->terms->next->connective, kCondNextGroup);
    EXPECT_EQ(Terms(ValueRow(Variable("DSTRESOLUTIONW"), 0)->terms), (TermList{{178, 17}, {176, 0}}));

    // Every BINDING row requires duplex; the booklet rows too.
    const PjlVariable* binding = Variable("BINDING");
    for (std::size_t i = 0; i < binding->values->count; ++i) {
        // Field 58 is the id of DUPLEX in the variable table.
        EXPECT_EQ(Terms(ValueRow(binding, i)->condition), (TermList{{58, 1}})) << i;
    }
    EXPECT_EQ(Terms(ValueRow(Variable("BOOKLET"), 0)->condition), (TermList{{58, 1}}));
    // This row has no condition, so BOOKLET keeps a choice that does not depend on duplex.
    EXPECT_EQ(ValueRow(Variable("BOOKLET"), 2)->condition, nullptr);

    // Keys that share one list.
    EXPECT_EQ(Variable("MEDIATYPE")->values, Variable("TRAYPAPERMEDIA1")->values);
    EXPECT_EQ(Variable("SRCRESOLUTIONW")->values, Variable("DSTRESOLUTIONH")->values);
}

TEST(PjlTables, CommandKeysAndWatermarkLines) {
    const PjlSlotList* keys = GetRequiredCommandKeys();
    ASSERT_EQ(keys->count, 4);
    EXPECT_EQ(GetRequiredCommandKeyCount(), 4);
    // In order, these are the ids of APLPAGESIZE, APLPAGELAYOUT, PAPER and TRAY.
    EXPECT_EQ(std::vector<std::int32_t>(keys->slots, keys->slots + 4),
              (std::vector<std::int32_t>{8, 7, 46, 13}));

    const PjlSlotPairList* map = GetCommandValueMap();
    ASSERT_EQ(map->count, 1);
    EXPECT_EQ(GetCommandValueMapCount(), 1);
    // Links field 61, which the COLLATE rows set, to 119, the id of COLLATE itself.
    EXPECT_EQ(map->pairs[0].slot, 61);
    EXPECT_EQ(map->pairs[0].keySlot, 119);

    const WaterMarkListRows* rows = GetWaterMarkListRows();
    // Guards the direct reads below, which go up to row 17.
    ASSERT_EQ(rows->count, 18);
    EXPECT_EQ(GetWaterMarkListRowCount(), 18);
    const WaterMarkListRow& first = rows->rows[0];
    EXPECT_EQ(first.stampKind, 0);
    EXPECT_EQ(first.valueKind, 16);
    EXPECT_EQ(first.field, 929); // wdmWmChar
    const WaterMarkListRow& page = rows->rows[2];
    EXPECT_EQ(page.stampKind, 16);
    EXPECT_EQ(page.skip, 2);
    EXPECT_EQ(page.field, 941); // wdmWmPage
    const WaterMarkListRow& pair = rows->rows[5];
    EXPECT_EQ(pair.valueKind, 256);
    // Here the field is 0, while the other rows checked name a field id.
    EXPECT_EQ(pair.field, 0);
    EXPECT_EQ(rows->rows[17].field, 950); // wdmWmColorB

    EXPECT_STREQ(GetWaterMarkListKeyword(0), "WMKORDER");
    EXPECT_STREQ(GetWaterMarkListKeyword(1), "PAPER");
    // An index past either end gives nullptr, so a caller can walk the keywords from 0 until it
    // meets one.
    EXPECT_EQ(GetWaterMarkListKeyword(2), nullptr);
    EXPECT_EQ(GetWaterMarkListKeyword(-1), nullptr);
}

} // namespace
