// The status records of shift margins, sorting, stapling and punching, the simple output options,
// the user id, the paper rotation, the job actions, the output resolution and the colour planes.
//
// Packets are little-endian; a set reads only the words its packet version's layout holds
// (PacketWord), a get writes only the words of the layout it answers for.
#include "status/status_records.h"

#include "api_globals.h"
#include "api_handles.h"
#include "api_helpers.h"
#include "devmode_calls.h"
#include "status_engine.h"
#include "status/status_record_support.h"

#include "platform/wincodepage.h"
#include "settings/core/public/fields.h"
#include "settings/engine/api.h"
#include "settings/model/public/rules.h"

#include <cstring>
#include <memory>
#include <new>

namespace gryn::api {

namespace {

using namespace status;

// The last word of the 32-byte value packet, since 28 + 4 = 32. Sorting, stapling and punching
// read their on/off word here, and VerifySwitchOn reads it for the margins too.
constexpr std::uint32_t kSwitchOffset = 28;
constexpr std::uint32_t kValuePacketBytes = 32;
constexpr std::uint32_t kUserIdPacketBytes = 392;
// The user id packet holds its flags word at bytes 8 to 11 and the text slot at bytes 12 to 20.
// Both offsets are used on the raw packet, so they must stay inside the layout's 392 bytes.
constexpr std::uint32_t kUserIdFlagsOffset = 8;
constexpr std::uint32_t kUserIdOffset = 12;
constexpr std::size_t kUserIdSlot = 9; // up to 8 characters and the terminator
// GetUserId sets this flag when it has put an id into the slot; a flags word of 0 tells the caller
// that the slot is empty.
constexpr std::uint32_t kUserIdFilled = 0x1;
constexpr std::uint64_t kJobCodeUserId = 0x8;
// Set, verify and get of the sorting record all ask for this same capability, so they agree on
// whether the separation sheet words count.
constexpr std::uint32_t kSeparationSheetCapability = 76;
constexpr int kJobBinderTool = 2;
constexpr DWORD kTextRefused = 11;

constexpr PacketVersionRow kOneLayout[] = {{0, 0}, {kValuePacketBytes, 1}};
// Both sorting layouts are 32 bytes long, so the size alone does not tell them apart; SetSort and
// GetSort go by the version number instead.
constexpr PacketVersionRow kSortLayouts[] = {{0, 0}, {kValuePacketBytes, 1}, {kValuePacketBytes, 10}};
constexpr PacketVersionRow kUserIdLayout[] = {{0, 0}, {kUserIdPacketBytes, 1}};
// The cases 1 to 3 in SetRotation and VerifyRotation are layout versions, not the second numbers
// 1, 12 and 14 of these rows.
constexpr PacketVersionRow kRotationLayouts[] = {
    {0, 0}, {kValuePacketBytes, 1}, {kValuePacketBytes, 12}, {kValuePacketBytes, 14}};

// Verify of the switched records without own comparisons: a switch field of 0 accepts, else the
// switch item must be on.
std::int32_t VerifySwitchOn(const StatusCall& call) {
    // The || binds tighter than the ?:, so the whole test picks 1 or 0. A packet that asks for
    // "off" passes whatever the item holds; a packet with any other switch value fails while the
    // item is 0.
    return LayoutWord(call, kSwitchOffset) == 0 || GetItemValue(call.context, SwitchItemOf(call.id)) != 0 ? 1
                                                                                                          : 0;
}

// --- Status 18: shift margins, in 0.1 mm in the packet and 1200-dpi dots in the settings. The
// switch field is not read: setting the margins turns the function on.

std::int32_t SetMargins(const StatusCall& call) {
    const std::uint32_t direction = LayoutWord(call, 4);
    // The word is taken as signed before the conversion, so shifts to the other side work: 100 is
    // 10 mm and gives about 472 dots, and 0xFFFFFF9C is -100 and gives about -472. The cast back
    // to unsigned only fits the result to ValueAllowed and Store.
    const auto x =
        static_cast<std::uint32_t>(ApiTenthsMmToDots(static_cast<std::int32_t>(LayoutWord(call, 8))));
    const auto y =
        static_cast<std::uint32_t>(ApiTenthsMmToDots(static_cast<std::int32_t>(LayoutWord(call, 12))));
    // All three values are checked before the first one is stored, so a refusal here leaves the
    // margins and their switch untouched.
    if (!ValueAllowed(call, FieldId::vdmShiftDir, direction) ||
        !ValueAllowed(call, FieldId::vdmShiftMarginX, x) ||
        !ValueAllowed(call, FieldId::vdmShiftMarginY, y)) {
        return 0;
    }
    Store(call, FieldId::vdmShiftDir, direction);
    Store(call, FieldId::vdmShiftMarginX, x);
    Store(call, FieldId::vdmShiftMarginY, y);
    Store(call, FieldId::vdmFuncSelectMargin, 1);
    return 1;
}

// A shift as the signed 16-bit dots the settings hold, in 0.1 mm.
std::uint32_t ShiftInTenths(const StatusCall& call, FieldId id) {
    // Narrowing to 16 bits brings back the sign: 0xFE28 becomes -472 dots, about -100 tenths of a
    // millimetre. Without it a negative shift could be read as 65064 dots.
    const auto dots = static_cast<std::int16_t>(GetItemValue(call.context, id));
    return static_cast<std::uint32_t>(ApiDotsToTenthsMm(dots));
}

// Without a packet the call just reports the size the caller needs. This holds for the other get
// functions here as well, though some settle the layout first.
std::int32_t GetMargins(const StatusCall& call) {
    if (call.packet) {
        // While the function is off, both shifts are answered as 0 even if the settings still hold
        // values; the direction is answered either way.
        const bool on = GetItemValue(call.context, FieldId::vdmFuncSelectMargin) != 0;
        PutWord(call.packet, 4, Value(call, FieldId::vdmShiftDir));
        PutWord(call.packet, 8, on ? ShiftInTenths(call, FieldId::vdmShiftMarginX) : 0);
        PutWord(call.packet, 12, on ? ShiftInTenths(call, FieldId::vdmShiftMarginY) : 0);
    }
    return static_cast<std::int32_t>(kValuePacketBytes);
}

// --- Status 19: sorting, from layout 2 on with separation sheets when the model offers them.

std::int32_t SetSort(const StatusCall& call) {
    if (!SetRowAllowed(call)) {
        return 0;
    }
    const std::uint32_t on = LayoutWord(call, kSwitchOffset);
    // Switching off touches the switch alone. The sort type and the sheet settings keep their
    // values, and the packet's other words are not checked.
    if (on == 0) {
        Store(call, FieldId::vdmFuncSelectSort, 0);
        return 1;
    }
    const std::uint32_t sortType = LayoutWord(call, 4);
    // The sheet words count when the packet has layout 2 or later and the model has the
    // capability. Otherwise the set still succeeds, but leaves both sheet items as they are.
    const bool sheets = SetVersion(call) >= 2 && CapabilityAnswers(call, kSeparationSheetCapability);
    const std::uint32_t sheet = LayoutWord(call, 8);
    const std::uint32_t cycle = LayoutWord(call, 12);
    // The cycle is checked only for sheet value 1, the one case in which it is stored. With sheet
    // 0 and cycle 99 the 99 is ignored and the old cycle stays.
    if (!ValueAllowed(call, FieldId::vdmSortType, sortType) ||
        (sheets && !ValueAllowed(call, FieldId::vdmExtOutput2SeparationSheet, sheet)) ||
        (sheets && sheet == 1 && !ValueAllowed(call, FieldId::vdmSeparationSheetCycle, cycle))) {
        return 0;
    }
    Store(call, FieldId::vdmSortType, sortType);
    if (sheets) {
        Store(call, FieldId::vdmExtOutput2SeparationSheet, sheet);
        if (sheet == 1) {
            Store(call, FieldId::vdmSeparationSheetCycle, cycle);
        }
    }
    // The switch is written last, after every value has passed and the type and sheet items are in
    // place.
    Store(call, FieldId::vdmFuncSelectSort, on);
    return 1;
}

// Compares the switch and, where it applies, the separation sheet. The sort type and the cycle are
// not compared, so a difference in them does not fail the verify.
std::int32_t VerifySort(const StatusCall& call) {
    if (LayoutWord(call, kSwitchOffset) == 0) {
        return 1;
    }
    if (GetItemValue(call.context, FieldId::vdmFuncSelectSort) == 0) {
        return 0;
    }
    // The same two conditions as in SetSort: where the set skipped the sheet word, comparing it
    // would fail a set that did what it could.
    if (SetVersion(call) < 2 || !CapabilityAnswers(call, kSeparationSheetCapability)) {
        return 1;
    }
    return Value(call, FieldId::vdmExtOutput2SeparationSheet) == LayoutWord(call, 8) ? 1 : 0;
}

std::int32_t GetSort(const StatusCall& call) {
    // GetLayout picks the layout to answer for and fills in its version; when there is none the
    // answer is -1 and the packet is not touched.
    std::uint32_t version = 0;
    const PacketVersionRow* row = GetLayout(call, &version);
    if (!row) {
        return -1;
    }
    if (call.packet) {
        PutWord(call.packet, 4, Value(call, FieldId::vdmSortType));
        // A caller with layout 1 gets words 8 and 12 back unwritten. From layout 2 on they are
        // written in any case, as 0 on a model without the capability, so no old packet content is
        // taken for an answer.
        if (version >= 2) {
            const bool sheets = CapabilityAnswers(call, kSeparationSheetCapability);
            PutWord(call.packet, 8, sheets ? Value(call, FieldId::vdmExtOutput2SeparationSheet) : 0);
            PutWord(call.packet, 12, sheets ? Value(call, FieldId::vdmSeparationSheetCycle) : 0);
        }
        PutWord(call.packet, kSwitchOffset, Value(call, FieldId::vdmFuncSelectSort));
    }
    return static_cast<std::int32_t>(row->size);
}

// --- Status 20 and 21: stapling and punching, a type and the switch.

FieldId FinishingTypeOf(std::uint32_t status) {
    // Only records 20 and 21 use these functions, so every id other than 20 can stand for
    // punching. A further record sharing them would need its own case here.
    return status == 20 ? FieldId::vdmStapleType : FieldId::vdmPunchType;
}

std::int32_t SetFinishing(const StatusCall& call) {
    const FieldId switchItem = SwitchItemOf(call.id);
    const std::uint32_t on = LayoutWord(call, kSwitchOffset);
    // Switching off keeps the stored type and does not look at the type in the packet.
    if (on == 0) {
        Store(call, switchItem, 0);
        return 1;
    }
    const FieldId typeItem = FinishingTypeOf(call.id);
    const std::uint32_t type = LayoutWord(call, 4);
    // The type must pass ValueAllowed before TrialSwitchOn is asked about the switch together with
    // that type. Both come before the two stores, so a refusal stores neither item.
    if (!ValueAllowed(call, typeItem, type) || !TrialSwitchOn(call, switchItem, typeItem, type)) {
        return 0;
    }
    Store(call, typeItem, type);
    Store(call, switchItem, on);
    return 1;
}

std::int32_t GetFinishing(const StatusCall& call) {
    if (call.packet) {
        PutWord(call.packet, 4, Value(call, FinishingTypeOf(call.id)));
        PutWord(call.packet, kSwitchOffset, Value(call, SwitchItemOf(call.id)));
    }
    return static_cast<std::int32_t>(kValuePacketBytes);
}

// --- Status 26: the user id, up to 8 letters and digits in a 9-byte slot.

std::int32_t SetUserId(const StatusCall& call) {
    // The slot below is read straight from the packet and not through LayoutWord, so the layout
    // must be shown to reach its end first: 12 + 9 = 21 bytes. The 392-byte layout passes, the
    // empty row {0, 0} does not.
    const PacketVersionRow* layout = PacketRowOf(*call.entry, SetVersion(call));
    if (!layout || layout->size < kUserIdOffset + kUserIdSlot) {
        return 0; // a layout without the slot
    }
    const auto* slot = reinterpret_cast<const char*>(call.packet + kUserIdOffset);
    // The search stops after 9 bytes, so the length is at most 8 and ApiIsAlnumName gets a
    // terminated string. "AB12" gives 4; nine bytes without a zero are refused.
    const void* end = std::memchr(slot, 0, kUserIdSlot);
    if (!end) {
        SetDrvLastErrorCode(call.handle, kTextRefused); // no terminator within the slot
        return 0;
    }
    const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(end) - slot);
    if (length > 0 && !ApiIsAlnumName(slot)) {
        return 0;
    }
    // An empty id skips the letter and digit check, but is refused while the print method is 1 or
    // 2. With other methods it is accepted and stored as empty text.
    const std::uint64_t method = GetItemValue(call.context, FieldId::vdmPrnMethod);
    if (length == 0 && (method == 1 || method == 2)) {
        return 0;
    }
    // Letters and digits read the same in every system code page.
    char16_t text[kUserIdSlot] = {};
    // The array starts zeroed and has 9 places for at most 8 characters, so the text stays
    // terminated without a further step.
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(slot[i]));
    }
    if (!SetFieldText(call.context, FieldId::vdmUserID, text)) {
        return 0;
    }
    // Reached only after the field has taken the text, so a refused id does not get as far as the
    // job codes.
    StoreJobCode(call.context, kJobCodeUserId);
    return 1;
}

