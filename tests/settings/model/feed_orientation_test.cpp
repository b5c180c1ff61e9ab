// The feed orientation the installed finisher needs, on the example model, and the two computed
// fields that ask it.
#include "computed_fixture.h"

#include "settings/model/feed_orientation.h"
#include "names/field_dictionary.h"

namespace {

using namespace gryn::test;
using namespace code;

struct FeedCase {
    const char* what;
    FieldValues settings; // on top of PortraitA4FromTray1
    int expected;
};

TEST_F(ComputedFieldsTest, RequiredFeedOrientation) {
    const FeedCase cases[] = {
        {"no finisher",
         {{FieldNumber(FieldId::vdmFuncSelectStaple), 1}, {FieldNumber(FieldId::vdmStapleType), 65}},
         kFeedNone},
        {"Fin1000, staple off", {{FieldNumber(FieldId::vdmOutputOptionTypeFin1000), 1}}, kFeedEither},
        {"Fin1000, staple 33 on a portrait sheet",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin1000), 1},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1},
          {FieldNumber(FieldId::vdmStapleType), 33}},
         kFeedPortrait},
        {"Fin1000, staple 33 on a landscape sheet",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin1000), 1},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1},
          {FieldNumber(FieldId::vdmStapleType), 33},
          {FieldNumber(FieldId::dmOrientation), 2}},
         kFeedLandscape},
        {"Fin1000, staple 34",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin1000), 1},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1},
          {FieldNumber(FieldId::vdmStapleType), 34}},
         kFeedLandscape},
        {"Fin1000, staple 68 is none of its positions",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin1000), 1},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1},
          {FieldNumber(FieldId::vdmStapleType), 68}},
         kFeedNone},
        {"Fin1000, a paper it does not take",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin1000), 1}, {FieldNumber(FieldId::dmPaperSize), kA6}},
         kFeedNone},
        {"Fin1000 without extras: A5",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin1000), 1}, {FieldNumber(FieldId::dmPaperSize), kA5}},
         kFeedNone},
        {"Fin2250 with extras: A5",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1}, {FieldNumber(FieldId::dmPaperSize), kA5}},
         kFeedEither},
        {"Fin2250, punch top decides before the staple",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1},
          {FieldNumber(FieldId::vdmFuncSelectPunch), 1},
          {FieldNumber(FieldId::vdmPunchType), 1},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1},
          {FieldNumber(FieldId::vdmStapleType), 66}},
         kFeedPortrait},
        {"Fin2250, punch left on a landscape sheet",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1},
          {FieldNumber(FieldId::vdmFuncSelectPunch), 1},
          {FieldNumber(FieldId::vdmPunchType), 3},
          {FieldNumber(FieldId::dmOrientation), 2}},
         kFeedPortrait},
        {"Fin2250, punch with the no-punch option passes to the staple",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1},
          {FieldNumber(FieldId::vdmOutputOptionTypeFin2000NoPunch), 1},
          {FieldNumber(FieldId::vdmFuncSelectPunch), 1},
          {FieldNumber(FieldId::vdmPunchType), 1},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1},
          {FieldNumber(FieldId::vdmStapleType), 66}},
         kFeedLandscape},
        {"Fin2250, staple 49",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1},
          {FieldNumber(FieldId::vdmStapleType), 49}},
         kFeedEither},
        {"Fin50, punch 49 is not taken",
         {{FieldNumber(FieldId::vdmOutputOption2TypeFIN2NA), 1},
          {FieldNumber(FieldId::vdmFuncSelectPunch), 1},
          {FieldNumber(FieldId::vdmPunchType), 49}},
         kFeedEither},
        {"Fin50, punch 1 is",
         {{FieldNumber(FieldId::vdmOutputOption2TypeFIN2NA), 1},
          {FieldNumber(FieldId::vdmFuncSelectPunch), 1},
          {FieldNumber(FieldId::vdmPunchType), 1}},
         kFeedPortrait},
        {"FinBF11, staple middle",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFinBF), 1},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1},
          {FieldNumber(FieldId::vdmStapleType), 68}},
         kFeedPortrait},
        {"FinBF11, staple 33",
         {{FieldNumber(FieldId::vdmOutputOptionTypeFinBF), 1},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1},
          {FieldNumber(FieldId::vdmStapleType), 33}},
         kFeedEither},
        {"Fin50FIN2, staple middle",
         {{FieldNumber(FieldId::vdmOutputOption2TypeFin50), 1},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1},
          {FieldNumber(FieldId::vdmStapleType), 68}},
         kFeedNone},
        {"FinMF, staple middle",
         {{FieldNumber(FieldId::vdmOutputOption2TypeFinMF), 1},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1},
          {FieldNumber(FieldId::vdmStapleType), 68}},
         kFeedPortrait},
        {"Fin2250 is asked before FinMF",
         {{FieldNumber(FieldId::vdmOutputOption2TypeFinMF), 1},
          {FieldNumber(FieldId::vdmOutputOptionTypeFin2000), 1},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1},
          {FieldNumber(FieldId::vdmStapleType), 68}},
         kFeedNone},
        {"FinType14, staple 50 on a landscape sheet",
         {{FieldNumber(FieldId::vdmOutputOptionType14), 1},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1},
          {FieldNumber(FieldId::vdmStapleType), 50},
          {FieldNumber(FieldId::dmOrientation), 2}},
         kFeedPortrait},
    };
    for (const FeedCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(With(PortraitA4FromTray1(), c.settings));
        EXPECT_EQ(RequiredFeedOrientation(context_), c.expected);
        EXPECT_EQ(Computed(827), c.expected == kFeedPortrait);
        EXPECT_EQ(Computed(828), c.expected == kFeedLandscape);
    }
    EXPECT_EQ(RequiredFeedOrientation(nullptr), kFeedNone);
}

} // namespace
