// The page-size limit of resolutions above 600 dpi on the example model: the page tests, the
// resolution to force, the administrator's resolution lock, and field 835 as a question that
// leaves the settings as it found them.
#include "computed_fixture.h"

#include "settings/model/resolution_limit.h"
#include "settings/model/rule_eval.h"

namespace {

using namespace gryn::test;
using namespace fid;
using namespace code;

constexpr std::uint16_t kFields = 6;
constexpr std::uint16_t kPaperLength = 9;
constexpr std::uint16_t kPaperWidth = 10;
constexpr std::uint64_t kCustomPaper = 256;
constexpr std::uint64_t kResolutionCode600 = 3;
constexpr std::uint64_t kResolutionCode1200 = 4;

struct PageCase {
    const char* what;
    FieldValues settings;
    int (*test)(SettingsContext*);
    int expected;
};

TEST_F(ComputedFieldsTest, PageTests) {
    const PageCase cases[] = {
        {"destination at the limit",
         {{kDstWidthDot, 20000}, {kDstLengthDot, 30708}},
         IsDstPaperWithinLimit,
         1},
        {"destination one dot longer",
         {{kDstWidthDot, 20000}, {kDstLengthDot, 30709}},
         IsDstPaperWithinLimit,
         0},
        {"destination one dot wider",
         {{kDstWidthDot, 30709}, {kDstLengthDot, 20000}},
         IsDstPaperWithinLimit,
         0},
        {"destination at the wide limit",
         {{kDstWidthDot, 32124}, {kDstLengthDot, 20000}},
         IsDstPaperWithinWideLimit,
         1},
        {"destination past the wide limit",
         {{kDstWidthDot, 32125}, {kDstLengthDot, 20000}},
         IsDstPaperWithinWideLimit,
         0},
        {"source at the wide limit",
         {{kSrcWidthDot, 20000}, {kSrcLengthDot, 32124}},
         IsSrcPaperWithinWideLimit,
         1},
        {"source past the wide limit",
         {{kSrcWidthDot, 20000}, {kSrcLengthDot, 32125}},
         IsSrcPaperWithinWideLimit,
         0},
        {"poster 1 doubles the narrower side",
         {{kSrcWidthDot, 10000},
          {kSrcLengthDot, 20000},
          {kFuncNup, 1},
          {kNupPostKind, 9},
          {kNupType, 0x8001}},
         IsScaledPaperWithinLimit,
         1},
        {"poster 2 doubles both",
         {{kSrcWidthDot, 10000},
          {kSrcLengthDot, 20000},
          {kFuncNup, 1},
          {kNupPostKind, 9},
          {kNupType, 0x8002}},
         IsScaledPaperWithinLimit,
         0},
        {"poster kind without N-up on",
         {{kSrcWidthDot, 10000},
          {kSrcLengthDot, 20000},
          {kFuncNup, 0},
          {kNupPostKind, 9},
          {kNupType, 0x8002}},
         IsScaledPaperWithinLimit,
         1},
        {"zoom 300 %",
         {{kSrcWidthDot, 11000}, {kSrcLengthDot, 9000}, {kFuncScale, 1}, {kScaleType, 1}, {kScaleH, 300}},
         IsScaledPaperWithinLimit,
         0},
        {"zoom 200 %",
         {{kSrcWidthDot, 11000}, {kSrcLengthDot, 9000}, {kFuncScale, 1}, {kScaleType, 1}, {kScaleH, 200}},
         IsScaledPaperWithinLimit,
         1},
        {"independent scales, 400 % vertically",
         {{kSrcWidthDot, 11000},
          {kSrcLengthDot, 9000},
          {kFuncScale, 1},
          {kScaleType, 3},
          {kScaleH, 100},
          {kScaleV, 400}},
         IsScaledPaperWithinLimit,
         0},
        {"fit to paper is not a zoom",
         {{kSrcWidthDot, 11000}, {kSrcLengthDot, 9000}, {kFuncScale, 1}, {kScaleType, 2}, {kScaleH, 300}},
         IsScaledPaperWithinLimit,
         1},
        {"zoom whose product passes 32 bits",
         {{kSrcWidthDot, 0x40000000},
          {kSrcLengthDot, 9000},
          {kFuncScale, 1},
          {kScaleType, 1},
          {kScaleH, 400}},
         IsScaledPaperWithinLimit,
         0},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reset({{kFuncScale, 0}, {kFuncNup, 0}});
        Apply(c.settings);
        EXPECT_EQ(c.test(context_), c.expected);
    }
}

// A3 at 1200 dpi on tray 1.
FieldValues A3At1200(std::uint64_t loadShare) {
    return {{kPaperSize, kA3},
            {kOutPaperSize, kSameAsInput},
            {kPrintQuality, 1200},
            {kDstResolutionW, 1200},
            {kLoadShare, loadShare},
            {kFuncScale, 0},
            {kFuncNup, 0}};
}
// The same zoomed to 200 %: 28062 x 39686 dots, past the limit of the load-share modes 16-18.
FieldValues ZoomedA3At1200(std::uint64_t loadShare) {
    return With(A3At1200(loadShare), {{kFuncScale, 1}, {kScaleType, 1}, {kScaleH, 200}});
}

struct ForceCase {
    const char* what;
    FieldValues settings;
    std::uint16_t printQuality;  // PrintQualityForPageSize
    std::uint16_t dstResolution; // DstResolutionForPageSize
};

TEST_F(ComputedFieldsTest, ResolutionToForce) {
    const ForceCase cases[] = {
        {"600 dpi is never tested", With(ZoomedA3At1200(16), {{kPrintQuality, 600}, {kDstResolutionW, 600}}),
         0, 0},
        {"A3 at 1200 dpi, load share 0", A3At1200(0), 0, 0},
        {"A3 at 1200 dpi, load share 16", A3At1200(16), 0, 0},
        {"zoomed A3 at 1200 dpi, load share 16", ZoomedA3At1200(16), 600, 600},
        {"zoomed A3 at 1200 dpi, load share 2 tests the plain page", ZoomedA3At1200(2), 0, 0},
        {"a custom paper of 700 mm from the public members at 1200 dpi",
         With(A3At1200(0),
              {{kPaperSize, kCustomPaper}, {kPaperLength, 7000}, {kPaperWidth, 3000}, {kFields, 0x0E}}),
         600, 0},
        {"locked at 600 dpi",
         With(ZoomedA3At1200(16), {{kLockBitResolution, 1}, {kLockDstResolutionBoth, kResolutionCode600}}), 0,
         0},
        {"locked at 1200 dpi",
         With(ZoomedA3At1200(16), {{kLockBitResolution, 1}, {kLockDstResolutionBoth, kResolutionCode1200}}),
         600, 600},
        {"locked at 1200 dpi from 300 dpi: equality forces, at-most does not",
         With(ZoomedA3At1200(16), {{kPrintQuality, 300},
                                   {kDstResolutionW, 300},
                                   {kLockBitResolution, 1},
                                   {kLockDstResolutionBoth, kResolutionCode1200}}),
         600, 0},
        {"a lock without a known resolution is no lock",
         With(ZoomedA3At1200(16), {{kLockBitResolution, 1}, {kLockDstResolutionBoth, 0}}), 600, 600},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(c.settings);
        EXPECT_EQ(DstResolutionForPageSize(context_), c.dstResolution);
        EXPECT_EQ(Computed(kFieldResolutionOverCheck), c.dstResolution == 0 ? 1 : 0);
        Reset(c.settings);
        EXPECT_EQ(PrintQualityForPageSize(context_), c.printQuality);
    }
}

TEST_F(ComputedFieldsTest, PrintQualityForPageSizeAppliesTheLockForItsCallers) {
    // The devmode merge and the recomputation write the answer and keep the recomputed fields:
    // the locked resolution and the page at that resolution stay.
    Reset(With(ZoomedA3At1200(16), {{kLockBitResolution, 1}, {kLockDstResolutionBoth, kResolutionCode600}}));
    EXPECT_EQ(PrintQualityForPageSize(context_), 0);
    EXPECT_EQ(static_cast<std::int16_t>(Value(kPrintQuality)), 600);
    EXPECT_EQ(Value(kDstResolutionW), 600u);
    EXPECT_EQ(Value(kSrcLengthDot), 9921u); // A3 at 600 dpi
    // A lock whose resolution code is unknown writes nothing.
    Reset(With(ZoomedA3At1200(16), {{kLockBitResolution, 1}, {kLockDstResolutionBoth, 0}}));
    PrintQualityForPageSize(context_);
    EXPECT_EQ(static_cast<std::int16_t>(Value(kPrintQuality)), 1200);
}

TEST_F(ComputedFieldsTest, ResolutionCheckIsAQuestion) {
    // Field 835 tries the resolution and the page on the settings and puts them back: with a lock
    // in force, on a page past the limit and on stale geometry alike.
    const FieldValues states[] = {
        ZoomedA3At1200(16),
        With(ZoomedA3At1200(16), {{kLockBitResolution, 1}, {kLockDstResolutionBoth, kResolutionCode600}}),
        With(A3At1200(0),
             {{kPaperSize, kCustomPaper}, {kPaperLength, 7000}, {kPaperWidth, 3000}, {kFields, 0x0E}}),
    };
    for (const FieldValues& state : states) {
        Reset(state);
        ClearChangeMarks(context_);
        const SettingsState before = CaptureSettingsState(context_);
        Computed(kFieldResolutionOverCheck);
        DstResolutionForPageSize(context_);
        EXPECT_EQ(DescribeStateChange(context_, before, CaptureSettingsState(context_)), "");
    }
}

TEST_F(ComputedFieldsTest, ResolutionAlertOfTheExampleModel) {
    // The model warns about 1200 dpi when the page is too large for it, and only then.
    const UiEntry* node = LookupFieldNode(kPrintQuality, context_);
    ASSERT_NE(node, nullptr);
    Reset(ZoomedA3At1200(16));
    ClearChangeMarks(context_);
    const SettingsState before = CaptureSettingsState(context_);
    EXPECT_NE(FirstMatchingRule(node, context_), 0);
    EXPECT_EQ(DescribeStateChange(context_, before, CaptureSettingsState(context_)), "");
    Reset(A3At1200(16));
    EXPECT_EQ(FirstMatchingRule(node, context_), 0);
}

} // namespace
