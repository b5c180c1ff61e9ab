// UI item statements: OpenUI and UI types, option and Default lines of the open block, IDList,
// CloseUI defaults, alternative and Identity entries, routing and warnings.
#include "desc_fixture.h"
#include "machine_fixture.h"

#include "settings/model/desc_reader.h"
#include "settings/model/statement_handlers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using gryn::test::DescribeOptions;
using gryn::test::DescribeWarnings;
using gryn::test::EntriesOf;
using gryn::test::ParseText;

namespace {

// Item VPD_vdmVovEvozir: entry 10, field 704; its options VDMVOVEVOZIR_OFF 0, _PASSTHROUGH 1,
// _VOVEVOZIR 2, _CORVANTA2 8.
constexpr std::int16_t kVovEntry = 10;
constexpr std::uint16_t kVovField = 704;

// Most tests here parse a short description text and then check the entries, the options and the
// warnings, which carry the number of the text line they come from. Adding or removing a line in
// such a text shifts the expected warning numbers.
class UiStatements : public ::testing::Test {
  protected:
    // No test body names this member. It is there for what its constructor and destructor do
    // around each test.
    gryn::test::TempMachine machine;
};

// Takes one block from OpenUI to CloseUI. The Default line stands before the options it refers to,
// which works because the value is kept as it is until CloseUI looks it up in the finished option
// list.
TEST_F(UiStatements, PickOneBlockWithOptionsAndDefault) {
    std::vector<DescWarning> warnings;
    auto parse = ParseText("*OpenUI *VPD_vdmVovEvozir: PickOne\n"
                           "*DefaultVPD_vdmVovEvozir: VDMVOVEVOZIR_CORVANTA2\n"
                           "*VPD_vdmVovEvozir VDMVOVEVOZIR_OFF: \"off\"\n"
                           "*VPD_vdmVovEvozir VDMVOVEVOZIR_VOVEVOZIR: \"<1B>v\"\n"
                           "*VPD_vdmVovEvozir VDMVOVEVOZIR_CORVANTA2: \"c\"\n"
                           "*VPD_vdmVovEvozir VDMVOVEVOZIR_CORVANTA2: \"again\"\n"
                           "*VPD_vdmVovEvozir VDMVOVEVOZIR_NOPE: \"x\"\n"
                           "*VPD_vdmVovEvozir VDMVOVEVOZIR_PASSTHROUGH\n"
                           "*VPD_vdmVovEvozir VDMVOVEVOZIR_JBPASS:\n"
                           "*CloseUI: *VPD_vdmVovEvozir\n",
                           &warnings);
    ASSERT_NE(parse, nullptr);
    auto entries = EntriesOf(parse.get());
    // ASSERT, because the next line takes the first element.
    ASSERT_EQ(entries.size(), 1u);
    UiEntry* entry = entries[0];
    EXPECT_EQ(entry->key, kVovEntry);
    EXPECT_EQ(entry->itemId, kVovField);
    EXPECT_EQ(entry->typeWord, kUiPickOne);
    EXPECT_EQ(entry->aliasKey, 0);
    // A repeated option is dropped; an option line without a value has no invocation.
    EXPECT_EQ(DescribeOptions(entry), "0=off 2=\x1Bv 8=c 3");
    // CloseUI has turned the value 8 into its position in the list 0, 2, 8, 3, which is index 2.
    // GetParsedItemDefault below goes back from the index to the value 8.
    EXPECT_EQ(entry->defaultValue, 2);
    EXPECT_EQ(*HeaderItemSlot(parse->header, kVovField), entry);
    // CloseUI must clear both open-block marks, or later lines would still be taken as part of
    // this block.
    EXPECT_EQ(parse->openKeyword, nullptr);
    EXPECT_EQ(parse->openKey, 0);
    EXPECT_EQ(GetParsedItemDefault(parse.get(), kVovField), 8);
    // The option line without a colon is a syntax error; the unknown option is accepted.
    EXPECT_EQ(DescribeWarnings(warnings), "8:VPD_vdmVovEvozir:syntax error");
}

// The default names value 8, but the block offers just 0 and 2. CloseUI falls back to index 0, so
// the reported default is 0, the value of the first option, and the 8 is lost.
TEST_F(UiStatements, DefaultThatNoOptionHasGivesIndexZero) {
    auto parse = ParseText("*OpenUI *VPD_vdmVovEvozir: PickOne\n"
                           "*VPD_vdmVovEvozir VDMVOVEVOZIR_OFF: \"off\"\n"
                           "*VPD_vdmVovEvozir VDMVOVEVOZIR_VOVEVOZIR: \"v\"\n"
                           "*DefaultVPD_vdmVovEvozir: VDMVOVEVOZIR_CORVANTA2\n"
                           "*CloseUI: *VPD_vdmVovEvozir\n");
    ASSERT_NE(parse, nullptr);
    EXPECT_EQ(parse->header->entries->defaultValue, 0);
    EXPECT_EQ(GetParsedItemDefault(parse.get(), kVovField), 0);
}

// The text ends without CloseUI, so the block is still open when the parse is handed back.
// defaultValue then holds the raw value 8 and turns into an index on closing. Code that reads the
// field directly must know which of the two it has, while GetParsedItemDefault answers 8 in both
// states.
TEST_F(UiStatements, DefaultOfAnOpenBlockIsItsValue) {
    auto parse = ParseText("*OpenUI *VPD_vdmVovEvozir: PickOne\n"
                           "*VPD_vdmVovEvozir VDMVOVEVOZIR_OFF: \"off\"\n"
                           "*VPD_vdmVovEvozir VDMVOVEVOZIR_CORVANTA2: \"c\"\n"
                           "*DefaultVPD_vdmVovEvozir: VDMVOVEVOZIR_CORVANTA2\n");
    ASSERT_NE(parse, nullptr);
    EXPECT_STREQ(parse->openKeyword, "VPD_vdmVovEvozir");
    EXPECT_EQ(parse->header->entries->defaultValue, 8);
    EXPECT_EQ(GetParsedItemDefault(parse.get(), kVovField), 8);
    // The handler is called directly with a null statement: closing works on the open block of the
    // parse and needs nothing from the line.
    OnCloseUI(parse.get(), nullptr);
    // The options are 0 and 8, so value 8 becomes index 1.
    EXPECT_EQ(parse->header->entries->defaultValue, 1);
    EXPECT_EQ(GetParsedItemDefault(parse.get(), kVovField), 8);
}

TEST_F(UiStatements, RoutingOfBlockLinesAndWarnings) {
    std::vector<DescWarning> warnings;
    auto parse = ParseText("*VPD_vdmVovEvozir VDMVOVEVOZIR_OFF: \"x\"\n"   // 1: no block open
                           "*Unknown: 1\n"                                 // 2
                           "*OpenUI *VPD_vdmVovEvozir: PickOne\n"          // 3
                           "*Unknown: 2\n"                                 // 4: ignored quietly
                           "*OpenUI *VPD_vdmBiDirect: Boolean\n"           // 5: a block is open
                           "*DefaultVPD_vdmBiDirect: True\n"               // 6: not this block
                           "*VPD_vdmVovEvozir VDMVOVEVOZIR_OFF: \"x\"\n"   // 7
                           "*DefaultVPD_vdmVovEvozir: VDMVOVEVOZIR_OFF\n"  // 8
                           "*CloseUI: *VPD_vdmVovEvozir\n"                 // 9
                           "*OpenUI VPD_vdmBiDirect: Boolean\n"            // 10: no star
                           "*OpenUI *VPD_NoSuchEntry: Boolean\n"           // 11
                           "*OpenUI *VPD_vdmBiDirect q1 q2: Boolean\n"     // 12: third qualifier
                           "*DefaultVPD_vdmVovEvozir: VDMVOVEVOZIR_OFF\n", // 13: block closed
                           &warnings);
    ASSERT_NE(parse, nullptr);
    ASSERT_EQ(EntriesOf(parse.get()).size(), 1u);
    EXPECT_EQ(DescribeOptions(parse->header->entries), "0=x");
    EXPECT_EQ(DescribeWarnings(warnings), "1:VPD_vdmVovEvozir:unknown keyword; 2:Unknown:unknown keyword; "
                                          "5:OpenUI:not accepted; 10:OpenUI:not accepted; "
                                          "11:OpenUI:not accepted; 12:OpenUI:syntax error; "
                                          "13:DefaultVPD_vdmVovEvozir:unknown keyword");
}

// Reads and dispatches the statements one by one, since the return codes and the keyword cache
// cannot be seen through ParseText. The empty text just supplies a fresh parse to dispatch into.
TEST_F(UiStatements, DispatchAnswersAndKeywordCache) {
    auto parse = ParseText("");
    ASSERT_NE(parse, nullptr);
    std::string text = "*FileVersion: 1\n*Nothing: 2\n*CloseUI\n";
    DescByteSource* source = DescOpenBuffer(text.data(), text.size());
    // One statement object serves all three reads, each read replacing what the last one held.
    DescStatement* statement = DescNewStatement();
    ASSERT_EQ(ReadStatement(statement, source), kDescOk);
    EXPECT_EQ(DescDispatchStatement(parse.get(), statement), kDescOk);
    EXPECT_EQ(parse->keywordCache, 1u);
    ASSERT_EQ(ReadStatement(statement, source), kDescOk);
    EXPECT_EQ(DescDispatchStatement(parse.get(), statement), kDescSyntax);
    // An unknown keyword resets the cache that the accepted FileVersion line had set to 1.
    EXPECT_EQ(parse->keywordCache, 0u);
    ASSERT_EQ(ReadStatement(statement, source), kDescOk);
    // CloseUI is accepted without a colon and with no block open, whereas an option line without a
    // colon is a syntax error.
    EXPECT_EQ(DescDispatchStatement(parse.get(), statement), kDescOk);
    EXPECT_EQ(parse->keywordCache, 0u); // CloseUI clears it
    // A missing parse gives the same code as an unknown keyword, so the code alone does not tell
    // the two apart.
    EXPECT_EQ(DescDispatchStatement(nullptr, statement), kDescSyntax);
    DescFreeStatement(statement);
    DescCloseSource(source);
}

// typeWord is the whole expected bit set, so a bit too many fails the case too. aliasKey is the
// entry named after Identity, or 0 when there is none or the name is unknown.
struct TypeCase {
    const char* value;
    std::uint16_t typeWord;
    std::int16_t aliasKey;
};

TEST_F(UiStatements, UiTypes) {
    // Names joined by a bar are ORed: PickPage is 0x101 and TypeUnknown adds 0x2000, giving
    // 0x2101. At most two names count, so Boolean, PickOne and String give 4 + 1 = 5 without the
    // 16. An empty or unknown name falls back to PickOne, and so does one that merely begins with
    // PickMany. After Identity a second name adds nothing.
    const TypeCase cases[] = {
        {"PickOne", 1, 0},
        {"PickMany", 2, 0},
        {"Boolean", 4, 0},
        {"Numeric", 8, 0},
        {"String", 16, 0},
        {"PickPage", 0x101, 0},
        {"PickSlot", 0x201, 0},
        {"FontTbl", 0x401, 0},
        {"Whatever", 1, 0},
        {"", 1, 0},
        {"PickPage|TypeUnknown", 0x2101, 0},
        {"PickOne \t| TypeUnknown", 0x2001, 0},
        {"Boolean|PickOne|String", 5, 0},
        {"PickManyAndMoreThan15", 1, 0},
        {"Identity *VPD_vdmVovEvozir", 0x1000, kVovEntry},
        {"Identity *VPD_NoSuchEntry", 0x1000, 0},
        {"Identity", 0x1000, 0},
        {"Identity|PickOne", 0x1000, 0},
    };
    for (const TypeCase& c : cases) {
        // A String item needs a text field; the other kinds a field of numbers.
        std::string item = c.typeWord == kUiString ? "VPD_HFFontName" : "VPD_vdmBiDirect";
        // The block is left open on purpose of the short text: type and alias are already set by
        // the OpenUI line, so no CloseUI is needed to read them.
        auto parse = ParseText("*OpenUI *" + item + ": " + c.value + "\n");
        ASSERT_NE(parse, nullptr) << c.value;
        ASSERT_NE(parse->header->entries, nullptr) << c.value;
        EXPECT_EQ(parse->header->entries->typeWord, c.typeWord) << c.value;
        EXPECT_EQ(parse->header->entries->aliasKey, c.aliasKey) << c.value;
    }
}

// A number after the item name opens an alternative of the item's first entry, and the number
// becomes its aliasKey. The three alternatives try a default that is an option, one that is not
// but is small enough to be an index, and one that is neither.
TEST_F(UiStatements, AlternativeEntriesShareTheOptionList) {
    auto parse = ParseText("*OpenUI *VPD_vdmVovEvozir: PickOne\n"
                           "*DefaultVPD_vdmVovEvozir: VDMVOVEVOZIR_VOVEVOZIR\n"
                           "*VPD_vdmVovEvozir VDMVOVEVOZIR_OFF: \"off\"\n"
                           "*VPD_vdmVovEvozir VDMVOVEVOZIR_VOVEVOZIR: \"v\"\n"
                           "*CloseUI: *VPD_vdmVovEvozir\n"
                           "*OpenUI *VPD_vdmVovEvozir 2: Boolean\n"
                           "*VPD_vdmVovEvozir VDMVOVEVOZIR_CORVANTA2: \"c\"\n"
                           "*DefaultVPD_vdmVovEvozir: VDMVOVEVOZIR_CORVANTA2\n"
                           "*CloseUI: *VPD_vdmVovEvozir\n"
                           "*OpenUI *VPD_vdmVovEvozir 3: PickOne\n"
                           "*DefaultVPD_vdmVovEvozir: VDMVOVEVOZIR_PASSTHROUGH\n"
                           "*CloseUI: *VPD_vdmVovEvozir\n"
                           "*OpenUI *VPD_vdmVovEvozir -4: PickOne\n"
                           "*DefaultVPD_vdmVovEvozir: VDMVOVEVOZIR_JBPASS\n"
                           "*CloseUI: *VPD_vdmVovEvozir\n");
    ASSERT_NE(parse, nullptr);
    auto entries = EntriesOf(parse.get());
    ASSERT_EQ(entries.size(), 4u);
    UiEntry* base = entries[0];
    // The alternative copies the first entry (type, options, default), the value after the colon
    // is not read; its option lines add to the shared list.
    EXPECT_EQ(DescribeOptions(base), "0=off 2=v 8=c");
    // The base was closed while its list was 0, 2, so value 2 became index 1. The option added
    // later goes to the end and leaves that index valid.
    EXPECT_EQ(base->defaultValue, 1);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(entries[i]->key, kVovEntry);
        EXPECT_EQ(entries[i]->itemId, kVovField);
        EXPECT_EQ(entries[i]->typeWord, kUiPickOne);
        // Compares pointers: there is one list, not equal copies. This is why the 8=c line given
        // under the first alternative shows up in the base entry above.
        EXPECT_EQ(entries[i]->options, base->options);
    }
    EXPECT_EQ(entries[1]->aliasKey, 2);
    EXPECT_EQ(entries[1]->defaultValue, 2); // the index of CORVANTA2
    // Value 1 names no option but is below the option count: an alternative keeps it.
    EXPECT_EQ(entries[2]->aliasKey, 3);
    // The list holds 0, 2 and 8, so its count is 3 and the value 1 is below it.
    EXPECT_EQ(entries[2]->defaultValue, 1);
    // Value 3 names no option and is not below the count: index 0.
    EXPECT_EQ(entries[3]->aliasKey, -4);
    EXPECT_EQ(entries[3]->defaultValue, 0);
    // Alternatives take no item slot.
    EXPECT_EQ(*HeaderItemSlot(parse->header, kVovField), base);
}

