// Ranges of a settings file: the printer-section transfer file and the lock and authentication
// lines of a plain settings file.
#include "settings_file_fixture.h"

#include "settings/core/paths.h"
#include "settings/core/registry_access.h"
#include "settings/core/setting_locks.h"
#include "settings/store/modules/module_chapters.h"
#include "settings/store/settings_files/settings_file_items.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <string>

namespace {

using gryn::test::kDriverSection;
using gryn::test::kSettingsFile;
using gryn::test::SettingsFileTest;

const std::u16string kTransferFile = u"C:\\_gryn\\PRNCM172.txt";

TEST_F(SettingsFileTest, PlainSaveWritesTheTransferFileWithoutLogAndUserCodes) {
    SetItemValue(context, FieldId::vdmPrinterMemory, 512);
    SetItemValue(context, FieldId::vdmFontTable, 0x0101);
    SetItemValue(context, FieldId::vdmServerLogCode, 1);
    SetItemValue(context, FieldId::vdmLogCodeUse, 1);
    SetText(10003, u"CODE1");
    SetText(10273, u"CODE2");
    SetText(1453, u"Upper tray");
    SetItemValue(context, FieldId::vdmLock000InfoBitTray, 1);
    ASSERT_EQ(Save(kSettingsFileWrite), 1);
    const std::string text = HostBytes(kTransferFile);
    EXPECT_EQ(text.rfind("[GRYNPrnSection]\r\n", 0), 0u) << text;
    for (const char* line :
         {"\r\nvdmPrinterMemory=512\r\n", "\r\nvdmFontTable=0\r\n", "\r\nvdmLockInfoLockInfo=1\r\n",
          "\r\nwdmPrintPostTray1Name=Upper tray\r\n", "\r\nvdmLock000InfoBitTray=1\r\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    for (const char* key : {"vdmServerLogCode=", "vdmLogCodeUse=", "vdmLogCode=", "vdmDllLogCode=", "CODE"}) {
        EXPECT_EQ(text.find(key), std::string::npos) << key;
    }
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmFontTable)), 0x0101u);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmLockInfoLockInfo)), 0u);
}

