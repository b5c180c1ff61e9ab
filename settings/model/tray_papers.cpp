// Tray paper lookups: the settings of each tray kind, automatic selection, the machines' paper
// classes and tray lists, and the bypass tests of the inserts.
#include "settings/model/tray_papers.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/field_readers.h"
#include "names/field_dictionary.h"

#include <array>
#include <cstddef>
#include <span>

namespace {

// The readers of one tray: paper, orientation bit and lock bit (kReaderSlotCount: no lock).
struct TrayReaders {
    ReaderSlot paper;
    ReaderSlot orientation;
    ReaderSlot lock;
};

constexpr TrayReaders kTray1 = {kReadTray1Paper, kReadTray1Orient, kReadTray1Lock};
constexpr TrayReaders kTray2 = {kReadTray2Paper, kReadTray2Orient, kReadTray2Lock};
constexpr TrayReaders kTray3 = {kReadTray3Paper, kReadTray3Orient, kReadTray3Lock};
constexpr TrayReaders kTray4 = {kReadTray4Paper, kReadTray4Orient, kReadTray4Lock};
constexpr TrayReaders kTray5 = {kReadTray5Paper, kReadTray5Orient, kReadTray5Lock};
constexpr TrayReaders kTray6 = {kReadTray6Paper, kReadTray6Orient, kReadTray6Lock};
constexpr TrayReaders kTray7 = {kReadTray7Paper, kReadTray7Orient, kReadTray7Lock};
constexpr TrayReaders kLargeCapacity = {kReadLctPaper, kReadLctOrient, kReadLctLock};
constexpr TrayReaders kManualBypass = {kReadManualPaper, kReadManualOrient, kReadManualLock};
constexpr TrayReaders kMultiBypass = {kReadMultiPaper, kReadMultiOrient, kReadMultiLock};
// The lock slot here is only a marker and is not to be read. That holds because GetTrayPaper alone
// uses this entry and reads just its paper and orientation. UsableTrays reads the lock of the
// trays it considers, so this entry must stay out of its lists.
constexpr TrayReaders kCoverFeeder = {kReadCoverFeederPaper, kReadCoverFeederOrient, kReaderSlotCount};

// Automatic selection tries trays 1 to 7 in this order before the optional trays.
constexpr std::array<const TrayReaders*, 7> kNumberedTrays = {&kTray1, &kTray2, &kTray3, &kTray4,
                                                              &kTray5, &kTray6, &kTray7};

// The machines with paper classes and tray lists (vdmMachineID, field 35).
constexpr std::uint32_t kMachineWithSevenTrays = 144;
constexpr std::uint32_t kMachineWithLargeCapacity = 158;

// A row of a machine's paper class table: a paper and its class.
struct PaperClassRow {
    // Signed 16-bit, so GetPaperClass narrows the paper it looks up to the same type before
    // comparing.
    std::int16_t paper;
    std::uint8_t paperClass;
};
// The class table of both machines (rows in their order; the two machines' tables are equal).
constexpr std::array<PaperClassRow, 31> kPaperClasses = {{
    {8, 1},   {12, 1},  {3, 1},   {5, 1},   {9, 2},   {1, 2},   {6, 3},   {11, 3},
    {13, 3},  {70, 3},  {88, 3},  {43, 3},  {82, 3},  {7, 3},   {514, 3}, {513, 3},
    {14, 3},  {517, 3}, {93, 3},  {384, 3}, {385, 3}, {386, 3}, {387, 3}, {388, 3},
    {389, 3}, {390, 3}, {391, 3}, {392, 3}, {393, 3}, {256, 3}, {448, 3},
}};
// The entries are tray kinds, not tray numbers: 3 is tray 2 and 2 is tray 3. The searches over
// this list only answer whether some tray fits, so the order does not change their result.
constexpr std::array<std::uint32_t, 7> kSevenTrayList = {1, 3, 2, 256, 261, 262, 263};
constexpr std::array<std::uint32_t, 5> kLargeCapacityTrayList = {1, 3, 2, 256, 11};

bool IsManualFormModel(std::uint32_t modelKind) {
    return modelKind == 143 || modelKind == 147 || modelKind == 149 || modelKind == 157;
}

bool Read(const SettingsContext* context, ReaderSlot slot) {
    return ReadCachedField(context, slot) != 0;
}

// The bypass reads the manual form on the manual-form models or with the manual option, else the
// multi form with the multi option, else there is none.
bool HasManualBypass(const SettingsContext* context) {
    // The model is tested first, so the manual option counts only for the other models: 143 has
    // the manual form whatever the option says.
    return IsManualFormModel(GetModelKindNumber(context)) || Read(context, kReadOptManual);
}

// The manual form wins when both forms are present, so kind 4 then means the manual tray. Null
// means that the machine has no bypass, and callers must test for it.
const TrayReaders* BypassReaders(const SettingsContext* context) {
    if (HasManualBypass(context)) {
        return &kManualBypass;
    }
    return Read(context, kReadOptMulti) ? &kMultiBypass : nullptr;
}

// The readers of a tray named directly; null for Auto, the cover feeder and unknown kinds.
const TrayReaders* DirectTray(const SettingsContext* context, std::uint32_t kind) {
    // Neither the lock nor the large-capacity option is looked at here; those tests belong to
    // UsableTrays and apply to Auto alone. Only the bypass depends on the model and the options.
    switch (kind) {
    case kTrayKindTray1:
        return &kTray1;
    case kTrayKindTray2:
        return &kTray2;
    case kTrayKindTray3:
        return &kTray3;
    case kTrayKindTray4:
        return &kTray4;
    case kTrayKindTray5:
        return &kTray5;
    case kTrayKindTray6:
        return &kTray6;
    case kTrayKindTray7:
        return &kTray7;
    case kTrayKindLargeCapacity:
        return &kLargeCapacity;
    case kTrayKindManual:
        return BypassReaders(context);
    default:
        return nullptr;
    }
}

// The trays automatic selection may use, in order, into out; answers how many.
std::size_t UsableTrays(const SettingsContext* context, std::span<const TrayReaders*, 10> out) {
    // At most 7 numbered trays, the large-capacity tray and the two bypass forms are added, 7 + 1
    // + 1 + 1 = 10, which just fills out. Another candidate needs a larger extent here and a
    // larger array in OverTrays.
    std::size_t count = 0;
    for (const TrayReaders* tray : kNumberedTrays) {
        if (!Read(context, tray->lock)) {
            out[count++] = tray;
        }
    }
    if (Read(context, kReadOptLct1) && !Read(context, kReadLctLock)) {
        out[count++] = &kLargeCapacity;
    }
    // Unlike BypassReaders, which picks one form, automatic selection takes both forms when both
    // are present and unlocked, the multi form first.
    if (Read(context, kReadOptMulti) && !Read(context, kReadMultiLock)) {
        out[count++] = &kMultiBypass;
    }
    if (HasManualBypass(context) && !Read(context, kReadManualLock)) {
        out[count++] = &kManualBypass;
    }
    return count;
}

// The orientation mask of one tray for the paper: 1 when it holds it with bit 0, 2 with bit 1.
// A tray whose paper is 0 (none reported) holds nothing.
int TrayMask(const SettingsContext* context, const TrayReaders& tray, std::int32_t paper) {
    // Both sides are cut to 16 bits, so a paper passed sign-extended from a 16-bit value still
    // equals the stored code. The zero test comes first so that asking for paper 0 does not match
    // a tray that reports none.
    const auto held = static_cast<std::uint16_t>(ReadCachedField(context, tray.paper));
    if (held == 0 || held != static_cast<std::uint16_t>(paper)) {
        return 0;
    }
    const auto orientation = static_cast<std::int32_t>(ReadCachedField(context, tray.orientation));
    if (orientation == 0) {
        return 1;
    }
    // The answers are separate bits so that OverTrays can OR them over several trays. A stored
    // orientation other than 0 or 1 adds no bit, even though the paper matches.
    return orientation == 1 ? 2 : 0;
}

// The same paper test as TrayMask, but the orientation is compared as a plain number with the one
// asked for, not turned into a mask.
bool TrayMatches(const SettingsContext* context, const TrayReaders& tray, std::int32_t paper,
                 std::int32_t orientation) {
    const auto held = static_cast<std::uint16_t>(ReadCachedField(context, tray.paper));
    return held != 0 && held == static_cast<std::uint16_t>(paper) &&
           static_cast<std::int32_t>(ReadCachedField(context, tray.orientation)) == orientation;
}

// The shared case analysis: the direct tray's answer, or for Auto the usable trays' answers
// (the first that answers non-zero, or all of them OR-ed). Answer is (context, tray) -> int.
template <typename Answer>
int OverTrays(const SettingsContext* context, std::uint32_t kind, bool orAll, Answer answer) {
    // A named kind is answered by its one tray, and orAll plays no part. A kind without a tray
    // gives 0 without calling answer.
    if (kind != kTrayKindAuto) {
        const TrayReaders* tray = DirectTray(context, kind);
        return tray ? answer(*tray) : 0;
    }
    std::array<const TrayReaders*, 10> usable{};
    // Only the first count entries are set; the rest stay null and must not be dereferenced.
    const std::size_t count = UsableTrays(context, usable);
    int result = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // With orAll, a tray answering 1 and a later one answering 2 give 1 | 2 = 3. Without it
        // the loop stops at the first non-zero answer, so later trays are not read and the result
        // is that tray's own answer.
        result |= answer(*usable[i]);
        if (result != 0 && !orAll) {
            break;
        }
    }
    return result;
}