// Identity names another item whose entry is taken over. The type bits, the option list and the
// default come from the target, and option lines in the Identity block go into the target's list.
// All of this needs the target's block to come earlier in the text.
TEST_F(UiStatements, IdentityEntryTakesTheTargetsListAndTheLaterEntryHoldsTheSlot) {
    auto parse =
        ParseText("*OpenUI *VPD_IDC_PRESET_CHOICE_PAPERSIZE: PickOne\n"
                  "*VPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A4: \"a4\"\n"
                  "*VPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A3: \"a3\"\n"
                  "*DefaultVPD_IDC_PRESET_CHOICE_PAPERSIZE: IDS_PAPERSIZE_A3\n"
                  "*CloseUI: *VPD_IDC_PRESET_CHOICE_PAPERSIZE\n"
                  "*OpenUI *VPD_IDC_PRESET_CHOICE_PAPERSIZE2: Identity *VPD_IDC_PRESET_CHOICE_PAPERSIZE\n"
                  "*VPD_IDC_PRESET_CHOICE_PAPERSIZE2 IDS_PAPERSIZE_LETTER: \"lt\"\n"
                  "*CloseUI: *VPD_IDC_PRESET_CHOICE_PAPERSIZE2\n"
                  "*OpenUI *VPD_IDC_PRESET_CHOICE_COLOR: Identity *VPD_vdmBiDirect\n"
                  "*VPD_IDC_PRESET_CHOICE_COLOR IDS_COLOR: \"c\"\n"
                  "*CloseUI: *VPD_IDC_PRESET_CHOICE_COLOR\n");
    ASSERT_NE(parse, nullptr);
    auto entries = EntriesOf(parse.get());
    ASSERT_EQ(entries.size(), 3u);
    UiEntry* target = entries[0];
    UiEntry* identity = entries[1];
    EXPECT_EQ(identity->key, 507);
    // The alias is the key of the target's model entry, while the entry keeps its own key, 507.
    EXPECT_EQ(identity->aliasKey, 468);
    EXPECT_EQ(identity->itemId, 8);
    EXPECT_EQ(identity->typeWord, kUiIdentity | kUiPickOne);
    EXPECT_EQ(identity->options, target->options);
    // The order is that of the text and not of the values. The third option was added through the
    // Identity block.
    EXPECT_EQ(DescribeOptions(target), "41=a4 40=a3 48=lt");
    // The default A3 has value 40, which stands second in the list, so both entries hold index 1.
    EXPECT_EQ(target->defaultValue, 1);
    EXPECT_EQ(identity->defaultValue, 1);
    // Both entries are item 8: the parse's slot holds the later one.
    EXPECT_EQ(*HeaderItemSlot(parse->header, 8), identity);
    // An Identity entry whose target has no entry yet stays a bare Identity: no option list.
    EXPECT_EQ(entries[2]->typeWord, kUiIdentity);
    // The alias is noted even though the target has no entry. The option line in this block has no
    // list to go to, so options stays null.
    EXPECT_EQ(entries[2]->aliasKey, 16);
    EXPECT_EQ(entries[2]->options, nullptr);
}

