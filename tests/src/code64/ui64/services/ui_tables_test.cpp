// The user-interface library's constant tables.
#include "ui_tables.h"

#include <gtest/gtest.h>

namespace {

TEST(UiTablesTest, NupChoicesWithAndWithoutTheCount) {
    std::uint32_t count = 0;
    const NupChoice* rows = GetNupChoiceTable(&count);
    ASSERT_EQ(count, 5u);
    const std::uint32_t pages[] = {1, 2, 4, 9, 16};
    for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(rows[i].kind, i);
        EXPECT_EQ(rows[i].pagesPerSheet, pages[i]);
    }
    EXPECT_EQ(GetNupChoiceTable(nullptr), rows);
}

TEST(UiTablesTest, OnlyTwoPagesLeaveTheParentSheetAlone) {
    const std::pair<std::uint16_t, int> cases[] = {{1020, 0}, {1025, 0}, {0, 1},
                                                   {1001, 1}, {1021, 1}, {0xFFFF, 1}};
    for (const auto& [page, expected] : cases) {
        EXPECT_EQ(PageNeedsParentRefresh(page), expected) << page;
    }
}

} // namespace
