// The user's colour profiles: the header check that takes only the printer's own RGB profiles, the
// profile file chosen in the add dialog (a damaged profile refused with its message), a full list
// refusing another profile, and the quality set numbers the user macro can name.
#include "ui_services_fixture.h"

#include "features/colour_quality/colour_profile_check.h"
#include "features/colour_quality/colour_quality_page.h"
#include "sheets/pages/sub_dialogs.h"
#include "settings/core/hook_list.h"
#include "settings/model/model_desc.h"
#include "settings/store/modules/module_color_profiles.h"
#include "platform/machine.h"
#include "ui/host.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace gryn::test {
namespace {

constexpr int kModalSubDialog = 4;
constexpr std::int16_t kAddProfilePage = 4011;
constexpr std::int16_t kProfileChoicePage = 4010;

std::string Utf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

class ColourProfileTest : public UiSettingsIniTest {
  protected:
    void SetUp() override {
        UiSettingsIniTest::SetUp();
        BuildHookList(context);
    }
    // The fixture profile copied into the printer's settings folder under the name; its path.
    std::u16string Place(const char* fixture, const std::u16string& name) {
        const std::u16string path = folder + u"\\" + name;
        std::filesystem::copy_file(std::string(GRYN_FIXTURE_DIR) + "/colour_profiles/" + fixture,
                                   machine::HostPath(path),
                                   std::filesystem::copy_options::overwrite_existing);
        return path;
    }
};

// The header must carry the printer's module and maker, the printer class, the RGB data colour
// space (bytes 16-19) and the profile signature; the connection space (bytes 20-23) is not
// checked, and a byte beyond a short header counts as 0.
TEST(ColourProfileHeader, EveryCheckedPlaceMustMatch) {
    std::array<std::uint8_t, 128> good{};
    std::memcpy(&good[4], "GRYN", 4);
    std::memcpy(&good[12], "prtr", 4);
    std::memcpy(&good[16], "RGB ", 4);
    std::memcpy(&good[20], "XYZ ", 4);
    std::memcpy(&good[36], "acsp", 4);
    std::memcpy(&good[48], "KSMO", 4);
    EXPECT_EQ(ui::CheckColorProfileBytes(good.data(), good.size()), 1);
    EXPECT_EQ(ui::CheckColorProfileBytes(good.data(), 52), 1);
    struct Case {
        std::size_t at;
        const char* bytes;
        int accepted;
    };
    for (const Case c : {Case{4, "ACME", 0}, Case{12, "mntr", 0}, Case{16, "CMYK", 0}, Case{20, "Lab ", 1},
                         Case{36, "ascp", 0}, Case{48, "ACME", 0}, Case{51, "\0", 0}}) {
        SCOPED_TRACE(c.at);
        auto bytes = good;
        std::memcpy(&bytes[c.at], c.bytes, std::max<std::size_t>(1, std::strlen(c.bytes)));
        EXPECT_EQ(ui::CheckColorProfileBytes(bytes.data(), bytes.size()), c.accepted);
    }
    EXPECT_EQ(ui::CheckColorProfileBytes(good.data(), 51), 0);
    EXPECT_EQ(ui::CheckColorProfileBytes(nullptr, 0), 0);
}

TEST_F(ColourProfileTest, TheFileCheckReadsTheHeaderThroughAWidePath) {
    const std::pair<std::u16string, int> cases[] = {
        {Place("office.vcm", u"office.vcm"), 1},
        {Place("office.vcm", u"\u8272\u5f69 profile.vcm"), 1},
        {Place("other_maker.vcm", u"other.vcm"), 0},
        {Place("short.vcm", u"short.vcm"), 0},
        {folder + u"\\missing.vcm", 0},
        {folder, 0},
        {u"", 0},
    };
    for (const auto& [path, accepted] : cases) {
        SCOPED_TRACE(Utf8(path));
        EXPECT_EQ(ui::CheckColorProfileHeader(path.c_str()), accepted);
    }
    EXPECT_EQ(ui::CheckColorProfileHeader(nullptr), 0);
}

// The add dialog's reference button opens the profile file dialog: the printer's profile is taken
// into the file edit; a damaged one is refused with its message and the dialog stays open.
TEST_F(ColourProfileTest, TheAddDialogTakesOnlyThePrintersProfiles) {
    const std::u16string good = Place("office.vcm", u"office.vcm");
    const std::u16string damaged = Place("other_maker.vcm", u"damaged.vcm");
    const std::string script = "type 2823 Office\nclick 2826\nfile " + Utf8(good) +
                               "\nshow 2825\nclick 2826\ntype 1152 " + Utf8(damaged) +
                               "\nok\nanswer ok\ncancel\nshow 2825\nok\n";
    ScriptFailure failure;
    ASSERT_TRUE(SetUiScript(script, &failure)) << failure.line << ": " << failure.message;
    EXPECT_EQ(ui::OpenPageSubDialog(context, kModalSubDialog, kAddProfilePage, nullptr), IDOK);
    EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
    std::string escaped;
    for (char c : Utf8(good)) {
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    const std::string shown = "2825: Edit \"" + escaped + "\"";
    EXPECT_EQ(UiScriptShown(), (std::vector<std::string>{shown, shown}));
    const std::vector<MessageBoxRecord> boxes = ui::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"The file is not a colour profile of this printer.");
}

TEST_F(ColourProfileTest, AFullProfileListTakesNoFurtherProfile) {
    ASSERT_EQ(SetCmmCount(context, GetCmmMax(context)), 1);
    EXPECT_EQ(ui::RunColorQualityUiCommand(context, kCommandCmmAdd, nullptr), 1);
    EXPECT_EQ(GetCmmCount(context), GetCmmMax(context));
    ASSERT_EQ(ui::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(ui::RecordedMessageBoxes()[0].text, u"No more colour profiles can be added.");
}

// The profile choice of the colour-matching dialog lists the model's own options by their texts
// and a row per user profile (item data 565 + n) while profiles are stored; an option value of 0
// ends the list.
TEST_F(ColourProfileTest, TheProfileChoiceListsTheStoredProfiles) {
    PageRecord* page = FindPageById(context, kProfileChoicePage);
    ASSERT_NE(page, nullptr);
    ControlRecord* choice = FindControlById(context, page, 2256);
    ASSERT_NE(choice, nullptr);
    // The choice shows the all-objects field once the dialog's controls are bound.
    ASSERT_EQ(ui::RunColorQualityUiCommand(context, 107, nullptr), 1);
    ASSERT_NE(choice->field, nullptr);
    const struct {
        std::vector<std::uint64_t> options;
        int stored;
        const char* lines;
    } cases[] = {
        {{145, 565, 566, 567, 146}, 2, "[\"Hard Disk\" data 145, \"\" data 565, \"\" data 566]"},
        {{145, 565, 0, 146}, 3, "[\"Hard Disk\" data 145, \"\" data 565]"},
        {{565, 146}, 0, "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        ResetUi();
        // The choice's model entry with the case's options.
        std::vector<UiOption> options(c.options.size());
        for (std::size_t i = 0; i < options.size(); ++i) {
            options[i].value = c.options[i];
            options[i].next = i + 1 < options.size() ? &options[i + 1] : nullptr;
        }
        UiEntry entry{};
        entry.options = options.data();
        entry.typeWord = 1;
        UiEntry* kept = choice->node;
        choice->node = &entry;
        ASSERT_EQ(SetCmmCount(context, c.stored), 1);
        ScriptFailure failure;
        ASSERT_TRUE(SetUiScript("show 2256\ncancel\n", &failure));
        ui::OpenPageSubDialog(context, kModalSubDialog, kProfileChoicePage, nullptr);
        choice->node = kept;
        EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
        ASSERT_EQ(UiScriptShown().size(), 1u);
        EXPECT_NE(UiScriptShown()[0].find(std::string("lines ") + c.lines), std::string::npos)
            << UiScriptShown()[0];
    }
}

TEST(ColourQualitySets, OnlyMacros32To39NameASet) {
    for (const auto& [macro, set] : {std::pair{0, -1}, {31, -1}, {32, 0}, {39, 7}, {40, -1}, {135, -1}}) {
        SCOPED_TRACE(macro);
        EXPECT_EQ(ui::QualitySetOfMacro(static_cast<std::uint64_t>(macro)), set);
    }
}

} // namespace
} // namespace gryn::test