std::int32_t GetUserId(const StatusCall& call) {
    if (!call.packet) {
        return static_cast<std::int32_t>(kUserIdPacketBytes);
    }
    // The flag and the slot are cleared first. An id that is empty, too long or fails to convert
    // therefore comes back as flag 0 and an empty slot, while the call still returns the packet
    // size.
    PutWord(call.packet, kUserIdFlagsOffset, 0);
    std::memset(call.packet + kUserIdOffset, 0, kUserIdSlot);
    // Runs before the field is read and is the counterpart of StoreJobCode in SetUserId.
    FetchJobCodes(call.context, kJobCodeUserId);
    char16_t text[64] = {};
    GetFieldText(call.context, FieldId::vdmUserID, text, std::size(text));
    char bytes[64] = {};
    // With length -1 the count includes the terminator, so "AB12" gives 5 and the longest id that
    // fits gives 9. Empty text is not converted, as it would count as 1; a failed conversion gives
    // 0.
    const int written =
        text[0] ? WideCharToMultiByte(CP_ACP, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr) : 0;
    // The converted text with its terminator; one longer than 8 bytes is not handed out.
    if (written >= 2 && static_cast<std::size_t>(written) <= kUserIdSlot) {
        std::memcpy(call.packet + kUserIdOffset, bytes, static_cast<std::size_t>(written));
        PutWord(call.packet, kUserIdFlagsOffset, kUserIdFilled);
    }
    return static_cast<std::int32_t>(kUserIdPacketBytes);
}

