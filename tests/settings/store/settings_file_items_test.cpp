// Settings files of the plain kinds: the header test and the conversion of older files, the lock
// check, unreadable files, and ranges of fields merged into a section.
#include "settings/store/settings_file_items.h"

#include "store_fixture.h"

#include "settings/core/devmode_upgrade.h"
#include "settings/core/seams.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gryn::test::StoreTest;

constexpr std::uint16_t kDefaultSource = 13;
constexpr std::uint16_t kScaleH = 89;
constexpr std::uint16_t kNupPostKind = 91;
constexpr std::uint16_t kPresetNo = 37;
constexpr std::uint16_t kLanguageId = 169;
// The lock bits run without a gap from 10419 to 10422, and the lock test clears them by counting
// from the first to the last. 10420 has no name here but is cleared with them.
constexpr std::uint16_t kLockBitTray = 10419;
constexpr std::uint16_t kLockBitNupKind = 10421;
constexpr std::uint16_t kLockBitNupKindAll = 10422;
constexpr std::uint16_t kPrinterMemory = 10012;
constexpr std::uint16_t kFontTable = 10005;
constexpr std::uint16_t kLockInfo = 10386;

const std::u16string kFile = u"C:\\_gryn\\user.vst";

// The lock bits as the setting-lock predicates read them: the field's value.
int LockBitOfField(SettingsContext* context, std::uint16_t lockField) {
    // Any non-zero value counts as locked and is answered as 1.
    return GetItemValue(context, lockField) != 0 ? 1 : 0;
}

class SettingsFileItemsTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        context = Create(1);
        ASSERT_NE(context, nullptr);
        // With this predicate in place, a test locks a setting simply by writing 1 to its lock
        // field in the context.
        GetCoreSeams().isSettingLocked = LockBitOfField;
    }

    void Put(const std::u16string& path, const std::string& text) {
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(path), text));
    }
    // A plain settings file of the test printer: its header with the version and the lines.
    std::string File(const std::string& version, const std::string& lines) {
        // The language comes from the context, so the header matches whatever language the context
        // was created with. A test that wants a mismatch has to spell out its own header.
        return "[GRYN Test Printer]\r\nVstVersion=" + version +
               "\r\nVstMachine=150\r\nVstLanguage=" + std::to_string(GetItemValue(context, kLanguageId)) +
               "\r\n" + lines;
    }
    // The outcome has two parts: this answer and the preset load flag in the context. The answer
    // alone is ambiguous, as 0 is given both for a file read with some fields absent and for one
    // refused by a lock, so the tests look at the flag too.
    int Read() { return SettingsFileItems(printer, kFile.c_str(), kSettingsFileRead, context); }

    SettingsContext* context = nullptr;
};

TEST_F(SettingsFileItemsTest, HeaderDecidesWhetherTheFieldsAreRead) {
    const std::string language = std::to_string(GetItemValue(context, kLanguageId));
    struct Case {
        const char* what;
        std::string header;
        std::int32_t result;
        // The version expected in the conversion field after the read. 0 means that the field
        // keeps the zero set before the read; in this table only the 310 file is converted, to
        // 322.
        std::uint32_t convertedTo;
    } const kCases[] = {
        {"this version", "VstVersion=322\r\nVstMachine=150\r\nVstLanguage=" + language, kSettingsFileReadOk,
         0},
        {"an older version", "VstVersion=310\r\nVstMachine=150\r\nVstLanguage=" + language,
         kSettingsFileReadOk, 322},
        {"a newer minor version", "VstVersion=399\r\nVstMachine=150\r\nVstLanguage=" + language,
         kSettingsFileReadOk, 0},
        {"version 299", "VstVersion=299\r\nVstMachine=150\r\nVstLanguage=" + language,
         kSettingsFileHeaderMismatch, 0},
        {"version 400", "VstVersion=400\r\nVstMachine=150\r\nVstLanguage=" + language,
         kSettingsFileHeaderMismatch, 0},
        {"no machine", "VstVersion=322\r\nVstLanguage=" + language, kSettingsFileHeaderMismatch, 0},
        {"another machine", "VstVersion=322\r\nVstMachine=151\r\nVstLanguage=" + language,
         kSettingsFileHeaderMismatch, 0},
        {"no language", "VstVersion=322\r\nVstMachine=150", kSettingsFileHeaderMismatch, 0},
        {"another language", "VstVersion=322\r\nVstMachine=150\r\nVstLanguage=9999",
         kSettingsFileHeaderMismatch, 0},
        {"no version", "VstMachine=150\r\nVstLanguage=" + language, kSettingsFileHeaderMismatch, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // One context serves all cases, so the scale and the conversion field are set back before
        // each read. Without that, the 150 taken by one case would still be there when a refused
        // file is checked.
        SetItemValue(context, kScaleH, 100);
        SetItemValue(context, kFieldConvertVersion, 0);
        // Every file ends with the same scale line, so 150 or 100 in the context shows whether the
        // reader went past the header.
        Put(kFile, "[GRYN Test Printer]\r\n" + c.header + "\r\nvdmScaleH=150\r\n");
        // A mismatched header answers 1 although nothing was read; the load flag is what tells the
        // two apart.
        EXPECT_EQ(Read(), c.result == kSettingsFileReadOk ? 0 : 1) << "a plain file lacks most fields";
        EXPECT_EQ(GetPresetLoadFlag(context), c.result);
        EXPECT_EQ(GetItemValue(context, kScaleH), c.result == kSettingsFileReadOk ? 150u : 100u);
        EXPECT_EQ(GetItemValue(context, kFieldConvertVersion), c.convertedTo);
    }
}

TEST_F(SettingsFileItemsTest, WrittenFileReadsBack) {
    SetItemValue(context, kScaleH, 175);
    ASSERT_EQ(SettingsFileItems(printer, kFile.c_str(), kSettingsFileWrite, context), 1);
    SetItemValue(context, kScaleH, 100);
    // Changed after the write, so the 255 expected below has to come from the read and not from
    // what the context held.
    SetItemValue(context, kPresetNo, 3);
    // A plain write leaves out a few fields that a plain read takes (vdmDiskSpace and the stamp's
    // own fields): the read answers 0, with result 0, and takes every other field.
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileReadOk);
    EXPECT_EQ(GetItemValue(context, kScaleH), 175u);
    EXPECT_EQ(GetItemValue(context, kPresetNo), 255u);
    // A field taken from a file is also marked as changed, not merely given its value.
    EXPECT_EQ(FindField(context, kScaleH)->flags & kFieldChangeMask, kFieldChanged);
}

