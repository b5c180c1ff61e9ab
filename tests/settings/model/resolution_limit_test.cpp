// The page-size limit of resolutions above 600 dpi on the example model: the page tests, the
// resolution to force, the administrator's resolution lock, and field 835 as a question that
// leaves the settings as it found them.
#include "computed_fixture.h"

#include "settings/model/resolution_limit.h"
#include "settings/model/rule_eval.h"
#include "names/field_dictionary.h"

namespace {

using namespace gryn::test;
using namespace code;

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
         {{FieldId::vdmDstPaperWidthDot, 20000}, {FieldId::vdmDstPaperLengthDot, 30708}},
         IsDstPaperWithinLimit,
         1},
        {"destination one dot longer",
         {{FieldId::vdmDstPaperWidthDot, 20000}, {FieldId::vdmDstPaperLengthDot, 30709}},
         IsDstPaperWithinLimit,
         0},
        {"destination one dot wider",
         {{FieldId::vdmDstPaperWidthDot, 30709}, {FieldId::vdmDstPaperLengthDot, 20000}},
         IsDstPaperWithinLimit,
         0},
        {"destination at the wide limit",
         {{FieldId::vdmDstPaperWidthDot, 32124}, {FieldId::vdmDstPaperLengthDot, 20000}},
         IsDstPaperWithinWideLimit,
         1},
        {"destination past the wide limit",
         {{FieldId::vdmDstPaperWidthDot, 32125}, {FieldId::vdmDstPaperLengthDot, 20000}},
         IsDstPaperWithinWideLimit,
         0},
        {"source at the wide limit",
         {{FieldId::vdmSrcPaperWidthDot, 20000}, {FieldId::vdmSrcPaperLengthDot, 32124}},
         IsSrcPaperWithinWideLimit,
         1},
        {"source past the wide limit",
         {{FieldId::vdmSrcPaperWidthDot, 20000}, {FieldId::vdmSrcPaperLengthDot, 32125}},
         IsSrcPaperWithinWideLimit,
         0},
        {"poster 1 doubles the narrower side",
         {{FieldId::vdmSrcPaperWidthDot, 10000},
          {FieldId::vdmSrcPaperLengthDot, 20000},
          {FieldId::vdmFuncSelectNup, 1},
          {FieldId::vdmNUPPOSTKind, 9},
          {FieldId::vdmNUPType, 0x8001}},
         IsScaledPaperWithinLimit,
         1},
        {"poster 2 doubles both",
         {{FieldId::vdmSrcPaperWidthDot, 10000},
          {FieldId::vdmSrcPaperLengthDot, 20000},
          {FieldId::vdmFuncSelectNup, 1},
          {FieldId::vdmNUPPOSTKind, 9},
          {FieldId::vdmNUPType, 0x8002}},
         IsScaledPaperWithinLimit,
         0},
        {"poster kind without N-up on",
         {{FieldId::vdmSrcPaperWidthDot, 10000},
          {FieldId::vdmSrcPaperLengthDot, 20000},
          {FieldId::vdmFuncSelectNup, 0},
          {FieldId::vdmNUPPOSTKind, 9},
          {FieldId::vdmNUPType, 0x8002}},
         IsScaledPaperWithinLimit,
         1},
        {"zoom 300 %",
         {{FieldId::vdmSrcPaperWidthDot, 11000},
          {FieldId::vdmSrcPaperLengthDot, 9000},
          {FieldId::vdmFuncSelectScale, 1},
          {FieldId::vdmScaleType, 1},
          {FieldId::vdmScaleH, 300}},
         IsScaledPaperWithinLimit,
         0},
        {"zoom 200 %",
         {{FieldId::vdmSrcPaperWidthDot, 11000},
          {FieldId::vdmSrcPaperLengthDot, 9000},
          {FieldId::vdmFuncSelectScale, 1},
          {FieldId::vdmScaleType, 1},
          {FieldId::vdmScaleH, 200}},
         IsScaledPaperWithinLimit,
         1},
        {"independent scales, 400 % vertically",
         {{FieldId::vdmSrcPaperWidthDot, 11000},
          {FieldId::vdmSrcPaperLengthDot, 9000},
          {FieldId::vdmFuncSelectScale, 1},
          {FieldId::vdmScaleType, 3},
          {FieldId::vdmScaleH, 100},
          {FieldId::vdmScaleV, 400}},
         IsScaledPaperWithinLimit,
         0},
        {"fit to paper is not a zoom",
         {{FieldId::vdmSrcPaperWidthDot, 11000},
          {FieldId::vdmSrcPaperLengthDot, 9000},
          {FieldId::vdmFuncSelectScale, 1},
          {FieldId::vdmScaleType, 2},
          {FieldId::vdmScaleH, 300}},
         IsScaledPaperWithinLimit,
         1},
        {"zoom whose product passes 32 bits",
         {{FieldId::vdmSrcPaperWidthDot, 0x40000000},
          {FieldId::vdmSrcPaperLengthDot, 9000},
          {FieldId::vdmFuncSelectScale, 1},
          {FieldId::vdmScaleType, 1},
          {FieldId::vdmScaleH, 400}},
         IsScaledPaperWithinLimit,
         0},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reset({{FieldId::vdmFuncSelectScale, 0}, {FieldId::vdmFuncSelectNup, 0}});
        Apply(c.settings);
        EXPECT_EQ(c.test(context_), c.expected);
    }
}

