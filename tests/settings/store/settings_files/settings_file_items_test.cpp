// Settings files of the plain kinds: the header test and the conversion of older files, the lock
// check, unreadable files, and ranges of fields merged into a section.
#include "settings/store/settings_files/settings_file_items.h"
#include "settings/store/settings_files/settings_file_internal.h"

#include "store_fixture.h"

#include "settings/engine/devmode_upgrade.h"
#include "platform/winfile.h"
#include "settings/store/persist/item_filters.h"
#include "settings/store/modules/feature_modules.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using gryn::test::StoreTest;

// The public transfers take their flags as a SettingsFileFlags word: a bare number does not build.
template <typename Flags>
concept TransfersUnder = requires(HANDLE h, SettingsContext* c, Flags flags) {
    // A requires expression only checks that the calls would build; nothing is run. The concept
    // holds when all three accept the type, so a single refusing call makes it false.
    SettingsFileItems(h, u"C:\\x.vst", flags, c);
    SettingsFileSave(h, u"C:\\x.vst", flags, c);
    MergeUserSettingsFile(u"C:\\x.vst", u"C:\\y.vst", flags, c);
};
static_assert(TransfersUnder<SettingsFileFlags>);
static_assert(!TransfersUnder<int> && !TransfersUnder<std::uint32_t>);

const std::u16string kFile = u"C:\\_gryn\\user.vst";

class SettingsFileItemsTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The contexts of this fixture are created before a test body runs. A test that changes
        // what a new context picks up has to create a second one, as the test of the claimed rows
        // does.
        context = Create(CreateFlags::kModeWithoutStoredSettings);
        ASSERT_NE(context, nullptr);
    }

    void Put(const std::u16string& path, const std::string& text) {
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(path), text));
    }
    // A plain settings file of the test printer: its header with the version and the lines.
    std::string File(const std::string& version, const std::string& lines) {
        // The language is read from the context so that the header fits it; the machine is fixed
        // at 150, the value the header test accepts.
        return "[GRYN Test Printer]\r\nVstVersion=" + version + "\r\nVstMachine=150\r\nVstLanguage=" +
               std::to_string(GetItemValue(context, FieldId::vdmLanguageID)) + "\r\n" + lines;
    }
    // The answer says little by itself: a mismatched header gives 1, a lock refusal gives 0, and
    // so does a good file that lacks some fields. The tests therefore read GetPresetLoadFlag after
    // it.
    int Read() { return SettingsFileItems(printer, kFile.c_str(), SettingsFileFlags::kRead, context); }

    SettingsContext* context = nullptr;
};

// A feature module's handler that claims the row of vdmScaleH in the settings-file loop.
std::int32_t ClaimScaleRow(SettingsContext*, FeatureEvent event, void* argument, void*) {
    // The handler can be called for other events and without an argument, so both are checked
    // before the argument is cast to the row event.
    if (event == FeatureEvent::kSettingsFileRow && argument) {
        auto* claim = static_cast<SettingsFileRowEvent*>(argument);
        if (claim->row->id == FieldNumber(FieldId::vdmScaleH)) {
            // The claim is passed back through the event's answer; the function itself returns 0
            // whether it claims the row or not.
            claim->answer = 1;
        }
    }
    return 0;
}

