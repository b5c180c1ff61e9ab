// The computed rule fields on the example model: the sheet orientation, the finisher judgements
// of each family, the tray and paper matches, the insert-tray papers and the paper classes.
#include "computed_fixture.h"

#include "settings/core/field_readers.h"
#include "settings/model/rule_eval.h"
#include "names/field_dictionary.h"

namespace {

using namespace gryn::test;

struct Case {
    const char* what;
    FieldValues settings; // on top of PortraitA4FromTray1
    std::uint64_t modelKind;
    std::uint16_t field;
    std::int32_t expected;
};

class ComputedFieldsTableTest : public ComputedFieldsTest {
  protected:
    void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Reset(PortraitA4FromTray1());
            SetModelKind(c.modelKind);
            Apply(c.settings);
            EXPECT_EQ(Computed(c.field), c.expected) << "field " << c.field;
        }
    }
};

using namespace code;

TEST_F(ComputedFieldsTableTest, SheetOrientation) {
    Check({
        {"portrait document", {}, 150, 819, 0},
        {"landscape document", {{FieldId::dmOrientation, 2}}, 150, 819, 1},
        {"2-up of a portrait document",
         {{FieldId::vdmFuncSelectNup, 1}, {FieldId::vdmNUPType, 3}},
         150,
         819,
         1},
        {"2-up of a landscape document",
         {{FieldId::dmOrientation, 2}, {FieldId::vdmFuncSelectNup, 1}, {FieldId::vdmNUPType, 3}},
         150,
         819,
         0},
        {"4-up of a portrait document",
         {{FieldId::vdmFuncSelectNup, 1}, {FieldId::vdmNUPType, 33}},
         150,
         819,
         0},
        {"2-up type kept while N-up is off", {{FieldId::vdmNUPType, 3}}, 150, 819, 0},
        {"booklet of a landscape document",
         {{FieldId::dmOrientation, 2}, {FieldId::vdmFuncSelectDuplex, 1}, {FieldId::vdmDuplexType, 17}},
         150,
         819,
         0},
        {"booklet of a portrait document",
         {{FieldId::vdmFuncSelectDuplex, 1}, {FieldId::vdmDuplexType, 17}},
         150,
         819,
         1},
        {"plain duplex of a landscape document",
         {{FieldId::dmOrientation, 2}, {FieldId::vdmFuncSelectDuplex, 1}, {FieldId::vdmDuplexType, 1}},
         150,
         819,
         1},
    });
    Reset({{FieldId::vdmFuncSelectNup, 1}, {FieldId::vdmNUPType, 3}});
    EXPECT_EQ(IsSheetLandscape(context_), 1);
}