TEST_F(SettingsFileItemsTest, LockedSettingsThatDifferRefuseTheFile) {
    SetItemValue(context, kDefaultSource, 7);
    SetItemValue(context, kScaleH, 100);
    // The context holds tray 7 in each case. A locked tray accepts a file that names 7 and refuses
    // one that names 2 or leaves the line out, so an absent line counts as a difference. The scale
    // line is there to show that a refusal stops the other fields as well.
    struct Case {
        const char* what;
        std::uint16_t lockBit;
        std::string lines;
        std::int32_t result;
    } const kCases[] = {
        {"no lock", 0, "dmDefaultSource=2\r\nvdmScaleH=150\r\n", kSettingsFileReadOk},
        {"tray locked, same tray", kLockBitTray, "dmDefaultSource=7\r\nvdmScaleH=150\r\n",
         kSettingsFileReadOk},
        {"tray locked, another tray", kLockBitTray, "dmDefaultSource=2\r\nvdmScaleH=150\r\n",
         kSettingsFileLockedDiffer},
        {"tray locked, no tray", kLockBitTray, "vdmScaleH=150\r\n", kSettingsFileLockedDiffer},
        {"every N-up kind locked, kind 3", kLockBitNupKindAll,
         "vdmNUPPOSTKind=3\r\nvdmFuncSelectNup=0\r\nvdmScaleH=150\r\n", kSettingsFileReadOk},
        {"every N-up kind locked, kind 5", kLockBitNupKindAll,
         "vdmNUPPOSTKind=5\r\nvdmFuncSelectNup=0\r\nvdmScaleH=150\r\n", kSettingsFileLockedDiffer},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Locks left by an earlier case would refuse a later file for the wrong reason.
        for (std::uint16_t bit = kLockBitTray; bit <= kLockBitNupKindAll; ++bit) {
            SetItemValue(context, bit, 0);
        }
        // The N-up cases need more than their own bit: the general N-up kind lock is set too, and
        // field 56 is 0, the same value their files give for vdmFuncSelectNup.
        if (c.lockBit == kLockBitNupKindAll) {
            SetItemValue(context, kLockBitNupKind, 1);
            SetItemValue(context, 56, 0);
        }
        if (c.lockBit) {
            SetItemValue(context, c.lockBit, 1);
        }
        SetItemValue(context, kScaleH, 100);
        SetItemValue(context, kDefaultSource, 7);
        Put(kFile, File("322", c.lines));
        const int answer = Read();
        EXPECT_EQ(GetPresetLoadFlag(context), c.result);
        if (c.result == kSettingsFileLockedDiffer) {
            EXPECT_EQ(answer, 0);
            EXPECT_EQ(GetItemValue(context, kScaleH), 100u) << "no field is read";
        } else {
            EXPECT_EQ(GetItemValue(context, kScaleH), 150u);
        }
    }
}