// The expected options are in the form DescribeOptions gives: each value in list order, followed
// by =text where the item has an invocation. An empty string means no options.
struct IdListCase {
    const char* value;
    const char* options;
};

// An item is a bare symbol or a braced symbol with an optional quoted invocation, and the list may
// run over several lines. Reading stops at the first thing that does not fit and keeps what came
// before: after NOT_A_SYMBOL the valid CORVANTA2 is lost and just 0 remains. A repeated symbol is
// dropped, as with option lines.
TEST_F(UiStatements, IdListLines) {
    const IdListCase cases[] = {
        {"IDList { VDMVOVEVOZIR_OFF {VDMVOVEVOZIR_VOVEVOZIR \"<1B>v\"}\n VDMVOVEVOZIR_CORVANTA2 }",
         "0 2=\x1Bv 8"},
        {"IDList{VDMVOVEVOZIR_OFF}", "0"},
        {"IDList{{VDMVOVEVOZIR_OFF\"t\"}{VDMVOVEVOZIR_CORVANTA2}}", "0=t 8"},
        {"IDList words first { VDMVOVEVOZIR_OFF }", "0"},
        {"IDList { VDMVOVEVOZIR_OFF NOT_A_SYMBOL VDMVOVEVOZIR_CORVANTA2 }", "0"},
        {"IDList { {VDMVOVEVOZIR_OFF \"a\" x} VDMVOVEVOZIR_CORVANTA2 }", "0=a"},
        {"IDList { VDMVOVEVOZIR_OFF VDMVOVEVOZIR_OFF }", "0"},
        {"IDList no brace", ""},
        {"IDList {}", ""},
    };
    for (const IdListCase& c : cases) {
        std::vector<DescWarning> warnings;
        auto parse = ParseText(std::string("*OpenUI *VPD_vdmVovEvozir: PickMany\n*VPD_vdmVovEvozir: ") +
                                   c.value + "\n*CloseUI: *VPD_vdmVovEvozir\n",
                               &warnings);
        ASSERT_NE(parse, nullptr) << c.value;
        EXPECT_EQ(DescribeOptions(parse->header->entries), c.options) << c.value;
        // Broken lists are cut short without a warning, so a shorter option list is the one sign
        // of a mistake in the text.
        EXPECT_TRUE(warnings.empty()) << c.value << " " << DescribeWarnings(warnings);
    }
}

