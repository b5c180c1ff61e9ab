// The capability records that answer one flag, number or bound, the fixed pairs of the paper and
// scale limits, and the always-allowed colour-type record.
#include "caps/caps_support.h"

#include "api_globals.h"
#include "api_helpers.h"

#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/engine/api.h"
#include "settings/model/public/rules.h"

#include <algorithm>
#include <cstring>

namespace gryn::api {

namespace {

std::uint64_t Value(SettingsContext* context, FieldId item) {
    return GetItemValue(context, item);
}
int Usable(SettingsContext* context, FieldId item) {
    return IsItemUsable(context, item, 0, 1);
}
int Usable3(SettingsContext* context, FieldId item) {
    return IsItemUsable(context, item, 0, 3);
}

// The numeric range of the node of the item; false without a Numeric node.
bool NumericRange(SettingsContext* context, FieldId item, std::int32_t* minimum, std::int32_t* maximum) {
    // Only a result of exactly 1 counts as a range, so callers use the two outputs after true
    // alone.
    return GetFieldNumericRange(context, item, minimum, maximum) == 1;
}

// 1200-dpi dots as tenths of a millimetre (the smallest whole number that covers them), sign kept.
std::int32_t Tenths(std::int32_t dots) {
    // Widened to 64 bits before the sign is turned, since the smallest 32-bit number has no
    // positive counterpart in 32 bits; the product with 254 needs the room as well.
    const std::int64_t magnitude = dots < 0 ? -static_cast<std::int64_t>(dots) : dots;
    // 1200 dots are one inch, or 254 tenths of a millimetre. Adding 1199 rounds up: 1200 dots give
    // 254, 1 dot gives 1, and 100 dots (21.17 tenths) give 22. As the magnitude is rounded, -100
    // dots give -22.
    const auto tenths = static_cast<std::int32_t>((magnitude * 254 + 1199) / 1200);
    return dots < 0 ? -tenths : tenths;
}

// --- Flags by a single test of a setting.

enum class Test { kPresent, kUsable, kUsable3 };
struct FlagRow {
    std::uint32_t id;
    Test test;
    FieldId item;
};
// An id that kValueRows sends to FlagOfSetting needs a row here as well; without one its answer is
// 0 whatever the setting holds.
constexpr FlagRow kFlagRows[] = {
    {31, Test::kUsable, FieldId::vdmFuncSelectWaterMark},
    {42, Test::kPresent, FieldId::vdmExtOutputDirection},
    {43, Test::kUsable, FieldId::vdmExtOutputOrderly},
    {44, Test::kPresent, FieldId::vdmExtOutputWhitePaper},
    {46, Test::kPresent, FieldId::vdmUserID},
    {48, Test::kPresent, FieldId::vdmExtOutputPaperRotation},
    {52, Test::kUsable, FieldId::vdmActionStored},
    {53, Test::kUsable, FieldId::vdmActionOverlay},
    {55, Test::kPresent, FieldId::vdmPlaneUseCMYKCyan},
    {60, Test::kPresent, FieldId::vdmAdjustMode},
    {62, Test::kPresent, FieldId::vdmBrightness},
    {63, Test::kPresent, FieldId::vdmContrast},
    {64, Test::kPresent, FieldId::vdmSaturation},
    {65, Test::kPresent, FieldId::vdmColorBalanceR},
    {69, Test::kPresent, FieldId::vdmExtOutput2A4Fit},
    {70, Test::kPresent, FieldId::vdmQualityFuncColorRevision},
    {71, Test::kPresent, FieldId::vdmHFFuncSelectDate},
    {72, Test::kPresent, FieldId::vdmExtOutputEMFSpool},
    {73, Test::kPresent, FieldId::vdmImagePrint},
    {78, Test::kUsable, FieldId::wdmWMFuncSelectOrder},
    {79, Test::kUsable, FieldId::vdmHFFuncSelectOrder},
    {80, Test::kUsable3, FieldId::vdmFunc2SelectJobComplete},
    {81, Test::kUsable3, FieldId::vdmFunc2SelectJobErr},
    {84, Test::kUsable, FieldId::vdmFuncSelectCopyProtect},
    {87, Test::kUsable, FieldId::vdmPreviewPrint},
    {88, Test::kUsable, FieldId::vdmExtOutput2OrientationManualTray},
    {94, Test::kUsable, FieldId::vdmExtOutputIndexRotation},
    {96, Test::kUsable, FieldId::vdmFuncSelectBack},
    {97, Test::kUsable, FieldId::vdmFuncSelectReverseCover},
    {99, Test::kUsable, FieldId::vdmFuncSelectChapter},
    {101, Test::kUsable, FieldId::vdmNupLayout},
    {102, Test::kUsable, FieldId::vdmBookLayout},
    {108, Test::kUsable, FieldId::vdmFunc2SelectEdgeCorner},
    {111, Test::kUsable, FieldId::vdmFuncSelectCrops},
    {112, Test::kUsable, FieldId::vdmCreepMarginInside},
    {117, Test::kUsable, FieldId::vdmExtOutput2PaperFace},
    {119, Test::kUsable, FieldId::vdmExtOutput2NearStandard},
    {120, Test::kUsable, FieldId::vdmPrnFuncReduceFont},
    {121, Test::kUsable, FieldId::vdmActionPause},
    {122, Test::kUsable, FieldId::vdmActionSave},
    {123, Test::kUsable, FieldId::vdmActionPrintAndSave},
    {257, Test::kPresent, FieldId::vdmAdjustObject},
    {270, Test::kPresent, FieldId::vdmUseUserMacro},
    {273, Test::kPresent, FieldId::vdmQualityFuncEcoColor},
    {280, Test::kPresent, FieldId::vdmExtOutputprinterSide},
};

// Finds the row by the id of the call and passes on the answer of its test unchanged. One handler
// can thus serve many ids, and a new flag of this kind needs two table rows but no new function.
std::int32_t FlagOfSetting(const CapabilityCall& c) {
    for (const FlagRow& row : kFlagRows) {
        if (row.id == c.id) {
            switch (row.test) {
            case Test::kPresent:
                return IsPresent(c.context, row.item);
            case Test::kUsable:
                return Usable(c.context, row.item);
            case Test::kUsable3:
                return Usable3(c.context, row.item);
            }
        }
    }
    return 0;
}

// --- Flags and numbers of their own.

std::int32_t Always(const CapabilityCall&) {
    return 1;
}

std::int32_t ColourOutput(const CapabilityCall& c) {
    // Any machine type other than 1 answers 0 before the lock is looked at.
    if (Value(c.context, FieldId::vdmMachineTypeColor) != 1) {
        return 0;
    }
    // The colour lock counts only for models with feature 2. While it is set, the answer depends
    // on wdmLock008Info alone: 2 gives 1, and other values give 0.
    if (HasModelFeature(2) && IsSettingLocked(c.context, EngineLock::kColor)) {
        return Value(c.context, FieldId::wdmLock008Info) == 2 ? 1 : 0;
    }
    return 1;
}

std::int32_t Orientation(const CapabilityCall& c) {
    // Reports only whether there is an angle, so 90 and 270 both answer 1.
    return ApiLandscapeAngle(c.context) != 0 ? 1 : 0;
}

std::int32_t MostCopies(const CapabilityCall& c) {
    return ApiMaxCopies(c.context);
}

std::int32_t FreeScaling(const CapabilityCall& c) {
    // A failed list answers -1, and that includes a setting with no enabled option left. Otherwise
    // one type from 1 to 3 is enough: {0, 2} gives 1 and {0, 4} gives 0.
    const ValueList types = CountFieldOptions(c.context, FieldId::vdmScaleType);
    if (!types) {
        return -1;
    }
    return std::any_of(types->begin(), types->end(), [](std::int32_t t) { return t >= 1 && t <= 3; }) ? 1 : 0;
}

std::int32_t CoverSorting(const CapabilityCall& c) {
    return Usable(c.context, FieldId::vdmFuncSelectCover) ? ApiHasSortTypeOptions(c.context) : 0;
}

// Mark pages need more than one input tray besides bin 7.
std::int32_t MarkPages(const CapabilityCall& c) {
    if (!Usable(c.context, FieldId::vdmFuncSelectMark)) {
        return 0;
    }
    // Asks record 2 for its count and then for its list, the same two steps that the program
    // takes. Both run as asker 1, so the count told to the program for id 2 stays as it was. The
    // buffer is sized for one 32-bit number per tray.
    const std::int32_t n = AskCapability(c, 2);
    if (n <= 0) {
        return 0;
    }
    std::vector<std::int32_t> trays(static_cast<std::size_t>(n));
    // A fill that answers anything but the first count, be it -1 or a shorter list, is treated as
    // no mark pages, so leftover zeros are not counted as trays.
    if (AskCapability(c, 2, trays.data()) != n) {
        return 0;
    }
    // The bins {7, 1} leave one tray and answer 0; {7, 1, 2} leave two and answer 1.
    return std::count_if(trays.begin(), trays.end(), [](std::int32_t bin) { return bin != 7; }) > 1 ? 1 : 0;
}

std::int32_t Duplex(const CapabilityCall& c) {
    // With feature 2 and the duplex lock set, the answer is 1 without asking for the duplex unit.
    if (HasModelFeature(2) && IsSettingLocked(c.context, EngineLock::kDuplex)) {
        return 1;
    }
    return HasDuplexUnit(c.context);
}

std::int32_t JobBinder(const CapabilityCall& c) {
    return ApiIsCompanionInstalled(c.context, 2) ? 1 : 0;
}

std::int32_t HardDisk(const CapabilityCall& c) {
    return Value(c.context, FieldId::vdmOutputOptionTypeHDD) != 0 ? 1 : 0;
}

std::int32_t FeatureBit2(const CapabilityCall& c) {
    return ApiFeatureBit(c.context, 2);
}

std::int32_t VersionAbove(const CapabilityCall& c) {
    // The limits are exclusive: id 74 answers 1 from version 10 on, and the other id using this
    // handler, 95, from version 13 on.
    return GetDrvApiVersion() > (c.id == 74 ? 9 : 12) ? 1 : 0;
}

std::int32_t ShiftMargins(const CapabilityCall& c) {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    // Gives places for the second minimum and maximum only. Their values are dropped; what counts
    // is whether the range operation for shift margins succeeds.
    std::int32_t* out[4] = {nullptr, nullptr, &minimum, &maximum};
    return ApiMarginRange(c.context, 1, out) == 1 ? 1 : 0;
}

// Length bounds: 25-28 odd and even margins, 35-38 shift margins, 113-116 creep margins; each
// group {upper first, lower first, upper second, lower second}.
std::int32_t LengthBound(const CapabilityCall& c) {
    std::int32_t values[4] = {};
    std::int32_t* out[4] = {};
    // Finds the first id of the group, testing from the highest down because an id of 113 or more
    // is also at least 35. Id 114 gives 113 and k = 1, id 37 gives 35 and k = 2, and id 28 gives
    // 25 and k = 3.
    std::uint32_t first = c.id >= 113 ? 113 : c.id >= 35 ? 35 : 25;
    const std::uint32_t k = c.id - first; // 0 upper 1st, 1 lower 1st, 2 upper 2nd, 3 lower 2nd
    // The range operations take {minimum first, maximum first, minimum second, maximum second}.
    const std::uint32_t slot = (k / 2) * 2 + (k % 2 == 0 ? 1 : 0);
    // Only the wanted bound gets a place to be written to; the other three pointers stay null.
    out[slot] = &values[slot];
    const int got = ApiMarginRange(c.context, first == 25 ? 0 : first == 35 ? 1 : 2, out);
    // A bound is converted from dots to tenths of a millimetre, whereas a range operation that
    // does not return 1 answers -1.
    return got == 1 ? Tenths(values[slot]) : -1;
}

// The creep ids need no arithmetic of their own, because LengthBound recognises their group by the
// id.
std::int32_t CreepBound(const CapabilityCall& c) {
    return LengthBound(c);
}

// 16-bit bounds of the colour adjustments, 258-265: {upper, lower} of brightness, contrast,
// saturation, red balance.
std::int32_t Bound16(const CapabilityCall& c) {
    static constexpr FieldId kItems[] = {FieldId::vdmBrightness, FieldId::vdmContrast, FieldId::vdmSaturation,
                                         FieldId::vdmColorBalanceR};
    // Two ids share a setting: k / 2 chooses it, and an even k means the upper bound. Id 261 gives
    // k = 3, which is the lower bound of contrast.
    const std::uint32_t k = c.id - 258;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    if (!NumericRange(c.context, kItems[k / 2], &minimum, &maximum)) {
        // Stands for a setting without a numeric range.
        return 65535;
    }
    // The bound is answered as its 16-bit pattern without sign, so a minimum of -100 comes out as
    // 65436 and not as a negative number.
    return static_cast<std::uint16_t>(k % 2 == 0 ? maximum : minimum);
}

std::int32_t SeparationSheets(const CapabilityCall& c) {
    if (!Usable(c.context, FieldId::vdmExtOutput2SeparationSheet)) {
        return 0;
    }
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    // Three outcomes are kept apart: 0 when the setting is not usable, -1 when it is usable but
    // its cycle has no range, and otherwise the largest cycle.
    return NumericRange(c.context, FieldId::vdmSeparationSheetCycle, &minimum, &maximum) ? maximum : -1;
}

// Answers a level: 0 without usable authentication, 1 with it, and 2 when the secure mode is
// offered too.
std::int32_t Authentication(const CapabilityCall& c) {
    if (!Usable(c.context, FieldId::vdmPrnFuncAuthenticationMode)) {
        return 0;
    }
    return IsSecureAuthenticationOffered(c.context) ? 2 : 1;
}

// The text length the node of a text setting allows (the second 16-bit value of its range).
std::int32_t TextLength(const CapabilityCall& c) {
    // Ids 83 and 90 are named, and the last branch serves 91. A further id given to this handler
    // would fall into that branch and report the password's length.
    const FieldId item = c.id == 83   ? FieldId::vdmJOBPassword
                         : c.id == 90 ? FieldId::wdmAuthenticationUserName
                                      : FieldId::wdmAuthenticationPassword;
    std::uint16_t length = 0;
    return ApiNodeValueWord(c.context, item, 1, &length) ? length : 0;
}

std::int32_t AuthenticationModeValue(const CapabilityCall& c) {
    // The stored mode is read only while the setting is usable, so a value left in an unusable
    // setting is not reported.
    return Usable(c.context, FieldId::vdmPrnFuncAuthenticationMode)
               ? static_cast<std::int32_t>(Value(c.context, FieldId::vdmPrnFuncAuthenticationMode))
               : 0;
}

std::int32_t AnyCoverMedia(const CapabilityCall& c) {
    int any = 0;
    for (const FieldId item :
         {FieldId::vdmCoverMediaType, FieldId::vdmBackCoverMediaType, FieldId::vdmMPInputMediaType,
          FieldId::vdmChapterMediaType, FieldId::vdmReverseCoverMediaType}) {
        // All five settings are asked, and one that is usable is enough for the answer 1.
        any |= Usable(c.context, item);
    }
    return any ? 1 : 0;
}

std::int32_t Chapters(const CapabilityCall& c) {
    // The largest number of chapters is read only when chapters can be chosen; otherwise the
    // answer is 0.
    return Usable(c.context, FieldId::vdmFuncSelectChapter)
               ? static_cast<std::int32_t>(Value(c.context, FieldId::wdmChapterMax))
               : 0;
}

std::int32_t MarginOverlap(const CapabilityCall& c) {
    // Goes through the record of id 108 instead of testing its setting again, so this answer
    // follows whatever that record reports. If 108 answers 0, margin overlap is not asked for at
    // all.
    return AskCapability(c, 108) != 0 ? Usable(c.context, FieldId::vdmFuncSelectMarginOverlap) : 0;
}

std::int32_t FeatureMask512(const CapabilityCall& c) {
    // Below interface version 15 the answer is 0 without a look at the feature bits.
    return GetDrvApiVersion() < 15 ? 0 : ApiFeatureAny(c.context, 512);
}

std::int32_t Folding(const CapabilityCall& c) {
    if (!Usable(c.context, FieldId::vdmFunc2SelectFolding)) {
        return 0;
    }
    // A usable folding setting is not enough; at least one of the three folding options must also
    // have a value other than 0.
    return Value(c.context, FieldId::vdmOutputOption3TypeFoldingPunch) != 0 ||
                   Value(c.context, FieldId::vdmOutputOption3TypeFoldingFan) != 0 ||
                   Value(c.context, FieldId::vdmOutputOption3TypeFoldingFolder) != 0
               ? 1
               : 0;
}

std::int32_t TonerSaving(const CapabilityCall& c) {
    // The answer tells which page carries the setting: 1 for page 1006 and 2 for page 1029. Page
    // 1006 is asked first, so a setting found on both answers 1.
    if (IsItemOnPage(c.context, FieldId::vdmFuncSelectTonerSave, 1006) == 1) {
        return 1;
    }
    return IsItemOnPage(c.context, FieldId::vdmFuncSelectTonerSave, 1029) == 1 ? 2 : 0;
}

std::int32_t ColourMatching(const CapabilityCall& c) {
    const std::uint64_t os = Value(c.context, FieldId::vdmOSKind);
    // For the system kinds 0 and 1 the answer is 0 without asking whether the setting is present.
    return os != 0 && os != 1 ? IsPresent(c.context, FieldId::vdmColorMatching) : 0;
}

std::int32_t MachineColourType(const CapabilityCall& c) {
    // The raw machine type, with neither the comparison nor the lock test that ColourOutput
    // applies to the same setting.
    return static_cast<std::int32_t>(Value(c.context, FieldId::vdmMachineTypeColor));
}

// --- Pairs.

// Clamps a paper limit in tenths into the range of the free-size setting when it has one.
std::int32_t ClampToFreeSize(SettingsContext* context, FieldId item, std::int32_t value) {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    // std::clamp is undefined when the minimum exceeds the maximum, so a reversed range is ignored
    // just like a missing one. With a range of 1000 to 2970, a limit of 3200 becomes 2970.
    return NumericRange(context, item, &minimum, &maximum) && minimum <= maximum
               ? std::clamp(value, minimum, maximum)
               : value;
}

// Gives the pair in both forms: as two 16-bit numbers in the buffer, if there is one, and packed
// into the answer. The answer is the same with and without a buffer, and no told count is involved
// because the size is fixed at 4 bytes.
std::int32_t PackedPair(const CapabilityCall& c, std::int16_t p, std::int16_t q) {
    if (c.buffer) {
        const std::int16_t pair[2] = {p, q};
        std::memcpy(c.buffer, pair, sizeof pair);
    }
    // The first number goes to the low half and the second to the high half: p = 100 and q = 25
    // give 25 * 65536 + 100 = 1638500. Both pass through an unsigned 16-bit type first, since the
    // sign bits of a negative p would otherwise overwrite q.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(q)) << 16 |
                                     static_cast<std::uint16_t>(p));
}

std::int32_t PaperLimit(const CapabilityCall& c) {
    std::int16_t width = 0;
    std::int16_t length = 0;
    // The result of this call is not looked at; the extents start at 0, and that is what gets
    // clamped if the call leaves them unset. Id 13 asks with 1 and id 14 with 0.
    ApiPaperExtentLimit(c.context, c.id == 13 ? 1 : 0, &width, &length);
    return PackedPair(
        c, static_cast<std::int16_t>(ClampToFreeSize(c.context, FieldId::wdmFreeSizeWidth, width)),
        static_cast<std::int16_t>(ClampToFreeSize(c.context, FieldId::wdmFreeSizeLength, length)));
}

std::int32_t ScaleLimit(const CapabilityCall& c) {
    std::int16_t minimum[2] = {};
    std::int16_t maximum[2] = {};
    if (ApiScaleRange(c.context, minimum, maximum) != 1) {
        return -1;
    }
    // One call fetches both ends of the scale range, and the id then picks one: 20 the maximum
    // pair, 21 the minimum pair.
    const std::int16_t* pair = c.id == 20 ? maximum : minimum;
    return PackedPair(c, pair[0], pair[1]);
}

// The 32-bit counterpart of PaperLimit. Two 32-bit numbers do not fit into the answer, so they go
// to the buffer alone (8 bytes), and the answer is 1 with or without one.
std::int32_t PaperLimitPair(const CapabilityCall& c) {
    std::int32_t width = 0;
    std::int32_t length = 0;
    ApiPaperExtentLimitPair(c.context, c.id == 124 ? 1 : 0, &width, &length);
    if (c.buffer) {
        const std::int32_t pair[2] = {ClampToFreeSize(c.context, FieldId::wdmFreeSizeWidth, width),
                                      ClampToFreeSize(c.context, FieldId::wdmFreeSizeLength, length)};
        std::memcpy(c.buffer, pair, sizeof pair);
    }
    return 1;
}

// Builds an enabled row. The field number is stored for users of the table; the handlers in these
// rows choose their settings themselves. Id 31, for instance, names no field here although
// FlagOfSetting tests one for it.
constexpr DrvCapabilityEntry Row(std::uint32_t id, CapabilityHandler handler, FieldId item = FieldId{}) {
    return {id, 1, static_cast<std::uint16_t>(FieldNumber(item)), handler};
}
// Keeps the id in the table but disabled and with a null handler, so AskCapability answers 0 for
// it without calling anything.
constexpr DrvCapabilityEntry NoHandler(std::uint32_t id) {
    return {id, 0, 0, nullptr};
}

// Handlers that serve several ids work out their case from the id, so moving an id to another
// handler or adding one needs a look at that arithmetic. LengthBound, for example, would count any
// id from 35 to 112 from 35 and suits only the first four of them.
const DrvCapabilityEntry kValueRows[] = {
    Row(1, Always),
    Row(8, ColourOutput, FieldId::dmColor),
    Row(9, Orientation),
    Row(13, PaperLimit),
    Row(14, PaperLimit),
    Row(17, MostCopies),
    Row(19, FreeScaling),
    Row(20, ScaleLimit),
    Row(21, ScaleLimit),
    Row(22, CoverSorting),
    Row(23, MarkPages),
    Row(24, Always),
    Row(25, LengthBound),
    Row(26, LengthBound),
    Row(27, LengthBound),
    Row(28, LengthBound),
    Row(29, Duplex),
    Row(31, FlagOfSetting),
    Row(34, ShiftMargins),
    Row(35, LengthBound),
    Row(36, LengthBound),
    Row(37, LengthBound),
    Row(38, LengthBound),
    Row(42, FlagOfSetting),
    Row(43, FlagOfSetting),
    Row(44, FlagOfSetting),
    Row(46, FlagOfSetting),
    Row(48, FlagOfSetting),
    Row(49, JobBinder),
    Row(50, HardDisk),
    Row(51, HardDisk),
    Row(52, FlagOfSetting),
    Row(53, FlagOfSetting),
    Row(55, FlagOfSetting, FieldId::vdmPlaneUseCMYKCyan),
    Row(57, FeatureBit2),
    NoHandler(58),
    NoHandler(59),
    Row(60, FlagOfSetting),
    Row(62, FlagOfSetting),
    Row(63, FlagOfSetting),
    Row(64, FlagOfSetting, FieldId::vdmSaturation),
    Row(65, FlagOfSetting, FieldId::vdmColorBalanceR),
    NoHandler(68),
    Row(69, FlagOfSetting),
    Row(70, FlagOfSetting, FieldId::vdmQualityFuncColorRevision),
    Row(71, FlagOfSetting),
    Row(72, FlagOfSetting, FieldId::vdmExtOutputEMFSpool),
    Row(73, FlagOfSetting),
    Row(74, VersionAbove),
    Row(76, SeparationSheets, FieldId::vdmExtOutput2SeparationSheet),
    Row(78, FlagOfSetting, FieldId::wdmWMFuncSelectOrder),
    Row(79, FlagOfSetting, FieldId::vdmHFFuncSelectOrder),
    Row(80, FlagOfSetting, FieldId::vdmFunc2SelectJobComplete),
    Row(81, FlagOfSetting, FieldId::vdmFunc2SelectJobErr),
    Row(82, Authentication, FieldId::vdmPrnFuncAuthenticationMode),
    Row(83, TextLength),
    Row(84, FlagOfSetting, FieldId::vdmFuncSelectCopyProtect),
    Row(87, FlagOfSetting),
    Row(88, FlagOfSetting),
    Row(89, AuthenticationModeValue),
    Row(90, TextLength),
    Row(91, TextLength),
    Row(94, FlagOfSetting),
    Row(95, VersionAbove),
    Row(96, FlagOfSetting),
    Row(97, FlagOfSetting),
    Row(98, AnyCoverMedia),
    Row(99, FlagOfSetting),
    Row(100, Chapters),
    Row(101, FlagOfSetting, FieldId::vdmNupLayout),
    Row(102, FlagOfSetting, FieldId::vdmBookLayout),
    Row(108, FlagOfSetting),
    Row(110, MarginOverlap),
    Row(111, FlagOfSetting),
    Row(112, FlagOfSetting),
    Row(113, CreepBound),
    Row(114, CreepBound),
    Row(115, CreepBound),
    Row(116, CreepBound),
    Row(117, FlagOfSetting),
    Row(118, FeatureMask512),
    Row(119, FlagOfSetting),
    Row(120, FlagOfSetting),
    Row(121, FlagOfSetting),
    Row(122, FlagOfSetting),
    Row(123, FlagOfSetting),
    Row(124, PaperLimitPair),
    Row(125, PaperLimitPair),
    Row(126, Folding, FieldId::vdmFunc2SelectFolding),
    Row(257, FlagOfSetting),
    Row(258, Bound16),
    Row(259, Bound16),
    Row(260, Bound16),
    Row(261, Bound16),
    Row(262, Bound16, FieldId::vdmSaturation),
    Row(263, Bound16, FieldId::vdmSaturation),
    Row(264, Bound16, FieldId::vdmColorBalanceR),
    Row(265, Bound16, FieldId::vdmColorBalanceR),
    Row(270, FlagOfSetting),
    Row(273, FlagOfSetting),
    Row(274, TonerSaving),
    Row(276, ColourMatching, FieldId::vdmColorMatching),
    Row(280, FlagOfSetting, FieldId::vdmExtOutputprinterSide),
    Row(kAlwaysAllowedCapability, MachineColourType),
};

} // namespace

// The span refers to the constant table itself, which lasts as long as the library is loaded, so
// the rows are not copied here.
std::span<const DrvCapabilityEntry> ValueCapabilityRows() {
    return kValueRows;
}

} // namespace gryn::api
