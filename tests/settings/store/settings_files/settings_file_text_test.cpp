// The checked text of a settings file (hostile files refused, a damaged section told from a
// missing one, other sections not in the way) and the growing output block of a section.
#include "settings/store/settings_files/settings_file_internal.h"
#include "settings/store/settings_files/settings_file_items.h"

#include "store_fixture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using gryn::test::StoreTest;
using namespace std::string_literals;

const std::u16string kFile = u"C:\\_gryn\\user.vst";

class SettingsFileTextTest : public StoreTest {
  protected:
    void Put(const std::string& text) { ASSERT_TRUE(machine.WriteHostFile(machine.Host(kFile), text)); }
};

std::string Lines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines += "k" + std::to_string(i) + "=1\r\n";
    }
    return lines;
}

TEST_F(SettingsFileTextTest, FilesAndSectionsAreCheckedBeforeUse) {
    const std::string fine = "[S]\r\nkey=value \xe9\t1\r\n";
    struct Case {
        const char* what;
        std::string text;
        bool ok;
        bool section;
        bool damaged;
    } const kCases[] = {
        {"a plain section", fine, true, true, false},
        {"as many lines as allowed", "[S]\r\n" + Lines(kSettingsFileMaxSectionLines), true, true, false},
        {"one line too many", "[S]\r\n" + Lines(kSettingsFileMaxSectionLines + 1), true, false, true},
        {"the longest line", "[S]\r\nk=" + std::string(kSettingsFileMaxLineBytes - 2, 'x') + "\r\n", true,
         true, false},
        {"a line too long", "[S]\r\nk=" + std::string(kSettingsFileMaxLineBytes, 'x') + "\r\n", true, false,
         true},
        {"CRs in the longest line",
         "[S]\r\nk=" + std::string(kSettingsFileMaxLineBytes - 2, 'x') + "\r\r\r\n", true, true, false},
        {"tabs and CRs inside lines", "[S]\r\nk=a\tb\rc\t0123456789\r\n", true, true, false},
        {"a control byte", "[S]\r\nk=a\x7f\x01\r\n", true, false, true},
        {"a control byte past the first eight",
         "[S]\r\nk=01234567\x02"
         "89abcdefghijklmnop\r\n",
         true, false, true},
        {"a control byte at the text's end", "[S]\r\nk=1\r\nk2=01234567\x1f", true, false, true},
        {"a control byte inside a long line",
         "[S]\r\nkey=" + std::string(21, 'x') + "\x02" + std::string(30, 'y') + "\r\n", true, false, true},
        {"carriage returns left out of a line's length",
         "[S]\r\nk=\r" + std::string(kSettingsFileMaxLineBytes - 2, 'x') + "\r\r\n", true, true, false},
        {"an escape sequence", "[S]\r\nk=\x1b[2J\r\n", true, false, true},
        {"a zero byte anywhere", "[S]\r\nk=1\r\n[T]\r\nk=\0\r\n"s, false, false, false},
        {"too large", "[S]\r\nk=1\r\n[T]\r\n" + std::string(kSettingsFileMaxBytes, ';'), false, false, false},
        {"a damaged other section", "[T]\r\nk=\x01\r\n" + std::string(9000, '\n') + fine, true, true, false},
        {"no such section", "[T]\r\nk=1\r\n", true, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Put(c.text);
        const SettingsFileText file(kFile.c_str());
        EXPECT_EQ(file.ok(), c.ok);
        bool damaged = !c.damaged;
        const char* body = file.Section(u"S", &damaged);
        EXPECT_EQ(body != nullptr, c.section);
        EXPECT_EQ(damaged, c.damaged);
    }
}

// The checks of a section body walked line by line: at most the allowed lines up to the next line
// that starts with '[', none longer than allowed without its CRs, no control byte but tab, CR and LF.
bool AcceptedLineByLine(const std::string& body) {
    std::size_t lines = 0;
    std::size_t at = 0;
    while (at < body.size() && body[at] != '[') {
        ++lines;
        const std::size_t lf = body.find('\n', at);
        const std::size_t contentEnd = lf == std::string::npos ? body.size() : lf;
        std::size_t length = 0;
        for (std::size_t i = at; i < contentEnd; ++i) {
            length += body[i] == '\r' ? 0 : 1;
        }
        if (length > kSettingsFileMaxLineBytes) {
            return false;
        }
        at = lf == std::string::npos ? body.size() : lf + 1;
    }
    for (std::size_t i = 0; i < at; ++i) {
        const auto byte = static_cast<unsigned char>(body[i]);
        if (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') {
            return false;
        }
    }
    return lines <= kSettingsFileMaxSectionLines;
}

// Sections of long and short lines, line feeds and CRs around the limits, headers and control
// bytes: each is refused exactly when its lines, walked one by one, break a rule.
TEST_F(SettingsFileTextTest, ASectionIsRefusedExactlyWhenALineByLineWalkRefusesIt) {
    std::mt19937 random(20261215);
    const std::string pieces[] = {"k=1\r\n",
                                  "\n",
                                  "\r",
                                  "\r\n",
                                  "[",
                                  "\n[T]\r\n",
                                  "x",
                                  "\t",
                                  "\x01",
                                  "=",
                                  std::string(kSettingsFileMaxLineBytes - 3, 'v'),
                                  std::string(kSettingsFileMaxLineBytes, 'w'),
                                  std::string(600, '\r')};
    std::vector<std::string> bodies = {"",
                                       Lines(kSettingsFileMaxSectionLines),
                                       Lines(kSettingsFileMaxSectionLines) + "z",
                                       Lines(kSettingsFileMaxSectionLines) + "\n",
                                       Lines(kSettingsFileMaxSectionLines) + "[T]\r\n" + Lines(3),
                                       std::string(kSettingsFileMaxSectionLines + 1, '\n'),
                                       std::string(kSettingsFileMaxSectionLines, '\n') + "[",
                                       std::string(kSettingsFileMaxLineBytes, 'a'),
                                       std::string(kSettingsFileMaxLineBytes + 1, 'a'),
                                       std::string(kSettingsFileMaxLineBytes + 1, 'a') + "\r",
                                       "\r" + std::string(kSettingsFileMaxLineBytes, 'a') + "\n" +
                                           std::string(kSettingsFileMaxLineBytes, 'b')};
    for (int n = 0; n < 300; ++n) {
        std::string body;
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            body += pieces[random() % std::size(pieces)];
        }
        bodies.push_back(body);
    }
    for (const std::string& body : bodies) {
        Put("[S]\r\n" + body);
        const SettingsFileText file(kFile.c_str());
        ASSERT_TRUE(file.ok());
        bool damaged = false;
        file.Section(u"S", &damaged);
        EXPECT_EQ(damaged, !AcceptedLineByLine(body)) << testing::PrintToString(body.substr(0, 200));
    }
}

