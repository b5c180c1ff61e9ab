// The user-size dialog played by a user: a size typed in millimetres is kept in its entry, stored
// in the printer's settings INI and read back in inches; a length beyond the model's limits is
// put back at the limit; another entry chosen keeps each size apart; and the module's commands.
#include "ui_services_fixture.h"

#include "features/custom_paper/custom_paper_page.h"
#include "sheets/pages/sub_dialogs.h"
#include "settings/core/hook_list.h"
#include "settings/core/public/display_units.h"
#include "settings/core/public/fields.h"
#include "settings/core/user_size_records.h"
#include "settings/engine/engine.h"
#include "settings/engine/ui.h"
#include "settings/store/modules/module_custom_paper.h"
#include "settings/store/public/named_lists.h"
#include "ui/host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace gryn::test {
namespace {

constexpr std::int16_t kUserSizePage = 1017;
constexpr int kModalSubDialog = 4;

class CustomPaperPageTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        ui::InstallUiFeatureModules();
        BuildHookList(context);
        ResetUi();
        // The printer's data folder, which holds its settings INI, as the install leaves it.
        ini = ContextIniPath(context);
        folder = ini.substr(0, ini.rfind(u'\\'));
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    void TearDown() override {
        ResetUi();
        InstallCustomPaperModule();
        UiServicesTest::TearDown();
    }
    // Plays the script on the user-size dialog; the dialog's answer.
    INT_PTR Play(const std::string& script) {
        ScriptFailure failure;
        EXPECT_TRUE(SetUiScript(script, &failure)) << failure.line << ": " << failure.message;
        const INT_PTR answer = ui::OpenPageSubDialog(context, kModalSubDialog, kUserSizePage, nullptr);
        EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
        return answer;
    }
    std::pair<std::int32_t, std::int32_t> Extent(int n) {
        std::int32_t width = -1;
        std::int32_t length = -1;
        EXPECT_EQ(UserSizeExtent(context, n, &width, &length), 1);
        return {width, length};
    }
    std::int32_t Dots(std::int32_t tenthsOfMillimetre) {
        return FromDisplayUnit(context, kNoField, tenthsOfMillimetre);
    }

    std::u16string ini;
    std::u16string folder;
};

// A length typed in millimetres is kept in the entry the list shows, and the dialog in inches
// reads it back as 0.01 inch.
TEST_F(CustomPaperPageTest, ALengthTypedInMillimetresReadsBackInInches) {
    ASSERT_EQ(Play("dialog 1017\ntype 2220 150.0\nshow 2220\nok\n"), IDOK);
    EXPECT_EQ(UiScriptShown(), (std::vector<std::string>{"2220: Edit \"150.0\""}));
    EXPECT_EQ(Extent(0).second, Dots(1500));
    EXPECT_EQ(ui::CurrentUserSizeEntry(context), 0);

    ResetUi();
    ASSERT_EQ(SetItemOption(context, FieldId::vdmDspUnit, 1), 1);
    Play("dialog 1017\nshow 2392\ncancel\n");
    EXPECT_EQ(UiScriptShown(), (std::vector<std::string>{"2392: Edit \"5.91\""}));
}

// OK keeps the sizes in the printer's settings INI: the dialog cancelled afterwards reads them
// back from there.
TEST_F(CustomPaperPageTest, TheSizesOfOkAreReadBackByALaterCancel) {
    ASSERT_EQ(Play("dialog 1017\ntype 2224 100.0\ntype 2220 150.0\nok\n"), IDOK);
    EXPECT_EQ(Extent(0), std::make_pair(Dots(1000), Dots(1500)));

    ResetUi();
    ASSERT_EQ(Play("dialog 1017\ncancel\n"), IDCANCEL);
    EXPECT_EQ(Extent(0), std::make_pair(Dots(1000), Dots(1500)));
}

