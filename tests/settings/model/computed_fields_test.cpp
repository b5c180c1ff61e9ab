// The computed rule fields on the example model: the sheet orientation, the finisher judgements
// of each family, the tray and paper matches, the insert-tray papers and the paper classes.
#include "computed_fixture.h"

#include "settings/core/field_readers.h"
#include "settings/model/rule_eval.h"
#include "names/field_dictionary.h"

namespace {

using namespace gryn::test;

// One row of a table: settings to write, one computed field to ask and the number it must return.
// The tables hand their rows to Check, which puts the context back to its first settings, writes
// the portrait A4 base, then the row's own values, and reads the field through
// CallBuiltInFunction. A row therefore names only what differs from the base. The tests that sweep
// many fields or positions call Reset, Apply and Computed themselves instead of using rows.
struct Case {
    const char* what;
    FieldValues settings; // on top of PortraitA4FromTray1
    std::uint16_t field;
    std::int32_t expected;
    // Last and defaulted, so a row may leave it out. 150 is also the kind that Reset restores;
    // rows give another one only where the answer depends on it.
    std::uint64_t modelKind = 150;
};

class ComputedFieldsTableTest : public ComputedFieldsTest {
  protected:
    // Every row starts from a fresh Reset, so rows can be added, dropped or reordered without
    // changing the others. EXPECT_EQ lets the remaining rows run after a mismatch, and the trace
    // names the row that failed.
    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Reset(PortraitA4FromTray1());
            // Must follow Reset, which puts the kind back to 150 and would overwrite the row's
            // own.
            SetModelKind(c.modelKind);
            // Written after the base, so a value here replaces the base's value for the same
            // field: vdmTrayOrient0 is 0 in the base and becomes 1 in the landscape-feed rows.
            Apply(c.settings);
            EXPECT_EQ(Computed(c.field), c.expected) << "field " << c.field;
        }
    }
};

using namespace code;

// Settings the cases combine: the document's paper fed from tray 1, a staple or punch position,
// and the document and tray 1's feed both landscape.
FieldValues Fed(std::uint64_t paper) {
    // Both fields are needed where a judgement looks at the paper in the tray: with dmPaperSize
    // alone, tray 1 would still hold the base's A4. The feed orientation is left alone, so
    // Fed(kA3) means A3 fed portrait unless the row also sets vdmTrayOrient0.
    return {{FieldNumber(FieldId::dmPaperSize), paper}, {FieldNumber(FieldId::vdmTray1Paper), paper}};
}
// Writes the position only and leaves vdmFuncSelectStaple at the base's 0. The staple judgements
// are expected to answer for the position even so.
FieldValues Staple(std::uint64_t position) {
    return {{FieldNumber(FieldId::vdmStapleType), position}};
}
// Punch and staple positions are numbered separately: the top edge is 1 here but 65 for a
// two-staple position, the right edge 2 against 66. As with Staple, the function switch is not
// written.
FieldValues Punch(std::uint64_t position) {
    return {{FieldNumber(FieldId::vdmPunchType), position}};
}
// The orientation fields count from 0 and the paper fields from 1, so vdmTrayOrient0 belongs to
// vdmTray1Paper and vdmTrayOrient1 to vdmTray2Paper.
FieldValues Landscape() {
    return {{FieldNumber(FieldId::dmOrientation), 2}, {FieldNumber(FieldId::vdmTrayOrient0), 1}};
}

