// The PJL command-block engine: the line parser as a table of good and bad texts, the growing
// text buffer, and the engine on the demo printer.
#include "pjl_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace gryn::test {
namespace {

using namespace gryn::pjl;

// Checks how PJL SET lines become settings on a handle and how the engine answers with the lines
// that ended up different. The first tests call single steps on plain strings or a bare handle:
// parsing one line, finding a key, comparing two blocks, rebuilding a base and marking slots. The
// later ones use the PjlTest fixture, whose SetBase parses and applies a whole block and whose
// Update applies one request; both end in CmdBuildChangeBlock. That order matters, because a
// request acts only on the base, slots and settings that SetBase left in the handle. Expected
// texts are compared byte for byte, including the blank before each CR LF that Block writes.
TEST(PjlParseSetLineTest, ParsesGoodLinesAndRefusesBadOnes) {
    // With its NUL, a 271-character token fills a 272-byte buffer exactly. One character more must
    // be refused, for the key and for the value alike.
    const std::string longToken(271, 'K');
    const std::string tooLong(272, 'K');
    struct Case {
        std::string text;
        int used; // -1 refused, 0 the end of the block
        const char* key;
        const char* value;
    };
    // The count covers everything up to and including the CR LF, so a caller can add it to its
    // pointer to reach the next line. In the tab example 2 + 4 + 1 + 3 + 2 + 6 + 5 + 2 gives 25,
    // which leaves "next" unread.
    const Case cases[] = {
        {"@PJL SET COPIES = 2 \r\n", 22, "COPIES", "2"},
        {"@PJL SET COPIES = 2\r\n", 21, "COPIES", "2"},
        {"\t @PJL\tSET  COPIES\t=\t2\t\r\nnext", 25, "COPIES", "2"},
        {"@PJLSETCOPIES = 2\r\n", 19, "COPIES", "2"},     // no blank needed before SET or the key
        {"@PJL SET USERCODE = \r\n", 22, "USERCODE", ""}, // an empty value
        {"@PJL SET K = \x1b"
         "E\"x\r\n",
         19, "K",
         "\x1b"
         "E\"x"}, // parsed; only matched later
        {"@PJL SET " + longToken + " = " + longToken + "\r\n", 9 + 271 + 3 + 271 + 2, nullptr, nullptr},
        {"", 0, "", ""},
        {" \t ", 0, "", ""},
        {"@PJL SET COPIES=2\r\n", 19, "COPIES", "2"}, // the key ends at its "=" too
        {"@PJL SET COPIES =2 \r\n", 21, "COPIES", "2"},
        {"@PJL SET COPIES= 2\r\n", 20, "COPIES", "2"},
        {"@PJLSETCOPIES=2\r\n", 17, "COPIES", "2"},
        {"@PJL SET COPIES==2\r\n", 20, "COPIES", "=2"}, // a value may hold "=": it is only matched
        {"@PJL SET COPIES 2\r\n", -1, nullptr, nullptr},
        {"@PJL SET =2\r\n", -1, nullptr, nullptr},
        {"@PJL SET COPIES = 2 ", -1, nullptr, nullptr},    // no CR LF
        {"@PJL SET COPIES = 2\n", -1, nullptr, nullptr},   // LF alone
        {"@PJL SET COPIES = 2\r", -1, nullptr, nullptr},   // CR alone
        {"@pjl SET COPIES = 2\r\n", -1, nullptr, nullptr}, // case matters
        {"@PJL set COPIES = 2\r\n", -1, nullptr, nullptr},
        {"@PJL SET = 2\r\n", -1, nullptr, nullptr},            // no key
        {"@PJL SET COPIES = 2 3\r\n", -1, nullptr, nullptr},   // a blank inside the value
        {"\r\n@PJL SET COPIES = 2\r\n", -1, nullptr, nullptr}, // an empty line
        {"@PJL SET " + tooLong + " = 1\r\n", -1, nullptr, nullptr},
        {"@PJL SET K = " + tooLong + "\r\n", -1, nullptr, nullptr},
        {"@PJL", -1, nullptr, nullptr},
        {"@PJL SET", -1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        // The eight extra bytes act as a guard zone: an overrun of the 272 bytes lands in memory
        // the test owns and changes the 'x' behind the buffer.
        char key[kPjlTokenBuffer + 8];
        char value[kPjlTokenBuffer + 8];
        std::memset(key, 'x', sizeof key);
        std::memset(value, 'x', sizeof value);
        EXPECT_EQ(PjlParseSetLine(c.text.c_str(), key, value), c.used);
        // Nothing is written past the 272-byte buffers.
        EXPECT_EQ(key[kPjlTokenBuffer], 'x');
        EXPECT_EQ(value[kPjlTokenBuffer], 'x');
        // Refused lines and the 271-character case carry no expected texts, so only their count
        // and guard bytes are checked. The two blank texts do expect empty strings, which means
        // the parser has to end both buffers even when it answers 0, as they were filled with 'x'.
        if (c.key) {
            EXPECT_STREQ(key, c.key);
            EXPECT_STREQ(value, c.value);
        }
    }
    char key[kPjlTokenBuffer];
    char value[kPjlTokenBuffer];
    // A null text or a null key buffer answers 0, the same as the end of a block, so a loop over
    // lines simply stops.
    EXPECT_EQ(PjlParseSetLine(nullptr, key, value), 0);
    EXPECT_EQ(PjlParseSetLine("@PJL SET A = 1\r\n", nullptr, value), 0);
}

// The key A occurs twice with different values, so the result "1" proves that the first match
// wins. The lookup parses line by line and gives up at "bad", which hides the well-formed C line
// after it.
TEST(PjlBlockTest, FindsTheFirstValueOfAKeyUpToTheFirstBadLine) {
    const std::string block =
        "@PJL SET A = 1 \r\n@PJL SET B = 2 \r\n@PJL SET A = 3 \r\nbad\r\n@PJL SET C = 4 \r\n";
    char value[kPjlTokenBuffer];
    PjlFindKeyValue(block.c_str(), "A", value);
    EXPECT_STREQ(value, "1");
    PjlFindKeyValue(block.c_str(), "B", value);
    EXPECT_STREQ(value, "2");
    // The buffer still holds "2" from the search before, so the empty result also shows that a
    // miss clears it.
    PjlFindKeyValue(block.c_str(), "C", value); // behind the bad line
    EXPECT_STREQ(value, "");
    PjlFindKeyValue(block.c_str(), "a", value); // byte for byte
    EXPECT_STREQ(value, "");
}

TEST(PjlBlockTest, ATextBufferKeepsItsBytesAsItGrows) {
    TextBuffer buffer;
    std::string expected;
    // A line takes 20 bytes plus its key: 10 lines of 24, 90 of 25 and 300 of 26 make 10290 bytes.
    // That is beyond the 8192 asserted below, so the comparison covers text written before and
    // after the buffer grew.
    for (int i = 0; i < 400; ++i) {
        const std::string key = "KEY" + std::to_string(i);
        ASSERT_EQ(PjlEmitSet(buffer, key.c_str(), "VALUE"), 0);
        expected += "@PJL SET " + key + " = VALUE \r\n";
    }
    ASSERT_GT(buffer.length(), 4096 * 2);
    EXPECT_EQ(buffer.str(), expected);
    // The text is followed by a NUL that length() does not count, so data() can be handed on as a
    // C string.
    EXPECT_EQ(buffer.data()[buffer.length()], 0);
    // A list keeps each text's NUL and is closed by one more.
    TextBuffer list;
    // Append adds the characters without their NUL, so each terminator has to be pushed
    // separately.
    list.Append("A");
    list.Push(0);
    list.Append("BC");
    list.Push(0);
    list.Push(0);
    // The length 6 is needed because the std::string constructor would otherwise stop at the first
    // NUL and compare only "A".
    EXPECT_EQ(list.str(), std::string("A\0BC\0\0", 6));
}

TEST(PjlBlockTest, SafeValuesHoldNoControlByteQuoteOrBlank) {
    // The bytes e3 81 82 are negative where char is signed, yet they must pass. A plain signed
    // comparison against the blank would wrongly count them as control bytes.
    for (const char* good : {"", "A4", "TRAY1", "-12", "\xe3\x81\x82"}) {
        EXPECT_EQ(PjlIsSafeValue(good), 1) << good;
    }
    for (const char* bad : {"A\x1b", "\r", "\n", "a\tb", "\x7f", "x\"y", "a b", "\x01"}) {
        EXPECT_EQ(PjlIsSafeValue(bad), 0);
    }
    // An empty value is accepted but a null one is not, so a caller must not treat the two alike.
    EXPECT_EQ(PjlIsSafeValue(nullptr), 0);
}

// Each base key in the current block is measured against the request's value if there is a
// non-empty one, else against the base's. The line written carries the current value. With A = 7
// requested and A = 1 in force, the answer is A = 1 even though the base holds 1 too.
TEST(PjlBlockTest, TheChangedLinesAreTheBaseKeysWhoseValueMovedOrWhoseRequestDidNotStick) {
    const std::string base = Block({"A = 1", "B = 2", "C = 3"});
    struct Case {
        const char* what;
        std::string current;
        const char* request; // null: none
        std::string changed;
    };
    const Case cases[] = {
        {"nothing moved", Block({"A = 1", "B = 2", "C = 3"}), nullptr, ""},
        {"a key the constraints moved", Block({"A = 1", "B = 5", "C = 3"}), nullptr, Block({"B = 5"})},
        {"the request stuck", Block({"A = 7", "B = 2"}), "@PJL SET A = 7 \r\n", ""},
        {"the request did not stick", Block({"A = 1", "B = 2"}), "@PJL SET A = 7 \r\n", Block({"A = 1"})},
        {"the request stuck and moved another", Block({"A = 7", "B = 9"}), "@PJL SET A = 7 \r\n",
         Block({"B = 9"})},
        {"a key the base lacks", Block({"D = 4", "A = 1"}), "@PJL SET D = 5 \r\n", ""},
        {"an empty request value counts as none", Block({"A = 8"}), "@PJL SET A = \r\n", Block({"A = 8"})},
        {"the comparison stops at a line that does not parse",
         "@PJL SET B = 6 \r\n@PJL SET COPIES 2\r\n" + Block({"A = 9"}), nullptr, Block({"B = 6"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextBuffer changed;
        // The answer stays 0 even when the current block breaks off at a malformed line: B = 6
        // before it is reported, A = 9 after it is not.
        EXPECT_EQ(CmdDiffBlocks(changed, base.c_str(), c.current.c_str(), c.request), 0);
        EXPECT_EQ(changed.str(), c.changed);
    }
    TextBuffer changed;
    // With no base there are no keys to compare, so the call succeeds and writes nothing.
    EXPECT_EQ(CmdDiffBlocks(changed, nullptr, base.c_str(), nullptr), 0);
    EXPECT_EQ(changed.length(), 0);
}

TEST(PjlBlockTest, TheRebuiltBaseKeepsBaseOrderWithTheValuesInForce) {
    gryn::duz::DuzHandle h; // the rebuild reads only the table through the handle
    const std::string base =
        Block({"TRAY = TRAY1", "COPIES = 2", "OTHER = X", "APLPAGESIZE = A4", "USERCODE = 7",
               "MEDIATYPE = \x1b"
               "E"});
    // The two keys stand in the opposite order to the base, so the result shows that order comes
    // from the base and only the values come from here.
    const std::string current = Block({"APLPAGESIZE = A3", "TRAY = TRAY2"});
    TextBuffer rebuilt;
    CmdRebuildBase(rebuilt, &h, base.c_str(), current.c_str(), "@PJL SET COPIES = 3 \r\n");
    // Lines the current block lacks keep the request's or the base's value when they are job keys; a
    // key the table lacks, a value key and a value with a control byte are dropped.
    EXPECT_EQ(rebuilt.str(), Block({"TRAY = TRAY2", "COPIES = 3", "APLPAGESIZE = A3"}));
    // A request value with a control byte or a quote is refused there: the base's value stays.
    TextBuffer refused;
    CmdRebuildBase(refused, &h, base.c_str(), current.c_str(),
                   "@PJL SET A = 1 \r\n@PJL SET COPIES = 3\x1b \r\n");
    EXPECT_EQ(refused.str(), Block({"TRAY = TRAY2", "COPIES = 2", "APLPAGESIZE = A3"}));
    TextBuffer withoutRequest;
    // Without a request, COPIES = 2 is dropped because the current block lacks it. In the case
    // above the request was present, and the base's value stayed even though the requested one was
    // refused.
    CmdRebuildBase(withoutRequest, &h, base.c_str(), current.c_str(), nullptr);
    EXPECT_EQ(withoutRequest.str(), Block({"TRAY = TRAY2", "APLPAGESIZE = A3"}));
}

TEST(PjlSlotTest, SlotsRunFrom1To724) {
    gryn::duz::DuzHandle h;
    // Slots count from 1, and the fixture reads slot n at index n - 1. A number outside the range
    // is refused when set, but when compared it answers 0, which reads as no difference.
    for (std::int32_t slot : {0, -1, 725, 10002}) {
        EXPECT_EQ(CmdSetSlot(&h, slot, 1), -1) << slot;
        EXPECT_EQ(CmdSlotDiffers(&h, slot, 1), 0) << slot;
    }
    EXPECT_EQ(CmdSetSlot(nullptr, 1, 1), -1);
    // An unset slot differs even from 0, so being set has to be tracked apart from the value.
    EXPECT_EQ(CmdSlotDiffers(&h, 724, 0), 1); // unset
    EXPECT_EQ(CmdSetSlot(&h, 724, 2), 0);
    EXPECT_EQ(CmdSlotDiffers(&h, 724, 2), 0);
    EXPECT_EQ(CmdSlotDiffers(&h, 724, 1), 1);
    // FORCEFEED stands for no slot and is always active; USERCODE names a setting no slot mirrors.
    EXPECT_EQ(CmdKeyIsActive(&h, FindCommandByName(&h, "FORCEFEED", kPjlJobKey)), 1);
    EXPECT_EQ(CmdKeyIsActive(&h, FindCommandByName(&h, "USERCODE", kPjlValueKey)), 0);
    EXPECT_EQ(CmdKeyIsActive(&h, FindCommandByName(&h, "BOOKLET", kPjlJobKey)), 1);
    EXPECT_EQ(CmdCheckRequiredKeys(&h), -1);
    // The check fails while these four slots are unset and passes once all of them are set,
    // whatever else is marked. SetBase turns a failure into -2 and resets the handle.
    for (std::int32_t slot : {8, 7, 46, 13}) {
        CmdSetSlot(&h, slot, 1);
    }
    EXPECT_EQ(CmdCheckRequiredKeys(&h), 0);
    // Keys are found byte for byte and by their access.
    EXPECT_EQ(FindCommandByName(&h, "copies", kPjlJobKey), nullptr);
    // The access mask is part of the search. TRAYPAPER1 exists but cannot be found for a base,
    // which is why SetBase passes over such a line instead of failing.
    EXPECT_EQ(FindCommandByName(&h, "TRAYPAPER1", kAccessBase), nullptr);
    EXPECT_NE(FindCommandByName(&h, "TRAYPAPER1", kPjlValueKey), nullptr);
    EXPECT_EQ(FindCommandByName(&h, "APLPAGESIZE", kPjlOptionKey), nullptr);
}

// The starting block for the accepted cases below. Since a rebuilt base keeps its order, their
// expected texts can be written as this block plus further lines.
const std::string kBase =
    Block({"APLPAGESIZE = A4", "APLPAGELAYOUT = PORTRAIT", "PAPER = A4", "TRAY = TRAY1"});

TEST_F(PjlTest, ABaseIsAcceptedRefusedByAConstraintOrMalformed) {
    struct Case {
        const char* what;
        std::string block;
        int result;
        std::string changed;
    };
    // The result 0 means the base stands as sent, 1 that some values were changed, -1 a line that
    // does not parse and -2 an empty base or one without its required keys. STAPLE = LEFTTOP
    // parses and is applied, but comes back as STAPLE = OFF with result 1.
    const Case cases[] = {
        {"the required keys", kBase, 0, ""},
        {"keys the table lacks and value keys are passed over",
         kBase + Block({"JOBNAME = X", "TRAYPAPER1 = A3"}), 0, ""},
        {"a staple without a finisher", kBase + Block({"STAPLE = LEFTTOP"}), 1, Block({"STAPLE = OFF"})},
        {"a tray text list C lacks",
         Block({"APLPAGESIZE = A4", "APLPAGELAYOUT = PORTRAIT", "PAPER = A4", "TRAY = TRAY9"}), -2, ""},
        {"without PAPER", Block({"APLPAGESIZE = A4", "APLPAGELAYOUT = PORTRAIT", "TRAY = TRAY1"}), -2, ""},
        {"empty", "", -2, ""},
        {"blanks only", " \t ", -2, ""},
        {"a line without blanks around its =", kBase + "@PJL SET STAPLE=LEFTTOP\r\n", 1,
         Block({"STAPLE = OFF"})},
        {"a line without its =", kBase + "@PJL SET COPIES 2\r\n", -1, ""},
        {"a line without CR LF", kBase + "@PJL SET COPIES = 2", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SetBase(c.block), c.result);
        EXPECT_EQ(h.changeText, c.changed);
        // A change block's length includes its NUL, but an empty block has length 0 rather than 1.
        // The STAPLE = OFF line has 24 characters, so its length is 25.
        EXPECT_EQ(h.changeLength, c.changed.empty() ? 0 : static_cast<std::int32_t>(c.changed.size() + 1));
        // SetBase resets the handle first and stores the text only after parsing and the key
        // check, so a refused base leaves none behind, not even the previous one.
        if (c.result < 0) {
            EXPECT_EQ(h.baseLength, 0);
        }
    }
    // The stored base carries the values in force.
    ASSERT_EQ(SetBase(kBase + Block({"STAPLE = LEFTTOP"})), 1);
    EXPECT_EQ(h.baseText, kBase + Block({"STAPLE = OFF"}));
    EXPECT_EQ(h.baseLength, static_cast<std::int32_t>(h.baseText.size() + 1));
}

TEST_F(PjlTest, ARequestIsAppliedRefusedByAConstraintOrMalformed) {
    const std::string base = kBase + Block({"DUPLEX = ON", "COLLATE = SORT", "STAPLE = OFF", "NUP = OFF"});
    struct Case {
        const char* what;
        std::string request;
        int result;
        std::string changed;
        std::string baseAfter;
    };
    const std::string withNup =
        kBase + Block({"DUPLEX = ON", "COLLATE = SORT", "STAPLE = OFF", "NUP = 4IN1P1"});
    // Update applies only the first line of a request, so NUP = 4IN1P1 takes effect and the NUP =
    // OFF behind it does not. COPIES is a known key, but this base never set it, so it is inactive
    // and the request is passed over with 0.
    const Case cases[] = {
        {"the value the base holds", "@PJL SET DUPLEX = ON \r\n", 0, "", base},
        {"a value that sticks", "@PJL SET NUP = 4IN1P1 \r\n@PJL SET NUP = OFF \r\n", 0, "", withNup},
        {"a staple without a finisher", "@PJL SET STAPLE = TOP2 \r\n", 1, Block({"STAPLE = OFF"}), base},
        {"a key the base did not set", "@PJL SET COPIES = 5 \r\n", 0, "", base},
        {"a key the table lacks", "@PJL SET JOBNAME = X \r\n", 0, "", base},
        {"a value key", "@PJL SET TRAYPAPER1 = A3 \r\n", 0, "", base},
        {"a value no row carries", "@PJL SET NUP = 3IN1 \r\n", 1, Block({"NUP = OFF"}), base},
        {"empty", "", 0, "", base},
        {"a value that sticks, without blanks around its =", "@PJL SET NUP=4IN1P1\r\n", 0, "", withNup},
        {"a staple without a finisher, without blanks", "@PJL SET STAPLE=TOP2\r\n", 1,
         Block({"STAPLE = OFF"}), base},
        {"malformed", "@PJL SET NUP OFF\r\n", -1, "", base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An accepted request rewrites the stored base, so each case needs a new one to be
        // independent of the case before.
        ASSERT_EQ(SetBase(base), 0);
        EXPECT_EQ(Update(c.request), c.result);
        EXPECT_EQ(h.changeText, c.changed);
        EXPECT_EQ(h.baseText, c.baseAfter);
    }
}

TEST_F(PjlTest, CollateSetsTheSortSwitchAndOffKeepsTheSortType) {
    ASSERT_EQ(SetBase(kBase + Block({"COLLATE = SORT"})), 0);
    EXPECT_EQ(Item(FieldId::vdmSortType), 1u);
    EXPECT_EQ(Item(FieldId::vdmFuncSelectSort), 1u);
    // ROTATEALL puts 6 in the sort type. OFF then clears only the switch, so the setting and slot
    // 119 both keep 6.
    ASSERT_EQ(SetBase(kBase + Block({"COLLATE = ROTATEALL"})), 0);
    ASSERT_EQ(Update("@PJL SET COLLATE = OFF \r\n"), 0);
    EXPECT_EQ(Item(FieldId::vdmFuncSelectSort), 0u);
    EXPECT_EQ(Item(FieldId::vdmSortType), 6u);
    EXPECT_EQ(Slot(119), 6);
    TextBuffer current;
    // The emitted text has to follow the switch: the remaining sort type 6 would otherwise bring
    // ROTATEALL back.
    ASSERT_EQ(CmdEmitAllSet(current, &h), 0);
    EXPECT_NE(current.str().find("@PJL SET COLLATE = OFF \r\n"), std::string::npos);
    EXPECT_EQ(h.baseText, kBase + Block({"COLLATE = OFF"}));
}

TEST_F(PjlTest, BindingAndBookletGiveTheSameBindingInEitherOrder) {
    struct Case {
        const char* binding;
        const char* booklet;
        std::uint64_t duplexType;
        std::int32_t state;
    };
    for (const Case& c : {Case{"LEFT", "BOOKLETC", 19, 1}, Case{"LEFT", "OFF", 3, 0},
                          Case{"RIGHT", "BOOKLETF", 21, 2}, Case{"TOP", "BOOKLETC", 17, 1}}) {
        const std::string binding = std::string("BINDING = ") + c.binding;
        const std::string booklet = std::string("BOOKLET = ") + c.booklet;
        // Lines are applied one at a time, so whichever key comes second must combine with what
        // the first already set. LEFT with BOOKLETC gives 19 either way, where LEFT with the
        // booklet off gives 3.
        for (bool bindingFirst : {true, false}) {
            SCOPED_TRACE(binding + ", " + booklet + (bindingFirst ? "" : " (booklet first)"));
            const std::string lines = bindingFirst ? Block({"DUPLEX = ON", binding.c_str(), booklet.c_str()})
                                                   : Block({"DUPLEX = ON", booklet.c_str(), binding.c_str()});
            ASSERT_GE(SetBase(kBase + lines), 0);
            EXPECT_EQ(Item(FieldId::vdmDuplexType), c.duplexType);
            EXPECT_EQ(Slot(724), c.state);
        }
    }
    // A booklet request turns the binding the base holds into its form.
    ASSERT_EQ(SetBase(kBase + Block({"DUPLEX = ON", "BINDING = LEFT", "BOOKLET = OFF"})), 0);
    // The duplex type goes from 3 to 22, while the base keeps BINDING = LEFT and only its BOOKLET
    // line changes.
    EXPECT_EQ(Update("@PJL SET BOOKLET = BOOKLETF \r\n"), 0);
    EXPECT_EQ(Item(FieldId::vdmDuplexType), 22u);
    EXPECT_EQ(h.baseText, kBase + Block({"DUPLEX = ON", "BINDING = LEFT", "BOOKLET = BOOKLETF"}));
}

TEST_F(PjlTest, MarginsTravelInDotsAtTheDestinationResolution) {
    // The numbers below hold only at this resolution, where one unit of the text equals two dots:
    // 50 becomes 100 and 1 becomes 2.
    ASSERT_EQ(Item(FieldId::vdmDstResolutionW), 600u);
    ASSERT_EQ(SetBase(kBase + Block({"MARGINODD = 50"})), 0);
    EXPECT_EQ(Item(FieldId::vdmMarginOdd), 100u);
    EXPECT_EQ(Update("@PJL SET MARGINODD = 1 \r\n"), 0);
    EXPECT_EQ(Item(FieldId::vdmMarginOdd), 2u);
    EXPECT_EQ(h.baseText, kBase + Block({"MARGINODD = 1"}));

    const UiEntry* node = CmdFindNode(h.context, FieldNumber(FieldId::vdmMarginOdd), 0);
    ASSERT_NE(node, nullptr);
    struct Case {
        std::int64_t setting;
        const char* text;
    };
    // A quotient of 0 reads 1; 0 reads 0; a negative margin keeps its sign.
    for (const Case& c :
         {Case{100, "50"}, Case{1, "1"}, Case{0, "0"}, Case{-100, "-50"}, Case{2000000000, "1000000000"}}) {
        char text[16] = "";
        EXPECT_EQ(NodeValueText(h.context, node, c.setting, kPjlNumber, sizeof text, text),
                  static_cast<std::int32_t>(std::strlen(c.text) + 1));
        EXPECT_STREQ(text, c.text) << c.setting;
    }
    // Reading skips a leading blank, keeps the sign and stops at the first character that is no
    // digit, so "12abc" is 12 units, or 24 dots.
    EXPECT_EQ(NumberTextValue(h.context, node, " -50"), -100);
    EXPECT_EQ(NumberTextValue(h.context, node, "0"), 0);
    EXPECT_EQ(NumberTextValue(h.context, node, "12abc"), 24);
    // A number beyond 32 bits is taken at the 32-bit bound, never carried past 64 bits.
    EXPECT_EQ(NumberTextValue(h.context, node, "99999999999999999999999"), 2LL * INT32_MAX);
    EXPECT_EQ(NumberTextValue(h.context, node, "-99999999999999999999999"), 2LL * INT32_MIN);
    // A buffer too small gets nothing written and the size needed.
    char small[2] = "x";
    EXPECT_EQ(NodeValueText(h.context, node, 100, kPjlNumber, sizeof small, small), 3);
    EXPECT_STREQ(small, "x");
}

TEST_F(PjlTest, AForceFeedRequestGetsTheBaseValueBackTwiceAndLeavesTheBase) {
    // STAPLE sets the staple switch, so FORCEFEED is regenerated: without a finisher it is ALL.
    const std::string base = kBase + Block({"STAPLE = OFF", "FORCEFEED = ALL"});
    ASSERT_EQ(SetBase(base), 0);
    // The requested LEF is replaced by the computed ALL, so the answer is 1. The change text must
    // hold the line exactly twice, whereas a base that disagrees, as in the last case, is told
    // only once.
    EXPECT_EQ(Update("@PJL SET FORCEFEED = LEF \r\n"), 1);
    EXPECT_EQ(h.changeText, Block({"FORCEFEED = ALL", "FORCEFEED = ALL"}));
    EXPECT_EQ(h.baseText, base);
    EXPECT_EQ(Update("@PJL SET FORCEFEED = ALL \r\n"), 0);
    EXPECT_EQ(h.baseText, base);
    // A base whose FORCEFEED differs from the computed choice is told the choice and rewritten.
    ASSERT_EQ(SetBase(kBase + Block({"STAPLE = OFF", "FORCEFEED = SEF"})), 1);
    EXPECT_EQ(h.changeText, Block({"FORCEFEED = ALL"}));
    EXPECT_EQ(h.baseText, base);
}

TEST_F(PjlTest, ARequestValueThatWouldEndTheLineNeverReachesTheRebuiltBase) {
    // A base holding a job key that the regenerated block lacks (FORCEFEED without a staple or
    // punch setting) takes the request's value for it when it is rebuilt.
    ASSERT_EQ(SetBase(kBase), 0);
    const std::string base = kBase + Block({"FORCEFEED = SEF"});
    // The base is written straight into the handle, without the parsing and change block of
    // SetBase, so its FORCEFEED line is there when the request arrives. The length includes the
    // NUL, as for a base stored by SetBase.
    auto holdBase = [this, &base] {
        h.baseText = base;
        h.baseLength = static_cast<std::int32_t>(base.size() + 1);
    };
    for (const char* bad : {"\x1b"
                            "E",
                            "A\"B", "\x7f", "L\x01"}) {
        SCOPED_TRACE(static_cast<int>(bad[0]));
        holdBase();
        // The parser lets ESC and quotes through, so for those values the -1 comes from building
        // the change block. A failure there must leave the old base whole and no change text.
        EXPECT_EQ(Update(std::string("@PJL SET FORCEFEED = ") + bad + " \r\n"), -1);
        EXPECT_EQ(h.baseText, base);
        EXPECT_EQ(h.changeLength, 0);
    }
    holdBase();
    // No staple or punch setting is present, so there is no computed choice to contradict LEF. The
    // request is accepted with 0 and its value goes into the base.
    EXPECT_EQ(Update("@PJL SET FORCEFEED = LEF \r\n"), 0);
    EXPECT_EQ(h.baseText, kBase + Block({"FORCEFEED = LEF"}));
    // A value that is only matched is harmless: the answer names the value in force.
    ASSERT_EQ(SetBase(kBase), 0);
    // No tray row matches this text, so the setting stays at TRAY1 and the result is 1 instead of
    // -1. The requested bytes appear neither in the answer nor in the base.
    EXPECT_EQ(Update("@PJL SET TRAY = \x1b"
                     "E \r\n"),
              1);
    EXPECT_EQ(h.changeText, Block({"TRAY = TRAY1"}));
    EXPECT_EQ(h.baseText, kBase);
}

} // namespace
} // namespace gryn::test
