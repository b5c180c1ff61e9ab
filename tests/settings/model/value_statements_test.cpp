// Value statements of UI items (NumericValue, StringValue, PageValue, PageMMValue, SlotPaper,
// TTFS) and the model's font lists (DeviceFonts, FontCartridge).
#include "desc_fixture.h"
#include "machine_fixture.h"

#include "settings/model/desc_reader.h"
#include "settings/model/statement_handlers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gryn::test::DescribeWarnings;
using gryn::test::EntriesOf;
using gryn::test::OptionsOf;
using gryn::test::ParseText;

namespace {

// Parses small description texts and compares the records, options and font lists they leave with
// expected values written out by hand. Each test hands its text to ParseText, reaches the result
// through parse->header, and reads the untyped options, list1 and list2 pointers through casts
// that must match the kind of the opened item. Helpers flatten linked records and arrays into
// strings or vectors, so one comparison covers both content and order. Several texts repeat a
// statement for the same target, because a later one may replace, extend or leave the earlier
// result, depending on the statement.
class ValueStatements : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture object for every TEST_F, so each test gets its own machine,
    // set up before the body runs and torn down after it.
    gryn::test::TempMachine machine;
};

// The fields of a Numeric record in declaration order.
std::vector<std::int32_t> NumericFields(const UiEntry* entry) {
    // The cast is unchecked: options holds this record type only for a Numeric entry, so call this
    // helper for no other kind.
    auto* r = static_cast<const NumericValueRecord*>(entry->options);
    // An entry without a record gives an empty vector, which differs from all nine-field
    // expectations, so the test fails with a message instead of reading through null.
    if (!r) {
        return {};
    }
    return {r->lead,    r->number1, r->defaultValue, r->minimum, r->maximum,
            r->number5, r->number6, r->number7,      r->number8};
}

struct NumericCase {
    const char* value;
    // All nine values are spelled out, zeros included, because a field that the statement leaves
    // out must read 0.
    std::vector<std::int32_t> fields; // lead, number 1, default, minimum, maximum, numbers 5-8
};

