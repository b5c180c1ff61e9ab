// The click regions of the tray pictures and their hit test, and the bitmap placements.
#include "ui_services_fixture.h"

#include "sheets/controls/click_regions.h"

#include <gtest/gtest.h>

#include <set>

namespace gryn::test {
namespace {

class ClickRegionsTest : public UiServicesTest {
  protected:
    void SetOption(FieldId field, std::uint64_t option) {
        ASSERT_EQ(SetFieldOption(context, FindField(context, field), option), 1);
    }
};

constexpr RegionShift kShiftLeft[] = {{FieldId::vdmOutputOptionTypeMailbox1, -5, 2}, {kNoField, 0, 0}};
// A plain region, a region only while a field is on, a region only while a field has option 4, a
// mirrored region and a shifted one.
constexpr ClickRegion kRegions[] = {
    {10, 10, 20, 20, kNoField, 101, kNoField, 0, nullptr},
    {30, 10, 40, 20, FieldId::vdmOutputOptionTypeOutside, 102, kNoField, 0, nullptr},
    {50, 10, 60, 20, kNoField, 103, FieldId::vdm1StepOptionNum, 4, nullptr},
    {-10, 10, -20, 20, kNoField, 104, kNoField, 0, nullptr},
    {70, 10, 80, 20, kNoField, 105, kNoField, 0, kShiftLeft},
    {0, 0, 0, 0, kNoField, 0, kNoField, 0, nullptr},
};

TEST_F(ClickRegionsTest, HitTestCases) {
    struct Case {
        const char* what;
        POINT point;
        std::uint64_t outside;  // option of vdmOutputOptionTypeOutside
        std::uint64_t unit;     // option of vdm1StepOptionNum
        std::uint64_t mailbox;  // option of vdmOutputOptionTypeMailbox1
        std::uint16_t regionId; // 0: none
        RECT rect;
    };
    const Case cases[] = {
        {"top-left corner inside", {10, 10}, 0, 0, 0, 101, {10, 10, 20, 20}},
        {"right edge outside", {20, 15}, 0, 0, 0, 0, {}},
        {"bottom edge outside", {15, 20}, 0, 0, 0, 0, {}},
        {"last pixel inside", {19, 19}, 0, 0, 0, 101, {10, 10, 20, 20}},
        {"condition off", {35, 15}, 0, 0, 0, 0, {}},
        {"condition on", {35, 15}, 1, 0, 0, 102, {30, 10, 40, 20}},
        {"expected option", {55, 15}, 0, 4, 0, 103, {50, 10, 60, 20}},
        {"other option", {55, 15}, 0, 2, 0, 0, {}},
        {"mirrored: right end inside", {-20, 15}, 0, 0, 0, 104, {-10, 10, -20, 20}},
        {"mirrored: left end outside", {-10, 15}, 0, 0, 0, 0, {}},
        {"not shifted", {70, 10}, 0, 0, 0, 105, {70, 10, 80, 20}},
        {"shifted: old place missed", {76, 11}, 0, 0, 1, 0, {}},
        {"shifted: new place", {65, 12}, 0, 0, 1, 105, {65, 12, 75, 22}},
    };
    for (const Case& c : cases) {
        SetOption(FieldId::vdmOutputOptionTypeOutside, c.outside);
        SetOption(FieldId::vdm1StepOptionNum, c.unit);
        SetOption(FieldId::vdmOutputOptionTypeMailbox1, c.mailbox);
        RECT out{-1, -1, -1, -1};
        const ClickRegion* hit = HitTestClickRegion(context, &out, c.point, kRegions);
        EXPECT_EQ(hit ? hit->regionId : 0, c.regionId) << c.what;
        if (hit) {
            EXPECT_EQ(out.left, c.rect.left) << c.what;
            EXPECT_EQ(out.top, c.rect.top) << c.what;
            EXPECT_EQ(out.right, c.rect.right) << c.what;
            EXPECT_EQ(out.bottom, c.rect.bottom) << c.what;
        }
    }
    EXPECT_EQ(HitTestClickRegion(context, nullptr, POINT{15, 15}, nullptr), nullptr);
}

// The tray tables: 9 and 13 rows with their end rows, the same for every model variant, every
// condition a field of the dictionary; the two-step and four-step units show different trays.
TEST_F(ClickRegionsTest, TrayTables) {
    auto count = [](const ClickRegion* table) {
        int n = 1;
        while (table[n - 1].regionId != 0) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count(GetInputTrayRegions(0)), 9);
    EXPECT_EQ(count(GetOutputTrayRegions(0)), 13);
    EXPECT_EQ(GetInputTrayRegions(7), GetInputTrayRegions(0));
    EXPECT_EQ(GetOutputTrayRegions(7), GetOutputTrayRegions(0));
    for (const ClickRegion* table : {GetInputTrayRegions(0), GetOutputTrayRegions(0)}) {
        for (const ClickRegion* row = table; row->regionId != 0; ++row) {
            for (FieldId field : {row->condition, row->secondCondition}) {
                EXPECT_TRUE(field == kNoField || FindField(context, field)) << row->regionId;
            }
        }
    }
    const POINT lowest{40, 85};
    SetOption(FieldId::vdm1StepOptionNum, 4);
    EXPECT_EQ(HitTestClickRegion(context, nullptr, lowest, GetInputTrayRegions(0)), nullptr);
    EXPECT_EQ(HitTestClickRegion(context, nullptr, POINT{40, 80}, GetInputTrayRegions(0))->regionId, 6);
    SetOption(FieldId::vdm1StepOptionNum, 2);
    EXPECT_EQ(HitTestClickRegion(context, nullptr, lowest, GetInputTrayRegions(0))->regionId, 439);
    // The mailbox moves the main output 38 to the left.
    SetOption(FieldId::vdmOutputOptionTypeMailbox1, 1);
    RECT out{};
    const ClickRegion* main = HitTestClickRegion(context, &out, POINT{0, 24}, GetOutputTrayRegions(0));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->regionId, 25);
    EXPECT_EQ(out.left, -18);
    EXPECT_EQ(out.right, 32);
}

// The placements end with a zero row, every bitmap id once and in the resource library's range.
TEST_F(ClickRegionsTest, BitmapPlacementsAreUniqueAndInRange) {
    std::set<std::uint16_t> ids;
    const BitmapPlacement* row = GetBitmapPlacementTable();
    for (; row->bitmapId != 0; ++row) {
        EXPECT_GE(row->bitmapId, 6001);
        EXPECT_LE(row->bitmapId, 8917);
        EXPECT_TRUE(ids.insert(row->bitmapId).second) << row->bitmapId;
        EXPECT_GT(row->width, 0);
        EXPECT_GT(row->height, 0);
    }
    EXPECT_FALSE(ids.empty());
}

} // namespace
} // namespace gryn::test
