// The feed orientation that the installed finisher needs, and the insert-tray paper checks.
#include "settings/model/feed_orientation.h"

#include "settings/core/field_dictionary.h"
#include "settings/model/computed_internal.h"
#include "settings/model/tray_paper.h"

#include <span>

namespace {

constexpr std::uint16_t kFuncSelectPunch = 62;
constexpr std::uint16_t kFuncSelectStaple = 63;
constexpr std::uint16_t kPunchType = 120;
constexpr std::uint16_t kStapleType = 121;

// How a staple position answers: by the edge it needs, or fixed.
enum class Feed : std::uint8_t {
    kTopEdge,  // landscape sheet 2, else 1
    kSideEdge, // landscape sheet 1, else 2
    kEither,   // 3
    kPortrait, // 1
};

struct StapleRow {
    std::int32_t position;
    Feed feed;
};

// The staple positions of the families: FinMF, Fin50, FIN3 and FIN4 share one list, Fin50FIN2
// takes it without the middle staple (68).
constexpr StapleRow kStaplesShared[] = {{33, Feed::kTopEdge},  {65, Feed::kTopEdge},  {34, Feed::kSideEdge},
                                        {66, Feed::kSideEdge}, {67, Feed::kSideEdge}, {49, Feed::kEither},
                                        {50, Feed::kEither},   {68, Feed::kPortrait}};
constexpr std::span<const StapleRow> kStaplesFin50FIN2{kStaplesShared, 7};
constexpr StapleRow kStaplesFin2250[] = {{33, Feed::kTopEdge},  {65, Feed::kTopEdge},  {34, Feed::kSideEdge},
                                         {66, Feed::kSideEdge}, {67, Feed::kSideEdge}, {49, Feed::kEither},
                                         {50, Feed::kEither}};
constexpr StapleRow kStaplesFin1000[] = {{33, Feed::kTopEdge}, {34, Feed::kSideEdge}};
constexpr StapleRow kStaplesFinBF11[] = {{33, Feed::kEither},   {34, Feed::kEither},   {65, Feed::kTopEdge},
                                         {66, Feed::kSideEdge}, {67, Feed::kSideEdge}, {68, Feed::kPortrait}};
constexpr StapleRow kStaplesFinType14[] = {{49, Feed::kTopEdge}, {50, Feed::kSideEdge}};
constexpr StapleRow kStaplesFinTalon[] = {{49, Feed::kEither},
                                          {50, Feed::kEither},
                                          {65, Feed::kTopEdge},
                                          {66, Feed::kSideEdge},
                                          {67, Feed::kSideEdge}};

// A family in the order the finishers are tried, with whether it punches (its paper list is then
// asked with the extra sizes) and the staple positions it takes.
struct FeedFamily {
    Finisher family;
    bool punching;
    std::span<const StapleRow> staples;
};

constexpr FeedFamily kFeedFamilies[] = {
    {Finisher::kFin2250, true, kStaplesFin2250},     {Finisher::kFin1000, false, kStaplesFin1000},
    {Finisher::kFinBF11, false, kStaplesFinBF11},    {Finisher::kFinType14, false, kStaplesFinType14},
    {Finisher::kFinTalon, false, kStaplesFinTalon},  {Finisher::kFinMF, true, kStaplesShared},
    {Finisher::kFin50, true, kStaplesShared},        {Finisher::kFin50FIN2, true, kStaplesFin50FIN2},
    {Finisher::kFIN3, true, kStaplesShared},         {Finisher::kFIN4, true, kStaplesShared},
};

int FeedOf(Feed feed, bool landscapeSheet) {
    switch (feed) {
    case Feed::kTopEdge:
        return landscapeSheet ? kFeedLandscape : kFeedPortrait;
    case Feed::kSideEdge:
        return landscapeSheet ? kFeedPortrait : kFeedLandscape;
    case Feed::kEither:
        return kFeedEither;
    case Feed::kPortrait:
        return kFeedPortrait;
    }
    return kFeedNone;
}

// The no-punch option that the feed orientation consults for a punching family.
int IsFeedNoPunchSet(SettingsContext* context, Finisher family) {
    using O = FinisherOption;
    switch (family) {
    case Finisher::kFin2250:
        return IsOptionSet(context, O::kFin2000NoPunch) || IsOptionSet(context, O::kFin3000NoPunch);
    case Finisher::kFinMF:
        return IsOptionSet(context, O::kFIN1NoPunch);
    case Finisher::kFin50:
    case Finisher::kFIN3:
        return IsOptionSet(context, O::kFIN3NoPunch);
    case Finisher::kFin50FIN2:
        return IsOptionSet(context, O::kFin50FIN2NoPunch);
    case Finisher::kFIN4:
        return IsOptionSet(context, O::kFIN4NoPunch);
    case Finisher::kFin1000:
    case Finisher::kFinBF11:
    case Finisher::kFinType14:
    case Finisher::kFinTalon:
        return 0;
    }
    return 0;
}

bool IsTopPunch(std::int32_t type) {
    return type == 1 || type == 17 || type == 33 || type == 49;
}

bool IsSidePunch(std::int32_t type) {
    return type == 2 || type == 3 || type == 18 || type == 19 || type == 34 || type == 35 || type == 50 ||
           type == 51;
}

// The punch position decides when punching is on; -1 when it passes the question on.
int PunchFeed(SettingsContext* context, const FeedFamily& row, bool landscapeSheet) {
    if (!row.punching || IsFeedNoPunchSet(context, row.family) || GetItemValue(context, kFuncSelectPunch) == 0) {
        return -1;
    }
    const auto type = static_cast<std::int32_t>(GetItemValue(context, kPunchType));
    if (row.family == Finisher::kFin50 && type >= 49 && type <= 51) {
        return -1;
    }
    if (IsTopPunch(type)) {
        return landscapeSheet ? kFeedLandscape : kFeedPortrait;
    }
    if (IsSidePunch(type)) {
        return landscapeSheet ? kFeedPortrait : kFeedLandscape;
    }
    return -1;
}

int FamilyFeed(SettingsContext* context, const FeedFamily& row) {
    const PaperInputs in = ReadPaperInputs(context);
    if (!IsFamilyPaper(context, row.family, in.paper, row.punching)) {
        return kFeedNone;
    }
    const int punch = PunchFeed(context, row, in.landscape);
    if (punch >= 0) {
        return punch;
    }
    if (GetItemValue(context, kFuncSelectStaple) == 0) {
        return kFeedEither;
    }
    const auto position = static_cast<std::int32_t>(GetItemValue(context, kStapleType));
    for (const StapleRow& staple : row.staples) {
        if (staple.position == position) {
            return FeedOf(staple.feed, in.landscape);
        }
    }
    return kFeedNone;
}

} // namespace

int RequiredFeedOrientation(SettingsContext* context) {
    if (!context) {
        return kFeedNone;
    }
    for (const FeedFamily& row : kFeedFamilies) {
        if (IsFinisherPresent(context, row.family)) {
            return FamilyFeed(context, row);
        }
    }
    return kFeedNone;
}

int InsertTrayMatchesSource(SettingsContext* context, std::uint16_t trayField) {
    if (!context) {
        return 0;
    }
    const auto kind = static_cast<std::int32_t>(GetItemValue(context, trayField));
    std::int16_t paper = -1;
    std::int32_t orientation = -1;
    GetTrayPaper(context, kind, &paper, &orientation);
    // A tray kind without a paper of its own matches nothing.
    if (paper == -1 || orientation == -1) {
        return 0;
    }
    return SourceTrayMatchesPaperNoAuto(context, paper, orientation);
}
