// The options page played by a user: a click on an option's icon installs it with the options it
// needs and removes it with those that need it; the bypass tray comes and goes in the tray table
// with its option; the selected tray's paper, orientation and lock follow the editing controls.
// And the option table: an option whose setting is a number sets that number back when removed.
#include "ui_services_fixture.h"

#include "features/option_icons/option_icon_page.h"
#include "sheets/pages/sub_dialogs.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/core/public/fields.h"
#include "settings/engine/ui.h"
#include "ui/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gryn::test {
namespace {

constexpr int kModalSubDialog = 4;

class OptionIconPageTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        BuildHookList(context);
        ResetUi();
    }
    void TearDown() override {
        ResetUi();
        UiServicesTest::TearDown();
    }
    // Plays the script on the options page; the dialog's answer.
    INT_PTR Play(const std::string& script) {
        ScriptFailure failure;
        EXPECT_TRUE(SetUiScript(script, &failure)) << failure.line << ": " << failure.message;
        const INT_PTR answer = ui::OpenPageSubDialog(context, kModalSubDialog, ui::kOptionIconPage, nullptr);
        EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
        return answer;
    }
    // The script step that clicks line n of the option list (duplex unit, bypass tray, finisher,
    // hard disk in the demo model's order).
    static std::string ClickOption(int line) {
        return "hold 2164 0 30 " + std::to_string(kFirstLineCentre + line * kLineHeight) + "\n";
    }
    std::uint64_t Option(FieldId field) { return GetItemOption(context, field); }

    static constexpr int kLineHeight = 16;
    static constexpr int kFirstLineCentre = 10;
};

// The finisher needs the duplex unit: installing it installs the unit, and removing the unit
// removes the finisher with it. Each click marks the option list's line as installed.
TEST_F(OptionIconPageTest, AFinisherInstalledByItsIconBringsTheDuplexUnitAndGoesWithIt) {
    SetItemOption(context, FieldId::vdmSourceOptionTypeDuplex, 0);
    SetItemOption(context, FieldId::vdmOutputOptionTypeFin2000, 0);
    SetItemOption(context, FieldId::vdmOutputOptionTypeOutside, 1);

    ASSERT_EQ(Play(ClickOption(2) + "ok\n"), IDOK);
    EXPECT_EQ(Option(FieldId::vdmOutputOptionTypeFin2000), 1u);
    EXPECT_EQ(Option(FieldId::vdmSourceOptionTypeDuplex), 1u);
    EXPECT_EQ(Option(FieldId::vdmOutputOptionTypeOutside), 0u);

    ResetUi();
    ASSERT_EQ(Play(ClickOption(0) + "ok\n"), IDOK);
    EXPECT_EQ(Option(FieldId::vdmSourceOptionTypeDuplex), 0u);
    EXPECT_EQ(Option(FieldId::vdmOutputOptionTypeFin2000), 0u);
}

// The bypass tray is listed while its option is installed: removing it drops the tray from the
// table at once and marks it unavailable; installing it lists it again.
TEST_F(OptionIconPageTest, TheBypassTrayFollowsItsOption) {
    SetItemOption(context, FieldId::vdmSourceOptionTypeManual, 1);
    const FieldId bypassAvailable = FieldIdAfter(FieldId::vdmTrayField0, 27);

    ASSERT_EQ(Play("show 2166\n" + ClickOption(1) + "show 2166\n" + ClickOption(1) + "show 2166\nok\n"),
              IDOK);
    ASSERT_EQ(UiScriptShown().size(), 3u);
    EXPECT_NE(UiScriptShown()[0].find("\"Bypass Tray\" 4]"), std::string::npos) << UiScriptShown()[0];
    EXPECT_EQ(UiScriptShown()[1].find("Bypass Tray"), std::string::npos) << UiScriptShown()[1];
    EXPECT_NE(UiScriptShown()[2].find("\"Bypass Tray\" 4]"), std::string::npos) << UiScriptShown()[2];
    EXPECT_EQ(Option(FieldId::vdmSourceOptionTypeManual), 1u);
    EXPECT_EQ(Option(bypassAvailable), 1u);

    ResetUi();
    ASSERT_EQ(Play(ClickOption(1) + "ok\n"), IDOK);
    EXPECT_EQ(Option(FieldId::vdmSourceOptionTypeManual), 0u);
    EXPECT_EQ(Option(bypassAvailable), 0u);
}

