// The feed orientation that the installed finisher needs, and the insert-tray paper checks.
#include "settings/model/feed_orientation.h"

#include "settings/core/field_dictionary.h"
#include "settings/model/computed_internal.h"
#include "settings/model/tray_papers.h"
#include "names/field_dictionary.h"

#include <span>

namespace {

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
// The span takes the first seven rows, so the row for 68 must stay last in the shared list, and a
// row inserted before it would push another one out.
constexpr std::span<const StapleRow> kStaplesFin50FIN2{kStaplesShared, 7};
constexpr StapleRow kStaplesFin2250[] = {{33, Feed::kTopEdge},  {65, Feed::kTopEdge},  {34, Feed::kSideEdge},
                                         {66, Feed::kSideEdge}, {67, Feed::kSideEdge}, {49, Feed::kEither},
                                         {50, Feed::kEither}};
constexpr StapleRow kStaplesFin1000[] = {{33, Feed::kTopEdge}, {34, Feed::kSideEdge}};
// Positions 33 and 34 accept either feed here, while the shared list ties each to an edge, so the
// two tables cannot be merged.
constexpr StapleRow kStaplesFinBF11[] = {{33, Feed::kEither},   {34, Feed::kEither},   {65, Feed::kTopEdge},
                                         {66, Feed::kSideEdge}, {67, Feed::kSideEdge}, {68, Feed::kPortrait}};
// Here 49 and 50 depend on the sheet, unlike in the other tables, where they accept either feed.
constexpr StapleRow kStaplesFinType14[] = {{49, Feed::kTopEdge}, {50, Feed::kSideEdge}};
constexpr StapleRow kStaplesFinTalon[] = {{49, Feed::kEither},
                                          {50, Feed::kEither},
                                          {65, Feed::kTopEdge},
                                          {66, Feed::kSideEdge},
                                          {67, Feed::kSideEdge}};

// A family in the order the finishers are tried, with whether it punches (its paper list is then
// asked with the extra sizes) and the staple positions it takes.
struct FeedFamily {
    FinisherFamily family;
    bool punching;
    std::span<const StapleRow> staples;
};

// The order matters: RequiredFeedOrientation stops at the first family that is present. A family
// marked as punching also needs its case in IsFeedNoPunchSet, or its no-punch option is ignored.
constexpr FeedFamily kFeedFamilies[] = {
    {FinisherFamily::kFin2250, true, kStaplesFin2250},
    {FinisherFamily::kFin1000, false, kStaplesFin1000},
    {FinisherFamily::kFinBF11, false, kStaplesFinBF11},
    {FinisherFamily::kFinType14, false, kStaplesFinType14},
    {FinisherFamily::kFinTalon, false, kStaplesFinTalon},
    {FinisherFamily::kFinMF, true, kStaplesShared},
    {FinisherFamily::kFin50, true, kStaplesShared},
    {FinisherFamily::kFin50FIN2, true, kStaplesFin50FIN2},
    {FinisherFamily::kFIN3, true, kStaplesShared},
    {FinisherFamily::kFIN4, true, kStaplesShared},
};

// The two edges are mirror images: on a landscape sheet a top-edge staple needs landscape feed and
// a side-edge staple portrait feed, and on a portrait sheet it is the other way round.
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
int IsFeedNoPunchSet(SettingsContext* context, FinisherFamily family) {
    switch (family) {
    case FinisherFamily::kFin2250:
        // Either of the two options is enough to rule out punching for this family.
        return IsOptionSet(context, kReadOptFin2000NoPunch) || IsOptionSet(context, kReadOptFin3000NoPunch);
    case FinisherFamily::kFinMF:
        return IsOptionSet(context, kReadOptFIN1NoPunch);
    case FinisherFamily::kFin50:
    // Both families consult the same option.
    case FinisherFamily::kFIN3:
        return IsOptionSet(context, kReadOptFIN3NoPunch);
    case FinisherFamily::kFin50FIN2:
        return IsOptionSet(context, kReadOptFIN2NoPunchSecond);
    case FinisherFamily::kFIN4:
        return IsOptionSet(context, kReadOptFIN4NoPunch);
    case FinisherFamily::kFin1000:
    case FinisherFamily::kFinBF11:
    case FinisherFamily::kFinType14:
    case FinisherFamily::kFinTalon:
        // PunchFeed turns these families away by their punching flag before asking, so the answer
        // only completes the switch.
        return 0;
    }
    return 0;
}

// The accepted types lie 16 apart; IsSidePunch takes the next two values of each group, and a type
// in neither list leaves the decision to the staple.
bool IsTopPunch(std::int32_t type) {
    return type == 1 || type == 17 || type == 33 || type == 49;
}

bool IsSidePunch(std::int32_t type) {
    return type == 2 || type == 3 || type == 18 || type == 19 || type == 34 || type == 35 || type == 50 ||
           type == 51;
}

// The punch position decides when punching is on; -1 when it passes the question on.
int PunchFeed(SettingsContext* context, const FeedFamily& row, bool landscapeSheet) {
    // The answer -1 is kept apart from the feed values, because FamilyFeed takes anything from 0
    // up as final. Punching must be possible for the family, not ruled out by its option, and
    // switched on.
    if (!row.punching || IsFeedNoPunchSet(context, row.family) ||
        ReadCachedField(context, kReadFuncPunch) == 0) {
        return -1;
    }
    const auto type = static_cast<std::int32_t>(ReadCachedField(context, kReadPunchType));
    // For this one family the types 49 to 51 do not decide the feed, so the staple settings do.
    // This check has to precede the two lists, which contain all three values.
    if (row.family == FinisherFamily::kFin50 && type >= 49 && type <= 51) {
        return -1;
    }
    if (IsTopPunch(type)) {
        return landscapeSheet ? kFeedLandscape : kFeedPortrait;
    }
    // For example, type 18 on a landscape sheet gives kFeedPortrait.
    if (IsSidePunch(type)) {
        return landscapeSheet ? kFeedPortrait : kFeedLandscape;
    }
    return -1;
}

int FamilyFeed(SettingsContext* context, const FeedFamily& row) {
    const PaperInputs in = ReadPaperInputs(context);
    // The paper is checked first: a sheet the finisher does not take gives kFeedNone, whatever the
    // punch and staple settings say.
    if (!IsFinisherPaper(context, row.family, in.paper, row.punching ? 1 : 0)) {
        return kFeedNone;
    }
    const int punch = PunchFeed(context, row, in.landscape);
    // A punch position outranks the staple, which is not even read once the punch has decided.
    if (punch >= 0) {
        return punch;
    }
    // With neither a deciding punch nor a staple, the sheet may be fed either way.
    if (ReadCachedField(context, kReadFuncStaple) == 0) {
        return kFeedEither;
    }
    const auto position = static_cast<std::int32_t>(ReadCachedField(context, kReadStapleType));
    // For kFin1000 on a portrait sheet, position 34 is a side-edge staple and gives
    // kFeedLandscape. Position 65 is not in that family's list, so the loop finds nothing and the
    // result is kFeedNone.
    for (const StapleRow& staple : row.staples) {
        if (staple.position == position) {
            return FeedOf(staple.feed, in.landscape);
        }
    }
    return kFeedNone;
}

// The insert tray's kind through its reader.
std::uint64_t ReadInsertTray(SettingsContext* context, FieldId trayField) {
    // The listed trays go through their own readers; any other field is read directly by its id.
    switch (trayField) {
    case FieldId::vdmCoverInputTray:
        return ReadCachedField(context, kReadCoverInputTray);
    case FieldId::vdmMPInputTray:
        return ReadCachedField(context, kReadMPInputTray);
    case FieldId::vdmBackCoverInputTray:
        return ReadBackCoverInputTray(context);
    case FieldId::wdmChapterTray:
        return ReadChapterTray(context);
    case FieldId::vdmReverseCoverInputTray:
        return ReadReverseCoverInputTray(context);
    default:
        return GetItemValue(context, trayField);
    }
}

} // namespace

int RequiredFeedOrientation(SettingsContext* context) {
    if (!context) {
        return kFeedNone;
    }
    for (const FeedFamily& row : kFeedFamilies) {
        // The first finisher present gives the final answer. If it returns kFeedNone, later
        // families are not tried.
        if (IsFinisherPresent(context, row.family)) {
            return FamilyFeed(context, row);
        }
    }
    return kFeedNone;
}

int InsertTrayMatchesSource(SettingsContext* context, FieldId trayField) {
    if (!context) {
        return 0;
    }
    const auto kind = static_cast<std::uint32_t>(ReadInsertTray(context, trayField));
    // Both outputs start at -1 so that a lookup which leaves either one unset is recognised below.
    std::int16_t paper = -1;
    std::int32_t orientation = -1;
    GetTrayPaper(context, kind, &paper, &orientation);
    // A tray kind without a paper of its own matches nothing.
    if (paper == -1 || orientation == -1) {
        return 0;
    }
    // The match is made on paper and orientation together, and its result is passed on unchanged.
    return SourceTrayMatchesPaperNoAuto(context, paper, orientation);
}