// A Boolean entry keeps one record with a default and two texts in place of an option list. A
// later line for the same text replaces the earlier one, so on2 wins over on, whereas a PickOne
// block keeps the first of two equal options. Of the default line just the first word counts.
TEST_F(UiStatements, BooleanEntries) {
    auto parse = ParseText("*OpenUI *VPD_vdmBiDirect: Boolean\n"
                           "*DefaultVPD_vdmBiDirect: True trailing\n"
                           "*VPD_vdmBiDirect True: \"on\"\n"
                           "*VPD_vdmBiDirect False: \"off\"\n"
                           "*VPD_vdmBiDirect True: \"on2\"\n"
                           "*VPD_vdmBiDirect Other: \"other\"\n"
                           "*CloseUI: *VPD_vdmBiDirect\n"
                           "*OpenUI *VPD_IDC_BASIC_BMP_PRINTER: Boolean\n"
                           "*DefaultVPD_IDC_BASIC_BMP_PRINTER: True\n"
                           "*CloseUI: *VPD_IDC_BASIC_BMP_PRINTER\n");
    ASSERT_NE(parse, nullptr);
    // The options pointer is untyped. This cast is valid because the entry was opened as Boolean;
    // the entries of the PickOne tests hold an option list there.
    auto* record = static_cast<BooleanValueRecord*>(parse->header->entries->options);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->defaultValue, 1u);
    EXPECT_STREQ(record->trueText, "on2");
    // Any qualifier other than True sets the False text.
    EXPECT_STREQ(record->falseText, "other");
    EXPECT_EQ(GetParsedItemDefault(parse.get(), 710), 1);
    // Field 1544 has no item slot: found along the entry list.
    EXPECT_EQ(HeaderItemSlot(parse->header, 1544), nullptr);
    EXPECT_EQ(GetParsedItemDefault(parse.get(), 1544), 1);
    // Field 999 has a slot but no entry in this text, and 0 is no field. Both give 0, which cannot
    // be told from a default of False.
    EXPECT_EQ(GetParsedItemDefault(parse.get(), 999), 0);
    EXPECT_EQ(GetParsedItemDefault(parse.get(), 0), 0);
}