TEST_F(ComputedFieldsTableTest, Fin2250Judgements) {
    const FieldValues fin = {{FieldId::vdmOutputOptionTypeFin2000, 1}};
    Check({
        {"PortSet: tray 1 feeds A4 portrait", fin, 150, 723, 1},
        {"PortSet: no finisher", {}, 150, 723, 0},
        {"PortSet: tray 1 feeds A4 landscape", With(fin, {{FieldId::vdmTrayOrient0, 1}}), 150, 723, 0},
        {"PortSet: A6 is not on the list",
         With(fin, {{FieldId::dmPaperSize, kA6}, {FieldId::vdmTray1Paper, kA6}}), 150, 723, 0},
        {"LandSet: A4 landscape", With(fin, {{FieldId::vdmTrayOrient0, 1}}), 150, 724, 1},
        {"LandSet: A3 is a long paper",
         With(fin,
              {{FieldId::dmPaperSize, kA3}, {FieldId::vdmTray1Paper, kA3}, {FieldId::vdmTrayOrient0, 1}}),
         150, 724, 0},
        {"staple size: A4", {}, 150, 725, 1},
        {"staple size: Statement is an extra size", With(fin, {{FieldId::dmPaperSize, kStatement}}), 150, 725,
         0},
        {"punch size: Statement with a Fin2000 option", With(fin, {{FieldId::dmPaperSize, kStatement}}), 150,
         728, 1},
        {"punch size: Statement without one", {{FieldId::dmPaperSize, kStatement}}, 150, 728, 0},
        {"punch size: A5", {{FieldId::dmPaperSize, kA5}}, 150, 728, 1},
        {"short edge: A4 is on the list", {}, 150, 729, 0},
        {"short edge: A3 is not", {{FieldId::dmPaperSize, kA3}}, 150, 729, 1},
        {"punch top, portrait feed and sheet", With(fin, {{FieldId::vdmPunchType, 1}}), 150, 726, 1},
        {"punch left, portrait feed and sheet", With(fin, {{FieldId::vdmPunchType, 3}}), 150, 726, 0},
        {"punch left, landscape sheet", With(fin, {{FieldId::vdmPunchType, 3}, {FieldId::dmOrientation, 2}}),
         150, 726, 1},
        {"punch with the no-punch option",
         With(fin, {{FieldId::vdmPunchType, 1}, {FieldId::vdmOutputOptionTypeFin2000NoPunch, 1}}), 150, 726,
         0},
        {"punch 33 with only Fin2000NA",
         {{FieldId::vdmOutputOptionTypeFin2000NA, 1},
          {FieldId::vdmPunchType, 33},
          {FieldId::dmOrientation, 2},
          {FieldId::vdmTrayOrient0, 1}},
         150,
         726,
         0},
        {"punch 17 with Fin2000NA, landscape feed and sheet",
         {{FieldId::vdmOutputOptionTypeFin2000NA, 1},
          {FieldId::vdmPunchType, 17},
          {FieldId::dmOrientation, 2},
          {FieldId::vdmTrayOrient0, 1}},
         150,
         726,
         1},
        {"punch 17 with Fin2000NA, portrait: A4 is a short-edge paper",
         {{FieldId::vdmOutputOptionTypeFin2000NA, 1}, {FieldId::vdmPunchType, 17}},
         150,
         726,
         0},
        {"punch 49 with only Fin2000", With(fin, {{FieldId::vdmPunchType, 49}}), 150, 726, 0},
        {"punch 49 with Fin2000NE",
         {{FieldId::vdmOutputOptionTypeFin2000NE, 1}, {FieldId::vdmPunchType, 49}},
         150,
         726,
         1},
        {"staple 2 top, portrait", With(fin, {{FieldId::vdmStapleType, 65}}), 150, 727, 1},
        {"staple 2 right, portrait", With(fin, {{FieldId::vdmStapleType, 66}}), 150, 727, 0},
        {"staple 1 corner right (49) always", With(fin, {{FieldId::vdmStapleType, 49}}), 150, 727, 1},
        {"staple 2 top, A3 portrait on kind 150",
         With(fin,
              {{FieldId::vdmStapleType, 65}, {FieldId::dmPaperSize, kA3}, {FieldId::vdmTray1Paper, kA3}}),
         150, 727, 1},
        {"staple from the Fin3000 group",
         {{FieldId::vdmOutputOptionTypeFin3000, 1}, {FieldId::vdmStapleType, 65}},
         150,
         727,
         1},
    });
}

TEST_F(ComputedFieldsTableTest, LongPaperFedLandscapeOnKind150OffersNoEdge) {
    // A3 that tray 1 holds only with orientation bit 1: the tray mask is not 0, but no position
    // is served on kind 150; on another kind the landscape feed counts.
    const FieldValues a3Landscape = {{FieldId::vdmOutputOptionTypeFin2000, 1},
                                     {FieldId::vdmOutputOptionTypeFin2000NE, 0},
                                     {FieldId::dmPaperSize, kA3},
                                     {FieldId::vdmTray1Paper, kA3},
                                     {FieldId::vdmTrayOrient0, 1}};
    for (std::uint64_t position : {1, 2, 3, 17, 18, 33, 34, 49, 50, 65, 66, 67}) {
        SCOPED_TRACE(position);
        Reset(With(PortraitA4FromTray1(), a3Landscape));
        Apply({{FieldId::vdmPunchType, position}, {FieldId::vdmStapleType, position}});
        EXPECT_EQ(Computed(726), 0);
        if (position != 49 && position != 50) {
            EXPECT_EQ(Computed(727), 0);
        }
    }
    Reset(With(PortraitA4FromTray1(), a3Landscape));
    SetModelKind(144);
    Apply({{FieldId::vdmStapleType, 66}, {FieldId::vdmPunchType, 2}});
    EXPECT_EQ(Computed(727), 1);
    EXPECT_EQ(Computed(726), 1);
}

