// The user paper sizes: their sections of the settings INI, the work area's records and the moves
// between records, the free-size fields and the fields of the ten sizes; the paper-id pairs.
#include "settings/store/named_lists.h"

#include "named_lists_fixture.h"

#include "settings/core/resource_strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using gryn::test::ListFileCall;
using gryn::test::NamedListTest;
using UserSizesTest = NamedListTest;

constexpr std::uint16_t kName = 915, kWidth = 916, kLength = 917, kTray = 918, kOrient = 919;
constexpr std::uint16_t kSrcName = 920, kSrcWidth = 921, kSrcOrient = 924;
const std::string kIni = "C:\\_gryn\\PRNDV170.ini";

// Stops after 64 bytes, so a record's text that fills its array without a terminator is not read
// past its end.
std::string Ansi(const char* text) {
    return std::string(text, strnlen(text, 64));
}

// The cut is counted in UTF-16 units and made before the conversion, so the UTF-8 result can be
// longer than units bytes.
std::string Utf8Resource(SettingsContext* c, std::uint32_t id, std::size_t units) {
    WCHAR text[300] = {};
    ResLoadString(c, id, text, 300, 1);
    return gryn::test::Utf8(std::u16string(text).substr(0, units));
}

// The stand-in's section of user size n holds a size derived from n.
void ReadSizeSection(SettingsContext* c, const ListFileCall& call) {
    // A save passes through untouched, so the fields still hold what the test put there.
    if (call.op != "restore" || call.flags != kListModeUserSize) {
        return;
    }
    // "FreeSize" takes indexes 0 to 7, so index 8 is the digit: "FreeSize3us" gives 3. One digit
    // is enough for sizes 0 to 9.
    const int n = call.section[8] - '0';
    const std::u16string name = u"Size " + std::u16string(1, static_cast<char16_t>(u'0' + n));
    // The values go into the edited size's fields, not into a record. For n = 3 they are "Size 3",
    // width 4000, length 8000, tray 3 and orientation 1.
    SetFieldText(c, FindField(c, kName), name.c_str());
    SetItemValue(c, kWidth, 1000 * (n + 1));
    SetItemValue(c, kLength, 2000 * (n + 1));
    SetItemValue(c, kTray, n);
    SetItemValue(c, kOrient, n % 2);
}

TEST_F(UserSizesTest, PaperIdsPairWithTheirRecords) {
    struct Case {
        std::int32_t paper;
        int index;
    } const kBack[] = {{384, 0}, {386, 2}, {393, 9}, {256, 10}, {448, 11}, {9, 0}, {394, 0}, {0, 0}};
    // Ids 384 to 393 give records 0 to 9, and the custom papers 256 and 448 give 10 and 11. An
    // unknown id such as 9 or 394 also answers 0, so a 0 alone does not tell that the paper is
    // user size 0.
    for (const Case& k : kBack) {
        EXPECT_EQ(MapPaperIdBack(k.paper, context), k.index) << k.paper;
    }
    struct Forward {
        int index;
        int count;
        std::int32_t paper;
    } const kForward[] = {{3, 12, 387}, {10, 12, 256}, {11, 12, 448}, {11, 11, 0},
                          {12, 12, 0},  {0, 0, 0},     {2, 99, 386}};
    // The index must be below the count: 11 of 12 gives 448, but 11 of 11 gives 0. A count that is
    // too large does no harm, as 2 of 99 still gives 386.
    for (const Forward& k : kForward) {
        EXPECT_EQ(MapPaperIdForward(k.index, k.count, context), k.paper) << k.index << " of " << k.count;
    }
    EXPECT_EQ(UserSizeCount(context), 10);
    EXPECT_EQ(UserSizeIdCount(context), 12);
    // The sum is 2 when both ends of the range, 384 and 393, answer 1 and their outer neighbours
    // answer 0.
    EXPECT_EQ(IsUserSizeId(384) + IsUserSizeId(393) + IsUserSizeId(383) + IsUserSizeId(394), 2);
    const std::uint16_t(*table)[4] = UserSizeFieldTable();
    // Each row holds four field ids in the order width, length, tray, orientation. Rows follow
    // each other without gaps: row 9, column 3 is 1118 + 4 * 9 + 3 = 1157. The row after the ten
    // sizes starts with 0.
    EXPECT_EQ(table[0][0], 1118);
    EXPECT_EQ(table[9][3], 1157);
    EXPECT_EQ(table[10][0], 0);
}