// Rows a feature module claims stay out of the loop; a context whose modules claim nothing (one
// built before the module was plugged in) reads every field.
TEST_F(SettingsFileItemsTest, RowsAFeatureModuleClaimsAreLeftOut) {
    // The handlers are set outside any one context and would reach later tests. A destructor
    // resets them even when an ASSERT leaves the test early.
    struct HandlersGuard {
        ~HandlersGuard() { ResetFeatureModuleHandlers(); }
    } guard;
    // This has to come before the Create below: a context knows the modules that were plugged in
    // when it was built, so the fixture's context stays without the claim.
    ASSERT_EQ(SetFeatureModuleHandlers(kModuleChapters, nullptr, nullptr, ClaimScaleRow), 1);
    SettingsContext* claiming = Create(CreateFlags::kModeWithoutStoredSettings);
    ASSERT_NE(claiming, nullptr);
    Put(kFile, File("322", "vdmScaleH=150\r\ndmDefaultSource=2\r\n"));
    // Both contexts read the same file. The tray line is taken by both, which shows that the claim
    // holds back its own row and does not stop the loop.
    for (SettingsContext* c : {context, claiming}) {
        SetItemValue(c, FieldId::vdmScaleH, 100);
        SetItemValue(c, FieldId::dmDefaultSource, 7);
        SettingsFileItems(printer, kFile.c_str(), SettingsFileFlags::kRead, c);
        EXPECT_EQ(GetPresetLoadFlag(c), kSettingsFileReadOk);
        EXPECT_EQ(GetItemValue(c, FieldId::dmDefaultSource), 2u);
        EXPECT_EQ(GetItemValue(c, FieldId::vdmScaleH), c == claiming ? 100u : 150u);
    }
}

TEST_F(SettingsFileItemsTest, HeaderDecidesWhetherTheFieldsAreRead) {
    const std::string language = std::to_string(GetItemValue(context, FieldId::vdmLanguageID));
    // Each row changes one thing in a header that would pass. Versions 310, 322 and 399 are
    // accepted while 299 and 400 on either side are refused. Machine and language must both be
    // present and equal to the context's own.
    struct Case {
        const char* what;
        std::string header;
        std::int32_t result;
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
        // Both fields are set back for each case; otherwise the scale or the conversion mark of an
        // earlier file would be taken for the result of this one.
        SetItemValue(context, FieldId::vdmScaleH, 100);
        SetItemValue(context, FieldId::wdmConvertVersion, 0);
        // The scale line stands behind every header, good or bad, so the value in the context
        // shows whether the loop over the fields was reached.
        Put(kFile, "[GRYN Test Printer]\r\n" + c.header + "\r\nvdmScaleH=150\r\n");
        EXPECT_EQ(Read(), c.result == kSettingsFileReadOk ? 0 : 1) << "a plain file lacks most fields";
        EXPECT_EQ(GetPresetLoadFlag(context), c.result);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmScaleH), c.result == kSettingsFileReadOk ? 150u : 100u);
        // Only the older file leaves a mark, 322. The file with the newer number 399 is read
        // without one.
        EXPECT_EQ(GetItemValue(context, FieldId::wdmConvertVersion), c.convertedTo);
    }
}

TEST_F(SettingsFileItemsTest, WrittenFileReadsBack) {
    SetItemValue(context, FieldId::vdmScaleH, 175);
    ASSERT_EQ(SettingsFileItems(printer, kFile.c_str(), SettingsFileFlags::kWrite, context), 1);
    // The scale is moved away from the saved 175, so finding 175 again proves that it came from
    // the file.
    SetItemValue(context, FieldId::vdmScaleH, 100);
    SetItemValue(context, FieldId::vdmPresetNo, 3);
    // A plain write leaves out a few fields that a plain read takes (vdmDiskSpace and the stamp's
    // own fields): the read answers 0, with result 0, and takes every other field.
    EXPECT_EQ(Read(), 0);
    EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileReadOk);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmScaleH), 175u);
    // The preset number was 3 before the read; a plain read ends with 255 in it.
    EXPECT_EQ(GetItemValue(context, FieldId::vdmPresetNo), 255u);
    EXPECT_EQ(FindField(context, FieldId::vdmScaleH)->flags & kFieldChangeMask, kFieldChanged);
}

