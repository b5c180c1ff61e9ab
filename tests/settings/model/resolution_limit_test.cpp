// The page-size limit of resolutions above 600 dpi on the example model: the page tests, the
// resolution to force, the administrator's resolution lock, and field 835 as a question that
// leaves the settings as it found them.
#include "computed_fixture.h"

#include "settings/model/resolution_limit.h"
#include "settings/model/rule_eval.h"
#include "names/field_dictionary.h"

#include <string>
#include <utility>

namespace {

using namespace gryn::test;
using namespace code;

// The Windows value DMPAPER_USER, a paper whose size the caller gives. The cases that use it
// therefore also set dmPaperLength and dmPaperWidth, in tenths of a millimetre, and the dmFields
// bits for size, length and width (0x02 + 0x04 + 0x08 = 0x0E).
constexpr std::uint64_t kCustomPaper = 256;
// Codes stored in vdmLockDstResolutionBoth, not dpi values: code 3 locks to 600 dpi and code 4 to
// 1200 dpi. The cases below use code 0 for a lock that names no known resolution.
constexpr std::uint64_t kResolutionCode600 = 3;
constexpr std::uint64_t kResolutionCode1200 = 4;

// One row of the PageTests table. The predicate is part of the row, so that four page tests with
// the same signature can share one loop.
struct PageCase {
    const char* what;
    // Applied over the loop's reset, which switches scaling and N-up off; a row that needs either
    // must switch it on itself.
    FieldValues settings;
    int (*test)(SettingsContext*);
    int expected;
};

// The two limits are inclusive: a side of 30708 dots passes and 30709 fails, and for the wide
// limit 32124 passes and 32125 fails. For the destination, either the width or the length alone is
// enough to fail the page.
TEST_F(ComputedFieldsTest, PageTests) {
    // The scaled rows give page sizes before enlargement. Poster 1 turns 10000 x 20000 into 20000
    // x 20000, which fits, while poster 2 makes it 20000 x 40000, which does not. A zoom of 300 %
    // takes the width of 11000 to 33000 and 200 % takes it to 22000; 400 % vertically takes the
    // length of 9000 to 36000. In the last row 0x40000000 times 400 is 100 times 2^32, whose low
    // 32 bits are all zero, so the product has to be formed in a wider type.
    const PageCase cases[] = {
        {"destination at the limit",
         {{FieldNumber(FieldId::vdmDstPaperWidthDot), 20000},
          {FieldNumber(FieldId::vdmDstPaperLengthDot), 30708}},
         IsDstPaperWithinLimit,
         1},
        {"destination one dot longer",
         {{FieldNumber(FieldId::vdmDstPaperWidthDot), 20000},
          {FieldNumber(FieldId::vdmDstPaperLengthDot), 30709}},
         IsDstPaperWithinLimit,
         0},
        {"destination one dot wider",
         {{FieldNumber(FieldId::vdmDstPaperWidthDot), 30709},
          {FieldNumber(FieldId::vdmDstPaperLengthDot), 20000}},
         IsDstPaperWithinLimit,
         0},
        {"destination at the wide limit",
         {{FieldNumber(FieldId::vdmDstPaperWidthDot), 32124},
          {FieldNumber(FieldId::vdmDstPaperLengthDot), 20000}},
         IsDstPaperWithinWideLimit,
         1},
        {"destination past the wide limit",
         {{FieldNumber(FieldId::vdmDstPaperWidthDot), 32125},
          {FieldNumber(FieldId::vdmDstPaperLengthDot), 20000}},
         IsDstPaperWithinWideLimit,
         0},
        {"source at the wide limit",
         {{FieldNumber(FieldId::vdmSrcPaperWidthDot), 20000},
          {FieldNumber(FieldId::vdmSrcPaperLengthDot), 32124}},
         IsSrcPaperWithinWideLimit,
         1},
        {"source past the wide limit",
         {{FieldNumber(FieldId::vdmSrcPaperWidthDot), 20000},
          {FieldNumber(FieldId::vdmSrcPaperLengthDot), 32125}},
         IsSrcPaperWithinWideLimit,
         0},
        {"poster 1 doubles the narrower side",
         {{FieldNumber(FieldId::vdmSrcPaperWidthDot), 10000},
          {FieldNumber(FieldId::vdmSrcPaperLengthDot), 20000},
          {FieldNumber(FieldId::vdmFuncSelectNup), 1},
          {FieldNumber(FieldId::vdmNUPPOSTKind), 9},
          {FieldNumber(FieldId::vdmNUPType), 0x8001}},
         IsScaledPaperWithinLimit,
         1},
        {"poster 2 doubles both",
         {{FieldNumber(FieldId::vdmSrcPaperWidthDot), 10000},
          {FieldNumber(FieldId::vdmSrcPaperLengthDot), 20000},
          {FieldNumber(FieldId::vdmFuncSelectNup), 1},
          {FieldNumber(FieldId::vdmNUPPOSTKind), 9},
          {FieldNumber(FieldId::vdmNUPType), 0x8002}},
         IsScaledPaperWithinLimit,
         0},
        {"poster kind without N-up on",
         {{FieldNumber(FieldId::vdmSrcPaperWidthDot), 10000},
          {FieldNumber(FieldId::vdmSrcPaperLengthDot), 20000},
          {FieldNumber(FieldId::vdmFuncSelectNup), 0},
          {FieldNumber(FieldId::vdmNUPPOSTKind), 9},
          {FieldNumber(FieldId::vdmNUPType), 0x8002}},
         IsScaledPaperWithinLimit,
         1},
        {"zoom 300 %",
         {{FieldNumber(FieldId::vdmSrcPaperWidthDot), 11000},
          {FieldNumber(FieldId::vdmSrcPaperLengthDot), 9000},
          {FieldNumber(FieldId::vdmFuncSelectScale), 1},
          {FieldNumber(FieldId::vdmScaleType), 1},
          {FieldNumber(FieldId::vdmScaleH), 300}},
         IsScaledPaperWithinLimit,
         0},
        {"zoom 200 %",
         {{FieldNumber(FieldId::vdmSrcPaperWidthDot), 11000},
          {FieldNumber(FieldId::vdmSrcPaperLengthDot), 9000},
          {FieldNumber(FieldId::vdmFuncSelectScale), 1},
          {FieldNumber(FieldId::vdmScaleType), 1},
          {FieldNumber(FieldId::vdmScaleH), 200}},
         IsScaledPaperWithinLimit,
         1},
        {"independent scales, 400 % vertically",
         {{FieldNumber(FieldId::vdmSrcPaperWidthDot), 11000},
          {FieldNumber(FieldId::vdmSrcPaperLengthDot), 9000},
          {FieldNumber(FieldId::vdmFuncSelectScale), 1},
          {FieldNumber(FieldId::vdmScaleType), 3},
          {FieldNumber(FieldId::vdmScaleH), 100},
          {FieldNumber(FieldId::vdmScaleV), 400}},
         IsScaledPaperWithinLimit,
         0},
        {"fit to paper is not a zoom",
         {{FieldNumber(FieldId::vdmSrcPaperWidthDot), 11000},
          {FieldNumber(FieldId::vdmSrcPaperLengthDot), 9000},
          {FieldNumber(FieldId::vdmFuncSelectScale), 1},
          {FieldNumber(FieldId::vdmScaleType), 2},
          {FieldNumber(FieldId::vdmScaleH), 300}},
         IsScaledPaperWithinLimit,
         1},
        {"zoom whose product passes 32 bits",
         {{FieldNumber(FieldId::vdmSrcPaperWidthDot), 0x40000000},
          {FieldNumber(FieldId::vdmSrcPaperLengthDot), 9000},
          {FieldNumber(FieldId::vdmFuncSelectScale), 1},
          {FieldNumber(FieldId::vdmScaleType), 1},
          {FieldNumber(FieldId::vdmScaleH), 400}},
         IsScaledPaperWithinLimit,
         0},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Start each row with scaling and N-up off, so that nothing carries over from the row
        // before. The row's own values must come second, because some of them switch these two
        // fields on again.
        Reset({{FieldNumber(FieldId::vdmFuncSelectScale), 0}, {FieldNumber(FieldId::vdmFuncSelectNup), 0}});
        Apply(c.settings);
        // The predicates return an int, 1 for a page within the limit and 0 for one past it.
        EXPECT_EQ(c.test(context_), c.expected);
    }
}

// A3 at 1200 dpi on tray 1.
FieldValues A3At1200(std::uint64_t loadShare) {
    // Both dmPrintQuality and vdmDstResolutionW are set, because the two functions under test each
    // answer for one of them. Unscaled, the page is 14031 x 19843 dots, well within the limit.
    return {{FieldNumber(FieldId::dmPaperSize), kA3},
            {FieldNumber(FieldId::vdmOutPaperSize), kSameAsInput},
            {FieldNumber(FieldId::dmPrintQuality), 1200},
            {FieldNumber(FieldId::vdmDstResolutionW), 1200},
            {FieldNumber(FieldId::vdmLoadShare), loadShare},
            {FieldNumber(FieldId::vdmFuncSelectScale), 0},
            {FieldNumber(FieldId::vdmFuncSelectNup), 0}};
}
// The same zoomed to 200 %: 28062 x 39686 dots, past the limit of the load-share modes 16-18.
FieldValues ZoomedA3At1200(std::uint64_t loadShare) {
    // Relies on With letting the second list win: A3At1200 has already set vdmFuncSelectScale to
    // 0, and the zoom counts only once that is replaced by 1.
    return With(A3At1200(loadShare), {{FieldNumber(FieldId::vdmFuncSelectScale), 1},
                                      {FieldNumber(FieldId::vdmScaleType), 1},
                                      {FieldNumber(FieldId::vdmScaleH), 200}});
}

// Expected answers are a resolution in dpi to fall back to, or 0 when nothing has to be forced.
// They are two separate members because the functions can differ on the same settings, as the
// custom paper and the lock reached from 300 dpi show.
struct ForceCase {
    const char* what;
    FieldValues settings;
    std::uint16_t printQuality;  // PrintQualityForPageSize
    std::uint16_t dstResolution; // DstResolutionForPageSize
};

// Checks both forcing functions and field 835 on the same settings. A lock is taken into account
// before the page is judged: locked at 600 dpi the zoomed A3 needs no forcing, locked at 1200 dpi
// it does.
TEST_F(ComputedFieldsTest, ResolutionToForce) {
    // The zoomed page is 39686 dots long and fails for load share 16, but with load share 2 the
    // unzoomed 19843 dots are tested and pass. The custom paper is 7000 / 254 * 1200, about 33071
    // dots long, so its print quality is forced to 600. In the row that starts from 300 dpi with a
    // 1200 dpi lock, the print quality follows the lock and is forced, while the destination
    // answer stays 0.
    const ForceCase cases[] = {
        {"600 dpi is never tested",
         With(ZoomedA3At1200(16),
              {{FieldNumber(FieldId::dmPrintQuality), 600}, {FieldNumber(FieldId::vdmDstResolutionW), 600}}),
         0, 0},
        {"A3 at 1200 dpi, load share 0", A3At1200(0), 0, 0},
        {"A3 at 1200 dpi, load share 16", A3At1200(16), 0, 0},
        {"zoomed A3 at 1200 dpi, load share 16", ZoomedA3At1200(16), 600, 600},
        {"zoomed A3 at 1200 dpi, load share 2 tests the plain page", ZoomedA3At1200(2), 0, 0},
        {"a custom paper of 700 mm from the public members at 1200 dpi",
         With(A3At1200(0), {{FieldNumber(FieldId::dmPaperSize), kCustomPaper},
                            {FieldNumber(FieldId::dmPaperLength), 7000},
                            {FieldNumber(FieldId::dmPaperWidth), 3000},
                            {FieldNumber(FieldId::dmFields), 0x0E}}),
         600, 0},
        {"locked at 600 dpi",
         With(ZoomedA3At1200(16), {{FieldNumber(FieldId::vdmLock000InfoBitResolution), 1},
                                   {FieldNumber(FieldId::vdmLockDstResolutionBoth), kResolutionCode600}}),
         0, 0},
        {"locked at 1200 dpi",
         With(ZoomedA3At1200(16), {{FieldNumber(FieldId::vdmLock000InfoBitResolution), 1},
                                   {FieldNumber(FieldId::vdmLockDstResolutionBoth), kResolutionCode1200}}),
         600, 600},
        {"locked at 1200 dpi from 300 dpi: equality forces, at-most does not",
         With(ZoomedA3At1200(16), {{FieldNumber(FieldId::dmPrintQuality), 300},
                                   {FieldNumber(FieldId::vdmDstResolutionW), 300},
                                   {FieldNumber(FieldId::vdmLock000InfoBitResolution), 1},
                                   {FieldNumber(FieldId::vdmLockDstResolutionBoth), kResolutionCode1200}}),
         600, 0},
        {"a lock without a known resolution is no lock",
         With(ZoomedA3At1200(16), {{FieldNumber(FieldId::vdmLock000InfoBitResolution), 1},
                                   {FieldNumber(FieldId::vdmLockDstResolutionBoth), 0}}),
         600, 600},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(c.settings);
        EXPECT_EQ(DstResolutionForPageSize(context_), c.dstResolution);
        // Field 835 is the inverse of the destination answer: 1 means the resolution may stay, 0
        // means it must be lowered. It can be read without another Reset because
        // DstResolutionForPageSize leaves the settings as they were.
        EXPECT_EQ(Computed(FieldNumber(FieldId::wdmResolutionOverCheck)), c.dstResolution == 0 ? 1 : 0);
        // PrintQualityForPageSize gets fresh settings and runs last, since it writes the locked
        // resolution into them and would change what the destination checks see.
        Reset(c.settings);
        EXPECT_EQ(PrintQualityForPageSize(context_), c.printQuality);
    }
}

// The early answer of the page-size check (nothing to force, no trial) agrees with the trial on a
// copy of the settings: destination resolutions about 600 dpi and past 16 bits signed, pages
// within and past the limit, with and without a lock.
TEST_F(ComputedFieldsTest, EarlyAnswerAgreesWithTheTrial) {
    // The names go into the trace, so that a failure among the 3 * 4 * 7 = 84 combinations can be
    // told apart.
    const std::pair<const char*, FieldValues> pages[] = {
        {"A3", A3At1200(16)},
        {"zoomed A3", ZoomedA3At1200(16)},
        {"zoomed A3, load share 0", ZoomedA3At1200(0)},
    };
    // The first entry clears the lock bit explicitly instead of relying on what Reset leaves
    // there. The last one has the bit set but a code of 0, which has to behave like no lock.
    const std::pair<const char*, FieldValues> locks[] = {
        {"no lock", {{FieldNumber(FieldId::vdmLock000InfoBitResolution), 0}}},
        {"locked at 600 dpi",
         {{FieldNumber(FieldId::vdmLock000InfoBitResolution), 1},
          {FieldNumber(FieldId::vdmLockDstResolutionBoth), kResolutionCode600}}},
        {"locked at 1200 dpi",
         {{FieldNumber(FieldId::vdmLock000InfoBitResolution), 1},
          {FieldNumber(FieldId::vdmLockDstResolutionBoth), kResolutionCode1200}}},
        {"lock without a known resolution",
         {{FieldNumber(FieldId::vdmLock000InfoBitResolution), 1},
          {FieldNumber(FieldId::vdmLockDstResolutionBoth), 0}}},
    };
    // Destination and print quality apart, so that an answer from the wrong field shows.
    const std::pair<std::uint64_t, std::uint64_t> resolutions[] = {
        {0, 1200}, {300, 1200}, {600, 1200}, {601, 300}, {1200, 300}, {0x8000, 1200}, {0xFFFF, 1200}};
    // Count how often each outcome occurs. The comparison with the early answer runs only when
    // that answer is yes, so without these counters the test could pass without having compared
    // anything.
    int early = 0;
    int forced = 0;
    for (const auto& [pageName, page] : pages) {
        for (const auto& [lockName, lock] : locks) {
            // Destinations up to 600 go with a print quality of 1200, and 601 and 1200 go with
            // 300, so that reading the wrong field lands on the other side of 600. 0x8000 and
            // 0xFFFF would be -32768 and -1 in a signed 16-bit type and would then wrongly count
            // as low resolutions.
            for (const auto& [destination, quality] : resolutions) {
                SCOPED_TRACE(std::string(pageName) + ", " + lockName + ", destination " +
                             std::to_string(destination));
                // The resolutions go on last, because the page already carries 1200 for both
                // fields.
                Reset(With(With(page, lock), {{FieldNumber(FieldId::vdmDstResolutionW), destination},
                                              {FieldNumber(FieldId::dmPrintQuality), quality}}));
                // The three calls below share one Reset. This works because the trial runs on a
                // copy and leaves these settings alone; a trial that changed them would falsify
                // the last comparison.
                const bool nothing = AnswerIsNothingToForce(context_);
                const std::uint16_t trial = DstResolutionTrial(context_);
                early += nothing ? 1 : 0;
                forced += trial != 0 ? 1 : 0;
                // The implication runs one way. An early yes must mean that the trial forces
                // nothing, but an early no only means that the trial has to decide, and it may
                // still answer 0.
                if (nothing) {
                    EXPECT_EQ(trial, 0);
                }
                // The public function must give the trial's result whichever way it got there, by
                // the early answer or by the trial itself.
                EXPECT_EQ(DstResolutionForPageSize(context_), trial);
            }
        }
    }
    // Both outcomes must have occurred, or the loop has not tested the agreement.
    EXPECT_GT(early, 0);
    EXPECT_GT(forced, 0);
}

TEST_F(ComputedFieldsTest, PrintQualityForPageSizeAppliesTheLockForItsCallers) {
    // The devmode merge and the recomputation write the answer and keep the recomputed fields:
    // the locked resolution and the page at that resolution stay.
    Reset(With(ZoomedA3At1200(16), {{FieldNumber(FieldId::vdmLock000InfoBitResolution), 1},
                                    {FieldNumber(FieldId::vdmLockDstResolutionBoth), kResolutionCode600}}));
    // Zero although the page at 1200 dpi is past the limit, because the lock brings it to 600 dpi
    // before it is judged.
    EXPECT_EQ(PrintQualityForPageSize(context_), 0);
    // dmPrintQuality is a signed 16-bit member of the Windows DEVMODE, in which negative values
    // stand for quality levels, so the stored value is compared as such.
    EXPECT_EQ(static_cast<std::int16_t>(Value(FieldNumber(FieldId::dmPrintQuality))), 600);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmDstResolutionW)), 600u);
    // 420 mm / 25.4 * 600 = 9921.3, cut to 9921. The 200 % zoom does not enter the source size.
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmSrcPaperLengthDot)), 9921u); // A3 at 600 dpi
    // A lock whose resolution code is unknown writes nothing.
    Reset(With(ZoomedA3At1200(16), {{FieldNumber(FieldId::vdmLock000InfoBitResolution), 1},
                                    {FieldNumber(FieldId::vdmLockDstResolutionBoth), 0}}));
    // The result is not looked at here, as the table above covers it; what matters is that
    // dmPrintQuality keeps its 1200.
    PrintQualityForPageSize(context_);
    EXPECT_EQ(static_cast<std::int16_t>(Value(FieldNumber(FieldId::dmPrintQuality))), 1200);
}