std::uint32_t SourceKind(const SettingsContext* context) {
    return static_cast<std::uint32_t>(ReadCachedField(context, kReadDefaultSource));
}

// The machine's tray list; empty for a machine without one.
std::span<const std::uint32_t> MachineTrays(const SettingsContext* context) {
    // The spans returned point at the constant lists above, which live as long as the program, so
    // callers may keep them.
    switch (static_cast<std::uint32_t>(GetItemValue(context, FieldId::vdmMachineID))) {
    case kMachineWithSevenTrays:
        return kSevenTrayList;
    case kMachineWithLargeCapacity:
        return kLargeCapacityTrayList;
    default:
        return {};
    }
}

} // namespace

int TrayMatchesPaper(const SettingsContext* context, std::uint32_t trayKind, std::int32_t paper,
                     std::int32_t orientation) {
    if (!context) {
        return 0;
    }
    return OverTrays(context, trayKind, false, [&](const TrayReaders& tray) {
        return TrayMatches(context, tray, paper, orientation) ? 1 : 0;
    });
}

int SourceTrayMatchesPaper(const SettingsContext* context, std::int32_t paper, std::int32_t orientation) {
    return context ? TrayMatchesPaper(context, SourceKind(context), paper, orientation) : 0;
}

int SourceTrayMatchesPaperNoAuto(const SettingsContext* context, std::int32_t paper,
                                 std::int32_t orientation) {
    if (!context) {
        return 0;
    }
    std::uint32_t kind = SourceKind(context);
    // Only Auto is replaced. With source 7, model kind 143 tests tray 1 alone, and does so even if
    // that tray is locked, since it is then a directly named tray; model kind 144 keeps Auto and
    // searches the usable trays.
    if (kind == kTrayKindAuto && !ModelHasAutoTray(context)) {
        kind = kTrayKindTray1;
    }
    return TrayMatchesPaper(context, kind, paper, orientation);
}

