// The staple-type fields of the finisher families: whether the chosen staple position lands on an
// edge that the output paper, as the source tray feeds it, offers.
#include "settings/model/computed_internal.h"
#include "settings/model/tray_papers.h"

namespace {

// Judges whether the chosen staple position can be served, as 1 or 0. StapleTypeSupport checks the
// finisher, reads the paper inputs and the position, and sends FinBF11 to its own feed judgements.
// The other families must also take the paper and have a tray that feeds it; FamilyValue then
// matches the position with the edges by family.
constexpr std::uint32_t kKindMachine144 = 144;
constexpr std::uint32_t kKindMachine150 = 150;
constexpr std::uint32_t kKindMachine151 = 151;

// The middle staple (68) of FinMF, Fin50 and FIN3: papers it never takes.
bool IsMiddleStapleExcluded(FinisherFamily family, std::int32_t a, std::uint32_t kind) {
    // Off kind 144 the three families share one rule. On 144 only FinMF also refuses Legal, Folio
    // and 517, so Legal can pass for FIN3 but not for FinMF.
    if (kind != kKindMachine144) {
        return a == kPaperLegal || a == kPaperB5;
    }
    if (family == FinisherFamily::kFinMF) {
        return a == kPaperLegal || a == kPaperExecutive || a == kPaperB5 || a == kPaperFolio ||
               a == kPaperP16K || a == 513 || a == 514 || a == 517;
    }
    return a == kPaperExecutive || a == kPaperB5 || a == kPaperP16K || a == 513 || a == 514;
}

// The positions that FinMF, Fin50FIN2, Fin50 and FIN3 share; 68 is asked separately.
std::int32_t SharedValue(std::int32_t s, const Edges& e) {
    switch (s) {
    case 33:
    case 65:
        return e.Top();
    case 34:
    case 66:
    case 67:
        return e.Side();
    // No edge is asked for 49 and 50: StapleTypeSupport has already made sure that some tray feeds
    // the paper.
    case 49:
    case 50:
        return 1;
    default:
        return 0;
    }
}

// B5 is served from a landscape feed only: with just a portrait feed, every position answers 0 for
// it.
std::int32_t Fin4Value(std::int32_t s, const PaperInputs& in, const Edges& e) {
    const bool notB5 = in.paper != kPaperB5;
    switch (s) {
    case 49:
    case 50:
        return e.landscape || notB5;
    case 33:
    case 65:
        return e.portrait && !e.sheet ? notB5 : (e.landscape && e.sheet);
    case 34:
    case 66:
    case 67:
        return e.portrait && e.sheet ? notB5 : (e.landscape && !e.sheet);
    case 68:
        return e.portrait && notB5;
    default:
        return 0;
    }
}

std::int32_t Fin2250Value(SettingsContext* context, std::int32_t s, const PaperInputs& in, Edges e) {
    // On machine kind 150 a long paper fed landscape offers no edge.
    if (in.modelKind == kKindMachine150 && IsLongPaper(context, in.paper)) {
        // The edges were passed by value, so this stays local. It affects the Top and Side
        // positions, not 49 and 50, which look at no edge.
        e.landscape = false;
    }
    switch (s) {
    case 49:
    case 50:
        return 1;
    case 33:
    case 65:
    case 17:
    case 18:
        return e.Top();
    case 34:
    case 66:
    case 67:
    case 1:
    case 2:
        return e.Side();
    default:
        return 0;
    }
}

// FinBF11: the staple positions by the family's own feed judgements.
std::int32_t FinBF11Value(SettingsContext* context, std::int32_t s, const PaperInputs& in) {
    const FinBF11Feeds f = ReadFinBF11Feeds(context, in);
    switch (s) {
    case 33:
    case 34:
        return f.portSet || f.landSet || f.a4LetterSet;
    case 65:
        // Example: A3 fed portrait sets portSet, so 65 is served while the sheet is not landscape,
        // and 66 and 67 when it is. A4 fed portrait sets no portSet, so it gets 33 and 34 but none
        // of these.
        return (f.portSet && !in.landscape) || (f.landSet && in.landscape);
    case 66:
    case 67:
        return (f.portSet && in.landscape) || (f.landSet && !in.landscape);
    case 68:
        return f.middleSet;
    default:
        return 0;
    }
}

std::int32_t FamilyValue(SettingsContext* context, FinisherFamily family, std::int32_t s,
                         const PaperInputs& in, Edges e) {
    switch (family) {
    case FinisherFamily::kFin2250:
        return Fin2250Value(context, s, in, e);
    case FinisherFamily::kFinType14:
        // B5 loses its portrait feed here, so only a landscape feed can still offer it an edge.
        if (in.paper == kPaperB5) {
            e.portrait = false;
        }
        return s == 49 ? e.Top() : (s == 50 ? e.Side() : 0);
    case FinisherFamily::kFin1000:
        return s == 33 ? e.Top() : (s == 34 ? e.Side() : 0);
    case FinisherFamily::kFinTalon:
        return s == 49 || s == 50 ? 1 : (s == 65 ? e.Top() : (s == 66 || s == 67 ? e.Side() : 0));
    case FinisherFamily::kFin50FIN2:
        return SharedValue(s, e);
    case FinisherFamily::kFinMF:
        return s == 68 ? e.portrait && !IsMiddleStapleExcluded(family, in.paper, in.modelKind)
                       : SharedValue(s, e);
    case FinisherFamily::kFin50:
    case FinisherFamily::kFIN3:
        if (s == 68) {
            // Fin50 and FIN3 need this option for position 68, which FinMF serves without it.
            return IsOptionSet(context, kReadOptFinBF) && e.portrait &&
                   !IsMiddleStapleExcluded(family, in.paper, in.modelKind);
        }
        return SharedValue(s, e);
    case FinisherFamily::kFIN4:
        return Fin4Value(s, in, e);
    case FinisherFamily::kFinBF11:
        return FinBF11Value(context, s, in);
    }
    return 0;
}

} // namespace