TEST_F(ComputedFieldsTableTest, OtherFamilies) {
    Check({
        // FinMF: A4 fed portrait, portrait sheet.
        {"FinMF staple 2 top",
         {{FieldId::vdmOutputOption2TypeFinMF, 1}, {FieldId::vdmStapleType, 65}},
         150,
         807,
         1},
        {"FinMF staple 2 right",
         {{FieldId::vdmOutputOption2TypeFinMF, 1}, {FieldId::vdmStapleType, 66}},
         150,
         807,
         0},
        {"FinMF staple middle",
         {{FieldId::vdmOutputOption2TypeFinMF, 1}, {FieldId::vdmStapleType, 68}},
         150,
         807,
         1},
        {"FinMF staple middle on B5",
         {{FieldId::vdmOutputOption2TypeFinMF, 1},
          {FieldId::vdmStapleType, 68},
          {FieldId::dmPaperSize, kB5},
          {FieldId::vdmTray1Paper, kB5}},
         150,
         807,
         0},
        {"FinMF punch top",
         {{FieldId::vdmOutputOption2TypeFinMF, 1}, {FieldId::vdmPunchType, 1}},
         150,
         806,
         1},
        {"FinMF punch right",
         {{FieldId::vdmOutputOption2TypeFinMF, 1}, {FieldId::vdmPunchType, 2}},
         150,
         806,
         0},
        {"FinMF no-punch option",
         {{FieldId::vdmOutputOption2TypeFinMF, 1},
          {FieldId::vdmOutputOption2TypeFIN1NoPunch, 1},
          {FieldId::vdmPunchType, 1}},
         150,
         806,
         0},
        {"FinMF Statement kind 17 on kind 144 with FIN1NA",
         {{FieldId::vdmOutputOption2TypeFIN1NA, 1},
          {FieldId::vdmPunchType, 17},
          {FieldId::dmOrientation, 2},
          {FieldId::dmPaperSize, kStatement},
          {FieldId::vdmTray1Paper, kStatement},
          {FieldId::vdmTrayOrient0, 1}},
         144,
         806,
         0},
        {"FinMF Statement kind 17 on kind 150 with FIN1NA",
         {{FieldId::vdmOutputOption2TypeFIN1NA, 1},
          {FieldId::vdmPunchType, 17},
          {FieldId::dmOrientation, 2},
          {FieldId::dmPaperSize, kStatement},
          {FieldId::vdmTray1Paper, kStatement},
          {FieldId::vdmTrayOrient0, 1}},
         150,
         806,
         1},
        {"FinMF PortSet", {{FieldId::vdmOutputOption2TypeFinMF, 1}}, 150, 803, 1},
        {"FinMF PortSet on A5, kind 138",
         {{FieldId::vdmOutputOption2TypeFinMF, 1},
          {FieldId::dmPaperSize, kA5},
          {FieldId::vdmTray1Paper, kA5}},
         138,
         803,
         0},
        {"FinMF PortSet on A5, kind 150",
         {{FieldId::vdmOutputOption2TypeFinMF, 1},
          {FieldId::dmPaperSize, kA5},
          {FieldId::vdmTray1Paper, kA5}},
         150,
         803,
         1},
        // FIN4 with the NA2 variant.
        {"FIN4 NA2 punch top on B4",
         {{FieldId::vdmOutputOption2TypeFIN4NA2, 1},
          {FieldId::vdmPunchType, 1},
          {FieldId::dmPaperSize, kB4},
          {FieldId::vdmTray1Paper, kB4}},
         150,
         778,
         0},
        {"FIN4 NA2 punch top on A4",
         {{FieldId::vdmOutputOption2TypeFIN4NA2, 1}, {FieldId::vdmPunchType, 1}},
         150,
         778,
         1},
        {"FIN4 Fin1Dom punch top on B4",
         {{FieldId::vdmOutputOption2TypeFin1Dom, 1},
          {FieldId::vdmPunchType, 1},
          {FieldId::dmPaperSize, kB4},
          {FieldId::vdmTray1Paper, kB4}},
         150,
         778,
         1},
        {"FIN4 staple corner on B5 fed portrait",
         {{FieldId::vdmOutputOption2TypeFin1Dom, 1},
          {FieldId::vdmStapleType, 49},
          {FieldId::dmPaperSize, kB5},
          {FieldId::vdmTray1Paper, kB5}},
         150,
         779,
         0},
        {"FIN4 short edge of B4", {{FieldId::dmPaperSize, kB4}}, 150, 781, 0},
        // Fin50 (the FIN2 options).
        {"Fin50 punch 49",
         {{FieldId::vdmOutputOption2TypeFIN2NoPunch, 1}, {FieldId::vdmPunchType, 49}},
         150,
         814,
         0},
        {"Fin50 punch top with FIN2NA",
         {{FieldId::vdmOutputOption2TypeFIN2NA, 1}, {FieldId::vdmPunchType, 1}},
         150,
         814,
         1},
        {"Fin50 punch 17 with FIN2NA",
         {{FieldId::vdmOutputOption2TypeFIN2NA, 1},
          {FieldId::vdmPunchType, 17},
          {FieldId::dmOrientation, 2},
          {FieldId::vdmTrayOrient0, 1}},
         150,
         814,
         0},
        {"Fin50 punch 17 with FIN2EU",
         {{FieldId::vdmOutputOption2TypeFIN2EU, 1},
          {FieldId::vdmPunchType, 17},
          {FieldId::dmOrientation, 2},
          {FieldId::vdmTrayOrient0, 1}},
         150,
         814,
         1},
        {"Fin50 staple middle needs the FinBF option",
         {{FieldId::vdmOutputOption2TypeFIN2NA, 1}, {FieldId::vdmStapleType, 68}},
         150,
         815,
         0},
        {"Fin50 staple middle with it",
         {{FieldId::vdmOutputOption2TypeFIN2NA, 1},
          {FieldId::vdmOutputOptionTypeFinBF, 1},
          {FieldId::vdmStapleType, 68}},
         150,
         815,
         1},
        // Fin50FIN2 (the Fin50 option and the FIN2 options).
        {"Fin50FIN2 PortSet", {{FieldId::vdmOutputOption2TypeFin50, 1}}, 150, 759, 1},
        {"Fin50FIN2 staple middle is none of its positions",
         {{FieldId::vdmOutputOption2TypeFin50, 1}, {FieldId::vdmStapleType, 68}},
         150,
         763,
         0},
        {"Fin50FIN2 punch top",
         {{FieldId::vdmOutputOption2TypeFin50, 1}, {FieldId::vdmPunchType, 1}},
         150,
         762,
         1},
        // FIN3.
        {"FIN3 punch 49 with FIN3NE",
         {{FieldId::vdmOutputOption2TypeFIN3NE, 1}, {FieldId::vdmPunchType, 49}},
         150,
         798,
         1},
        {"FIN3 punch 49 on Statement, kind 144",
         {{FieldId::vdmOutputOption2TypeFIN3NE, 1},
          {FieldId::vdmPunchType, 49},
          {FieldId::dmPaperSize, kStatement},
          {FieldId::vdmTray1Paper, kStatement}},
         144,
         798,
         0},
        {"FIN3 punch 17 with Fin100 on kind 144",
         {{FieldId::vdmOutputOption2TypeFin100, 1},
          {FieldId::vdmPunchType, 17},
          {FieldId::dmOrientation, 2},
          {FieldId::vdmTrayOrient0, 1}},
         144,
         798,
         1},
        {"FIN3 punch 17 with Fin100 on kind 150",
         {{FieldId::vdmOutputOption2TypeFin100, 1},
          {FieldId::vdmPunchType, 17},
          {FieldId::dmOrientation, 2},
          {FieldId::vdmTrayOrient0, 1}},
         150,
         798,
         0},
        {"FIN3 no-punch option",
         {{FieldId::vdmOutputOption2TypeFin100, 1},
          {FieldId::vdmOutputOption2TypeFIN3NoPunch, 1},
          {FieldId::vdmPunchType, 1}},
         150,
         798,
         0},
        // Single-option finishers.
        {"FinType14 staple 49",
         {{FieldId::vdmOutputOptionType14, 1}, {FieldId::vdmStapleType, 49}},
         150,
         742,
         1},
        {"FinType14 staple 49 on B5 fed portrait",
         {{FieldId::vdmOutputOptionType14, 1},
          {FieldId::vdmStapleType, 49},
          {FieldId::dmPaperSize, kB5},
          {FieldId::vdmTray1Paper, kB5}},
         150,
         742,
         0},
        {"FinType14 PortSet on B5",
         {{FieldId::vdmOutputOptionType14, 1}, {FieldId::dmPaperSize, kB5}, {FieldId::vdmTray1Paper, kB5}},
         150,
         739,
         0},
        {"Fin1000 staple 33",
         {{FieldId::vdmOutputOptionTypeFin1000, 1}, {FieldId::vdmStapleType, 33}},
         150,
         758,
         1},
        {"Fin1000 staple 34",
         {{FieldId::vdmOutputOptionTypeFin1000, 1}, {FieldId::vdmStapleType, 34}},
         150,
         758,
         0},
        {"FinTalon staple 50",
         {{FieldId::vdmOutputOptionType15, 1}, {FieldId::vdmStapleType, 50}},
         150,
         774,
         1},
        {"FinTalon support size of A6", {{FieldId::dmPaperSize, kA6}}, 150, 773, 0},
        // FinBF11.
        {"FinBF11 PortSet on A3",
         {{FieldId::vdmOutputOptionTypeFinBF, 1}, {FieldId::dmPaperSize, kA3}, {FieldId::vdmTray1Paper, kA3}},
         150,
         787,
         1},
        {"FinBF11 PortSet on A4 (not long)", {{FieldId::vdmOutputOptionTypeFinBF, 1}}, 150, 787, 0},
        {"FinBF11 LandSet on A4",
         {{FieldId::vdmOutputOptionTypeFinBF, 1}, {FieldId::vdmTrayOrient0, 1}},
         150,
         788,
         1},
        {"FinBF11 A4/Letter set", {{FieldId::vdmOutputOptionTypeFinBF, 1}}, 150, 789, 1},
        {"FinBF11 middle set on Legal, kind 150",
         {{FieldId::vdmOutputOptionTypeFinBF, 1},
          {FieldId::dmPaperSize, kLegal},
          {FieldId::vdmTray1Paper, kLegal}},
         150,
         790,
         0},
        {"FinBF11 middle set on Legal, kind 151",
         {{FieldId::vdmOutputOptionTypeFinBF, 1},
          {FieldId::dmPaperSize, kLegal},
          {FieldId::vdmTray1Paper, kLegal}},
         151,
         790,
         1},
        {"FinBF11 support size of B5 fed landscape, no finisher",
         {{FieldId::dmPaperSize, kB5}, {FieldId::vdmTray1Paper, kB5}, {FieldId::vdmTrayOrient0, 1}},
         150,
         791,
         1},
        {"FinBF11 support size of B5 fed portrait",
         {{FieldId::dmPaperSize, kB5}, {FieldId::vdmTray1Paper, kB5}},
         150,
         791,
         0},
        {"FinBF11 staple 2 top on A3, portrait",
         {{FieldId::vdmOutputOptionTypeFinBF, 1},
          {FieldId::vdmStapleType, 65},
          {FieldId::dmPaperSize, kA3},
          {FieldId::vdmTray1Paper, kA3}},
         150,
         792,
         1},
        {"FinBF11 staple middle on A4",
         {{FieldId::vdmOutputOptionTypeFinBF, 1}, {FieldId::vdmStapleType, 68}},
         150,
         792,
         1},
        {"FinBF11 staple corner 33 on A4",
         {{FieldId::vdmOutputOptionTypeFinBF, 1}, {FieldId::vdmStapleType, 33}},
         150,
         792,
         1},
    });
}