// --- Status 28: paper rotation; from layout 2 on with its mode, from 3 on with the N-up and
// booklet layouts of mode 1.

constexpr std::uint32_t kRotateMode = 2;
constexpr std::uint32_t kLayoutMode = 1;

// Checks and stores in one step. When calls follow each other, an earlier item may already be
// stored when a later one is refused, so such a set depends on the rollback of refused sets.
bool SetWhenAllowed(const StatusCall& call, FieldId id, std::uint32_t value) {
    if (!ValueAllowed(call, id, value)) {
        return false;
    }
    Store(call, id, value);
    return true;
}

std::int32_t SetRotation(const StatusCall& call) {
    if (!SetRowAllowed(call)) {
        return 0;
    }
    const std::uint32_t rotation = LayoutWord(call, 4);
    const std::uint32_t mode = LayoutWord(call, 8);
    switch (SetVersion(call)) {
    case 1:
        return SetWhenAllowed(call, FieldId::vdmExtOutputPaperRotation, rotation) ? 1 : 0;
    case 2:
        // The rotation word is checked and stored only in mode 2. In another allowed mode it is
        // ignored, the stored rotation stays, and the mode alone is written.
        if (!ValueAllowed(call, FieldId::vdmRotationMode, mode) ||
            (mode == kRotateMode && !SetWhenAllowed(call, FieldId::vdmExtOutputPaperRotation, rotation))) {
            return 0;
        }
        Store(call, FieldId::vdmRotationMode, mode);
        return 1;
    case 3:
        if (!ValueAllowed(call, FieldId::vdmRotationMode, mode)) {
            return 0;
        }
        if (mode == kRotateMode) {
            if (!SetWhenAllowed(call, FieldId::vdmExtOutputPaperRotation, rotation)) {
                return 0;
            }
            Store(call, FieldId::vdmRotationMode, mode);
        } else if (mode == kLayoutMode) {
            // The mode is stored before the two layout items are tested, so IsItemUsable and
            // ValueAllowed are asked with mode 1 already in the settings.
            Store(call, FieldId::vdmRotationMode, mode);
            // An item that is not usable is passed over and the set goes on. A usable one must
            // accept its word, or the whole set is refused.
            if (IsItemUsable(call.context, FieldId::vdmNupLayout, 0, 3) &&
                !SetWhenAllowed(call, FieldId::vdmNupLayout, LayoutWord(call, 12))) {
                return 0;
            }
            if (IsItemUsable(call.context, FieldId::vdmBookLayout, 0, 3) &&
                !SetWhenAllowed(call, FieldId::vdmBookLayout, LayoutWord(call, 16))) {
                return 0;
            }
        }
        return 1;
    default:
        return 1; // a layout without fields stores nothing
    }
}

