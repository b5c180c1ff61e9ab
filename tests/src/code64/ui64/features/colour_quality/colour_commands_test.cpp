// The colour module's commands that bind the adjustment controls to the fields of one object
// class (or of all objects), the intent choice to the intent of the class, and that clear the
// mode and density choices.
#include "ui_services_fixture.h"

#include "features/colour_quality/colour_quality_page.h"
#include "sheets/pages/sub_dialogs.h"
#include "settings/core/hook_list.h"
#include "ui/host.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/page_records.h"

#include <gtest/gtest.h>

namespace gryn::test {
namespace {

using gryn::ui::RunColorQualityUiCommand;

constexpr std::int16_t kUserQualityPage = 1038;
constexpr std::int16_t kBrightness = 2263;
constexpr std::int16_t kBalanceB = 2276;
constexpr std::int16_t kIntent = 2574;

class ColourCommandsTest : public UiSettingsIniTest {
  protected:
    void SetUp() override {
        UiSettingsIniTest::SetUp();
        BuildHookList(context);
    }
    ControlRecord* Control(std::int16_t id) {
        ControlRecord* control = FindControlById(context, nullptr, id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    FieldId BoundField(std::int16_t id) {
        ControlRecord* control = Control(id);
        return control && control->field ? DescriptorFieldId(control->field) : FieldId{};
    }
};

// Each group's command binds the brightness and balance controls to that group's fields; the
// values of the all-objects fields stay.
TEST_F(ColourCommandsTest, AGroupsCommandBindsItsControlsAndTheSample) {
    ASSERT_NE(FindPageById(context, kUserQualityPage), nullptr);
    SetItemValue(context, FieldId::vdmBrightness, 60);
    const struct {
        std::uint16_t command;
        FieldId brightness;
        FieldId balanceB;
    } cases[] = {
        {101, FieldId::wdmBrightnessText, FieldId::wdmColorBalanceBText},
        {102, FieldId::wdmBrightnessLine, FieldId::wdmColorBalanceBLine},
        {103, FieldId::wdmBrightnessImage, FieldId::wdmColorBalanceBImage},
        {107, FieldId::vdmBrightness, FieldId::vdmColorBalanceB},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunColorQualityUiCommand(context, c.command, nullptr), 1);
        EXPECT_EQ(BoundField(kBrightness), c.brightness) << c.command;
        EXPECT_EQ(BoundField(kBalanceB), c.balanceB) << c.command;
        EXPECT_EQ(GetItemValue(context, FieldId::vdmBrightness), 60u);
    }
    EXPECT_EQ(RunColorQualityUiCommand(context, 99, nullptr), 0);
    EXPECT_EQ(RunColorQualityUiCommand(nullptr, 101, nullptr), 0);
}

// The object command binds the controls to the chosen class, and the intent choice follows the
// class when objects are adjusted one by one.
TEST_F(ColourCommandsTest, TheObjectAndIntentFollowTheChosenClass) {
    const struct {
        std::uint64_t mode;
        std::uint64_t type;
        std::uint64_t object;
        FieldId brightness;
        FieldId intent;
    } cases[] = {
        {1, 1, 0, FieldId::wdmBrightnessText, FieldId::wdmICMIntentText},
        {1, 2, 1, FieldId::wdmBrightnessLine, FieldId::wdmICMIntentLine},
        {1, 1, 2, FieldId::wdmBrightnessImage, FieldId::wdmICMIntentImage},
        {1, 0, 2, FieldId::wdmBrightnessImage, FieldId::vdmICMIntent},
    };
    for (const auto& c : cases) {
        // The class radio buttons keep their control ids as the options; the values are 0 to 2.
        ASSERT_EQ(SetItemValue(context, FieldId::vdmAdjustMode, c.mode), 1);
        ASSERT_EQ(SetItemValue(context, FieldId::vdmICMType, c.type), 1);
        ASSERT_EQ(SetItemValue(context, FieldId::vdmAdjustObject, c.object), 1);
        ASSERT_EQ(GetItemValue(context, FieldId::vdmAdjustObject), c.object);
        EXPECT_EQ(RunColorQualityUiCommand(context, 109, nullptr), 1);
        EXPECT_EQ(BoundField(kBrightness), c.brightness) << c.object;
        EXPECT_EQ(BoundField(kIntent), c.intent) << c.type << " " << c.object;
    }
    // Adjusted all together the intent choice keeps its field.
    SetItemValue(context, FieldId::vdmAdjustMode, 0);
    SetItemValue(context, FieldId::vdmICMType, 1);
    SetItemValue(context, FieldId::vdmAdjustObject, 0);
    EXPECT_EQ(RunColorQualityUiCommand(context, 110, nullptr), 1);
    EXPECT_EQ(BoundField(kIntent), FieldId::vdmICMIntent);
    EXPECT_EQ(RunColorQualityUiCommand(context, 108, nullptr), 1);
    EXPECT_EQ(BoundField(kBrightness), FieldId::vdmBrightness);
}

} // namespace
} // namespace gryn::test
