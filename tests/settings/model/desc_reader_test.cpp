// The statement reader: statement syntax, value nesting, buffer growth and limits, double-byte
// code pages, the value readers and DecodeQuoted, files and FileVersion.
#include "desc_fixture.h"
#include "machine_fixture.h"

#include "platform/winbase.h"
#include "platform/winspool.h"
#include "settings/core/environment.h"
#include "settings/model/desc_reader.h"
#include "settings/model/image_internal.h"
#include "settings/model/model_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using gryn::test::ParseText;
using gryn::test::PrinterMachine;
using gryn::test::TempMachine;

namespace {

// Every statement the reader gives for a text, as "result:keyword:q1:q2:value", and "end" (or
// the final code) at the end.
std::vector<std::string> ReadAll(const std::string& text) {
    std::vector<std::string> out;
    DescByteSource* source = DescOpenBuffer(text.data(), text.size());
    DescStatement* statement = DescNewStatement();
    int result = 0;
    while ((result = ReadStatement(statement, source)) == kDescOk || result == kDescSyntax) {
        out.push_back(std::to_string(result) + ":" + statement->keyword.bytes + ":" +
                      statement->qualifier1.bytes + ":" + statement->qualifier2.bytes + ":" +
                      statement->value.bytes);
    }
    out.push_back(result == kDescEnd ? "end" : "code " + std::to_string(result));
    DescFreeStatement(statement);
    DescCloseSource(source);
    return out;
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        out += "[" + item + "]";
    }
    return out;
}

struct SyntaxCase {
    const char* name;
    std::string text;
    std::vector<std::string> expected;
};

class DescReader : public ::testing::Test {
  protected:
    TempMachine machine;
};

TEST_F(DescReader, StatementSyntax) {
    const SyntaxCase cases[] = {
        {"plain statement with two qualifiers",
         "*Key q1 q2: value text\n",
         {"0:Key:q1:q2:value text", "end"}},
        {"comment lines are skipped", "*% a comment: x\n*A: 1\n", {"0:A:::1", "end"}},
        {"lines beginning with a blank or another character are skipped",
         " *A: 1\nx*B: 2\n\n\r\n*C: 3\r\n",
         {"0:C:::3", "end"}},
        {"blanks around qualifiers and the colon",
         "*A  \t q1   q2 \t :  \t v  w\n",
         {"0:A:q1:q2:v  w", "end"}},
        {"colon right after the keyword", "*A:v\n", {"0:A:::v", "end"}},
        {"keyword alone on its line", "*CloseUI\n*B: 1\n", {"0:CloseUI:::", "0:B:::1", "end"}},
        {"a blank after a lone keyword needs a colon",
         "*CloseUI \n*B: 1\n",
         {"3:CloseUI:::", "0:B:::1", "end"}},
        {"empty value", "*A q1:\n", {"0:A:q1::", "end"}},
        {"third qualifier", "*A q1 q2 q3: v\n*B: 1\n", {"3:A:q1:q2:", "0:B:::1", "end"}},
        {"slash and translation after a qualifier",
         "*A q1/Some Text: v\n*B: 1\n",
         {"3:A:q1::", "0:B:::1", "end"}},
        {"line end before the colon", "*A q1\n*B: 1\n", {"3:A:q1::", "0:B:::1", "end"}},
        {"no keyword after the star", "* A: 1\n*B: 1\n", {"3::::", "0:B:::1", "end"}},
        {"quoted value over three lines",
         "*A: \"x\ny\r\nz\" w\n*B: 1\n",
         {"0:A:::\"x\ny\r\nz\" w", "0:B:::1", "end"}},
        {"braces and parentheses hold the line open",
         "*A: {\n (a\n b) {c}\n}\n",
         {"0:A:::{\n (a\n b) {c}\n}", "end"}},
        {"unbalanced closing brace", "*A: }\n*B: 1\n", {"3:A:::", "0:B:::1", "end"}},
        {"unbalanced closing parenthesis", "*A: a)\n*B: 1\n", {"3:A:::a", "0:B:::1", "end"}},
        {"brace inside parentheses", "*A: ({)\n*B: 1\n", {"3:A:::(", "0:B:::1", "end"}},
        {"closing brace inside parentheses", "*A: {(})\n*B: 1\n", {"3:A:::{(", "0:B:::1", "end"}},
        {"parenthesis inside quotes", "*A: \"a(b\"\n*B: 1\n", {"3:A:::\"a", "0:B:::1", "end"}},
        {"brace inside quotes", "*A: \"a{b\"\n*B: 1\n", {"3:A:::\"a", "0:B:::1", "end"}},
        {"percent lets quote, parenthesis and brace stand in quotes",
         "*A: \"a%\"b%(%{\"\n",
         {"0:A:::\"a%\"b%(%{\"", "end"}},
        {"percent before a line end", "*A: \"a%\n\"\n*B: 1\n", {"3:A:::\"a%", "0:B:::1", "end"}},
        {"a star right after a syntax error starts a statement",
         "*A: )*B: 1\n",
         {"3:A:::", "0:B:::1", "end"}},
        {"value running to the end of the file is lost", "*A: 1\n*B: 2", {"0:A:::1", "end"}},
        {"open quote running to the end of the file", "*A: \"x\n*B: 2\n", {"end"}},
        {"keyword at the end of the file", "*A: 1\n*B", {"0:A:::1", "end"}},
        {"empty text", "", {"end"}},
    };
    for (const SyntaxCase& c : cases) {
        EXPECT_EQ(Join(ReadAll(c.text)), Join(c.expected)) << c.name;
    }
}

