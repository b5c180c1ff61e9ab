// The finisher fields of the computed rule fields (723-817): per family its feed judgements
// (PortSet, LandSet), the papers it staples and punches, its short-edge test and the staple and
// punch positions it can serve.
#include "settings/core/public/fields.h"
#include "settings/core/setting_rules.h"
#include "settings/model/computed_fields.h"
#include "settings/model/computed_internal.h"
#include "settings/model/tray_papers.h"

#include <iterator>

namespace {

constexpr std::uint32_t kKindMachine131 = 131;
constexpr std::uint32_t kKindMachine138 = 138;
constexpr std::uint32_t kKindMachine142 = 142;
constexpr std::int32_t kDriverPaper512 = 512;

// What a finisher field tells about its family.
enum class Role : std::uint8_t {
    kPortSet,     // the source tray feeds the paper with orientation bit 0
    kLandSet,     // ... with bit 1, for a paper that is not long
    kStapleSize,  // the paper is on the family list (the single support size of some families)
    kPunchSize,   // ... or one of its extra sizes
    kShortEdge,   // the paper is not on the family's short-edge list
    kPunchType,   // the chosen punch type is served
    kStapleType,  // the chosen staple position is served
    kA4LetterSet, // FinBF11 only
    kMiddleSet,   // FinBF11 only
};

struct FieldRow {
    std::uint16_t id;
    FinisherFamily family;
    Role role;
};

using F = FinisherFamily;
constexpr FieldRow kFinisherFields[] = {
    {723, F::kFin2250, Role::kPortSet},      {724, F::kFin2250, Role::kLandSet},
    {725, F::kFin2250, Role::kStapleSize},   {726, F::kFin2250, Role::kPunchType},
    {727, F::kFin2250, Role::kStapleType},   {728, F::kFin2250, Role::kPunchSize},
    {729, F::kFin2250, Role::kShortEdge},    {739, F::kFinType14, Role::kPortSet},
    {740, F::kFinType14, Role::kLandSet},    {741, F::kFinType14, Role::kStapleSize},
    {742, F::kFinType14, Role::kStapleType}, {755, F::kFin1000, Role::kPortSet},
    {756, F::kFin1000, Role::kLandSet},      {757, F::kFin1000, Role::kStapleSize},
    {758, F::kFin1000, Role::kStapleType},   {759, F::kFin50FIN2, Role::kPortSet},
    {760, F::kFin50FIN2, Role::kLandSet},    {761, F::kFin50FIN2, Role::kStapleSize},
    {762, F::kFin50FIN2, Role::kPunchType},  {763, F::kFin50FIN2, Role::kStapleType},
    {764, F::kFin50FIN2, Role::kPunchSize},  {765, F::kFin50FIN2, Role::kShortEdge},
    {771, F::kFinTalon, Role::kPortSet},     {772, F::kFinTalon, Role::kLandSet},
    {773, F::kFinTalon, Role::kStapleSize},  {774, F::kFinTalon, Role::kStapleType},
    {775, F::kFIN4, Role::kPortSet},         {776, F::kFIN4, Role::kLandSet},
    {777, F::kFIN4, Role::kStapleSize},      {778, F::kFIN4, Role::kPunchType},
    {779, F::kFIN4, Role::kStapleType},      {780, F::kFIN4, Role::kPunchSize},
    {781, F::kFIN4, Role::kShortEdge},       {787, F::kFinBF11, Role::kPortSet},
    {788, F::kFinBF11, Role::kLandSet},      {789, F::kFinBF11, Role::kA4LetterSet},
    {790, F::kFinBF11, Role::kMiddleSet},    {791, F::kFinBF11, Role::kStapleSize},
    {792, F::kFinBF11, Role::kStapleType},   {795, F::kFIN3, Role::kPortSet},
    {796, F::kFIN3, Role::kLandSet},         {797, F::kFIN3, Role::kStapleSize},
    {798, F::kFIN3, Role::kPunchType},       {799, F::kFIN3, Role::kStapleType},
    {800, F::kFIN3, Role::kPunchSize},       {801, F::kFIN3, Role::kShortEdge},
    {803, F::kFinMF, Role::kPortSet},        {804, F::kFinMF, Role::kLandSet},
    {805, F::kFinMF, Role::kStapleSize},     {806, F::kFinMF, Role::kPunchType},
    {807, F::kFinMF, Role::kStapleType},     {808, F::kFinMF, Role::kPunchSize},
    {809, F::kFinMF, Role::kShortEdge},      {811, F::kFin50, Role::kPortSet},
    {812, F::kFin50, Role::kLandSet},        {813, F::kFin50, Role::kStapleSize},
    {814, F::kFin50, Role::kPunchType},      {815, F::kFin50, Role::kStapleType},
    {816, F::kFin50, Role::kPunchSize},      {817, F::kFin50, Role::kShortEdge},
};

const FieldRow* FindFinisherField(FieldId fieldId) {
    for (const FieldRow& row : kFinisherFields) {
        if (row.id == FieldNumber(fieldId)) {
            return &row;
        }
    }
    return nullptr;
}

// The papers a family's feed judgements leave out on some machines.
bool IsFeedException(FinisherFamily family, bool landSet, const PaperInputs& in) {
    const std::int32_t a = in.paper;
    switch (family) {
    case F::kFinType14:
        if (!landSet) {
            return a == kPaperExecutive || a == kPaperB5 || a == kPaperP16K;
        }
        return a == kPaperExecutive && in.modelKind == kKindMachine131;
    case F::kFinTalon:
        return !landSet && a == kDriverPaper512 && in.modelKind == kKindMachine142;
    case F::kFin50FIN2:
    case F::kFIN3:
    case F::kFinMF:
    case F::kFin50:
        return a == kPaperA5 && in.modelKind == kKindMachine138;
    case F::kFin2250:
    case F::kFin1000:
    case F::kFIN4:
    case F::kFinBF11:
        return false;
    }
    return false;
}

// PortSet and LandSet of every family but FinBF11.
std::int32_t FeedSet(SettingsContext* context, FinisherFamily family, bool landSet) {
    if (!IsFinisherPresent(context, family)) {
        return 0;
    }
    const PaperInputs in = ReadPaperInputs(context);
    if (IsFeedException(family, landSet, in) || !IsFinisherPaper(context, family, in.paper, 1)) {
        return 0;
    }
    if (landSet) {
        return !IsLongPaper(context, in.paper) && SourceTrayMatchesPaper(context, in.paper, kTrayLandscape);
    }
    return SourceTrayMatchesPaper(context, in.paper, kTrayPortrait);
}

std::int32_t FinBF11Field(SettingsContext* context, Role role) {
    if (role == Role::kStapleSize) {
        // The support size needs no finisher: the family list, or B5 fed landscape. Only the
        // output paper of the paper inputs is asked, so that the answer follows its fields alone.
        const std::int32_t paper = ResolveOutputPaper(context);
        return IsFinisherPaper(context, F::kFinBF11, paper, 0) ||
               (paper == kPaperB5 && SourceTrayMatchesPaper(context, paper, kTrayLandscape));
    }
    // Without the finisher the other roles answer 0 whatever the paper: the paper inputs are
    // read only with it, so that the answer follows the finisher's fields alone.
    if (!IsFinisherPresent(context, F::kFinBF11)) {
        return 0;
    }
    const PaperInputs in = ReadPaperInputs(context);
    const FinBF11Feeds feeds = ReadFinBF11Feeds(context, in);
    switch (role) {
    case Role::kPortSet:
        return feeds.portSet;
    case Role::kLandSet:
        return feeds.landSet;
    case Role::kA4LetterSet:
        return feeds.a4LetterSet;
    case Role::kMiddleSet:
        return feeds.middleSet;
    case Role::kStapleType:
        return StapleTypeSupport(context, F::kFinBF11);
    case Role::kStapleSize:
    case Role::kPunchSize:
    case Role::kShortEdge:
    case Role::kPunchType:
        return 0;
    }
    return 0;
}

} // namespace

