// The user quality sets of the print-quality page played by a user: a set chosen in the list or
// switched on brings its settings, the save button stores the settings as the set the save dialog
// names, and the module's commands that follow the user macro, read a set's name and save it.
#include "ui_services_fixture.h"

#include "features/colour_quality/colour_quality_page.h"
#include "lists/named_lists_ui.h"
#include "lists/settings_files_ui.h"
#include "sheets/pages/sub_dialogs.h"
#include "settings/core/hook_list.h"
#include "settings/core/public/fields.h"
#include "settings/engine/ui.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <iterator>
#include <string>
#include <vector>

namespace gryn::test {
namespace {

using gryn::ui::RunColorQualityUiCommand;

constexpr std::int16_t kPrintQualityPage = 1006;
constexpr int kModalSubDialog = 4;

class QualityPageTest : public UiSettingsIniTest {
  protected:
    // A data file of its own name: the process keeps each compiled model under its data file's path.
    QualityPageTest()
        : UiSettingsIniTest(TestPrinter{.dataFile = u"VQUALTY1.GRD",
                                        .modelAppendix = ReadModelFixture("quality_sets.grd")}) {}

    void SetUp() override {
        UiSettingsIniTest::SetUp();
        BuildHookList(context);
    }
    static std::u16string Number(int n) { return std::u16string(1, static_cast<char16_t>(u'0' + n)); }
    // Sets 0 to count - 1 stored, set n named "Set n" with a brightness of 10 * (n + 1); the
    // settings then back at brightness 0 with no set in use.
    void StoreSets(int count) {
        for (int n = 0; n < count; ++n) {
            SetKey(u"QualityList" + Number(n), folder + u"\\q" + Number(n) + u".vst");
            ASSERT_NE(SetFieldText(context, FieldId::wdmUserSetName, (u"Set " + Number(n)).c_str()), nullptr);
            ASSERT_EQ(SetItemValue(context, FieldId::vdmBrightness, 10u * (n + 1)), 1);
            ASSERT_EQ(SaveQualitySetByIndex(context, n), 1);
            // The set's name as the user's companion of its file keeps it.
            WCHAR copy[260] = {};
            ASSERT_EQ(VsrPathOf(copy, (folder + u"\\q" + Number(n) + u".vst").c_str(), 260, context), 1);
            std::u16string companion(copy);
            companion.replace(companion.size() - 3, 3, u"vsq");
            ASSERT_TRUE(WritePrivateProfileStringW(std::u16string(ContextLanguageCode(context)).c_str(),
                                                   u"qualityname", (u"Set " + Number(n)).c_str(),
                                                   companion.c_str()));
        }
        SetKey(u"QualityCount", Number(count));
        SetItemValue(context, FieldId::vdmBrightness, 0);
        SetItemValue(context, FieldId::vdmUseUserMacro, 0);
    }
    INT_PTR Play(const std::string& script) {
        ScriptFailure failure;
        EXPECT_TRUE(SetUiScript(script, &failure)) << failure.line << ": " << failure.message;
        const INT_PTR answer = ui::OpenPageSubDialog(context, kModalSubDialog, kPrintQualityPage, nullptr);
        EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
        return answer;
    }
    std::u16string Text(FieldId id) {
        WCHAR text[128] = {};
        GetFieldText(context, id, text, std::size(text));
        return text;
    }
};

// The user's click on a row of the quality-set list while the page is up (the list is owner-drawn
// and holds no texts to choose by, and shows little more than one row): the list selects the row
// and tells the page. Armed before the dialog opens, it happens at the script's next wait.
struct PendingRow {
    SettingsContext* context = nullptr;
    int row = -1;
    UINT_PTR timer = 0;
};
PendingRow g_pendingRow;
void ClickPendingRow(HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(nullptr, g_pendingRow.timer);
    SettingsContext* context = std::exchange(g_pendingRow.context, nullptr);
    PageRecord* page = context ? FindPageById(context, kPrintQualityPage) : nullptr;
    ControlRecord* list = page ? FindControlById(context, page, 2134) : nullptr;
    if (!list || !list->window) {
        return;
    }
    SendMessageW(list->window, LB_SETCURSEL, static_cast<WPARAM>(g_pendingRow.row), 0);
    SendMessageW(GetParent(list->window), WM_COMMAND, MAKEWPARAM(2134, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list->window));
}
void ArmRowClick(SettingsContext* context, int row) {
    g_pendingRow = PendingRow{context, row, SetTimer(nullptr, 0, 10, ClickPendingRow)};
}

// Switched on, the set the list shows is loaded; a set chosen in the list is loaded and becomes
// the user macro; switched off, the settings stay and the set is no longer in use. A row whose set
// is not stored changes no setting.
TEST_F(QualityPageTest, TheListAndTheCheckBoxBringTheChosenSet) {
    const struct {
        int row; // the row clicked at the first wait, -1 for none
        std::string script;
        std::uint64_t brightness;
        std::uint64_t inUse;
        std::uint64_t macro; // 0: not looked at
    } cases[] = {
        {-1, "check 2133 on\n", 10, 1, 32},
        {2, "wait 50\n", 30, 0, 34},
        {1, "wait 50\ncheck 2133 on\ncheck 2133 off\n", 20, 0, 0},
        {5, "wait 50\n", 0, 0, 37},
    };
    StoreSets(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ResetUi();
        SetItemValue(context, FieldId::vdmBrightness, 0);
        SetItemValue(context, FieldId::vdmUseUserMacro, 0);
        SetItemOption(context, FieldId::vdmUserPrintMacro, 135);
        if (c.row >= 0) {
            ArmRowClick(context, c.row);
        }
        ASSERT_EQ(Play(c.script + "show 2134\nok\n"), IDOK);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmBrightness), c.brightness);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmUseUserMacro), c.inUse);
        ASSERT_EQ(UiScriptShown().size(), 1u);
        if (c.macro == 0) {
            continue;
        }
        EXPECT_EQ(GetItemValue(context, FieldId::vdmUserPrintMacro), c.macro);
        EXPECT_NE(UiScriptShown()[0].find("selected \"\" data " + std::to_string(c.macro - 32 + 135)),
                  std::string::npos)
            << UiScriptShown()[0];
    }
}