// The first tray is selected when the page opens and the editing controls show its settings;
// another tray chosen in the table takes the paper, orientation and lock the user then sets,
// and each tray keeps its own orientation when the user goes back and forth.
TEST_F(OptionIconPageTest, TheSelectedTraysPaperOrientationAndLockFollowTheControls) {
    const FieldId tray1Paper = FieldId::vdmTray1Paper;
    const FieldId tray2Paper = FieldIdAfter(FieldId::vdmTray1Paper, 1);
    const FieldId tray1Orient = FieldId::vdmTrayOrient0;
    const FieldId tray2Orient = FieldIdAfter(FieldId::vdmTrayOrient0, 1);
    const FieldId tray2Lock = FieldIdAfter(FieldId::vdmTrayLock0, 1);
    SetItemValue(context, tray1Paper, 9); // A4
    SetItemValue(context, tray2Paper, 8); // A3
    SetItemValue(context, tray1Orient, 1);
    SetItemValue(context, tray2Orient, 0);
    SetItemValue(context, tray2Lock, 0);

    ASSERT_EQ(Play("show 2166\nshow 2168\nshow 2175\nselect 2166 Tray 2\nshow 2168\nshow 2173\n"
                   "select 2168 Letter\ncheck 2175 on\ncheck 2551 on\nselect 2166 Tray 1\ncheck 2173 on\n"
                   "show 2166\nok\n"),
              IDOK);
    const std::vector<std::string> expected = {"selected \"Tray 1\"",   "selected \"A4\"",
                                               "\"Landscape\" checked", "selected \"A3\"",
                                               "\"Portrait\" checked",  "selected \"Tray 1\""};
    ASSERT_EQ(UiScriptShown().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NE(UiScriptShown()[i].find(expected[i]), std::string::npos) << UiScriptShown()[i];
    }
    EXPECT_EQ(GetItemValue(context, tray2Paper), 1u); // Letter
    EXPECT_EQ(GetItemValue(context, tray2Orient), 1u);
    EXPECT_EQ(GetItemValue(context, tray2Lock), 1u);
    EXPECT_EQ(GetItemValue(context, tray1Paper), 9u);
    EXPECT_EQ(GetItemValue(context, tray1Orient), 0u);
}

// Removing an option sets its first setting to 1 - its value: right for a switch, but a number
// (the memory size or type) would be left on a value of no option. Every entry whose settings are
// not switches sets them back with a switch-off list.
TEST_F(OptionIconPageTest, EveryOptionWhoseSettingIsANumberHasASwitchOffList) {
    int entries = 0;
    for (const ui::OptionIconEntry* entry = ui::GetOptionIconTable(0); entry->id != 0; ++entry, ++entries) {
        for (FieldId setting : {entry->settingA, entry->settingB}) {
            if (setting == kNoField) {
                continue;
            }
            const FieldDescriptor* field = FindField(context, setting);
            ASSERT_NE(field, nullptr) << entry->id;
            if (!IsBitType(FieldTypeCode(field))) {
                EXPECT_NE(entry->switchOff, nullptr) << "option " << entry->id;
            }
        }
        EXPECT_EQ(ui::FindOptionIcon(entry->id), entry);
    }
    EXPECT_EQ(entries, 28);
    EXPECT_EQ(ui::FindOptionIcon(0), nullptr);
}

// Each option reads as installed once its settings hold the values the table writes: the values
// are options of the settings, not stored values that would read back as another option.
TEST_F(OptionIconPageTest, EveryOptionReadsAsInstalledOnceItsSettingsAreWritten) {
    for (const ui::OptionIconEntry* entry = ui::GetOptionIconTable(0); entry->id != 0; ++entry) {
        SetItemOption(context, entry->settingA, static_cast<std::uint64_t>(entry->valueA));
        if (entry->settingB != kNoField) {
            SetItemOption(context, entry->settingB, static_cast<std::uint64_t>(entry->valueB));
        }
        EXPECT_TRUE(ui::IsOptionIconOn(context, *entry)) << "option " << entry->id;
    }
}

// The tray index of a paper source; a source the table does not hold is tray 0.
TEST(ChapterTrayCodeTest, SourcesMapToTheirTrayIndex) {
    const std::pair<std::uint32_t, std::int32_t> cases[] = {{2, 0},       {3, 1},       {4, 27},  {618, 27},
                                                            {13551, 286}, {13552, 299}, {999, 0}, {0, 0}};
    for (const auto& [source, tray] : cases) {
        EXPECT_EQ(LookupChapterTrayCode(source), tray) << source;
    }
}

} // namespace
} // namespace gryn::test