// Which lines a block takes depends on its type. Numeric refuses option, IDList and Default lines,
// Boolean refuses an IDList, and PickOne refuses a bare value that does not begin with IDList.
// Each refusal gives a warning but leaves the block open, so the CloseUI lines still work.
TEST_F(UiStatements, LinesThatDoNotFitTheEntrysRecordAreRejected) {
    std::vector<DescWarning> warnings;
    auto parse = ParseText("*OpenUI *VPD_IDC_PRESET_EDIT_COPIES: Numeric\n"
                           "*VPD_IDC_PRESET_EDIT_COPIES True: \"t\"\n"
                           "*VPD_IDC_PRESET_EDIT_COPIES: IDList { IDS_COLOR }\n"
                           "*DefaultVPD_IDC_PRESET_EDIT_COPIES: 3\n"
                           "*CloseUI: *VPD_IDC_PRESET_EDIT_COPIES\n"
                           "*OpenUI *VPD_vdmBiDirect: Boolean\n"
                           "*VPD_vdmBiDirect: IDList { IDS_COLOR }\n"
                           "*CloseUI: *VPD_vdmBiDirect\n"
                           "*OpenUI *VPD_vdmVovEvozir: PickOne\n"
                           "*VPD_vdmVovEvozir: NotAnIdList\n"
                           "*CloseUI: *VPD_vdmVovEvozir\n",
                           &warnings);
    ASSERT_NE(parse, nullptr);
    for (UiEntry* entry : EntriesOf(parse.get())) {
        // A refused line must not create the record or list it would have filled, so the pointer
        // stays null for all three types.
        EXPECT_EQ(entry->options, nullptr) << entry->key;
    }
    EXPECT_EQ(DescribeWarnings(warnings), "2:VPD_IDC_PRESET_EDIT_COPIES:not accepted; "
                                          "3:VPD_IDC_PRESET_EDIT_COPIES:not accepted; "
                                          "4:DefaultVPD_IDC_PRESET_EDIT_COPIES:not accepted; "
                                          "7:VPD_vdmBiDirect:not accepted; 10:VPD_vdmVovEvozir:not accepted");
}

