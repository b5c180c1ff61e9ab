// One persistent field in the settings INI: the line each kind of field writes, how read values
// are narrowed, texts with line breaks, blank texts, the INI text source and the path rules.
#include "settings/store/persist/persistent_settings.h"
#include "settings/store/persist/persist_internal.h"
#include "settings/core/paths.h"

#include "store_fixture.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using gryn::test::FieldText;
using gryn::test::HasLine;
using gryn::test::StoreTest;
using PersistIniTest = StoreTest;

// Checks WriteFieldToIni and ReadFieldFromIni one row at a time. With null buffer arguments they
// work on the settings file named by the path; with an IniTextBuffer the line goes into memory,
// and with a body and a cursor the value is read from memory. The round trips store a value,
// change the field and then read, so that a read that did nothing would show. A result of 1 means
// done or nothing to do, 0 means refused or no value taken. kSection has to be the section the
// field functions use for the fixture's printer, because the tests seed it directly through
// IniWriteString.
constexpr WCHAR kSection[] = u"GRYN Test Printer";

// Every value has the top bit of its field's width set, so a mistake in sign or width changes the
// text. 0xFFFFFFFE in the signed 16-bit field is written as -2 and comes back sign-extended, while
// 0x80000001 in the unsigned 32-bit field still prints as a positive number.
TEST_F(PersistIniTest, NumbersAreWrittenInDecimalAndReadBackWhole) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    const std::u16string ini = IniPath(c);
    struct Case {
        std::uint16_t id;
        std::uint32_t value;
        const char* line;
    } const kCases[] = {
        {FieldNumber(FieldId::vdmPrnMethod), 200, "PrnMethod=200"},                      // unsigned 8-bit
        {FieldNumber(FieldId::wdmChapterMax), 65535, "ChapterMax=65535"},                // unsigned 16-bit
        {FieldNumber(FieldId::wdmChapterUseTray1), 0xFFFFFFFE, "wdmChapterUseTray1=-2"}, // signed 16-bit
        {FieldNumber(FieldId::vdmFrontFunc), 0x80000001,
         "FrontFunc=2147483649"}, // unsigned 32-bit, bit 31 set
        {FieldNumber(FieldId::vdmFrontFunc), 0xFFFFFFFF, "FrontFunc=4294967295"},
    };
    // Both FrontFunc cases share one key, so the second write must win over the line the first one
    // left.
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.line);
        FieldDescriptor* d = FindField(c, FieldIdOf(k.id));
        SetFieldValue(c, d, k.value);
        EXPECT_EQ(WriteFieldToIni(printer, c, d, ini.c_str(), nullptr), 1);
        EXPECT_TRUE(HasLine(IniBytes(c), k.line)) << IniBytes(c);
        // No case has the value 0, so clearing the field here proves that the read below brings
        // the number back from the file.
        SetFieldValue(c, d, 0);
        EXPECT_EQ(ReadFieldFromIni(c, d, ini.c_str(), nullptr, nullptr), 1);
        EXPECT_EQ(GetFieldValue(c, d), k.value);
    }
}

// A number too large for its field is not refused: the read keeps the low bits and answers 1. 300
// - 256 gives 44 and 70000 - 65536 gives 4464. 40000 is 0x9C40, whose bit 15 is set, so the signed
// field reports 0xFFFF9C40. Parsing stops at the first character that is no digit, which turns
// "12abc" into 12.
TEST_F(PersistIniTest, ReadValuesAreNarrowedByTheFieldsType) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    const std::u16string ini = IniPath(c);
    struct Case {
        std::uint16_t id;
        const char16_t* key;
        const char16_t* text;
        std::uint32_t value;
    } const kCases[] = {
        {FieldNumber(FieldId::vdmPrnMethod), u"PrnMethod", u"300", 44},
        {FieldNumber(FieldId::wdmChapterMax), u"ChapterMax", u"70000", 4464},
        {FieldNumber(FieldId::wdmChapterUseTray1), u"wdmChapterUseTray1", u"40000", 0xFFFF9C40},
        {FieldNumber(FieldId::vdmFrontFunc), u"FrontFunc", u"-1", 0xFFFFFFFF},
        {FieldNumber(FieldId::vdmPrnMethod), u"PrnMethod", u"12abc", 12},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(gryn::test::Utf8(k.text));
        // The text is put in the file directly, because the field writer could not produce values
        // outside the field's range.
        ASSERT_TRUE(IniWriteString(kSection, k.key, k.text, ini.c_str()));
        FieldDescriptor* d = FindField(c, FieldIdOf(k.id));
        EXPECT_EQ(ReadFieldFromIni(c, d, ini.c_str(), nullptr, nullptr), 1);
        EXPECT_EQ(GetFieldValue(c, d), k.value);
    }
    // An empty or missing value leaves the field as it was.
    ASSERT_TRUE(IniWriteString(kSection, u"PrnMethod", u"", ini.c_str()));
    // The loop left 12 in this field; 3 is a value no text in the file gives, so it can only
    // survive if the read leaves the field alone.
    SetItemValue(c, FieldId::vdmPrnMethod, 3);
    EXPECT_EQ(ReadFieldFromIni(c, FindField(c, FieldId::vdmPrnMethod), ini.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmPrnMethod), 3u);
}

