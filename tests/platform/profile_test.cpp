// The profile (INI) functions: reading, rewriting, buffer rules, code pages and concurrent writers.
#include "child_process.h"
#include "machine_fixture.h"

#include "platform/machine.h"
#include "platform/store_batch.h"
#include "platform/winbase.h"
#include "platform/winfile.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <tuple>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using gryn::test::Child;
using gryn::test::TempMachine;

namespace {

const std::u16string kFile = u"C:\\Profiles\\test.ini";

// The bytes of a host file, or "<missing>".
std::string ReadHost(const std::string& host) {
    // Opened as binary so that the line ends are compared exactly as they are in the file.
    std::ifstream in(host, std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A double-NUL list as its strings.
std::vector<std::u16string> SplitList(const WCHAR* buffer, DWORD length) {
    // A NUL closes an item, and text after the last NUL is dropped. List calls answer a length
    // that counts the NUL behind each item but not the closing one, so most callers pass that
    // length plus one and get a last empty string: "k=v" answers 4, and the 5 units split into
    // "k=v" and "".
    std::vector<std::u16string> items;
    std::u16string current;
    for (DWORD i = 0; i < length; ++i) {
        if (buffer[i] == 0) {
            items.push_back(current);
            current.clear();
        } else {
            current += buffer[i];
        }
    }
    return items;
}

std::u16string ReadValue(LPCWSTR section, LPCWSTR key, LPCWSTR fallback = u"<default>",
                         const std::u16string& file = kFile) {
    WCHAR buffer[256];
    DWORD n = GetPrivateProfileStringW(section, key, fallback, buffer, 256, file.c_str());
    // The length answered leaves the terminator out, so it has to stand at buffer[n]. The buffer
    // holds values of up to 255 units.
    EXPECT_EQ(buffer[n], u'\0');
    return std::u16string(buffer, n);
}

// A machine with kFile holding the given bytes.
class ProfileMachine : public TempMachine {
  public:
    // The bytes go straight to the host file and not through the profile functions, so a test can
    // start from line ends and spellings that those functions would not write.
    explicit ProfileMachine(const std::string& bytes) { EXPECT_TRUE(WriteHostFile(Host(kFile), bytes)); }
    std::string FileBytes() const { return ReadHost(Host(kFile)); }
};

// Several tests count on the order here. [main] at the end is a second part of [Main] in another
// case, with one new key and one that the first part already has. Line ends are mixed, and
// comments, blanks, quotes and a line without "=" stand between plain entries.
const std::string kSample = "; a comment before any section\r\n"
                            "[Main]\r\n"
                            "Key1=Value1\r\n"
                            "  spaced key  =   spaced value   \r\n"
                            "Quoted=\"  keep blanks  \"\n"
                            "Single='x'\r\n"
                            "Mismatched=\"abc'\r\n"
                            "OnlyOpen=\"abc\r\n"
                            "NoEquals line\r\n"
                            "  ;hidden=comment\r\n"
                            "Empty=\r\n"
                            "\r\n"
                            "[a[b]c]\r\n"
                            "inner=1\r\n"
                            "[  Blank Section  ] trailing text\r\n"
                            "k = v\r\n"
                            "[main]\r\n"
                            "Extra=second part\r\n"
                            "key1=shadowed\r\n"
                            "=no key\r\n";

} // namespace

TEST(ProfileTest, ReadsValuesWithWindowsMatchingRules) {
    ProfileMachine machine(kSample);
    struct Case {
        LPCWSTR section;
        LPCWSTR key;
        LPCWSTR fallback;
        std::u16string expected;
        DWORD error;
    };
    // Blanks around names and values are dropped first, then one pair of equal quotes, so the
    // blanks inside "  keep blanks  " stay while "abc' keeps both of its marks. A line without "="
    // is a key with an empty value. A header does not end at its first "]", or [a[b]c] would be
    // named a[b, and text behind the header is ignored. The default loses its trailing blanks, and
    // a null default reads as empty text.
    const Case cases[] = {
        {u"Main", u"Key1", u"-", u"Value1", ERROR_SUCCESS},
        {u"MAIN", u"kEY1", u"-", u"Value1", ERROR_SUCCESS}, // the first entry wins over [main]'s
        {u"main", u"spaced key", u"-", u"spaced value", ERROR_SUCCESS},
        {u" main ", u"  SPACED KEY ", u"-", u"spaced value", ERROR_SUCCESS},
        {u"Main", u"Quoted", u"-", u"  keep blanks  ", ERROR_SUCCESS},
        {u"Main", u"Single", u"-", u"x", ERROR_SUCCESS},
        {u"Main", u"Mismatched", u"-", u"\"abc'", ERROR_SUCCESS},
        {u"Main", u"OnlyOpen", u"-", u"\"abc", ERROR_SUCCESS},
        {u"Main", u"NoEquals line", u"-", u"", ERROR_SUCCESS},
        {u"Main", u"Empty", u"-", u"", ERROR_SUCCESS},
        {u"Main", u";hidden", u"-", u"-", ERROR_FILE_NOT_FOUND},
        {u"Main", u"Extra", u"-", u"second part", ERROR_SUCCESS}, // a repeated section adds to the first
        {u"a[b]c", u"INNER", u"-", u"1", ERROR_SUCCESS},
        {u"blank section", u"K", u"-", u"v", ERROR_SUCCESS},
        {u"Main", u"Missing", u"fallback \t ", u"fallback", ERROR_FILE_NOT_FOUND},
        {u"Missing", u"Key1", nullptr, u"", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key)));
        // The value set here shows that a read which finds its key sets the error to ERROR_SUCCESS
        // and does not just leave it alone.
        SetLastError(12345);
        EXPECT_EQ(ReadValue(c.section, c.key, c.fallback), c.expected);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST(ProfileTest, ListsSectionsKeysAndWholeSections) {
    ProfileMachine machine(kSample);
    WCHAR buffer[512];
    // With no section the call lists the section names and the default plays no part. [main] does
    // not appear again, because it belongs to the [Main] listed first, whose spelling is kept.
    DWORD n = GetPrivateProfileStringW(nullptr, nullptr, u"ignored", buffer, 512, kFile.c_str());
    EXPECT_EQ(SplitList(buffer, n + 1),
              (std::vector<std::u16string>{u"Main", u"a[b]c", u"Blank Section", u""}));
    n = GetPrivateProfileSectionNamesW(buffer, 512, kFile.c_str());
    EXPECT_EQ(SplitList(buffer, n + 1),
              (std::vector<std::u16string>{u"Main", u"a[b]c", u"Blank Section", u""}));

    // Keys of both [Main] parts, each once; the comment and the nameless entry are left out.
    n = GetPrivateProfileStringW(u"MAIN", nullptr, nullptr, buffer, 512, kFile.c_str());
    // The second part of the section adds only Extra; its key1 is the same key as Key1 and is not
    // listed twice.
    EXPECT_EQ(SplitList(buffer, n + 1),
              (std::vector<std::u16string>{u"Key1", u"spaced key", u"Quoted", u"Single", u"Mismatched",
                                           u"OnlyOpen", u"NoEquals line", u"Empty", u"Extra", u""}));

    // A section listing gives entries without the blanks around "=": the file's "k = v" comes back
    // as "k=v".
    n = GetPrivateProfileSectionW(u"blank section", buffer, 512, kFile.c_str());
    EXPECT_EQ(SplitList(buffer, n + 1), (std::vector<std::u16string>{u"k=v", u""}));
    n = GetPrivateProfileSectionW(u"a[b]c", buffer, 512, kFile.c_str());
    // The answer is 8, seven letters and their NUL. The ninth unit compared is the closing NUL,
    // which the literal supplies with its own terminator.
    EXPECT_EQ(std::u16string(buffer, n + 1), std::u16string(u"inner=1\0", 9));

    // A missing section lists nothing, still double-NUL terminated.
    buffer[0] = buffer[1] = u'#';
    // The first two units were marked just above, so the checks below show that both NULs are
    // really written for a section that does not exist.
    SetLastError(0);
    EXPECT_EQ(GetPrivateProfileSectionW(u"Nowhere", buffer, 512, kFile.c_str()), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(buffer[0], u'\0');
    EXPECT_EQ(buffer[1], u'\0');
}

TEST(ProfileTest, TooSmallBuffersCutAndTerminate) {
    ProfileMachine machine("[S]\r\nkey=Value1\r\nother=2\r\n[T]\r\n");
    WCHAR buffer[16];
    // A single value: cut to nSize - 1.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    SetLastError(0);
    // A size of 4 leaves room for three units and the terminator, so Value1 is cut to "Val". The
    // fifth unit is still "#", so nothing was written past the size given.
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"key", nullptr, buffer, 4, kFile.c_str()), 3u);
    EXPECT_EQ(std::u16string(buffer, 5), std::u16string(u"Val\0#", 5));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    // A size of 1 is still a valid buffer: it takes just the terminator and the answer is 0. A
    // size of 0 is refused further down.
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"key", nullptr, buffer, 1, kFile.c_str()), 0u);
    EXPECT_EQ(buffer[0], u'\0');
    // The default follows the same rule.
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"none", u"abcdef", buffer, 3, kFile.c_str()), 2u);
    EXPECT_EQ(std::u16string(buffer, 3), std::u16string(u"ab\0", 3));

    // Lists: cut to nSize - 2, ended by two NULs.
    struct ListCase {
        DWORD size;
        DWORD answer;
        std::u16string content;
    };
    // Two units are set aside for the closing NULs. With size 8, six units of "key\0other\0" are
    // kept, "key\0ot", and two NULs follow. With size 6 the cut falls right behind the first
    // name's own NUL, so three NULs stand in a row. With size 2 only the closing pair is left.
    const ListCase cases[] = {
        {13, 10, std::u16string(u"key\0other\0\0", 11)}, // fits exactly
        {8, 6, std::u16string(u"key\0ot\0\0", 8)},
        {6, 4, std::u16string(u"key\0\0\0", 6)},
        {2, 0, std::u16string(u"\0\0", 2)},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.size);
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(GetPrivateProfileStringW(u"S", nullptr, nullptr, buffer, c.size, kFile.c_str()), c.answer);
        EXPECT_EQ(std::u16string(buffer, c.content.size()), c.content);
        // The unit right behind the stated size has to stay untouched. For this check a size in
        // the table must be below the buffer's 16 units.
        EXPECT_EQ(buffer[c.size], u'#');
    }
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // Section listings are cut in the same way: 10 - 2 = 8 units, "key=Valu".
    EXPECT_EQ(GetPrivateProfileSectionW(u"S", buffer, 10, kFile.c_str()), 8u);
    EXPECT_EQ(std::u16string(buffer, 10), std::u16string(u"key=Valu\0\0", 10));
    // The names S and T need "S\0T\0" and a closing NUL. A size of 4 keeps two units, "S\0", and
    // adds the pair of NULs.
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 4, kFile.c_str()), 2u);
    EXPECT_EQ(std::u16string(buffer, 4), std::u16string(u"S\0\0\0", 4));

    // No buffer at all.
    SetLastError(0);
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"key", nullptr, buffer, 0, kFile.c_str()), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetPrivateProfileSectionNamesW(nullptr, 10, kFile.c_str()), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(ProfileTest, MissingFileAnswersDefaults) {
    TempMachine machine;
    const std::u16string missing = u"C:\\Windows\\nothing.ini";
    SetLastError(0);
    // The default loses its trailing blanks even when there is no file to read.
    EXPECT_EQ(ReadValue(u"S", u"k", u"dflt  ", missing), u"dflt");
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The function returns an unsigned number, so a default of -3 comes back as 4294967293 and the
    // caller has to convert it.
    EXPECT_EQ(GetPrivateProfileIntW(u"S", u"k", -3, missing.c_str()), static_cast<UINT>(-3));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    WCHAR buffer[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 4, missing.c_str()), 0u);
    EXPECT_EQ(std::u16string(buffer, 2), std::u16string(u"\0\0", 2));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A missing folder on the way.
    EXPECT_EQ(ReadValue(u"S", u"k", u"d", u"C:\\NoDir\\x.ini"), u"d");
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(ProfileTest, ReadsIntegers) {
    ProfileMachine machine("[N]\r\nplain=42\r\nneg=  -7\r\nplus=+5\r\ntail=102abc\r\nword=abc\r\nempty=\r\n"
                           "quoted='12'\r\nwrap=4294967297\r\n");
    struct Case {
        LPCWSTR key;
        UINT expected;
    };
    // Digits are read up to the first other character, so 102abc gives 102 and abc gives 0, not
    // the default. 4294967297 is 2^32 + 1, and the 32 bits kept are 1. The default of 99 is used
    // for a key that is missing or has no value.
    const Case cases[] = {
        {u"plain", 42},   {u"NEG", static_cast<UINT>(-7)},
        {u"plus", 5},     {u"tail", 102},
        {u"word", 0},     {u"empty", 99}, // an empty value answers the default
        {u"quoted", 12},  {u"wrap", 1},
        {u"missing", 99},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPrivateProfileIntW(u"n", c.key, 99, kFile.c_str()), c.expected)
            << std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key));
    }
}

