// The driver API's helpers over the demo printer: the writable-path proof, the option
// enumerations, the alert test of a value, the items on the sheets, the load-share modes and the
// installed-font test.
#include "api_fixture.h"
#include "devmode_calls.h"

#include "platform/winbase.h"
#include "settings/core/public/fields.h"

#include <array>
#include <filesystem>
#include <string>

namespace gryn::test {
namespace {

using namespace gryn::api;

class ApiHelpersTest : public ApiTest {
  protected:
    // The Windows path of a name in the driver folder, as 8-bit text.
    std::string InDriverFolder(const std::string& name) const { return Utf8(machine.DriverFolder()) + name; }
    bool Exists(const std::string& windowsPath) const {
        std::u16string wide(windowsPath.begin(), windowsPath.end());
        return std::filesystem::exists(machine.Host(wide));
    }
    SettingsContext* OpenContext() {
        const DrvHandle handle = EnableAt(u"16");
        return handle ? FindHandle(handle)->context : nullptr;
    }
};

TEST_F(ApiHelpersTest, ProveWritablePathLeavesNothingBehind) {
    struct Case {
        const char* name;
        std::string path;
        int answer;
    };
    const Case cases[] = {
        {"file in an existing folder", InDriverFolder("probe.tmp"), 1},
        {"file in a missing folder", InDriverFolder("newdir\\probe.tmp"), 1},
        {"file two missing folders down", InDriverFolder("new1\\new2\\probe.tmp"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<char, MAX_PATH> full{};
        EXPECT_EQ(ProveWritablePath(c.path.c_str(), full.data()), c.answer);
        EXPECT_FALSE(Exists(c.path));
        EXPECT_FALSE(Exists(InDriverFolder("newdir")));
        EXPECT_FALSE(Exists(InDriverFolder("new1")));
        if (c.answer == 1) {
            EXPECT_EQ(std::string(full.data()), c.path);
        }
    }
    // A file that is there already stays, and so does a folder that was there.
    const std::string kept = InDriverFolder("kept.txt");
    std::u16string wideKept(kept.begin(), kept.end());
    const HANDLE file =
        CreateFileW(wideKept.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(ProveWritablePath(kept.c_str(), nullptr), 1);
    EXPECT_TRUE(Exists(kept));
    EXPECT_TRUE(Exists(Utf8(machine.DriverFolder())));
    EXPECT_EQ(ProveWritablePath(nullptr, nullptr), 0);
    EXPECT_EQ(ProveWritablePath("", nullptr), 0);
    std::array<WCHAR, MAX_PATH> copy{};
    EXPECT_EQ(ProveWritablePathW(u"C:\\x", copy.data()), 1);
    EXPECT_EQ(std::u16string(copy.data()), u"C:\\x");
    EXPECT_EQ(ProveWritablePathW(nullptr, copy.data()), 0);
}

TEST_F(ApiHelpersTest, OptionEnumerationsFollowTheNode) {
    SettingsContext* context = OpenContext();
    ASSERT_NE(context, nullptr);
    // dmOrientation: a single-choice node whose options stand for its values.
    std::array<std::uint32_t, 64> values{};
    const std::int32_t count = CountFieldOptions(context, values.data(), FieldId::dmOrientation);
    ASSERT_GT(count, 0);
    std::array<std::uint16_t, 64> ids{};
    EXPECT_EQ(ListOptionIds(context, ids.data(), FieldId::dmOrientation), count);
    EXPECT_EQ(ListOptionIdsEx(context, nullptr, FieldId::dmOrientation, 1), count);
    for (std::int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ids[static_cast<std::size_t>(i)], values[static_cast<std::size_t>(i)] & 0xFFFF);
        // The option of a value and the value of that option agree.
        const std::uint16_t option =
            OptionForValue(context, FieldId::dmOrientation, values[static_cast<std::size_t>(i)]);
        EXPECT_NE(option, 0);
    }
    std::array<WCHAR, 64 * 32> names{};
    EXPECT_EQ(ListOptionNames(context, names.data(), 32, FieldId::dmOrientation), count);
    EXPECT_EQ(OptionForValue(context, FieldId::dmOrientation, 0xFFFF), 0);
    // Items without a single-choice node answer -1 (0 for the option of a value).
    for (const FieldId item : {FieldId::dmCopies, FieldId::wdmCtrlWorkPrompt}) {
        SCOPED_TRACE(FieldNumber(item));
        EXPECT_EQ(CountFieldOptions(context, values.data(), item), -1);
        EXPECT_EQ(ListOptionIds(context, ids.data(), item), -1);
        EXPECT_EQ(ListOptionNames(context, names.data(), 32, item), -1);
        EXPECT_EQ(OptionForValue(context, item, 1), 0);
    }
    EXPECT_EQ(CountFieldOptions(nullptr, values.data(), FieldId::dmOrientation), -1);
}

TEST_F(ApiHelpersTest, ValueRaisesAlertPutsTheTrialValueBack) {
    SettingsContext* context = OpenContext();
    ASSERT_NE(context, nullptr);
    const std::uint64_t copies = GetItemValue(context, FieldId::dmCopies);
    for (const std::uint16_t stringId : {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{0xFFFF}}) {
        SCOPED_TRACE(stringId);
        const int answer = ValueRaisesAlert(context, FieldId::dmCopies, stringId, 999, 1);
        EXPECT_TRUE(answer == 0 || answer == 1);
        EXPECT_EQ(GetItemValue(context, FieldId::dmCopies), copies);
    }
    EXPECT_EQ(ValueRaisesAlert(context, FieldId::dmCopies, 0xFFFF, 999, 1), 0);
    EXPECT_EQ(ValueRaisesAlert(nullptr, FieldId::dmCopies, 0, 1, 1), 0);
}

TEST_F(ApiHelpersTest, ItemsOnTheSheetsCountForAContextWithoutPages) {
    SettingsContext* context = OpenContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(ContextPageCount(context), 0);
    // Copies are shown on a sheet; a work field that no control shows is on no page.
    EXPECT_EQ(IsItemOnSomePage(context, FieldId::dmCopies), 1);
    EXPECT_EQ(IsItemOnSomePage(context, FieldId::wdmCtrlWorkPrompt), 0);
    EXPECT_EQ(MarkLoadShareModes(context), 6);
    EXPECT_EQ(MarkLoadShareModes(nullptr), 6);
}

// The machine's Fonts folder holds the DejaVu and VL Gothic families (the demo machine's fonts).
TEST_F(ApiHelpersTest, IsFontInstalledTakesATrueTypeFamilyOfExactlyTheName) {
    SettingsContext* context = OpenContext();
    ASSERT_NE(context, nullptr);
    struct Case {
        const char* name;
        int installed;
    };
    const Case cases[] = {
        {"DejaVu Sans", 1},
        {"DejaVu Sans Mono", 1},
        {"VL Gothic", 1},
        {"dejavu sans", 0},  // compared with case
        {"DejaVu", 0},       // a part of a family's name
        {"DejaVu Sans ", 0}, // a blank more
        {"@VL Gothic", 0},   // no vertical family
        {"Arial", 0},
        {"", 0},
        {nullptr, 0},
        // Longer than a face name holds: cut, it would be a family's name.
        {"DejaVu Sans Mono and more than thirty-one", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsFontInstalled(context, c.name), c.installed) << (c.name ? c.name : "(null)");
    }
}

// The enumeration's callback counts TrueType families only, never vertical ones, and stops at the
// first family of the name.
TEST_F(ApiHelpersTest, MatchFontFamilyStopsAtTheFirstTrueTypeFamilyOfTheName) {
    struct Case {
        const char16_t* face;
        DWORD type;
        int answer;
        bool found;
    };
    const Case cases[] = {
        {u"Face", TRUETYPE_FONTTYPE, 0, true},       {u"Face", 0, 1, false}, // CFF outlines
        {u"Face", DEVICE_FONTTYPE, 1, false},                                // a device font
        {u"@Face", TRUETYPE_FONTTYPE, 1, false},                             // vertical writing
        {u"FACE", TRUETYPE_FONTTYPE, 1, false},                              // another case
        {u"Face Bold", TRUETYPE_FONTTYPE, 1, false},
    };
    for (const Case& c : cases) {
        LOGFONTW font{};
        std::u16string face(c.face);
        std::copy(face.begin(), face.end(), font.lfFaceName);
        TEXTMETRICW metrics{};
        const std::u16string wanted = c.face[0] == u'@' ? u"@Face" : u"Face";
        FontMatch match{wanted.c_str(), false};
        EXPECT_EQ(MatchFontFamily(&font, &metrics, c.type, reinterpret_cast<LPARAM>(&match)), c.answer)
            << Utf8(c.face);
        EXPECT_EQ(match.found, c.found) << Utf8(c.face);
    }
}

} // namespace
} // namespace gryn::test
