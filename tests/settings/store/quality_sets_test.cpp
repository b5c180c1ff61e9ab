// The quality-set list: a set loaded, saved and named by its key, its per-user copy, the set the
// user macro chooses, and file names outside the list's folder skipped on every road.
#include "settings/store/named_lists.h"

#include "named_lists_fixture.h"

#include "settings/store/named_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gryn::test::ListFileCall;
using gryn::test::NamedListTest;
using QualitySetsTest = NamedListTest;

constexpr std::uint16_t kUserSetName = 927;
constexpr std::uint16_t kUseUserMacro = 176;
constexpr std::uint16_t kUserPrintMacro = 179;
constexpr std::uint32_t kMacroRestoreMode = 0x1010;
constexpr std::uint32_t kMergeKeepDisabledValue = 0x80000;

const std::string kSection = "GRYN Test Printer";

class QualityListTest : public QualitySetsTest {
  protected:
    // The base set-up runs first, since the ini text and the host file below are written to the
    // machine it prepares.
    void SetUp() override {
        QualitySetsTest::SetUp();
        // Entry 0 lies in the list's folder, entry 1 starts there but climbs out through "..", and
        // entry 2 is on a server share. A test of the path's beginning alone would let entry 1
        // pass.
        WriteIni("[GRYN Test Printer]\r\nQualityCount=3\r\n"
                 "QualityList0=C:\\_gryn\\user0005.vst\r\nQualityList0Name=Fine\r\n"
                 "QualityList1=C:\\_gryn\\..\\Windows\\evil.vst\r\nQualityList1Name=Planted\r\n"
                 "QualityList2=\\\\server\\share\\evil.vst\r\nQualityList2Name=Remote\r\n");
        // The target of entry 1 really exists, so skipping it cannot be put down to a missing
        // file, and its bytes can be compared afterwards.
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\Windows\\evil.vst"), "[x]\r\nkeep=1\r\n"));
    }
};

TEST_F(QualityListTest, ASetIsLoadedAndSavedByItsKeyWithItsName) {
    // The count is the one the ini states; it includes the two entries that are later skipped.
    EXPECT_EQ(QualityCount(context), 3);
    EXPECT_EQ(LoadQualityByIndex(context, 0), 1);
    EXPECT_EQ(Text(kUserSetName), u"Fine");
    EXPECT_EQ(SaveQualityByIndex(context, 0), 1);
    EXPECT_EQ(LoadQualityFile(context, 0), 1);
    EXPECT_EQ(Calls(), (std::vector<ListFileCall>{
                           {"restore", kSection, "C:\\_gryn\\user0005.vst", kListModeQuality},
                           {"save", kSection, "C:\\_gryn\\user0005.vst", kListModeQuality},
                           // The per-user copy in the user-settings folder.
                           {"restore", kSection, "C:\\_gryn\\user0005.vsq", kListModeQualityCopy},
                       }));
    EXPECT_EQ(LoadQualityByIndex(context, -1), 0);
}

TEST_F(QualityListTest, PlantedFilesAreNeverRestoredNorWritten) {
    // A name set beforehand shows that a skipped entry does not bring in its name either.
    SetFieldText(context, FindField(context, kUserSetName), u"Before");
    // 1 and 2 are the entries outside the folder, 7 is past the end of the three-entry list.
    for (int n : {1, 2, 7}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(LoadQualityByIndex(context, n), 0);
        EXPECT_EQ(SaveQualityByIndex(context, n), 0);
        EXPECT_EQ(LoadQualityFile(context, n), 0);
    }
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Text(kUserSetName), u"Before");
    EXPECT_EQ(HostBytes(u"C:\\Windows\\evil.vst"), "[x]\r\nkeep=1\r\n");
}

TEST_F(QualityListTest, TheUserMacroChoosesASetOfTheList) {
    struct Case {
        const char* what;
        // In these cases the set's index is the macro number less 32: 32 gives entry 0, 33 entry 1
        // and 34 entry 2.
        std::uint64_t macro;
        std::uint32_t mergeFlags;
        std::vector<ListFileCall> calls;
        std::u16string name;
    } const kCases[] = {
        {"macro 32 restores set 0",
         32,
         0,
         {{"restore", kSection, "C:\\_gryn\\user0005.vst", kMacroRestoreMode}},
         u""},
        {"and names it under merge flag 0x80000",
         32,
         kMergeKeepDisabledValue,
         {{"restore", kSection, "C:\\_gryn\\user0005.vst", kMacroRestoreMode}},
         u"Fine"},
        {"macro 33 names a planted file: skipped, name and all", 33, kMergeKeepDisabledValue, {}, u""},
        {"macro 34 names a server share: skipped", 34, 0, {}, u""},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        // All cases share one context, so the recorded calls and the name are emptied first.
        // Otherwise the "Fine" of the second case would still stand in the third, which expects no
        // name.
        Calls().clear();
        SetFieldText(context, FindField(context, kUserSetName), u"");
        SetItemValue(context, kUseUserMacro, 1);
        SetItemValue(context, kUserPrintMacro, k.macro);
        context->work->mergeFlags = k.mergeFlags;
        ApplyUserMacroSelection(context);
        EXPECT_EQ(Calls(), k.calls);
        EXPECT_EQ(Text(kUserSetName), k.name);
    }
}

} // namespace