TEST_F(UserSizesTest, AllSizesAreLoadedOncePerContext) {
    OnCall() = ReadSizeSection;
    // Loading passes through this very field, so the odd value 77 shows later whether it was put
    // back.
    SetItemValue(context, kWidth, 77);
    EXPECT_EQ(LoadAllUserSizes(context), 1);
    ASSERT_EQ(Calls().size(), 10u);
    for (int n = 0; n < 10; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Calls()[n],
                  (ListFileCall{"restore", "FreeSize" + std::to_string(n) + "us", kIni, kListModeUserSize}));
        FreeSizeRecord record{};
        ASSERT_EQ(GetUserSizeRecord(context, n, &record), 1);
        EXPECT_EQ(Ansi(record.name), "Size " + std::to_string(n));
        EXPECT_EQ(record.width, 1000 * (n + 1));
        EXPECT_EQ(record.length, 2000 * (n + 1));
        EXPECT_EQ(record.tray, n);
        EXPECT_EQ(record.orientation, n % 2);
        // The display names come from consecutive strings, 109 for size 0 up to 118 for size 9,
        // not from the section's name text.
        EXPECT_EQ(Ansi(record.displayName), Utf8Resource(context, 109 + n, 63));
        EXPECT_EQ(Ansi(record.secondDisplayName), Ansi(record.displayName));
        const std::uint16_t* fields = UserSizeFieldTable()[n];
        EXPECT_EQ(Value(fields[0]), 1000u * (n + 1));
        EXPECT_EQ(Value(fields[1]), 2000u * (n + 1));
        EXPECT_EQ(Value(fields[2]), static_cast<std::uint64_t>(n));
        EXPECT_EQ(Value(fields[3]), static_cast<std::uint64_t>(n % 2));
    }
    EXPECT_EQ(Value(kWidth), 77u) << "the edited size is as it was";
    EXPECT_NE(ChangeFlags(context) & kChangeUserSizesLoaded, 0u);
    Calls().clear();
    EXPECT_EQ(LoadAllUserSizes(context), 1);
    EXPECT_TRUE(Calls().empty()) << "the INI is read once";
    std::int32_t width = 0;
    std::int32_t length = 0;
    // The core gets the extent through its seam from the sizes loaded above: size 4 has 1000 * 5
    // and 2000 * 5.
    EXPECT_EQ(GetCoreSeams().userSizeExtent(context, 4, &width, &length), 1);
    EXPECT_EQ(width, 5000);
    EXPECT_EQ(length, 10000);
}

TEST_F(UserSizesTest, OneSizeIsLoadedAndSavedThroughItsSection) {
    OnCall() = ReadSizeSection;
    SetItemValue(context, kTray, 9);
    EXPECT_EQ(LoadUserSize(context, 3), 1);
    EXPECT_EQ(Text(kName), u"Size 3");
    // Field 1118 + 4 * 3 is the width of size 3, so loading one size fills its own fields too.
    EXPECT_EQ(Value(1118 + 12), 4000u);
    SetItemValue(context, kWidth, 1234);
    EXPECT_EQ(SaveUserSize(context, 3), 1);
    // Saving also carries the edited width into the size's own field, so the two do not drift
    // apart.
    EXPECT_EQ(Value(1118 + 12), 1234u);
    // The source size reads the section through the edited size's fields, which keep their values.
    SetItemValue(context, kSrcWidth, 55);
    EXPECT_EQ(LoadSrcUserSize(context, 7), 1);
    EXPECT_EQ(Value(kSrcWidth), 8000u);
    EXPECT_EQ(Text(kSrcName), u"Size 7");
    EXPECT_EQ(Value(kSrcOrient), 1u);
    EXPECT_EQ(Value(kWidth), 1234u);
    EXPECT_EQ(Text(kName), u"Size 3");
    // Only sizes 0 to 9 have a section, so 10 is refused here although a record 10 exists. The
    // call list below has no entry for these attempts: they are refused before the file is
    // touched.
    for (int n : {-1, 10}) {
        EXPECT_EQ(LoadUserSize(context, n), 0);
        EXPECT_EQ(SaveUserSize(context, n), 0);
        EXPECT_EQ(LoadSrcUserSize(context, n), 0);
        EXPECT_EQ(ApplyUserSize(context, n), 0);
    }
    EXPECT_EQ(Calls(), (std::vector<ListFileCall>{{"restore", "FreeSize3us", kIni, kListModeUserSize},
                                                  {"save", "FreeSize3us", kIni, kListModeUserSize},
                                                  {"restore", "FreeSize7us", kIni, kListModeUserSize}}));
}

