// The computed rule fields as the example model's rules use them: every field is a question that
// leaves the settings as it found them, and the finisher's paper fields decide whether stapling
// and punching are offered.
#include "computed_test_support.h"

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
        const SettingsPicture before = SettingsPicture::Of(context_);
        for (std::uint16_t field = kFirstComputedField; field <= kLastComputedField; ++field) {
            Computed(field);
            const std::string difference = SettingsPicture::Of(context_).DifferenceFrom(before);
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

} // namespace
