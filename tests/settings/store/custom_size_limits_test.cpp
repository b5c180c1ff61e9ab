// The custom paper size limits of a tray and orientation, rounded to the display unit.
#include "settings/core/custom_size_limits.h"

#include "store_fixture.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

namespace {

using CustomSizeLimitsTest = gryn::test::StoreTest;

TEST_F(CustomSizeLimitsTest, LimitsOfATrayAndOrientationInTheDisplayUnit) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutStoredSettings);
    ASSERT_NE(c, nullptr);
    const struct {
        std::uint32_t unit;
        std::int32_t orientation;
        int lengthFlag;
        std::int32_t maximum;
        std::int32_t minimum;
    } cases[] = {
        // Metric length 28056 / 6996: the maximum shows as 593.9 mm, which is more than 28056
        // dots, so it comes down to 593.8 mm; the minimum is a length the unit shows.
        {0, 1, 1, 28052, 6996},
        {0, 1, 0, 20400, 4728},
        {0, 2, 1, 20400, 4728},
        // Inch length 28062 / 6992: 23.39 inch is more than 28062 dots.
        {1, 1, 1, 28056, 6992},
        {1, 1, 0, 20400, 4724},
    };
    for (const auto& k : cases) {
        SetItemValue(c, FieldId::vdmDspUnit, k.unit);
        std::int32_t maximum = -1;
        std::int32_t minimum = -1;
        EXPECT_EQ(GetCustomSizeLimits(c, 4, k.orientation, &maximum, &minimum, k.lengthFlag), 1);
        EXPECT_EQ(maximum, k.maximum) << k.unit << " " << k.orientation << " " << k.lengthFlag;
        EXPECT_EQ(minimum, k.minimum) << k.unit << " " << k.orientation << " " << k.lengthFlag;
    }
    std::int32_t maximum = -1;
    std::int32_t minimum = -1;
    EXPECT_EQ(GetCustomSizeLimits(c, 5, 1, &maximum, &minimum, 1), 0) << "no row for tray 5";
    EXPECT_EQ(GetCustomSizeLimits(c, 4, 3, &maximum, &minimum, 1), 0);
    EXPECT_EQ(maximum, -1);
    EXPECT_EQ(GetCustomSizeLimits(c, 4, 1, nullptr, &minimum, 1), 0);
    EXPECT_EQ(GetCustomSizeLimits(nullptr, 4, 1, &maximum, &minimum, 1), 0);
    EXPECT_EQ(FindModelSizeLimitTable(c), nullptr) << "this driver has no per-model tables";
}

} // namespace