TEST(ProfileTest, WritesKeepOtherLinesAndEndLinesWithCrLf) {
    ProfileMachine machine("; top\r\n[One]\na=1\n; note\n\n[Two]\r\nb=2\r\n");
    EXPECT_TRUE(WritePrivateProfileStringW(u"one", u"A", u"10", kFile.c_str())); // keeps the spelling "a"
    EXPECT_TRUE(
        WritePrivateProfileStringW(u"ONE", u"c", u"3", kFile.c_str())); // after the last non-blank line
    EXPECT_TRUE(WritePrivateProfileStringW(u"Three", u"d", u"4", kFile.c_str())); // a new section at the end
    // A write that changes something rewrites the whole file, so the LF-only lines get CRLF as
    // well. The new c=3 stands behind the comment but before the blank line, which stays as the
    // gap before [Two].
    EXPECT_EQ(machine.FileBytes(),
              "; top\r\n[One]\r\na=10\r\n; note\r\nc=3\r\n\r\n[Two]\r\nb=2\r\n[Three]\r\nd=4\r\n");

    EXPECT_TRUE(WritePrivateProfileStringW(u"TWO", u"B", nullptr, kFile.c_str()));   // the key goes
    // A null key deletes the section whatever the value says, so the "x" is not used.
    EXPECT_TRUE(WritePrivateProfileStringW(u"three", nullptr, u"x", kFile.c_str())); // the whole section goes
    // [Two] lost its only key but keeps its header; only a null key takes the header away too.
    EXPECT_EQ(machine.FileBytes(), "; top\r\n[One]\r\na=10\r\n; note\r\nc=3\r\n\r\n[Two]\r\n");
    EXPECT_EQ(ReadValue(u"Three", u"d"), u"<default>");

    // Deleting what is not there changes nothing; all three null is a flush.
    EXPECT_TRUE(WritePrivateProfileStringW(u"Nowhere", u"k", nullptr, kFile.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, kFile.c_str()));
    EXPECT_EQ(machine.FileBytes(), "; top\r\n[One]\r\na=10\r\n; note\r\nc=3\r\n\r\n[Two]\r\n");
}

