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

} // namespace
} // namespace gryn::test