// A break inside a value would end the line early and let the rest stand as a section or key of
// its own. The writer therefore refuses the whole text, both for the file and for a memory buffer,
// and what was stored before stays.
TEST_F(PersistIniTest, ATextWithALineBreakIsRefusedAndTheStoredLineKeepsItsValue) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    const std::u16string ini = IniPath(c);
    FieldDescriptor* d = FindField(c, FieldId::wdmOvlPath);
    SetFieldText(c, d, u"C:\\forms\\a.ovl");
    // The good line must be in the file first; without it the later checks could not tell a kept
    // value from one that was never written.
    ASSERT_EQ(WriteFieldToIni(printer, c, d, ini.c_str(), nullptr), 1);
    // The three texts cover CR LF, LF alone and CR alone. The first would open a section and the
    // second would add a PrnMethod key.
    for (const char16_t* bad : {u"C:\\x\r\n[Evil]", u"C:\\x\nPrnMethod=9", u"C:\\x\rtail"}) {
        SCOPED_TRACE(gryn::test::Utf8(bad));
        SetFieldText(c, d, bad);
        EXPECT_EQ(WriteFieldToIni(printer, c, d, ini.c_str(), nullptr), 0);
        std::vector<char> block(1024, 0);
        IniTextBuffer out{block.data(), static_cast<std::uint32_t>(block.size()), 0};
        EXPECT_EQ(WriteFieldToIni(printer, c, d, ini.c_str(), &out), 0);
        // A refused write must not move the offset, or the next line appended to the buffer would
        // start after a gap.
        EXPECT_EQ(out.offset, 0u);
    }
    const std::string bytes = IniBytes(c);
    EXPECT_TRUE(HasLine(bytes, "OverlayDataPath=C:\\forms\\a.ovl")) << bytes;
    EXPECT_EQ(bytes.find("Evil"), std::string::npos);
    EXPECT_EQ(bytes.find("PrnMethod=9"), std::string::npos);
    // Read back, the stored value is the old one.
    SetFieldText(c, d, u"");
    EXPECT_EQ(ReadFieldFromIni(c, d, ini.c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(FieldText(c, FieldNumber(FieldId::wdmOvlPath)), u"C:\\forms\\a.ovl");
}

TEST_F(PersistIniTest, OnlyTheBlankAllowedTextsTakeAnEmptyValue) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    const std::u16string ini = IniPath(c);
    FieldDescriptor* overlay = FindField(c, FieldId::wdmOvlPath);
    FieldDescriptor* protect = FindField(c, FieldId::vdmCopyProtectChar);
    // The copy-protect text is stored by settings files under its name; give it that key here.
    protect->key = u"vdmCopyProtectChar";
    // Both rows start from the same text, so "old" afterwards means that the read did not touch
    // the field.
    for (FieldDescriptor* d : {overlay, protect}) {
        SetFieldText(c, d, u"old");
    }
    // Absent: both keep their texts.
    EXPECT_EQ(ReadFieldFromIni(c, overlay, ini.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(ReadFieldFromIni(c, protect, ini.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(FieldText(c, FieldNumber(FieldId::vdmCopyProtectChar)), u"old");
    // Empty: only the blank-allowed field takes it.
    ASSERT_TRUE(IniWriteString(kSection, u"OverlayDataPath", u"", ini.c_str()));
    ASSERT_TRUE(IniWriteString(kSection, u"vdmCopyProtectChar", u"", ini.c_str()));
    EXPECT_EQ(ReadFieldFromIni(c, overlay, ini.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(FieldText(c, FieldNumber(FieldId::wdmOvlPath)), u"old");
    // The result tells the two rows apart as well: an empty value counts as read (1) for the
    // blank-allowed row and as no value (0) for the overlay path.
    EXPECT_EQ(ReadFieldFromIni(c, protect, ini.c_str(), nullptr, nullptr), 1);
    EXPECT_EQ(FieldText(c, FieldNumber(FieldId::vdmCopyProtectChar)), u"");
    // A text longer than the field is cut to it.
    const std::u16string longText(100, u'q');
    ASSERT_TRUE(IniWriteString(kSection, u"vdmCopyProtectChar", longText.c_str(), ini.c_str()));
    EXPECT_EQ(ReadFieldFromIni(c, protect, ini.c_str(), nullptr, nullptr), 1);
    // FieldSize counts the terminator, so one character less than that remains of the 100.
    EXPECT_EQ(FieldText(c, FieldNumber(FieldId::vdmCopyProtectChar)),
              std::u16string(FieldSize(protect) - 1, u'q'));
    protect->key = nullptr;
}

TEST_F(PersistIniTest, ASectionBodyIsReadWithItsCursorAndWrittenIntoTheBuffer) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    const std::u16string ini = IniPath(c);
    // This list gives the order of the lines in the block and, further down, the order of the
    // reads that share one cursor.
    const std::vector<std::uint16_t> ids = {
        FieldNumber(FieldId::vdmPrnMethod), FieldNumber(FieldId::vdmFrontFunc),
        FieldNumber(FieldId::wdmOvlPath), FieldNumber(FieldId::wdmChapterUseTray1)};
    SetItemValue(c, FieldId::vdmPrnMethod, 4);
    SetItemValue(c, FieldId::vdmFrontFunc, 0xF0000000);
    SetFieldText(c, FieldId::wdmOvlPath, u"D:\\ovl");
    SetItemValue(c, FieldId::wdmChapterUseTray1, 0xFFFFFFFF);
    std::vector<char> block(4096, 0);
    IniTextBuffer out{block.data(), static_cast<std::uint32_t>(block.size()), 0};
    // The section header has to go in before the fields, since each call appends at the buffer's
    // offset.
    ASSERT_EQ(InsertIniTextKey(&out, u"Settings"), 1);
    for (std::uint16_t id : ids) {
        EXPECT_EQ(WriteFieldToIni(printer, c, FindField(c, FieldIdOf(id)), ini.c_str(), &out), 1);
    }
    EXPECT_EQ(std::string(block.data()), "[Settings]\r\nPrnMethod=4\r\nFrontFunc=4026531840\r\n"
                                         "OverlayDataPath=D:\\ovl\r\nwdmChapterUseTray1=-1\r\n");
    // The block is read into a second context, so the values must come from the text and not from
    // what the first context still holds.
    SettingsContext* d = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(d, nullptr);
    // The name is given in lower case although the header says "Settings": the section search
    // ignores case. It answers with the text after the header, which is the body the reads expect.
    const char* body = FindIniTextSection(u"settings", block.data());
    ASSERT_NE(body, nullptr);
    // The cursor starts at the beginning of the body and is handed from read to read, so that a
    // read can go on from where the last one stopped.
    std::uint32_t cursor = 0;
    for (std::uint16_t id : ids) {
        EXPECT_EQ(ReadFieldFromIni(d, FindField(d, FieldIdOf(id)), ini.c_str(), body, &cursor), 1) << id;
    }
    EXPECT_EQ(GetItemValue(d, FieldId::vdmPrnMethod), 4u);
    EXPECT_EQ(GetItemValue(d, FieldId::vdmFrontFunc), 0xF0000000u);
    EXPECT_EQ(FieldText(d, FieldNumber(FieldId::wdmOvlPath)), u"D:\\ovl");
    EXPECT_EQ(GetItemValue(d, FieldId::wdmChapterUseTray1), 0xFFFFFFFFu);
}

// A number's line goes into a buffer whole or not at all, whatever the room left: every room from
// none to more than the longest number takes the line exactly when it and the terminator fit.
TEST_F(PersistIniTest, ANumberLineFitsTheBufferWholeOrNotAtAll) {
    // The signed 16-bit cases also show which bits count: 0x80000000 has no bit set in its low
    // half and is written as 0, while 0xFFFF8000 has the low half 0x8000 and gives -32768.
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    const std::u16string ini = IniPath(c);
    struct Case {
        std::uint16_t id;
        std::uint32_t value;
        std::string line;
    } const kCases[] = {
        {FieldNumber(FieldId::vdmPrnMethod), 4, "PrnMethod=4\r\n"},
        {FieldNumber(FieldId::vdmFrontFunc), 0xF0000000, "FrontFunc=4026531840\r\n"},
        {FieldNumber(FieldId::wdmChapterUseTray1), 0x80000000, "wdmChapterUseTray1=0\r\n"},
        {FieldNumber(FieldId::wdmChapterUseTray1), 0xFFFF8000, "wdmChapterUseTray1=-32768\r\n"},
    };
    const std::string before = "[S]\r\n";
    for (const Case& k : kCases) {
        FieldDescriptor* d = FindField(c, FieldIdOf(k.id));
        SetFieldValue(c, d, k.value);
        for (std::size_t room = 0; room < k.line.size() + 24; ++room) {
            SCOPED_TRACE(k.line + " in " + std::to_string(room));
            // The block has one byte more than the buffer is told about, because with a room of 0
            // the terminator of the text before it lies just past the stated size. The '#' filling
            // makes a missing terminator visible in the comparison below.
            std::vector<char> block(before.size() + room + 1, '#');
            std::copy(before.begin(), before.end(), block.begin());
            block[before.size()] = 0;
            IniTextBuffer out{block.data(), static_cast<std::uint32_t>(before.size() + room),
                              static_cast<std::uint32_t>(before.size())};
            // The comparison is strict because the terminator needs a byte too. "PrnMethod=4" with
            // its line end is 13 characters, so a room of 13 refuses it and a room of 14 takes it.
            const bool fits = k.line.size() < room;
            EXPECT_EQ(WriteFieldToIni(printer, c, d, ini.c_str(), &out), fits ? 1 : 0);
            // After a refusal the old text must still end where it did, with no part of the new
            // line behind it.
            EXPECT_EQ(std::string(block.data()), fits ? before + k.line : before);
            EXPECT_EQ(out.offset, before.size() + (fits ? k.line.size() : 0));
        }
    }
}

// The library's keys are converted to 8-bit text once; a row keyed by another text is read by that
// text as it is at the time of the read, with and without an index of the section.
TEST_F(PersistIniTest, ABodyIsReadByTheKeyTheRowHoldsAtTheTimeOfTheRead) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    const std::u16string ini = IniPath(c);
    // Each key has a value of its own, so the number read tells which key was looked up.
    const char body[] = "PrnMethod=4\r\nvdmPrnMethod=5\r\nOther=7\r\nThird=9\r\n";
    FieldDescriptor* d = FindField(c, FieldId::vdmPrnMethod);
    const LPCWSTR libraryKey = d->key;
    WCHAR own[] = u"Other";
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed);
        // The index is not passed to the reads; it only has to exist while they run. Being
        // declared inside the loop, it is gone before the next round starts.
        std::optional<IniTextIndex> index;
        if (indexed) {
            index.emplace(body);
        }
        // One cursor serves all five reads, and the last one goes back to the first line. A cursor
        // past the wanted key must not hide it.
        std::uint32_t cursor = 0;
        auto read = [&] {
            SetFieldValue(c, d, 0);
            EXPECT_EQ(ReadFieldFromIni(c, d, ini.c_str(), body, &cursor), 1);
            return GetFieldValue(c, d);
        };
        EXPECT_EQ(read(), 4u);
        d->key = d->side->name;
        EXPECT_EQ(read(), 5u);
        d->key = own;
        EXPECT_EQ(read(), 7u);
        // The same place with another text.
        std::copy_n(u"Third", 6, own);
        // The row's pointer is unchanged here and only the characters behind it differ. A
        // converted key remembered by address would still give 7.
        EXPECT_EQ(read(), 9u);
        // Six units are five letters and the terminator. The text and the row's key are put back
        // so that the second round starts like the first.
        std::copy_n(u"Other", 6, own);
        d->key = libraryKey;
        EXPECT_EQ(read(), 4u);
    }
}

// Null, empty, network and bare file name paths all make the call a no-op that answers 1, so a
// caller does not take a switched-off INI for a failed save. A null row or context is different
// and answers 0.
TEST_F(PersistIniTest, AnIniPathThatIsNotLocalTurnsTheIniOff) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    FieldDescriptor* d = FindField(c, FieldId::vdmPrnMethod);
    SetFieldValue(c, d, 5);
    for (LPCWSTR path :
         {static_cast<LPCWSTR>(nullptr), u"", u"\\\\server\\share\\PRNDV170.ini", u"PRNDV170.ini"}) {
        EXPECT_EQ(WriteFieldToIni(printer, c, d, path, nullptr), 1);
        EXPECT_EQ(ReadFieldFromIni(c, d, path, nullptr, nullptr), 1);
    }
    EXPECT_EQ(GetFieldValue(c, d), 5u);
    EXPECT_EQ(IniBytes(c), "");
    // A row without a key: nothing to do.
    EXPECT_EQ(
        WriteFieldToIni(printer, c, FindField(c, FieldId::vdmCopyProtectChar), IniPath(c).c_str(), nullptr),
        1);
    EXPECT_EQ(IniBytes(c), "");
    EXPECT_EQ(WriteFieldToIni(printer, c, nullptr, IniPath(c).c_str(), nullptr), 0);
    EXPECT_EQ(ReadFieldFromIni(nullptr, d, IniPath(c).c_str(), nullptr, nullptr), 0);
}

TEST_F(PersistIniTest, ASectionSnapshotHoldsEveryKeyOfALargeSection) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    const std::u16string ini = IniPath(c);
    // More than the snapshot's first read takes, so that it reads again with more room.
    constexpr int kKeys = 700;
    // The entries come to about 21,590 characters: 700 times 28 for "Key", one digit, the equals
    // sign, the 23-character value and a terminator, plus 1,990 further digits less the 700
    // already counted would be double, so the size grows with the digits too.
    for (int i = 0; i < kKeys; ++i) {
        std::u16string key = u"Key";
        for (const char digit : std::to_string(i)) {
            key += static_cast<char16_t>(digit);
        }
        ASSERT_TRUE(IniWriteString(kSection, key.c_str(), u"a value of twenty chars", ini.c_str()));
    }
    ASSERT_TRUE(IniWriteString(kSection, u"Quoted", u"\"in quotes\"", ini.c_str()));
    const IniSectionSnapshot snapshot(kSection, ini.c_str());
    std::u16string value;
    EXPECT_TRUE(snapshot.Find(u"Key0", &value));
    EXPECT_EQ(value, u"a value of twenty chars");
    EXPECT_TRUE(snapshot.Find(u"Key699", &value));
    EXPECT_EQ(value, u"a value of twenty chars");
    EXPECT_TRUE(snapshot.Find(u"Quoted", &value));
    EXPECT_EQ(value, u"in quotes");
    // Key699 is the last key written, so this is the first name past the end; a match on only part
    // of a name would find it.
    EXPECT_FALSE(snapshot.Find(u"Key700", &value));
    EXPECT_FALSE(IniSectionSnapshot(u"No Such Section", ini.c_str()).Find(u"Key0", &value));
    // Snapshots taken one after the other each hold their own section only.
    ASSERT_TRUE(IniWriteString(u"Small", u"Only", u"1", ini.c_str()));
    // Small and large sections are read in turn. In the second round the small snapshot follows a
    // large one, so anything left over from that would let it find Key1.
    for (int round = 0; round < 2; ++round) {
        const IniSectionSnapshot small(u"Small", ini.c_str());
        EXPECT_TRUE(small.Find(u"Only", &value));
        EXPECT_EQ(value, u"1");
        EXPECT_FALSE(small.Find(u"Key1", &value));
        EXPECT_TRUE(IniSectionSnapshot(kSection, ini.c_str()).Find(u"Key1", &value));
    }
}

} // namespace