int ModelHasAutoTray(const SettingsContext* context) {
    if (!context) {
        return 0;
    }
    // The switch is on the model kind number, whereas MachineTrays switches on vdmMachineID. 144
    // and 158 occur in both, but the two sets are kept separately.
    switch (GetModelKindNumber(context)) {
    case 138:
    case 142:
    case 144:
    case 146:
    case 149:
    case 150:
    case 151:
    case 157:
    case 158:
        return 1;
    case 145:
    case 148:
        return GetMachineSubKind(context) == 1 ? 1 : 0;
    default:
        return 0;
    }
}

int TrayPaperOrientations(const SettingsContext* context, std::int32_t paper) {
    if (!context) {
        return 0;
    }
    // All usable trays must be asked, hence orAll. If tray 1 holds paper 9 with bit 0 and tray 3
    // holds it with bit 1, Auto answers 3, while source kind 1 answers 1.
    return OverTrays(context, SourceKind(context), true,
                     [&](const TrayReaders& tray) { return TrayMask(context, tray, paper); });
}

int TrayHoldsPaper(const SettingsContext* context, std::uint32_t trayKind, std::int32_t paper) {
    if (!context) {
        return 0;
    }
    return OverTrays(context, trayKind, false, [&](const TrayReaders& tray) {
        const auto held = static_cast<std::uint16_t>(ReadCachedField(context, tray.paper));
        return held != 0 && held == static_cast<std::uint16_t>(paper) ? 1 : 0;
    });
}

int GetTrayPaper(const SettingsContext* context, std::uint32_t trayKind, std::int16_t* paper,
                 std::int32_t* orientation) {
    if (!context) {
        return 0;
    }
    // The cover feeder is resolved here and not in DirectTray, so that the matching lookups answer
    // 0 for kind 286.
    const TrayReaders* tray =
        trayKind == kTrayKindCoverFeeder ? &kCoverFeeder : DirectTray(context, trayKind);
    if (!tray) {
        return 0;
    }
    if (paper) {
        *paper = static_cast<std::int16_t>(ReadCachedField(context, tray->paper));
    }
    if (orientation) {
        *orientation = static_cast<std::int32_t>(ReadCachedField(context, tray->orientation));
    }
    // The answer says that the kind has a tray, not that it holds paper: the paper written may be
    // 0, which callers must test themselves.
    return 1;
}