// Presence of the finisher is not tested here; both StapleTypeSupport and FinBF11Field check it
// before calling.
FinBF11Feeds ReadFinBF11Feeds(SettingsContext* context, const PaperInputs& in) {
    const std::int32_t a = in.paper;
    const bool a4OrLetter = a == kPaperA4 || a == kPaperLetter;
    const bool longPaper = IsLongPaper(context, a) != 0;
    const bool portraitFed = SourceTrayMatchesPaper(context, a, kTrayPortrait) != 0;
    FinBF11Feeds f{};
    f.portSet = longPaper && portraitFed;
    f.landSet = (a4OrLetter || a == kPaperB5) && SourceTrayMatchesPaper(context, a, kTrayLandscape);
    f.a4LetterSet = a4OrLetter && portraitFed;
    // Legal counts for the middle staple on kind 151 only, while portSet accepts it on every kind
    // as a long paper.
    f.middleSet =
        (a != kPaperLegal || in.modelKind == kKindMachine151) && (a4OrLetter || longPaper) && portraitFed;
    return f;
}

std::int32_t StapleTypeSupport(SettingsContext* context, FinisherFamily family) {
    if (!IsFinisherPresent(context, family)) {
        return 0;
    }
    const PaperInputs in = ReadPaperInputs(context);
    const auto s = static_cast<std::int32_t>(ReadCachedField(context, kReadStapleType));
    // FinBF11 judges by its own feed fields, without the common preconditions.
    if (family == FinisherFamily::kFinBF11) {
        // The common paper test below would refuse B5, which is not on the FinBF11 list although
        // landSet accepts it.
        return FinBF11Value(context, s, in);
    }
    if (!IsFinisherPaper(context, family, in.paper, 0) || !(in.portraitTray || in.landscapeTray)) {
        return 0;
    }
    return FamilyValue(context, family, s, in, Edges{in.portraitTray, in.landscapeTray, in.landscape});
}