std::int32_t VerifyRotation(const StatusCall& call) {
    const bool rotation = Value(call, FieldId::vdmExtOutputPaperRotation) == LayoutWord(call, 4);
    const std::uint32_t mode = LayoutWord(call, 8);
    const bool sameMode = Value(call, FieldId::vdmRotationMode) == mode;
    // An item that is not usable counts as matching, because SetRotation passed over its word. The
    // usability question must stay the same as in the set, or a good set could fail here.
    auto layout = [&](FieldId id, std::uint32_t offset) {
        return !IsItemUsable(call.context, id, 0, 3) || Value(call, id) == LayoutWord(call, offset);
    };
    switch (SetVersion(call)) {
    case 1:
        return rotation ? 1 : 0;
    case 2:
        // The rotation counts only in mode 2, as in the set. With mode 1 in the packet and in the
        // settings, a different rotation word still passes.
        return (mode != kRotateMode || rotation) && sameMode ? 1 : 0;
    case 3:
        if (mode == kRotateMode) {
            return rotation && sameMode ? 1 : 0;
        }
        return sameMode && layout(FieldId::vdmNupLayout, 12) && layout(FieldId::vdmBookLayout, 16) ? 1 : 0;
    default:
        return 1;
    }
}

std::int32_t GetRotation(const StatusCall& call) {
    std::uint32_t version = 0;
    if (!GetLayout(call, &version)) {
        return -1;
    }
    if (call.packet) {
        PutWord(call.packet, 4, Value(call, FieldId::vdmExtOutputPaperRotation));
        // Each later layout adds words, so the tests build on each other: version 1 writes word 4,
        // version 2 adds word 8, and version 3 adds words 12 and 16. A caller with an older layout
        // finds the added words unchanged.
        if (version >= 2) {
            PutWord(call.packet, 8, Value(call, FieldId::vdmRotationMode));
        }
        if (version >= 3) {
            // An item that is not usable is answered as 0, whatever value the settings hold for
            // it.
            auto layout = [&](FieldId id) {
                return IsItemUsable(call.context, id, 0, 1) ? Value(call, id) : 0;
            };
            PutWord(call.packet, 12, layout(FieldId::vdmNupLayout));
            PutWord(call.packet, 16, layout(FieldId::vdmBookLayout));
        }
    }
    // The fixed size is right for each version because all three rotation layouts are 32 bytes
    // long; a longer layout would need the size from its row, as in GetSort.
    return static_cast<std::int32_t>(kValuePacketBytes);
}