// The sizes are the printer's own: OK writes them into the printer's settings INI, and the model
// INI beside the driver (the install defaults, which a plain user cannot write) stays as it was.
TEST_F(CustomPaperPageTest, TheSizesGoIntoThePrintersSettingsIniNotTheModelIni) {
    const std::u16string modelIni = machine.DriverFolder() + u"PRNDV172.ini";
    const std::string modelBefore = FileBytes(modelIni);
    ASSERT_NE(modelBefore, "<missing>");
    ASSERT_EQ(Play("dialog 1017\ntype 2220 150.0\nok\n"), IDOK);
    const std::u16string section = u"FreeSize0" + std::u16string(ContextLanguageCode(context));
    const std::string length = std::to_string(Dots(1500));
    EXPECT_EQ(Ini(ini, section, u"wdmFreeSizeLength"), std::u16string(length.begin(), length.end()));
    EXPECT_EQ(FileBytes(modelIni), modelBefore);
}

// Sizes that cannot be stored (the settings INI's folder is gone) are not taken as stored: OK
// tells the user and the dialog stays; Cancel then gives back the stored sizes.
TEST_F(CustomPaperPageTest, OkThatCannotStoreTheSizesSaysSoAndStays) {
    ASSERT_TRUE(RemoveDirectoryW(folder.c_str()));
    ASSERT_EQ(Play("dialog 1017\ntype 2220 150.0\nok\nanswer ok\ncancel\n"), IDCANCEL);
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_FALSE(FileExists(ini));
    EXPECT_NE(Extent(0).second, Dots(1500));
}

// Cancel gives back every entry as it was before the dialog, also after a length typed below
// the model's limit.
TEST_F(CustomPaperPageTest, CancelGivesBackTheEntriesAfterARefusedLength) {
    ASSERT_EQ(Play("dialog 1017\ntype 2224 100.0\ntype 2220 150.0\nok\n"), IDOK);
    const auto before = Extent(0);
    ResetUi();
    ASSERT_EQ(SetItemOption(context, FieldId::vdmDspUnit, 1), 1);
    ASSERT_EQ(Play("dialog 1017\ntype 2392 0.10\ncancel\n"), IDCANCEL);
    EXPECT_EQ(Extent(0), before);
}

// Commands 200 and 201 bind the custom size dialog's controls to the paper's or the print size's
// fields.
TEST_F(CustomPaperPageTest, TheSizeCommandsBindTheDialogToThePaperOrThePrintSize) {
    PageRecord* page = FindPageById(context, 1041);
    ASSERT_NE(page, nullptr);
    const struct {
        std::int16_t control;
        FieldId paper;
        FieldId print;
    } rows[] = {
        {2682, FieldId::vdmPaperFreeSizeLength, FieldId::vdmPrintFreeSizeLength},
        {2689, FieldId::vdmPaperFreeSizeWidth, FieldId::vdmPrintFreeSizeWidth},
        {2697, FieldId::vdmPaperFreeSizeTray, FieldId::vdmPrintFreeSizeTray},
        {2701, FieldId::vdmPaperFreeSizeOrient, FieldId::vdmPrintFreeSizeOrient},
    };
    for (const std::uint16_t command : {201, 200, 201}) {
        EXPECT_EQ(ui::RunCustomPaperUiCommand(context, command, nullptr), 1);
        for (const auto& row : rows) {
            ControlRecord* control = FindControlById(context, page, row.control);
            ASSERT_NE(control, nullptr) << row.control;
            ASSERT_NE(control->field, nullptr) << row.control;
            EXPECT_EQ(DescriptorFieldId(control->field), command == 200 ? row.paper : row.print)
                << command << " " << row.control;
        }
    }
    EXPECT_EQ(ui::RunCustomPaperUiCommand(context, 206, nullptr), 0);
}