// Field 819 is the document's orientation, turned once by a layout that puts two pages side by
// side. Portrait with 2-up gives 1, landscape with 2-up turns back to 0, and 4-up leaves portrait
// at 0. A booklet turns the sheet as 2-up does, while plain duplex does not.
TEST_F(ComputedFieldsTableTest, SheetOrientation) {
    const FieldValues landscape = {{FieldNumber(FieldId::dmOrientation), 2}};
    // Type 3 counts only together with the N-up switch: the row that writes the type alone expects
    // 0.
    const FieldValues twoUp = {{FieldNumber(FieldId::vdmFuncSelectNup), 1},
                               {FieldNumber(FieldId::vdmNUPType), 3}};
    // Type 17 is what makes duplex a booklet; the plain duplex row has the same switch with type 1
    // and keeps the landscape answer.
    const FieldValues booklet = {{FieldNumber(FieldId::vdmFuncSelectDuplex), 1},
                                 {FieldNumber(FieldId::vdmDuplexType), 17}};
    Check({
        {"portrait document", {}, 819, 0},
        {"landscape document", landscape, 819, 1},
        {"2-up of a portrait document", twoUp, 819, 1},
        {"2-up of a landscape document", With(landscape, twoUp), 819, 0},
        {"4-up of a portrait document",
         {{FieldNumber(FieldId::vdmFuncSelectNup), 1}, {FieldNumber(FieldId::vdmNUPType), 33}},
         819,
         0},
        {"2-up type kept while N-up is off", {{FieldNumber(FieldId::vdmNUPType), 3}}, 819, 0},
        {"booklet of a landscape document", With(landscape, booklet), 819, 0},
        {"booklet of a portrait document", booklet, 819, 1},
        {"plain duplex of a landscape document",
         With(landscape,
              {{FieldNumber(FieldId::vdmFuncSelectDuplex), 1}, {FieldNumber(FieldId::vdmDuplexType), 1}}),
         819, 1},
    });
    // Calls the helper directly, and on the new context's settings without the portrait A4 base.
    // The expected 1 thus also relies on the model's default document being portrait.
    Reset(twoUp);
    EXPECT_EQ(IsSheetLandscape(context_), 1);
}

// Fields 723 and 724 need a finisher, a listed paper and the matching feed; 725, 728 and 729 judge
// the paper; 726 and 727 judge the punch and staple position. Field 729 reads the other way round
// from the size fields: A4, which is on its list, gives 0, and A3, which is not, gives 1.
TEST_F(ComputedFieldsTableTest, Fin2250Judgements) {
    const FieldValues fin = {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1}};
    const FieldValues finNA = {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000NA), 1}};
    // Only the document's paper changes and tray 1 keeps A4, which is enough because the size
    // fields asked with it go by the document's paper.
    const FieldValues statement = {{FieldNumber(FieldId::dmPaperSize), kStatement}};
    // Which edge can be punched depends on feed and sheet together. With portrait feed and
    // portrait sheet, top (1) gives 1 and left (3) gives 0; turning only the document to landscape
    // makes left give 1. The option adds a second condition: 17 is accepted with Fin2000NA, 49
    // with Fin2000NE, and the no-punch option refuses even the top position.
    Check({
        {"PortSet: tray 1 feeds A4 portrait", fin, 723, 1},
        {"PortSet: no finisher", {}, 723, 0},
        {"PortSet: tray 1 feeds A4 landscape", With(fin, {{FieldNumber(FieldId::vdmTrayOrient0), 1}}), 723,
         0},
        {"PortSet: A6 is not on the list", With(fin, Fed(kA6)), 723, 0},
        {"LandSet: A4 landscape", With(fin, {{FieldNumber(FieldId::vdmTrayOrient0), 1}}), 724, 1},
        {"LandSet: A3 is a long paper", With(fin, Fed(kA3), {{FieldNumber(FieldId::vdmTrayOrient0), 1}}), 724,
         0},
        {"staple size: A4", {}, 725, 1},
        {"staple size: Statement is an extra size", With(fin, statement), 725, 0},
        {"punch size: Statement with a Fin2000 option", With(fin, statement), 728, 1},
        {"punch size: Statement without one", statement, 728, 0},
        {"punch size: A5", {{FieldNumber(FieldId::dmPaperSize), kA5}}, 728, 1},
        {"short edge: A4 is on the list", {}, 729, 0},
        {"short edge: A3 is not", {{FieldNumber(FieldId::dmPaperSize), kA3}}, 729, 1},
        {"punch top, portrait feed and sheet", With(fin, Punch(1)), 726, 1},
        {"punch left, portrait feed and sheet", With(fin, Punch(3)), 726, 0},
        {"punch left, landscape sheet", With(fin, Punch(3), {{FieldNumber(FieldId::dmOrientation), 2}}), 726,
         1},
        {"punch with the no-punch option",
         With(fin, Punch(1), {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000NoPunch), 1}}), 726, 0},
        {"punch 33 with only Fin2000NA", With(finNA, Punch(33), Landscape()), 726, 0},
        {"punch 17 with Fin2000NA, landscape feed and sheet", With(finNA, Punch(17), Landscape()), 726, 1},
        {"punch 17 with Fin2000NA, portrait: A4 is a short-edge paper", With(finNA, Punch(17)), 726, 0},
        {"punch 49 with only Fin2000", With(fin, Punch(49)), 726, 0},
        {"punch 49 with Fin2000NE",
         With({{FieldNumber(FieldId::vdmOutputOptionTypeFin2000NE), 1}}, Punch(49)), 726, 1},
        {"staple 2 top, portrait", With(fin, Staple(65)), 727, 1},
        {"staple 2 right, portrait", With(fin, Staple(66)), 727, 0},
        {"staple 1 corner right (49) always", With(fin, Staple(49)), 727, 1},
        {"staple 2 top, A3 portrait on kind 150", With(fin, Staple(65), Fed(kA3)), 727, 1},
        {"staple from the Fin3000 group",
         With({{FieldNumber(FieldId::vdmOutputOptionTypeFin3000), 1}}, Staple(65)), 727, 1},
    });
}