// --- Status 29 to 33: the job actions. An accepted action is also written to the stored place the
// five share (StoreActionItem); it is written once the set has passed its check, so that a set
// that is refused and rolled back leaves the stored value as it was.

std::int32_t SetAction(const StatusCall& call) {
    // Only action 29 depends on the companion tool. Without it the set is refused before anything
    // is stored; 30 to 33 go straight to the common value set.
    if (call.id == 29 && !ApiIsCompanionInstalled(call.context, kJobBinderTool)) {
        return 0;
    }
    return SetValueRecord(call);
}

// This verify also writes: after a match it stores the action, so calling it is not a mere
// question. The main item of the row tells which of the five actions is meant.
std::int32_t VerifyAction(const StatusCall& call) {
    if (VerifyValueRecord(call) != 1) {
        return 0;
    }
    StoreActionItem(call.context, FieldIdOf(call.entry->mainItem));
    return 1;
}

// --- Status 34: the output resolution, through vdmDstResolutionBoth or a resolution code.

std::int32_t SetResolution(const StatusCall& call) {
    SettingsContext* context = call.context;
    const std::uint32_t value = LayoutWord(call, 4);
    // The kind decides how word 4 is read: as a value for vdmDstResolutionBoth in kind 1, as a
    // resolution code in kind 0. GetResolution makes the same choice, so a value read can be set
    // again.
    switch (ResolutionKindOf(context)) {
    case 1:
        if (!SetWhenAllowed(call, FieldId::vdmDstResolutionBoth, value)) {
            return 0;
        }
        // Both steps follow the store because they work from the new value; a refused value
        // returns before them.
        RefreshResolutionNode(context);
        ApiRecalcDstResolution(context);
        return 1;
    case 0: {
        std::int32_t xDpi = 0;
        // Only the low 16 bits count and they are signed, so 0x0001FFFF is code -1. The second
        // resolution is not asked for, as only the width is stored below.
        if (!ApiResolutionOfCode(static_cast<std::int16_t>(value & 0xFFFF), &xDpi, nullptr)) {
            SetDrvLastError(call.handle, DrvError::kInternal);
            return 0;
        }
        if (!SetWhenAllowed(call, FieldId::vdmDstResolutionW, static_cast<std::uint32_t>(xDpi))) {
            return 0;
        }
        ApiRecalcDstResolution(context);
        return 1;
    }
    default:
        SetDrvLastError(call.handle, DrvError::kInternal);
        return 0;
    }
}