// A repeated name line replaces the earlier value. Quoted text is taken from the first quote on,
// so the x before it is skipped, and %\" inside stands for a quote character that does not end the
// text.
TEST_F(UiStatements, LibraryNamesAndVersion) {
    auto parse = ParseText("*FileVersion: 1.00\n"
                           "*UIResDLLName: \"FIRST.DLL\"\n"
                           "*UIResDLLName: x \"PRNUI%\".DLL\"\n"
                           "*DuzDepDLLName: \"DUZ.DLL\"\n"
                           "*DuzDepDLLName: \"\"\n");
    ASSERT_NE(parse, nullptr);
    EXPECT_EQ(std::u16string(parse->header->fileVersion), u"1.00");
    EXPECT_EQ(std::u16string(parse->header->uiResDllName), u"PRNUI\".DLL");
    // An empty name clears the earlier one to null and not to an empty string, so users of the
    // header have one test for a missing name.
    EXPECT_EQ(parse->header->duzDepDllName, nullptr);
}

TEST_F(UiStatements, EmptyDescriptionGivesAnEmptyHeader) {
    auto parse = ParseText("\n\n*% only a comment\n");
    ASSERT_NE(parse, nullptr);
    const auto* bytes = reinterpret_cast<const unsigned char*>(parse->header);
    // Counts zero bytes over the whole struct, padding included. A header field that starts with a
    // value other than zero would make this fail.
    EXPECT_EQ(std::count(bytes, bytes + sizeof(ModelDescHeader), 0),
              static_cast<long>(sizeof(ModelDescHeader)));
}