TEST_F(DescReader, StatementLineIsTheLineOfItsStar) {
    std::string text = "*% comment\n\n*A: \"x\ny\"\r\n*B q1\n*C: 1\r*D: 2\n";
    DescByteSource* source = DescOpenBuffer(text.data(), text.size());
    DescStatement* statement = DescNewStatement();
    std::vector<std::string> lines;
    int result = 0;
    while ((result = ReadStatement(statement, source)) == kDescOk || result == kDescSyntax) {
        lines.push_back(std::string(statement->keyword.bytes) + "@" + std::to_string(statement->line));
    }
    EXPECT_EQ(Join(lines), "[A@3][B@5][C@6][D@7]");
    DescFreeStatement(statement);
    DescCloseSource(source);
}

TEST_F(DescReader, LongValueIsReadWholeInSteps) {
    std::string value(5000, 'v');
    std::string text = "*A: " + value + "\n*B: 1\n";
    DescByteSource* source = DescOpenBuffer(text.data(), text.size());
    DescStatement* statement = DescNewStatement();
    ASSERT_EQ(statement->value.capacity, 1024u);
    ASSERT_EQ(ReadStatement(statement, source), kDescOk);
    EXPECT_EQ(statement->value.length, 5000u);
    EXPECT_EQ(statement->value.capacity, 5120u);
    EXPECT_EQ(std::string(statement->value.bytes), value);
    ASSERT_EQ(ReadStatement(statement, source), kDescOk);
    EXPECT_STREQ(statement->value.bytes, "1");
    DescFreeStatement(statement);
    DescCloseSource(source);
}

TEST_F(DescReader, ValueOverTheLimitIsASyntaxErrorAndSkippedWhole) {
    // An over-long quoted value spanning lines: the reader stays in it to its end, so the star
    // line inside the quote does not start a statement.
    std::string value = "\"" + std::string(1024 * 1024, 'v') + "\n*Inner: 1\n\"";
    std::string text = "*A: " + value + "\n*B: 1\n";
    std::vector<std::string> all = ReadAll(text);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].substr(0, 4), "3:A:");
    EXPECT_EQ(all[1], "0:B:::1");
    // A keyword over the limit likewise.
    all = ReadAll("*" + std::string(1024 * 1024 + 1, 'k') + ": 1\n*B: 1\n");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], std::string("3:") + std::string(1024 * 1024, 'k') + ":::1");
    EXPECT_EQ(all[1], "0:B:::1");
}

