// The feed orientation the installed finisher needs, on the example model, and the two computed
// fields that ask it.
#include "computed_fixture.h"

#include "settings/model/feed_orientation.h"

namespace {

using namespace gryn::test;
using namespace fid;
using namespace code;

struct FeedCase {
    const char* what;
    FieldValues settings; // on top of PortraitA4FromTray1
    int expected;
};

TEST_F(ComputedFieldsTest, RequiredFeedOrientation) {
    const FeedCase cases[] = {
        {"no finisher", {{kFuncStaple, 1}, {kStapleType, 65}}, kFeedNone},
        {"Fin1000, staple off", {{kOptFin1000, 1}}, kFeedEither},
        {"Fin1000, staple 33 on a portrait sheet",
         {{kOptFin1000, 1}, {kFuncStaple, 1}, {kStapleType, 33}},
         kFeedPortrait},
        {"Fin1000, staple 33 on a landscape sheet",
         {{kOptFin1000, 1}, {kFuncStaple, 1}, {kStapleType, 33}, {kOrientation, 2}},
         kFeedLandscape},
        {"Fin1000, staple 34", {{kOptFin1000, 1}, {kFuncStaple, 1}, {kStapleType, 34}}, kFeedLandscape},
        {"Fin1000, staple 68 is none of its positions",
         {{kOptFin1000, 1}, {kFuncStaple, 1}, {kStapleType, 68}},
         kFeedNone},
        {"Fin1000, a paper it does not take", {{kOptFin1000, 1}, {kPaperSize, kA6}}, kFeedNone},
        {"Fin1000 without extras: A5", {{kOptFin1000, 1}, {kPaperSize, kA5}}, kFeedNone},
        {"Fin2250 with extras: A5", {{kOptFin2000, 1}, {kPaperSize, kA5}}, kFeedEither},
        {"Fin2250, punch top decides before the staple",
         {{kOptFin2000, 1}, {kFuncPunch, 1}, {kPunchType, 1}, {kFuncStaple, 1}, {kStapleType, 66}},
         kFeedPortrait},
        {"Fin2250, punch left on a landscape sheet",
         {{kOptFin2000, 1}, {kFuncPunch, 1}, {kPunchType, 3}, {kOrientation, 2}},
         kFeedPortrait},
        {"Fin2250, punch with the no-punch option passes to the staple",
         {{kOptFin2000, 1},
          {kOptFin2000NoPunch, 1},
          {kFuncPunch, 1},
          {kPunchType, 1},
          {kFuncStaple, 1},
          {kStapleType, 66}},
         kFeedLandscape},
        {"Fin2250, staple 49", {{kOptFin2000, 1}, {kFuncStaple, 1}, {kStapleType, 49}}, kFeedEither},
        {"Fin50, punch 49 is not taken", {{kOptFIN2NA, 1}, {kFuncPunch, 1}, {kPunchType, 49}}, kFeedEither},
        {"Fin50, punch 1 is", {{kOptFIN2NA, 1}, {kFuncPunch, 1}, {kPunchType, 1}}, kFeedPortrait},
        {"FinBF11, staple middle", {{kOptFinBF, 1}, {kFuncStaple, 1}, {kStapleType, 68}}, kFeedPortrait},
        {"FinBF11, staple 33", {{kOptFinBF, 1}, {kFuncStaple, 1}, {kStapleType, 33}}, kFeedEither},
        {"Fin50FIN2, staple middle", {{kOptFin50, 1}, {kFuncStaple, 1}, {kStapleType, 68}}, kFeedNone},
        {"FinMF, staple middle", {{kOptFinMF, 1}, {kFuncStaple, 1}, {kStapleType, 68}}, kFeedPortrait},
        {"Fin2250 is asked before FinMF",
         {{kOptFinMF, 1}, {kOptFin2000, 1}, {kFuncStaple, 1}, {kStapleType, 68}},
         kFeedNone},
        {"FinType14, staple 50 on a landscape sheet",
         {{kOptType14, 1}, {kFuncStaple, 1}, {kStapleType, 50}, {kOrientation, 2}},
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
