// The status records 1 to 17: the settings file, the value records (tray, media type, output tray,
// colour, orientation, copies), paper and output paper size, and the finishing functions switched
// on and off as a whole (scale, cover, mark paper, N-up, duplex, watermark selection). Records 10
// and 16 have their own source.
#include "status/status_records.h"

#include "api_globals.h"
#include "api_handles.h"
#include "api_helpers.h"
#include "devmode_calls.h"
#include "status/status_record_support.h"
#include "status/status_records_10_16.h"

#include "settings/core/public/contexts.h"
#include "settings/core/public/display_units.h"
#include "settings/core/public/fields.h"
#include "settings/engine/api.h"
#include "settings/model/public/rules.h"

#include <cstring>

namespace gryn::api {

namespace {

using namespace status;

// Paper size 256 is the one that takes its width and length from the packet. SetPaper checks and
// stores those lengths for this value alone.
constexpr std::uint32_t kUserSize = 256;
// As an output size, 1024 stands for the input paper: SetOutPaper skips the node check for it, and
// GetOutPaper reports the lengths of dmPaperSize.
constexpr std::uint32_t kInputSize = 1024;
// The output counterpart of kUserSize. Its lengths travel only in packets of version 2 and up, so
// both SetOutPaper and GetOutPaper refuse it for version 1.
constexpr std::uint32_t kUserOutputSize = 448;
// The DEVMODE paper lengths are 16-bit signed members. A length of 32760 still goes into them;
// from 32761 on, only the vdmPaperFreeSize items carry it.
constexpr std::uint32_t kShortOverLimit = 32760;
// Reported when RecalcAndCheckPaperLimits turns down lengths that were already stored, after the
// setter has put the old values back.
constexpr DWORD kCodeRecalcLimits = 15;
constexpr DWORD kCodeNoMemory = 100;
constexpr std::uint16_t kPaperAlertString = 10205;

// 1 when the node of the item lets the value be set (CanSetFieldValueByNode); 0 for an item the
// context lacks.
int CanSetByNode(SettingsContext* context, FieldId item, std::uint32_t value) {
    // The result is a code rather than a yes or no: the output size checks accept only 1, while
    // SetCover looks for 5. Do not turn it into a bool.
    FieldDescriptor* d = FindField(context, item);
    return d ? CanSetFieldValueByNode(d, item, value, context) : 0;
}

// Both ends count, so this covers ten sizes. GetPaper and GetOutPaper take their lengths from the
// wdmFreeSize items when vdmFuncSelectFreeShortOver is set.
bool IsSourceFreeSize(std::uint32_t paper) {
    return paper >= 384 && paper <= 393;
}

// --- Status 7: paper size.

constexpr PacketVersionRow kPaperRows[] = {{0, 0}, {32, 1}, {32, 12}};

// The model's user-size range {width, length}: capabilities 13 (largest) and 14 (smallest) with
// 16-bit members below interface version 16, 124 and 125 with 32-bit members from it on.
bool UserSizeRange(const StatusCall& call, std::int32_t maximum[2], std::int32_t minimum[2]) {
    // Fills both arrays only on success. On false they keep the caller's values, so the caller
    // must test the result before it compares anything with them.
    if (GetDrvApiVersion() >= 16) {
        // Pair lists: the size query first, then the fill of that one pair.
        std::int32_t high[2] = {}, low[2] = {};
        // The size query must answer exactly 1 before the fill is made, because high and low have
        // room for one pair each and a longer list would run past them.
        if (GetCaps(call.handle, 124, nullptr) != 1 || GetCaps(call.handle, 124, high) != 1 ||
            GetCaps(call.handle, 125, nullptr) != 1 || GetCaps(call.handle, 125, low) != 1) {
            return false;
        }
        maximum[0] = high[0], maximum[1] = high[1], minimum[0] = low[0], minimum[1] = low[1];
        return true;
    }
    // The older capabilities fill a single pair of 16-bit numbers and are tested for -1 only, so
    // there is no count to check. The values are widened on the way out.
    std::int16_t high[2] = {}, low[2] = {};
    if (GetCaps(call.handle, 13, high) == -1 || GetCaps(call.handle, 14, low) == -1) {
        return false;
    }
    maximum[0] = high[0], maximum[1] = high[1], minimum[0] = low[0], minimum[1] = low[1];
    return true;
}

// Works in three steps: check the packet without touching the context, store the new paper, then
// let the limit check judge the stored state and roll back if it fails. Keep new checks in the
// first step, since a return after the first Store has to undo what was written.
std::int32_t SetPaper(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (!SetRowAllowed(call)) {
        return 0;
    }
    const std::uint32_t version = SetVersion(call);
    const std::uint32_t paper = Word(call.packet, 4);
    if (!ValueAllowed(context, FieldId::dmPaperSize, paper)) {
        return 0;
    }
    // The alert test runs only while some lock bit is set; without one, ValueAllowed alone decides
    // about the paper number.
    if (IsAnyLockBitSet(context) &&
        ValueRaisesAlert(context, FieldId::dmPaperSize, kPaperAlertString, paper, 1)) {
        return 0;
    }
    auto width = static_cast<std::int32_t>(Word(call.packet, 8));
    auto length = static_cast<std::int32_t>(Word(call.packet, 12));
    const std::uint32_t orient = Word(call.packet, 16);
    if (paper == kUserSize) {
        // A zero length or a range that cannot be read refuses the packet. The range test is
        // inclusive, so a sheet exactly as large as the maximum or as small as the minimum passes.
        std::int32_t maximum[2] = {}, minimum[2] = {};
        if (width == 0 || length == 0 || !UserSizeRange(call, maximum, minimum) || width > maximum[0] ||
            length > maximum[1] || width < minimum[0] || length < minimum[1]) {
            return 0;
        }
        // A version 1 packet does not have its orientation word checked here or stored below, so
        // whatever stands at offset 16 has no effect.
        if (version >= 2 && !ValueAllowed(context, FieldId::vdmPaperFreeSizeOrient, orient)) {
            return 0;
        }
    }
    // Kept for the rollback: the limit check can run only after the new size has replaced this one
    // in the context.
    const std::uint32_t oldPaper = Value(context, FieldId::dmPaperSize);
    Store(context, FieldId::dmPaperSize, paper);
    if (paper == kUserSize) {
        // The stored sheet is always upright, with the shorter side as width: 2970 by 2100 becomes
        // 2100 by 2970. The swapped pair is also written into the caller's packet, because
        // VerifyPaper compares the context with the packet and would otherwise fail after a
        // successful set.
        if (width > length) {
            std::swap(width, length);
            PutWord(call.packet, 8, static_cast<std::uint32_t>(width));
            PutWord(call.packet, 12, static_cast<std::uint32_t>(length));
        }
        // These must be read before the writes below, which replace both pairs of lengths and the
        // field bits.
        const std::uint32_t keptWidth = Value(context, FieldId::dmPaperWidth);
        const std::uint32_t keptLength = Value(context, FieldId::dmPaperLength);
        const std::uint32_t keptFields = DevmodeFields(context);
        const std::uint32_t keptFreeWidth = Value(context, FieldId::vdmPaperFreeSizeWidth);
        const std::uint32_t keptFreeLength = Value(context, FieldId::vdmPaperFreeSizeLength);
        // One long side is enough: 2100 by 40000 takes the over-limit path for both members, so
        // the width of 2100 leaves the DEVMODE too.
        const bool shortOver = width > static_cast<std::int32_t>(kShortOverLimit) ||
                               length > static_cast<std::int32_t>(kShortOverLimit);
        // The readers depend on this flag. GetPaper and GetOutPaper use it to choose between the
        // DEVMODE members and the free size items, and VerifyPaper uses it to skip the length
        // comparison.
        Store(context, FieldId::vdmFuncSelectFreeShortOver, shortOver ? 1 : 0);
        if (shortOver) {
            // Zeros go in instead of cut-off numbers, and the field bits name the paper size only,
            // so that the DEVMODE does not claim lengths it cannot hold.
            WriteDevmodeMember(context, FieldId::dmPaperWidth, 0);
            WriteDevmodeMember(context, FieldId::dmPaperLength, 0);
            ChangeDevmodeFields(context, DM_PAPERSIZE, DM_PAPERWIDTH | DM_PAPERLENGTH);
        } else {
            // At most 32760 here, so the mask loses nothing from a positive length. The field bits
            // are the reverse of the other branch: the two lengths are marked as set and
            // DM_PAPERSIZE is cleared.
            WriteDevmodeMember(context, FieldId::dmPaperWidth, static_cast<std::uint32_t>(width) & 0xFFFF);
            WriteDevmodeMember(context, FieldId::dmPaperLength, static_cast<std::uint32_t>(length) & 0xFFFF);
            ChangeDevmodeFields(context, DM_PAPERWIDTH | DM_PAPERLENGTH, DM_PAPERSIZE);
        }
        // With a real item, FromDisplayUnit also stores the converted length in it. VerifyPaper
        // passes an empty FieldId to get the number alone.
        FromDisplayUnit(context, FieldId::vdmPaperFreeSizeWidth, width);
        FromDisplayUnit(context, FieldId::vdmPaperFreeSizeLength, length);
        // The check takes its lengths from the context, not from arguments, which is why size and
        // lengths are stored first and put back here when it fails.
        if (!RecalcAndCheckPaperLimits(context)) {
            Store(context, FieldId::dmPaperSize, oldPaper);
            WriteDevmodeMember(context, FieldId::dmPaperWidth, keptWidth);
            WriteDevmodeMember(context, FieldId::dmPaperLength, keptLength);
            // The second and third arguments are the bits to set and the bits to clear. Passing
            // the kept mask and its complement brings back every bit exactly, whichever branch
            // above changed them.
            ChangeDevmodeFields(context, keptFields, ~keptFields);
            Store(context, FieldId::vdmPaperFreeSizeWidth, keptFreeWidth);
            Store(context, FieldId::vdmPaperFreeSizeLength, keptFreeLength);
            SetCode(call, kCodeRecalcLimits);
            return 0;
        }
        // Stored only once the limits have passed, so the rollback has no orientation to restore.
        if (version >= 2) {
            Store(context, FieldId::vdmPaperFreeSizeOrient, orient);
        }
    } else {
        // For a listed size the number alone describes the sheet. The length bits are cleared,
        // while the length members themselves keep their old contents.
        ChangeDevmodeFields(context, DM_PAPERSIZE, DM_PAPERWIDTH | DM_PAPERLENGTH);
    }
    // Values that depend on the paper are worked out again last, when size, lengths and
    // orientation are all in place.
    RecalcPaperAndScale(context);
    return 1;
}

// Meant to run on the packet that SetPaper has handled, since that call may have swapped the two
// lengths in it.
std::int32_t VerifyPaper(const StatusCall& call) {
    SettingsContext* context = call.context;
    const std::uint32_t paper = Word(call.packet, 4);
    if (Value(context, FieldId::dmPaperSize) != paper) {
        return 0;
    }
    // Other sizes have no lengths of their own to compare. With the flag set the DEVMODE members
    // hold 0, so the comparison below would reject lengths that were stored correctly.
    if (paper != kUserSize || Value(context, FieldId::vdmFuncSelectFreeShortOver) != 0) {
        return 1;
    }
    const auto width = static_cast<std::int32_t>(Word(call.packet, 8));
    const auto length = static_cast<std::int32_t>(Word(call.packet, 12));
    // The dots the packet's lengths convert to, without storing them.
    const std::int32_t widthDots = FromDisplayUnit(context, FieldId{}, width);
    const std::int32_t lengthDots = FromDisplayUnit(context, FieldId{}, length);
    // The lengths are held twice, in packet units in the DEVMODE and in dots in the free size
    // items, and both copies must match. Exact equality works for the dots because SetPaper
    // converted them with the same function.
    if (Value(context, FieldId::dmPaperWidth) != (static_cast<std::uint32_t>(width) & 0xFFFF) ||
        Value(context, FieldId::dmPaperLength) != (static_cast<std::uint32_t>(length) & 0xFFFF) ||
        static_cast<std::int32_t>(Value(context, FieldId::vdmPaperFreeSizeWidth)) != widthDots ||
        static_cast<std::int32_t>(Value(context, FieldId::vdmPaperFreeSizeLength)) != lengthDots) {
        return 0;
    }
    return SetVersion(call) < 2 || Value(context, FieldId::vdmPaperFreeSizeOrient) == Word(call.packet, 16)
               ? 1
               : 0;
}

// Returns -1 when there is no row for the packet version, and the record size otherwise. A null
// packet is a size query: nothing is written and the context is not read.
std::int32_t GetPaper(const StatusCall& call) {
    SettingsContext* context = call.context;
    const PacketVersionRow* row = GetRow(call);
    if (!row) {
        return -1;
    }
    if (!call.packet) {
        return static_cast<std::int32_t>(row->size);
    }
    // The DEVMODE members are the normal source. They are replaced only when
    // vdmFuncSelectFreeShortOver says that they cannot carry the lengths, and only for the two
    // groups of sizes that have free size items.
    const std::uint32_t paper = Value(context, FieldId::dmPaperSize);
    std::int32_t width = static_cast<std::int32_t>(Value(context, FieldId::dmPaperWidth));
    std::int32_t length = static_cast<std::int32_t>(Value(context, FieldId::dmPaperLength));
    if (Value(context, FieldId::vdmFuncSelectFreeShortOver) != 0) {
        if (paper == kUserSize) {
            width = ToDisplayUnit(context, FieldId::vdmPaperFreeSizeWidth, 0);
            length = ToDisplayUnit(context, FieldId::vdmPaperFreeSizeLength, 0);
        } else if (IsSourceFreeSize(paper)) {
            width = ToDisplayUnit(context, FieldId::wdmFreeSizeWidth, 0);
            length = ToDisplayUnit(context, FieldId::wdmFreeSizeLength, 0);
        }
    }
    // Stays 0 for listed sizes and for version 1 packets, so the word at offset 16 is written in
    // every case and never left with old contents.
    std::uint32_t orient = 0;
    if (FillVersion(call) >= 2) {
        if (paper == kUserSize) {
            orient = Value(context, FieldId::vdmPaperFreeSizeOrient);
        } else if (IsSourceFreeSize(paper)) {
            orient = Value(context, FieldId::wdmSrcFreeSizeOrient);
        }
    }
    PutWord(call.packet, 4, paper);
    PutWord(call.packet, 8, static_cast<std::uint32_t>(width));
    PutWord(call.packet, 12, static_cast<std::uint32_t>(length));
    PutWord(call.packet, 16, orient);
    return static_cast<std::int32_t>(row->size);
}

// --- Status 8: output paper size.

constexpr PacketVersionRow kOutPaperRows[] = {{0, 0}, {32, 1}, {32, 10}, {32, 12}};

// Follows the same plan as SetPaper: check, store, test the limits, roll back on failure. The
// lengths matter for size 448 only; with any other size the packet's width and length are ignored.
std::int32_t SetOutPaper(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (!SetRowAllowed(call)) {
        return 0;
    }
    const std::uint32_t version = SetVersion(call);
    const std::uint32_t size = Word(call.packet, 4);
    if (!ValueAllowed(context, FieldId::vdmOutPaperSize, size)) {
        return 0;
    }
    const auto width = static_cast<std::int32_t>(Word(call.packet, 8));
    const auto length = static_cast<std::int32_t>(Word(call.packet, 12));
    const std::uint32_t orient = Word(call.packet, 16);
    // Size 1024 needs only ValueAllowed. Every other size must also get exactly 1 from its node.
    if (size != kInputSize && CanSetByNode(context, FieldId::vdmOutPaperSize, size) != 1) {
        return 0;
    }
    // The nodes of the print free size items are asked about dots, so the conversion comes first.
    // The empty FieldId keeps it from storing anything before the checks are done.
    const std::int32_t widthDots = FromDisplayUnit(context, FieldId{}, width);
    const std::int32_t lengthDots = FromDisplayUnit(context, FieldId{}, length);
    if (size == kUserOutputSize) {
        if (version < 2) {
            return 0;
        }
        // The sign is tested before the node checks because the dots are cast to unsigned there,
        // and a negative length would turn into a very large one.
        if (width <= 0 || length <= 0 ||
            CanSetByNode(context, FieldId::vdmPrintFreeSizeWidth, static_cast<std::uint32_t>(widthDots)) !=
                1 ||
            CanSetByNode(context, FieldId::vdmPrintFreeSizeLength, static_cast<std::uint32_t>(lengthDots)) !=
                1) {
            return 0;
        }
        if (version >= 3 && !ValueAllowed(context, FieldId::vdmPrintFreeSizeOrient, orient)) {
            return 0;
        }
    }
    // Old size and old lengths are kept for the rollback, as the limit check needs the new ones in
    // the context.
    const std::uint32_t oldSize = Value(context, FieldId::vdmOutPaperSize);
    Store(context, FieldId::vdmOutPaperSize, size);
    if (size == kUserOutputSize) {
        const std::uint32_t keptWidth = Value(context, FieldId::vdmPrintFreeSizeWidth);
        const std::uint32_t keptLength = Value(context, FieldId::vdmPrintFreeSizeLength);
        Store(context, FieldId::vdmPrintFreeSizeWidth, static_cast<std::uint32_t>(widthDots));
        Store(context, FieldId::vdmPrintFreeSizeLength, static_cast<std::uint32_t>(lengthDots));
        if (!RecalcAndCheckPaperLimits(context)) {
            Store(context, FieldId::vdmOutPaperSize, oldSize);
            Store(context, FieldId::vdmPrintFreeSizeWidth, keptWidth);
            Store(context, FieldId::vdmPrintFreeSizeLength, keptLength);
            SetCode(call, kCodeRecalcLimits);
            return 0;
        }
        // Orientation needs packet version 3 here, one more than in the paper size record. It is
        // stored after the limit check and so is not part of the rollback.
        if (version >= 3) {
            Store(context, FieldId::vdmPrintFreeSizeOrient, orient);
        }
    }
    RecalcPaperAndScale(context);
    return 1;
}

// A version 1 packet is settled by the size number alone, as it carries no lengths.
std::int32_t VerifyOutPaper(const StatusCall& call) {
    SettingsContext* context = call.context;
    const std::uint32_t size = Word(call.packet, 4);
    if (Value(context, FieldId::vdmOutPaperSize) != size) {
        return 0;
    }
    const std::uint32_t version = SetVersion(call);
    if (size != kUserOutputSize || version < 2) {
        return 1;
    }
    // Here the stored dots are converted back and compared in the packet's unit, unlike
    // VerifyPaper, which compares dots.
    if (static_cast<std::uint32_t>(ToDisplayUnit(context, FieldId::vdmPrintFreeSizeWidth, 0)) !=
            Word(call.packet, 8) ||
        static_cast<std::uint32_t>(ToDisplayUnit(context, FieldId::vdmPrintFreeSizeLength, 0)) !=
            Word(call.packet, 12)) {
        return 0;
    }
    // The condition groups as (version < 3 || orientation equal) ? 1 : 0, so packets below version
    // 3 pass without an orientation test.
    return version < 3 || Value(context, FieldId::vdmPrintFreeSizeOrient) == Word(call.packet, 16) ? 1 : 0;
}

std::int32_t GetOutPaper(const StatusCall& call) {
    SettingsContext* context = call.context;
    const PacketVersionRow* row = GetRow(call);
    if (!row) {
        return -1;
    }
    if (!call.packet) {
        return static_cast<std::int32_t>(row->size);
    }
    const std::uint32_t size = Value(context, FieldId::vdmOutPaperSize);
    const std::uint32_t version = FillVersion(call);
    // The size number without its lengths would be of no use to the caller, so the call fails with
    // the packet version code before size or lengths are written.
    if (size == kUserOutputSize && version < 2) {
        SetCode(call, static_cast<DWORD>(DrvError::kPacketVersion));
        return -1;
    }
    PutWord(call.packet, 4, size);
    // Cleared for every version and overwritten below for version 3, so versions 1 and 2 read 0
    // here.
    PutWord(call.packet, 16, 0);
    // Version 1 ends here, with the words at offsets 8 and 12 left as the caller had them.
    if (version < 2) {
        return static_cast<std::int32_t>(row->size);
    }
    std::int32_t width = 0, length = 0;
    std::uint32_t orient = 0;
    // Used only after 1024 and 448 have been ruled out; those two have their own sources even if
    // the lookup knows the number.
    const bool form = ApiIsFormIndexKnown(size) != 0;
    // The output follows the input paper, so the lengths come by the same steps as in GetPaper.
    // The orientation stays 0 in this case.
    if (size == kInputSize) {
        const std::uint32_t paper = Value(context, FieldId::dmPaperSize);
        width = static_cast<std::int32_t>(Value(context, FieldId::dmPaperWidth));
        length = static_cast<std::int32_t>(Value(context, FieldId::dmPaperLength));
        if (Value(context, FieldId::vdmFuncSelectFreeShortOver) != 0) {
            if (paper == kUserSize) {
                width = ToDisplayUnit(context, FieldId::vdmPaperFreeSizeWidth, 0);
                length = ToDisplayUnit(context, FieldId::vdmPaperFreeSizeLength, 0);
            } else if (IsSourceFreeSize(paper)) {
                width = ToDisplayUnit(context, FieldId::wdmFreeSizeWidth, 0);
                length = ToDisplayUnit(context, FieldId::wdmFreeSizeLength, 0);
            }
        }
    } else if (size == kUserOutputSize) {
        width = ToDisplayUnit(context, FieldId::vdmPrintFreeSizeWidth, 0);
        length = ToDisplayUnit(context, FieldId::vdmPrintFreeSizeLength, 0);
        orient = Value(context, FieldId::vdmPrintFreeSizeOrient);
    } else if (form) {
        width = ToDisplayUnit(context, FieldId::wdmFreeSizeWidth, 0);
        length = ToDisplayUnit(context, FieldId::wdmFreeSizeLength, 0);
        orient = Value(context, FieldId::wdmFreeSizeOrient);
    } else {
        // Sizes that are neither special nor a known form have no length items here, so the helper
        // supplies both lengths and the orientation stays 0.
        ApiOutputPaperExtent(context, &width, &length);
    }
    PutWord(call.packet, 8, static_cast<std::uint32_t>(width));
    PutWord(call.packet, 12, static_cast<std::uint32_t>(length));
    if (version >= 3) {
        PutWord(call.packet, 16, orient);
    }
    return static_cast<std::int32_t>(row->size);
}

// --- Switch records.

// A switch field of 0 turns the function off without reading the other fields: true when done.
bool SwitchedOff(const StatusCall& call) {
    // The word at offset 28 is the on/off switch in every record that uses this helper. Callers
    // run it first, so switching off does not depend on the version or on the other values in the
    // packet.
    if (Word(call.packet, 28) != 0) {
        return false;
    }
    Store(call.context, SwitchItemOf(call.id), 0);
    // Record 15 has a further value that depends on its switch. SetDuplex refreshes it after
    // switching on, and this does the same for switching off.
    if (call.id == 15) {
        UpdateEffectiveDuplex(call.context);
    }
    return true;
}

// Whether the value would stand with the record's function switched on.
bool TrySwitchOn(const StatusCall& call, FieldId item, std::uint32_t value) {
    return TrialSwitchOn(call, SwitchItemOf(call.id), item, value);
}

// Status 11: scale.
constexpr PacketVersionRow kScaleRows[] = {{0, 0}, {32, 1}, {32, 14}};

// Type decides which factors count: type 1 uses H only, type 3 uses H and V, and type 2 takes
// neither from the packet but has them recalculated. A type 1 packet with H = 141 therefore stores
// 141 and leaves V alone.
std::int32_t SetScale(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (SwitchedOff(call)) {
        return 1;
    }
    if (!SetRowAllowed(call)) {
        return 0;
    }
    const std::uint32_t type = Word(call.packet, 4);
    const std::uint32_t h = Word(call.packet, 8);
    const std::uint32_t v = Word(call.packet, 12);
    const std::uint32_t centering = Word(call.packet, 16);
    const bool withCentering = SetVersion(call) >= 2;
    // All tests come before the first Store, so a refused packet leaves the context unchanged and
    // no rollback is needed.
    if (!ValueAllowed(context, FieldId::vdmScaleType, type) ||
        ((type == 1 || type == 3) && !ValueAllowed(context, FieldId::vdmScaleH, h)) ||
        (type == 3 && !ValueAllowed(context, FieldId::vdmScaleV, v)) ||
        (withCentering && !ValueAllowed(context, FieldId::vdmScaleCentering, centering))) {
        return 0;
    }
    Store(context, FieldId::vdmScaleType, type);
    if (type == 1 || type == 3) {
        Store(context, FieldId::vdmScaleH, h);
    }
    if (type == 3) {
        Store(context, FieldId::vdmScaleV, v);
    }
    if (withCentering) {
        Store(context, FieldId::vdmScaleCentering, centering);
    }
    // The packet's word is stored as it is, so a switch value other than 1 is kept. Readers test
    // it against 0.
    Store(context, FieldId::vdmFuncSelectScale, Word(call.packet, 28));
    // Must follow the stores above, because the recalculation gets only the context and has to
    // find the new type and switch there.
    if (type == 2) {
        RecalcPaperAndScale(context);
    }
    return 1;
}

std::int32_t VerifyScale(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (Word(call.packet, 28) == 0) {
        return 1;
    }
    const std::uint32_t type = Word(call.packet, 4);
    // Mirrors the stores in SetScale: only what that type and version would have written is
    // compared. Change the two together, or a correct set will fail its check.
    const bool same =
        Value(context, FieldId::vdmFuncSelectScale) != 0 && Value(context, FieldId::vdmScaleType) == type &&
        ((type != 1 && type != 3) || Value(context, FieldId::vdmScaleH) == Word(call.packet, 8)) &&
        (type != 3 || Value(context, FieldId::vdmScaleV) == Word(call.packet, 12)) &&
        (SetVersion(call) < 2 || Value(context, FieldId::vdmScaleCentering) == Word(call.packet, 16));
    return same ? 1 : 0;
}

std::int32_t GetScale(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (!call.packet) {
        return 32;
    }
    // Type 2 factors are derived from the paper sizes, which may have changed since the last
    // calculation. Refreshing them first means that reading this record can change the context.
    if (Value(context, FieldId::vdmScaleType) == 2) {
        RecalcPaperAndScale(context);
    }
    PutWord(call.packet, 4, Value(context, FieldId::vdmScaleType));
    PutWord(call.packet, 8, Value(context, FieldId::vdmScaleH));
    PutWord(call.packet, 12, Value(context, FieldId::vdmScaleV));
    if (FillVersion(call) >= 2) {
        PutWord(call.packet, 16, Value(context, FieldId::vdmScaleCentering));
    }
    PutWord(call.packet, 28, Value(context, FieldId::vdmFuncSelectScale));
    return 32;
}

// Status 12 and 13: cover and mark paper (type at 4, tray at 8).
struct SheetItems {
    FieldId type;
    FieldId tray;
};
// Every id other than 12 gets the mark paper items, so only records 12 and 13 may use it.
SheetItems SheetItemsOf(std::uint32_t id) {
    return id == 12 ? SheetItems{FieldId::vdmCoverType, FieldId::vdmCoverInputTray}
                    : SheetItems{FieldId::vdmMarkPaperType, FieldId::vdmMPInputTray};
}

// An option of 0 means that no option was found for the value, which counts as not usable and
// skips the second call.
bool OptionUsable(SettingsContext* context, FieldId item, std::uint32_t value) {
    const std::uint16_t option = OptionForValue(context, item, value);
    return option != 0 && IsItemUsable(context, item, option, 3) != 0;
}

// Whether a cover type can be used may depend on its tray, so the new tray is stored for a trial,
// the tests run, and the context is restored before the decision is carried out.
std::int32_t SetCover(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (SwitchedOff(call)) {
        return 1;
    }
    const std::uint32_t type = Word(call.packet, 4);
    const std::uint32_t tray = Word(call.packet, 8);
    if (!ValueAllowed(context, FieldId::vdmCoverType, type) ||
        !ValueAllowed(context, FieldId::vdmCoverInputTray, tray)) {
        return 0;
    }
    // Has to be taken before the tray is stored, or the restore would bring back the trial value.
    // Without a copy the record is refused rather than tried.
    const DevmodeCopy copy(context);
    if (!copy.Taken()) {
        SetCode(call, kCodeNoMemory);
        return 0;
    }
    Store(context, FieldId::vdmCoverInputTray, tray);
    // Only type 3 is tested this way, and only the result 5 refuses it; other results let it
    // through.
    bool refused = type == 3 && CanSetByNode(context, FieldId::vdmCoverType, type) == 5;
    const std::uint32_t duplex = Value(context, FieldId::vdmDuplexType);
    // The option test applies only while duplex is switched on with type 17, 18 or 19. Outside
    // that range the cover type is not checked against its options.
    if (!refused && Value(context, FieldId::vdmFuncSelectDuplex) != 0 && duplex >= 17 && duplex <= 19) {
        refused = !OptionUsable(context, FieldId::vdmCoverType, type);
    }
    // Runs for both outcomes. A refusal leaves no trace of the trial, and an accepted packet
    // starts from the old state, which is why the tray is stored a second time below.
    copy.Restore();
    if (refused) {
        return 0;
    }
    Store(context, FieldId::vdmCoverType, type);
    Store(context, FieldId::vdmCoverInputTray, tray);
    Store(context, FieldId::vdmFuncSelectCover, Word(call.packet, 28));
    return 1;
}

// Unlike the cover, the option test always applies and runs against the context as it stands,
// without the new tray, so no copy has to be taken.
std::int32_t SetMark(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (SwitchedOff(call)) {
        return 1;
    }
    const std::uint32_t type = Word(call.packet, 4);
    const std::uint32_t tray = Word(call.packet, 8);
    if (!ValueAllowed(context, FieldId::vdmMarkPaperType, type) ||
        !ValueAllowed(context, FieldId::vdmMPInputTray, tray) ||
        !OptionUsable(context, FieldId::vdmMarkPaperType, type)) {
        return 0;
    }
    Store(context, FieldId::vdmMarkPaperType, type);
    Store(context, FieldId::vdmMPInputTray, tray);
    Store(context, FieldId::vdmFuncSelectMark, Word(call.packet, 28));
    return 1;
}

// Serves records 12 and 13, with the record id choosing the switch and the two items. A packet
// that switches the function off passes without a comparison.
std::int32_t VerifySheet(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (Word(call.packet, 28) == 0) {
        return 1;
    }
    const SheetItems items = SheetItemsOf(call.id);
    return Value(context, SwitchItemOf(call.id)) != 0 && Value(context, items.type) == Word(call.packet, 4) &&
                   Value(context, items.tray) == Word(call.packet, 8)
               ? 1
               : 0;
}

// Type and tray are reported even while the function is off, so the caller has to look at the
// switch at offset 28.
std::int32_t GetSheet(const StatusCall& call) {
    if (call.packet) {
        const SheetItems items = SheetItemsOf(call.id);
        PutWord(call.packet, 4, Value(call.context, items.type));
        PutWord(call.packet, 8, Value(call.context, items.tray));
        PutWord(call.packet, 28, Value(call.context, SwitchItemOf(call.id)));
    }
    return 32;
}

// Status 14: N-up.
constexpr PacketVersionRow kNupRows[] = {{0, 0}, {32, 1}, {32, 10}};

// The post kind an N-up type implies; 0 keeps the current one. minVersion: the interface version
// the kind needs.
struct PostKind {
    std::uint32_t kind;
    std::int32_t minVersion;
};
// For example, type 34 gives kind 2 at any interface version, while type 129 gives kind 11 and
// needs version 15. A type not listed gives kind 0, and SetNup then leaves the stored kind alone.
PostKind PostKindOf(std::uint32_t type) {
    switch (type) {
    case 1:
    case 2:
    case 3:
        return {1, 0};
    case 33:
    case 34:
    case 37:
    case 38:
        return {2, 0};
    case 65:
    case 66:
    case 69:
    case 70:
        return {3, 0};
    case 97:
    case 98:
    case 101:
    case 102:
        return {4, 0};
    case 129:
    case 130:
        return {11, 15};
    case 161:
    case 162:
    case 163:
        return {10, 15};
    case 32769:
    case 32770:
    case 32771:
    case 32772:
        return {9, 0};
    default:
        return {0, 0};
    }
}

// Types from here up take no line setting. VerifyNup draws the same border as 32768 or less, so
// the two must move together.
constexpr std::uint32_t kFirstPosterType = 32769;

// The N-up type and its post kind belong together, so the kind is stored first and the type is
// then tried against it. Every refusal after that point has to put the old kind back.
std::int32_t SetNup(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (SwitchedOff(call)) {
        return 1;
    }
    if (!SetRowAllowed(call)) {
        return 0;
    }
    const std::uint32_t type = Word(call.packet, 4);
    const std::uint32_t line = Word(call.packet, 8);
    // While this lock is set, type 0 is refused; other types go on to the normal checks.
    if (IsSettingLocked(context, EngineLock::kNupKind) && type == 0) {
        return 0;
    }
    if (!ValueAllowed(context, FieldId::vdmNUPType, type)) {
        return 0;
    }
    const std::uint32_t oldKind = Value(context, FieldId::vdmNUPPOSTKind);
    const PostKind post = PostKindOf(type);
    // Both tests for the kind come before its Store, so a refusal here has nothing to undo.
    if (post.kind != 0) {
        if (GetDrvApiVersion() < post.minVersion ||
            !ValueAllowed(context, FieldId::vdmNUPPOSTKind, post.kind)) {
            return 0;
        }
        Store(context, FieldId::vdmNUPPOSTKind, post.kind);
    }
    const bool withLine = SetVersion(call) >= 2 && type < kFirstPosterType;
    // The trial has to see the new kind, which is why it cannot move above the Store. The line
    // word is checked only for packets of version 2 and up with a type below the poster types.
    if (!TrySwitchOn(call, FieldId::vdmNUPType, type) ||
        (withLine && !ValueAllowed(context, FieldId::vdmNUPLine, line))) {
        Store(context, FieldId::vdmNUPPOSTKind, oldKind);
        return 0;
    }
    Store(context, FieldId::vdmNUPType, type);
    if (withLine) {
        Store(context, FieldId::vdmNUPLine, line);
    }
    Store(context, FieldId::vdmFuncSelectNup, Word(call.packet, 28));
    return 1;
}

// Compares the switch and, where it applies, the line value. The type word is read only to decide
// whether a line value is expected.
std::int32_t VerifyNup(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (Word(call.packet, 28) == 0) {
        return 1;
    }
    if (Value(context, FieldId::vdmFuncSelectNup) == 0) {
        return 0;
    }
    const bool withLine = SetVersion(call) >= 2 && Word(call.packet, 4) <= 32768;
    return !withLine || Value(context, FieldId::vdmNUPLine) == Word(call.packet, 8) ? 1 : 0;
}

// A version 1 packet keeps its word at offset 8 untouched, since the line value is written from
// version 2 on.
std::int32_t GetNup(const StatusCall& call) {
    const PacketVersionRow* row = GetRow(call);
    if (!row) {
        return -1;
    }
    if (call.packet) {
        PutWord(call.packet, 4, Value(call.context, FieldId::vdmNUPType));
        PutWord(call.packet, 28, Value(call.context, FieldId::vdmFuncSelectNup));
        if (FillVersion(call) >= 2) {
            PutWord(call.packet, 8, Value(call.context, FieldId::vdmNUPLine));
        }
    }
    return static_cast<std::int32_t>(row->size);
}

// Status 15: duplex, with the odd- and even-page margins in 0.1 mm.

// 0.1 mm as the largest even count of 1200-dpi dots not longer than it.
std::uint32_t TenthsToDotsEven(std::uint32_t tenths) {
    // One inch is 254 tenths of a millimetre or 1200 dots. For 30 tenths, 36000 / 254 gives 141,
    // and clearing the lowest bit gives 140. The 64-bit product keeps large inputs from
    // overflowing before the division.
    const std::uint64_t dots = std::uint64_t{tenths} * 1200 / 254;
    return static_cast<std::uint32_t>(dots & ~std::uint64_t{1});
}
// 1200-dpi dots as the smallest count of 0.1 mm that reaches them.
std::uint32_t DotsToTenths(std::uint32_t dots) {
    // Adding 1199 rounds the division up. This undoes the loss in TenthsToDotsEven: 140 dots give
    // 36759 / 1200 = 30, the value that went in. The loss is always under two dots, less than half
    // a tenth, so a margin set by packet reads back unchanged.
    return static_cast<std::uint32_t>((std::uint64_t{dots} * 254 + 1199) / 1200);
}

// The margins are checked last but before any Store, so a refused packet changes neither duplex
// nor margins.
std::int32_t SetDuplex(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (SwitchedOff(call)) {
        return 1;
    }
    const std::uint32_t type = Word(call.packet, 4);
    // While the duplex lock is set, a type must also appear in the list from capability 104. An
    // empty list or a failed query refuses every type.
    if (IsSettingLocked(context, EngineLock::kDuplex)) {
        std::int32_t count = GetCaps(call.handle, 104, nullptr);
        if (count <= 0) {
            return 0;
        }
        std::vector<std::int32_t> list(static_cast<std::size_t>(count));
        count = GetCaps(call.handle, 104, list.data());
        bool listed = false;
        // Bounded by the second count and by the size of the vector, so a longer answer on the
        // fill cannot read past the end, and a negative one skips the loop and leaves the type
        // unlisted.
        for (std::int32_t i = 0; i < count && i < static_cast<std::int32_t>(list.size()); ++i) {
            listed = listed || static_cast<std::uint32_t>(list[static_cast<std::size_t>(i)]) == type;
        }
        if (!listed) {
            return 0;
        }
    }
    if (!ValueAllowed(context, FieldId::vdmDuplexType, type) ||
        !TrySwitchOn(call, FieldId::vdmDuplexType, type)) {
        return 0;
    }
    // Only types 1 to 3 carry margins. For other types the two margin words are ignored, even if
    // negative, and the stored margins stay as they are.
    const bool margins = type >= 1 && type <= 3;
    const auto odd = static_cast<std::int32_t>(Word(call.packet, 8));
    const auto even = static_cast<std::int32_t>(Word(call.packet, 12));
    // The 0 for a negative margin only avoids converting it as a huge unsigned number. It is not
    // stored, because the test below refuses the packet when margins apply.
    const std::uint32_t oddDots = odd < 0 ? 0 : TenthsToDotsEven(static_cast<std::uint32_t>(odd));
    const std::uint32_t evenDots = even < 0 ? 0 : TenthsToDotsEven(static_cast<std::uint32_t>(even));
    if (margins && (odd < 0 || even < 0 || !ValueAllowed(context, FieldId::vdmMarginOdd, oddDots) ||
                    !ValueAllowed(context, FieldId::vdmMarginEven, evenDots))) {
        return 0;
    }
    Store(context, FieldId::vdmDuplexType, type);
    Store(context, FieldId::vdmFuncSelectDuplex, Word(call.packet, 28));
    // Needs the new type and the new switch in the context, so it stays after both stores.
    UpdateEffectiveDuplex(context);
    if (margins) {
        // The stored margins count only with their own switch on: GetDuplex reports 0 for both
        // while it is off.
        Store(context, FieldId::vdmFuncSelectMargin, 1);
        Store(context, FieldId::vdmMarginOdd, oddDots);
        Store(context, FieldId::vdmMarginEven, evenDots);
    }
    return 1;
}

// Only the switch is compared; type and margins are not looked at.
std::int32_t VerifyDuplex(const StatusCall& call) {
    return Word(call.packet, 28) == 0 || Value(call.context, FieldId::vdmFuncSelectDuplex) != 0 ? 1 : 0;
}

std::int32_t GetDuplex(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (call.packet) {
        const bool margins = Value(context, FieldId::vdmFuncSelectMargin) != 0;
        PutWord(call.packet, 4, Value(context, FieldId::vdmDuplexType));
        PutWord(call.packet, 8, margins ? DotsToTenths(Value(context, FieldId::vdmMarginOdd)) : 0);
        PutWord(call.packet, 12, margins ? DotsToTenths(Value(context, FieldId::vdmMarginEven)) : 0);
        PutWord(call.packet, 28, Value(context, FieldId::vdmFuncSelectDuplex));
    }
    return 32;
}

// Status 17: watermark selection (256 the interface's own stamp, else the stamp number plus 1).
constexpr std::uint32_t kOwnStamp = 256;

// Packet numbers and stored numbers differ by one, except for 256, which is the same in both.
// GetWatermarkSelection applies the reverse step.
std::int32_t SetWatermarkSelection(const StatusCall& call) {
    SettingsContext* context = call.context;
    if (SwitchedOff(call)) {
        return 1;
    }
    const std::uint32_t id = Word(call.packet, 4);
    if (id == kOwnStamp) {
        // The interface's own stamp is not looked up in the capability list; it can be selected
        // only when its entry exists.
        if (!HasStamp256Entry(context)) {
            return 0;
        }
    } else {
        // The list holds numbers in the packet's counting, so id is compared before 1 is taken
        // off. The count is asked for first to size the vector, and nothing to list means nothing
        // to select.
        std::int32_t count = GetCaps(call.handle, 32, nullptr);
        if (count <= 0) {
            return 0;
        }
        std::vector<std::int32_t> stamps(static_cast<std::size_t>(count));
        count = GetCaps(call.handle, 32, stamps.data());
        bool listed = false;
        for (std::int32_t i = 0; i < count && i < static_cast<std::int32_t>(stamps.size()); ++i) {
            listed = listed || static_cast<std::uint32_t>(stamps[static_cast<std::size_t>(i)]) == id;
        }
        // Zero is refused even if the list contains it, because id - 1 would wrap round to the
        // largest 32-bit number.
        if (!listed || id == 0) {
            return 0;
        }
    }
    // Packet number 5 is stored as 4, and reading the record gives 5 again.
    Store(context, FieldId::vdmWmID, id == kOwnStamp ? id : id - 1);
    Store(context, FieldId::vdmFuncSelectWaterMark, Word(call.packet, 28));
    return 1;
}

// The verify step of records 16 and 17: a set that succeeded is accepted without comparing the
// context with the packet.
std::int32_t AcceptAlways(const StatusCall&) {
    return 1;
}

std::int32_t GetWatermarkSelection(const StatusCall& call) {
    if (call.packet) {
        const std::uint32_t id = Value(call.context, FieldId::vdmWmID);
        PutWord(call.packet, 4, id == kOwnStamp ? id : id + 1);
        PutWord(call.packet, 28, Value(call.context, FieldId::vdmFuncSelectWaterMark));
    }
    return 32;
}

using F = FieldId;
// Keeps the table short; the rows hold items as 16-bit field numbers.
constexpr std::uint16_t N(FieldId id) {
    return FieldNumber(id);
}

// One row per record, in rising order of id, tying its set, verify and get functions to the items
// it covers. In records 7, 8, 11 and 14 the third number equals the count of rows after the {0, 0}
// row in the version table, so extend both together. Records without a version table have nullptr
// last, and record 1 has no verify function.
const DrvStatusEntry kRecords[] = {
    {1, 1, 1, 0, SetSettingsFile, nullptr, GetSettingsFile, {}, kSettingsFileRows},
    {2,
     1,
     1,
     N(F::dmDefaultSource),
     SetValueRecord,
     VerifyValueRecord,
     GetValueRecord,
     {N(F::dmDefaultSource)},
     nullptr},
    {3,
     1,
     1,
     N(F::vdmMediaType),
     SetValueRecord,
     VerifyValueRecord,
     GetValueRecord,
     {N(F::vdmMediaType)},
     nullptr},
    {4,
     1,
     1,
     N(F::vdmOutputTrayID),
     SetValueRecord,
     VerifyValueRecord,
     GetValueRecord,
     {N(F::vdmOutputTrayID)},
     nullptr},
    {5, 1, 1, N(F::dmColor), SetValueRecord, VerifyValueRecord, GetValueRecord, {N(F::dmColor)}, nullptr},
    {6,
     1,
     1,
     N(F::dmOrientation),
     SetValueRecord,
     VerifyValueRecord,
     GetValueRecord,
     {N(F::dmOrientation)},
     nullptr},
    {7,
     1,
     2,
     N(F::dmPaperSize),
     SetPaper,
     VerifyPaper,
     GetPaper,
     {N(F::dmPaperSize), N(F::dmPaperWidth), N(F::dmPaperLength)},
     kPaperRows},
    {8,
     1,
     3,
     N(F::vdmOutPaperSize),
     SetOutPaper,
     VerifyOutPaper,
     GetOutPaper,
     {N(F::vdmOutPaperSize)},
     kOutPaperRows},
    {9, 1, 1, N(F::dmCopies), SetValueRecord, VerifyValueRecord, GetValueRecord, {N(F::dmCopies)}, nullptr},
    {10,
     1,
     3,
     N(F::vdmPrnMethod),
     SetPrintMethod,
     VerifyPrintMethod,
     GetPrintMethod,
     {N(F::vdmPrnMethod)},
     kPrintMethodRows},
    {11,
     1,
     2,
     N(F::vdmFuncSelectScale),
     SetScale,
     VerifyScale,
     GetScale,
     {N(F::vdmFuncSelectScale), N(F::vdmScaleType), N(F::vdmScaleH), N(F::vdmScaleV)},
     kScaleRows},
    {12,
     1,
     1,
     N(F::vdmFuncSelectCover),
     SetCover,
     VerifySheet,
     GetSheet,
     {N(F::vdmFuncSelectCover), N(F::vdmCoverType), N(F::vdmCoverInputTray)},
     nullptr},
    {13,
     1,
     1,
     N(F::vdmFuncSelectMark),
     SetMark,
     VerifySheet,
     GetSheet,
     {N(F::vdmFuncSelectMark), N(F::vdmMarkPaperType), N(F::vdmMPInputTray)},
     nullptr},
    {14,
     1,
     2,
     N(F::vdmFuncSelectNup),
     SetNup,
     VerifyNup,
     GetNup,
     {N(F::vdmFuncSelectNup), N(F::vdmNUPPOSTKind), N(F::vdmNUPType)},
     kNupRows},
    {15,
     1,
     1,
     N(F::vdmFuncSelectDuplex),
     SetDuplex,
     VerifyDuplex,
     GetDuplex,
     {N(F::vdmFuncSelectDuplex), N(F::vdmDuplexType)},
     nullptr},
    {16, 1, 3, 0, SetWatermarkDefinition, AcceptAlways, GetWatermarkDefinition, {}, kWatermarkRows},
    {17,
     1,
     1,
     N(F::vdmFuncSelectWaterMark),
     SetWatermarkSelection,
     AcceptAlways,
     GetWatermarkSelection,
     {N(F::vdmFuncSelectWaterMark), N(F::vdmWmID)},
     nullptr},
};

} // namespace

// The span points at the constant table above, which lives as long as the program, so callers may
// keep it and have nothing to free.
std::span<const DrvStatusEntry> StatusRecords1To17() {
    return kRecords;
}

} // namespace gryn::api