TEST_F(ComputedFieldsTableTest, LongPaperFedLandscapeOnKind150OffersNoEdge) {
    // A3 that tray 1 holds only with orientation bit 1: the tray mask is not 0, but no position
    // is served on kind 150; on another kind the landscape feed counts.
    const FieldValues a3Landscape = {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1},
                                     {FieldNumber(FieldId::vdmOutputOptionTypeFin2000NE), 0},
                                     {FieldNumber(FieldId::dmPaperSize), kA3},
                                     {FieldNumber(FieldId::vdmTray1Paper), kA3},
                                     {FieldNumber(FieldId::vdmTrayOrient0), 1}};
    // Punch and staple get the same number in each pass, so one list covers the positions of both.
    // Fin2000NE is written as 0 because that option admits punch 49, which this loop expects to be
    // refused.
    for (std::uint64_t position : {1, 2, 3, 17, 18, 33, 34, 49, 50, 65, 66, 67}) {
        SCOPED_TRACE(position);
        // Reset on each pass, so nothing that writing the previous position changed can carry
        // over.
        Reset(With(PortraitA4FromTray1(), a3Landscape));
        Apply({{FieldNumber(FieldId::vdmPunchType), position},
               {FieldNumber(FieldId::vdmStapleType), position}});
        EXPECT_EQ(Computed(726), 0);
        // Staples 49 and 50 are left out because the corner staple does not depend on the feed in
        // the same way: the table above expects 1 for 49 regardless. Punch 49 and 50 are still
        // checked.
        if (position != 49 && position != 50) {
            EXPECT_EQ(Computed(727), 0);
        }
    }
    Reset(With(PortraitA4FromTray1(), a3Landscape));
    // Has to come after Reset, which returns the kind to 150 and would bring back the refusal just
    // tested.
    SetModelKind(144);
    // The right edge shows that the feed now counts: staple 66 gives 0 in the table above with
    // portrait feed and sheet, and gives 1 here with the feed turned under a portrait document.
    Apply({{FieldNumber(FieldId::vdmStapleType), 66}, {FieldNumber(FieldId::vdmPunchType), 2}});
    EXPECT_EQ(Computed(727), 1);
    EXPECT_EQ(Computed(726), 1);
}