// Pins the byte layout of the slots, 8 bytes each, in three runs that follow one another: ids 1 to
// 696, then 10001 to 10434, then 697 to 1543. Id 696 lies at 48 + 695 * 8 = 5608, and the next
// slot, 5616, belongs to 10001 and not to 697. A header field added before or between the runs
// breaks these numbers.
TEST_F(UiStatements, HeaderItemSlots) {
    auto parse = ParseText("");
    ModelDescHeader* h = parse->header;
    auto offset = [h](std::uint32_t id) {
        return reinterpret_cast<const char*>(HeaderItemSlot(h, id)) - reinterpret_cast<const char*>(h);
    };
    EXPECT_EQ(offset(1), 48);
    EXPECT_EQ(offset(696), 5608);
    EXPECT_EQ(offset(10001), 5616);
    EXPECT_EQ(offset(10434), 9080);
    EXPECT_EQ(offset(697), 9088);
    EXPECT_EQ(offset(1543), 15856);
    // The ids just outside the runs, and one beyond 16 bits, must give null and not the address of
    // a neighbouring field.
    for (std::uint32_t id : {0u, 1544u, 10000u, 10435u, 70000u}) {
        EXPECT_EQ(HeaderItemSlot(h, id), nullptr) << id;
    }
    EXPECT_EQ(HeaderItemSlot(nullptr, 1), nullptr);
}

} // namespace