TEST_F(SettingsFileItemsTest, LockedSettingsThatDifferRefuseTheFile) {
    SetItemValue(context, FieldId::dmDefaultSource, 7);
    SetItemValue(context, FieldId::vdmScaleH, 100);
    // The check has to see a value just as the item loop would, or a file could pass the check
    // with one tray and set another. That is why a quoted 7, and a 7 behind eighteen zeros, count
    // as different from the locked tray 7. A key given twice is accepted when both lines say 7 and
    // refused when the second says 2.
    struct Case {
        const char* what;
        std::uint16_t lockBit;
        std::string lines;
        std::int32_t result;
        // Lines in front of the header.
        std::string leading = {};
    } const kCases[] = {
        {"no lock", 0, "dmDefaultSource=2\r\nvdmScaleH=150\r\n", kSettingsFileReadOk},
        {"tray locked, same tray", FieldNumber(FieldId::vdmLock000InfoBitTray),
         "dmDefaultSource=7\r\nvdmScaleH=150\r\n", kSettingsFileReadOk},
        {"tray locked, another tray", FieldNumber(FieldId::vdmLock000InfoBitTray),
         "dmDefaultSource=2\r\nvdmScaleH=150\r\n", kSettingsFileLockedDiffer},
        {"tray locked, no tray", FieldNumber(FieldId::vdmLock000InfoBitTray), "vdmScaleH=150\r\n",
         kSettingsFileLockedDiffer},
        {"every N-up kind locked, kind 3", FieldNumber(FieldId::vdmLock000InfoBitNupKindAll),
         "vdmNUPPOSTKind=3\r\nvdmFuncSelectNup=0\r\nvdmScaleH=150\r\n", kSettingsFileReadOk},
        {"every N-up kind locked, kind 5", FieldNumber(FieldId::vdmLock000InfoBitNupKindAll),
         "vdmNUPPOSTKind=5\r\nvdmFuncSelectNup=0\r\nvdmScaleH=150\r\n", kSettingsFileLockedDiffer},
        // Values that read as the locked one elsewhere but not as the item loop reads them.
        {"tray locked, the same tray quoted", FieldNumber(FieldId::vdmLock000InfoBitTray),
         "dmDefaultSource=\"7\"\r\nvdmScaleH=150\r\n", kSettingsFileLockedDiffer},
        {"tray locked, the same tray behind more digits than the loop reads",
         FieldNumber(FieldId::vdmLock000InfoBitTray),
         "dmDefaultSource=0000000000000000007\r\nvdmScaleH=150\r\n", kSettingsFileLockedDiffer},
        {"tray locked, the same tray and then another", FieldNumber(FieldId::vdmLock000InfoBitTray),
         "dmDefaultSource=2\r\nvdmScaleH=150\r\n", kSettingsFileLockedDiffer, "dmDefaultSource=7\r\n"},
        {"tray locked, the same tray twice", FieldNumber(FieldId::vdmLock000InfoBitTray),
         "dmDefaultSource=7\r\nvdmScaleH=150\r\n", kSettingsFileReadOk, "dmDefaultSource=7\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The lock bits are neighbouring field numbers, so counting from the tray bit to the last
        // N-up bit clears what an earlier case has set.
        for (std::uint16_t bit = FieldNumber(FieldId::vdmLock000InfoBitTray);
             bit <= FieldNumber(FieldId::vdmLock000InfoBitNupKindAll); ++bit) {
            SetItemValue(context, FieldIdOf(bit), 0);
        }
        // This lock is tried together with the general N-up kind lock and with vdmFuncSelectNup at
        // 0, as in the file, so the kind alone decides: 3 passes and 5 does not.
        if (c.lockBit == FieldNumber(FieldId::vdmLock000InfoBitNupKindAll)) {
            SetItemValue(context, FieldId::vdmLock000InfoBitNupKind, 1);
            SetItemValue(context, FieldId::vdmFuncSelectNup, 0);
        }
        if (c.lockBit) {
            SetItemValue(context, FieldIdOf(c.lockBit), 1);
        }
        SetItemValue(context, FieldId::vdmScaleH, 100);
        SetItemValue(context, FieldId::dmDefaultSource, 7);
        std::string text = File("322", c.lines);
        // The first line end closes the section header, 19 characters long, so the extra lines go
        // in at position 21, inside the section and ahead of VstVersion. An empty text changes
        // nothing.
        text.insert(text.find("\r\n") + 2, c.leading);
        Put(kFile, text);
        const int answer = Read();
        EXPECT_EQ(GetPresetLoadFlag(context), c.result);
        if (c.result == kSettingsFileLockedDiffer) {
            EXPECT_EQ(answer, 0);
            EXPECT_EQ(GetItemValue(context, FieldId::vdmScaleH), 100u) << "no field is read";
            // The tray must still be 7 after a refusal: the check comes before the loop, so
            // neither the locked field nor the others have been touched.
            EXPECT_EQ(GetItemValue(context, FieldId::dmDefaultSource), 7u);
        } else {
            EXPECT_EQ(GetItemValue(context, FieldId::vdmScaleH), 150u);
        }
    }
}

TEST_F(SettingsFileItemsTest, UnreadableFilesAndOtherKindsReadNothing) {
    SetItemValue(context, FieldId::vdmScaleH, 100);
    EXPECT_EQ(SettingsFileItems(printer, u"user.vst", SettingsFileFlags::kRead, context), 0);
    // A path without a folder is refused, but the flag still reads as ok; the answer 0 and the
    // unchanged fields are what show the refusal.
    EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileReadOk);
    // A folder cannot be read as a file.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn\\folder.vst", nullptr));
    EXPECT_EQ(SettingsFileItems(printer, u"C:\\_gryn\\folder.vst", SettingsFileFlags::kRead, context), 0);
    EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileUnreadable);
    // A missing file has no header.
    EXPECT_EQ(SettingsFileItems(printer, u"C:\\_gryn\\missing.vst", SettingsFileFlags::kRead, context), 1);
    EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileHeaderMismatch);
    // Flags with neither or both of read and write do nothing.
    Put(kFile, File("322", "vdmScaleH=150\r\n"));
    // The first entry asks for reading and writing at once, the other two for neither.
    for (SettingsFileFlags flags : {SettingsFileFlags::kRead | SettingsFileFlags::kWrite,
                                    SettingsFileFlags::kPreset, SettingsFileFlags::kNone}) {
        EXPECT_EQ(SettingsFileItems(printer, kFile.c_str(), flags, context), 0) << SettingsFileBits(flags);
    }
    EXPECT_EQ(GetItemValue(context, FieldId::vdmScaleH), 100u);
    // Compared because the first set of flags has the write bit: the refused call must not have
    // rewritten the file.
    EXPECT_EQ(HostBytes(kFile), File("322", "vdmScaleH=150\r\n"));
    EXPECT_EQ(SettingsFileItems(printer, kFile.c_str(), SettingsFileFlags::kRead, nullptr), 0);
}

