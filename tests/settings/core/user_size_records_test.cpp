// The user paper sizes' records in the work area: the paper-id pairs, the moves between a record,
// the free-size fields and the fields of the ten sizes, and the records of the custom sizes.
#include "settings/core/user_size_records.h"

#include "machine_fixture.h"

#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/resource_strings.h"
#include "settings/engine/engine_start.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The limit of 64 bytes bounds the read when a record's text fills its space without a terminator;
// a shorter text ends at its first zero byte.
std::string Ansi(const char* text) {
    return std::string(text, strnlen(text, 64));
}

// The decorated resource text of the id, cut to units characters.
std::string Utf8Resource(SettingsContext* c, std::uint32_t id, std::size_t units) {
    // The cut counts UTF-16 units and comes before the conversion, so the UTF-8 result can be
    // longer than units bytes when the text is not plain ASCII.
    WCHAR text[300] = {};
    ResLoadString(c, id, text, 300, 1);
    return gryn::test::Utf8(std::u16string(text).substr(0, units));
}

// A context of the test printer (mode 2), with the UI resource library the records' display
// names come from.
class UserSizeRecordsTest : public ::testing::Test {
  protected:
    // The engine is attached before the context exists, and the fatal checks keep a test body from
    // running on a null printer or context.
    void SetUp() override {
        EngineProcessAttach();
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        context = CreateContextEx(printer, printer, nullptr, CreateFlags::kModeWithoutDriverName,
                                  ContextKind::kDuz, 0, nullptr);
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override {
        // Takes down in the reverse order of SetUp: the context was created on the printer handle,
        // so it goes before the engine and the handle do.
        DestroyContextEx(context, ReleaseType::kDestroy);
        EngineProcessDetach();
        ClosePrinter(printer);
    }
    std::uint64_t Value(std::uint16_t id) const { return GetItemValue(context, FieldIdOf(id)); }
    std::u16string Text(std::uint16_t id) const {
        WCHAR text[600] = {};
        GetFieldText(context, FieldIdOf(id), text, 600);
        return text;
    }

    // The simulated machine is a member, so it outlives TearDown, which still closes a printer
    // opened on it.
    gryn::test::PrinterMachine machine;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
};

// Ids 384 to 393 give index id - 384, so 386 gives 2; the custom sizes 256 and 448 take the
// indexes 10 and 11. Any other id tried gives 0, the same answer as 384, so 0 alone does not prove
// a user size.
TEST_F(UserSizeRecordsTest, PaperIdsPairWithTheirRecords) {
    struct Case {
        std::int32_t paper;
        int index;
    } const kBack[] = {{384, 0}, {386, 2}, {393, 9}, {256, 10}, {448, 11}, {9, 0}, {394, 0}, {0, 0}};
    for (const Case& k : kBack) {
        EXPECT_EQ(MapPaperIdBack(k.paper, context), k.index) << k.paper;
    }
    // An index maps only while it is below count: 11 of 12 gives 448, but 11 of 11 gives 0.
    struct Forward {
        int index;
        int count;
        std::int32_t paper;
    } const kForward[] = {{3, 12, 387}, {10, 12, 256}, {11, 12, 448}, {11, 11, 0},
                          {12, 12, 0},  {0, 0, 0},     {2, 99, 386}};
    for (const Forward& k : kForward) {
        EXPECT_EQ(MapPaperIdForward(k.index, k.count, context), k.paper) << k.index << " of " << k.count;
    }
    EXPECT_EQ(UserSizeCount(context), 10);
    EXPECT_EQ(UserSizeIdCount(context), 12);
    // Only the two ends of the range count, one each; their outer neighbours 383 and 394 add
    // nothing.
    EXPECT_EQ(IsUserSizeId(384) + IsUserSizeId(393) + IsUserSizeId(383) + IsUserSizeId(394), 2);
    const FieldId(*table)[4] = UserSizeFieldTable();
    // Ten rows of four fields span the numbers 1118 to 1157, and a row of kNoField follows them.
    EXPECT_EQ(FieldNumber(table[0][0]), 1118);
    EXPECT_EQ(FieldNumber(table[9][3]), 1157);
    EXPECT_EQ(table[10][0], kNoField);
}

// One set of values travels from the free-size fields to record 11, on to the source fields, into
// record 5, and from there to the fields of size 5 and back to the free-size fields.
TEST_F(UserSizeRecordsTest, RecordsMoveToAndFromTheFreeSizeFields) {
    const std::u16string longName(80, u'N');
    SetFieldText(context, FieldId::wdmFreeSizeName, longName.c_str());
    SetItemValue(context, FieldId::wdmFreeSizeWidth, 4800);
    SetItemValue(context, FieldId::wdmFreeSizeLength, 9600);
    SetItemValue(context, FieldId::wdmFreeSizeTray, 3);
    SetItemValue(context, FieldId::wdmFreeSizeOrient, 1);
    EXPECT_EQ(ItemsToUserSize(context, 11), 1);
    FreeSizeRecord record{};
    ASSERT_EQ(GetUserSizeRecord(context, 11, &record), 1);
    EXPECT_EQ(Ansi(record.name), std::string(63, 'N')) << "the field holds 63 bytes";
    EXPECT_EQ(record.name[63], 0);

    // Into the source fields and back into another record.
    EXPECT_EQ(SrcUserSizeToItems(context, 11), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmSrcFreeSizeName)), std::u16string(63, u'N'));
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmSrcFreeSizeOrient)), 1u);
    EXPECT_EQ(SrcItemsToUserSize(context, 5), 1);
    ASSERT_EQ(GetUserSizeRecord(context, 5, &record), 1);
    EXPECT_EQ(record.width, 4800);
    EXPECT_EQ(record.tray, 3);
    EXPECT_EQ(ApplyUserSize(context, 5), 1);
    // Row 5 of the table belongs to record 5, and its column 1 is the length, hence 9600.
    EXPECT_EQ(Value(FieldNumber(UserSizeFieldTable()[5][1])), 9600u);

    // Cleared first, so that the 4800 read afterwards can only have come from record 5.
    SetItemValue(context, FieldId::wdmFreeSizeWidth, 0);
    EXPECT_EQ(UserSizeToItems(context, 5), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmFreeSizeWidth)), 4800u);
    // The valid indexes are 0 to 11; one step outside either end is refused with 0.
    for (int n : {-1, 12}) {
        EXPECT_EQ(UserSizeToItems(context, n), 0);
        EXPECT_EQ(ItemsToUserSize(context, n), 0);
        EXPECT_EQ(GetUserSizeRecord(context, n, &record), 0);
    }
}