// Each family has its own fields and its own options, and the same position can get different
// answers: staple 68 gives 1 in FinMF on A4 but 0 in Fin50FIN2. Rows without a fifth value run on
// kind 150; the others pin an answer that changes with the kind.
TEST_F(ComputedFieldsTableTest, OtherFamilies) {
    // The finisher options of the families.
    const FieldValues finMF = {{FieldNumber(FieldId::vdmOutputOption2TypeFinMF), 1}};
    // Also admits the FinMF fields, so it can ask 806 for position 17, the Statement case refused
    // on kind 144 and accepted on 150.
    const FieldValues fin1NA = {{FieldNumber(FieldId::vdmOutputOption2TypeFIN1NA), 1}};
    // Shares field 778 with fin1Dom but differs on B4: punch top gives 0 with this option and 1
    // with fin1Dom.
    const FieldValues fin4NA2 = {{FieldNumber(FieldId::vdmOutputOption2TypeFIN4NA2), 1}};
    const FieldValues fin1Dom = {{FieldNumber(FieldId::vdmOutputOption2TypeFin1Dom), 1}};
    const FieldValues fin2NA = {{FieldNumber(FieldId::vdmOutputOption2TypeFIN2NA), 1}};
    const FieldValues fin50 = {{FieldNumber(FieldId::vdmOutputOption2TypeFin50), 1}};
    const FieldValues fin3NE = {{FieldNumber(FieldId::vdmOutputOption2TypeFIN3NE), 1}};
    // Position 17 goes by kind here in the opposite sense to the FinMF Statement rows: accepted on
    // 144, refused on 150.
    const FieldValues fin100 = {{FieldNumber(FieldId::vdmOutputOption2TypeFin100), 1}};
    const FieldValues type14 = {{FieldNumber(FieldId::vdmOutputOptionType14), 1}};
    const FieldValues fin1000 = {{FieldNumber(FieldId::vdmOutputOptionTypeFin1000), 1}};
    // Used in two roles: it is the option of the FinBF11 fields, and beside a FIN2 option it makes
    // the middle staple (68) available in field 815.
    const FieldValues finBF = {{FieldNumber(FieldId::vdmOutputOptionTypeFinBF), 1}};
    // FinBF11 reverses the usual paper rule for portrait feed: 787 wants a long paper, so A3 gives
    // 1 and A4 gives 0, while 788 accepts A4 once it is fed landscape. Its support size, 791,
    // looks at the feed even with no finisher: B5 gives 1 landscape and 0 portrait.
    Check({
        // FinMF: A4 fed portrait, portrait sheet.
        {"FinMF staple 2 top", With(finMF, Staple(65)), 807, 1},
        {"FinMF staple 2 right", With(finMF, Staple(66)), 807, 0},
        {"FinMF staple middle", With(finMF, Staple(68)), 807, 1},
        {"FinMF staple middle on B5", With(finMF, Staple(68), Fed(kB5)), 807, 0},
        {"FinMF punch top", With(finMF, Punch(1)), 806, 1},
        {"FinMF punch right", With(finMF, Punch(2)), 806, 0},
        {"FinMF no-punch option",
         With(finMF, {{FieldNumber(FieldId::vdmOutputOption2TypeFIN1NoPunch), 1}}, Punch(1)), 806, 0},
        {"FinMF Statement kind 17 on kind 144 with FIN1NA",
         With(fin1NA, Punch(17), Landscape(), Fed(kStatement)), 806, 0, 144},
        {"FinMF Statement kind 17 on kind 150 with FIN1NA",
         With(fin1NA, Punch(17), Landscape(), Fed(kStatement)), 806, 1},
        {"FinMF PortSet", finMF, 803, 1},
        {"FinMF PortSet on A5, kind 138", With(finMF, Fed(kA5)), 803, 0, 138},
        {"FinMF PortSet on A5, kind 150", With(finMF, Fed(kA5)), 803, 1},
        // FIN4 with the NA2 variant.
        {"FIN4 NA2 punch top on B4", With(fin4NA2, Punch(1), Fed(kB4)), 778, 0},
        {"FIN4 NA2 punch top on A4", With(fin4NA2, Punch(1)), 778, 1},
        {"FIN4 Fin1Dom punch top on B4", With(fin1Dom, Punch(1), Fed(kB4)), 778, 1},
        {"FIN4 staple corner on B5 fed portrait", With(fin1Dom, Staple(49), Fed(kB5)), 779, 0},
        {"FIN4 short edge of B4", {{FieldNumber(FieldId::dmPaperSize), kB4}}, 781, 0},
        // Fin50 (the FIN2 options).
        {"Fin50 punch 49", With({{FieldNumber(FieldId::vdmOutputOption2TypeFIN2NoPunch), 1}}, Punch(49)), 814,
         0},
        {"Fin50 punch top with FIN2NA", With(fin2NA, Punch(1)), 814, 1},
        {"Fin50 punch 17 with FIN2NA", With(fin2NA, Punch(17), Landscape()), 814, 0},
        {"Fin50 punch 17 with FIN2EU",
         With({{FieldNumber(FieldId::vdmOutputOption2TypeFIN2EU), 1}}, Punch(17), Landscape()), 814, 1},
        {"Fin50 staple middle needs the FinBF option", With(fin2NA, Staple(68)), 815, 0},
        {"Fin50 staple middle with it", With(fin2NA, finBF, Staple(68)), 815, 1},
        // Fin50FIN2 (the Fin50 option and the FIN2 options).
        {"Fin50FIN2 PortSet", fin50, 759, 1},
        {"Fin50FIN2 staple middle is none of its positions", With(fin50, Staple(68)), 763, 0},
        {"Fin50FIN2 punch top", With(fin50, Punch(1)), 762, 1},
        // FIN3.
        {"FIN3 punch 49 with FIN3NE", With(fin3NE, Punch(49)), 798, 1},
        {"FIN3 punch 49 on Statement, kind 144", With(fin3NE, Punch(49), Fed(kStatement)), 798, 0, 144},
        {"FIN3 punch 17 with Fin100 on kind 144", With(fin100, Punch(17), Landscape()), 798, 1, 144},
        {"FIN3 punch 17 with Fin100 on kind 150", With(fin100, Punch(17), Landscape()), 798, 0},
        {"FIN3 no-punch option",
         With(fin100, {{FieldNumber(FieldId::vdmOutputOption2TypeFIN3NoPunch), 1}}, Punch(1)), 798, 0},
        // Single-option finishers.
        {"FinType14 staple 49", With(type14, Staple(49)), 742, 1},
        {"FinType14 staple 49 on B5 fed portrait", With(type14, Staple(49), Fed(kB5)), 742, 0},
        {"FinType14 PortSet on B5", With(type14, Fed(kB5)), 739, 0},
        {"Fin1000 staple 33", With(fin1000, Staple(33)), 758, 1},
        {"Fin1000 staple 34", With(fin1000, Staple(34)), 758, 0},
        {"FinTalon staple 50", With({{FieldNumber(FieldId::vdmOutputOptionType15), 1}}, Staple(50)), 774, 1},
        {"FinTalon support size of A6", {{FieldNumber(FieldId::dmPaperSize), kA6}}, 773, 0},
        // FinBF11.
        {"FinBF11 PortSet on A3", With(finBF, Fed(kA3)), 787, 1},
        {"FinBF11 PortSet on A4 (not long)", finBF, 787, 0},
        {"FinBF11 LandSet on A4", With(finBF, {{FieldNumber(FieldId::vdmTrayOrient0), 1}}), 788, 1},
        {"FinBF11 A4/Letter set", finBF, 789, 1},
        {"FinBF11 middle set on Legal, kind 150", With(finBF, Fed(kLegal)), 790, 0},
        {"FinBF11 middle set on Legal, kind 151", With(finBF, Fed(kLegal)), 790, 1, 151},
        {"FinBF11 support size of B5 fed landscape, no finisher",
         With(Fed(kB5), {{FieldNumber(FieldId::vdmTrayOrient0), 1}}), 791, 1},
        {"FinBF11 support size of B5 fed portrait", Fed(kB5), 791, 0},
        {"FinBF11 staple 2 top on A3, portrait", With(finBF, Staple(65), Fed(kA3)), 792, 1},
        {"FinBF11 staple middle on A4", With(finBF, Staple(68)), 792, 1},
        {"FinBF11 staple corner 33 on A4", With(finBF, Staple(33)), 792, 1},
    });
}