TEST_F(SettingsFileItemsTest, RangeMergesIntoTheSectionAndNeverReadsHandles) {
    // The old key is in capitals with a blank before the equals sign, and the section name is
    // written with commas where the caller uses brackets. The merge has to recognise both instead
    // of adding a second section or key.
    Put(kFile, "[First]\r\na=1\r\n[Mine,1,]\r\n; note\r\nVDMPRINTERMEMORY =1\r\nother=x\r\n\r\n");
    SetItemValue(context, FieldId::vdmPrinterMemory, 512);
    SetItemValue(context, FieldId::vdmFontTable, 0x0101);
    SetItemValue(context, FieldId::vdmLock000InfoBitTray, 1);
    SetItemValue(context, FieldId::vdmLockInfoLockInfo, 0);
    // The range includes both ends, from 10004 to the printer memory at 10012.
    ASSERT_EQ(SettingsFileItemRange(kFile.c_str(), kSettingsFileWrite, context, u"Mine[1]", 10004, 10012), 1);
    // The section's own lines stay in place, the written key takes its value there, the new keys
    // follow before the blank line; the other section is kept.
    const std::string text = HostBytes(kFile);
    // rfind with position 0 matches only at the start of the text, so the section must now be the
    // first one in the file, although it was written behind [First].
    EXPECT_EQ(text.rfind("[Mine,1,]\r\n; note\r\nVDMPRINTERMEMORY=512\r\nother=x\r\nvdmFontTableNum=0\r\n"
                         "vdmFontTable=0\r\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("vdmInstOptionFont=0\r\n\r\n[First]"), std::string::npos) << text;
    EXPECT_NE(text.find("[First]\r\na=1\r\n"), std::string::npos);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmFontTable), 0x0101u) << "written as 0, kept in the context";
    // The lock information word is written as whether a lock is on, and stays as it was.
    ASSERT_EQ(SettingsFileItemRange(kFile.c_str(), kSettingsFileWrite, context, u"Mine[1]",
                                    FieldNumber(FieldId::vdmLockInfoLockInfo),
                                    FieldNumber(FieldId::vdmLockInfoLockInfo)),
              1);
    // The field was set to 0 and the tray lock to 1, so the written 1 is worked out from the lock
    // bits and not copied from the field.
    EXPECT_NE(HostBytes(kFile).find("vdmLockInfoLockInfo=1\r\n"), std::string::npos);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmLockInfoLockInfo), 0u);

    // A read never takes the font handles.
    Put(kFile, "[Mine,1,]\r\nvdmFontTable=4660\r\nvdmInstOptionFont=4660\r\nvdmPrinterMemory=64\r\n");
    EXPECT_EQ(SettingsFileItemRange(kFile.c_str(), kSettingsFileRead, context, u"Mine[1]", 10004, 10012), 1);
    // 4660 is in the file for both font fields, but they keep what the context held, 0x0101 and 0.
    // The printer memory next to them is read as usual.
    EXPECT_EQ(GetItemValue(context, FieldId::vdmFontTable), 0x0101u);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmInstOptionFont), 0u);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmPrinterMemory), 64u);
    // No section: nothing read.
    EXPECT_EQ(SettingsFileItemRange(kFile.c_str(), kSettingsFileRead, context, u"Other", 10012, 10012), 0);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmPrinterMemory), 64u);
}