// Every byte value at every place of a line's whole blocks of eight words, its whole words and its
// last part word: only the control bytes but tab and CR damage the section.
TEST_F(SettingsFileTextTest, EveryControlByteButTabAndCrDamagesTheSectionWhereverItStands) {
    // A line of 91 bytes: a block of eight words, three words and a part word of three bytes.
    constexpr int kPlaces = 87;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '\n') {
            continue;
        }
        std::string text;
        for (int place = 0; place < kPlaces; ++place) {
            std::string value(kPlaces, 'x');
            value[static_cast<std::size_t>(place)] = static_cast<char>(byte);
            text += "[S" + std::to_string(place) + "]\r\nk=" + value + "\r\n";
        }
        Put(text);
        const SettingsFileText file(kFile.c_str());
        ASSERT_TRUE(file.ok()) << byte;
        const bool refused = byte < 0x20 && byte != '\t' && byte != '\r';
        for (int place = 0; place < kPlaces; ++place) {
            std::string name = "S" + std::to_string(place);
            bool damaged = !refused;
            file.Section(std::u16string(name.begin(), name.end()).c_str(), &damaged);
            ASSERT_EQ(damaged, refused) << "byte " << byte << " at " << place;
        }
    }
}

// Sections asked for one after another, the same names again and again: each answer is that of its
// own name, whatever was asked before.
TEST_F(SettingsFileTextTest, EachNameFindsItsOwnSectionWhateverWasAskedBefore) {
    Put("[S]\r\ns=1\r\n[SS]\r\nss=2\r\n[T]\r\nt=\x01\r\n");
    const SettingsFileText file(kFile.c_str());
    ASSERT_TRUE(file.ok());
    const std::string text(file.text(), file.length());
    struct Ask {
        const char16_t* name;
        const char* body; // the start of the expected body, null for none
        bool damaged;
    } const kAsks[] = {
        {u"S", "s=1", false},  {u"S", "s=1", false},   {u"SS", "ss=2", false}, {u"T", nullptr, true},
        {u"T", nullptr, true}, {u"U", nullptr, false}, {u"s", "s=1", false},   {u"SS", "ss=2", false},
        {u"S", "s=1", false},  {u"U", nullptr, false}, {u"T", nullptr, true},
    };
    for (const Ask& ask : kAsks) {
        SCOPED_TRACE(std::string(ask.name, ask.name + std::char_traits<char16_t>::length(ask.name)));
        bool damaged = !ask.damaged;
        const char* body = file.Section(ask.name, &damaged);
        EXPECT_EQ(damaged, ask.damaged);
        if (ask.body) {
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(body - file.text(), static_cast<std::ptrdiff_t>(text.find(ask.body)));
        } else {
            EXPECT_EQ(body, nullptr);
        }
        EXPECT_EQ(file.Section(ask.name), body);
    }
}

