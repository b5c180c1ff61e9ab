// The computed rule fields as the example model's rules use them: every field is a question that
// leaves the settings as it found them, and the finisher's paper fields decide whether stapling
// and punching are offered.
#include "computed_fixture.h"

#include "settings/model/rule_eval.h"

namespace {

using namespace gryn::test;
using namespace fid;
using namespace code;

constexpr std::uint16_t kFields = 6;
constexpr std::uint16_t kPaperLength = 9;
constexpr std::uint16_t kPaperWidth = 10;

TEST_F(ComputedFieldsTest, EveryComputedFieldLeavesTheSettingsAsItFoundThem) {
    const FieldValues states[] = {
        // The defaults of a new context.
        {},
        // Finisher on A3 with staple and punch, landscape, 1200 dpi zoomed past the page limit,
        // with the geometry fields still those of the defaults.
        {{kOptFin2000, 1},
         {kPaperSize, kA3},
         {kOrientation, 2},
         {kFuncStaple, 1},
         {kStapleType, 65},
         {kFuncPunch, 1},
         {kPunchType, 1},
         {kPrintQuality, 1200},
         {kDstResolutionW, 1200},
         {kLoadShare, 16},
         {kFuncScale, 1},
         {kScaleType, 1},
         {kScaleH, 200},
         {kDefaultSource, kBinTray1},
         {kTray1Paper, kA3}},
        // The resolution locked at 600 dpi while 1200 dpi is chosen.
        {{kPrintQuality, 1200},
         {kDstResolutionW, 1200},
         {kLockBitResolution, 1},
         {kLockDstResolutionBoth, 3}},
        // Machine 144 with paper classes, a cover from the bypass and a custom paper from the
        // public members.
        {{kMachineId, 144},
         {kFuncCover, 1},
         {kCoverInputTray, kBinManual},
         {kOptManual, 1},
         {kManualPaper, 256},
         {kPaperSize, 256},
         {kPaperLength, 6000},
         {kPaperWidth, 2500},
         {kFields, 0x0E},
         {kPrintQuality, 1200},
         {kOptFinMF, 1}},
    };
    for (const FieldValues& state : states) {
        Reset(state);
        ClearChangeMarks(context_);
        const SettingsState before = CaptureSettingsState(context_);
        for (std::uint16_t field = kFirstComputedField; field <= kLastComputedField; ++field) {
            Computed(field);
            const std::string difference =
                DescribeStateChange(context_, before, CaptureSettingsState(context_));
            ASSERT_EQ(difference, "") << "field " << field;
        }
    }
}

class ExampleStaplingTest : public ComputedFieldsTest {
  protected:
    // The rules of the staple and punch switches as the user-interface sees them.
    int StapleDisabled() { return IsOptionDisabled(LookupFieldNode(kFuncStaple, context_), 0, context_); }
    int PunchDisabled() { return IsOptionDisabled(LookupFieldNode(kFuncPunch, context_), 0, context_); }
};

TEST_F(ExampleStaplingTest, FinisherAndAPaperItTakesAllowStapling) {
    struct {
        const char* what;
        FieldValues settings;
        int stapleDisabled;
        int punchDisabled;
    } const cases[] = {
        {"finisher on A4", {{kOptFin2000, 1}}, 0, 0},
        {"finisher on A3", {{kOptFin2000, 1}, {kPaperSize, kA3}}, 0, 0},
        {"no finisher", {{kOptFin2000, 0}}, 1, 1},
        {"finisher on A6, which it does not take", {{kOptFin2000, 1}, {kPaperSize, kA6}}, 1, 1},
        {"finisher on A5: punched, not stapled", {{kOptFin2000, 1}, {kPaperSize, kA5}}, 1, 0},
        {"finisher without its punch unit", {{kOptFin2000, 1}, {kOptFin2000NoPunch, 1}}, 0, 1},
        {"finisher on A4 printed on A6", {{kOptFin2000, 1}, {kOutPaperSize, kA6}}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(With({{kPaperSize, kA4}, {kOutPaperSize, kSameAsInput}}, c.settings));
        EXPECT_EQ(StapleDisabled(), c.stapleDisabled);
        EXPECT_EQ(PunchDisabled(), c.punchDisabled);
    }
}

TEST_F(ExampleStaplingTest, StapleAndPunchPositionsAndCoversWarnAsTheTraysFeed) {
    // Tray 1 holds A4 fed landscape (orientation bit 1) on the example model: on a portrait sheet
    // a staple or punch on the right or left edge is served, one on the top edge is not.
    auto alertOf = [&](std::uint16_t field) {
        return FirstMatchingRule(LookupFieldNode(field, context_), context_);
    };
    struct {
        const char* what;
        FieldValues settings;
        std::uint16_t field;
        bool warns;
    } const cases[] = {
        {"staple on the right edge", {{kFuncStaple, 1}, {kStapleType, 66}}, kFuncStaple, false},
        {"staple on the top edge", {{kFuncStaple, 1}, {kStapleType, 65}}, kFuncStaple, true},
        {"staple on the top edge of a landscape sheet",
         {{kFuncStaple, 1}, {kStapleType, 65}, {kOrientation, 2}},
         kFuncStaple,
         false},
        {"punch on the left edge", {{kFuncPunch, 1}, {kPunchType, 3}}, kFuncPunch, false},
        {"punch on the top edge", {{kFuncPunch, 1}, {kPunchType, 1}}, kFuncPunch, true},
        {"covers from tray 1 for a body from tray 1",
         {{kFuncCover, 1}, {kCoverInputTray, kBinTray1}},
         kFuncCover,
         false},
        {"covers from tray 1 for a body from tray 2",
         {{kFuncCover, 1}, {kCoverInputTray, kBinTray1}, {kDefaultSource, kBinTray2}, {kPaperSize, kA3}},
         kFuncCover,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(With({{kOptFin2000, 1},
                    {kPaperSize, kA4},
                    {kOutPaperSize, kSameAsInput},
                    {kDefaultSource, kBinTray1},
                    {kOrientation, 1}},
                   c.settings));
        EXPECT_EQ(alertOf(c.field) != 0, c.warns);
    }
}

} // namespace