// No finisher option is written here, so the test relies on the new context having none set.
TEST_F(ComputedFieldsTest, WithoutFinisherOnlyThePaperFieldsAnswer) {
    // The support sizes and short-edge fields depend on the paper alone; every other finisher
    // field needs its family.
    const std::vector<std::uint16_t> paperOnly = {725, 728, 729, 741, 757, 761, 764, 765, 773, 777, 780,
                                                  781, 797, 800, 801, 805, 808, 809, 813, 816, 817};
    // Statement is included because it is the paper for which 725 must answer 0; A4 and A3 alone
    // would not show that the field looks at the paper.
    for (std::uint64_t paper : {kA4, kA3, kStatement}) {
        // Staple and punch are switched on at positions the Fin2250 table accepts, so a 0 below
        // comes from the missing finisher and not from a missing or refused position.
        Reset(With(PortraitA4FromTray1(), {{FieldNumber(FieldId::dmPaperSize), paper},
                                           {FieldNumber(FieldId::vdmTray1Paper), paper},
                                           {FieldNumber(FieldId::vdmFuncSelectStaple), 1},
                                           {FieldNumber(FieldId::vdmStapleType), 65},
                                           {FieldNumber(FieldId::vdmFuncSelectPunch), 1},
                                           {FieldNumber(FieldId::vdmPunchType), 1}}));
        for (std::uint16_t field = 723; field <= 817; ++field) {
            SCOPED_TRACE(field);
            bool paperField = false;
            for (std::uint16_t f : paperOnly) {
                paperField = paperField || f == field;
            }
            // Field 791 is skipped as well: it answers without a finisher but also depends on the
            // feed, so it does not belong in the list. The listed fields are not checked here,
            // apart from 725 below.
            if (!paperField && field != 791) {
                EXPECT_EQ(Computed(field), 0);
            }
        }
        // The comparison becomes 1 or 0, so the field must return exactly 1 for A4 and A3, not
        // merely something other than 0.
        EXPECT_EQ(Computed(725), paper != kStatement);
    }
}