TEST_F(SettingsFileTextTest, MissingFileIsEmptyAndPathsNeedADrive) {
    const SettingsFileText missing(u"C:\\_gryn\\none.vst");
    EXPECT_TRUE(missing.ok());
    EXPECT_EQ(missing.Section(u"S"), nullptr);
    Put("[S]\r\nk=1\r\n");
    EXPECT_FALSE(SettingsFileText(u"user.vst").ok());
    EXPECT_FALSE(SettingsFileText(nullptr).ok());
    // A folder cannot be read as a file.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\folder.vst", nullptr));
    EXPECT_FALSE(SettingsFileText(u"C:\\_gryn\\folder.vst").ok());
}

// Texts read one after another, and while others are still held, are each exactly their file as it
// is at the read: longer and shorter rewrites, a missing file and a refused one in between.
TEST_F(SettingsFileTextTest, EachTextIsItsFileAsReadWhateverWasReadBefore) {
    const std::u16string other = u"C:\\_gryn\\other.vst";
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(other), "[O]\r\no=" + std::string(20000, 'o') + "\r\n"));
    const SettingsFileText held(other.c_str());
    const std::string texts[] = {"[S]\r\nk=" + std::string(30000, 'a') + "\r\n",
                                 "[S]\r\nk=1\r\n",
                                 "",
                                 "[S]\r\nk=" + std::string(5000, 'b') + "\r\n",
                                 "[S]\r\nk=\0\r\n"s,
                                 "[S]\r\nk=" + std::string(70000, 'c') + "\r\n"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 12));
        Put(text);
        const SettingsFileText file(kFile.c_str());
        const bool zeroByte = text.find('\0') != std::string::npos;
        ASSERT_EQ(file.ok(), !zeroByte);
        if (!zeroByte) {
            EXPECT_EQ(std::string(file.text(), file.length()), text);
            EXPECT_EQ(file.text()[file.length()], 0);
        }
    }
    ASSERT_TRUE(DeleteFileW(kFile.c_str()));
    const SettingsFileText missing(kFile.c_str());
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing.length(), 0u);
    EXPECT_EQ(missing.text()[0], 0);
    EXPECT_EQ(std::string(held.text(), held.length()), "[O]\r\no=" + std::string(20000, 'o') + "\r\n");
}