TEST_F(UserSizesTest, RecordsMoveToAndFromTheFreeSizeFields) {
    const std::u16string longName(80, u'N');
    SetFieldText(context, FindField(context, kName), longName.c_str());
    SetItemValue(context, kWidth, 4800);
    SetItemValue(context, kLength, 9600);
    SetItemValue(context, kTray, 3);
    SetItemValue(context, kOrient, 1);
    // Record 11 belongs to a custom paper but takes the edited fields like the others.
    EXPECT_EQ(ItemsToUserSize(context, 11), 1);
    FreeSizeRecord record{};
    ASSERT_EQ(GetUserSizeRecord(context, 11, &record), 1);
    EXPECT_EQ(Ansi(record.name), std::string(63, 'N')) << "the field holds 63 bytes";
    EXPECT_EQ(record.name[63], 0);

    // Into the source fields and back into another record.
    EXPECT_EQ(SrcUserSizeToItems(context, 11), 1);
    EXPECT_EQ(Text(kSrcName), std::u16string(63, u'N'));
    EXPECT_EQ(Value(kSrcOrient), 1u);
    EXPECT_EQ(SrcItemsToUserSize(context, 5), 1);
    ASSERT_EQ(GetUserSizeRecord(context, 5, &record), 1);
    EXPECT_EQ(record.width, 4800);
    EXPECT_EQ(record.tray, 3);
    // Copies record 5 into that size's own fields; column 1 is the length, 9600.
    EXPECT_EQ(ApplyUserSize(context, 5), 1);
    EXPECT_EQ(Value(UserSizeFieldTable()[5][1]), 9600u);

    // Cleared first, so that the 4800 below can only come from the record.
    SetItemValue(context, kWidth, 0);
    EXPECT_EQ(UserSizeToItems(context, 5), 1);
    EXPECT_EQ(Value(kWidth), 4800u);
    // The record moves accept 0 to 11, two more than the load and save functions.
    for (int n : {-1, 12}) {
        EXPECT_EQ(UserSizeToItems(context, n), 0);
        EXPECT_EQ(ItemsToUserSize(context, n), 0);
        EXPECT_EQ(GetUserSizeRecord(context, n, &record), 0);
    }
}

TEST_F(UserSizesTest, CustomSizesFillARecord) {
    struct Case {
        std::int32_t paper;
        std::uint16_t firstField;
        std::uint32_t stringId;
    } const kCases[] = {{256, 340, 752}, {448, 344, 753}};
    // Each custom paper has four consecutive fields, width, length, tray and orientation: 340 to
    // 343 for paper 256 and 344 to 347 for paper 448.
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.paper);
        SetItemValue(context, k.firstField, 7000);
        SetItemValue(context, k.firstField + 1, 8000);
        SetItemValue(context, k.firstField + 2, 2);
        SetItemValue(context, k.firstField + 3, 1);
        const int index = MapPaperIdBack(k.paper, context);
        EXPECT_EQ(UserSizeFromCustom(context, k.paper, index), 1);
        FreeSizeRecord record{};
        ASSERT_EQ(GetUserSizeRecord(context, index, &record), 1);
        EXPECT_EQ(record.width, 7000);
        EXPECT_EQ(record.length, 8000);
        EXPECT_EQ(record.tray, 2);
        EXPECT_EQ(record.orientation, 1);
        // The custom names are compared at 31 units, where the ten sizes use 63.
        EXPECT_EQ(Ansi(record.displayName), Utf8Resource(context, k.stringId, 31));
    }
    // Paper 9 is not a custom paper, and index 12 lies past the last record; either one is enough
    // for a refusal.
    EXPECT_EQ(UserSizeFromCustom(context, 9, 0), 0);
    EXPECT_EQ(UserSizeFromCustom(context, 256, 12), 0);
}

} // namespace