// Several ranges in one call leave the file as a call per range would, and read each range.
TEST_F(SettingsFileItemsTest, RangesMoveTogetherAsRangeByRange) {
    // Each range finds one old line to replace here and adds the rest as new lines. The blank line
    // and the section behind it would show a difference in where the two ways put those new lines.
    const std::string before = "[Mine,1,]\r\n; note\r\nVDMPRINTERMEMORY =1\r\nwdmPrintPostTray1Name=old\r\n"
                               "other=x\r\n\r\n[Next]\r\nb=2\r\n";
    SetItemValue(context, FieldId::vdmPrinterMemory, 512);
    SetFieldText(context, FieldId::wdmPrintPostTray1Name, u"Tray one");
    // The second range covers nine fields, the tray name and the eight numbers after it, as both
    // ends are included.
    const SettingsFileFieldRange ranges[] = {
        {10004, 10012},
        {FieldNumber(FieldId::wdmPrintPostTray1Name), FieldNumber(FieldId::wdmPrintPostTray1Name) + 8}};
    Put(kFile, before);
    for (const SettingsFileFieldRange& range : ranges) {
        ASSERT_EQ(SettingsFileItemRange(kFile.c_str(), kSettingsFileWrite, context, u"Mine[1]", range.first,
                                        range.last),
                  1);
    }
    // The result of the separate calls is kept as the model for the single call, so the test does
    // not depend on the exact list of fields.
    const std::string rangeByRange = HostBytes(kFile);
    // The file is put back first; merging into the already merged text would find all keys in
    // place and prove nothing about adding them.
    Put(kFile, before);
    ASSERT_EQ(SettingsFileItemRanges(kFile.c_str(), kSettingsFileWrite, context, u"Mine[1]", ranges), 1);
    EXPECT_EQ(HostBytes(kFile), rangeByRange);
    EXPECT_NE(rangeByRange.find("wdmPrintPostTray1Name=Tray one\r\n"), std::string::npos) << rangeByRange;

    Put(kFile, "[Mine,1,]\r\nvdmPrinterMemory=64\r\nwdmPrintPostTray1Name=Back\r\n");
    // The 0 reports the absent fields only. The two lines that are present are still taken, one
    // from each range.
    EXPECT_EQ(SettingsFileItemRanges(kFile.c_str(), kSettingsFileRead, context, u"Mine[1]", ranges), 0)
        << "not every field is in the file";
    EXPECT_EQ(GetItemValue(context, FieldId::vdmPrinterMemory), 64u);
    WCHAR text[32] = {};
    GetFieldText(context, FieldId::wdmPrintPostTray1Name, text, 32);
    EXPECT_EQ(std::u16string(text), u"Back");
}