TEST_F(SettingsFileItemsTest, UnreadableFilesAndOtherKindsReadNothing) {
    SetItemValue(context, kScaleH, 100);
    // A bare file name is turned down with 0 while the flag stays at read-ok, so that flag by
    // itself does not prove that fields were taken.
    EXPECT_EQ(SettingsFileItems(printer, u"user.vst", kSettingsFileRead, context), 0);
    EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileReadOk);
    // A folder cannot be read as a file.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\folder.vst", nullptr));
    EXPECT_EQ(SettingsFileItems(printer, u"C:\\_gryn\\folder.vst", kSettingsFileRead, context), 0);
    EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileUnreadable);
    // A missing file has no header.
    EXPECT_EQ(SettingsFileItems(printer, u"C:\\_gryn\\missing.vst", kSettingsFileRead, context), 1);
    EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileHeaderMismatch);
    // Flags with neither or both of read and write do nothing.
    Put(kFile, File("322", "vdmScaleH=150\r\n"));
    // 0x3 has both the read and the write bit; 0x4 and 0 have neither.
    for (std::uint32_t flags : {0x3u, 0x4u, 0u}) {
        EXPECT_EQ(SettingsFileItems(printer, kFile.c_str(), flags, context), 0) << flags;
    }
    EXPECT_EQ(GetItemValue(context, kScaleH), 100u);
    // The file must be unchanged as well, since the flags 0x3 include the write bit.
    EXPECT_EQ(HostBytes(kFile), File("322", "vdmScaleH=150\r\n"));
    EXPECT_EQ(SettingsFileItems(printer, kFile.c_str(), kSettingsFileRead, nullptr), 0);
}

TEST_F(SettingsFileItemsTest, RangeMergesIntoTheSectionAndNeverReadsHandles) {
    // The section asked for as "Mine[1]" stands in the file as "[Mine,1,]". The old key differs
    // from the dictionary's spelling in case and has a blank before the equals sign, and it still
    // has to be found.
    Put(kFile, "[First]\r\na=1\r\n[Mine,1,]\r\n; note\r\nVDMPRINTERMEMORY =1\r\nother=x\r\n\r\n");
    SetItemValue(context, kPrinterMemory, 512);
    SetItemValue(context, kFontTable, 0x0101);
    SetItemValue(context, kLockBitTray, 1);
    SetItemValue(context, kLockInfo, 0);
    // Both ends of the range belong to it: 10012, the printer memory, is written, and a range from
    // one number to itself covers that one field.
    ASSERT_EQ(SettingsFileItemRange(kFile.c_str(), kSettingsFileWrite, context, u"Mine[1]", 10004, 10012), 1);
    // The section's own lines stay in place, the written key takes its value there, the new keys
    // follow before the blank line; the other section is kept.
    const std::string text = HostBytes(kFile);
    // A search from the end limited to position 0 finds only a match at the very start, so this
    // also proves that the section moved in front of [First]. The key keeps the spelling it had in
    // the file and loses the blank.
    EXPECT_EQ(text.rfind("[Mine,1,]\r\n; note\r\nVDMPRINTERMEMORY=512\r\nother=x\r\nvdmFontTableNum=0\r\n"
                         "vdmFontTable=0\r\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("vdmInstOptionFont=0\r\n\r\n[First]"), std::string::npos) << text;
    EXPECT_NE(text.find("[First]\r\na=1\r\n"), std::string::npos);
    EXPECT_EQ(GetItemValue(context, kFontTable), 0x0101u) << "written as 0, kept in the context";
    // The lock information word is written as whether a lock is on, and stays as it was.
    ASSERT_EQ(
        SettingsFileItemRange(kFile.c_str(), kSettingsFileWrite, context, u"Mine[1]", kLockInfo, kLockInfo),
        1);
    // The field itself holds 0, so the 1 comes from the tray lock set above.
    EXPECT_NE(HostBytes(kFile).find("vdmLockInfoLockInfo=1\r\n"), std::string::npos);
    EXPECT_EQ(GetItemValue(context, kLockInfo), 0u);

    // A read never takes the font handles.
    Put(kFile, "[Mine,1,]\r\nvdmFontTable=4660\r\nvdmInstOptionFont=4660\r\nvdmPrinterMemory=64\r\n");
    EXPECT_EQ(SettingsFileItemRange(kFile.c_str(), kSettingsFileRead, context, u"Mine[1]", 10004, 10012), 1);
    // The file offers 4660, yet the context keeps 0x0101, while the printer memory of the same
    // section is taken.
    EXPECT_EQ(GetItemValue(context, kFontTable), 0x0101u);
    EXPECT_EQ(GetItemValue(context, 10011), 0u);
    EXPECT_EQ(GetItemValue(context, kPrinterMemory), 64u);
    // No section: nothing read.
    EXPECT_EQ(SettingsFileItemRange(kFile.c_str(), kSettingsFileRead, context, u"Other", 10012, 10012), 0);
    // The value read before stays; a missing section does not reset the field.
    EXPECT_EQ(GetItemValue(context, kPrinterMemory), 64u);
}

} // namespace