std::int32_t FinisherFieldValue(SettingsContext* context, FieldId fieldId) {
    const FieldRow* row = FindFinisherField(fieldId);
    if (!row) {
        return 0;
    }
    if (row->family == F::kFinBF11) {
        return FinBF11Field(context, row->role);
    }
    switch (row->role) {
    case Role::kPortSet:
        return FeedSet(context, row->family, false);
    case Role::kLandSet:
        return FeedSet(context, row->family, true);
    case Role::kStapleSize:
        return IsFinisherPaper(context, row->family, ResolveOutputPaper(context), 0);
    case Role::kPunchSize:
        return IsFinisherPaper(context, row->family, ResolveOutputPaper(context), 1);
    case Role::kShortEdge:
        return IsShortEdgePunchPaper(context, row->family, ResolveOutputPaper(context));
    case Role::kPunchType:
        return PunchTypeSupport(context, row->family);
    case Role::kStapleType:
        return StapleTypeSupport(context, row->family);
    case Role::kA4LetterSet:
    case Role::kMiddleSet:
        return 0;
    }
    return 0;
}

int IsFinisherPresent(const SettingsContext* context, FinisherFamily family) {
    switch (family) {
    case F::kFin2250:
        return HasFin2250Finisher(context);
    case F::kFin1000:
        return HasFin1000Finisher(context);
    case F::kFinBF11:
        return HasFinBF11Finisher(context);
    case F::kFinType14:
        return HasFinType14Finisher(context);
    case F::kFinTalon:
        return HasFinTalonFinisher(context);
    case F::kFinMF:
        return HasFinMFGroup(context);
    case F::kFin50:
        return HasFIN2Group(context);
    case F::kFin50FIN2:
        return HasFin50FIN2Group(context);
    case F::kFIN3:
        return HasFIN3Group(context);
    case F::kFIN4:
        return HasFIN4Group(context);
    }
    return 0;
}

int IsOptionSet(const SettingsContext* context, ReaderSlot option) {
    return ReadCachedField(context, option) != 0 ? 1 : 0;
}
