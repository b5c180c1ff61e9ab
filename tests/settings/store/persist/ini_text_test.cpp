// The private INI text editor: the section and key search with its cursor, the lines it builds,
// the atomic section rewrite, reading files without creating them, and its agreement with the
// profile functions on the same files.
#include "settings/store/persist/ini_text.h"

#include "context_fixture.h"
#include "machine_fixture.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "settings/core/paths.h"
#include "settings/core/text_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using gryn::test::TempMachine;

// A text as LoadIniText gives it: a zero-terminated copy.
struct Text {
    // The struct owns the bytes, so a pointer from c_str, and any section body or cursor position
    // based on it, holds only while the object lives.
    explicit Text(std::string bytes) : bytes(std::move(bytes)) {}
    const char* c_str() const { return bytes.c_str(); }
    std::string bytes;
};

std::u16string Read(const char* body, const char16_t* key, std::uint32_t* cursor, std::uint16_t capacity = 64,
                    int* answer = nullptr) {
    // The buffer is filled with '#' so that characters the read failed to write, or a missing
    // terminator, show up in the compared text. The capacity counts the terminator and must be at
    // least 1.
    std::vector<WCHAR> out(capacity, u'#');
    const int n = GetIniTextString(key, u"dflt", out.data(), capacity, body, cursor);
    if (answer) {
        *answer = n;
    }
    return std::u16string(out.data());
}

// Read with the key given as its 8-bit text and its facts (GetIniTextStringOfKey).
std::u16string ReadKey(const char* body, const char16_t* key, std::uint32_t* cursor, std::uint16_t capacity,
                       int* answer) {
    // The key is narrowed one character at a time, which suits the ASCII keys of these tests. The
    // name below points into this string, so the string has to live until the read is done.
    const std::string text(key, key + std::char_traits<char16_t>::length(key));
    // Besides text and length, the name carries a hash that ignores case and a flag that is true
    // when the key has no '=', CR or LF.
    const IniKeyName name{text.c_str(), text.size(), HashAsciiNoCase(text),
                          text.find_first_of("=\r\n") == std::string::npos};
    std::vector<WCHAR> out(capacity, u'#');
    *answer = GetIniTextStringOfKey(name, u"dflt", out.data(), capacity, body, cursor);
    return std::u16string(out.data());
}