TEST_F(ComputedFieldsTest, ResolutionCheckIsAQuestion) {
    // Field 835 tries the resolution and the page on the settings and puts them back: with a lock
    // in force, on a page past the limit and on stale geometry alike.
    const FieldValues states[] = {
        ZoomedA3At1200(16),
        With(ZoomedA3At1200(16), {{FieldNumber(FieldId::vdmLock000InfoBitResolution), 1},
                                  {FieldNumber(FieldId::vdmLockDstResolutionBoth), kResolutionCode600}}),
        With(A3At1200(0), {{FieldNumber(FieldId::dmPaperSize), kCustomPaper},
                           {FieldNumber(FieldId::dmPaperLength), 7000},
                           {FieldNumber(FieldId::dmPaperWidth), 3000},
                           {FieldNumber(FieldId::dmFields), 0x0E}}),
    };
    // Each state is asked both ways, through the computed field and through the function behind
    // the forced destination, and compared after both calls.
    for (const FieldValues& state : states) {
        Reset(state);
        // Reset itself may leave change marks. They are cleared before the snapshot, so that a
        // mark left behind by the question shows up as a difference.
        ClearChangeMarks(context_);
        const SettingsState before = CaptureSettingsState(context_);
        Computed(FieldNumber(FieldId::wdmResolutionOverCheck));
        DstResolutionForPageSize(context_);
        // DescribeStateChange gives an empty text for equal states, so a failure prints what was
        // changed.
        EXPECT_EQ(DescribeStateChange(context_, before, CaptureSettingsState(context_)), "");
    }
}

TEST_F(ComputedFieldsTest, ResolutionAlertOfTheExampleModel) {
    // The model warns about 1200 dpi when the page is too large for it, and only then.
    const UiEntry* node = LookupFieldNode(FieldId::dmPrintQuality, context_);
    // An ASSERT, because the node is handed to FirstMatchingRule below and the rest of the test is
    // meaningless without it.
    ASSERT_NE(node, nullptr);
    Reset(ZoomedA3At1200(16));
    ClearChangeMarks(context_);
    const SettingsState before = CaptureSettingsState(context_);
    // Nonzero means that one of the entry's rules matched. Evaluating it must leave the settings
    // untouched, which is why a snapshot was taken before.
    EXPECT_NE(FirstMatchingRule(node, context_), 0);
    EXPECT_EQ(DescribeStateChange(context_, before, CaptureSettingsState(context_)), "");
    Reset(A3At1200(16));
    // The same resolution and load share without the zoom: 19843 dots are within the limit, so no
    // rule may match.
    EXPECT_EQ(FirstMatchingRule(node, context_), 0);
}

} // namespace
