// The stamp module on the test printer: the rule language's "write the stamp file" saves the
// selected stamp when the watermark is on and the stamp is in the list.
#include "settings/store/module_stamps.h"

#include "named_lists_fixture.h"

#include "settings/core/hook_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gryn::test::ListFileCall;
using gryn::test::NamedListTest;
using StampModuleTest = NamedListTest;

constexpr std::uint16_t kSelectWaterMark = 60;
constexpr std::uint16_t kWmId = 118;

TEST_F(StampModuleTest, TheSelectedStampIsSavedOnlyWhenOnAndListed) {
    // A count of 3 lists stamps 0 to 2, so the cases below cover both ends of the list, the first
    // number past it (3) and a number far beyond it (256).
    WriteIni("[us]\r\nStampCount=3\r\n");
    struct Case {
        const char* what;
        std::uint64_t watermark;
        std::uint64_t stamp;
        bool saved;
    } const kCases[] = {
        {"on, stamp 2 of 3", 1, 2, true},
        {"on, stamp 0", 1, 0, true},
        {"on, stamp 3 is not in the list", 1, 3, false},
        {"on, stamp 256 has its own section but is not counted", 1, 256, false},
        {"off", 0, 1, false},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        // Each case compares the whole call log, so a save left from the case before would fail
        // the cases that expect an empty one.
        Calls().clear();
        SetItemOption(context, kSelectWaterMark, k.watermark);
        SetItemOption(context, kWmId, k.stamp);
        // The command answers 1 even when nothing is saved; only the recorded calls tell a save
        // from a skip.
        EXPECT_EQ(SendFeatureCommand(context, kCommandStampWriteFile), 1);
        const std::vector<ListFileCall> expected =
            k.saved ? std::vector<ListFileCall>{{"save", "Stamp" + std::to_string(k.stamp) + "us",
                                                 "C:\\_gryn\\PRNDV170.ini", kListModeStamp}}
                    : std::vector<ListFileCall>{};
        EXPECT_EQ(Calls(), expected);
        // A stamp that is not listed stays selected as it was set: 3 and 256 are neither clamped
        // nor reset.
        EXPECT_EQ(Option(kWmId), k.stamp);
    }
    EXPECT_EQ(StampCount(context), 3) << "saving a listed stamp keeps the count";
    // Command 326 lies just below the module's own 327 and is answered with 0, as is a null
    // context.
    EXPECT_EQ(RunStampCommand(context, 326, nullptr), 0);
    EXPECT_EQ(RunStampCommand(nullptr, kCommandStampWriteFile, nullptr), 0);
}

} // namespace