TEST_F(DescReader, LeadByteTakesTheNextByteInCodePage932) {
    // In 932, 0x83 is a lead byte: the quote after it is part of the character, so the next
    // quote closes the text and both statements are read. In 1252 the second quote opens a text
    // that runs to the end of the file.
    std::string text = "*A: \"x\x83\"\" y\n*B: 1\n";
    EXPECT_EQ(Join(ReadAll(text)), "[end]");
    machine.Set("System", "AnsiCodePage", "932");
    EXPECT_EQ(Join(ReadAll(text)), "[0:A:::\"x\x83\"\" y][0:B:::1][end]");
    // A lead byte before a line end keeps the value going.
    EXPECT_EQ(Join(ReadAll("*A: x\x83\ny\n")), "[0:A:::x\x83\ny][end]");
}

TEST_F(DescReader, CharacterClasses) {
    EXPECT_TRUE(IsKeywordChar('/'));
    EXPECT_TRUE(IsKeywordChar('@'));
    EXPECT_TRUE(IsKeywordChar('_'));
    EXPECT_TRUE(IsKeywordChar('`'));
    EXPECT_FALSE(IsKeywordChar('*'));
    EXPECT_FALSE(IsKeywordChar(':'));
    EXPECT_FALSE(IsKeywordChar('{'));
    EXPECT_FALSE(IsKeywordChar(0xC0));
    EXPECT_TRUE(IsQualifierChar('*'));
    EXPECT_TRUE(IsQualifierChar('~'));
    EXPECT_FALSE(IsQualifierChar('/'));
    EXPECT_FALSE(IsQualifierChar(':'));
    EXPECT_FALSE(IsQualifierChar(' '));
    EXPECT_FALSE(IsQualifierChar(0x80));
    for (int c : {'\t', '\n', '\r', ' ', '"', '&', '*', ',', '.', '/', ':', '?', '{', '|', '}'}) {
        EXPECT_TRUE(IsWordDelimiter(c)) << c;
    }
    for (int c : {'+', '-', '@', '[', '_', '~', 'a', '0'}) {
        EXPECT_FALSE(IsWordDelimiter(c)) << c;
    }
}

// A value buffer holding text, with the cursor at 0.
struct ValueText {
    explicit ValueText(const std::string& text) {
        TextBufferInit(&buffer, 1024);
        for (char c : text) {
            TextBufferPush(&buffer, c);
        }
        buffer.length = 0;
    }
    ~ValueText() { TextBufferFree(&buffer); }
    TextBuffer buffer{};
};

TEST_F(DescReader, ValueReaders) {
    ValueText v(" \r\n *Name{rest -12x 7\"");
    char terminator = 1;
    EXPECT_STREQ(ValueNextWord(&v.buffer, &terminator), "Name");
    EXPECT_EQ(terminator, '{');
    EXPECT_STREQ(ValueNextWord(&v.buffer, &terminator), "rest");
    EXPECT_EQ(terminator, ' ');
    char next = 0;
    EXPECT_EQ(ValueNextNumber(&v.buffer, &next), -12);
    EXPECT_EQ(next, 'x');
    // Not a number: 0, nothing consumed.
    EXPECT_EQ(ValueNextNumber(&v.buffer, &next), 0);
    EXPECT_EQ(next, 'x');
    EXPECT_TRUE(ValueSkipPast(&v.buffer, 'x'));
    EXPECT_EQ(ValueNextNumber(&v.buffer, &next), 7);
    EXPECT_EQ(next, '"');
    EXPECT_FALSE(ValueSkipPast(&v.buffer, '{'));
    EXPECT_EQ(ValueNextWord(&v.buffer, &terminator), nullptr);
    EXPECT_EQ(terminator, 0);
    EXPECT_EQ(ValueNextNumber(&v.buffer, &next), 0);
    EXPECT_EQ(next, 0);

    std::uint32_t used = 9;
    EXPECT_EQ(ReadSignedDecimal("-", &used), 0);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(ReadSignedDecimal("42a", &used), 42);
    EXPECT_EQ(used, 2u);
    EXPECT_EQ(ReadSignedDecimal("99999999999", &used), static_cast<std::int32_t>(99999999999LL & 0xFFFFFFFF));
    EXPECT_EQ(BoolWordValue("True"), 1);
    EXPECT_EQ(BoolWordValue("False"), 0);
    EXPECT_EQ(BoolWordValue("true"), 0);
    EXPECT_EQ(BoolWordValue(nullptr), 0);
}