std::int32_t GetResolution(const StatusCall& call) {
    // The size is answered before the resolution kind is looked at, so a size query works for any
    // kind.
    if (!call.packet) {
        return static_cast<std::int32_t>(kValuePacketBytes);
    }
    switch (ResolutionKindOf(call.context)) {
    case 1:
        PutWord(call.packet, 4, Value(call, FieldId::vdmDstResolutionBoth));
        return static_cast<std::int32_t>(kValuePacketBytes);
    case 0: {
        const auto dpi = static_cast<std::int32_t>(Value(call, FieldId::vdmDstResolutionW));
        // The stored width stands for both directions, so 600 is looked up as 600 by 600. A result
        // of 0 means that no code fits, and the get fails without writing the packet.
        const std::int32_t code = ApiResolutionCodeOfDpi(dpi, dpi);
        if (code == 0) {
            return -1;
        }
        PutWord(call.packet, 4, static_cast<std::uint32_t>(code));
        return static_cast<std::int32_t>(kValuePacketBytes);
    }
    default:
        SetDrvLastError(call.handle, DrvError::kInternal);
        return -1;
    }
}

// --- Status 35: the use of the four colour planes.

constexpr FieldId kPlanes[] = {FieldId::vdmPlaneUseCMYKCyan, FieldId::vdmPlaneUseCMYKMagenta,
                               FieldId::vdmPlaneUseCMYKYellow, FieldId::vdmPlaneUseCMYKBlack};

