// The PJL command-block engine: the line parser as a table of good and bad texts, the growing
// text buffer, and the engine on the demo printer.
#include "pjl_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace gryn::test {
namespace {

using namespace gryn::pjl;

TEST(PjlParseSetLineTest, ParsesGoodLinesAndRefusesBadOnes) {
    const std::string longToken(271, 'K');
    const std::string tooLong(272, 'K');
    struct Case {
        std::string text;
        int used; // -1 refused, 0 the end of the block
        const char* key;
        const char* value;
    };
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
        {"@PJL SET COPIES=2\r\n", -1, nullptr, nullptr}, // "=" belongs to the key
        {"@PJL SET COPIES =2 \r\n", 21, "COPIES", "2"},
        {"@PJL SET COPIES = 2 ", -1, nullptr, nullptr},    // no CR LF
        {"@PJL SET COPIES = 2\n", -1, nullptr, nullptr},   // LF alone
        {"@PJL SET COPIES = 2\r", -1, nullptr, nullptr},   // CR alone
        {"@pjl SET COPIES = 2\r\n", -1, nullptr, nullptr}, // case matters
        {"@PJL set COPIES = 2\r\n", -1, nullptr, nullptr},
        {"@PJL SET = 2\r\n", -1, nullptr, nullptr},            // "=" taken as the key, then no "="
        {"@PJL SET COPIES = 2 3\r\n", -1, nullptr, nullptr},   // a blank inside the value
        {"\r\n@PJL SET COPIES = 2\r\n", -1, nullptr, nullptr}, // an empty line
        {"@PJL SET " + tooLong + " = 1\r\n", -1, nullptr, nullptr},
        {"@PJL SET K = " + tooLong + "\r\n", -1, nullptr, nullptr},
        {"@PJL", -1, nullptr, nullptr},
        {"@PJL SET", -1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        char key[kPjlTokenBuffer + 8];
        char value[kPjlTokenBuffer + 8];
        std::memset(key, 'x', sizeof key);
        std::memset(value, 'x', sizeof value);
        EXPECT_EQ(PjlParseSetLine(c.text.c_str(), key, value), c.used);
        // Nothing is written past the 272-byte buffers.
        EXPECT_EQ(key[kPjlTokenBuffer], 'x');
        EXPECT_EQ(value[kPjlTokenBuffer], 'x');
        if (c.key) {
            EXPECT_STREQ(key, c.key);
            EXPECT_STREQ(value, c.value);
        }
    }
    char key[kPjlTokenBuffer];
    char value[kPjlTokenBuffer];
    EXPECT_EQ(PjlParseSetLine(nullptr, key, value), 0);
    EXPECT_EQ(PjlParseSetLine("@PJL SET A = 1\r\n", nullptr, value), 0);
}

TEST(PjlBlockTest, FindsTheFirstValueOfAKeyUpToTheFirstBadLine) {
    const std::string block =
        "@PJL SET A = 1 \r\n@PJL SET B = 2 \r\n@PJL SET A = 3 \r\nbad\r\n@PJL SET C = 4 \r\n";
    char value[kPjlTokenBuffer];
    PjlFindKeyValue(block.c_str(), "A", value);
    EXPECT_STREQ(value, "1");
    PjlFindKeyValue(block.c_str(), "B", value);
    EXPECT_STREQ(value, "2");
    PjlFindKeyValue(block.c_str(), "C", value); // behind the bad line
    EXPECT_STREQ(value, "");
    PjlFindKeyValue(block.c_str(), "a", value); // byte for byte
    EXPECT_STREQ(value, "");
}

TEST(PjlBlockTest, ATextBufferKeepsItsBytesAsItGrows) {
    TextBuffer buffer;
    std::string expected;
    for (int i = 0; i < 400; ++i) {
        const std::string key = "KEY" + std::to_string(i);
        ASSERT_EQ(PjlEmitSet(buffer, key.c_str(), "VALUE"), 0);
        expected += "@PJL SET " + key + " = VALUE \r\n";
    }
    ASSERT_GT(buffer.length(), 4096 * 2);
    EXPECT_EQ(buffer.str(), expected);
    EXPECT_EQ(buffer.data()[buffer.length()], 0);
    // A list keeps each text's NUL and is closed by one more.
    TextBuffer list;
    list.Append("A");
    list.Push(0);
    list.Append("BC");
    list.Push(0);
    list.Push(0);
    EXPECT_EQ(list.str(), std::string("A\0BC\0\0", 6));
}

TEST(PjlBlockTest, SafeValuesHoldNoControlByteQuoteOrBlank) {
    for (const char* good : {"", "A4", "TRAY1", "-12", "\xe3\x81\x82"}) {
        EXPECT_EQ(PjlIsSafeValue(good), 1) << good;
    }
    for (const char* bad : {"A\x1b", "\r", "\n", "a\tb", "\x7f", "x\"y", "a b", "\x01"}) {
        EXPECT_EQ(PjlIsSafeValue(bad), 0);
    }
    EXPECT_EQ(PjlIsSafeValue(nullptr), 0);
}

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
         "@PJL SET B = 6 \r\n@PJL SET COPIES=2\r\n" + Block({"A = 9"}), nullptr, Block({"B = 6"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextBuffer changed;
        EXPECT_EQ(CmdDiffBlocks(changed, base.c_str(), c.current.c_str(), c.request), 0);
        EXPECT_EQ(changed.str(), c.changed);
    }
    TextBuffer changed;
    EXPECT_EQ(CmdDiffBlocks(changed, nullptr, base.c_str(), nullptr), 0);
    EXPECT_EQ(changed.length(), 0);
}

TEST(PjlBlockTest, TheRebuiltBaseKeepsBaseOrderWithTheValuesInForce) {
    gryn::duz::DuzHandle h; // the rebuild reads only the table through the handle
    const std::string base =
        Block({"TRAY = TRAY1", "COPIES = 2", "OTHER = X", "APLPAGESIZE = A4", "USERCODE = 7",
               "MEDIATYPE = \x1b"
               "E"});
    const std::string current = Block({"APLPAGESIZE = A3", "TRAY = TRAY2"});
    TextBuffer rebuilt;
    CmdRebuildBase(rebuilt, &h, base.c_str(), current.c_str(), "@PJL SET COPIES = 3 \r\n");
    // Lines the current block lacks keep the request's or the base's value when they are job keys; a
    // key the table lacks, a value key and a value with a control byte are dropped.
    EXPECT_EQ(rebuilt.str(), Block({"TRAY = TRAY2", "COPIES = 3", "APLPAGESIZE = A3"}));
    TextBuffer withoutRequest;
    CmdRebuildBase(withoutRequest, &h, base.c_str(), current.c_str(), nullptr);
    EXPECT_EQ(withoutRequest.str(), Block({"TRAY = TRAY2", "APLPAGESIZE = A3"}));
}

TEST_F(PjlTest, Dump) {
    const std::string base =
        Block({"APLPAGESIZE = A4", "APLPAGELAYOUT = PORTRAIT", "PAPER = A4", "TRAY = TRAY1", "DUPLEX = OFF",
               "COLLATE = OFF", "STAPLE = OFF", "MARGINODD = 10", "FORCEFEED = SEF"});
    std::printf("result %d\n", SetBase(base));
    std::printf("change [%s]\nbase [%s]\n", h.changeText.c_str(), h.baseText.c_str());
    TextBuffer current;
    CmdEmitAllSet(current, &h);
    std::printf("current [%s]\n", current.data());
}

} // namespace
} // namespace gryn::test
