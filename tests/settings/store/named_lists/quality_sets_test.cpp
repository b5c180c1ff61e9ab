// The quality-set list: a set loaded, saved and named by its key, its per-user copy, the set the
// user macro chooses, and file names outside the list's folder skipped on every road.
#include "settings/store/named_lists/named_lists.h"

#include "named_lists_fixture.h"

#include "settings/store/named_lists/named_lists.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gryn::test::NamedListTest;
using QualitySetsTest = NamedListTest;

class QualityListTest : public QualitySetsTest {
  protected:
    // The base SetUp must run first, since it creates the context and finds the INI path that
    // WriteIni needs.
    void SetUp() override {
        QualitySetsTest::SetUp();
        // Only set 0 names a file in the list's folder. Set 1 leaves the folder through ".." and
        // set 2 is on a server share, yet both have names, so a name that shows up would betray a
        // set that was half accepted.
        WriteIni("[GRYN Test Printer]\r\nQualityCount=3\r\n"
                 "QualityList0=C:\\_gryn\\user0005.vst\r\nQualityList0Name=Fine\r\n"
                 "QualityList1=C:\\_gryn\\..\\Windows\\evil.vst\r\nQualityList1Name=Planted\r\n"
                 "QualityList2=\\\\server\\share\\evil.vst\r\nQualityList2Name=Remote\r\n");
        // The target of set 1 exists with known bytes, so a skip is not just a missing file and a
        // write to it would be seen.
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\Windows\\evil.vst"), "[x]\r\nkeep=1\r\n"));
        // Set 0's file sets the colour balance to 3.
        SaveListFileWith(u"C:\\_gryn\\user0005.vst", kListModeQuality,
                         FieldNumber(FieldId::wdmColorBalanceBText), 3);
    }
};

TEST_F(QualityListTest, ASetIsLoadedAndSavedByItsKeyWithItsName) {
    EXPECT_EQ(QualityCount(context), 3);
    EXPECT_EQ(LoadQualityByIndex(context, 0), 1);
    // SaveListFileWith put the old value back after writing the file, so the 3 comes from the
    // load.
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmColorBalanceBText)), 3u);
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmUserSetName)), u"Fine");
    SetItemValue(context, FieldId::wdmColorBalanceBText, 4);
    EXPECT_EQ(SaveQualityByIndex(context, 0), 1);
    // The line breaks on both sides make this a whole-line match, so a value such as 40 would not
    // pass for 4.
    EXPECT_NE(HostBytes(u"C:\\_gryn\\user0005.vst").find("\r\nwdmColorBalanceBText=4\r\n"),
              std::string::npos);
    // The per-user copy in the user-settings folder, read from its language section.
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\_gryn\\user0005.vsq"),
                                      "[us]\r\nwdmColorBalanceBText=5\r\n"));
    // The .vsq file holds 5 while the .vst file now holds 4, so the value tells which of the two
    // was read.
    EXPECT_EQ(LoadQualityFile(context, 0), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmColorBalanceBText)), 5u);
    EXPECT_EQ(LoadQualityByIndex(context, -1), 0);
}

TEST_F(QualityListTest, PlantedFilesAreNeverRestoredNorWritten) {
    // The name and the value are set to markers that must outlive all the refused calls below.
    SetFieldText(context, FieldId::wdmUserSetName, u"Before");
    SetItemValue(context, FieldId::wdmColorBalanceBText, 1);
    // Sets 1 and 2 have entries whose files lie outside the folder, and 7 is past the count of 3
    // and has no entry.
    for (int n : {1, 2, 7}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(LoadQualityByIndex(context, n), 0);
        EXPECT_EQ(SaveQualityByIndex(context, n), 0);
        EXPECT_EQ(LoadQualityFile(context, n), 0);
    }
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmColorBalanceBText)), 1u);
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmUserSetName)), u"Before");
    EXPECT_EQ(HostBytes(u"C:\\Windows\\evil.vst"), "[x]\r\nkeep=1\r\n");
}

TEST_F(QualityListTest, TheUserMacroChoosesASetOfTheList) {
    // The macro number less 32 is the set's index, so 32, 33 and 34 choose sets 0, 1 and 2. The
    // merge flag decides only whether the name is taken over as well: macro 32 restores the file's
    // 3 with and without it.
    struct Case {
        const char* what;
        std::uint64_t macro;
        DevmodeMergeFlags mergeFlags;
        std::uint64_t restored; // the colour balance afterwards: 3 when set 0's file was restored
        std::u16string name;
    } const kCases[] = {
        {"macro 32 restores set 0", 32, DevmodeMergeFlags::kNone, 3, u""},
        {"and names it under merge flag 0x80000", 32, DevmodeMergeFlags::kKeepDisabledValue, 3, u"Fine"},
        {"macro 33 names a planted file: skipped, name and all", 33, DevmodeMergeFlags::kKeepDisabledValue, 0,
         u""},
        {"macro 34 names a server share: skipped", 34, DevmodeMergeFlags::kNone, 0, u""},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        // The value and the name are cleared for each case, so a 0 and an empty name afterwards
        // mean that nothing was taken from the list.
        SetItemValue(context, FieldId::wdmColorBalanceBText, 0);
        SetFieldText(context, FieldId::wdmUserSetName, u"");
        SetItemValue(context, FieldId::vdmUseUserMacro, 1);
        SetItemValue(context, FieldId::vdmUserPrintMacro, k.macro);
        context->work->mergeFlags = k.mergeFlags;
        ApplyUserMacroSelection(context);
        EXPECT_EQ(Value(FieldNumber(FieldId::wdmColorBalanceBText)), k.restored);
        EXPECT_EQ(Text(FieldNumber(FieldId::wdmUserSetName)), k.name);
    }
}

} // namespace