TEST_F(ComputedFieldsTest, WithoutFinisherOnlyThePaperFieldsAnswer) {
    // The support sizes and short-edge fields depend on the paper alone; every other finisher
    // field needs its family.
    const std::vector<std::uint16_t> paperOnly = {725, 728, 729, 741, 757, 761, 764, 765, 773, 777, 780,
                                                  781, 797, 800, 801, 805, 808, 809, 813, 816, 817};
    for (std::uint64_t paper : {kA4, kA3, kStatement}) {
        Reset(With(PortraitA4FromTray1(), {{FieldId::dmPaperSize, paper},
                                           {FieldId::vdmTray1Paper, paper},
                                           {FieldId::vdmFuncSelectStaple, 1},
                                           {FieldId::vdmStapleType, 65},
                                           {FieldId::vdmFuncSelectPunch, 1},
                                           {FieldId::vdmPunchType, 1}}));
        for (std::uint16_t field = 723; field <= 817; ++field) {
            SCOPED_TRACE(field);
            bool paperField = false;
            for (std::uint16_t f : paperOnly) {
                paperField = paperField || f == field;
            }
            if (!paperField && field != 791) {
                EXPECT_EQ(Computed(field), 0);
            }
        }
        EXPECT_EQ(Computed(725), paper != kStatement);
    }
}