TEST_F(SettingsFileTest, PlainFilesCarryTheLockLinesAndTheAuthenticationModes) {
    SetItemValue(context, FieldId::vdmLock000InfoBitTray, 1);
    SetItemValue(context, FieldId::vdmPrnFuncAuthenticationMode, 1);
    ASSERT_EQ(Save(kSettingsFileWrite), 1);
    const std::string text = HostBytes(kSettingsFile);
    const std::size_t next = text.find("\r\n[", 2);
    const std::string section = text.substr(0, next);
    for (const char* line : {"\r\nvdmPrnFuncAuthenticationMode=1\r\n", "\r\nvdmLockInfoLockInfo=1\r\n",
                             "\r\nvdmLock000InfoBitTray=1\r\n", "\r\nvdmLockDstResolutionBoth="}) {
        EXPECT_NE(section.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(text.rfind(kDriverSection, 0), 0u);

    // A plain restore takes the authentication modes only when the caller may write the printer's
    // data; the lock lines never.
    PutValue(u"BidiFlag", REG_DWORD, gryn::test::Le(0, 4));
    const struct {
        bool administrator;
        std::uint64_t mode;
    } kCases[] = {{false, 0}, {true, 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.administrator);
        AsAdministrator(c.administrator);
        SettingsContext* other = Create(CreateFlags::kModeWithoutStoredSettings);
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(Item(FieldNumber(FieldId::vdmPrnFuncAuthenticationMode), other), 0u);
        Restore(kSettingsFileRead, kSettingsFile, other);
        EXPECT_EQ(GetPresetLoadFlag(other), kSettingsFileReadOk);
        EXPECT_EQ(Item(FieldNumber(FieldId::vdmPrnFuncAuthenticationMode), other), c.mode);
        EXPECT_EQ(Item(FieldNumber(FieldId::vdmLock000InfoBitTray), other), 0u);
    }
}

// Range writes while their lines are shared: a write of the same ranges with the same flags from
// unchanged settings puts the same lines into another file; a changed value, other flags or other
// ranges give their own lines.
// A save leaves a transfer file that already holds its lines as it is: not rewritten, it keeps its
// attributes. Lines that differ are written, and a read-only file refuses them as before.
TEST_F(SettingsFileTest, TransferFileIsRewrittenOnlyForLinesItDoesNotHold) {
    SetItemValue(context, FieldId::vdmPrinterMemory, 512);
    ASSERT_EQ(Save(kSettingsFileWrite), 1);
    const std::string first = HostBytes(kTransferFile);
    ASSERT_TRUE(SetFileAttributesW(kTransferFile.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_EQ(Save(kSettingsFileWrite), 1);
    EXPECT_EQ(GetFileAttributesW(kTransferFile.c_str()) & FILE_ATTRIBUTE_HIDDEN,
              DWORD{FILE_ATTRIBUTE_HIDDEN});
    EXPECT_EQ(HostBytes(kTransferFile), first);

    // Another section first in the file: the file is rewritten with the section at its top.
    Put(kTransferFile, "[Other]\r\nA=1\r\n" + first);
    ASSERT_EQ(Save(kSettingsFileWrite), 1);
    EXPECT_EQ(HostBytes(kTransferFile), first + "[Other]\r\nA=1\r\n");

    ASSERT_TRUE(SetFileAttributesW(kTransferFile.c_str(), FILE_ATTRIBUTE_READONLY));
    SetItemValue(context, FieldId::vdmPrinterMemory, 256);
    ASSERT_EQ(Save(kSettingsFileWrite), 1);
    EXPECT_NE(HostBytes(kTransferFile).find("\r\nvdmPrinterMemory=512\r\n"), std::string::npos);
    ASSERT_TRUE(SetFileAttributesW(kTransferFile.c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_EQ(Save(kSettingsFileWrite), 1);
    const std::string changed = HostBytes(kTransferFile);
    EXPECT_NE(changed.find("\r\nvdmPrinterMemory=256\r\n"), std::string::npos) << changed;
}

TEST_F(SettingsFileTest, SharedRangeLinesFollowTheSettingsFlagsAndRanges) {
    const SettingsFileFieldRange ranges[] = {
        {FieldNumber(FieldId::vdmServerLogCode), FieldNumber(FieldId::vdmLockDstResolutionBoth)},
        {FieldNumber(FieldId::wdmPrintPostTray1Name), FieldNumber(FieldId::wdmMedia16NameCharSet)}};
    SetItemValue(context, FieldId::vdmPrinterMemory, 512);
    SetItemValue(context, FieldId::vdmServerLogCode, 1);
    SetText(FieldNumber(FieldId::wdmPrintPostTray1Name), u"Upper tray");
    SettingsFileRangeLinesShared shared;
    int files = 0;
    const auto write = [&](std::uint32_t flags, std::span<const SettingsFileFieldRange> which) {
        const std::u16string path = u"C:\\_gryn\\ranges" + std::u16string(1, u'0' + files++) + u".ini";
        EXPECT_EQ(SettingsFileItemRanges(path.c_str(), kSettingsFileWrite | flags, context, u"Ranges", which),
                  1);
        return HostBytes(path);
    };
    const std::string first = write(kSettingsFileLanguage, ranges);
    EXPECT_NE(first.find("\r\nvdmPrinterMemory=512\r\n"), std::string::npos) << first;
    EXPECT_EQ(write(kSettingsFileLanguage, ranges), first);

    SetItemValue(context, FieldId::vdmPrinterMemory, 256);
    SetText(FieldNumber(FieldId::wdmPrintPostTray1Name), u"Lower tray");
    const std::string changed = write(kSettingsFileLanguage, ranges);
    for (const char* line : {"\r\nvdmPrinterMemory=256\r\n", "\r\nwdmPrintPostTray1Name=Lower tray\r\n"}) {
        EXPECT_NE(changed.find(line), std::string::npos) << line;
    }
    // Without the language flag the log codes go in.
    const std::string withLogCodes = write(0, ranges);
    EXPECT_NE(withLogCodes.find("\r\nvdmServerLogCode=1\r\n"), std::string::npos) << withLogCodes;
    EXPECT_EQ(write(kSettingsFileLanguage, ranges), changed);
    // The first range alone: no tray names.
    const std::string firstRange = write(kSettingsFileLanguage, std::span(ranges, 1));
    EXPECT_NE(firstRange.find("\r\nvdmPrinterMemory=256\r\n"), std::string::npos);
    EXPECT_EQ(firstRange.find("wdmPrintPostTray1Name="), std::string::npos) << firstRange;
}

// A plain write followed by the ranges in the loop's section leaves the file as the two writes in
// turn leave it, whatever the file held: the section first, between others, twice, after stray
// lines (which the second write reads as part of the section), damaged, or no settings file; and
// with a chapter table, whose keys the chapter module writes into the section between the two.
TEST_F(SettingsFileTest, ItemsWithRangesLeaveTheFileAsTheTwoWritesInTurn) {
    const SettingsFileFieldRange ranges[] = {
        {FieldNumber(FieldId::vdmServerLogCode), FieldNumber(FieldId::vdmLockDstResolutionBoth)},
        {FieldNumber(FieldId::wdmPrintPostTray1Name), FieldNumber(FieldId::wdmMedia16NameCharSet)}};
    std::u16string section(PrinterNameOf(context));
    EscapeIniBrackets(section.data());
    const std::string own = "[" + gryn::test::Utf8(section.c_str()) + "]\r\n";
    std::string ownLower = own;
    std::transform(ownLower.begin(), ownLower.end(), ownLower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    SetItemValue(context, FieldId::dmCopies, 5);
    SetItemValue(context, FieldId::vdmPrinterMemory, 512);
    SetItemValue(context, FieldId::vdmServerLogCode, 1);
    SetItemValue(context, FieldId::vdmFontTable, 0x0101);
    SetText(FieldNumber(FieldId::wdmPrintPostTray1Name), u"Upper tray");
    SetText(FieldNumber(FieldId::vdmUserID), u"AL\x01ICE");
    struct Case {
        const char* what;
        std::string old;
        bool exists;
    } const kCases[] = {
        {"no file", "", false},
        {"an empty file", "", true},
        {"another section", "[Other]\r\nkey=1\r\n", true},
        {"the section first, with old lines",
         own + "dmCopies=1\r\nvdmPrinterMemory=7\r\nold=1\r\n\r\n[Other]\r\nA=1\r\n", true},
        {"the section between others", "[A]\r\na=1\r\n" + own + "vdmPrinterMemory=7\r\n[B]\r\nb=2\r\n", true},
        {"the section twice", own + "x=1\r\n[Other]\r\n" + own + "y=2\r\n", true},
        {"lines before the first header", "vdmPrinterMemory=7\r\nstray\r\n\r\n[Other]\r\nA=1\r\n", true},
        {"a control byte before the first header", "bad\x01line\r\n[Other]\r\nA=1\r\n", true},
        {"lines ended by LF, the last without", "[Other]\nA=1\nB=2", true},
        {"the header in another case", ownLower + "vdmPrinterMemory=7\r\n", true},
        {"a zero byte", std::string("[Other]\r\nA=\0\r\n", 14), true},
        {"a file near a settings file's limit",
         "[Other]\r\n" + std::string(kSettingsFileMaxBytes - 1000, 'x') + "\r\n", true},
    };
    int n = 0;
    for (const bool chapters : {false, true}) {
        if (chapters) {
            SetItemValue(context, FieldId::wdmChapterMax, 6);
            SetItemValue(context, FieldId::wdmChapterTrayMax, 3);
            const std::int32_t pages[] = {3, 7, 0};
            ASSERT_EQ(AddChapterPages(context, nullptr, pages, nullptr), 0);
        }
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.what) + (chapters ? ", with chapters" : ""));
            const std::u16string number(1, static_cast<char16_t>(u'a' + n++));
            const std::u16string two = u"C:\\_gryn\\two" + number + u".ini";
            const std::u16string one = u"C:\\_gryn\\one" + number + u".ini";
            if (c.exists) {
                Put(two, c.old);
                Put(one, c.old);
            }
            const int twoAnswer =
                SettingsFileItems(printer, two.c_str(), SettingsFileFlags::kWrite, context) &
                SettingsFileItemRanges(two.c_str(), kSettingsFileLanguage | kSettingsFileWrite, context,
                                       section.c_str(), ranges);
            const std::string twoBytes = HostBytes(two);
            EXPECT_EQ(SettingsFileItemsWithRanges(printer, one.c_str(), context, ranges), twoAnswer);
            EXPECT_EQ(HostBytes(one), twoBytes);
            EXPECT_NE(twoBytes.find("\r\nvdmPrinterMemory=512\r\n"), std::string::npos);
            // The chapter keys stay wherever the range write reads the section back.
            if (chapters && c.exists && c.old.find_first_of(std::string("\0\x01", 2)) == std::string::npos &&
                c.old.size() < kSettingsFileMaxBytes / 2) {
                EXPECT_NE(twoBytes.find("\r\nwdmChapterPage2=7\r\n"), std::string::npos) << twoBytes;
            }
        }
    }
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmFontTable)), 0x0101u);
}

} // namespace