// A key write on a file's bytes held in memory leaves them as the same write leaves the file: a
// write that changes nothing (the LF-only lines stay), set, replaced, deleted, a section removed;
// text that would not read back is refused, the bytes untouched.
TEST(ProfileTest, AWriteOnBytesInMemoryLeavesThemAsTheFile) {
    // The start text has LF-only lines and no line end after b=2, so a rewrite would show at once.
    // The first write sets b to the value it already has and has to leave all this as it is.
    const std::string start = "; top\n[One]\na=1\n; note\n\n[Two]\r\nb=2";
    ProfileMachine machine(start);
    std::string bytes = start;
    const struct {
        const char16_t* section;
        const char16_t* key;
        const char16_t* value;
    } kWrites[] = {{u"Two", u"b", u"2"},       {u"one", u"A", u"10"},   {u"ONE", u"c", u"3"},
                   {u"Three", u"d", u"4"},     {u"TWO", u"B", nullptr}, {u"three", nullptr, u"x"},
                   {u"Nowhere", u"k", nullptr}};
    // The writes build on each other in both copies, so their order matters: Three is made by the
    // fourth write and deleted by the sixth. Comparing after each one shows the first write at
    // which the two differ.
    for (const auto& write : kWrites) {
        SCOPED_TRACE(gryn::test::Utf8(write.section));
        EXPECT_TRUE(WritePrivateProfileStringW(write.section, write.key, write.value, kFile.c_str()));
        EXPECT_TRUE(gryn::machine::WriteProfileStringInBytes(bytes, write.section, write.key, write.value));
        EXPECT_EQ(bytes, machine.FileBytes());
    }
    const std::string kept = bytes;
    // Each row has a character that would change the structure of the file: "=" in the key would
    // move the point where the value starts, and a line break in a value or section name would
    // start a new line.
    for (const auto& [section, key, value] :
         {std::tuple{u"S", u"k=v", u"1"}, std::tuple{u"S", u"k", u"a\nb"}, std::tuple{u"S\r", u"k", u"1"}}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(gryn::machine::WriteProfileStringInBytes(bytes, section, key, value));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // A null section is refused too, even with a key and a value given.
    EXPECT_FALSE(gryn::machine::WriteProfileStringInBytes(bytes, nullptr, u"k", u"1"));
    EXPECT_EQ(bytes, kept);
}

TEST(ProfileTest, WrittenNamesAndValuesReadBack) {
    TempMachine machine;
    // A bare file name lives in the Windows folder, created on first write.
    EXPECT_TRUE(WritePrivateProfileStringW(u"a[b]c", u"key", u" 'quoted' ", u"fresh.ini"));
    // The file name matches in any case as well, so FRESH.INI adds to fresh.ini and makes no
    // second file.
    EXPECT_TRUE(WritePrivateProfileStringW(u"Other", u"k", u"v", u"FRESH.INI"));
    EXPECT_EQ(ReadHost(machine.Host(u"C:\\Windows\\fresh.ini")),
              "[a[b]c]\r\nkey= 'quoted' \r\n[Other]\r\nk=v\r\n");
    EXPECT_EQ(ReadValue(u"A[B]C", u"KEY", u"-", u"fresh.ini"), u"quoted");
    WCHAR buffer[64];
    DWORD n = GetPrivateProfileSectionNamesW(buffer, 64, u"fresh.ini");
    EXPECT_EQ(SplitList(buffer, n + 1), (std::vector<std::u16string>{u"a[b]c", u"Other", u""}));
}

TEST(ProfileTest, WritesFailWithWindowsErrors) {
    TempMachine machine;
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\Profiles\\ro.ini"), "[S]\r\nk=1\r\n"));
    ASSERT_EQ(::chmod(machine.Host(u"C:\\Profiles\\ro.ini").c_str(), 0444), 0);
    // Writing a file x below dir.ini makes dir.ini itself a folder, which the last case then tries
    // to write as a profile.
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\Profiles\\dir.ini\\x"), ""));
    struct Case {
        const char* what;
        std::function<BOOL()> call;
        DWORD error;
    };
    // The calls are kept as functions so that the loop can clear the error just before each one
    // runs. The refused texts would not read back as written: the value "a\r\n[X]", for one, would
    // open a new section in the file.
    const Case cases[] = {
        {"missing folder", [] { return WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\NoDir\\x.ini"); },
         ERROR_PATH_NOT_FOUND},
        {"null section", [] { return WritePrivateProfileStringW(nullptr, u"k", u"v", kFile.c_str()); },
         ERROR_INVALID_PARAMETER},
        {"line break in value",
         [] { return WritePrivateProfileStringW(u"S", u"k", u"a\r\n[X]", kFile.c_str()); },
         ERROR_INVALID_PARAMETER},
        {"'=' in key", [] { return WritePrivateProfileStringW(u"S", u"k=1", u"v", kFile.c_str()); },
         ERROR_INVALID_PARAMETER},
        {"section line opening a section",
         [] { return WritePrivateProfileSectionW(u"S", u"a=1\0[X]\0", kFile.c_str()); },
         ERROR_INVALID_PARAMETER},
        {"null section name", [] { return WritePrivateProfileSectionW(nullptr, u"a=1\0", kFile.c_str()); },
         ERROR_INVALID_PARAMETER},
        {"read-only file",
         [] { return WritePrivateProfileStringW(u"S", u"k", u"2", u"C:\\Profiles\\ro.ini"); },
         ERROR_ACCESS_DENIED},
        {"folder named like the file",
         [] { return WritePrivateProfileStringW(u"S", u"k", u"2", u"C:\\Profiles\\dir.ini"); },
         ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    EXPECT_EQ(ReadHost(machine.Host(u"C:\\Profiles\\ro.ini")), "[S]\r\nk=1\r\n");
    // None of the refused writes to kFile may leave an empty file behind.
    EXPECT_EQ(ReadHost(machine.Host(kFile)), "<missing>");
}

TEST(ProfileTest, WholeSectionWritesReplaceEntriesOnly) {
    ProfileMachine machine("[One]\r\na=1\r\n; keep me\r\nb=2\r\n\r\n[Two]\r\nc=3\r\n");
    // The list ends with two NULs, the one written out and the literal's own terminator. Without
    // the written one the list would have no proper end.
    EXPECT_TRUE(WritePrivateProfileSectionW(u"ONE", u"x=10\0 y = 20 \0bare\0", kFile.c_str()));
    // The old entries a and b are gone and the new ones stand right below the header, so the
    // comment that was between a and b now follows them. The lines go in as given, blanks around
    // "y" included.
    EXPECT_EQ(machine.FileBytes(), "[One]\r\nx=10\r\n y = 20 \r\nbare\r\n; keep me\r\n\r\n[Two]\r\nc=3\r\n");
    EXPECT_EQ(ReadValue(u"one", u"Y"), u"20");
    EXPECT_EQ(ReadValue(u"one", u"a"), u"<default>");
    WCHAR buffer[64];
    DWORD n = GetPrivateProfileSectionW(u"one", buffer, 64, kFile.c_str());
    // Reading the section back drops those blanks, lists "bare" without an "=" and leaves the
    // comment out.
    EXPECT_EQ(SplitList(buffer, n + 1), (std::vector<std::u16string>{u"x=10", u"y=20", u"bare", u""}));

    // A missing section is added at the end; an empty list leaves the header alone.
    EXPECT_TRUE(WritePrivateProfileSectionW(u"Three", u"d=4\0", kFile.c_str()));
    // The literal is two NULs and so a list without entries: c=3 goes and the header stays. The
    // null pointer used further down takes the header away too.
    EXPECT_TRUE(WritePrivateProfileSectionW(u"two", u"\0", kFile.c_str()));
    EXPECT_EQ(machine.FileBytes(),
              "[One]\r\nx=10\r\n y = 20 \r\nbare\r\n; keep me\r\n\r\n[Two]\r\n[Three]\r\nd=4\r\n");
    // A null list deletes the section.
    EXPECT_TRUE(WritePrivateProfileSectionW(u"three", nullptr, kFile.c_str()));
    EXPECT_EQ(machine.FileBytes(), "[One]\r\nx=10\r\n y = 20 \r\nbare\r\n; keep me\r\n\r\n[Two]\r\n");
}

TEST(ProfileTest, FilesAreInThe1252CodePage) {
    ProfileMachine machine("[Caf\xE9]\r\nraw=\x81\x9D\r\n");
    EXPECT_EQ(ReadValue(u"CAF\u00C9", u"raw"), u"\u0081\u009D"); // é folds to É; 1252's gaps are C1 codes
    // The euro sign is the single byte 0x80 in 1252, ü is 0xFC and ß is 0xDF. The expected text is
    // split behind \xDF because the "e" that follows is a hex digit and would be read as part of
    // the escape.
    EXPECT_TRUE(
        WritePrivateProfileStringW(u"caf\u00E9", u"Gr\u00FC\u00DFe", u"\u20AC 5 \u65E5", kFile.c_str()));
    // The character 1252 lacks is written as '?'.
    EXPECT_EQ(machine.FileBytes(), "[Caf\xE9]\r\nraw=\x81\x9D\r\nGr\xFC\xDF"
                                   "e=\x80 5 ?\r\n");
    // Folding goes letter by letter, so SS does not find ß; in the next line Ü finds ü and ß
    // stands for itself.
    EXPECT_EQ(ReadValue(u"caf\u00E9", u"GR\u00DCSSE", u"-"), u"-"); // no multi-letter folding
    EXPECT_EQ(ReadValue(u"caf\u00E9", u"GR\u00DC\u00DFE"), u"\u20AC 5 ?");
}

TEST(ProfileTest, AFileReadAgainShowsItsNewBytesAndTheCurrentCodePage) {
    // The same two bytes have two readings: in 1252 they are a bullet and a backslash, in 932 the
    // single character U+8868.
    ProfileMachine machine("[s]\r\nk=\x95\x5C\r\n");
    EXPECT_EQ(ReadValue(u"s", u"k"), u"\u2022\\");
    // The same bytes read in another code page.
    machine.Set("System", "AnsiCodePage", "932");
    // The file has not changed, only the setting, so text parsed under the old code page must not
    // be used again.
    EXPECT_EQ(ReadValue(u"s", u"k"), u"\u8868");
    // The same size, written behind the profile functions: the new bytes are read.
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(kFile), "[s]\r\nk=ab\r\n"));
    EXPECT_EQ(ReadValue(u"s", u"k"), u"ab");
    // The second text has the same length as the first and follows it at once, so the size cannot
    // show that the file has changed.
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(kFile), "[s]\r\nk=cd\r\n"));
    EXPECT_EQ(ReadValue(u"s", u"k"), u"cd");
    // A file whose parsed text is dropped is parsed again; dropping the text of a file never read,
    // or of an empty path, changes nothing.
    gryn::machine::ForgetParsedProfile(kFile);
    EXPECT_EQ(ReadValue(u"s", u"k"), u"cd");
    gryn::machine::ForgetParsedProfile(u"C:\\Profiles\\other.ini");
    gryn::machine::ForgetParsedProfile(u"");
    EXPECT_EQ(ReadValue(u"s", u"k"), u"cd");
}