// The written lines merged into an old section: an old key line (ASCII case ignored, blanks around
// the key dropped) takes the first written value of its key in place; the other written lines go
// after the old lines, in front of the section's trailing blank lines.
TEST(MergeSettingsFileSectionTest, WrittenValuesReplaceOldKeysInPlace) {
    const std::string header = "[S]\r\n";
    struct Case {
        const char* what;
        const char* old;
        const char* written;
        std::string merged;
    } const kCases[] = {
        {"no old section", nullptr, "a=1\r\nb=2\r\n", "a=1\r\nb=2\r\n"},
        {"nothing written", "a=1\r\n", "", "a=1\r\n"},
        {"keys matched in any case", "Key=old\r\nother=x\r\n", "KEY=new\r\n", "Key=new\r\nother=x\r\n"},
        {"blanks around an old key", "  k  =old\r\n", "k=new\r\n", "k=new\r\n"},
        {"a key written twice", "k=old\r\n", "k=first\r\nk=second\r\n", "k=first\r\nk=second\r\n"},
        {"an old key twice", "k=1\r\nk=2\r\n", "k=new\r\n", "k=new\r\nk=2\r\n"},
        {"comments and lines without a key", ";k=c\r\nplain\r\n=v\r\n", "k=n\r\n=w\r\n",
         ";k=c\r\nplain\r\n=v\r\nk=n\r\n=w\r\n"},
        {"keys alike but for length", "ab=1\r\na=2\r\n", "a=new\r\n", "ab=1\r\na=new\r\n"},
        {"long keys matched in any case", "Printer_Section_Key_10=1\r\n", "pRINTER_sECTION_kEY_10=2\r\n",
         "Printer_Section_Key_10=2\r\n"},
        {"only ASCII letters fold", "\xE9t\xE9=1\r\n", "\xC9T\xC9=2\r\n", "\xE9t\xE9=1\r\n\xC9T\xC9=2\r\n"},
        {"new lines before trailing blanks", "a=1\r\n\r\n  \r\n", "b=2\r\n", "a=1\r\nb=2\r\n\r\n  \r\n"},
        {"the old section ends at the next", "a=1\r\n[T]\r\nb=9\r\n", "b=2\r\n", "a=1\r\nb=2\r\n"},
        // An old section that holds the written text itself.
        {"the same lines", "a=1\r\nb=2\r\n", "a=1\r\nb=2\r\n", "a=1\r\nb=2\r\n"},
        {"the same lines, then the next section", "a=1\r\nb=2\r\n[T]\r\nc=3\r\n", "a=1\r\nb=2\r\n",
         "a=1\r\nb=2\r\n"},
        {"the same lines and more", "a=1\r\nb=2\r\n", "a=1\r\n", "a=1\r\nb=2\r\n"},
        {"the same key twice", "k=1\r\nK=2\r\n", "k=1\r\nK=2\r\n", "k=1\r\nK=2\r\nK=2\r\n"},
        {"the same blanks around a key", " k =1\r\n", " k =1\r\n", "k=1\r\n"},
        {"the same comment", ";c\r\na=1\r\n", ";c\r\na=1\r\n", ";c\r\na=1\r\n;c\r\n"},
        {"the same lines ended by LF", "a=1\nb=2\n", "a=1\nb=2\n", "a=1\r\nb=2\r\n"},
        {"the same last line without its end", "a=1", "a=1", "a=1\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MergeSettingsFileSection(header, c.old, c.written), header + c.merged);
    }
    // Many keys, each written in the other case and in reverse order, all land in place.
    std::string old;
    std::string written;
    std::string merged;
    for (int i = 0; i < 600; ++i) {
        old += "key" + std::to_string(i) + "=old\r\n";
        written = "KEY" + std::to_string(i) + "=" + std::to_string(i) + "\r\n" + written;
        merged += "key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    }
    EXPECT_EQ(MergeSettingsFileSection(header, old.c_str(), written.c_str()), header + merged);
    // A block of the caller's that held a longer merge holds only the new one afterwards, and
    // the cases above come out the same after the large merge.
    std::string block;
    MergeSettingsFileSection(header, old.c_str(), written.c_str(), block);
    EXPECT_EQ(block, header + merged);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        MergeSettingsFileSection(header, c.old, c.written, block);
        EXPECT_EQ(block, header + c.merged);
    }
    // The same block of written lines, changed in place between merges, merges as it stands.
    std::string lines = "a=1\r\nb=2\r\n";
    EXPECT_EQ(MergeSettingsFileSection(header, "b=0\r\n", lines.c_str()), header + "b=2\r\na=1\r\n");
    lines[0] = 'b';
    lines[5] = 'a';
    EXPECT_EQ(MergeSettingsFileSection(header, "b=0\r\n", lines.c_str()), header + "b=1\r\na=2\r\n");
    EXPECT_EQ(MergeSettingsFileSection(header, "b=1\r\na=2\r\n", lines.c_str()), header + "b=1\r\na=2\r\n");
}

// A body with lines the caller knows (whole CR LF lines, none blank, none with a written key)
// between the others merges as the whole body does; the other lines are looked at as usual.
TEST(MergeSettingsFileSectionTest, KnownPlainLinesMergeAsTheWholeBody) {
    const std::string header = "[S]\r\n";
    struct Case {
        const char* what;
        std::string head;
        std::string plain;
        std::string rest;
        const char* written;
    } const kCases[] = {
        {"plain lines alone", "", "a=1\r\nb=2\r\n", "", "c=3\r\nd=4\r\n"},
        {"no plain lines", "k=old\r\n\r\n", "", "r=1\r\n \r\n", "k=new\r\nn=1\r\n"},
        {"head keys written", "Version=1\r\nkind=2\r\n", "a=1\r\n", "", "VERSION=9\r\nz=0\r\n"},
        {"rest keys written", "h=1\r\n", "a=1\r\n", "chap=1\r\nx=2\r\n", "CHAP=5\r\nz=0\r\n"},
        {"blank head lines before the plain lines", "h=1\r\n\r\n  \r\n", "a=1\r\n", "", "z=0\r\n"},
        {"blank lines after them", "h=1\r\n", "a=1\r\n", "\r\n\t\r\n", "z=0\r\n"},
        {"rest lines and trailing blanks", "", "a=1\r\n", "r=1\n\r\n\r\n", "r=2\r\nz=0\r\n"},
        {"rest up to the next section", "h=1\r\n", "a=1\r\n", "r=1\r\n[T]\r\nz=7\r\n", "z=0\r\n"},
        {"head lines ended by LF or without a key", "h=1\n;c\r\nplain\r\n", "a=1\r\n", "", "h=2\r\n"},
        {"nothing written", "h=1\r\n", "a=1\r\n", "r=1", ""},
        {"plain values with '=' and tabs", "h=1\r\n", "a=x=y\r\nb=\t\r\n", "", "z=1\r\nh=3"},
        {"a written key twice", "h=1\r\n", "a=1\r\n", "h=0\r\n", "h=2\r\nh=3\r\nq=4\r\n"},
    };
    std::string block;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string body = c.head + c.plain + c.rest;
        MergeSettingsFileSectionWithPlainLines(header, c.head, c.plain, c.rest, c.written, block);
        EXPECT_EQ(block, MergeSettingsFileSection(header, body.c_str(), c.written));
    }
}

