// The user paper sizes in their sections of the settings INI: all ten loaded into the work area's
// records once per context, and one size loaded and saved through its section.
#include "settings/store/named_lists/named_lists.h"

#include "named_lists_fixture.h"

#include "settings/core/resource_strings.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using gryn::test::NamedListTest;

std::string Ansi(const char* text) {
    return std::string(text, strnlen(text, 64));
}

// The decorated resource text of the id, cut to units characters.
std::string Utf8Resource(SettingsContext* c, std::uint32_t id, std::size_t units) {
    WCHAR text[300] = {};
    ResLoadString(c, id, text, 300, 1);
    return gryn::test::Utf8(std::u16string(text).substr(0, units));
}

std::u16string Digit(int n) {
    return std::u16string(1, static_cast<char16_t>(u'0' + n));
}

class UserSizesTest : public NamedListTest {
  protected:
    // The settings INI holds the section of every user size n with a size derived from n, written
    // from the edited size's fields (which are emptied again).
    void WriteSizeSections() {
        for (int n = 0; n < 10; ++n) {
            ASSERT_NE(SetFieldText(context, FieldId::wdmFreeSizeName, (u"Size " + Digit(n)).c_str()),
                      nullptr);
            SetItemValue(context, FieldId::wdmFreeSizeWidth, 1000 * (n + 1));
            SetItemValue(context, FieldId::wdmFreeSizeLength, 2000 * (n + 1));
            SetItemValue(context, FieldId::wdmFreeSizeTray, n);
            SetItemValue(context, FieldId::wdmFreeSizeOrient, n % 2);
            ASSERT_EQ(SaveListSection(context, (u"FreeSize" + Digit(n) + u"us").c_str(), kListModeUserSize),
                      1);
        }
        for (std::uint16_t id = FieldNumber(FieldId::wdmFreeSizeName);
             id <= FieldNumber(FieldId::wdmFreeSizeOrient); ++id) {
            SetItemValue(context, FieldIdOf(id), 0);
        }
    }
};

TEST_F(UserSizesTest, AllSizesAreLoadedOncePerContext) {
    WriteSizeSections();
    SetItemValue(context, FieldId::wdmFreeSizeWidth, 77);
    EXPECT_EQ(LoadAllUserSizes(context), 1);
    for (int n = 0; n < 10; ++n) {
        SCOPED_TRACE(n);
        FreeSizeRecord record{};
        ASSERT_EQ(GetUserSizeRecord(context, n, &record), 1);
        EXPECT_EQ(Ansi(record.name), "Size " + std::to_string(n));
        EXPECT_EQ(record.width, 1000 * (n + 1));
        EXPECT_EQ(record.length, 2000 * (n + 1));
        EXPECT_EQ(record.tray, n);
        EXPECT_EQ(record.orientation, n % 2);
        EXPECT_EQ(Ansi(record.displayName), Utf8Resource(context, 109 + n, 63));
        EXPECT_EQ(Ansi(record.secondDisplayName), Ansi(record.displayName));
        const FieldId* fields = UserSizeFieldTable()[n];
        EXPECT_EQ(Value(FieldNumber(fields[0])), 1000u * (n + 1));
        EXPECT_EQ(Value(FieldNumber(fields[1])), 2000u * (n + 1));
        EXPECT_EQ(Value(FieldNumber(fields[2])), static_cast<std::uint64_t>(n));
        EXPECT_EQ(Value(FieldNumber(fields[3])), static_cast<std::uint64_t>(n % 2));
    }
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmFreeSizeWidth)), 77u) << "the edited size is as it was";
    EXPECT_NE(ChangeFlags(context) & kChangeUserSizesLoaded, 0u);
    // The INI is read once: a size stored since is not loaded.
    SetItemValue(context, FieldId::wdmFreeSizeWidth, 4321);
    ASSERT_EQ(SaveListSection(context, u"FreeSize4us", kListModeUserSize), 1);
    EXPECT_EQ(LoadAllUserSizes(context), 1);
    std::int32_t width = 0;
    std::int32_t length = 0;
    EXPECT_EQ(UserSizeExtent(context, 4, &width, &length), 1);
    EXPECT_EQ(width, 5000);
    EXPECT_EQ(length, 10000);
}

TEST_F(UserSizesTest, OneSizeIsLoadedAndSavedThroughItsSection) {
    WriteSizeSections();
    SetItemValue(context, FieldId::wdmFreeSizeTray, 9);
    EXPECT_EQ(LoadUserSize(context, 3), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmFreeSizeName)), u"Size 3");
    EXPECT_EQ(Value(1118 + 12), 4000u);
    SetItemValue(context, FieldId::wdmFreeSizeWidth, 1234);
    EXPECT_EQ(SaveUserSize(context, 3), 1);
    EXPECT_EQ(Value(1118 + 12), 1234u);
    EXPECT_EQ(IniValue(u"wdmFreeSizeWidth", u"FreeSize3us"), u"1234");
    // The source size reads the section through the edited size's fields, which keep their values.
    SetItemValue(context, FieldId::wdmSrcFreeSizeWidth, 55);
    EXPECT_EQ(LoadSrcUserSize(context, 7), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmSrcFreeSizeWidth)), 8000u);
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmSrcFreeSizeName)), u"Size 7");
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmSrcFreeSizeOrient)), 1u);
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmFreeSizeWidth)), 1234u);
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmFreeSizeName)), u"Size 3");
    for (int n : {-1, 10}) {
        EXPECT_EQ(LoadUserSize(context, n), 0);
        EXPECT_EQ(SaveUserSize(context, n), 0);
        EXPECT_EQ(LoadSrcUserSize(context, n), 0);
        EXPECT_EQ(ApplyUserSize(context, n), 0);
    }
    EXPECT_EQ(IniValue(u"wdmFreeSizeWidth", u"FreeSize7us"), u"8000") << "only size 3 was saved";
}

} // namespace