TEST(ProfileTest, AnEditStartsFromTheFileAsItIsNow) {
    ProfileMachine machine("[s]\r\nk=ab\r\n");
    EXPECT_EQ(ReadValue(u"s", u"k"), u"ab");
    EXPECT_TRUE(WritePrivateProfileStringW(u"s", u"n", u"1", kFile.c_str()));
    // The same size, written behind the profile functions after the read and the edit: each
    // further edit, alone or in a batch, keeps the new bytes.
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(kFile), "[s]\r\nk=cd\r\nn=1\r\n"));
    // If this edit worked on the text parsed earlier, it would bring k=ab back and lose the k=cd
    // that was written directly.
    EXPECT_TRUE(WritePrivateProfileStringW(u"s", u"m", u"2", kFile.c_str()));
    EXPECT_EQ(machine.FileBytes(), "[s]\r\nk=cd\r\nn=1\r\nm=2\r\n");
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(kFile), "[s]\r\nk=ef\r\nn=1\r\nm=2\r\n"));
    // The direct write comes before the batch begins. The two edits in the batch then have to work
    // together on the new bytes: t is added, n is deleted and k=ef stays.
    ASSERT_TRUE(GrynBeginStoreBatch());
    EXPECT_TRUE(WritePrivateProfileSectionW(u"t", u"x=3\0", kFile.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringW(u"s", u"n", nullptr, kFile.c_str()));
    ASSERT_TRUE(GrynEndStoreBatch(TRUE));
    EXPECT_EQ(machine.FileBytes(), "[s]\r\nk=ef\r\nm=2\r\n[t]\r\nx=3\r\n");
    EXPECT_EQ(ReadValue(u"t", u"x"), u"3");
}