// The unquoted number becomes lead and the quoted list fills the other eight fields in order.
// Reading the list stops at the first word that is no number, so "1 x 3" gives 1 and then zeros,
// and a ninth number is dropped. Number 1 keeps only 16 bits, so 70000 is stored as 70000 - 65536
// = 4464, while the default beside it holds 100000 in full.
TEST_F(ValueStatements, NumericValue) {
    const NumericCase cases[] = {
        {"3 \"1 10 1 99\"", {3, 1, 10, 1, 99, 0, 0, 0, 0}},
        {"\"1 10 1 99\"", {0, 1, 10, 1, 99, 0, 0, 0, 0}},
        {"5 \"1 2 3 4 5 6 7 8 9\"", {5, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"-7", {-7, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"+4 words \"1 -2\"", {4, 1, -2, 0, 0, 0, 0, 0, 0}},
        {"7\"1 2\"", {7, 1, 2, 0, 0, 0, 0, 0, 0}},
        {"\"1 x 3\"", {0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"\"70000 100000\"", {0, 70000 - 65536, 100000, 0, 0, 0, 0, 0, 0}},
    };
    for (const NumericCase& c : cases) {
        // The first NumericValue fills every field with 9. A field that the second statement
        // failed to clear would show up as a 9 where the case expects 0.
        auto parse = ParseText(std::string("*OpenUI *VPD_IDC_PRESET_EDIT_COPIES: Numeric\n"
                                           "*NumericValue: 9 \"9 9 9 9 9 9 9 9\"\n*NumericValue: ") +
                               c.value + "\n*CloseUI: *VPD_IDC_PRESET_EDIT_COPIES\n");
        ASSERT_NE(parse, nullptr) << c.value;
        EXPECT_EQ(NumericFields(parse->header->entries), c.fields) << c.value;
    }
    auto parse = ParseText("*OpenUI *VPD_IDC_PRESET_EDIT_COPIES: Numeric\n*NumericValue: 3 \"1 10 1 99\"\n"
                           "*CloseUI: *VPD_IDC_PRESET_EDIT_COPIES\n");
    // The item default comes from the second quoted number, here 10, and not from the lead 3 or
    // the first number 1.
    EXPECT_EQ(GetParsedItemDefault(parse.get(), 12), 10);
}

struct StringCase {
    const char* value;
    std::int16_t length;
    // One bit for the word after the length: in these cases Other gives 1, ASCII 2, Capital 8 and
    // Small 16.
    std::int16_t kinds;
    // The word after the bar: Password gives 256 and ShowSmall 1024, while an unknown word gives 0
    // and does not spoil the rest of the statement.
    std::int16_t flags;
};

// A display word counts only after a bar, so "8 Small ShowCapital" keeps kind 16 but has flags 0.
// A length alone, with or without a trailing blank, leaves both kinds and flags at 0.
TEST_F(ValueStatements, StringValueAndDefault) {
    const StringCase cases[] = {
        {"32 ASCII | Password", 32, 2, 256},
        {"10 Other|ShowSmall", 10, 1, 1024},
        {"8 Capital|Nope", 8, 8, 0},
        {"8 Small ShowCapital", 8, 16, 0},
        {"8", 8, 0, 0},
        {"8 ", 8, 0, 0},
    };
    for (const StringCase& c : cases) {
        // The default stands between two StringValue statements on purpose. The second must
        // replace length, kinds and flags of the first, yet keep the default that was set in the
        // meantime.
        auto parse = ParseText(std::string("*OpenUI *VPD_HFFontName: String\n"
                                           "*StringValue: 1 MultiByte|ShowSmall\n"
                                           "*DefaultVPD_HFFontName: IDS_COLOR\n"
                                           "*StringValue: ") +
                               c.value + "\n*CloseUI: *VPD_HFFontName\n");
        ASSERT_NE(parse, nullptr) << c.value;
        auto* record = static_cast<const StringValueRecord*>(parse->header->entries->options);
        ASSERT_NE(record, nullptr) << c.value;
        // 38 is the number that IDS_COLOR resolves to; the record and the item lookup below must
        // agree on it.
        EXPECT_EQ(record->defaultValue, 38) << c.value;
        EXPECT_EQ(record->length, c.length) << c.value;
        EXPECT_EQ(record->characterKinds, c.kinds) << c.value;
        EXPECT_EQ(record->displayFlags, c.flags) << c.value;
        EXPECT_EQ(GetParsedItemDefault(parse.get(), 115), 38) << c.value;
    }
}

// "resolution/orientation/key=value:n1,n2,..." for each page-value record of an option.
std::string DescribePageValues(const UiOption* option) {
    std::string out;
    // For a paper option list1 heads a linked list of records. Walking next keeps their order, so
    // the resulting string also checks that new records go to the end.
    for (auto* r = static_cast<const PageValueRecord*>(option->list1); r; r = r->next) {
        out += "[" + std::to_string(r->resolution) + "/" + std::to_string(r->orientation) + "/" +
               std::to_string(r->conditionKey) + "=" + std::to_string(r->conditionValue) + ":";
        // Every number is printed, unused ones as 0, which makes the fixed room for six numbers
        // visible in the expected strings.
        for (std::int32_t n : r->numbers) {
            out += std::to_string(n) + ",";
        }
        out += "]";
    }
    return out;
}

// PageMMValue sets the size of a paper, and each good PageValue adds one record to it. A
// resolution of 0, an unknown resolution, orientation or condition name, a condition without a
// value, missing numbers and a paper that the item lacks each add no record and raise no warning.
TEST_F(ValueStatements, PaperOptions) {
    std::vector<DescWarning> warnings;
    auto parse = ParseText(
        "*OpenUI *VPD_IDC_PRESET_CHOICE_PAPERSIZE: PickPage\n"
        "*VPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A4: \"a4\"\n"
        "*VPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A3: \"a3\"\n"
        "*PageMMValue VPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A4: \"2100 2970\"\n"
        "*PageMMValue VPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A3,x: \"2970\"\n"
        "*PageValue P IDS_PAPERSIZE_A4: VDMRESO_600DPI IDC_PRESET_RADIO_PORTRAIT \"1 2 3 4 5 6 7\"\n"
        "*PageValue P IDS_PAPERSIZE_A4: 300 IDC_PRESET_RADIO_LANDSCAPE VPD_IDC_PRESET_CHOICE_COLOR IDS_COLOR "
        "\"10 20 30\"\n"
        "*PageValue P IDS_PAPERSIZE_A4: 0 IDC_PRESET_RADIO_PORTRAIT \"1\"\n"
        "*PageValue P IDS_PAPERSIZE_A4: NOPE IDC_PRESET_RADIO_PORTRAIT \"1\"\n"
        "*PageValue P IDS_PAPERSIZE_A4: 600 NOPE \"1\"\n"
        "*PageValue P IDS_PAPERSIZE_A4: 600\n"
        "*PageValue P IDS_PAPERSIZE_A4: 600 IDC_PRESET_RADIO_PORTRAIT VPD_NoSuchEntry X \"1\"\n"
        "*PageValue P IDS_PAPERSIZE_A4: 600 IDC_PRESET_RADIO_PORTRAIT VPD_vdmBiDirect\n"
        "*PageValue P IDS_PAPERSIZE_A4: 600 IDC_PRESET_RADIO_PORTRAIT VPD_vdmBiDirect True\"7\"\n"
        "*PageValue P IDS_PAPERSIZE_B4: 600 IDC_PRESET_RADIO_PORTRAIT \"1\"\n"
        "*PageValue P: 600 IDC_PRESET_RADIO_PORTRAIT \"1\"\n"
        "*SlotPaper P IDS_PAPERSIZE_A4: {IDS_PAPERSIZE_A4}\n"
        "*CloseUI: *VPD_IDC_PRESET_CHOICE_PAPERSIZE\n",
        &warnings);
    ASSERT_NE(parse, nullptr);
    auto options = OptionsOf(parse->header->entries);
    ASSERT_EQ(options.size(), 2u);
    const UiOption* a4 = options[0];
    const UiOption* a3 = options[1];
    EXPECT_EQ(a4->widthOrCount, 2100);
    EXPECT_EQ(a4->length, 2970);
    // The text after the comma in "IDS_PAPERSIZE_A3,x" does not keep the option from being found.
    // With a single number only the width is set and the length stays 0.
    EXPECT_EQ(a3->widthOrCount, 2970);
    EXPECT_EQ(a3->length, 0);
    EXPECT_EQ(a3->list1, nullptr);
    // Three of the ten PageValue statements that name a paper leave a record. The first loses its
    // seventh number. The second carries the condition 484=38, item number and option number. The
    // third shows that a quote directly after True ends that word, giving 16=1 and the number 7.
    EXPECT_EQ(DescribePageValues(a4), "[600/2026/0=0:1,2,3,4,5,6,]"
                                      "[300/2027/484=38:10,20,30,0,0,0,]"
                                      "[600/2026/16=1:7,0,0,0,0,0,]");
    // Only a statement without its second qualifier and a SlotPaper on paper options are refused.
    EXPECT_EQ(DescribeWarnings(warnings), "16:PageValue:not accepted; 17:SlotPaper:not accepted");
}

// The papers of a tray option.
std::vector<std::uint16_t> PapersOf(const UiOption* option) {
    // For a tray option list1 is an array of paper numbers and widthOrCount its length; on a paper
    // option the same field is a width, so this helper must not be used there.
    auto* papers = static_cast<const std::uint16_t*>(option->list1);
    return papers ? std::vector<std::uint16_t>(papers, papers + option->widthOrCount)
                  : std::vector<std::uint16_t>{};
}

// A paper list may run on to the next line, and its order is kept: A4, A3 and Letter become 41, 40
// and 48.
TEST_F(ValueStatements, SlotPaper) {
    auto parse = ParseText("*OpenUI *VPD_IDC_PRESET_CHOICE_SOURCETRAY: PickSlot\n"
                           "*VPD_IDC_PRESET_CHOICE_SOURCETRAY IDS_SOURCE_TRAY1: \"t1\"\n"
                           "*VPD_IDC_PRESET_CHOICE_SOURCETRAY IDS_SOURCE_TRAY2: \"t2\"\n"
                           "*VPD_IDC_PRESET_CHOICE_SOURCETRAY IDS_SOURCE_TRAY3: \"t3\"\n"
                           "*SlotPaper S IDS_SOURCE_TRAY1: {IDS_PAPERSIZE_A4 IDS_PAPERSIZE_A3\n"
                           "  IDS_PAPERSIZE_LETTER}\n"
                           "*SlotPaper S IDS_SOURCE_TRAY2: {IDS_PAPERSIZE_A4 NOPE}\n"
                           "*SlotPaper S IDS_SOURCE_TRAY3: {IDS_PAPERSIZE_A4}\n"
                           "*SlotPaper S IDS_SOURCE_TRAY3: {}\n"
                           "*SlotPaper S IDS_SOURCE_TRAY3: {IDS_PAPERSIZE_A5,IDS_PAPERSIZE_A3}\n"
                           "*SlotPaper S IDS_SOURCE_TRAY3: no braces\n"
                           "*CloseUI: *VPD_IDC_PRESET_CHOICE_SOURCETRAY\n");
    ASSERT_NE(parse, nullptr);
    auto options = OptionsOf(parse->header->entries);
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(PapersOf(options[0]), (std::vector<std::uint16_t>{41, 40, 48}));
    // One unknown name refuses the whole list, so the known A4 before it is not kept either.
    EXPECT_EQ(PapersOf(options[1]), std::vector<std::uint16_t>{});
    EXPECT_EQ(options[1]->widthOrCount, 0);
    // Tray 3 first gets A4. The empty list, the names joined by a comma and the text without
    // braces that follow are not taken, and each leaves the earlier list in place.
    EXPECT_EQ(PapersOf(options[2]), std::vector<std::uint16_t>{41});
}

// "first|second" for each name pair of a font-table option.
std::string DescribePairs(const UiOption* option) {
    std::string out;
    // The two lists are parallel arrays: first[i] and second[i] form one pair, and widthOrCount is
    // the length of both.
    auto** first = static_cast<char**>(option->list1);
    auto** second = static_cast<char**>(option->list2);
    for (std::int32_t i = 0; i < option->widthOrCount; ++i) {
        out += "[" + std::string(first[i]) + "|" + second[i] + "]";
    }
    return out;
}

// Pairs are read until the outer brace closes, so the {"not" "read"} behind it is ignored. In a
// quoted text <41> is the byte 0x41, which is the letter A.
TEST_F(ValueStatements, FontTablePairs) {
    std::vector<DescWarning> warnings;
    auto parse =
        ParseText("*OpenUI *VPD_WmID: FontTbl\n"
                  "*VPD_WmID IDS_COLOR: \"\"\n"
                  "*VPD_WmID IDS_MONO: \"\"\n"
                  "*VPD_WmID IDS_SOURCE_AUTO: \"\"\n"
                  "*TTFS W IDS_COLOR: IDList { {\"Arial\" \"Helvetica\"} {\"Times New Roman\" \"Times\"}\n"
                  "  {\"Courier\" } {\"x\" \"y\"} }\n"
                  "*TTFS W IDS_MONO: IDList {{\"A\" \"B\"}}\n"
                  "*TTFS W IDS_MONO: IDList {{\"%}\" \"<41>\"} {\"%{\" \"%}\"}} {\"not\" \"read\"}\n"
                  "*TTFS W IDS_SOURCE_AUTO: IDList {{\"A\" \"B\"}}\n"
                  "*TTFS W IDS_SOURCE_AUTO: IDList {}\n"
                  "*TTFS W IDS_SOURCE_AUTO: Other {{\"A\" \"B\"}}\n"
                  "*CloseUI: *VPD_WmID\n"
                  "*OpenUI *VPD_IDC_PRESET_CHOICE_PAPERSIZE: PickPage\n"
                  "*VPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A4: \"a4\"\n"
                  "*TTFS P IDS_PAPERSIZE_A4: IDList {{\"A\" \"B\"}}\n"
                  "*CloseUI: *VPD_IDC_PRESET_CHOICE_PAPERSIZE\n",
                  &warnings);
    ASSERT_NE(parse, nullptr);
    auto options = OptionsOf(parse->header->entries);
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0]->invocation, nullptr);
    // A pair without its second text ends the list.
    EXPECT_EQ(DescribePairs(options[0]), "[Arial|Helvetica][Times New Roman|Times]");
    // A later TTFS replaces the pairs; escaped braces stand in the texts.
    EXPECT_EQ(DescribePairs(options[1]), "[}|A][{|}]");
    // Unlike SlotPaper, a TTFS without usable pairs does not keep the old ones: after the empty
    // list and the one without IDList, the pair set first is gone.
    EXPECT_EQ(options[2]->widthOrCount, 0);
    EXPECT_EQ(options[2]->list1, nullptr);
    // A PickPage option has no room for name pairs.
    EXPECT_EQ(DescribeWarnings(warnings), "15:TTFS:not accepted");
}

// "name=id" for each entry of a font list.
std::string DescribeFonts(FontIdEntry** list, std::int32_t count) {
    std::string out;
    for (std::int32_t i = 0; i < count; ++i) {
        out += "[" + std::string(list[i]->name) + "=" + std::to_string(list[i]->id) + "]";
    }
    return out;
}

// Font lists belong to the header, so these statements need no open item. A missing or unreadable
// id counts as 0, and a line break may stand between name and id.
TEST_F(ValueStatements, FontLists) {
    auto parse = ParseText("*DeviceFonts: IDList { {\"Font A\" 5} {\"Font B\"} {\"<41>\"\n -3} {\"Z\"x} }\n"
                           "*FontCartridge: IDList { {\"C1\" 1} {\"C2\" 2} }\n"
                           "*FontCartridge: IDList { {\"Only\" 9} {\"\" 1} {\"Never\" 2} }\n");
    ASSERT_NE(parse, nullptr);
    ModelDescHeader* h = parse->header;
    EXPECT_EQ(h->deviceFontCount, 4);
    EXPECT_EQ(DescribeFonts(h->deviceFonts, h->deviceFontCount), "[Font A=5][Font B=0][A=-3][Z=0]");
    // The second FontCartridge replaces the two entries of the first. Its empty name ends the
    // list, so "Never" is not reached and one entry remains.
    EXPECT_EQ(h->fontCartridgeCount, 1);
    EXPECT_EQ(DescribeFonts(h->fontCartridges, h->fontCartridgeCount), "[Only=9]");

    // Each value yields no entry: no list at all, an empty one, an empty name or an id without a
    // name. A valid list comes first, so the null pointer and the count 0 prove that it was
    // dropped.
    for (const char* value : {"Nothing", "IDList", "IDList {}", "IDList { {\"\" 1} }", "IDList { {5} }"}) {
        auto other =
            ParseText(std::string("*DeviceFonts: IDList {{\"A\" 1}}\n*DeviceFonts: ") + value + "\n");
        ASSERT_NE(other, nullptr) << value;
        EXPECT_EQ(other->header->deviceFonts, nullptr) << value;
        EXPECT_EQ(other->header->deviceFontCount, 0) << value;
    }
}

// Without an open item these statements have nothing to apply to. They are skipped silently, in
// contrast to the next test, where an item of the wrong kind brings a warning.
TEST_F(ValueStatements, ValueStatementsOutsideABlockFindNoEntry) {
    std::vector<DescWarning> warnings;
    auto parse = ParseText("*NumericValue: \"1 2 3 4\"\n"
                           "*StringValue: 3 ASCII\n"
                           "*PageMMValue P IDS_PAPERSIZE_A4: \"1 2\"\n"
                           "*SlotPaper P IDS_SOURCE_TRAY1: {IDS_PAPERSIZE_A4}\n"
                           "*TTFS P IDS_COLOR: IDList {{\"A\" \"B\"}}\n",
                           &warnings);
    ASSERT_NE(parse, nullptr);
    EXPECT_EQ(parse->header->entries, nullptr);
    EXPECT_TRUE(warnings.empty()) << DescribeWarnings(warnings);
}

// The options pointer of a Boolean entry leads to a BooleanValueRecord. NumericValue and
// StringValue must check the kind before writing, or they would lay their numbers over the text
// pointer and default of that record.
TEST_F(ValueStatements, ValueStatementsOnEntriesOfAnotherKindAreRejected) {
    std::vector<DescWarning> warnings;
    auto parse = ParseText("*OpenUI *VPD_vdmBiDirect: Boolean\n"
                           "*VPD_vdmBiDirect True: \"on\"\n"
                           "*NumericValue: \"1 2 3 4\"\n"
                           "*StringValue: 3 ASCII\n"
                           "*CloseUI: *VPD_vdmBiDirect\n",
                           &warnings);
    ASSERT_NE(parse, nullptr);
    auto* record = static_cast<BooleanValueRecord*>(parse->header->entries->options);
    ASSERT_NE(record, nullptr);
    // The text and the default are still as the option line left them, so neither refused
    // statement wrote to the record.
    EXPECT_STREQ(record->trueText, "on");
    EXPECT_EQ(record->defaultValue, 0u);
    EXPECT_EQ(DescribeWarnings(warnings), "3:NumericValue:not accepted; 4:StringValue:not accepted");
}

} // namespace