TEST_F(ComputedFieldsTest, FieldsWithoutAJudgementAnswerZero) {
    Reset(With(PortraitA4FromTray1(), {{FieldId::vdmOutputOptionTypeFin2000, 1},
                                       {FieldId::dmOrientation, 2},
                                       {FieldId::vdmTrayOrient0, 1}}));
    for (std::uint16_t field :
         {730, 731, 738, 743, 754, 766, 770, 782, 786, 793, 794, 802, 810, 818, 831, 834, 847, 900, 914}) {
        EXPECT_EQ(Computed(field), 0) << field;
    }
    // Outside the range of the computed fields.
    EXPECT_EQ(Computed(722), 0);
    EXPECT_EQ(Computed(915), 0);
    EXPECT_EQ(CallBuiltInFunction(nullptr, 723), 0);
}

TEST_F(ComputedFieldsTableTest, TrayPaperMatches) {
    const FieldValues trays = {{FieldId::vdmTray1Paper, kA4},
                               {FieldId::vdmTray2Paper, kA3},
                               {FieldId::vdmTray3Paper, kB4},
                               {FieldId::vdmTray4Paper, kA4},
                               {FieldId::vdmTrayOrient1, 1}};
    Check({
        {"some tray holds A4", trays, 150, 820, 1},
        {"tray 1 holds A4", trays, 150, 821, 1},
        {"tray 2 holds A3, not A4", trays, 150, 822, 0},
        {"tray 2 holds A3, orientation ignored", With(trays, {{FieldId::dmPaperSize, kA3}}), 150, 822, 1},
        {"tray 3 holds B4", With(trays, {{FieldId::dmPaperSize, kB4}}), 150, 823, 1},
        {"tray 4 holds A4", trays, 150, 824, 1},
        {"tray 4 asked again", trays, 150, 829, 1},
        {"no tray holds A5", With(trays, {{FieldId::dmPaperSize, kA5}}), 150, 820, 0},
        {"no bypass without its option",
         With(trays, {{FieldId::vdmTray28PaperManual, kA4}, {FieldId::vdmSourceOptionTypeManual, 0}}), 150,
         826, 0},
        {"bypass with the manual option",
         With(trays, {{FieldId::vdmTray28PaperManual, kA4}, {FieldId::vdmSourceOptionTypeManual, 1}}), 150,
         826, 1},
        {"the output paper decides", With(trays, {{FieldId::vdmOutPaperSize, kA3}}), 150, 821, 0},
    });
    // 824 and 829 ask the same tray.
    for (std::uint64_t paper : {kA4, kA3, kB4, kA5}) {
        Reset(With(PortraitA4FromTray1(), With(trays, {{FieldId::dmPaperSize, paper}})));
        EXPECT_EQ(Computed(824), Computed(829)) << paper;
    }
}

