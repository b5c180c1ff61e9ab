// The punch-type fields of the punching finisher families: whether the chosen punch type lands on
// an edge that the output paper, as the source tray feeds it, offers.
#include "settings/model/computed_internal.h"
#include "settings/model/tray_papers.h"

#include <initializer_list>

namespace {

// Judges whether the chosen punch type can be served, as 1 or 0. PunchTypeSupport first rules out
// no-punch options, an absent finisher, and papers that the family does not take or no tray feeds.
// FamilyKinds then turns the installed options into a set of punch kinds, and IsKindAllowed tests
// the type against it. What remains is matched with an Edges value made from the tray feeds and
// the sheet orientation: mostly by TableValue, for which FIN3 and Fin50 work out two flags first,
// while FIN4 has a switch of its own.
constexpr std::uint32_t kKindMachine144 = 144;
constexpr std::uint32_t kKindMachine150 = 150;

// Punch kinds (the high four bits of a punch type) as bits of an allowed set.
constexpr std::uint8_t kKind0 = 0x1; // 1-3
constexpr std::uint8_t kKind1 = 0x2; // 17-19
constexpr std::uint8_t kKind2 = 0x4; // 33-35
constexpr std::uint8_t kKind3 = 0x8; // 49-51

// A row of a variant table: when any of its options is set, the punch kinds it allows.
struct VariantRow {
    // An initializer_list does not own its elements: the rows are built inside the call to
    // AllowedKinds and must not be kept after it.
    std::initializer_list<ReaderSlot> options;
    std::uint8_t kinds;
};

int AnySet(SettingsContext* context, std::initializer_list<ReaderSlot> options) {
    for (ReaderSlot option : options) {
        if (IsOptionSet(context, option)) {
            return 1;
        }
    }
    return 0;
}

// The kinds that the first variant row with a set option allows; every kind when none is set.
std::uint8_t AllowedKinds(SettingsContext* context, std::initializer_list<VariantRow> rows) {
    // Row order decides when options of several rows are set. For Fin2250 with both
    // kReadOptFin2000 and kReadOptFin2000NA, the first row wins and only kind 0 is allowed.
    for (const VariantRow& row : rows) {
        if (AnySet(context, row.options)) {
            return row.kinds;
        }
    }
    return kKind0 | kKind1 | kKind2 | kKind3;
}

bool IsKindAllowed(std::int32_t type, std::uint8_t kinds) {
    // Type 35 is 0x23: position 3 of kind 2, tested against bit 0x4. Type 4 fails on its position
    // and type 65 on its kind. Higher bits are ignored here, so 257 passes as position 1 of kind
    // 0, but the value functions do not know it and answer 0.
    const std::int32_t position = type & 0xF;
    const std::int32_t kind = (type >> 4) & 0xF;
    return position >= 1 && position <= 3 && kind <= 3 && (kinds & (1u << kind)) != 0;
}

// The common table of punch types: top and side types of kinds 0 and 3 by the edge rules; kinds
// 1 and 2 answer f on a landscape-fed edge and g on a portrait-fed one.
std::int32_t TableValue(std::int32_t type, const Edges& e, bool f, bool g) {
    switch (type) {
    case 1:
    case 49:
        return e.Top();
    case 2:
    case 3:
    case 50:
    case 51:
        return e.Side();
    case 17:
    case 33:
        // The sheet orientation picks the feed that matters: with e.sheet set only a landscape
        // feed counts and f decides, without it only a portrait feed counts and g decides. Types
        // 18, 19, 34 and 35 below use the opposite pairing.
        return e.landscape && e.sheet ? f : (e.portrait && !e.sheet ? g : false);
    case 18:
    case 19:
    case 34:
    case 35:
        return e.landscape && !e.sheet ? f : (e.portrait && e.sheet ? g : false);
    default:
        return 0;
    }
}

std::uint8_t FamilyKinds(SettingsContext* context, FinisherFamily family, std::uint32_t kind) {
    switch (family) {
    case FinisherFamily::kFin2250:
        return AllowedKinds(
            context, {{{kReadOptFin2000, kReadOptFin3000, kReadOptFin3000NA2, kReadOptFin3000EU2}, kKind0},
                      {{kReadOptFin2000NA}, kKind0 | kKind1},
                      {{kReadOptFin2000EU}, kKind0 | kKind2},
                      {{kReadOptFin2000NE}, kKind3},
                      {{kReadOptFin3000NA3}, kKind1}});
    case FinisherFamily::kFin50FIN2:
        return AllowedKinds(context, {{{kReadOptFin50}, kKind0},
                                      {{kReadOptFIN2NASecond}, kKind0 | kKind1},
                                      {{kReadOptFIN2EUSecond}, kKind0 | kKind2},
                                      {{kReadOptFIN2NESecond}, kKind3}});
    case FinisherFamily::kFinMF:
        return AllowedKinds(context, {{{kReadOptFinMF}, kKind0},
                                      {{kReadOptFIN1NA}, kKind0 | kKind1},
                                      {{kReadOptFIN1EU}, kKind0 | kKind2},
                                      {{kReadOptFIN1NE}, kKind3}});
    case FinisherFamily::kFIN3:
        // Only this family looks at the machine kind: on 144 the kReadOptFin100 row also admits
        // types 17-19.
        return AllowedKinds(context,
                            {{{kReadOptFin100},
                              static_cast<std::uint8_t>(kind == kKindMachine144 ? kKind0 | kKind1 : kKind0)},
                             {{kReadOptFIN3NA}, kKind0 | kKind1},
                             {{kReadOptFIN3EU}, kKind0 | kKind2},
                             {{kReadOptFIN3NE}, kKind3}});
    case FinisherFamily::kFin50:
        // For Fin50 the option kReadOptFIN2NoPunch admits types 33-35 and does not turn punching
        // off; IsNoPunchSet answers 0 for this family.
        return AllowedKinds(context, {{{kReadOptFIN2NA, kReadOptFIN2NE}, kKind0},
                                      {{kReadOptFIN2EU}, kKind1},
                                      {{kReadOptFIN2NoPunch}, kKind2}});
    case FinisherFamily::kFIN4:
        return AllowedKinds(context, {{{kReadOptFin1Dom}, kKind0},
                                      {{kReadOptFIN4NA2}, kKind0 | kKind1},
                                      {{kReadOptFIN4EU}, kKind0},
                                      {{kReadOptFIN4NE}, kKind3},
                                      {{kReadOptFin2Dom}, kKind2}});
    case FinisherFamily::kFinType14:
    case FinisherFamily::kFin1000:
    case FinisherFamily::kFinTalon:
    case FinisherFamily::kFinBF11:
        // An empty set makes IsKindAllowed refuse every type, so PunchTypeSupport ends before its
        // family switch.
        return 0;
    }
    return 0;
}

// The family's no-punch options; Fin50 has none.
int IsNoPunchSet(SettingsContext* context, FinisherFamily family) {
    switch (family) {
    case FinisherFamily::kFin2250:
        return AnySet(context, {kReadOptFin2000NoPunch, kReadOptFin3000NoPunch});
    case FinisherFamily::kFin50FIN2:
        return IsOptionSet(context, kReadOptFIN2NoPunchSecond);
    case FinisherFamily::kFinMF:
        return IsOptionSet(context, kReadOptFIN1NoPunch);
    case FinisherFamily::kFIN3:
        return IsOptionSet(context, kReadOptFIN3NoPunch);
    case FinisherFamily::kFIN4:
        return IsOptionSet(context, kReadOptFIN4NoPunch);
    case FinisherFamily::kFin50:
    case FinisherFamily::kFinType14:
    case FinisherFamily::kFin1000:
    case FinisherFamily::kFinTalon:
    case FinisherFamily::kFinBF11:
        return 0;
    }
    return 0;
}

bool IsA4OrLetter(std::int32_t paper) {
    return paper == kPaperA4 || paper == kPaperLetter;
}

// FIN4 answers by its own rules; its NA2 variant limits the papers of the plain types.
std::int32_t Fin4Value(SettingsContext* context, std::int32_t type, const PaperInputs& in, const Edges& e,
                       bool x) {
    const bool na2 = IsOptionSet(context, kReadOptFIN4NA2) != 0;
    const std::int32_t a = in.paper;
    switch (type) {
    case 1:
        // Without NA2 the paper does not matter here. With NA2 a landscape feed serves only A4 and
        // Letter, and a portrait feed all but B4: B5 fed landscape with e.sheet set gives 0, A4
        // gives 1.
        return e.landscape && e.sheet ? (!na2 || IsA4OrLetter(a))
                                      : (e.portrait && !e.sheet && (!na2 || a != kPaperB4));
    case 2:
    case 3:
        return e.portrait && e.sheet ? (!na2 || a != kPaperB4)
                                     : (e.landscape && !e.sheet && (!na2 || IsA4OrLetter(a)));
    case 17:
        // Of the papers FIN4 takes, just 8, 3 and the extra size 6 are off its short-edge list, so
        // x holds for these alone on a portrait feed.
        return e.landscape && e.sheet ? IsA4OrLetter(a) : (e.portrait && !e.sheet && x);
    case 18:
    case 19:
        return e.landscape && !e.sheet ? IsA4OrLetter(a) : (e.portrait && e.sheet && x);
    case 33:
        return e.landscape && e.sheet ? a == kPaperA4 : (e.portrait && !e.sheet && x && a == kPaperA3);
    case 34:
    case 35:
        return e.landscape && !e.sheet ? a == kPaperA4 : (e.portrait && e.sheet && x && a == kPaperA3);
    case 49:
        return e.Top();
    case 50:
    case 51:
        return e.Side();
    default:
        return 0;
    }
}

// FIN3 on machine kind 144: Statement and B5 lose some landscape-fed types, and types 49-51 keep
// a Statement exception of the NE variant.
std::int32_t Fin3Value(SettingsContext* context, std::int32_t type, const PaperInputs& in, const Edges& e,
                       bool x) {
    const bool k144 = in.modelKind == kKindMachine144;
    const std::int32_t a = in.paper;
    const bool statement = a == kPaperStatement;
    // These types are settled before TableValue because the exception touches only the
    // portrait-fed half. On kind 144 with the NE option, Statement and type 49, a portrait feed
    // without e.sheet gives 0, while a landscape feed with e.sheet still gives 1.
    if (type == 49 || type == 50 || type == 51) {
        const bool neStatement = k144 && statement && IsOptionSet(context, kReadOptFIN3NE);
        if (type == 49) {
            return (e.landscape && e.sheet) || (e.portrait && !e.sheet && !neStatement);
        }
        return (e.landscape && !e.sheet) || (e.portrait && e.sheet && !neStatement);
    }
    const std::int32_t kind = type >> 4;
    // The defaults leave the landscape-fed edge open and tie the portrait-fed one to the
    // short-edge test. Kind 0 ignores both flags in TableValue.
    bool f = true;
    bool g = x;
    if (k144 && kind == 1) {
        f = !(statement && IsOptionSet(context, kReadOptFIN3NA));
    } else if (k144 && kind == 2) {
        const bool eu = IsOptionSet(context, kReadOptFIN3EU) != 0;
        f = !((statement || a == kPaperB5) && eu);
        // On kind 144 types 33-35 need the EU option for a portrait feed, though not for a
        // landscape one. A3 fed portrait with type 33 and no e.sheet gives 1 with the option and 0
        // without it.
        g = eu && a != kPaperB4 && x;
    }
    return TableValue(type, e, f, g);
}

// Fin50 on machine kind 144, as FIN3 with the FIN2 options; types 49-51 answer 0.
std::int32_t Fin50Value(SettingsContext* context, std::int32_t type, const PaperInputs& in, const Edges& e,
                        bool x) {
    // With no variant option set AllowedKinds admits every kind, so types 49-51 can get this far,
    // and TableValue would answer them by the edges.
    if (type >= 49) {
        return 0;
    }
    const bool k144 = in.modelKind == kKindMachine144;
    const std::int32_t a = in.paper;
    const std::int32_t kind = type >> 4;
    bool f = true;
    bool g = x;
    if (k144 && kind == 1) {
        f = !(a == kPaperStatement && IsOptionSet(context, kReadOptFIN2EU));
    } else if (k144 && kind == 2) {
        const bool noPunch = IsOptionSet(context, kReadOptFIN2NoPunch) != 0;
        f = !((a == kPaperStatement || a == kPaperB5) && noPunch);
        // As in Fin3Value, the portrait-fed edge needs the option, a paper other than B4 and the
        // short-edge test together.
        g = noPunch && a != kPaperB4 && x;
    }
    return TableValue(type, e, f, g);
}

} // namespace