// Command 202 makes the length the longer side of the edited user size (written back into its
// entry), of the custom paper and print sizes, and of the inch size while one is entered in inches.
TEST_F(CustomPaperPageTest, TheLengthCommandMakesTheLengthTheLongerSide) {
    const struct {
        FieldId length;
        FieldId width;
    } pairs[] = {{FieldId::wdmFreeSizeLength, FieldId::wdmFreeSizeWidth},
                 {FieldId::vdmPaperFreeSizeLength, FieldId::vdmPaperFreeSizeWidth},
                 {FieldId::vdmPrintFreeSizeLength, FieldId::vdmPrintFreeSizeWidth},
                 {FieldId::vdmPaperINCHLength, FieldId::vdmPaperINCHWidth}};
    for (const bool inches : {false, true}) {
        SCOPED_TRACE(inches);
        ASSERT_EQ(SetItemValue(context, FieldId::vdmDspUnit, inches ? 1 : 0), 1);
        ASSERT_EQ(SetItemValue(context, FieldId::dmPaperSize, 256), 1);
        ASSERT_EQ(SetItemValue(context, FieldId::wdmInputFreeSizeType, 1), 1);
        for (std::uint64_t i = 0; i < std::size(pairs); ++i) {
            ASSERT_EQ(SetItemOption(context, pairs[i].length, 3000 + i), 1);
            ASSERT_EQ(SetItemOption(context, pairs[i].width, 5000 + i), 1);
        }
        EXPECT_EQ(ui::RunCustomPaperUiCommand(context, 202, nullptr), 1);
        for (std::uint64_t i = 0; i < std::size(pairs); ++i) {
            const bool exchanged = i < 3 || inches;
            EXPECT_EQ(GetItemOption(context, pairs[i].length), exchanged ? 5000 + i : 3000 + i) << i;
            EXPECT_EQ(GetItemOption(context, pairs[i].width), exchanged ? 3000 + i : 5000 + i) << i;
        }
        EXPECT_EQ(Extent(ui::CurrentUserSizeEntry(context)), std::make_pair(3000, 5000));
        // Once the length is the longer side nothing changes.
        EXPECT_EQ(ui::RunCustomPaperUiCommand(context, 202, nullptr), 1);
        EXPECT_EQ(GetItemOption(context, FieldId::vdmPaperFreeSizeLength), 5001u);
    }
}

// OK of the display-unit dialog turns the custom paper size entered in millimetres into inches
// when the unit becomes inches, and back when it becomes millimetres again: within a display step.
TEST_F(CustomPaperPageTest, TheUnitDialogConvertsTheCustomSizeBothWays) {
    PageRecord* unitPage = FindPageById(context, 1013);
    ASSERT_NE(unitPage, nullptr);
    const auto ok = [&](std::uint64_t unit) {
        ASSERT_EQ(SetItemValue(context, FieldId::vdmDspUnit, unit), 1);
        ui::HandleCustomPaperPageMessage(context, unitPage, nullptr, WM_COMMAND, IDOK, 0, nullptr);
        EXPECT_EQ(GetItemValue(context, FieldId::wdmDspUnit), unit);
    };
    ASSERT_EQ(SetItemValue(context, FieldId::wdmDspUnit, 0), 1);
    ASSERT_EQ(SetItemValue(context, FieldId::dmPaperSize, 256), 1);
    ASSERT_EQ(SetItemValue(context, FieldId::wdmInputFreeSizeType, 1), 1);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmPaperFreeSizeLength, static_cast<std::uint64_t>(Dots(1500))),
              1);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmPaperFreeSizeWidth, static_cast<std::uint64_t>(Dots(1000))),
              1);
    ok(1);
    // 150.0 mm is 5.905 inches, 100.0 mm 3.937: whole hundredths, cut.
    EXPECT_EQ(GetItemValue(context, FieldId::vdmPaperINCHLength), 590u);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmPaperINCHWidth), 393u);
    // The same unit again converts nothing.
    SetItemValue(context, FieldId::vdmPaperINCHLength, 600);
    ok(1);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmPaperINCHLength), 600u);
    SetItemValue(context, FieldId::vdmPaperINCHLength, 590);
    ok(0);
    // Back within one display step of 0.01 inch (12 dots at 1200 dpi).
    for (const auto& [field, tenths] : {std::pair{FieldId::vdmPaperFreeSizeLength, 1500},
                                        std::pair{FieldId::vdmPaperFreeSizeWidth, 1000}}) {
        const auto back = static_cast<std::int64_t>(GetItemValue(context, field));
        EXPECT_LE(std::abs(back - Dots(tenths)), 12) << back;
    }
}

} // namespace
} // namespace gryn::test