struct QuotedCase {
    const char* name;
    std::string text;
    std::string decoded; // bytes without the NUL; empty for nothing produced
    std::uint32_t used;
    char after;
};

TEST_F(DescReader, DecodeQuoted) {
    const QuotedCase cases[] = {
        {"hex, escape and plain characters", "x \"<1B>E%\"x\"; tail",
         std::string("\x1B"
                     "E\"x"),
         12, ';'},
        {"line ends are dropped", "\"a\r\nb\n\"", "ab", 7, 0},
        {"single hex digits and other characters in hex mode are skipped", "\"<1 2 3f z>k\"", "\x3Fk", 13, 0},
        {"no quote", "plain", "", 5, 0},
        {"two quotes with nothing between", "\"\"z", "", 2, 'z'},
        {"unclosed text", "\"abc", "abc", 4, 0},
        {"percent at the end", "\"ab%", "ab", 4, 0},
    };
    for (const QuotedCase& c : cases) {
        std::string text = c.text;
        std::uint32_t used = 0;
        char after = 1;
        std::uint32_t length = DecodeQuoted(text.data(), &used, &after);
        EXPECT_EQ(length, c.decoded.empty() ? 0u : c.decoded.size() + 1) << c.name;
        if (length) {
            EXPECT_EQ(std::string(text.data(), length - 1), c.decoded) << c.name;
            EXPECT_EQ(text[length - 1], 0) << c.name;
        }
        EXPECT_EQ(used, c.used) << c.name;
        EXPECT_EQ(after, c.after) << c.name;
    }
}

TEST_F(DescReader, QuotedValueCopies) {
    ValueText v("\"one\" \"\" \"<41>\"");
    char after = 0;
    char* first = ValueNextQuoted(&v.buffer, &after);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "one");
    EXPECT_EQ(after, ' ');
    FreeGlobal(first);
    EXPECT_EQ(ValueNextQuoted(&v.buffer, &after), nullptr); // empty text is absent
    WCHAR* wide = ValueNextQuotedWide(&v.buffer, &after);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide), u"A");
    FreeGlobal(wide);
    EXPECT_EQ(ValueNextQuoted(&v.buffer, &after), nullptr);
}

TEST_F(DescReader, ParsesFilesAndReadsTheirVersion) {
    std::string text = "*FileVersion: 12345678901234567\n*UIResDLLName: \"PRNUI.DLL\"\n";
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\models\\model.grd"), text));
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\models\\empty.grd"), ""));
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\models\\none.grd"), "*B: 1\n*FileVersion: 2"));

    gryn::test::ParsePtr parse(DescParseFile(u"C:\\models\\MODEL.GRD"));
    ASSERT_NE(parse, nullptr);
    EXPECT_EQ(std::u16string(parse->header->fileVersion), u"12345678901234");
    EXPECT_EQ(std::u16string(parse->header->uiResDllName), u"PRNUI.DLL");
    EXPECT_EQ(DescParseFile(u"C:\\models\\empty.grd"), nullptr);
    EXPECT_EQ(DescParseFile(u"C:\\models\\missing.grd"), nullptr);

    WCHAR version[15];
    std::fill(std::begin(version), std::end(version), u'#');
    EXPECT_EQ(DescReadFileVersion(u"C:\\models\\model.grd", version), 1);
    EXPECT_EQ(std::u16string(version), u"12345678901234");
    std::fill(std::begin(version), std::end(version), u'#');
    version[14] = 0;
    EXPECT_EQ(DescReadFileVersion(u"C:\\models\\none.grd", version), 1);
    EXPECT_EQ(DescReadFileVersion(u"C:\\models\\missing.grd", version), 1);
    EXPECT_EQ(DescReadFileVersion(u"C:\\models\\empty.grd", version), 1);
    EXPECT_EQ(std::u16string(version), std::u16string(14, u'#'));
}