std::int32_t PunchTypeSupport(SettingsContext* context, FinisherFamily family) {
    if (IsNoPunchSet(context, family) || !IsFinisherPresent(context, family)) {
        return 0;
    }
    const PaperInputs in = ReadPaperInputs(context);
    // The 1 lets in the extra sizes, so A5 and Statement can be punched; StapleTypeSupport passes
    // 0 and refuses them.
    if (!IsFinisherPaper(context, family, in.paper, 1) || !(in.portraitTray || in.landscapeTray)) {
        return 0;
    }
    const auto type = static_cast<std::int32_t>(ReadCachedField(context, kReadPunchType));
    // This has to come before the value functions, since most of their cases do not ask which
    // variant is installed. With only kReadOptFin2000NE set, type 1 stops here; TableValue would
    // judge it by the edges alone.
    if (!IsKindAllowed(type, FamilyKinds(context, family, in.modelKind))) {
        return 0;
    }
    // The values go in by position: portrait feed, landscape feed, sheet orientation. Exchanging
    // the first two would swap the f and g cases.
    Edges e{in.portraitTray, in.landscapeTray, in.landscape};
    const bool x = IsShortEdgePunchPaper(context, family, in.paper) != 0;
    switch (family) {
    case FinisherFamily::kFin2250:
        // On machine kind 150 a long paper fed landscape offers no edge.
        if (in.modelKind == kKindMachine150 && IsLongPaper(context, in.paper)) {
            // A portrait feed still counts. A3 on kind 150 with both feeds and type 17 gives 0
            // when the sheet is landscape, but 1 when it is not, because A3 passes the short-edge
            // test.
            e.landscape = false;
        }
        return TableValue(type, e, true, x);
    case FinisherFamily::kFin50FIN2:
        return TableValue(type, e, true, x);
    case FinisherFamily::kFinMF: {
        const bool statementLimit =
            in.modelKind == kKindMachine144 && in.paper == kPaperStatement &&
            (IsOptionSet(context, kReadOptFIN1NA) || IsOptionSet(context, kReadOptFIN1EU));
        // The limit only clears f, so Statement loses types 17-19 and 33-35 on a landscape feed
        // and keeps its other answers.
        return TableValue(type, e, !statementLimit, x);
    }
    case FinisherFamily::kFIN3:
        return Fin3Value(context, type, in, e, x);
    case FinisherFamily::kFin50:
        return Fin50Value(context, type, in, e, x);
    case FinisherFamily::kFIN4:
        return Fin4Value(context, type, in, e, x);
    case FinisherFamily::kFinType14:
    case FinisherFamily::kFin1000:
    case FinisherFamily::kFinTalon:
    case FinisherFamily::kFinBF11:
        return 0;
    }
    return 0;
}