// The merge keeps the first old line of each written key (ASCII case ignored, blanks around the
// key dropped) with the first written value; old lines beyond it, comments and the next section
// stay as they are; written lines not placed (later lines of a key, lines without a key) follow in
// their order before the trailing blank lines.
TEST(SettingsFileMergeTest, WrittenKeysTakeTheirFirstOldLineAndTheRestGoBeforeTrailingBlanks) {
    // Old A, b and e take 10, 20 and 6 and keep their own spelling, with the blanks around e gone.
    // The second old B stays at 9. Written d finds no line, since d=0 belongs to [T], so it
    // follows with the second A and the line without a key. The returned text ends before [T], so
    // a caller has to keep the next section itself.
    const std::string merged =
        MergeSettingsFileSection("[S]\r\n", "A=1\r\nb=2\r\n;a=3\r\n e =5\r\nB=9\r\n\r\n  \r\n[T]\r\nd=0\r\n",
                                 "a=10\r\nB=20\r\nd=4\r\nA=11\r\nnoequals\r\nE=6\r\n");
    EXPECT_EQ(merged, "[S]\r\nA=10\r\nb=20\r\n;a=3\r\ne=6\r\nB=9\r\nd=4\r\nA=11\r\nnoequals\r\n\r\n  \r\n");
    // Without old lines the written ones follow the header as they are.
    EXPECT_EQ(MergeSettingsFileSection("[S]\r\n", nullptr, "x=1\r\nX=2\r\n"), "[S]\r\nx=1\r\nX=2\r\n");
}

// The keys of a section of a file, in order ("[name]" for a section header).
std::vector<std::string> Keys(const std::string& text) {
    std::vector<std::string> keys;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        // A last line without a line end runs to the end of the text; at then lies beyond the size
        // and the loop stops.
        end = end == std::string::npos ? text.size() : end;
        const std::string line = text.substr(at, end - at);
        // Blank lines and section headers are kept whole. A line without an equals sign also comes
        // back whole, because find then gives npos and substr takes everything.
        keys.push_back(line.empty() || line[0] == '[' ? line : line.substr(0, line.find('=')));
        at = end + 2;
    }
    return keys;
}