// A3 at 1200 dpi on tray 1.
FieldValues A3At1200(std::uint64_t loadShare) {
    return {{FieldId::dmPaperSize, kA3},        {FieldId::vdmOutPaperSize, kSameAsInput},
            {FieldId::dmPrintQuality, 1200},    {FieldId::vdmDstResolutionW, 1200},
            {FieldId::vdmLoadShare, loadShare}, {FieldId::vdmFuncSelectScale, 0},
            {FieldId::vdmFuncSelectNup, 0}};
}
// The same zoomed to 200 %: 28062 x 39686 dots, past the limit of the load-share modes 16-18.
FieldValues ZoomedA3At1200(std::uint64_t loadShare) {
    return With(A3At1200(loadShare),
                {{FieldId::vdmFuncSelectScale, 1}, {FieldId::vdmScaleType, 1}, {FieldId::vdmScaleH, 200}});
}

struct ForceCase {
    const char* what;
    FieldValues settings;
    std::uint16_t printQuality;  // PrintQualityForPageSize
    std::uint16_t dstResolution; // DstResolutionForPageSize
};

TEST_F(ComputedFieldsTest, ResolutionToForce) {
    const ForceCase cases[] = {
        {"600 dpi is never tested",
         With(ZoomedA3At1200(16), {{FieldId::dmPrintQuality, 600}, {FieldId::vdmDstResolutionW, 600}}), 0, 0},
        {"A3 at 1200 dpi, load share 0", A3At1200(0), 0, 0},
        {"A3 at 1200 dpi, load share 16", A3At1200(16), 0, 0},
        {"zoomed A3 at 1200 dpi, load share 16", ZoomedA3At1200(16), 600, 600},
        {"zoomed A3 at 1200 dpi, load share 2 tests the plain page", ZoomedA3At1200(2), 0, 0},
        {"a custom paper of 700 mm from the public members at 1200 dpi",
         With(A3At1200(0), {{FieldId::dmPaperSize, kCustomPaper},
                            {FieldId::dmPaperLength, 7000},
                            {FieldId::dmPaperWidth, 3000},
                            {FieldId::dmFields, 0x0E}}),
         600, 0},
        {"locked at 600 dpi",
         With(ZoomedA3At1200(16), {{FieldId::vdmLock000InfoBitResolution, 1},
                                   {FieldId::vdmLockDstResolutionBoth, kResolutionCode600}}),
         0, 0},
        {"locked at 1200 dpi",
         With(ZoomedA3At1200(16), {{FieldId::vdmLock000InfoBitResolution, 1},
                                   {FieldId::vdmLockDstResolutionBoth, kResolutionCode1200}}),
         600, 600},
        {"locked at 1200 dpi from 300 dpi: equality forces, at-most does not",
         With(ZoomedA3At1200(16), {{FieldId::dmPrintQuality, 300},
                                   {FieldId::vdmDstResolutionW, 300},
                                   {FieldId::vdmLock000InfoBitResolution, 1},
                                   {FieldId::vdmLockDstResolutionBoth, kResolutionCode1200}}),
         600, 0},
        {"a lock without a known resolution is no lock",
         With(ZoomedA3At1200(16),
              {{FieldId::vdmLock000InfoBitResolution, 1}, {FieldId::vdmLockDstResolutionBoth, 0}}),
         600, 600},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(c.settings);
        EXPECT_EQ(DstResolutionForPageSize(context_), c.dstResolution);
        EXPECT_EQ(Computed(FieldId::wdmResolutionOverCheck), c.dstResolution == 0 ? 1 : 0);
        Reset(c.settings);
        EXPECT_EQ(PrintQualityForPageSize(context_), c.printQuality);
    }
}