TEST_F(UserSizeRecordsTest, CustomSizesFillARecord) {
    // Each custom size owns four consecutive fields from firstField: width, length, tray and
    // orientation, so paper 256 uses 340 to 343 and paper 448 uses 344 to 347.
    struct Case {
        std::int32_t paper;
        std::uint16_t firstField;
        std::uint32_t stringId;
    } const kCases[] = {{256, 340, 752}, {448, 344, 753}};
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.paper);
        SetItemValue(context, FieldIdOf(k.firstField), 7000);
        SetItemValue(context, FieldIdOf(k.firstField + 1), 8000);
        SetItemValue(context, FieldIdOf(k.firstField + 2), 2);
        SetItemValue(context, FieldIdOf(k.firstField + 3), 1);
        // Gives 10 for paper 256 and 11 for 448, the records behind the ten user sizes.
        const int index = MapPaperIdBack(k.paper, context);
        EXPECT_EQ(UserSizeFromCustom(context, k.paper, index), 1);
        FreeSizeRecord record{};
        ASSERT_EQ(GetUserSizeRecord(context, index, &record), 1);
        EXPECT_EQ(record.width, 7000);
        EXPECT_EQ(record.length, 8000);
        EXPECT_EQ(record.tray, 2);
        EXPECT_EQ(record.orientation, 1);
        EXPECT_EQ(Ansi(record.displayName), Utf8Resource(context, k.stringId, 31));
    }
    // Paper 9 is no custom size, and index 12 lies past the last record; each alone is enough for
    // a refusal.
    EXPECT_EQ(UserSizeFromCustom(context, 9, 0), 0);
    EXPECT_EQ(UserSizeFromCustom(context, 256, 12), 0);
}

} // namespace