// The comparison is exact, including case, so the samples must be spelled as the dictionary writes
// them.
bool Holds(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Each kind of file: its header and a sample of the fields it takes and leaves.
TEST_F(SettingsFileItemsTest, KindsChooseTheirHeaderAndFields) {
    // The header keys must follow the section line in just this order. The taken and left lists
    // are samples and not complete. For the kinds without a header, the empty list proves nothing
    // by itself, so VstVersion stands among the keys left out.
    struct Case {
        const char* what;
        std::uint32_t flags;
        std::string section;
        std::vector<std::string> header;
        std::vector<std::string> taken;
        std::vector<std::string> left;
    } const kCases[] = {
        {"stamp",
         kSettingsFileWrite | kSettingsFileStamp,
         "[GRYN Test Printer]",
         {"VstVersion"},
         {"vdmWmKind", "wdmWmChar", "wdmWmLinePitch", "wdmWmSecretPattern"},
         {"vdmScaleH", "VstMachine"}},
        {"user size",
         kSettingsFileWrite | kSettingsFileUserSize,
         "[GRYN Test Printer]",
         {"VstVersion"},
         {"wdmFreeSizeName", "wdmFreeSizeWidth", "wdmFreeSizeLength", "wdmFreeSizeTray", "wdmFreeSizeOrient"},
         {"wdmSrcFreeSizeName", "vdmScaleH"}},
        {"source user size",
         kSettingsFileWrite | kSettingsFileSrcUserSize,
         "[GRYN Test Printer]",
         {},
         {"wdmSrcFreeSizeName", "wdmSrcFreeSizeOrient"},
         {"VstVersion", "wdmFreeSizeName"}},
        {"quality set",
         kSettingsFileWrite | kSettingsFileQuality,
         "[GRYN Test Printer]",
         {"VstVersion", "VstMachine", "VstLanguage", "VstOSKind"},
         {"wdmQualityFuncText0"},
         {"vdmScaleH", "wdmWmLinePitch"}},
        {"vsd section",
         kSettingsFileWrite | kSettingsFileVsdSection,
         "[GRYNVsdSection]",
         {"VstVersion", "VstMachine", "VstLanguage", "VstOSKind"},
         {"vdmScaleH"},
         {"wdmWmLinePitch"}},
        {"language section",
         kSettingsFileWrite | kSettingsFileLanguage,
         "[GRYN Test Printer]",
         {},
         {"vdmScaleH"},
         {"VstVersion", "dmDeviceName", "vdmFunc2SelectJobComplete", "vdmSupportFunc2SelectJobComplete",
          "wdmWmLinePitch"}},
        {"printer section",
         kSettingsFileWrite | kSettingsFilePrinterSection,
         "[GRYN Test Printer]",
         {"VstVersion", "VstMachine", "VstLanguage", "VstOSKind"},
         {"vdmPrinterMemory"},
         {"vdmScaleH", "vdmServerLogCode", "vdmPrnFuncAuthenticationMode"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Writing keeps the other sections of a file, and Keys does not separate sections, so
        // fields left by an earlier kind would be counted for this one.
        DeleteFileW(kFile.c_str());
        ASSERT_EQ(SettingsFileItems(printer, kFile.c_str(), AsSettingsFileFlags(c.flags), context), 1);
        const std::vector<std::string> keys = Keys(HostBytes(kFile));
        // Stops the test before the next lines if the file is too short: they read the section
        // line and then as many keys as the header has.
        ASSERT_GT(keys.size(), c.header.size());
        EXPECT_EQ(keys[0], c.section);
        EXPECT_EQ(std::vector<std::string>(keys.begin() + 1, keys.begin() + 1 + c.header.size()), c.header);
        for (const std::string& key : c.taken) {
            EXPECT_TRUE(Holds(keys, key)) << key;
        }
        for (const std::string& key : c.left) {
            EXPECT_FALSE(Holds(keys, key)) << key;
        }
    }
}

TEST_F(SettingsFileItemsTest, StampAndUserSizeSectionsReadBack) {
    SetItemValue(context, FieldId::wdmWmLinePitch, 33);
    SetFieldText(context, FieldId::wdmFreeSizeName, u"Postcard wide");
    SetItemValue(context, FieldId::wdmFreeSizeWidth, 7000);
    // The two kinds go to separate files because both use the printer's section, and a write of
    // this sort replaces that section.
    ASSERT_EQ(SettingsFileItems(printer, kFile.c_str(), SettingsFileFlags::kWrite | SettingsFileFlags::kStamp,
                                context),
              1);
    ASSERT_EQ(SettingsFileItems(printer, u"C:\\_gryn\\size.vst",
                                SettingsFileFlags::kWrite | SettingsFileFlags::kUserSize, context),
              1);
    // The context is emptied so that the values checked at the end can only come from the two
    // files.
    SetItemValue(context, FieldId::wdmWmLinePitch, 0);
    SetFieldText(context, FieldId::wdmFreeSizeName, u"");
    SetItemValue(context, FieldId::wdmFreeSizeWidth, 0);
    // Empty texts of the file count as absent: the answers tell that, the results are 0.
    SettingsFileItems(printer, kFile.c_str(), SettingsFileFlags::kRead | SettingsFileFlags::kStamp, context);
    EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileReadOk);
    EXPECT_EQ(SettingsFileItems(printer, u"C:\\_gryn\\size.vst",
                                SettingsFileFlags::kRead | SettingsFileFlags::kUserSize, context),
              1);
    // The flag belongs to the latest read, so it is checked after each of the two.
    EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileReadOk);
    EXPECT_EQ(GetItemValue(context, FieldId::wdmWmLinePitch), 33u);
    EXPECT_EQ(GetItemValue(context, FieldId::wdmFreeSizeWidth), 7000u);
    WCHAR name[64] = {};
    GetFieldText(context, FieldId::wdmFreeSizeName, name, 64);
    EXPECT_EQ(std::u16string(name), u"Postcard wide");
}

TEST_F(SettingsFileItemsTest, LanguageSectionIsReadWithoutHeader) {
    SetItemValue(context, FieldId::vdmScaleH, 100);
    // Both sections give a scale, and neither has a header line. 130 in the context means that the
    // read chose [us] over the printer's own section.
    Put(kFile, "[GRYN Test Printer]\r\nvdmScaleH=120\r\n[us]\r\nvdmScaleH=130\r\n");
    SettingsFileItems(printer, kFile.c_str(), SettingsFileFlags::kRead | SettingsFileFlags::kLanguage,
                      context);
    EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileReadOk);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmScaleH), 130u);
}