// A finisher and a landscape document and feed are set, so the zeros are not just the answer for
// an absent finisher.
TEST_F(ComputedFieldsTest, FieldsWithoutAJudgementAnswerZero) {
    Reset(With(PortraitA4FromTray1(), {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1},
                                       {FieldNumber(FieldId::dmOrientation), 2},
                                       {FieldNumber(FieldId::vdmTrayOrient0), 1}}));
    for (std::uint16_t field :
         {730, 731, 738, 743, 754, 766, 770, 782, 786, 793, 794, 802, 810, 818, 831, 834, 847, 900, 914}) {
        EXPECT_EQ(Computed(field), 0) << field;
    }
    // Outside the range of the computed fields.
    EXPECT_EQ(Computed(722), 0);
    // 722 and 915 lie directly outside the range on either side, which fixes its ends at 723 and
    // 914.
    EXPECT_EQ(Computed(915), 0);
    // A null context must give 0 even for a field inside the range.
    EXPECT_EQ(CallBuiltInFunction(nullptr, FieldIdOf(723)), 0);
}

// Fields 821 to 824 ask trays 1 to 4, 820 any of them and 826 the bypass. The paper looked for is
// dmPaperSize as long as vdmOutPaperSize says same as input, as the base does. In the last row the
// output paper is A3 and the document still A4, so tray 1 with A4 gives 0.
TEST_F(ComputedFieldsTableTest, TrayPaperMatches) {
    // Tray 2 is turned on purpose: A3 must still match there, which shows that these fields
    // compare the paper size only.
    const FieldValues trays = {{FieldNumber(FieldId::vdmTray1Paper), kA4},
                               {FieldNumber(FieldId::vdmTray2Paper), kA3},
                               {FieldNumber(FieldId::vdmTray3Paper), kB4},
                               {FieldNumber(FieldId::vdmTray4Paper), kA4},
                               {FieldNumber(FieldId::vdmTrayOrient1), 1}};
    Check({
        {"some tray holds A4", trays, 820, 1},
        {"tray 1 holds A4", trays, 821, 1},
        {"tray 2 holds A3, not A4", trays, 822, 0},
        {"tray 2 holds A3, orientation ignored", With(trays, {{FieldNumber(FieldId::dmPaperSize), kA3}}), 822,
         1},
        {"tray 3 holds B4", With(trays, {{FieldNumber(FieldId::dmPaperSize), kB4}}), 823, 1},
        {"tray 4 holds A4", trays, 824, 1},
        {"tray 4 asked again", trays, 829, 1},
        {"no tray holds A5", With(trays, {{FieldNumber(FieldId::dmPaperSize), kA5}}), 820, 0},
        {"no bypass without its option",
         With(trays, {{FieldNumber(FieldId::vdmTray28PaperManual), kA4},
                      {FieldNumber(FieldId::vdmSourceOptionTypeManual), 0}}),
         826, 0},
        {"bypass with the manual option",
         With(trays, {{FieldNumber(FieldId::vdmTray28PaperManual), kA4},
                      {FieldNumber(FieldId::vdmSourceOptionTypeManual), 1}}),
         826, 1},
        {"the output paper decides", With(trays, {{FieldNumber(FieldId::vdmOutPaperSize), kA3}}), 821, 0},
    });
    // 824 and 829 ask the same tray.
    for (std::uint64_t paper : {kA4, kA3, kB4, kA5}) {
        // The paper is added last so that it replaces the base's A4. The loop checks that the two
        // fields agree, for a paper tray 4 holds and for papers it does not; the value itself is
        // fixed for A4 in the table.
        Reset(With(PortraitA4FromTray1(), With(trays, {{FieldNumber(FieldId::dmPaperSize), paper}})));
        EXPECT_EQ(Computed(824), Computed(829)) << paper;
    }
}