int GetPaperClass(const SettingsContext* context, std::int32_t paper) {
    // An empty tray list stands for a machine without classes, so a machine given a list in
    // MachineTrays also gets this class table. With one, paper 8 gives 1, paper 9 gives 2, and a
    // paper missing from the table gives 0.
    if (!context || MachineTrays(context).empty()) {
        return 0;
    }
    const auto code = static_cast<std::int16_t>(paper);
    for (const PaperClassRow& row : kPaperClasses) {
        if (row.paper == code) {
            return row.paperClass;
        }
    }
    return 0;
}

int AnyTrayHoldsPaper(const SettingsContext* context, std::int32_t paper, std::int32_t orientation) {
    if (!context) {
        return 0;
    }
    for (std::uint32_t kind : MachineTrays(context)) {
        // GetTrayPaper leaves its outputs alone when it finds no tray, and its answer is not
        // tested here, so -1 keeps such a kind from looking like orientation 0 or 1. The kinds now
        // in the two lists all have fixed readers, so both values get written.
        std::int16_t held = -1;
        std::int32_t heldOrientation = -1;
        GetTrayPaper(context, kind, &held, &heldOrientation);
        // Trays are read as directly named ones, so a locked tray counts here too, unlike in the
        // Auto search.
        if (held != 0 && static_cast<std::uint16_t>(held) == static_cast<std::uint16_t>(paper) &&
            heldOrientation == orientation) {
            return 1;
        }
    }
    return 0;
}

int AnyTrayHoldsPaperClass(const SettingsContext* context, std::int32_t paperClass,
                           std::int32_t orientation) {
    if (!context) {
        return 0;
    }
    for (std::uint32_t kind : MachineTrays(context)) {
        std::int16_t held = -1;
        std::int32_t heldOrientation = -1;
        GetTrayPaper(context, kind, &held, &heldOrientation);
        // A held paper missing from the class table has class 0, so a search for class 0 finds a
        // tray with such a paper. The test of held keeps trays that report no paper out of that
        // case.
        const auto heldClass = static_cast<std::uint8_t>(GetPaperClass(context, held));
        if (held != 0 && heldClass == static_cast<std::uint8_t>(paperClass) &&
            heldOrientation == orientation) {
            return 1;
        }
    }
    return 0;
}

int NoManualTraySelected(const SettingsContext* context) {
    if (!context) {
        return 0;
    }
    auto is = [&](FieldId field, std::uint64_t value) { return GetItemValue(context, field) == value; };
    // The source tray counts by itself, but an insert's tray counts only while its function select
    // field is 1, so a bypass setting left on a switched-off insert is ignored. Chapters count
    // through either their common tray or one of the seven single ones.
    const bool manual =
        ReadCachedField(context, kReadDefaultSource) == kTrayKindManual ||
        (ReadCachedField(context, kReadCoverInputTray) == kTrayKindManual &&
         is(FieldId::vdmFuncSelectCover, 1)) ||
        (ReadCachedField(context, kReadMPInputTray) == kTrayKindManual &&
         is(FieldId::vdmFuncSelectMark, 1)) ||
        (ReadBackCoverInputTray(context) == kTrayKindManual && is(FieldId::vdmFuncSelectBack, 1)) ||
        (ReadReverseCoverInputTray(context) == kTrayKindManual &&
         is(FieldId::vdmFuncSelectReverseCover, 1)) ||
        ((ReadChapterTray(context) == kTrayKindManual || ChapterUsesManualTray(context)) &&
         is(FieldId::vdmFuncSelectChapter, 1));
    // The sense is inverted: 1 means that the bypass is not in use. The 0 for a null context
    // therefore reads the same as a selected bypass.
    return manual ? 0 : 1;
}

int ChapterUsesManualTray(const SettingsContext* context) {
    if (!context) {
        return 0;
    }
    // The fields are listed one by one because their numbers are not consecutive, so they cannot
    // be reached by counting up from the first. Whether chapters are switched on is not tested
    // here; NoManualTraySelected does that.
    constexpr std::array<FieldId, 7> kChapterTrays = {
        FieldId::wdmChapterUseTray1, FieldId::wdmChapterUseTray2, FieldId::wdmChapterUseTray3,
        FieldId::wdmChapterUseTray4, FieldId::wdmChapterUseTray5, FieldId::wdmChapterUseTray6,
        FieldId::wdmChapterUseTray7};
    for (FieldId field : kChapterTrays) {
        if (GetItemValue(context, field) == kTrayKindManual) {
            return 1;
        }
    }
    return 0;
}