TEST(ProfileTest, FilesAreInThe932CodePage) {
    TempMachine machine;
    // The code page has to be set before the first write, since the names and values are turned
    // into bytes with it.
    machine.Set("System", "AnsiCodePage", "932");
    const std::u16string file = u"C:\\Windows\\jp.ini";
    // 表 ends in 0x5C and ゾ in 0x5D: trail bytes that look like '\' and ']'.
    EXPECT_TRUE(
        WritePrivateProfileStringW(u"\u8A2D\u5B9A\u30BE", u"\u540D\u524D", u"\u8868\u793A", file.c_str()));
    // U+FF71 is the single byte 0xB1 in 932, so the "]" behind it is a real bracket and not the
    // second byte of a character.
    EXPECT_TRUE(WritePrivateProfileStringW(u"\u8A2D\u5B9A\u30BE", u"x", u"\uFF71]", file.c_str()));
    // The section name ends in the bytes 83 5D and the header's own bracket follows. Text has to
    // be split by characters here; a search by bytes could take the 5D for the end of the name.
    EXPECT_EQ(ReadHost(machine.Host(file)),
              "[\x90\xDD\x92\xE8\x83\x5D]\r\n\x96\xBC\x91\x4F=\x95\x5C\x8E\xA6\r\n"
              "x=\xB1]\r\n");
    EXPECT_EQ(ReadValue(u"\u8A2D\u5B9A\u30BE", u"\u540D\u524D", u"-", file), u"\u8868\u793A");
    EXPECT_EQ(ReadValue(u"\u8A2D\u5B9A\u30BE", u"X", u"-", file), u"\uFF71]");
    WCHAR buffer[16];
    DWORD n = GetPrivateProfileSectionNamesW(buffer, 16, file.c_str());
    // The name has three characters, not the six bytes of the file. With its NUL the answer is 4,
    // and the closing NUL makes the 5 units compared.
    EXPECT_EQ(std::u16string(buffer, n + 1), std::u16string(u"\u8A2D\u5B9A\u30BE\0\0", 5));
    // A hand-written file in 932 reads the same (a UTF-8 byte-order mark is passed over).
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\Windows\\hand.ini"),
                                      "\xEF\xBB\xBF[\x83\x5D]\nk = \x95\x5C \n"));
    EXPECT_EQ(ReadValue(u"\u30BE", u"K", u"-", u"hand.ini"), u"\u8868");
}