// The save button brings the chosen set and opens the save dialog over it: OK stores the settings
// under the name as the set the dialog names, and the list then shows that set; Cancel stores
// nothing and the list keeps the chosen set.
TEST_F(QualityPageTest, TheSaveButtonStoresTheSetTheSaveDialogNames) {
    const struct {
        const char* close;
        const char16_t* name2;
        std::uint64_t brightness2;
        std::uint64_t listed;
    } cases[] = {{"ok", u"Copied", 20, 137}, {"cancel", u"Set 2", 30, 136}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.close);
        ResetUi();
        StoreSets(3);
        // The save dialog offers set 2.
        ASSERT_EQ(SetItemOption(context, FieldId::wdmUserSetType, 6139), 1);
        ASSERT_EQ(GetItemOption(context, FieldId::wdmUserSetType), 6139u);
        ArmRowClick(context, 1);
        ASSERT_EQ(Play(std::string("wait 50\nclick 2136\ndialog 1033\nshow 2455\ntype 2455 Copied\n") +
                       c.close + "\nshow 2134\nok\n"),
                  IDOK);
        ASSERT_EQ(UiScriptShown().size(), 2u);
        EXPECT_EQ(UiScriptShown()[0], "2455: Edit \"Set 1\"");
        EXPECT_NE(UiScriptShown()[1].find("selected \"\" data " + std::to_string(c.listed)),
                  std::string::npos)
            << UiScriptShown()[1];
        if (std::string(c.close) == "ok") {
            EXPECT_EQ(GetItemOption(context, FieldId::vdmUserPrintMacro), c.listed);
        }
        EXPECT_EQ(Key(u"QualityList2Name"), c.name2);
        EXPECT_EQ(Key(u"QualityList1Name"), u"Set 1");
        PushUndo(context);
        ASSERT_EQ(LoadQualitySetOfList(context, 2), 1);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmBrightness), c.brightness2);
        PopUndo(context, 1);
    }
}

// Commands 311 and 325 work on the set of the user macro only while a set is in use: 311 reads
// its name, 325 stores the settings as that set.
TEST_F(QualityPageTest, TheNameAndWriteCommandsWorkOnTheSetInUse) {
    StoreSets(3);
    const struct {
        std::uint64_t inUse;
        std::uint64_t option;
        const char16_t* name;
        std::uint64_t stored2;
    } cases[] = {{1, 137, u"Set 2", 55}, {0, 137, u"Typed", 30}, {1, 136, u"Set 1", 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option + 10 * c.inUse);
        StoreSets(3);
        ASSERT_EQ(SetItemValue(context, FieldId::vdmUseUserMacro, c.inUse), 1);
        ASSERT_EQ(SetItemOption(context, FieldId::vdmUserPrintMacro, c.option), 1);
        ASSERT_NE(SetFieldText(context, FieldId::wdmUserSetName, u"Typed"), nullptr);
        EXPECT_EQ(RunColorQualityUiCommand(context, 311, nullptr), 1);
        EXPECT_EQ(Text(FieldId::wdmUserSetName), c.name);

        SetItemValue(context, FieldId::vdmBrightness, 55);
        EXPECT_EQ(RunColorQualityUiCommand(context, 325, nullptr), 1);
        PushUndo(context);
        ASSERT_EQ(LoadQualitySetOfList(context, 2), 1);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmBrightness), c.stored2);
        PopUndo(context, 1);
    }
}

// Command 310 while the print-quality page is up: the list shows the set of the user macro, and
// the set is loaded while one is in use. With the page not shown nothing changes.
SettingsContext* g_commandContext = nullptr;
UINT_PTR g_commandTimer = 0;
void ChooseSetTwoByCommand(HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(nullptr, g_commandTimer);
    if (SettingsContext* context = std::exchange(g_commandContext, nullptr)) {
        SetItemValue(context, FieldId::vdmUseUserMacro, 1);
        SetItemOption(context, FieldId::vdmUserPrintMacro, 137);
        RunColorQualityUiCommand(context, 310, nullptr);
    }
}

TEST_F(QualityPageTest, TheListFollowsTheUserMacroOnItsPage) {
    StoreSets(3);
    g_commandContext = context;
    g_commandTimer = SetTimer(nullptr, 0, 10, ChooseSetTwoByCommand);
    ASSERT_NE(g_commandTimer, 0u);
    ASSERT_EQ(Play("wait 50\nshow 2134\nok\n"), IDOK);
    EXPECT_EQ(g_commandContext, nullptr);
    ASSERT_EQ(UiScriptShown().size(), 1u);
    EXPECT_NE(UiScriptShown()[0].find("selected \"\" data 137"), std::string::npos) << UiScriptShown()[0];
    EXPECT_EQ(GetItemValue(context, FieldId::vdmBrightness), 30u);

    // Another page up (or none): the command leaves the settings.
    SetItemValue(context, FieldId::vdmBrightness, 0);
    EXPECT_EQ(RunColorQualityUiCommand(context, 310, nullptr), 1);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmBrightness), 0u);
}

} // namespace
} // namespace gryn::test
