// Display units and device lengths, user size limits and the sort-type predicate.
#include "context_shell.h"

#include "settings/core/seams.h"
#include "settings/core/units.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint16_t kDspUnit = 171;

struct UnitCase {
    std::uint32_t unit;
    std::uint32_t value;
    std::uint32_t dpi;
    std::uint32_t expected;
};

} // namespace

TEST(UnitsTest, UnitsToDotsEvenIsAnEvenCountWithinTheLength) {
    const UnitCase cases[] = {
        {1, 1000, 1200, 4724}, // 0.1 mm
        {2, 1, 1200, 12},      // 0.01 inch
        {1, 1, 1200, 4},       // 4.72 dots rounded down to an even count
        {3, 1000, 1200, 4724}, // both bits: 0.1 mm
        {4, 1000, 1200, 0},    // no unit
        {1, 1000, 600, 2362},  // expressed at 600 dpi
        {1, 0, 1200, 0},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.value << " " << c.dpi);
        const std::uint32_t dots = UnitsToDotsEven(c.unit, c.value, c.dpi);
        EXPECT_EQ(dots, c.expected);
    }
    // Every answer at 1200 dpi is even and converts back to no more than the length.
    for (std::uint32_t unit : {1u, 2u}) {
        for (std::uint32_t length = 0; length < 3000; ++length) {
            const std::uint32_t dots = UnitsToDotsEven(unit, length, 1200);
            ASSERT_EQ(dots % 2, 0u) << length;
            ASSERT_LE(unit == 1 ? dots * 254 / 1200 : dots / 12, length) << length;
        }
    }
}

TEST(UnitsTest, DotsToUnitsIsTheSmallestLengthReachingTheDots) {
    const UnitCase cases[] = {
        {1, 4724, 1200, 1000}, {2, 13, 1200, 2},   {1, 14000, 1200, 2964},
        {1, 7000, 600, 2964},  {4, 4724, 1200, 0}, {1, 4724, 0, 0},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.value << " " << c.dpi);
        EXPECT_EQ(DotsToUnits(c.unit, c.value, c.dpi), c.expected);
    }
    // Large inputs neither overflow nor loop.
    EXPECT_EQ(DotsToUnits(2, 0xFFFFFFFFu, 1200), 0xFFFFFFFFu / 12 + 1);
}

TEST(UnitsTest, MulDivSafe) {
    EXPECT_EQ(MulDivSafe(14000, 1200, 600), 7000u);
    EXPECT_EQ(MulDivSafe(0xFFFFFFFFu, 0xFFFFFFFFu, 7), 7u); // no overflow of the product
    EXPECT_EQ(MulDivSafe(5, 0, 3), 0u);
    EXPECT_EQ(MulDivSafe(5, 3, 0), 0u);
}

TEST(UnitsTest, UserSizeLimitsRoundInwardsInTheDisplayUnit) {
    gryn::test::FieldContext shell;
    SettingsContext* context = shell.get();
    struct Case {
        std::uint32_t dspUnit;
        std::uint16_t field;
        std::int32_t minimum;
        std::int32_t maximum;
    } cases[] = {{0, 916, 1000, 4320}, {0, 917, 1000, 5940}, {1, 916, 394, 1700}, {1, 917, 394, 2338}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dspUnit << " " << c.field);
        SetItemValue(context, kDspUnit, c.dspUnit);
        std::int32_t minimum = -1;
        std::int32_t maximum = -1;
        ASSERT_EQ(UserSizeLimits(context, c.field, &minimum, &maximum), 1);
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(maximum, c.maximum);
    }
    std::int32_t minimum = -1;
    std::int32_t maximum = -1;
    EXPECT_EQ(UserSizeLimits(context, 918, &minimum, &maximum), 0);
    EXPECT_EQ(minimum, -1);
    EXPECT_EQ(maximum, -1);
}

TEST(UnitsTest, DisplayConversionsReadAndStoreFields) {
    gryn::test::FieldContext shell;
    SettingsContext* context = shell.get();
    SetItemValue(context, kDspUnit, 0);
    SetItemValue(context, 916, 4724);
    EXPECT_EQ(ToDisplayUnit(context, 916, 0), 1000);
    EXPECT_EQ(ToDisplayUnit(context, 0, -5), 0);
    EXPECT_EQ(FromDisplayUnit(context, 917, 2970), 14030);
    EXPECT_EQ(GetItemValue(context, 917), 14030u);
    EXPECT_EQ(FromDisplayUnit(context, 917, -1), 0);
    EXPECT_EQ(GetItemValue(context, 917), 14030u) << "a negative length stores nothing";
    SetItemValue(context, kDspUnit, 1);
    EXPECT_EQ(ToDisplayUnit(context, 0, 13), 2);
}

TEST(UnitsTest, CustomFuncBitOnlyForTheCustomFunctionFields) {
    gryn::test::FieldContext shell;
    SettingsContext* context = shell.get();
    SetItemValue(context, 1462, 1);
    SetItemValue(context, 1493, 1);
    SetItemValue(context, 1494, 3); // the field after the custom functions
    EXPECT_EQ(GetCustomFuncBit(context, 1462), 1u);
    EXPECT_EQ(GetCustomFuncBit(context, 1463), 0u);
    EXPECT_EQ(GetCustomFuncBit(context, 1493), 1u);
    EXPECT_EQ(GetCustomFuncBit(context, 1494), 0u);
}

namespace {

std::vector<std::uint32_t> g_sortValues;

int SortValues(SettingsContext*, std::uint16_t key, std::uint32_t capacity, std::uint32_t* buffer,
               std::uint32_t* count) {
    EXPECT_EQ(key, 119);
    *count = static_cast<std::uint32_t>(g_sortValues.size());
    if (!buffer || capacity < g_sortValues.size()) {
        return g_sortValues.empty() ? 0 : 1;
    }
    for (std::size_t i = 0; i < g_sortValues.size(); ++i) {
        buffer[i] = g_sortValues[i];
    }
    return 0;
}

} // namespace

TEST(UnitsTest, SortTypeOptionsNeedAValueOtherThanNone) {
    gryn::test::FieldContext shell;
    gryn::test::SeamsOverride seams;
    EXPECT_EQ(HasSortTypeOptions(shell.get()), 0) << "no values known";
    GetCoreSeams().itemListValues = SortValues;
    const struct {
        std::vector<std::uint32_t> values;
        int expected;
    } cases[] = {{{}, 0}, {{0}, 0}, {{1}, 1}, {{0, 1}, 1}, {{4, 6}, 1}};
    for (const auto& c : cases) {
        g_sortValues = c.values;
        EXPECT_EQ(HasSortTypeOptions(shell.get()), c.expected) << c.values.size();
    }
    EXPECT_EQ(HasSortTypeOptions(nullptr), 0);
}
