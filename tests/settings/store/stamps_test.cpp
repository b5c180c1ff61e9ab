// The stamp list: the count in the language section, stamps saved and loaded as sections of the
// settings INI, and the stamp a merge selects.
#include "settings/store/named_lists.h"

#include "named_lists_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gryn::test::ListFileCall;
using gryn::test::NamedListTest;
using StampsTest = NamedListTest;

constexpr std::uint16_t kSelectWaterMark = 60;
constexpr std::uint16_t kWmKind = 117;
constexpr std::uint16_t kWmId = 118;
const std::string kIni = "C:\\_gryn\\PRNDV170.ini";

// The file call expected for stamp n: its section is the number between "Stamp" and the language,
// so 5 gives "Stamp5us".
ListFileCall StampCall(const char* op, int n) {
    return {op, "Stamp" + std::to_string(n) + "us", kIni, kListModeStamp};
}

TEST_F(StampsTest, SavingAStampPastTheCountRaisesIt) {
    WriteIni("[us]\r\nStampCount=2\r\n");
    // Rows share one context, so each starts from the count the row before left. Stamps number
    // from 0, so saving 5 over a count of 2 gives 6. Saving 1 lies below the count and changes
    // nothing, while 6 equals it and gives 7.
    struct Case {
        int stamp;
        int count; // afterwards
    } const kCases[] = {{5, 6}, {kStampOwnSection, 6}, {1, 6}, {6, 7}};
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.stamp);
        Calls().clear();
        EXPECT_EQ(SaveStamp(context, k.stamp), 1);
        EXPECT_EQ(StampCount(context), k.count);
        EXPECT_EQ(Option(kWmId), static_cast<std::uint64_t>(k.stamp));
        EXPECT_EQ(Calls(), std::vector<ListFileCall>{StampCall("save", k.stamp)});
        EXPECT_EQ(std::u16string(context->work->printerName), u"GRYN Test Printer");
    }
    // Negative numbers are refused with 0, and the count stays at the 7 of the last row.
    EXPECT_EQ(SaveStamp(context, -1), 0);
    EXPECT_EQ(SetStampCount(context, -3), 0);
    EXPECT_EQ(StampCount(context), 7);
}

TEST_F(StampsTest, ALoadedStampBecomesTheSelectedOne) {
    // No count is stored here, yet stamp 3 loads: loading is not bounded by the count.
    EXPECT_EQ(StampCount(context), 0);
    EXPECT_EQ(LoadStamp(context, 3), 1);
    EXPECT_EQ(Option(kWmId), 3u);
    EXPECT_EQ(LoadStamp(context, -1), 0);
    // The list is not cleared between the two loads, so a single entry shows that the refused -1
    // made no file call.
    EXPECT_EQ(Calls(), std::vector<ListFileCall>{StampCall("restore", 3)});
}

TEST_F(StampsTest, AMergeSelectsTheStampOnlyWithTheWatermarkOnAndAKnownKind) {
    struct Case {
        const char* what;
        std::uint64_t watermark;
        std::uint64_t kind;
        // Also the number of file calls expected: a selected stamp makes one, a refused one none.
        int answer;
    } const kCases[] = {
        {"on with a text stamp", 1, 1, 1},
        {"on with kind 128", 1, 128, 1},
        {"on with an unknown kind", 1, 4, 0},
        {"off", 0, 1, 0},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        Calls().clear();
        SetItemOption(context, kSelectWaterMark, k.watermark);
        SetItemOption(context, kWmKind, k.kind);
        SetItemOption(context, kWmId, 2);
        EXPECT_EQ(SelectStampIfValid(context), k.answer);
        EXPECT_EQ(Calls().size(), static_cast<std::size_t>(k.answer));
        // The merge reaches it through the core's seam.
        Calls().clear();
        GetCoreSeams().selectStampIfValid(context);
        EXPECT_EQ(Calls().size(), static_cast<std::size_t>(k.answer));
    }
}

} // namespace