std::int32_t SetPlanes(const StatusCall& call) {
    std::uint32_t values[4] = {};
    // At least one plane word must be non-zero: 0, 0, 0, 1 goes on to the checks, while four zeros
    // are refused at once.
    bool any = false;
    for (std::uint32_t i = 0; i < 4; ++i) {
        // The words lie at 4, 8, 12 and 16, in the order of kPlanes. VerifyPlanes and GetPlanes
        // use the same formula, so a change to the order must keep all three in step.
        values[i] = LayoutWord(call, 4 + 4 * i);
        any = any || values[i] != 0;
    }
    if (!any) {
        return 0;
    }
    // A loop of its own, so that all four values are checked before any is stored. Joined with the
    // loop below, a refused fourth plane would leave the first three changed.
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (!ValueAllowed(call, kPlanes[i], values[i])) {
            return 0;
        }
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        Store(call, kPlanes[i], values[i]);
    }
    return 1;
}

std::int32_t VerifyPlanes(const StatusCall& call) {
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (Value(call, kPlanes[i]) != LayoutWord(call, 4 + 4 * i)) {
            return 0;
        }
    }
    return 1;
}

std::int32_t GetPlanes(const StatusCall& call) {
    if (call.packet) {
        for (std::uint32_t i = 0; i < 4; ++i) {
            PutWord(call.packet, 4 + 4 * i, Value(call, kPlanes[i]));
        }
    }
    return static_cast<std::int32_t>(kValuePacketBytes);
}

// Gives the number form in which the rows hold their items; VerifyAction turns it back with
// FieldIdOf.
constexpr std::uint16_t N(FieldId id) {
    return FieldNumber(id);
}