TEST_F(ComputedFieldsTableTest, InsertTrayPapers) {
    // The source is tray 1 with A4 portrait; tray 2 is the insert tray.
    const FieldValues tray2A4 = {{FieldId::vdmTray2Paper, kA4}, {FieldId::vdmTrayOrient1, 0}};
    Check({
        {"cover from tray 2 with the same paper", With(tray2A4, {{FieldId::vdmCoverInputTray, kBinTray2}}),
         150, 836, 1},
        {"cover from tray 2 turned",
         With(tray2A4, {{FieldId::vdmCoverInputTray, kBinTray2}, {FieldId::vdmTrayOrient1, 1}}), 150, 836, 0},
        {"cover from tray 2 with A3",
         {{FieldId::vdmCoverInputTray, kBinTray2}, {FieldId::vdmTray2Paper, kA3}},
         150,
         836,
         0},
        {"cover from Auto", With(tray2A4, {{FieldId::vdmCoverInputTray, kBinAuto}}), 150, 836, 0},
        {"cover tray 0", With(tray2A4, {{FieldId::vdmCoverInputTray, 0}}), 150, 836, 0},
        {"mark sheets from tray 2", With(tray2A4, {{FieldId::vdmMPInputTray, kBinTray2}}), 150, 837, 1},
        {"back cover from tray 2", With(tray2A4, {{FieldId::vdmBackCoverInputTray, kBinTray2}}), 150, 838, 1},
        {"chapters from tray 2", With(tray2A4, {{FieldId::wdmChapterTray, kBinTray2}}), 150, 839, 1},
        {"reverse cover from tray 2", With(tray2A4, {{FieldId::vdmReverseCoverInputTray, kBinTray2}}), 150,
         840, 1},
        {"reverse cover from tray 3 without paper",
         With(tray2A4, {{FieldId::vdmReverseCoverInputTray, kBinTray3}}), 150, 840, 0},
        {"source Auto searches all trays on kind 150",
         With(tray2A4, {{FieldId::vdmCoverInputTray, kBinTray2}, {FieldId::dmDefaultSource, kBinAuto}}), 150,
         836, 1},
    });
}

