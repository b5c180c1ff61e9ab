// The status records of the margin marks (edge mark, margin overlap, crop marks, creep margins),
// the paper face, page separation, near-standard output, font reduction, the pause and save job
// actions, folding, the colour adjustment object, the user print macro, eco colour, toner saving
// and colour matching.
//
// Every packet is 32 bytes, little-endian; a set reads only the words its packet version's layout
// holds (LayoutWord), a get writes only the words it names.
#include "status/status_records.h"

#include "api_handles.h"
#include "api_helpers.h"
#include "caps/caps_support.h"
#include "status/status_record_support.h"

#include "settings/core/public/fields.h"
#include "settings/engine/api.h"
#include "settings/model/public/rules.h"
#include "settings/store/public/named_lists.h"

namespace gryn::api {

namespace {

using namespace status;

constexpr std::uint32_t kPacketBytes = 32;
constexpr std::uint32_t kSwitchOffset = 28;
constexpr PacketVersionRow kOneLayout[] = {{0, 0}, {kPacketBytes, 1}};

std::int32_t Answer() {
    return static_cast<std::int32_t>(kPacketBytes);
}

// --- Statuses 68 to 71: the marks and margins of the margin function. A set needs the margin
// function's node (of vdmFuncSelectMargin) and refuses when the rules hide it.

bool MarginNodeUsable(const StatusCall& call) {
    const UiEntry* node = NodeOfItem(call.context, FieldId::vdmFuncSelectMargin);
    return node && !IsOptionHidden(node, 0, call.context);
}

void MarginOn(const StatusCall& call) {
    Store(call, FieldId::vdmFuncSelectMargin, 1);
}

// Status 68: the edge mark, its position at offset 4 and the mark's switch at offset 28; a switch
// of 0 only turns the mark off.
std::int32_t SetEdgeMark(const StatusCall& call) {
    if (!MarginNodeUsable(call)) {
        return 0;
    }
    const std::uint32_t on = LayoutWord(call, kSwitchOffset);
    if (on == 0) {
        Store(call, FieldId::vdmFunc2SelectEdgeCorner, 0);
        return 1;
    }
    const std::uint32_t position = LayoutWord(call, 4);
    if (!ValueAllowed(call, FieldId::vdmCornerPosi, position)) {
        return 0;
    }
    MarginOn(call);
    Store(call, FieldId::vdmFunc2SelectEdgeCorner, on);
    Store(call, FieldId::vdmCornerPosi, position);
    return 1;
}

std::int32_t VerifyEdgeMark(const StatusCall& call) {
    if (LayoutWord(call, kSwitchOffset) == 0) {
        return 1;
    }
    return Value(call, FieldId::vdmFunc2SelectEdgeCorner) != 0 &&
                   Value(call, FieldId::vdmCornerPosi) == LayoutWord(call, 4)
               ? 1
               : 0;
}

std::int32_t GetEdgeMark(const StatusCall& call) {
    if (call.packet) {
        PutWord(call.packet, 4, Value(call, FieldId::vdmCornerPosi));
        PutWord(call.packet, kSwitchOffset, Value(call, FieldId::vdmFunc2SelectEdgeCorner));
    }
    return Answer();
}

// Status 69: the margin overlap, a value record of the margin function.
std::int32_t SetMarginOverlap(const StatusCall& call) {
    const std::uint32_t value = LayoutWord(call, 4);
    if (!MarginNodeUsable(call) || !ValueAllowed(call, FieldId::vdmFuncSelectMarginOverlap, value)) {
        return 0;
    }
    MarginOn(call);
    Store(call, FieldId::vdmFuncSelectMarginOverlap, value);
    return 1;
}

// Status 70: crop marks (offset 4) and, when they are on (1), crop marks on the first page too
// (offset 8).
std::int32_t SetCrops(const StatusCall& call) {
    const std::uint32_t crops = LayoutWord(call, 4);
    const std::uint32_t first = LayoutWord(call, 8);
    if (!MarginNodeUsable(call) || !ValueAllowed(call, FieldId::vdmFuncSelectCrops, crops) ||
        (crops == 1 && !ValueAllowed(call, FieldId::vdmFuncSelectCropsFirst, first))) {
        return 0;
    }
    Store(call, FieldId::vdmFuncSelectCrops, crops);
    if (crops == 1) {
        Store(call, FieldId::vdmFuncSelectCropsFirst, first);
    }
    MarginOn(call);
    return 1;
}

std::int32_t VerifyCrops(const StatusCall& call) {
    const std::uint32_t crops = LayoutWord(call, 4);
    if (Value(call, FieldId::vdmFuncSelectCrops) != crops) {
        return 0;
    }
    return crops != 1 || Value(call, FieldId::vdmFuncSelectCropsFirst) == LayoutWord(call, 8) ? 1 : 0;
}

std::int32_t GetCrops(const StatusCall& call) {
    if (call.packet) {
        PutWord(call.packet, 4, Value(call, FieldId::vdmFuncSelectCrops));
        PutWord(call.packet, 8, Value(call, FieldId::vdmFuncSelectCropsFirst));
    }
    return Answer();
}

// Status 71: the creep margins inside (offset 4) and outside (offset 8), in 0.1 mm in the packet
// and as even counts of 1200-dpi dots in the settings.
constexpr FieldId kCreepMargins[] = {FieldId::vdmCreepMarginInside, FieldId::vdmCreepMarginOutside};

std::uint32_t CreepInTenths(const StatusCall& call, FieldId item) {
    const auto dots = static_cast<std::int16_t>(Value(call, item) & 0xFFFF);
    return static_cast<std::uint32_t>(ApiDotsToTenthsMm(dots));
}

std::int32_t SetCreepMargins(const StatusCall& call) {
    if (!MarginNodeUsable(call)) {
        return 0;
    }
    std::uint32_t dots[2] = {};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto length =
            static_cast<std::int32_t>(LayoutWord(call, 4 + 4 * static_cast<std::uint32_t>(i)));
        dots[i] = static_cast<std::uint32_t>(ApiTenthsMmToDots(length));
        if (!ValueAllowed(call, kCreepMargins[i], dots[i])) {
            return 0;
        }
    }
    Store(call, kCreepMargins[0], dots[0]);
    Store(call, kCreepMargins[1], dots[1]);
    MarginOn(call);
    return 1;
}

std::int32_t VerifyCreepMargins(const StatusCall& call) {
    return CreepInTenths(call, kCreepMargins[0]) == LayoutWord(call, 4) &&
                   CreepInTenths(call, kCreepMargins[1]) == LayoutWord(call, 8)
               ? 1
               : 0;
}

// While the margin function is off the creep margins do not apply: both read 0.
std::int32_t GetCreepMargins(const StatusCall& call) {
    if (call.packet) {
        const bool on = Value(call, FieldId::vdmFuncSelectMargin) != 0;
        PutWord(call.packet, 4, on ? CreepInTenths(call, kCreepMargins[0]) : 0);
        PutWord(call.packet, 8, on ? CreepInTenths(call, kCreepMargins[1]) : 0);
    }
    return Answer();
}

// --- Status 73: page separation, offered by the model's API feature bit 512; the value is 0 or 1.

constexpr std::int32_t kPageSeparationFeature = 512;

std::int32_t SetPageSeparation(const StatusCall& call) {
    const std::uint32_t value = LayoutWord(call, 4);
    if (!ApiFeatureAny(call.context, kPageSeparationFeature) || value > 1) {
        return 0;
    }
    Store(call, FieldId::vdmFunc2SelectPageSeparation, value);
    return 1;
}

std::int32_t GetPageSeparation(const StatusCall& call) {
    if (!ApiFeatureAny(call.context, kPageSeparationFeature)) {
        return -1;
    }
    return GetValueRecord(call);
}

// --- Statuses 76 to 78: the pause and save job actions. An accepted action is also written to
// the stored place the actions share (StoreActionItem), once the check after the set has passed,
// so that a set that is refused and rolled back leaves the stored value as it was.

std::int32_t VerifyAction(const StatusCall& call) {
    if (VerifyValueRecord(call) != 1) {
        return 0;
    }
    StoreActionItem(call.context, FieldIdOf(call.entry->mainItem));
    return 1;
}

// --- Status 79: folding. The type at offset 4 (255: folding off), the type's variant at 8 (long
// fan for type 5, custom for 6, program for 7), the punch (bit 0) and corner (bit 1) options at 12.

constexpr std::uint32_t kFoldingOff = 255;

// The setting that holds the variant of a folding type; kNoField for the other types.
FieldId FoldingVariantOf(std::uint32_t type) {
    switch (type) {
    case 5:
        return FieldId::vdmFoldingLongFanType;
    case 6:
        return FieldId::vdmFoldingCustomType;
    case 7:
        return FieldId::vdmFoldingProgramType;
    default:
        return kNoField;
    }
}

std::int32_t SetFolding(const StatusCall& call) {
    const std::uint32_t type = LayoutWord(call, 4);
    if (type == kFoldingOff) {
        Store(call, FieldId::vdmFunc2SelectFolding, 0); // the options are not read
        return 1;
    }
    const std::uint32_t variant = LayoutWord(call, 8);
    const std::uint32_t options = LayoutWord(call, 12);
    const std::uint32_t punch = options & 1;
    const std::uint32_t corner = (options >> 1) & 1;
    const FieldId variantItem = FoldingVariantOf(type);
    if (!ValueAllowed(call, FieldId::vdmFunc2SelectFolding, 1) ||
        !ValueAllowed(call, FieldId::vdmFunc2SelectFoldingPunch, punch) ||
        !ValueAllowed(call, FieldId::vdmFunc2SelectFoldingCorner, corner) ||
        !ValueAllowed(call, FieldId::vdmFoldingType, type) ||
        (variantItem != kNoField && !ValueAllowed(call, variantItem, variant))) {
        return 0;
    }
    Store(call, FieldId::vdmFunc2SelectFolding, 1);
    Store(call, FieldId::vdmFunc2SelectFoldingPunch, punch);
    Store(call, FieldId::vdmFunc2SelectFoldingCorner, corner);
    Store(call, FieldId::vdmFoldingType, type);
    if (variantItem != kNoField) {
        Store(call, variantItem, variant);
    }
    return 1;
}

std::int32_t VerifyFolding(const StatusCall& call) {
    return LayoutWord(call, 4) == kFoldingOff || Value(call, FieldId::vdmFunc2SelectFolding) != 0 ? 1 : 0;
}

std::int32_t GetFolding(const StatusCall& call) {
    if (call.packet) {
        const std::uint32_t type = Value(call, FieldId::vdmFoldingType);
        const FieldId variantItem = FoldingVariantOf(type);
        const bool on = Value(call, FieldId::vdmFunc2SelectFolding) != 0;
        std::uint32_t options = 0;
        if (Value(call, FieldId::vdmFunc2SelectFoldingPunch) == 1) {
            options |= 1;
        }
        if (Value(call, FieldId::vdmFunc2SelectFoldingCorner) == 1) {
            options |= 2;
        }
        PutWord(call.packet, 4, on ? type : kFoldingOff);
        PutWord(call.packet, 8, variantItem != kNoField ? Value(call, variantItem) : 0);
        PutWord(call.packet, 12, options);
    }
    return Answer();
}

// --- Status 262: the user print macro. The print macro (offset 4) and the balance macro (8) are
// used as far as the model offers them (capabilities 266 and 268); the user macro (12) is a
// quality set (its number + 32; 160 is the current quality data, kept as quality set 128) taken
// while the switch at 28 is on.

constexpr std::uint32_t kPrintMacroCapability = 266;
constexpr std::uint32_t kBalanceMacroCapability = 268;
constexpr std::uint32_t kQualitySetBase = 32;
constexpr std::uint32_t kCurrentQualityMacro = 160;
constexpr int kCurrentQualitySet = 128;

struct MacroOffer {
    bool print;
    bool balance;
};

MacroOffer MacrosOffered(const StatusCall& call) {
    return {CapabilityAnswers(call, kPrintMacroCapability), CapabilityAnswers(call, kBalanceMacroCapability)};
}

std::int32_t SetMacros(const StatusCall& call) {
    const MacroOffer offer = MacrosOffered(call);
    const std::uint32_t print = LayoutWord(call, 4);
    const std::uint32_t balance = LayoutWord(call, 8);
    const std::uint32_t user = LayoutWord(call, 12);
    const std::uint32_t useUser = LayoutWord(call, kSwitchOffset);
    SettingsContext* context = call.context;
    if (useUser == 0) {
        if ((offer.print && !ValueAllowed(call, FieldId::vdmPrintMacro, print)) ||
            (offer.balance && !ValueAllowed(call, FieldId::vdmBalanceMacro, balance))) {
            return 0;
        }
        Store(call, FieldId::vdmUseUserMacro, 0);
        if (offer.print) {
            Store(call, FieldId::vdmPrintMacro, print);
        }
        if (offer.balance) {
            // The media type's defaults follow the user macro's reset, as when the sheet starts.
            Store(call, FieldId::wdmUIStart, 1);
            Store(call, FieldId::vdmUserPrintMacro, kQualitySetBase);
            EvalNodeDefaultOf(context, FieldId::vdmMediaType);
            Store(call, FieldId::wdmUIStart, 0);
            Store(call, FieldId::vdmBalanceMacro, balance);
            if (balance == kQualitySetBase) {
                LoadQualityEntry(context, static_cast<int>(Value(call, FieldId::vdmUserPrintMacro)) -
                                              static_cast<int>(kQualitySetBase));
            }
        }
        return 1;
    }
    if (!ValueAllowed(call, FieldId::vdmUserPrintMacro, user)) {
        return 0;
    }
    if (user == kCurrentQualityMacro) {
        SaveQualityByIndex(context, kCurrentQualitySet);
    } else {
        if (!IsItemOnSomePage(context, FieldId::vdmUserPrintMacro)) {
            return 0;
        }
        LoadQualityEntry(context, static_cast<int>(user) - static_cast<int>(kQualitySetBase));
    }
    Store(call, FieldId::vdmUseUserMacro, useUser);
    Store(call, FieldId::vdmUserPrintMacro, user);
    if (!offer.print && offer.balance) {
        Store(call, FieldId::vdmBalanceMacro, kQualitySetBase);
    }
    return 1;
}

// Balance macro 32 loads quality set 0, which brings its own macros: such a set passes at once.
std::int32_t VerifyMacros(const StatusCall& call) {
    const std::uint32_t useUser = LayoutWord(call, kSwitchOffset);
    if (useUser != 0) {
        if (Value(call, FieldId::vdmUserPrintMacro) != LayoutWord(call, 12)) {
            return 0;
        }
    } else {
        const std::uint32_t balance = LayoutWord(call, 8);
        if (balance == kQualitySetBase) {
            return 1;
        }
        const MacroOffer offer = MacrosOffered(call);
        if ((offer.print && Value(call, FieldId::vdmPrintMacro) != LayoutWord(call, 4)) ||
            (offer.balance && Value(call, FieldId::vdmBalanceMacro) != balance)) {
            return 0;
        }
    }
    return Value(call, FieldId::vdmUseUserMacro) == useUser ? 1 : 0;
}

std::int32_t GetMacros(const StatusCall& call) {
    if (call.packet) {
        PutWord(call.packet, 4, Value(call, FieldId::vdmPrintMacro));
        PutWord(call.packet, 8, Value(call, FieldId::vdmBalanceMacro));
        const std::uint32_t user = Value(call, FieldId::vdmUserPrintMacro);
        PutWord(call.packet, 12, user);
        std::uint32_t useUser = Value(call, FieldId::vdmUseUserMacro);
        const MacroOffer offer = MacrosOffered(call);
        if (!offer.print && offer.balance && user != kCurrentQualityMacro) {
            useUser = 0;
        }
        PutWord(call.packet, kSwitchOffset, useUser);
    }
    return Answer();
}

// --- Status 264: toner saving, the level at offset 4 and the switch at 28. Where the model shows
// toner saving (capability 274: 1 on the quality page, 2 among the user quality sets, which needs
// the user macro 160), a single offered level cannot be changed, only confirmed.

constexpr std::uint32_t kTonerSaveModeCapability = 274;
constexpr std::uint32_t kTonerSaveValuesCapability = 275;
constexpr std::int32_t kTonerSaveInUserMacro = 2;

std::int32_t SetTonerSave(const StatusCall& call) {
    const std::int32_t mode = GetCaps(call.handle, kTonerSaveModeCapability, nullptr);
    if (mode <= 0) {
        return 0;
    }
    if (mode == kTonerSaveInUserMacro && !IsUserMacro160(call.context)) {
        SetCode(call, static_cast<DWORD>(DrvError::kUserMacro));
        return 0;
    }
    const std::uint32_t on = LayoutWord(call, kSwitchOffset);
    if (on == 0) {
        Store(call, FieldId::vdmFuncSelectTonerSave, 0);
        return 1;
    }
    const std::uint32_t level = LayoutWord(call, 4);
    if (GetCaps(call.handle, kTonerSaveValuesCapability, nullptr) == 1) {
        if (level != Value(call, FieldId::vdmTonerSave)) {
            return 0;
        }
    } else {
        if (!ValueAllowed(call, FieldId::vdmTonerSave, level)) {
            return 0;
        }
        Store(call, FieldId::vdmTonerSave, level);
    }
    Store(call, FieldId::vdmFuncSelectTonerSave, on);
    return 1;
}

std::int32_t VerifyTonerSave(const StatusCall& call) {
    const std::uint32_t on = LayoutWord(call, kSwitchOffset);
    if (on == 0) {
        return 1;
    }
    return Value(call, FieldId::vdmFuncSelectTonerSave) == on &&
                   Value(call, FieldId::vdmTonerSave) == LayoutWord(call, 4)
               ? 1
               : 0;
}

std::int32_t GetTonerSave(const StatusCall& call) {
    if (call.packet) {
        PutWord(call.packet, 4, Value(call, FieldId::vdmTonerSave));
        PutWord(call.packet, kSwitchOffset, Value(call, FieldId::vdmFuncSelectTonerSave));
    }
    return Answer();
}

// --- Statuses 265 to 269: colour matching and its ICM type, intent and mode, and the printer
// side; each offered by its capability. The type and intent apply while colour matching is on,
// the colour matching mode (a mode of the model, or 200 + n for the user's colour profile n)
// while it is off.

constexpr std::uint32_t kColourMatchingCapability = 276;
constexpr std::uint32_t kIcmTypeCapability = 277;
constexpr std::uint32_t kIcmIntentCapability = 278;
constexpr std::uint32_t kPrinterSideCapability = 280;
constexpr std::uint32_t kColourMatchingModeCapability = 281;
constexpr std::int32_t kFirstColourProfileMode = 200;

std::uint32_t CapabilityOf(std::uint32_t status) {
    switch (status) {
    case 265:
        return kColourMatchingCapability;
    case 266:
        return kIcmTypeCapability;
    case 267:
        return kIcmIntentCapability;
    case 268:
        return kPrinterSideCapability;
    default:
        return kColourMatchingModeCapability;
    }
}

bool ColourMatchingOn(const StatusCall& call) {
    return Value(call, FieldId::vdmColorMatching) != 0;
}

// Statuses 265, 266 and 268: value records behind their capability (266 while colour matching is
// on).
std::int32_t SetOfferedValue(const StatusCall& call) {
    if (!CapabilityAnswers(call, CapabilityOf(call.id)) || (call.id == 266 && !ColourMatchingOn(call))) {
        return 0;
    }
    return SetValueRecord(call);
}

std::int32_t GetOfferedValue(const StatusCall& call) {
    if (!CapabilityAnswers(call, CapabilityOf(call.id))) {
        return -1;
    }
    return GetValueRecord(call);
}

std::int32_t SetIcmIntent(const StatusCall& call) {
    if (!CapabilityAnswers(call, kIcmIntentCapability) || !ColourMatchingOn(call)) {
        return 0;
    }
    return SetAdjustedValue(call, FieldId::vdmICMIntent) ? 1 : 0;
}

std::int32_t SetColourMatchingMode(const StatusCall& call) {
    if (!CapabilityAnswers(call, kColourMatchingModeCapability) || ColourMatchingOn(call)) {
        return 0;
    }
    const auto mode = static_cast<std::int32_t>(AlternateValue(call));
    if (!ValueAllowed(call, FieldId::vdmColorMatchingMode, static_cast<std::uint32_t>(mode)) ||
        mode >= CountColourProfiles(call.context) + kFirstColourProfileMode) {
        return 0;
    }
    Store(call, AdjustedItem(call.context, FieldId::vdmColorMatchingMode), static_cast<std::uint32_t>(mode));
    return 1;
}

std::int32_t VerifyAlternates(const StatusCall& call) {
    return VerifyAdjustedValue(call, FieldIdOf(call.entry->mainItem));
}

std::int32_t GetAlternates(const StatusCall& call) {
    if (!CapabilityAnswers(call, CapabilityOf(call.id))) {
        return -1;
    }
    PutAlternates(call, FieldIdOf(call.entry->mainItem));
    return Answer();
}

constexpr std::uint16_t N(FieldId id) {
    return FieldNumber(id);
}

// A value record of one setting.
constexpr DrvStatusEntry ValueRow(std::uint32_t id, FieldId item, StatusOperation set = SetValueRecord,
                                  StatusOperation verify = VerifyValueRecord,
                                  StatusOperation get = GetValueRecord) {
    return {id, 1, 1, N(item), set, verify, get, {N(item)}, kOneLayout};
}

// The rows: id, enabled, newest packet layout, main item, set, verify, get, related items, layouts.
const DrvStatusEntry kRecords[] = {
    {68,
     1,
     1,
     N(FieldId::vdmFunc2SelectEdgeCorner),
     SetEdgeMark,
     VerifyEdgeMark,
     GetEdgeMark,
     {N(FieldId::vdmFunc2SelectEdgeCorner), N(FieldId::vdmCornerPosi)},
     kOneLayout},
    ValueRow(69, FieldId::vdmFuncSelectMarginOverlap, SetMarginOverlap),
    {70,
     1,
     1,
     N(FieldId::vdmFuncSelectCrops),
     SetCrops,
     VerifyCrops,
     GetCrops,
     {N(FieldId::vdmFuncSelectCrops), N(FieldId::vdmFuncSelectCropsFirst)},
     kOneLayout},
    {71,
     1,
     1,
     N(FieldId::vdmCreepMarginInside),
     SetCreepMargins,
     VerifyCreepMargins,
     GetCreepMargins,
     {N(FieldId::vdmCreepMarginInside), N(FieldId::vdmCreepMarginOutside)},
     kOneLayout},
    ValueRow(72, FieldId::vdmExtOutput2PaperFace),
    ValueRow(73, FieldId::vdmFunc2SelectPageSeparation, SetPageSeparation, VerifyValueRecord,
             GetPageSeparation),
    ValueRow(74, FieldId::vdmExtOutput2NearStandard),
    ValueRow(75, FieldId::vdmPrnFuncReduceFont, nullptr, nullptr),
    ValueRow(76, FieldId::vdmActionPause, SetValueRecord, VerifyAction),
    ValueRow(77, FieldId::vdmActionSave, SetValueRecord, VerifyAction),
    ValueRow(78, FieldId::vdmActionPrintAndSave, SetValueRecord, VerifyAction),
    {79,
     1,
     1,
     N(FieldId::vdmFunc2SelectFolding),
     SetFolding,
     VerifyFolding,
     GetFolding,
     {N(FieldId::vdmFunc2SelectFolding), N(FieldId::vdmFunc2SelectFoldingPunch),
      N(FieldId::vdmFunc2SelectFoldingCorner), N(FieldId::vdmFoldingType), N(FieldId::vdmFoldingLongFanType),
      N(FieldId::vdmFoldingCustomType), N(FieldId::vdmFoldingProgramType)},
     kOneLayout},
    ValueRow(257, FieldId::vdmAdjustObject),
    {262,
     1,
     1,
     N(FieldId::vdmUseUserMacro),
     SetMacros,
     VerifyMacros,
     GetMacros,
     {N(FieldId::vdmUseUserMacro), N(FieldId::vdmPrintMacro), N(FieldId::vdmBalanceMacro),
      N(FieldId::vdmUserPrintMacro)},
     kOneLayout},
    ValueRow(263, FieldId::vdmQualityFuncEcoColor),
    {264,
     1,
     1,
     N(FieldId::vdmFuncSelectTonerSave),
     SetTonerSave,
     VerifyTonerSave,
     GetTonerSave,
     {N(FieldId::vdmFuncSelectTonerSave), N(FieldId::vdmTonerSave)},
     kOneLayout},
    ValueRow(265, FieldId::vdmColorMatching, SetOfferedValue, VerifyValueRecord, GetOfferedValue),
    ValueRow(266, FieldId::vdmICMType, SetOfferedValue, VerifyValueRecord, GetOfferedValue),
    ValueRow(267, FieldId::vdmICMIntent, SetIcmIntent, VerifyAlternates, GetAlternates),
    ValueRow(268, FieldId::vdmExtOutputprinterSide, SetOfferedValue, VerifyValueRecord, GetOfferedValue),
    ValueRow(269, FieldId::vdmColorMatchingMode, SetColourMatchingMode, VerifyAlternates, GetAlternates),
};

} // namespace

std::span<const DrvStatusEntry> StatusRecords68To79And257To269() {
    return kRecords;
}

} // namespace gryn::api