TEST(ProfileTest, ConcurrentWritersFromSeveralProcessesLoseNothing) {
    TempMachine machine;
    constexpr int kProcesses = 4;
    constexpr int kKeys = 25;
    std::vector<std::unique_ptr<Child>> children;
    for (int p = 0; p < kProcesses; ++p) {
        // The process number is captured by value, so each child writes its own keys, p0k0 to
        // p0k24 in the first. A write lost between two processes then shows as a missing key and
        // cannot be hidden by another child's.
        children.push_back(std::make_unique<Child>([p](Child&) {
            bool ok = true;
            for (int k = 0; k < kKeys; ++k) {
                std::string key = "p" + std::to_string(p) + "k" + std::to_string(k);
                std::u16string wideKey(key.begin(), key.end());
                // The write stands before "&& ok", so the remaining keys are still written after
                // one has failed, and the failure is kept for the exit code.
                ok = WritePrivateProfileStringW(u"Shared", wideKey.c_str(), u"1", u"shared.ini") && ok;
            }
            return ok ? 0 : 1;
        }));
    }
    for (auto& child : children) {
        // All the children have to be finished before the file is read, or keys still on their way
        // would look lost.
        EXPECT_EQ(child->Join(), 0);
    }
    std::vector<WCHAR> buffer(8192);
    DWORD n = GetPrivateProfileStringW(u"shared", nullptr, nullptr, buffer.data(), 8192, u"shared.ini");
    // Here the length goes in without the added one, so there is no empty string at the end and
    // the number of items is the number of keys, 4 * 25 = 100. At no more than 6 units each with
    // their NUL, they fit easily into 8192.
    EXPECT_EQ(SplitList(buffer.data(), n).size(), static_cast<size_t>(kProcesses * kKeys));
}