// Fields 836 to 840 each read a different insert-tray setting and give 1 when that tray holds the
// source's paper in the same orientation. Unlike the tray matches above, a turned tray gives 0
// here. Auto and 0 name no tray and also give 0.
TEST_F(ComputedFieldsTableTest, InsertTrayPapers) {
    // The source is tray 1 with A4 portrait; tray 2 is the insert tray.
    const FieldValues tray2A4 = {{FieldNumber(FieldId::vdmTray2Paper), kA4},
                                 {FieldNumber(FieldId::vdmTrayOrient1), 0}};
    // The bin codes do not follow the tray numbers: kBinTray2 is 3 and kBinTray3 is 2, so use the
    // constants in new rows. The tray 3 row writes no paper for that tray and relies on the new
    // context not having portrait A4 there.
    Check({
        {"cover from tray 2 with the same paper",
         With(tray2A4, {{FieldNumber(FieldId::vdmCoverInputTray), kBinTray2}}), 836, 1},
        {"cover from tray 2 turned",
         With(tray2A4, {{FieldNumber(FieldId::vdmCoverInputTray), kBinTray2},
                        {FieldNumber(FieldId::vdmTrayOrient1), 1}}),
         836, 0},
        {"cover from tray 2 with A3",
         {{FieldNumber(FieldId::vdmCoverInputTray), kBinTray2}, {FieldNumber(FieldId::vdmTray2Paper), kA3}},
         836,
         0},
        {"cover from Auto", With(tray2A4, {{FieldNumber(FieldId::vdmCoverInputTray), kBinAuto}}), 836, 0},
        {"cover tray 0", With(tray2A4, {{FieldNumber(FieldId::vdmCoverInputTray), 0}}), 836, 0},
        {"mark sheets from tray 2", With(tray2A4, {{FieldNumber(FieldId::vdmMPInputTray), kBinTray2}}), 837,
         1},
        {"back cover from tray 2", With(tray2A4, {{FieldNumber(FieldId::vdmBackCoverInputTray), kBinTray2}}),
         838, 1},
        {"chapters from tray 2", With(tray2A4, {{FieldNumber(FieldId::wdmChapterTray), kBinTray2}}), 839, 1},
        {"reverse cover from tray 2",
         With(tray2A4, {{FieldNumber(FieldId::vdmReverseCoverInputTray), kBinTray2}}), 840, 1},
        {"reverse cover from tray 3 without paper",
         With(tray2A4, {{FieldNumber(FieldId::vdmReverseCoverInputTray), kBinTray3}}), 840, 0},
        {"source Auto searches all trays on kind 150",
         With(tray2A4, {{FieldNumber(FieldId::vdmCoverInputTray), kBinTray2},
                        {FieldNumber(FieldId::dmDefaultSource), kBinAuto}}),
         836, 1},
    });
}