TEST(SettingsFileSectionBufferTest, GrowsAsLinesNeedAndStopsAtTheFileLimit) {
    SettingsFileSectionBuffer buffer;
    ASSERT_NE(buffer.get()->bytes, nullptr);
    EXPECT_EQ(buffer.get()->capacity, kSettingsFileBufferBytes);
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        const std::u16string key = u"key" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        const std::u16string value(30, u'v');
        ASSERT_TRUE(buffer.Reserve(64));
        ASSERT_EQ(ReplaceIniTextKey(buffer.get(), key.c_str(), value.c_str()), 1) << i;
        expected +=
            "key" + std::string(1, static_cast<char>('A' + i % 26)) + "=" + std::string(30, 'v') + "\r\n";
    }
    ASSERT_GT(expected.size(), std::size_t{kSettingsFileBufferBytes} * 3);
    EXPECT_EQ(std::string(buffer.get()->bytes, buffer.get()->offset), expected);
    EXPECT_EQ(buffer.get()->bytes[buffer.get()->offset], 0);
    const std::uint32_t offset = buffer.get()->offset;
    EXPECT_FALSE(buffer.Reserve(kSettingsFileMaxBytes));
    EXPECT_EQ(buffer.get()->offset, offset);
}

// Buffers made after others, grown or not, have ended start empty at the first room.
TEST(SettingsFileSectionBufferTest, EveryBufferStartsEmptyAtTheFirstRoom) {
    for (int round = 0; round < 3; ++round) {
        {
            SettingsFileSectionBuffer grown;
            ASSERT_TRUE(grown.Reserve(kSettingsFileBufferBytes * 2));
            SettingsFileSectionBuffer plain;
            ASSERT_TRUE(plain.Reserve(16));
            ASSERT_EQ(ReplaceIniTextKey(plain.get(), u"key", u"value"), 1);
        }
        SettingsFileSectionBuffer buffer;
        ASSERT_NE(buffer.get()->bytes, nullptr);
        EXPECT_EQ(buffer.get()->capacity, kSettingsFileBufferBytes);
        EXPECT_EQ(buffer.get()->offset, 0u);
        EXPECT_EQ(buffer.get()->bytes[0], 0);
    }
}

} // namespace