TEST_F(ComputedFieldsTableTest, PaperClasses) {
    const FieldValues m144 = {{FieldId::vdmMachineID, 144}};
    Check({
        {"A3 is class 1", With(m144, {{FieldId::dmPaperSize, kA3}}), 150, 842, 1},
        {"A4 is class 2", m144, 150, 843, 1},
        {"A4 is not class 1", m144, 150, 842, 0},
        {"A5 is class 3", With(m144, {{FieldId::dmPaperSize, kA5}}), 150, 844, 1},
        {"no classes on machine 150",
         {{FieldId::vdmMachineID, 150}, {FieldId::dmPaperSize, kA3}},
         150,
         842,
         0},
        {"class 1 fed for a portrait sheet",
         With(m144, {{FieldId::dmPaperSize, kA3}, {FieldId::vdmTray1Paper, kA3}}), 150, 846, 1},
        {"class 1 not for a landscape sheet",
         With(m144, {{FieldId::dmPaperSize, kA3}, {FieldId::vdmTray1Paper, kA3}}), 150, 845, 0},
        {"class 2 on a turned sheet takes a tray of class 1",
         With(m144, {{FieldId::vdmTray2Paper, kA3}, {FieldId::vdmTrayOrient1, 0}}), 150, 845, 1},
        {"class 2 on a turned sheet without a class-1 tray", With(m144, {{FieldId::vdmTray2Paper, kA4}}), 150,
         845, 0},
        {"class 2 for its own sheet", m144, 150, 846, 1},
        {"class 3 takes a class-2 tray", With(m144, {{FieldId::dmPaperSize, kA5}}), 150, 846, 1},
        {"never from the bypass", With(m144, {{FieldId::dmDefaultSource, kBinManual}}), 150, 846, 0},
        {"nor with a cover from the bypass",
         With(m144, {{FieldId::vdmFuncSelectCover, 1}, {FieldId::vdmCoverInputTray, kBinManual}}), 150, 846,
         0},
        {"a bypass cover that is off does not count", With(m144, {{FieldId::vdmCoverInputTray, kBinManual}}),
         150, 846, 1},
        {"no class table on machine 150", {{FieldId::vdmMachineID, 150}}, 150, 846, 0},
    });
}

} // namespace
