// The font substitution module on the example model: the access state of the font substitution
// table's control through the event the user-interface library sends.
#include "settings/store/modules/module_font_subst.h"

#include "store_fixture.h"

#include "settings/core/hook_list.h"
#include "settings/core/image.h"
#include "names/feature_event_codes.h"

#include <gtest/gtest.h>

namespace {

using FontSubstModuleTest = gryn::test::StoreTest;

TEST_F(FontSubstModuleTest, TheSubstitutionTableIsDisabledWithoutTheDriversFontsOrOnTheUserFontPage) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    struct Case {
        std::int16_t control;
        std::uint32_t work706;
        std::int32_t page;
        std::int32_t answered;
        std::int32_t answer;
        std::uint16_t state;
    } const kCases[] = {
        // Bits 2-3 become 01, the other bits stay.
        {2384, 0, 0, 1, 1, 0xF3 | 0x4},
        {2384, 1, 4004, 1, 1, 0xF3 | 0x4},
        // Answered but left as it is while the fonts are offered on another page.
        {2384, 1, 1003, 1, 0, 0xFF},
        {2384, 1, 0, 1, 0, 0xFF},
        // Any other control reaches no module.
        {2385, 0, 4004, 0, 0, 0xFF},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(testing::Message() << k.control << " " << k.work706 << " " << k.page);
        SetWorkField706(c, k.work706);
        ModuleControlState control{k.control, 0xFF};
        PageRecord page{.pageId = static_cast<std::int16_t>(k.page),
                        .name = "page",
                        .controls = nullptr,
                        .controlCount = 0};
        ControlAccessEventRecord record{&control, k.page ? &page : nullptr, 0};
        EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kControlAccess, &record), k.answered);
        EXPECT_EQ(record.answer, k.answer);
        EXPECT_EQ(control.state, k.state);
    }
    PageRecord fonts{.pageId = 4004, .name = "fonts", .controls = nullptr, .controlCount = 0};
    ControlAccessEventRecord noControl{nullptr, &fonts, 0};
    EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kControlAccess, &noControl), 0);
    EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kControlAccess, nullptr), 0);
}

} // namespace
