// The computed rule fields as the example model's rules use them: every field is a question that
// leaves the settings as it found them, and the finisher's paper fields decide whether stapling
// and punching are offered.
#include "computed_fixture.h"

#include "settings/model/rule_eval.h"
#include "names/field_dictionary.h"

namespace {

using namespace gryn::test;
using namespace code;

// Checks the computed fields from two sides: that asking for them changes nothing, and that the
// rules built on them give the right answers. The first test puts the context into several
// settings states, evaluates the whole range of computed fields in each and compares captured
// state before and after. The other two go through the rule evaluator: they look up the node of a
// switch and ask either whether the option is disabled or whether a warning rule matches. Every
// case begins with Reset, which puts its own settings into the context before a question is asked.
TEST_F(ComputedFieldsTest, EveryComputedFieldLeavesTheSettingsAsItFoundThem) {
    const FieldValues states[] = {
        // The defaults of a new context.
        {},
        // Finisher on A3 with staple and punch, landscape, 1200 dpi zoomed past the page limit,
        // with the geometry fields still those of the defaults.
        {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1},
         {FieldNumber(FieldId::dmPaperSize), kA3},
         {FieldNumber(FieldId::dmOrientation), 2},
         {FieldNumber(FieldId::vdmFuncSelectStaple), 1},
         {FieldNumber(FieldId::vdmStapleType), 65},
         {FieldNumber(FieldId::vdmFuncSelectPunch), 1},
         {FieldNumber(FieldId::vdmPunchType), 1},
         {FieldNumber(FieldId::dmPrintQuality), 1200},
         {FieldNumber(FieldId::vdmDstResolutionW), 1200},
         {FieldNumber(FieldId::vdmLoadShare), 16},
         {FieldNumber(FieldId::vdmFuncSelectScale), 1},
         {FieldNumber(FieldId::vdmScaleType), 1},
         {FieldNumber(FieldId::vdmScaleH), 200},
         {FieldNumber(FieldId::dmDefaultSource), kBinTray1},
         {FieldNumber(FieldId::vdmTray1Paper), kA3}},
        // The resolution locked at 600 dpi while 1200 dpi is chosen.
        {{FieldNumber(FieldId::dmPrintQuality), 1200},
         {FieldNumber(FieldId::vdmDstResolutionW), 1200},
         {FieldNumber(FieldId::vdmLock000InfoBitResolution), 1},
         {FieldNumber(FieldId::vdmLockDstResolutionBoth), 3}},
        // Machine 144 with paper classes, a cover from the bypass and a custom paper from the
        // public members.
        {{FieldNumber(FieldId::vdmMachineID), 144},
         {FieldNumber(FieldId::vdmFuncSelectCover), 1},
         {FieldNumber(FieldId::vdmCoverInputTray), kBinManual},
         {FieldNumber(FieldId::vdmSourceOptionTypeManual), 1},
         {FieldNumber(FieldId::vdmTray28PaperManual), 256},
         {FieldNumber(FieldId::dmPaperSize), 256},
         {FieldNumber(FieldId::dmPaperLength), 6000},
         {FieldNumber(FieldId::dmPaperWidth), 2500},
         {FieldNumber(FieldId::dmFields), 0x0E},
         {FieldNumber(FieldId::dmPrintQuality), 1200},
         {FieldNumber(FieldId::vdmOutputOption2TypeFinMF), 1}},
    };
    for (const FieldValues& state : states) {
        Reset(state);
        // The marks are cleared after Reset and before the first capture, so both captures start
        // from the same clean marks whatever setting up the state has touched.
        ClearChangeMarks(context_);
        // Taken once for each state and not renewed between fields. The assertion below stops at
        // the first difference, so the field it names is the one that caused it.
        const SettingsState before = CaptureSettingsState(context_);
        // Both ends are included. The counter is 16 bits wide, so the loop ends only while the
        // last computed field is below 65535; at that value it would wrap to 0.
        for (std::uint16_t field = kFirstComputedField; field <= kLastComputedField; ++field) {
            // The value is dropped on purpose: only what the evaluation does to the context
            // matters here.
            Computed(field);
            const std::string difference =
                DescribeStateChange(context_, before, CaptureSettingsState(context_));
            // An empty description means no change. A failed ASSERT leaves the whole test, so the
            // remaining fields and states are not tried after it.
            ASSERT_EQ(difference, "") << "field " << field;
        }
    }
}

// Turns a switch of the context into a yes or no answer, so the tests below can compare plain
// numbers. It keeps no state of its own; each question reads the context as the last Reset left
// it.
class ExampleStaplingTest : public ComputedFieldsTest {
  protected:
    // The rules of the staple and punch switches as the user-interface sees them.
    int StapleDisabled() {
        // The node is looked up again on every call, and the same context serves both for the
        // lookup and for evaluating the rules.
        return IsOptionDisabled(LookupFieldNode(FieldId::vdmFuncSelectStaple, context_), 0, context_);
    }
    int PunchDisabled() {
        return IsOptionDisabled(LookupFieldNode(FieldId::vdmFuncSelectPunch, context_), 0, context_);
    }
};

