// The user-interface library's constant tables.
#include "ui_tables.h"

#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The count output is optional, and both forms of the call must return the same table. Each row's
// kind equals its index, so a kind can serve as an index: row 3 has kind 3 and stands for 9 pages
// per sheet.
TEST(UiTablesTest, NupChoicesWithAndWithoutTheCount) {
    std::uint32_t count = 0;
    const NupChoice* rows = GetNupChoiceTable(&count);
    // This has to stop the test on a mismatch, because the loop uses the count to index the five
    // expected values.
    ASSERT_EQ(count, 5u);
    const std::uint32_t pages[] = {1, 2, 4, 9, 16};
    for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(rows[i].kind, i);
        EXPECT_EQ(rows[i].pagesPerSheet, pages[i]);
    }
    EXPECT_EQ(GetNupChoiceTable(nullptr), rows);
}

TEST(UiTablesTest, OnlyTwoPagesLeaveTheParentSheetAlone) {
    // Besides the two exceptions 1020 and 1025, the cases take the direct neighbour 1021 and both
    // ends of the 16-bit range, 0 and 0xFFFF.
    const std::pair<std::uint16_t, int> cases[] = {{1020, 0}, {1025, 0}, {0, 1},
                                                   {1001, 1}, {1021, 1}, {0xFFFF, 1}};
    for (const auto& [page, expected] : cases) {
        EXPECT_EQ(PageNeedsParentRefresh(page), expected) << page;
    }
}

// The size the sheets take for a control: its first row (the search is linear).
const OwnerDrawItemSize* FindSize(std::uint16_t control) {
    // The table carries no count; a row with control 0 ends it. Returning at the first match is
    // what makes an earlier row hide a later one for the same control.
    for (const OwnerDrawItemSize* row = GetOwnerDrawItemSizes(); row->control != 0; ++row) {
        if (row->control == control) {
            return row;
        }
    }
    return nullptr;
}

TEST(UiTablesTest, OwnerDrawnItemSizesFirstRowWins) {
    struct Case {
        std::uint16_t control;
        std::int16_t width;
        std::int16_t height;
    } const cases[] = {
        {2164, 16, 16}, {2364, 16, 16}, {2384, 16, 16}, {2385, 16, 16}, {2572, 16, 16},   {2574, 16, 16},
        {2752, 16, 16}, {2800, 16, 16}, {2813, 16, 16}, {2817, 16, 16}, {2001, 108, 107}, {2139, 108, 107},
        {2085, 77, 78}, {2466, 77, 78}, {2087, 91, 51}, {2467, 91, 51}, {2100, 49, 42},   {2102, 49, 42},
        {2476, 49, 42}, {2477, 49, 42}, {2134, 42, 42}, {2457, 42, 42}, {1121, 0, 0},     {1137, 0, 0},
        {2007, 16, 14}, {2009, 16, 14}, {3227, 16, 14},
    };
    for (const Case& c : cases) {
        const OwnerDrawItemSize* row = FindSize(c.control);
        // A missing row must end the test here, since the next lines read through the pointer.
        ASSERT_NE(row, nullptr) << c.control;
        EXPECT_EQ(row->width, c.width) << c.control;
        EXPECT_EQ(row->height, c.height) << c.control;
    }
    // Controls that are not owner-drawn have no row; only 1121 and 1137 have a second one.
    EXPECT_EQ(FindSize(2002), nullptr);
    EXPECT_EQ(FindSize(2166), nullptr);
    std::set<std::uint16_t> seen;
    std::set<std::uint16_t> twice;
    for (const OwnerDrawItemSize* row = GetOwnerDrawItemSizes(); row->control != 0; ++row) {
        // The insert reports false for a control already seen, so only repeated controls reach the
        // second set.
        if (!seen.insert(row->control).second) {
            twice.insert(row->control);
        }
    }
    EXPECT_EQ(twice, (std::set<std::uint16_t>{1121, 1137}));
}

TEST(UiTablesTest, FieldOptionLinksNameThePageAndControlOfAField) {
    const FieldOptionLinkUi* rows = GetFieldOptionLinksUi();
    const FieldOptionLinkUi expected[] = {
        {FieldId::dmDefaultSource, 1002, 2007},    {FieldId::vdmMediaType, 1002, 2064},
        {FieldId::vdmOutputTrayID, 1002, 2066},    {FieldId::dmPaperSize, 1002, 2017},
        {FieldId::vdmOutPaperSize, 1002, 2053},    {FieldId::vdmPrnMethod, 1002, 2041},
        {FieldId::vdmFuncSelectCover, 1042, 2071}, {FieldId::vdmFuncSelectMark, 1042, 2073},
        {FieldId::vdmAdjustMode, 1038, 2633},      {FieldId::vdmAdjustObject, 1038, 2635},
        {FieldId::vdmPresetNo, 1001, 2001},        {0, 0, 0},
    };
    // The order of the rows is checked along with their contents. The comparison includes the
    // all-zero row, which pins the end of the table after eleven links.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(rows[i].field, expected[i].field) << i;
        EXPECT_EQ(rows[i].page, expected[i].page) << i;
        EXPECT_EQ(rows[i].control, expected[i].control) << i;
    }
    // A second call must return the same pointer, so the table is not built anew for each caller.
    EXPECT_EQ(GetFieldOptionLinksUi(), rows);
}

} // namespace