TEST_F(SettingsFileItemsTest, WrittenSectionMovesToTheTop) {
    // The printer's section stands between two others, so the test sees both its move to the top
    // and what happens to its neighbours.
    Put(kFile, "[A]\r\na=1\r\n[GRYN Test Printer]\r\nold=1\r\n[B]\r\nb=2\r\n");
    ASSERT_EQ(SettingsFileItems(printer, kFile.c_str(), SettingsFileFlags::kWrite | SettingsFileFlags::kStamp,
                                context),
              1);
    const std::string text = HostBytes(kFile);
    EXPECT_EQ(text.rfind("[GRYN Test Printer]\r\nVstVersion=322\r\n", 0), 0u);
    // The section is replaced as a whole here. A range write differs: it merges and would have
    // kept this line.
    EXPECT_EQ(text.find("old=1"), std::string::npos);
    const std::size_t a = text.find("[A]\r\na=1\r\n");
    const std::size_t b = text.find("[B]\r\nb=2\r\n");
    EXPECT_NE(a, std::string::npos);
    EXPECT_NE(b, std::string::npos);
    // The remaining sections keep their order behind the written one.
    EXPECT_LT(a, b);
}

// Every text at its full length is written whole and reads back.
TEST_F(SettingsFileItemsTest, FullTextsAreWrittenWhole) {
    std::vector<std::pair<std::uint16_t, std::u16string>> texts;
    for (int i = 0; i < 1249; ++i) {
        FieldDescriptor* row = &context->dictionary->rows[i];
        const auto id = static_cast<std::uint16_t>(row->id);
        // Picks the text fields that a plain file can carry back: named ones that belong in a
        // settings file, are not secret and are not of the wide text type. The numbers 697 to 914
        // are left out as well.
        if (!IsTextType(FieldTypeCode(row)) || IsWideTextType(FieldTypeCode(row)) || !row->side ||
            !row->side->name || !IsSettingsFileItem(row) || !IsNotSecretItem(id) ||
            (id >= 697 && id <= 914)) {
            continue;
        }
        // One less than the field's size leaves room for the terminator. The letter moves on with
        // each text, from a to z and round again, so a value that lands in the neighbouring field
        // is noticed.
        std::u16string text(FieldSize(row) - 1, static_cast<char16_t>(u'a' + texts.size() % 26));
        SetFieldText(context, row, text.c_str());
        texts.emplace_back(id, text);
    }
    // Without this the test would pass with nothing to check if the filter above turned every
    // field away.
    ASSERT_GT(texts.size(), 20u);
    ASSERT_EQ(SettingsFileItems(printer, kFile.c_str(), SettingsFileFlags::kWrite, context), 1);
    // The texts are emptied between the write and the read, so a field that is cut short or not
    // read cannot match by its old value.
    for (const auto& [id, value] : texts) {
        SetFieldText(context, FieldIdOf(id), u"");
    }
    // The answer is not checked, as a plain read reports 0 for the few fields a plain write leaves
    // out; the flag below tells whether the file was accepted.
    Read();
    EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileReadOk);
    for (const auto& [id, value] : texts) {
        WCHAR back[600] = {};
        GetFieldText(context, FieldIdOf(id), back, 600);
        EXPECT_EQ(std::u16string(back), value) << id;
    }
}

} // namespace