// Stapling and punching are judged separately. A5 gives 1 for stapling and 0 for punching, while
// the finisher without its punch unit gives 0 and 1, so one shared answer for both switches would
// fail. The last case keeps A4 as the input paper and changes only the output paper to A6, which
// shows that the output size counts too.
TEST_F(ExampleStaplingTest, FinisherAndAPaperItTakesAllowStapling) {
    struct {
        const char* what;
        FieldValues settings;
        // The expected return value itself: 0 when the option is offered, 1 when it is disabled.
        int stapleDisabled;
        int punchDisabled;
    } const cases[] = {
        {"finisher on A4", {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1}}, 0, 0},
        {"finisher on A3",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1}, {FieldNumber(FieldId::dmPaperSize), kA3}},
         0,
         0},
        {"no finisher", {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 0}}, 1, 1},
        {"finisher on A6, which it does not take",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1}, {FieldNumber(FieldId::dmPaperSize), kA6}},
         1,
         1},
        {"finisher on A5: punched, not stapled",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1}, {FieldNumber(FieldId::dmPaperSize), kA5}},
         1,
         0},
        {"finisher without its punch unit",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1},
          {FieldNumber(FieldId::vdmOutputOptionTypeFin2000NoPunch), 1}},
         0,
         1},
        {"finisher on A4 printed on A6",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1},
          {FieldNumber(FieldId::vdmOutPaperSize), kA6}},
         1,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The base values come first and the case's settings replace them. "finisher on A4" names
        // no paper and so keeps kA4 from here, while the A6 case overrides it. kSameAsInput keeps
        // the output size from deciding a case that does not set it.
        Reset(With(
            {{FieldNumber(FieldId::dmPaperSize), kA4}, {FieldNumber(FieldId::vdmOutPaperSize), kSameAsInput}},
            c.settings));
        EXPECT_EQ(StapleDisabled(), c.stapleDisabled);
        EXPECT_EQ(PunchDisabled(), c.punchDisabled);
    }
}

TEST_F(ExampleStaplingTest, StapleAndPunchPositionsAndCoversWarnAsTheTraysFeed) {
    // Tray 1 holds A4 fed landscape (orientation bit 1) on the example model: on a portrait sheet
    // a staple or punch on the right or left edge is served, one on the top edge is not.
    auto alertOf = [&](std::uint16_t field) {
        // The table stores fields as numbers, so the number is turned back into an id for the
        // lookup.
        return FirstMatchingRule(LookupFieldNode(FieldIdOf(field), context_), context_);
    };
    struct {
        const char* what;
        FieldValues settings;
        std::uint16_t field;
        // Only whether some rule matches is compared, not which one: any result other than 0
        // counts as a warning.
        bool warns;
    } const cases[] = {
        {"staple on the right edge",
         {{FieldNumber(FieldId::vdmFuncSelectStaple), 1}, {FieldNumber(FieldId::vdmStapleType), 66}},
         FieldNumber(FieldId::vdmFuncSelectStaple),
         false},
        {"staple on the top edge",
         {{FieldNumber(FieldId::vdmFuncSelectStaple), 1}, {FieldNumber(FieldId::vdmStapleType), 65}},
         FieldNumber(FieldId::vdmFuncSelectStaple),
         true},
        {"staple on the top edge of a landscape sheet",
         {{FieldNumber(FieldId::vdmFuncSelectStaple), 1},
          {FieldNumber(FieldId::vdmStapleType), 65},
          {FieldNumber(FieldId::dmOrientation), 2}},
         FieldNumber(FieldId::vdmFuncSelectStaple),
         false},
        {"punch on the left edge",
         {{FieldNumber(FieldId::vdmFuncSelectPunch), 1}, {FieldNumber(FieldId::vdmPunchType), 3}},
         FieldNumber(FieldId::vdmFuncSelectPunch),
         false},
        {"punch on the top edge",
         {{FieldNumber(FieldId::vdmFuncSelectPunch), 1}, {FieldNumber(FieldId::vdmPunchType), 1}},
         FieldNumber(FieldId::vdmFuncSelectPunch),
         true},
        {"covers from tray 1 for a body from tray 1",
         {{FieldNumber(FieldId::vdmFuncSelectCover), 1},
          {FieldNumber(FieldId::vdmCoverInputTray), kBinTray1}},
         FieldNumber(FieldId::vdmFuncSelectCover),
         false},
        {"covers from tray 1 for a body from tray 2",
         {{FieldNumber(FieldId::vdmFuncSelectCover), 1},
          {FieldNumber(FieldId::vdmCoverInputTray), kBinTray1},
          {FieldNumber(FieldId::dmDefaultSource), kBinTray2},
          {FieldNumber(FieldId::dmPaperSize), kA3}},
         FieldNumber(FieldId::vdmFuncSelectCover),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The base is a portrait A4 sheet from tray 1 with the finisher installed, so each case
        // differs from it only in what it lists. The landscape case replaces orientation 1 by 2,
        // and with that the same staple type 65 no longer warns. The second cover case moves the
        // body to tray 2 and A3 while the covers stay on tray 1, and the warning appears.
        Reset(With({{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1},
                    {FieldNumber(FieldId::dmPaperSize), kA4},
                    {FieldNumber(FieldId::vdmOutPaperSize), kSameAsInput},
                    {FieldNumber(FieldId::dmDefaultSource), kBinTray1},
                    {FieldNumber(FieldId::dmOrientation), 1}},
                   c.settings));
        EXPECT_EQ(alertOf(c.field) != 0, c.warns);
    }
}

} // namespace