// The rows: id, enabled, newest packet layout, main item, set, verify, get, related items, layouts.
const DrvStatusEntry kRecords[] = {
    {18,
     1,
     1,
     N(FieldId::vdmFuncSelectMargin),
     SetMargins,
     VerifySwitchOn,
     GetMargins,
     {N(FieldId::vdmFuncSelectMargin), N(FieldId::vdmShiftDir)},
     kOneLayout},
    {19,
     1,
     2,
     N(FieldId::vdmFuncSelectSort),
     SetSort,
     VerifySort,
     GetSort,
     {N(FieldId::vdmFuncSelectSort), N(FieldId::vdmSortType), N(FieldId::vdmExtOutput2SeparationSheet),
      N(FieldId::vdmSeparationSheetCycle)},
     kSortLayouts},
    {20,
     1,
     1,
     N(FieldId::vdmFuncSelectStaple),
     SetFinishing,
     VerifySwitchOn,
     GetFinishing,
     {N(FieldId::vdmFuncSelectStaple), N(FieldId::vdmStapleType)},
     kOneLayout},
    {21,
     1,
     1,
     N(FieldId::vdmFuncSelectPunch),
     SetFinishing,
     VerifySwitchOn,
     GetFinishing,
     {N(FieldId::vdmFuncSelectPunch), N(FieldId::vdmPunchType)},
     kOneLayout},
    {22,
     1,
     1,
     N(FieldId::vdmExtOutputDirection),
     SetValueRecord,
     VerifyValueRecord,
     GetValueRecord,
     {N(FieldId::vdmExtOutputDirection)},
     kOneLayout},
    {23,
     1,
     1,
     N(FieldId::vdmExtOutputOrderly),
     SetValueRecord,
     VerifyValueRecord,
     GetValueRecord,
     {N(FieldId::vdmExtOutputOrderly)},
     kOneLayout},
    {24,
     1,
     1,
     N(FieldId::vdmExtOutputWhitePaper),
     SetValueRecord,
     VerifyValueRecord,
     GetValueRecord,
     {N(FieldId::vdmExtOutputWhitePaper)},
     kOneLayout},
    {25,
     1,
     1,
     N(FieldId::vdmEmulation),
     SetValueRecord,
     VerifyValueRecord,
     GetValueRecord,
     {N(FieldId::vdmEmulation)},
     kOneLayout},
    {26, 1, 1, N(FieldId::vdmUserID), SetUserId, nullptr, GetUserId, {N(FieldId::vdmUserID)}, kUserIdLayout},
    {27,
     1,
     1,
     N(FieldId::vdmExtPrintArea),
     SetValueRecord,
     VerifyValueRecord,
     GetValueRecord,
     {N(FieldId::vdmExtPrintArea)},
     kOneLayout},
    {28,
     1,
     3,
     N(FieldId::vdmExtOutputPaperRotation),
     SetRotation,
     VerifyRotation,
     GetRotation,
     {N(FieldId::vdmExtOutputPaperRotation), N(FieldId::vdmRotationMode), N(FieldId::vdmNupLayout),
      N(FieldId::vdmBookLayout)},
     kRotationLayouts},
    {29,
     1,
     1,
     N(FieldId::vdmActionMarge),
     SetAction,
     VerifyAction,
     GetValueRecord,
     {N(FieldId::vdmActionMarge)},
     kOneLayout},
    {30,
     1,
     1,
     N(FieldId::vdmActionProof),
     SetAction,
     VerifyAction,
     GetValueRecord,
     {N(FieldId::vdmActionProof)},
     kOneLayout},
    {31,
     1,
     1,
     N(FieldId::vdmActionSecurity),
     SetAction,
     VerifyAction,
     GetValueRecord,
     {N(FieldId::vdmActionSecurity)},
     kOneLayout},
    {32,
     1,
     1,
     N(FieldId::vdmActionStored),
     SetAction,
     VerifyAction,
     GetValueRecord,
     {N(FieldId::vdmActionStored)},
     kOneLayout},
    {33,
     1,
     1,
     N(FieldId::vdmActionOverlay),
     SetAction,
     VerifyAction,
     GetValueRecord,
     {N(FieldId::vdmActionOverlay)},
     kOneLayout},
    {34,
     1,
     1,
     N(FieldId::vdmDstResolutionW),
     SetResolution,
     nullptr,
     GetResolution,
     {N(FieldId::vdmDstResolutionW), N(FieldId::vdmDstResolutionBoth)},
     kOneLayout},
    {35,
     1,
     1,
     N(FieldId::vdmPlaneUseCMYKCyan),
     SetPlanes,
     VerifyPlanes,
     GetPlanes,
     {N(FieldId::vdmPlaneUseCMYKCyan), N(FieldId::vdmPlaneUseCMYKMagenta), N(FieldId::vdmPlaneUseCMYKYellow),
      N(FieldId::vdmPlaneUseCMYKBlack)},
     kOneLayout},
};

} // namespace

// The span refers to the static table and copies nothing, so it stays valid while the program
// runs. The rows run from 18 to 35 in order without a gap; 26 and 34 have a null verify, which a
// caller must test for.
std::span<const DrvStatusEntry> StatusRecords18To35() {
    return kRecords;
}

} // namespace gryn::api