// A file is read in blocks: a line end split between two blocks, a quoted value and a keyword that
// run across a block's end, read as the same bytes in one buffer are; the facts of the file are
// its size and the hash of its bytes.
TEST_F(DescReader, FileReadInBlocksParsesAsItsBytes) {
    std::string text = "*FileVersion: 6.62\r\n";
    // A CR as the last byte of the first block and its LF as the first of the second.
    text += "*%" + std::string(kDescSourceBlock - 1 - text.size() - 2, 'x') + "\r\n";
    ASSERT_EQ(text[kDescSourceBlock - 1], '\r');
    // A quoted value over two lines across the second block's end.
    std::string value = "*CommandString 5: \"";
    text += "*%" + std::string(2 * kDescSourceBlock - 10 - text.size() - value.size() - 4, 'y') + "\r\n";
    text += value + "abcdefghij\r\nklmnop\"\r\n";
    ASSERT_LT(text.find("abcdefghij"), 2 * kDescSourceBlock);
    ASSERT_GT(text.find("klmnop"), 2 * kDescSourceBlock);
    // A keyword across the third block's end, then statements whose lines the warnings tell.
    text += "*%" + std::string(3 * kDescSourceBlock - 4 - text.size() - 4, 'z') + "\r\n";
    text += "*UIResDLLName: \"PRNUI1us.DLL\"\r\n*Bad q1 q2 q3: 1\n\r*OpenUI *VPD_NoSuchEntry: PickOne\r\n";
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\models\\blocks.grd"), text));

    std::vector<DescWarning> fileWarnings;
    DescFileFacts facts{};
    DescParseOptions fileOptions{&fileWarnings, &facts};
    gryn::test::ParsePtr fromFile(DescParseFile(u"C:\\models\\blocks.grd", &fileOptions));
    ASSERT_NE(fromFile, nullptr);
    std::vector<DescWarning> bufferWarnings;
    gryn::test::ParsePtr fromBuffer = ParseText(text, &bufferWarnings);
    ASSERT_NE(fromBuffer, nullptr);
    EXPECT_EQ(DumpParsedModel(fromFile.get(), &fileWarnings),
              DumpParsedModel(fromBuffer.get(), &bufferWarnings));
    EXPECT_EQ(gryn::test::DescribeWarnings(fileWarnings), "8:Bad:syntax error; 10:OpenUI:not accepted");
    EXPECT_EQ(std::u16string(fromFile->header->uiResDllName), u"PRNUI1us.DLL");
    EXPECT_EQ(facts.size, text.size());
    EXPECT_EQ(facts.hash, HashDataBytes(text.data(), text.size()));
    EXPECT_NE(facts.writeTime, 0u);
}

TEST_F(DescReader, FileVersionKeepsRawTextInTheCodePage) {
    machine.Set("System", "AnsiCodePage", "932");
    // Quotes stay (the text is not decoded); a double-byte character is one unit.
    auto parse = ParseText("*FileVersion: \"v\x82\xA0\"\n");
    ASSERT_NE(parse, nullptr);
    EXPECT_EQ(std::u16string(parse->header->fileVersion), u"\"v\u3042\"");
}

TEST(DescSource, DriverDataFileOfAPrinter) {
    PrinterMachine machine;
    HANDLE printer = machine.Open();
    ASSERT_NE(printer, nullptr);
    LPWSTR path = GetDriverDataFile(printer);
    ASSERT_NE(path, nullptr);
    std::u16string text(path);
    EXPECT_EQ(text.substr(text.size() - 13), u"\\PRNDV171.GRD") << gryn::test::Utf8(text);
    FreeGlobal(path);
    ClosePrinter(printer);
    EXPECT_EQ(GetDriverDataFile(nullptr), nullptr);
}

} // namespace