// The name between the brackets must match in full, so "[Printer AB]" and "[Printer A ]" are other
// sections, while text after the closing bracket is ignored. An indented header is no header.
TEST(IniTextTest, SectionHeadersMatchOnlyAtTheLineStartWithoutRegardToCase) {
    struct Case {
        const char* text;
        const char16_t* name;
        const char* body; // the text at the body, or null for none
    } const kCases[] = {
        {"[Printer A]\r\nk=1\r\n", u"printer a", "k=1\r\n"},
        {"[Printer A]   trailing\r\nk=2\r\n", u"Printer A", "k=2\r\n"},
        {"x=0\r\n  [Printer A]\r\nk=3\r\n", u"Printer A", nullptr},
        {"[Printer AB]\r\nk=4\r\n[Printer A]\r\nk=5", u"PRINTER A", "k=5"},
        {"[Printer A ]\r\nk=6\r\n", u"Printer A", nullptr},
        {"[A]\nk=7\n[B]\nk=8\n", u"b", "k=8\n"},
        {"", u"A", nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // The result points into the given text, at the line after the header. It is not cut at
        // the next section, so the whole remainder is compared.
        const char* body = FindIniTextSection(c.name, c.text);
        if (!c.body) {
            EXPECT_EQ(body, nullptr);
        } else {
            ASSERT_NE(body, nullptr);
            EXPECT_STREQ(body, c.body);
        }
    }
    EXPECT_EQ(FindIniTextSection(u"A", nullptr), nullptr);
    EXPECT_EQ(FindIniTextSection(nullptr, "[A]\r\n"), nullptr);
}

// A rewrite gives the old text back only when the section, header included, comes first and holds
// exactly the new text.
TEST(IniTextTest, ARewriteKeepsTheTextOnlyForTheSameSectionFirst) {
    const std::string section = "[Printer A]\r\nk=1\r\n";
    // Old texts that would change in any way must answer false: another section first, a header in
    // other case, an added key, or a missing last line end.
    struct Case {
        std::string old;
        bool keeps;
    } const kCases[] = {
        {section, true},
        {section + "[B]\r\nx=2\r\n", true},
        {"[B]\r\nx=2\r\n" + section, false},
        {"[printer a]\r\nk=1\r\n", false},
        {"[Printer A]\r\nk=2\r\n", false},
        {section + "k=3\r\n", false},
        {"[Printer A]\r\nk=1", false},
        {"", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.old);
        EXPECT_EQ(IniRewriteKeepsText(u"Printer A", section.data(),
                                      static_cast<std::uint32_t>(section.size()), c.old.data(),
                                      static_cast<std::uint32_t>(c.old.size())),
                  c.keeps);
    }
    // A section that ends the file without a line end is kept as it stands.
    const std::string last = "[Printer A]\r\nk=1";
    EXPECT_TRUE(IniRewriteKeepsText(u"Printer A", last.data(), static_cast<std::uint32_t>(last.size()),
                                    last.data(), static_cast<std::uint32_t>(last.size())));
}

TEST(IniTextTest, KeysMatchOnlyWhenEqualsFollowsAtOnce) {
    // Three near misses stand before the match: a longer key, a blank before '=' and a blank
    // before the key. Only "ALPHA=2" counts, as case is ignored but blanks are not.
    const Text text("AlphaBeta=1\r\nAlpha =9\r\n alpha=8\r\nALPHA=2\r\nNext=3\r\n[Other]\r\nAfter=4\r\n");
    std::uint32_t cursor = 0;
    int n = -1;
    EXPECT_EQ(Read(text.c_str(), u"alpha", &cursor, 64, &n), u"2");
    EXPECT_EQ(n, 1);
    // The cursor stands at the next line: the next key in file order costs one step.
    EXPECT_EQ(std::string(text.c_str() + cursor).substr(0, 6), "Next=3");
    EXPECT_EQ(Read(text.c_str(), u"Next", &cursor), u"3");
    // A key of the next section is not in this one.
    EXPECT_EQ(Read(text.c_str(), u"After", &cursor, 64, &n), u"dflt");
    EXPECT_EQ(n, 4);
}

TEST(IniTextTest, ValuesAreCutToTheCapacityAndEndAtCrOrLf) {
    // The capacity includes the terminator, so 3 leaves room for "ab". A cut value still moves the
    // cursor past its whole line. A value ends at a lone CR with its trailing blank kept, but the
    // next line begins only after the LF.
    struct Case {
        const char* text;
        std::uint16_t capacity;
        const char16_t* value;
        int answer;
        const char* next; // the text at the cursor afterwards
    } const kCases[] = {
        {"Key=abc\r\nNext=1\r\n", 3, u"ab", 2, "Next=1\r\n"},
        {"Key=abc\r\nNext=1\r\n", 64, u"abc", 3, "Next=1\r\n"},
        {"Key=\r\nNext=1\r\n", 64, u"", 0, "Next=1\r\n"},
        {"Key=a b \rtail\nNext=1", 64, u"a b ", 4, "Next=1"},
        {"Key=last", 64, u"last", 4, ""},
        {"Key=x\r\n", 1, u"", 0, ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        std::uint32_t cursor = 0;
        int n = -1;
        EXPECT_EQ(Read(c.text, u"KEY", &cursor, c.capacity, &n), c.value);
        EXPECT_EQ(n, c.answer);
        EXPECT_STREQ(c.text + cursor, c.next);
    }
}

TEST(IniTextTest, SearchWrapsToTheSectionStartAndAMissingKeyLeavesTheCursor) {
    // Each line takes 5 bytes, so A starts at 0, B at 5, C at 10 and the next header at 15. The
    // cursor values below follow from these offsets.
    const Text text("A=1\r\nB=2\r\nC=3\r\n[Next]\r\nD=4\r\n");
    std::uint32_t cursor = 0;
    EXPECT_EQ(Read(text.c_str(), u"C", &cursor), u"3");
    // This is 15, the position of the "[Next]" header and so the end of the section.
    const std::uint32_t afterC = cursor;
    // A above the starting point is found after the wrap.
    EXPECT_EQ(Read(text.c_str(), u"A", &cursor), u"1");
    EXPECT_EQ(cursor, 5u);
    // A missing key turns once through the section and leaves the cursor where it was.
    EXPECT_EQ(Read(text.c_str(), u"Z", &cursor), u"dflt");
    EXPECT_EQ(cursor, 5u);
    // Starting from 15 there is nothing left to read in the section, so the search begins again at
    // 0 and a miss leaves the cursor there, not at 15.
    cursor = afterC;
    EXPECT_EQ(Read(text.c_str(), u"Z", &cursor), u"dflt");
    EXPECT_EQ(cursor, 0u) << "a search that ran from the section's end";
    // No body: the default, and the cursor goes back to 0; no cursor: the default.
    cursor = 7;
    EXPECT_EQ(Read(nullptr, u"A", &cursor), u"dflt");
    EXPECT_EQ(cursor, 0u);
    EXPECT_EQ(Read(text.c_str(), u"A", nullptr), u"dflt");
    // The default is cut to the capacity, and the rest of the destination is zero.
    WCHAR out[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(GetIniTextString(u"Z", u"default", out, 4, text.c_str(), &cursor), 3);
    EXPECT_EQ(std::u16string(out), u"def");
    EXPECT_EQ(GetIniTextInt(u"B", -1, text.c_str(), &cursor), 2);
    // A missing key gives the caller's default number unchanged, here -1.
    EXPECT_EQ(GetIniTextInt(u"Z", -1, text.c_str(), &cursor), -1);
}

// Three hundred keys of two lengths, each twice in other cases, then the same keys short.
std::string ManyKeys() {
    std::string text;
    for (const char* spelling : {"key.number.", "KEY.NUMBER.", "Key.Number."}) {
        for (int i = 0; i < 300; ++i) {
            // The spelling is repeated in the value, as in "7KEY.NUMBER.", so the value shows
            // which of the three duplicates a read has found.
            text += spelling + std::to_string(i) + "=" + std::to_string(i) + spelling + "\r\n";
        }
    }
    for (int i = 0; i < 300; ++i) {
        // Odd numbers get a small k and even ones a capital K, so a key asked for in one case has
        // to match lines written in the other.
        text += (i % 2 ? "k" : "K") + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    }
    return text;
}

// An index of the section answers every read as the scan of the text does: the same value, answer
// and cursor, through duplicate keys, case, blanks, lines without '=', keys holding '=' and
// searches from the section's end.
TEST(IniTextTest, IndexedReadsAnswerAsTheScan) {
    // The texts include a body that ends at once because it starts with a header, an empty one, a
    // value of 80 characters that no tested capacity holds, and one with 1200 lines.
    const std::string kTexts[] = {
        "A=1\r\nB=2\r\na=3\r\nC=4\r\nB=5\r\n[Next]\r\nD=6\r\n",
        " A=1\r\nA =2\r\nA=3\rA=4\nnoequals\r\n=empty\r\nA=B=5\r\nA=6\n\nB=\r\nb=7",
        "x=1\r\n;A=2\r\n[",
        "",
        "[Sec]\r\nA=1\r\n",
        "Long=" + std::string(80, 'v') + "\r\nlong=short\r\n",
        ManyKeys(),
    };
    // Some keys are in none of the texts (Z, k300), and others are odd on purpose: empty, holding
    // '=', or with a blank at either end.
    const char16_t* const kKeys[] = {u"A",
                                     u"b",
                                     u"C",
                                     u"D",
                                     u"Z",
                                     u"",
                                     u"A=B",
                                     u"a ",
                                     u" A",
                                     u"long",
                                     u"x",
                                     u"k17",
                                     u"KEY.NUMBER.299",
                                     u"k300",
                                     u"Key.Number.5"};
    // The keys in order, backwards, then in order again.
    std::vector<const char16_t*> order;
    // Since the cursor is carried from read to read, the order matters: forwards, backwards and
    // forwards again makes searches start before, at and behind their key, and so wrap.
    for (const char16_t* key : kKeys) {
        order.push_back(key);
    }
    for (auto key = std::rbegin(kKeys); key != std::rend(kKeys); ++key) {
        order.push_back(*key);
    }
    for (const char16_t* key : kKeys) {
        order.push_back(key);
    }
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(text);
        const char* body = text.c_str();
        // Capacity 2 leaves one character and the terminator, so cutting is compared as well as
        // whole values.
        for (std::uint16_t capacity : {std::uint16_t{2}, std::uint16_t{64}}) {
            // Each way of reading has a cursor of its own. All start at 0 and must agree after
            // every key, because the next search starts from there.
            std::uint32_t scanCursor = 0;
            std::uint32_t indexCursor = 0;
            // The same reads with the key's facts given, with and without an index.
            std::uint32_t keyScanCursor = 0;
            std::uint32_t keyIndexCursor = 0;
            // The same reads again, each ended by IniTextIndexLacksKey where it answers true.
            std::uint32_t lackCursor = 0;
            for (const char16_t* key : order) {
                int scanAnswer = -1;
                // No index is alive at this point, so this read scans the text and sets the result
                // the others are measured by.
                const std::u16string scanned = Read(body, key, &scanCursor, capacity, &scanAnswer);
                int indexAnswer = -1;
                std::u16string indexed;
                int keyIndexAnswer = -1;
                std::u16string keyIndexed;
                {
                    // The reads are not handed the index. It serves them while it is alive, and
                    // the block ends its life so that the reads after it scan again.
                    const IniTextIndex index(body);
                    indexed = Read(body, key, &indexCursor, capacity, &indexAnswer);
                    keyIndexed = ReadKey(body, key, &keyIndexCursor, capacity, &keyIndexAnswer);
                }
                int keyScanAnswer = -1;
                const std::u16string keyScanned =
                    ReadKey(body, key, &keyScanCursor, capacity, &keyScanAnswer);
                EXPECT_EQ(indexed, scanned) << gryn::test::Utf8(key);
                EXPECT_EQ(indexAnswer, scanAnswer) << gryn::test::Utf8(key);
                // Cursors are asserted and not just expected: once two of them differ, all later
                // reads start from different places and their failures would say nothing.
                ASSERT_EQ(indexCursor, scanCursor) << gryn::test::Utf8(key);
                EXPECT_EQ(keyIndexed, scanned) << gryn::test::Utf8(key);
                EXPECT_EQ(keyScanned, scanned) << gryn::test::Utf8(key);
                EXPECT_EQ(keyIndexAnswer, scanAnswer) << gryn::test::Utf8(key);
                EXPECT_EQ(keyScanAnswer, scanAnswer) << gryn::test::Utf8(key);
                ASSERT_EQ(keyIndexCursor, scanCursor) << gryn::test::Utf8(key);
                ASSERT_EQ(keyScanCursor, scanCursor) << gryn::test::Utf8(key);
                bool lacked = false;
                {
                    const IniTextIndex index(body);
                    const std::string name(key, key + std::char_traits<char16_t>::length(key));
                    // A true answer stands in for the whole read, so the call must also leave the
                    // cursor where a failed scan would. The check after the block holds it to
                    // that.
                    lacked = IniTextIndexLacksKey(name, HashAsciiNoCase(name),
                                                  name.find_first_of("=\r\n") == std::string::npos, body,
                                                  &lackCursor);
                    // False does not promise that the key is there, so the read is still needed to
                    // find out and to move the cursor.
                    if (!lacked) {
                        int answer = -1;
                        ReadKey(body, key, &lackCursor, capacity, &answer);
                    }
                }
                ASSERT_EQ(lackCursor, scanCursor) << gryn::test::Utf8(key);
                if (lacked) {
                    // A key reported as missing must be one for which the scan gave the default,
                    // cut to the capacity: "d" for 2 and "dflt" for 64.
                    EXPECT_EQ(scanned, std::u16string(u"dflt").substr(0, capacity - 1u))
                        << gryn::test::Utf8(key);
                }
            }
        }
        // Without an index nothing is known to be missing.
        std::uint32_t cursor = 0;
        // No text here has a key Z, so false shows that the call does not search the text by
        // itself.
        EXPECT_FALSE(IniTextIndexLacksKey("Z", HashAsciiNoCase("Z"), true, body, &cursor));
    }
}

// A thread's indexes reuse each other's blocks: an index built after a larger one, and one built
// while another lives, answer only from their own bodies.
TEST(IniTextTest, EachIndexAnswersFromItsOwnBody) {
    const std::string large = ManyKeys();
    // The key k7 is in both texts with different values, and Only is in this one alone, so an
    // answer taken from the wrong body is noticed.
    const std::string small = "k7=small\r\nOnly=1\r\n";
    auto read = [](const std::string& text, const char16_t* key) {
        // Each read starts at the top of its body, so the first of several duplicates is the one
        // found.
        std::uint32_t cursor = 0;
        return Read(text.c_str(), key, &cursor);
    };
    {
        const IniTextIndex index(large.c_str());
        EXPECT_EQ(read(large, u"k7"), u"7");
        EXPECT_EQ(read(large, u"Only"), u"dflt");
    }
    {
        const IniTextIndex index(small.c_str());
        EXPECT_EQ(read(small, u"k7"), u"small");
        EXPECT_EQ(read(small, u"key.number.7"), u"dflt");
        {
            const IniTextIndex inner(large.c_str());
            // The small-letter spelling comes first in the text, so its value is given although
            // the key is asked for in capitals.
            EXPECT_EQ(read(large, u"KEY.NUMBER.299"), u"299key.number.");
            // The outer body must still be answered correctly while the inner index is the newest
            // one.
            EXPECT_EQ(read(small, u"Only"), u"1");
        }
        // The end of the inner index must not take the outer one's data along.
        EXPECT_EQ(read(small, u"k7"), u"small");
    }
    const IniTextIndex again(large.c_str());
    EXPECT_EQ(read(large, u"k299"), u"299");
    EXPECT_EQ(read(large, u"Only"), u"dflt");
}

TEST(IniTextTest, DecimalNumbersKeepTheirFull32Bits) {
    // The values are 32-bit patterns: -5 is 0xFFFFFFFB. Numbers out of range stop at 0xFFFFFFFF,
    // or at 0x80000000 when negative. Leading blanks and a sign are accepted, and the first
    // character that is no digit ends the number.
    struct Case {
        const char16_t* text;
        std::uint32_t value;
    } const kCases[] = {
        {u"42", 42},
        {u"  -5", 0xFFFFFFFBu},
        {u"+7x", 7},
        {u"4294967295", 0xFFFFFFFFu},
        {u"99999999999", 0xFFFFFFFFu},
        {u"-2147483648", 0x80000000u},
        {u"-99999999999", 0x80000000u},
        {u"abc", 0},
        {u"", 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ParseIniDecimal(c.text), c.value) << gryn::test::Utf8(c.text);
    }
    // A null text counts as 0, just like a text without digits.
    EXPECT_EQ(ParseIniDecimal(nullptr), 0u);
}

TEST(IniTextTest, OutputLinesAreAppendedWholeOrNotAtAll) {
    // The block is small on purpose: the lines built first take 7 + 8 + 8 = 23 bytes, and the
    // refused "Long" line needs another 23, which is more than 40.
    std::vector<char> block(40, 0);
    IniTextBuffer out{block.data(), static_cast<std::uint32_t>(block.size()), 0};
    EXPECT_EQ(InsertIniTextKey(&out, u"Sec"), 1);
    // An empty section name, like the empty key further down, counts as success but adds nothing
    // to the block.
    EXPECT_EQ(InsertIniTextKey(&out, u""), 1);
    EXPECT_EQ(ReplaceIniTextKey(&out, u"Key", u"v1"), 1);
    EXPECT_EQ(ReplaceIniTextKey(&out, u"Empty", u""), 1);
    EXPECT_EQ(ReplaceIniTextKey(&out, u"", u"ignored"), 1);
    const std::string built = "[Sec]\r\nKey=v1\r\nEmpty=\r\n";
    EXPECT_EQ(std::string(block.data()), built);
    // The offset counts the text without its terminator, so it is where the next line goes.
    EXPECT_EQ(out.offset, built.size());
    // Lines that would break into more lines, or bad keys, are refused and nothing is appended.
    struct Refused {
        const char16_t* key;
        const char16_t* value;
    } const kRefused[] = {
        {u"Key", u"a\r\n[Evil]"},
        {u"Key", u"a\nb=1"},
        {u"Key", u"a\rb"},
        {u"K\ney", u"1"},
        {u"[K", u"1"},
        {u"K=1", u"2"},
        {u"Long", u"0123456789012345"},
    };
    for (const Refused& r : kRefused) {
        EXPECT_EQ(ReplaceIniTextKey(&out, r.key, r.value), 0) << gryn::test::Utf8(r.value);
    }
    // A line break or a closing bracket in a section name would end the header early, so the name
    // is refused.
    EXPECT_EQ(InsertIniTextKey(&out, u"A\r\nB"), 0);
    EXPECT_EQ(InsertIniTextKey(&out, u"A]B"), 0);
    EXPECT_EQ(std::string(block.data()), built);
    EXPECT_EQ(out.offset, built.size());
    EXPECT_EQ(ReplaceIniTextKey(nullptr, u"K", u"v"), 0);
    EXPECT_EQ(ReplaceIniTextKey(&out, nullptr, u"v"), 0);
    EXPECT_EQ(InsertIniTextKey(&out, nullptr), 0);
}

// A section header goes in whole, up to the longest name, or not at all.
TEST(IniTextTest, SectionHeadersGoInWholeUpToTheLongestNameOrNotAtAll) {
    // A header takes the name plus "[", "]", CR, LF and a terminator, so 10 characters need 15
    // bytes. The name that is one too long has room enough in its block, which leaves its length
    // as the only ground for refusal.
    struct Case {
        const char* what;
        std::size_t chars;
        std::size_t room;
        int answer;
    } const kCases[] = {
        {"the longest name", kIniNameBytes - 1, kIniNameBytes + 8, 1},
        {"one character more", kIniNameBytes, kIniNameBytes + 8, 0},
        {"a header with room for its terminator", 10, 15, 1},
        {"a header without room for its terminator", 10, 14, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::u16string name(c.chars, u'S');
        std::vector<char> block(c.room, 0);
        IniTextBuffer out{block.data(), static_cast<std::uint32_t>(block.size()), 0};
        ASSERT_EQ(InsertIniTextKey(&out, name.c_str()), c.answer);
        // A refused header must leave the block empty and the offset at 0.
        const std::string header = c.answer ? "[" + std::string(c.chars, 'S') + "]\r\n" : "";
        EXPECT_EQ(std::string(block.data()), header);
        EXPECT_EQ(out.offset, header.size());
    }
}

TEST(IniTextTest, AKeyGivenInEightBitTextIsWrittenAndCheckedAsGiven) {
    std::vector<char> block(64, 0);
    IniTextBuffer out{block.data(), static_cast<std::uint32_t>(block.size()), 0};
    // The key can be given as 8-bit text beside the wide one, left to the function, or given with
    // an 8-bit value too. All three must write the same form of line.
    EXPECT_EQ(ReplaceIniTextKey(&out, u"Key", u"1", "Key"), 1);
    EXPECT_EQ(ReplaceIniTextKey(&out, u"Key", u"2"), 1);
    EXPECT_EQ(ReplaceIniTextKeyAnsi(&out, "Key", "3"), 1);
    EXPECT_EQ(ReplaceIniTextKeyAnsi(&out, "", "4"), 1);
    const std::string built = "Key=1\r\nKey=2\r\nKey=3\r\n";
    EXPECT_EQ(std::string(block.data()), built);
    // The 8-bit key is the one written, so it is the one checked; so is the value.
    const std::string longKey(kIniNameBytes, 'K');
    // The wide key passed along is a good one each time, so a refusal shows that the 8-bit key was
    // checked. The last key is one character past the longest name allowed.
    for (const char* key : {"K=y", "[K", "K\ry", "K\ny", longKey.c_str()}) {
        EXPECT_EQ(ReplaceIniTextKey(&out, u"Key", u"1", key), 0) << key;
        EXPECT_EQ(ReplaceIniTextKeyAnsi(&out, key, "1"), 0) << key;
    }
    EXPECT_EQ(ReplaceIniTextKey(&out, u"Key", u"1\r2", "Key"), 0);
    EXPECT_EQ(ReplaceIniTextKeyAnsi(&out, "Key", "1\n2"), 0);
    // 64 digits cannot fit a block of 64 bytes that already holds 21, so the line is refused
    // whole.
    EXPECT_EQ(ReplaceIniTextKeyAnsi(&out, "Key", std::string(64, '7')), 0);
    EXPECT_EQ(ReplaceIniTextKeyAnsi(nullptr, "Key", "1"), 0);
    EXPECT_EQ(std::string(block.data()), built);
}

class IniFileTest : public ::testing::Test {
  protected:
    // The machine is a member and so exists before this runs. Only the folder is made here; each
    // test decides whether the file exists.
    void SetUp() override { ASSERT_TRUE(CreateDirectoryW(u"C:\\data", nullptr)); }

    std::string HostBytes(const std::u16string& path) const {
        // Reading the host's file in binary mode shows the line ends as stored and does not rely
        // on the code under test.
        std::ifstream in(machine.Host(path), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    bool Exists(const std::u16string& path) const { return std::filesystem::exists(machine.Host(path)); }
    void Put(const std::u16string& path, const std::string& bytes) {
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(path), bytes));
    }
    // The folder's entries, to see that no temporary file is left behind.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(machine.Host(u"C:\\data"))) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    TempMachine machine;
    const std::u16string file = u"C:\\data\\settings.ini";
};

TEST_F(IniFileTest, ReadingAMissingFileCreatesNothing) {
    // With flag 0 a missing file reads as an empty text, which the caller owns and must free; with
    // flag 1 it reads as null.
    char* text = LoadIniText(file.c_str(), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    FreeIniText(text);
    EXPECT_EQ(LoadIniText(file.c_str(), 1), nullptr);
    char* none = ReadFileAsText(0, u"C:\\missing\\folder\\x.ini");
    EXPECT_NE(none, nullptr);
    FreeIniText(none);
    EXPECT_FALSE(Exists(file));
    EXPECT_TRUE(FolderEntries().empty());
    // Paths that are not local, and null, give null.
    for (LPCWSTR path : {u"", u"\\\\server\\share\\x.ini", u"relative.ini"}) {
        // Null here differs from the empty text of a missing file, so callers can tell a refused
        // path from a file not yet there.
        EXPECT_EQ(LoadIniText(path, 0), nullptr) << gryn::test::Utf8(path);
    }
    EXPECT_EQ(LoadIniText(nullptr, 0), nullptr);
    EXPECT_EQ(FreeIniText(nullptr), 1);
}

TEST_F(IniFileTest, TheLargeOnlyFlagTakesOnlyLargeFiles) {
    Put(file, "[A]\r\nk=1\r\n");
    char* small = LoadIniText(file.c_str(), 0);
    ASSERT_NE(small, nullptr);
    EXPECT_STREQ(small, "[A]\r\nk=1\r\n");
    FreeIniText(small);
    // The small file is readable, as shown just before, so null here comes from the flag alone.
    EXPECT_EQ(LoadIniText(file.c_str(), 1), nullptr);
    const std::string big = "[A]\r\n" + std::string(70000, 'x') + "\r\n";
    Put(file, big);
    char* large = LoadIniText(file.c_str(), 1);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(std::string(large), big);
    FreeIniText(large);
}

TEST_F(IniFileTest, RewrittenSectionMovesToTheTopAndTheRestKeepsItsOrder) {
    // The old section is found without regard to case and dropped, the new text goes first, and
    // everything else follows in its old order, including a comment line that stood before the
    // first header.
    struct Case {
        std::string before;
        std::string section;
        std::string after;
    } const kCases[] = {
        {"[A]\r\na=1\r\n[B]\r\nb=1\r\n[C]\r\nc=1\r\n", "B", "[B]\r\nb=2\r\n[A]\r\na=1\r\n[C]\r\nc=1\r\n"},
        {"[A]\r\na=1\r\n", "b", "[B]\r\nb=2\r\n[A]\r\na=1\r\n"},
        {"[b]\r\nold=1\r\n", "B", "[B]\r\nb=2\r\n"},
        {"", "B", "[B]\r\nb=2\r\n"},
        {"; head\r\n[B]\r\nb=0\r\n", "B", "[B]\r\nb=2\r\n; head\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.before);
        // The case without old text removes the file, so the rewrite has to create it.
        if (c.before.empty()) {
            DeleteFileW(file.c_str());
        } else {
            Put(file, c.before);
        }
        const std::u16string name(c.section.begin(), c.section.end());
        // The text brings its own header, so the file shows "[B]" even where the section was asked
        // for as "b".
        const std::string text = "[B]\r\nb=2\r\n";
        EXPECT_EQ(WriteIniTextValue(nullptr, file.c_str(), name.c_str(), text.c_str(),
                                    static_cast<std::uint32_t>(text.size())),
                  1);
        EXPECT_EQ(HostBytes(file), c.after);
    }
    // A leftover temporary file would appear here as a second entry.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"settings.ini"});
    const std::string t = "x";
    EXPECT_EQ(WriteIniTextValue(nullptr, nullptr, u"A", t.c_str(), 1), 0);
    EXPECT_EQ(WriteIniTextValue(nullptr, file.c_str(), nullptr, t.c_str(), 1), 0);
    EXPECT_EQ(WriteIniTextValue(nullptr, file.c_str(), u"A", nullptr, 1), 0);
}

TEST_F(IniFileTest, AFailedRewriteLeavesTheOldFileWholeAndNotesTheError) {
    const std::string old = "[A]\r\na=1\r\n[B]\r\nb=1\r\n";
    Put(file, old);
    // The context is there to receive the error code, which is read back through
    // GetPresetLoadFlag.
    gryn::test::FieldContext shell;
    const std::string text = "[B]\r\nb=2\r\n";
    // A read-only file is not replaced.
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(WriteIniTextValue(shell.get(), file.c_str(), u"B", text.c_str(),
                                static_cast<std::uint32_t>(text.size())),
              0);
    EXPECT_EQ(GetPresetLoadFlag(shell.get()), static_cast<std::int32_t>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(HostBytes(file), old);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"settings.ini"});
    // The attribute is taken off again, so the next refusal is due to the size and not to the
    // read-only file.
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    // A file that exists but cannot be read (here: beyond the size limit) is not taken for an
    // empty one and replaced.
    const std::uintmax_t huge = kIniTextMaxBytes + 1;
    // One byte past the limit is enough, and the unchanged size afterwards shows that the file was
    // not replaced.
    std::filesystem::resize_file(machine.Host(file), huge);
    EXPECT_EQ(WriteIniTextValue(shell.get(), file.c_str(), u"B", text.c_str(),
                                static_cast<std::uint32_t>(text.size())),
              0);
    EXPECT_EQ(std::filesystem::file_size(machine.Host(file)), huge);
    // Flag 0 gives an empty text for a missing file, but null for one that is there and cannot be
    // read. The rewrite needs that difference to keep such a file.
    EXPECT_EQ(LoadIniText(file.c_str(), 0), nullptr);
    // A folder that cannot take the temporary file: nothing is created.
    SetPresetLoadFlag(shell.get(), 0);
    EXPECT_EQ(WriteIniTextValue(shell.get(), u"C:\\nofolder\\x.ini", u"B", text.c_str(),
                                static_cast<std::uint32_t>(text.size())),
              0);
    // The flag was cleared before the call, so a value other than 0 must come from this failure.
    EXPECT_NE(GetPresetLoadFlag(shell.get()), 0);
    EXPECT_FALSE(Exists(u"C:\\nofolder"));
}

TEST_F(IniFileTest, TheProfileFunctionsReadWhatTheEditorWritesAndTheOtherWayRound) {
    // The editor writes a section; the profile functions read it.
    std::vector<char> block(256, 0);
    IniTextBuffer out{block.data(), static_cast<std::uint32_t>(block.size()), 0};
    ASSERT_EQ(InsertIniTextKey(&out, u"GRYN Printer"), 1);
    ASSERT_EQ(ReplaceIniTextKey(&out, u"PrnMethod", u"2"), 1);
    ASSERT_EQ(ReplaceIniTextKey(&out, u"OverlayDataPath", u"C:\\ovl\\form 1.dat"), 1);
    ASSERT_EQ(ReplaceIniTextKey(&out, u"Empty", u""), 1);
    Put(file, "[Other]\r\nx=1\r\n");
    // The offset is passed as the length, which leaves the terminator out of the file.
    ASSERT_EQ(WriteIniTextValue(nullptr, file.c_str(), u"GRYN Printer", block.data(), out.offset), 1);
    WCHAR value[64] = {};
    EXPECT_EQ(IniReadInt(u"gryn printer", u"prnmethod", -1, file.c_str()), 2u);
    IniReadString(u"GRYN Printer", u"OverlayDataPath", u"", value, 64, file.c_str());
    EXPECT_EQ(std::u16string(value), u"C:\\ovl\\form 1.dat");
    // A key that is present without a value gives an empty text and not the default.
    IniReadString(u"GRYN Printer", u"Empty", u"dflt", value, 64, file.c_str());
    EXPECT_EQ(std::u16string(value), u"");
    EXPECT_EQ(IniReadInt(u"Other", u"x", -1, file.c_str()), 1u);

    // The profile functions write; the editor reads the same lines.
    ASSERT_TRUE(IniWriteString(u"GRYN Printer", u"PrnMethod", u"5", file.c_str()));
    // The first write changes a line that exists, this one adds a key, and the next adds a
    // section, so the editor meets all three kinds of change.
    ASSERT_TRUE(IniWriteString(u"GRYN Printer", u"Added", u"new value", file.c_str()));
    ASSERT_TRUE(IniWriteString(u"Third", u"k", u"3", file.c_str()));
    char* text = LoadIniText(file.c_str(), 0);
    ASSERT_NE(text, nullptr);
    const char* body = FindIniTextSection(u"gryn PRINTER", text);
    ASSERT_NE(body, nullptr);
    std::uint32_t cursor = 0;
    EXPECT_EQ(Read(body, u"PrnMethod", &cursor), u"5");
    EXPECT_EQ(Read(body, u"OverlayDataPath", &cursor), u"C:\\ovl\\form 1.dat");
    EXPECT_EQ(Read(body, u"Added", &cursor), u"new value");
    // A cursor is an offset into one body, so it goes back to 0 before a read from another
    // section.
    cursor = 0;
    EXPECT_EQ(GetIniTextInt(u"k", -1, FindIniTextSection(u"Third", text), &cursor), 3);
    FreeIniText(text);
}

TEST_F(IniFileTest, DoubleByteValuesAreNeverCutInHalf) {
    machine.Set("System", "AnsiCodePage", "932");
    // "Tray" in two double-byte characters, then a single byte.
    const std::u16string value = u"\u30C8\u30EC1";
    ASSERT_TRUE(IniWriteString(u"S", u"Name", value.c_str(), file.c_str()));
    char* text = LoadIniText(file.c_str(), 0);
    ASSERT_NE(text, nullptr);
    const char* body = FindIniTextSection(u"S", text);
    ASSERT_NE(body, nullptr);
    // Capacity and answer count bytes and not characters: the value has 2 + 2 + 1 = 5. Capacity 4
    // leaves 3 bytes, but the second character would need bytes 3 and 4, so only the first is
    // kept. Capacity 2 has room for half a character and gives none.
    struct Case {
        std::uint16_t capacity;
        std::u16string value;
        int answer;
    } const kCases[] = {{16, value, 5}, {5, u"\u30C8\u30EC", 4}, {4, u"\u30C8", 2}, {2, u"", 0}};
    for (const Case& c : kCases) {
        std::uint32_t cursor = 0;
        int n = -1;
        EXPECT_EQ(Read(body, u"Name", &cursor, c.capacity, &n), c.value) << c.capacity;
        EXPECT_EQ(n, c.answer) << c.capacity;
    }
    FreeIniText(text);
}

} // namespace