// Fields 842 to 844 ask whether the document's paper is of class 1, 2 or 3. Fields 845 and 846 ask
// whether a tray can feed it, for a turned sheet and for its own, and a tray one class larger can
// serve: A5 (class 3) gives 1 in 846 from tray 1's A4 (class 2), and A4 gives 1 in 845 once tray 2
// holds A3.
TEST_F(ComputedFieldsTableTest, PaperClasses) {
    // The classes go by the vdmMachineID setting, not by the model kind: these rows stay on kind
    // 150 and still get classes, while machine 150 gets none.
    const FieldValues m144 = {{FieldNumber(FieldId::vdmMachineID), 144}};
    // The bypass rules out 846 as the source, and as the cover tray only while vdmFuncSelectCover
    // is 1. The row with the cover off does not write that switch, so it relies on the new context
    // leaving it off.
    Check({
        {"A3 is class 1", With(m144, {{FieldNumber(FieldId::dmPaperSize), kA3}}), 842, 1},
        {"A4 is class 2", m144, 843, 1},
        {"A4 is not class 1", m144, 842, 0},
        {"A5 is class 3", With(m144, {{FieldNumber(FieldId::dmPaperSize), kA5}}), 844, 1},
        {"no classes on machine 150",
         {{FieldNumber(FieldId::vdmMachineID), 150}, {FieldNumber(FieldId::dmPaperSize), kA3}},
         842,
         0},
        {"class 1 fed for a portrait sheet",
         With(m144, {{FieldNumber(FieldId::dmPaperSize), kA3}, {FieldNumber(FieldId::vdmTray1Paper), kA3}}),
         846, 1},
        {"class 1 not for a landscape sheet",
         With(m144, {{FieldNumber(FieldId::dmPaperSize), kA3}, {FieldNumber(FieldId::vdmTray1Paper), kA3}}),
         845, 0},
        {"class 2 on a turned sheet takes a tray of class 1",
         With(m144, {{FieldNumber(FieldId::vdmTray2Paper), kA3}, {FieldNumber(FieldId::vdmTrayOrient1), 0}}),
         845, 1},
        {"class 2 on a turned sheet without a class-1 tray",
         With(m144, {{FieldNumber(FieldId::vdmTray2Paper), kA4}}), 845, 0},
        {"class 2 for its own sheet", m144, 846, 1},
        {"class 3 takes a class-2 tray", With(m144, {{FieldNumber(FieldId::dmPaperSize), kA5}}), 846, 1},
        {"never from the bypass", With(m144, {{FieldNumber(FieldId::dmDefaultSource), kBinManual}}), 846, 0},
        {"nor with a cover from the bypass",
         With(m144, {{FieldNumber(FieldId::vdmFuncSelectCover), 1},
                     {FieldNumber(FieldId::vdmCoverInputTray), kBinManual}}),
         846, 0},
        {"a bypass cover that is off does not count",
         With(m144, {{FieldNumber(FieldId::vdmCoverInputTray), kBinManual}}), 846, 1},
        {"no class table on machine 150", {{FieldNumber(FieldId::vdmMachineID), 150}}, 846, 0},
    });
}

} // namespace