TEST_F(ComputedFieldsTest, PrintQualityForPageSizeAppliesTheLockForItsCallers) {
    // The devmode merge and the recomputation write the answer and keep the recomputed fields:
    // the locked resolution and the page at that resolution stay.
    Reset(With(ZoomedA3At1200(16), {{FieldId::vdmLock000InfoBitResolution, 1},
                                    {FieldId::vdmLockDstResolutionBoth, kResolutionCode600}}));
    EXPECT_EQ(PrintQualityForPageSize(context_), 0);
    EXPECT_EQ(static_cast<std::int16_t>(Value(FieldId::dmPrintQuality)), 600);
    EXPECT_EQ(Value(FieldId::vdmDstResolutionW), 600u);
    EXPECT_EQ(Value(FieldId::vdmSrcPaperLengthDot), 9921u); // A3 at 600 dpi
    // A lock whose resolution code is unknown writes nothing.
    Reset(With(ZoomedA3At1200(16),
               {{FieldId::vdmLock000InfoBitResolution, 1}, {FieldId::vdmLockDstResolutionBoth, 0}}));
    PrintQualityForPageSize(context_);
    EXPECT_EQ(static_cast<std::int16_t>(Value(FieldId::dmPrintQuality)), 1200);
}

TEST_F(ComputedFieldsTest, ResolutionCheckIsAQuestion) {
    // Field 835 tries the resolution and the page on the settings and puts them back: with a lock
    // in force, on a page past the limit and on stale geometry alike.
    const FieldValues states[] = {
        ZoomedA3At1200(16),
        With(ZoomedA3At1200(16), {{FieldId::vdmLock000InfoBitResolution, 1},
                                  {FieldId::vdmLockDstResolutionBoth, kResolutionCode600}}),
        With(A3At1200(0), {{FieldId::dmPaperSize, kCustomPaper},
                           {FieldId::dmPaperLength, 7000},
                           {FieldId::dmPaperWidth, 3000},
                           {FieldId::dmFields, 0x0E}}),
    };
    for (const FieldValues& state : states) {
        Reset(state);
        ClearChangeMarks(context_);
        const SettingsState before = CaptureSettingsState(context_);
        Computed(FieldId::wdmResolutionOverCheck);
        DstResolutionForPageSize(context_);
        EXPECT_EQ(DescribeStateChange(context_, before, CaptureSettingsState(context_)), "");
    }
}

TEST_F(ComputedFieldsTest, ResolutionAlertOfTheExampleModel) {
    // The model warns about 1200 dpi when the page is too large for it, and only then.
    const UiEntry* node = LookupFieldNode(FieldId::dmPrintQuality, context_);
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
