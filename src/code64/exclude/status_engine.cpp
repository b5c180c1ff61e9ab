// The status engine: set and get dispatch, refusals, snapshots and rollback, side effects, the
// changed-status report and the constraint flags.
#include "status_engine.h"

#include "api_globals.h"
#include "api_helpers.h"
#include "devmode_calls.h"

#include "settings/engine/api.h"
#include "settings/core/public/fields.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace gryn::api {

namespace {

// Windows defines this mask as PRINTER_ALL_ACCESS. SetStatus asks for it first and falls back to
// access 0, so a caller without administrative rights can still set a status.
constexpr ACCESS_MASK kFullPrinterAccess = 0xF000C;
constexpr std::uint32_t kUserPaperSize = 256;
constexpr std::uint32_t kUserMacroCapability = 270;
constexpr std::uint32_t kShiftMarginCapability = 34;

// Copying the bytes lets a word be read at any address, since a packet comes from the caller as
// plain bytes and need not be aligned for a 32-bit load.
std::uint32_t ReadWord(const BYTE* bytes) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

void WriteWord(BYTE* bytes, std::uint32_t value) {
    std::memcpy(bytes, &value, sizeof value);
}

// The bytes of the caller's changed-status bitmap at the version in force.
std::size_t ChangedBytes() {
    return StatusBitmapBytes(GetDrvApiVersion());
}

// SetStatus calls this when a set was refused: the settings are rolled back, so marks already made
// in the bitmap must not reach the caller. A caller that passed no bitmap is simply skipped.
void ZeroChanged(BYTE* changed) {
    if (changed) {
        std::memset(changed, 0, ChangedBytes());
    }
}

// Ids count from 1 and the highest bit of a byte comes first. Id 18 gives 17 / 8 = byte 2 and 17 %
// 8 = 1, so the mask is 0x80 >> 1 = 0x40. Id 0, an id beyond the bitmap and a null bitmap change
// nothing.
void ClearIdBit(BYTE* bitmap, std::size_t bytes, std::uint32_t id) {
    if (bitmap && id >= 1 && (id - 1) / 8 < bytes) {
        bitmap[(id - 1) / 8] = static_cast<BYTE>(bitmap[(id - 1) / 8] & ~(0x80 >> ((id - 1) % 8)));
    }
}

// "Capability n answers": the call answers neither -1 nor 0.
bool CapabilityAnswers(DrvHandle handle, std::uint32_t id) {
    const std::int32_t answer = GetCaps(handle, id, nullptr);
    return answer != -1 && answer != 0;
}

// The record of a capability asked directly (not through the export); 0 without a record.
std::int32_t AskCapabilityRecord(const ApiHandle& handle, std::uint32_t id) {
    const DrvCapabilityEntry* entry = FindCapabilityEntry(id);
    // The 0 given here means the same as a handler that answers 0: RunSet then takes the shift
    // margin as not offered and removes the mark of status 18.
    if (!entry || !entry->handler) {
        return 0;
    }
    return entry->handler(CapabilityCall{handle.id, handle.context, id, nullptr});
}

bool IsOneOf(std::uint32_t id, std::initializer_list<std::uint32_t> ids) {
    for (std::uint32_t candidate : ids) {
        if (candidate == id) {
            return true;
        }
    }
    return false;
}

// All three stay false for item 0 and for an item without a node, so a caller must test exists
// before it reads meaning into the other two: false there can also mean that no rule was asked.
struct NodeState {
    bool exists = false;
    bool disabled = false;
    bool hidden = false;
};

NodeState NodeStateOf(SettingsContext* context, std::uint16_t item) {
    NodeState state;
    const UiEntry* node = item ? NodeOfItem(context, FieldIdOf(item)) : nullptr;
    if (node) {
        state.exists = true;
        state.disabled = IsOptionDisabled(node, 0, context) != 0;
        state.hidden = IsOptionHidden(node, 0, context) != 0;
    }
    return state;
}

// Step 12 of a set: whether the main item's node, disabled or hidden by the rules, refuses the set.
bool MainItemRefuses(const ApiHandle& handle, const DrvStatusEntry& entry, const BYTE* packet) {
    SettingsContext* context = handle.context;
    const NodeState main = NodeStateOf(context, entry.mainItem);
    // An item without a node cannot refuse, since there is no rule to ask. From here on the node
    // is disabled, hidden or both, and the tests below pick out the statuses that may be set all
    // the same; the rest end at the final true.
    if (!main.exists || (!main.disabled && !main.hidden)) {
        return false;
    }
    const std::uint32_t id = entry.id;
    // With its main item hidden, status 19 can still be set if the word at offset 28 is not 0 and
    // the sort type's own node is usable or absent. If the main item is only disabled, this branch
    // is passed over and the set is refused at the end.
    if (id == 19 && main.hidden) {
        if (PacketWord(entry, packet, 28) == 0) {
            return true;
        }
        const NodeState sort = NodeStateOf(context, FieldNumber(FieldId::vdmSortType));
        return sort.exists && (sort.disabled || sort.hidden);
    }
    // Status 28 passes when hidden but not when only disabled. Statuses 265 to 269 pass in both
    // cases, because their set operations make their own checks of the capability and of whether
    // colour matching is on.
    if ((id == 28 && main.hidden) || (id >= 265 && id <= 269)) {
        return false;
    }
    // While the engine holds the lock of the duplex or the N-up kind, a disabled or hidden main
    // item does not refuse statuses 15 and 14.
    if ((id == 15 && IsSettingLocked(context, EngineLock::kDuplex)) ||
        (id == 14 && IsSettingLocked(context, EngineLock::kNupKind))) {
        return false;
    }
    return true;
}

// --- The changed-status report.

bool IsTracedText(FieldId item) {
    switch (item) {
    case FieldId::vdmUserID:
    case FieldId::vdmJOBPassword:
    case FieldId::vdmStoredPassword:
    case FieldId::vdmOwnerName:
    case FieldId::vdmDocumentName:
    case FieldId::vdmMergeFileName:
    case FieldId::wdmOvlPath:
        return true;
    default:
        return false;
    }
}

// Ties a status to the setting that turns it on. Flag bit 0 drops the status's other items from
// the report while the switch is disabled or hidden; bit 1 drops a changed mark paper type or
// cover type while the switch is 0. Status 12 has 3 and so both rules, status 13 only the second.
// A row with flags 0 leaves the decision to the item's own node.
struct SwitchRow {
    std::uint32_t status;
    FieldId item;
    std::uint32_t flags;
};
constexpr SwitchRow kStatusSwitches[] = {
    {11, FieldId::vdmFuncSelectScale, 0},
    {12, FieldId::vdmFuncSelectCover, 3},
    {13, FieldId::vdmFuncSelectMark, 2},
    {14, FieldId::vdmFuncSelectNup, 0},
    {15, FieldId::vdmFuncSelectDuplex, 0},
    {17, FieldId::vdmFuncSelectWaterMark, 0},
    {18, FieldId::vdmFuncSelectMargin, 0},
    {19, FieldId::vdmFuncSelectSort, 0},
    {20, FieldId::vdmFuncSelectStaple, 0},
    {21, FieldId::vdmFuncSelectPunch, 0},
    {262, FieldId::vdmUseUserMacro, 0},
    {264, FieldId::vdmFuncSelectTonerSave, 0},
    {51, FieldId::vdmFuncSelectFold, 0},
    {55, FieldId::vdmFuncSelectCopyProtect, 0},
    {58, FieldId::vdmExtOutput2OrientationManualTray, 0},
    {79, FieldId::vdmFunc2SelectFolding, 0},
};
static_assert(std::size(kStatusSwitches) == 16);

const SwitchRow* FindSwitch(std::uint32_t status) {
    for (const SwitchRow& row : kStatusSwitches) {
        if (row.status == status) {
            return &row;
        }
    }
    return nullptr;
}

// Whether a changed item of the status is reported, by its switch row and its node.
bool ReportsChange(const ApiHandle& handle, std::uint32_t status, FieldId item, std::uint32_t slot) {
    SettingsContext* context = handle.context;
    // The switch item itself is not judged by its own row, so turning a function off can still be
    // reported.
    if (const SwitchRow* row = FindSwitch(status); row && row->item != item) {
        const NodeState sw = NodeStateOf(context, FieldNumber(row->item));
        if ((row->flags & 1) && sw.exists && (sw.disabled || sw.hidden)) {
            return false;
        }
        if ((row->flags & 2) && GetItemValue(context, row->item) == 0 &&
            (item == FieldId::vdmMarkPaperType || item == FieldId::vdmCoverType)) {
            return false;
        }
    }
    const NodeState now = NodeStateOf(context, FieldNumber(item));
    // The flags lie in one flat array, kRelatedItems per status, starting at status 1: status 1,
    // slot 0 is element 0. The range test is needed because the array covers only the ids known
    // when the handle was enabled; a status beyond it is reported without a look at its node.
    const std::size_t index = std::size_t{status} - 1;
    const bool hasFlags =
        status <= handle.flagStatusIds && index * kRelatedItems + slot < handle.constraintFlags.size();
    if (!now.exists || !hasFlags) {
        return true;
    }
    if (now.disabled) {
        return false;
    }
    // A hidden item is reported only if its flag says it was not hidden at the last refresh, that
    // is, when the set has just hidden it. An item that was hidden all along stays out of the
    // report, even if its value moved.
    if (now.hidden) {
        return handle.constraintFlags[index * kRelatedItems + slot].hidden == 0;
    }
    return true;
}

// Whether one related item of another status changed in a way the report shows.
bool ItemMarks(const ApiHandle& handle, std::uint32_t status, FieldId item, std::uint32_t slot) {
    const ItemChange change = CompareWithBeforeImage(handle.context, item);
    if (change == ItemChange::kSame) {
        return false;
    }
    // The texts named in IsTracedText mark their status on every change, whatever the state of
    // their node or switch; other items must also pass ReportsChange.
    if (change == ItemChange::kChanged && IsTracedText(item)) {
        return true;
    }
    return change == ItemChange::kChanged && ReportsChange(handle, status, item, slot);
}

// The marks of another status than the one set.
bool StatusChanged(const ApiHandle& handle, const DrvStatusEntry& entry) {
    SettingsContext* context = handle.context;
    const std::uint32_t id = entry.id;
    const std::int32_t version = GetDrvApiVersion();
    // Status 18 is marked only if the margin switch itself has changed value. The loop below then
    // skips the switch, so one of the status's other items must have changed as well.
    if (id == 18 && GetItemValueBefore(context, FieldId::vdmFuncSelectMargin) ==
                        GetItemValue(context, FieldId::vdmFuncSelectMargin)) {
        return false;
    }
    const bool withAlternates = IsOneOf(id, {39, 40, 41, 42, 43, 46, 267, 269});
    // A 0 ends the list of related items. The position k is also the slot of the item's constraint
    // flag, as RefreshStatusConstraintFlags fills it, so both must walk the same list in the same
    // order.
    for (std::uint32_t k = 0; k < kRelatedItems && entry.related[k]; ++k) {
        const FieldId item = FieldIdOf(entry.related[k]);
        if ((item == FieldId::vdmExtOutput2SeparationSheet || item == FieldId::vdmSeparationSheetCycle) &&
            version < 10) {
            continue;
        }
        if (id == 18 && item == FieldId::vdmFuncSelectMargin) {
            continue;
        }
        // For status 11 the scale type decides what counts. Types up to 2 ignore the vertical
        // scale. Type 2 takes any change of the horizontal scale, without asking its node; types 1
        // and 3 send the horizontal scale through ItemMarks, and type 3 the vertical one too.
        if (id == 11 && item == FieldId::vdmScaleV && GetItemValue(context, FieldId::vdmScaleType) <= 2) {
            continue;
        }
        if ((id == 265 || id == 268) ||
            (id == 11 && item == FieldId::vdmScaleH && GetItemValue(context, FieldId::vdmScaleType) == 2)) {
            if (CompareWithBeforeImage(context, item) == ItemChange::kChanged) {
                return true;
            }
            continue;
        }
        if (ItemMarks(handle, id, item, k)) {
            return true;
        }
        // These statuses can keep their value in another item than the related one, so up to three
        // alternates are compared too. The alternate's own node is asked, but the hidden flag is
        // that of the related item's slot k. A column that gives back the item itself was judged
        // just above.
        for (std::int32_t column = 0; withAlternates && column < 3; ++column) {
            const FieldId alternate = ItemAlternate(item, column);
            if (alternate != item && ItemMarks(handle, id, alternate, k)) {
                return true;
            }
        }
    }
    return false;
}

// The status being set marks itself only in these cases.
bool OwnStatusMarks(const ApiHandle& handle, const DrvStatusEntry& entry, const BYTE* packet) {
    SettingsContext* context = handle.context;
    const std::uint32_t value = PacketWord(entry, packet, 4);
    // Compares the value the settings hold after the side effects with the one the packet gave.
    // For status 14, a packet value of 3 that ended up as 1 matches the pair {1, 3} and marks the
    // status; a combination that is not listed marks nothing.
    auto pairIn = [](std::uint64_t now, std::uint32_t given,
                     std::initializer_list<std::pair<int, int>> pairs) {
        for (const auto& [a, b] : pairs) {
            if (now == static_cast<std::uint64_t>(a) && given == static_cast<std::uint32_t>(b)) {
                return true;
            }
        }
        return false;
    };
    switch (entry.id) {
    case 14:
        return pairIn(GetItemValue(context, FieldId::vdmNUPType), value,
                      {{1, 3}, {3, 1}, {3, 2}, {129, 130}, {130, 129}, {161, 163}, {163, 161}, {163, 162}});
    case 15:
        return pairIn(GetItemValue(context, FieldId::vdmDuplexType), value,
                      {{18, 17}, {17, 18}, {17, 19}, {21, 20}, {20, 21}, {20, 22}});
    case 19:
        // Marks status 19 only if capability 76 answers, the separation sheet is on, and the cycle
        // now stored differs from the packet's word at offset 12.
        return CapabilityAnswers(handle.id, 76) &&
               GetItemValue(context, FieldId::vdmExtOutput2SeparationSheet) != 0 &&
               PacketWord(entry, packet, 12) != GetItemValue(context, FieldId::vdmSeparationSheetCycle);
    case 67:
        return value != GetItemValue(context, FieldId::vdmFuncSelectChapter);
    case 28:
        return GetDrvApiVersion() >= 14 &&
               CompareWithBeforeImage(context, FieldId::vdmRotationMode) == ItemChange::kChanged &&
               (CompareWithBeforeImage(context, FieldId::vdmNupLayout) == ItemChange::kChanged ||
                CompareWithBeforeImage(context, FieldId::vdmBookLayout) == ItemChange::kChanged);
    default:
        return false;
    }
}

void MarkChangedStatuses(const ApiHandle& handle, const DrvStatusEntry& set, const BYTE* packet,
                         BYTE* changed, const std::string& chaptersBefore) {
    SettingsContext* context = handle.context;
    const std::size_t bytes = ChangedBytes();
    std::memset(changed, 0, bytes);
    auto visit = [&](std::uint32_t id) {
        const DrvStatusEntry* entry = FindStatusEntry(id);
        if (!entry || !entry->enabled) {
            return;
        }
        // Other statuses are judged by their related items and leave here. What follows therefore
        // runs only when the walk reaches the status that was set.
        if (id != set.id) {
            if (StatusChanged(handle, *entry)) {
                SetIdBit(changed, bytes, id);
            }
            return;
        }
        if (OwnStatusMarks(handle, set, packet)) {
            SetIdBit(changed, bytes, id);
        }
        // A change of the reverse cover's outside is reported under one status only: 64 if the
        // back function is usable, otherwise 65 if the reverse cover function is.
        if (id == 66 && CompareWithBeforeImage(context, FieldId::vdmExtOutput2ReverseCoverOutside) ==
                            ItemChange::kChanged) {
            if (IsItemUsable(context, FieldId::vdmFuncSelectBack, 0, 3)) {
                SetIdBit(changed, bytes, 64);
            } else if (IsItemUsable(context, FieldId::vdmFuncSelectReverseCover, 0, 3)) {
                SetIdBit(changed, bytes, 65);
            }
        }
        // A chapter table changed by any status marks status 67. The table is saved after such a
        // change, and after a set of status 67 even if the table compares equal.
        const bool chaptersDiffer = ChapterTableBytes(context) != chaptersBefore;
        if (chaptersDiffer) {
            SetIdBit(changed, bytes, 67);
        }
        if (chaptersDiffer || id == 67) {
            SaveWorkAreaSettings(context);
        }
    };
    // The ids lie in two tables with separate limits, so they are walked in two ranges. The last
    // id of table A also bounds the first loop, which keeps it from running on towards table B.
    for (std::uint32_t id = 1; id <= GetStatusIdLimit(0) && id <= kStatusTableALast; ++id) {
        visit(id);
    }
    for (std::uint32_t id = kTableBFirstId; id <= GetStatusIdLimit(1); ++id) {
        visit(id);
    }
}

// Writes a value into its devmode place directly (no change state, no updates).
void WriteDevmodePlace(BYTE* devmode, FieldId id, std::uint32_t value) {
    // Only whole fields of at most four bytes are written; a field that is a single bit is left
    // alone. Copying the first bytes of the value gives its low part because the platform is
    // little-endian.
    DevmodeFieldPlace place{};
    if (GetDevmodeFieldPlace(id, &place) && place.bit < 0 && place.size <= sizeof value) {
        std::memcpy(devmode + place.offset, &value, place.size);
    }
}

// The user paper size's width and length written into the devmode directly, with its field bits
// (paper width and length on, paper size off); paper 0 keeps dmPaperSize.
void WriteUserPaper(SettingsContext* context, std::uint32_t paper, std::uint32_t width,
                    std::uint32_t length) {
    BYTE* devmode = SettingsImageDevmodeBytes(GetSettingsImage(context));
    if (!devmode) {
        return;
    }
    if (paper) {
        SetItemValue(context, FieldId::dmPaperSize, paper);
    }
    DWORD fields = 0;
    std::memcpy(&fields, devmode + offsetof(DEVMODEW, dmFields), sizeof fields);
    fields = (fields | DM_PAPERLENGTH | DM_PAPERWIDTH) & ~DM_PAPERSIZE;
    std::memcpy(devmode + offsetof(DEVMODEW, dmFields), &fields, sizeof fields);
    // Only the low 16 bits of each length are used, so 0x12345 would be stored as 0x2345. The
    // write goes past SetItemValue on purpose of the final result: it runs after the
    // recalculation, and no rule evaluation in this method follows it.
    WriteDevmodePlace(devmode, FieldId::dmPaperWidth, width & 0xFFFF);
    WriteDevmodePlace(devmode, FieldId::dmPaperLength, length & 0xFFFF);
}

// Runs the default rules of the items' nodes, in order.
void Reevaluate(SettingsContext* context, std::initializer_list<FieldId> items) {
    for (const FieldId id : items) {
        EvalNodeDefaultOf(context, id);
    }
}

// The items of the print method (packet word 4) that its flag word (packet word 8) names.
void ReevaluatePrintMethodItems(SettingsContext* context, std::uint32_t method, std::uint32_t flags) {
    struct Row {
        std::uint32_t method;
        std::uint32_t flags;
        FieldId item;
    };
    static constexpr Row kRows[] = {
        {0, 0x1, FieldId::vdmUserID},
        {2, 0x1, FieldId::vdmUserID},
        {1, 0x1, FieldId::vdmUserID},
        {1, 0x82, FieldId::vdmJOBPassword},
        {3, 0x1, FieldId::vdmUserID},
        {3, 0x104, FieldId::vdmStoredPassword},
        {3, 0x8, FieldId::vdmOwnerName},
        {3, 0x10, FieldId::vdmDocumentName},
        {5, 0x20, FieldId::vdmMergeFileName},
        {7, 0x40, FieldId::wdmOvlPath},
        {8, 0x1, FieldId::vdmUserID},
        {8, 0x200, FieldId::vdmDocumentName},
        {9, 0x1, FieldId::vdmUserID},
        {9, 0x400, FieldId::vdmDocumentName},
        {9, 0x800, FieldId::vdmStoredPassword},
        {9, 0x4000, FieldId::vdmSharedPrnData},
        {10, 0x1, FieldId::vdmUserID},
        {10, 0x1000, FieldId::vdmDocumentName},
        {10, 0x2000, FieldId::vdmStoredPassword},
        {10, 0x4000, FieldId::vdmSharedPrnData},
    };
    for (const Row& row : kRows) {
        // One shared bit is enough to match a row, and every matching row runs. Method 3 with
        // flags 0x5 reevaluates the user ID (0x1) and the stored password (0x104 shares 0x4). A
        // method without a row, such as 4, reevaluates nothing.
        if (row.method == method && (flags & row.flags) != 0) {
            EvalNodeDefaultOf(context, row.item);
        }
    }
}

// Steps 3 and 4 of the side effects: the default rules of the main item's node, then of the
// items that the status's change reaches.
void ReevaluateStatusItems(SettingsContext* context, const DrvStatusEntry& entry, const BYTE* packet) {
    if (entry.mainItem) {
        EvalNodeDefaultOf(context, FieldIdOf(entry.mainItem));
    }
    switch (entry.id) {
    case 3:
        // The media type's defaults are evaluated with wdmUIStart at 1, as SetMacros does. It must
        // go back to 0 straight after, or the later recalculation would run in that state too.
        SetItemValue(context, FieldId::wdmUIStart, 1);
        Reevaluate(context, {FieldId::vdmMediaType});
        SetItemValue(context, FieldId::wdmUIStart, 0);
        break;
    case 10:
        ReevaluatePrintMethodItems(context, PacketWord(entry, packet, 4), PacketWord(entry, packet, 8));
        break;
    case 11: {
        Reevaluate(context, {FieldId::vdmScaleType});
        // Read only after the scale type's own rule has run, since that rule may change it. Type 3
        // reevaluates the vertical and then the horizontal scale, type 1 only the horizontal one,
        // and other types neither.
        const std::uint64_t scaleType = GetItemValue(context, FieldId::vdmScaleType);
        if (scaleType == 3) {
            Reevaluate(context, {FieldId::vdmScaleV});
        }
        if (scaleType == 1 || scaleType == 3) {
            Reevaluate(context, {FieldId::vdmScaleH});
        }
        break;
    }
    case 14:
        Reevaluate(context, {FieldId::vdmNUPPOSTKind, FieldId::vdmNUPType});
        break;
    case 15:
        Reevaluate(context, {FieldId::vdmDuplexType});
        break;
    case 19:
        Reevaluate(context, {FieldId::vdmSortType});
        break;
    case 20:
        Reevaluate(context, {FieldId::vdmStapleType});
        break;
    case 21:
        Reevaluate(context, {FieldId::vdmPunchType});
        break;
    case 35:
        Reevaluate(context, {FieldId::vdmPlaneUseCMYKMagenta, FieldId::vdmPlaneUseCMYKYellow,
                             FieldId::vdmPlaneUseCMYKBlack});
        break;
    case 51:
        Reevaluate(context, {FieldId::vdmFoldType});
        break;
    case 79:
        Reevaluate(context, {FieldId::vdmFunc2SelectFoldingPunch, FieldId::vdmFunc2SelectFoldingCorner,
                             FieldId::vdmFoldingType, FieldId::vdmFoldingLongFanType,
                             FieldId::vdmFoldingCustomType, FieldId::vdmFoldingProgramType});
        break;
    case 262:
        SetItemValue(context, FieldId::wdmCtrlWorkPrompt, 1);
        Reevaluate(context, {FieldId::vdmUseUserMacro, FieldId::vdmPrintMacro, FieldId::vdmBalanceMacro,
                             FieldId::vdmUserPrintMacro});
        SetItemValue(context, FieldId::wdmCtrlWorkPrompt, 0);
        break;
    default:
        break;
    }
}

void ApplyStatusSideEffects(const ApiHandle& handle, const DrvStatusEntry& entry, const BYTE* packet,
                            BYTE* changed) {
    SettingsContext* context = handle.context;
    if (!HasBeforeImage(context)) {
        return;
    }
    // A value of 1 is held at 0 through the recalculation and the report and is put back at the
    // end, so an early return added in between would have to restore it.
    const bool uiModeChange = GetItemValue(context, FieldId::vdmUIModeChange) == 1;
    if (uiModeChange) {
        SetItemValue(context, FieldId::vdmUIModeChange, 0);
    }
    // Taken after the set operation has run but before the rules do, so a comparison with it shows
    // only what the default rules and the recalculation did to the chapters. Status 67 is
    // therefore also tested by its id below.
    const std::string chaptersBefore = ChapterTableBytes(context);
    ReevaluateStatusItems(context, entry, packet);
    StoreItem(context, FieldId::vdmPrnMethod);
    // A user paper size keeps its width and length through the recalculation.
    const bool userPaper = GetItemValue(context, FieldId::dmPaperSize) == kUserPaperSize;
    const auto width = static_cast<std::uint32_t>(GetItemValue(context, FieldId::dmPaperWidth));
    const auto length = static_cast<std::uint32_t>(GetItemValue(context, FieldId::dmPaperLength));
    RecalcAfterStatusSet(context);
    // A set of status 7 with the user paper size takes width and length from the packet, not from
    // what the recalculation left. For other sets, a user paper size that was already in force
    // gets back the values read before the recalculation; paper 0 then leaves dmPaperSize
    // untouched.
    if (entry.id == 7 && PacketWord(entry, packet, 4) == kUserPaperSize) {
        WriteUserPaper(context, kUserPaperSize, PacketWord(entry, packet, 8), PacketWord(entry, packet, 12));
    } else if (userPaper) {
        WriteUserPaper(context, 0, width, length);
    }
    if (GetDrvApiVersion() < 6 && entry.id == 35) {
        SetItemValue(context, FieldId::vdmUseUserMacro, 1);
    }
    RebuildKeepFinishing(context, nullptr, 0);
    SendSettingsChangedEvent(context);
    // The report comes after the recalculation and the finishing rebuild, so it also covers what
    // the rules changed as a result of the set.
    if (changed) {
        MarkChangedStatuses(handle, entry, packet, changed, chaptersBefore);
    } else if (entry.id == 67 || ChapterTableBytes(context) != chaptersBefore) {
        // The chapter list lives in the settings INI, not in the devmode, and the next chapter call
        // loads it from there: it is stored whether or not the caller asked for the changed
        // statuses, as the report above stores it.
        SaveWorkAreaSettings(context);
    }
    if (uiModeChange) {
        SetItemValue(context, FieldId::vdmUIModeChange, 1);
    }
}

// Steps 8 to 12 of a set: the refusals after the snapshots; the code, or kNone to go on.
DrvError RefusalBeforeSet(const ApiHandle& handle, const DrvStatusEntry& entry, const BYTE* packet) {
    SettingsContext* context = handle.context;
    const std::uint32_t id = entry.id;
    // The order of these tests decides which code the caller sees. Status 39, if its item is on no
    // page and user macro 160 is also missing, answers kNotSupported and not kUserMacro.
    if (IsOneOf(id, {5, 35, 39, 42, 43, 46, 48, 51, 79}) &&
        !IsItemOnSomePage(context, FieldIdOf(entry.mainItem))) {
        return DrvError::kNotSupported;
    }
    if (((id >= 29 && id <= 33) || (id >= 76 && id <= 78)) && IsTerminalServerRun(context)) {
        return DrvError::kTerminalServer;
    }
    // These statuses need user macro 160, but only on a model where the user macro capability
    // answers; elsewhere they go on to the next tests.
    if ((IsOneOf(id, {34, 35, 38, 39, 40, 41, 42, 43, 46, 49, 257}) || (id >= 265 && id <= 269)) &&
        CapabilityAnswers(handle.id, kUserMacroCapability) && !IsUserMacro160(context)) {
        return DrvError::kUserMacro;
    }
    if ((id == 70 || id == 71) && GetDrvApiVersion() < 15) {
        return DrvError::kNotSupported;
    }
    if (MainItemRefuses(handle, entry, packet)) {
        return DrvError::kRefused;
    }
    return DrvError::kNone;
}

// Steps 5 to 19 of a set with its snapshot taken; -1 when refused (the caller rolls back).
std::int32_t RunSet(ApiHandle& handle, const DrvStatusEntry& entry, BYTE* packet, BYTE* changed,
                    std::int32_t mode, bool callerNewer) {
    SettingsContext* context = handle.context;
    const std::uint32_t id = entry.id;
    // Remembered before anything is reloaded or set, because a set of status 14 or 15 can end with
    // the margin function off. In that case the shift and creep items are cleared near the end.
    const bool marginWasOn =
        (id == 14 || id == 15) && GetItemValue(context, FieldId::vdmFuncSelectMargin) != 0;
    ReloadStatusSettings(context);
    // The before image and the constraint flags must describe the state before the set, as the
    // report compares against both. The flags are refreshed only when the image was renewed, which
    // keeps the two in step.
    if (RenewBeforeImage(context)) {
        RefreshStatusConstraintFlags(handle);
    }
    if (const DrvError refusal = RefusalBeforeSet(handle, entry, packet); refusal != DrvError::kNone) {
        SetDrvLastError(handle.id, refusal);
        return -1;
    }
    const StatusCall call{handle.id, context, &entry, id, packet, changed, mode, 0};
    // The error code is set to kRefused in advance, so a set operation that just returns 0 leaves
    // a fitting code, while one with a better reason, such as SetTonerSave with kUserMacro,
    // overwrites it. After success the caller's earlier code comes back.
    const DWORD kept = PeekDrvLastError(handle.id);
    SetDrvLastError(handle.id, DrvError::kRefused);
    if (entry.set(call) != 1) {
        return -1;
    }
    SetDrvLastErrorCode(handle.id, kept);
    ApplyStatusSideEffects(handle, entry, packet, changed);
    if (changed && AskCapabilityRecord(handle, kShiftMarginCapability) == 0) {
        ClearIdBit(changed, ChangedBytes(), 18);
    }
    // The check runs after the side effects because the rules may have undone or altered what was
    // stored. A failure here still rolls the whole set back. VerifyAction relies on this place in
    // the order: it writes the shared action only once the value has held.
    if (entry.verify && entry.verify(call) != 1) {
        SetDrvLastError(handle.id, DrvError::kRefused);
        return -1;
    }
    if (marginWasOn && GetItemValue(context, FieldId::vdmFuncSelectMargin) == 0) {
        ClearShiftAndCreepItems(context);
    }
    // After a set other than 50 or 56 the settings count as belonging to no preset.
    if (id != 50 && id != 56) {
        SetItemOption(context, FieldId::vdmPresetNo, kPresetNoneValue);
    }
    // Success is not always 0: a packet newer than the driver's layout is applied and answered
    // with the driver's packet version. Only -1 means refused.
    return callerNewer ? static_cast<std::int32_t>(entry.packetVersion) : 0;
}

} // namespace

// Reads a word only if the layout named by the packet's first word holds all four bytes of it.
// With a 32-byte layout, offset 28 is read (28 + 4 = 32) and offset 32 gives 0. A null packet or
// an unknown layout also gives 0, which a caller cannot tell from a stored 0.
std::uint32_t PacketWord(const DrvStatusEntry& entry, const BYTE* packet, std::uint32_t offset) {
    if (!packet) {
        return 0;
    }
    const PacketVersionRow* row = PacketRowOf(entry, ReadWord(packet));
    if (!row || offset + 4 > row->size) {
        return 0;
    }
    return ReadWord(packet + offset);
}

// Answers 0 to go on, 1 to go on with a caller newer than the driver, and 2 to stop. With entry
// version 1 and packet version 3, mode 2 gives 2 and any other mode gives 1. An older packet gives
// 0.
int CheckPacketVersion(const BYTE* packet, std::uint32_t entryVersion, std::int32_t mode) {
    if (!packet) {
        return 2;
    }
    if (entryVersion < ReadWord(packet)) {
        return mode == 2 ? 2 : 1;
    }
    return 0;
}

// The codes differ from those of CheckPacketVersion: here 1 means that the caller is older and 2
// that it is newer. Version 0 leaves the choice to the driver and counts as equal.
int DrvPacketVersionCompare(std::uint32_t entryVersion, std::uint32_t callerVersion) {
    if (callerVersion == 0 || callerVersion == entryVersion) {
        return 0;
    }
    return callerVersion < entryVersion ? 1 : 2;
}

void RefreshStatusConstraintFlags(ApiHandle& handle) {
    SettingsContext* context = handle.context;
    // The flags cover the ids of the version the handle was enabled with; a larger version in force
    // since then does not reach beyond them.
    const std::uint32_t lastB = GetStatusIdLimit(1);
    const std::uint32_t covered = lastB < handle.flagStatusIds ? lastB : handle.flagStatusIds;
    // Clears all covered flags first, so ids without an enabled entry and unused slots read as
    // neither disabled nor hidden. The size of the array bounds the fill.
    std::fill(handle.constraintFlags.begin(),
              handle.constraintFlags.begin() +
                  static_cast<std::ptrdiff_t>(std::min<std::size_t>(std::size_t{covered} * kRelatedItems,
                                                                    handle.constraintFlags.size())),
              ConstraintFlag{});
    auto refresh = [&](std::uint32_t id) {
        const DrvStatusEntry* entry = FindStatusEntry(id);
        if (!entry || !entry->enabled || id > covered) {
            return;
        }
        for (std::uint32_t k = 0; k < kRelatedItems && entry->related[k]; ++k) {
            const NodeState node = NodeStateOf(context, entry->related[k]);
            ConstraintFlag& flag = handle.constraintFlags[(std::size_t{id} - 1) * kRelatedItems + k];
            flag.disabled = node.exists && node.disabled ? 1 : 0;
            flag.hidden = node.exists && node.hidden ? 1 : 0;
        }
    };
    for (std::uint32_t id = 1; id <= GetStatusIdLimit(0) && id <= kStatusTableALast; ++id) {
        refresh(id);
    }
    for (std::uint32_t id = kTableBFirstId; id <= lastB; ++id) {
        refresh(id);
    }
}

std::int32_t SetStatus(DrvHandle handle, std::uint32_t id, void* packetArgument, BYTE* changed,
                       std::int32_t mode) {
    ApiHandle* record = FindHandle(handle);
    if (!record) {
        return -1;
    }
    if (!IsIdSupported(IdKind::kStatus, id)) {
        SetDrvLastError(handle, DrvError::kNotSupported);
        return -1;
    }
    auto* packet = static_cast<BYTE*>(packetArgument);
    const DrvStatusEntry* entry = FindStatusEntry(id);
    // The first reason that applies wins, so a disabled status answers kNotSupported even if the
    // packet is missing too. An entry without a set operation, such as status 75, ends as
    // kInternal.
    const DrvError early = !entry            ? DrvError::kInternal
                           : !entry->enabled ? DrvError::kNotSupported
                           : !packet         ? DrvError::kNoPointer
                           : !entry->set     ? DrvError::kInternal
                                             : DrvError::kNone;
    if (early != DrvError::kNone) {
        SetDrvLastError(handle, early);
        return -1;
    }
    CallPrinter fullAccess(record, kFullPrinterAccess);
    std::optional<CallPrinter> defaultAccess;
    if (!fullAccess.Opened()) {
        defaultAccess.emplace(record, 0);
        if (!defaultAccess->Opened()) {
            SetDrvLastError(handle, DrvError::kInternal);
            return -1;
        }
    }
    // Checked before the snapshot, as nothing has been changed yet. The packet is known to be
    // present here, so 2 can only come from mode 2: the driver's version is returned and the
    // packet is not applied.
    const int versions = CheckPacketVersion(packet, entry->packetVersion, mode);
    if (versions == 2) {
        return static_cast<std::int32_t>(entry->packetVersion);
    }
    StatusSnapshot* snapshot = TakeStatusSnapshot(record->context);
    if (!snapshot) {
        return -1;
    }
    const std::int32_t answer = RunSet(*record, *entry, packet, changed, mode, versions == 1);
    // A set either keeps all its changes or none. The snapshot must end in exactly one of these
    // two calls, so no other return may be placed between taking it and this test.
    if (answer == -1) {
        ZeroChanged(changed);
        RestoreStatusSnapshot(record->context, snapshot);
    } else {
        FreeStatusSnapshot(snapshot);
    }
    return answer;
}

namespace {

// The newest packet layout of the entry that the interface version in force may use; 0 for an
// entry without layouts, or when none may be used.
std::uint32_t NewestUsableLayout(const DrvStatusEntry& entry) {
    if (!entry.packetRows) {
        return 0;
    }
    const auto inForce = static_cast<std::uint32_t>(GetDrvApiVersion());
    std::uint32_t newest = entry.packetVersion;
    // Walks down from the newest layout until the version in force reaches the layout's lowest
    // version. With kOneLayout this gives 1 from version 1 on, and 0 for version 0.
    while (newest > 0 && entry.packetRows[newest].lowestVersion > inForce) {
        --newest;
    }
    return newest;
}

} // namespace

std::int32_t GetStatus(DrvHandle handle, std::uint32_t id, void* packetArgument, std::uint32_t version) {
    ApiHandle* record = FindHandle(handle);
    if (!record) {
        return -1;
    }
    if (!IsIdSupported(IdKind::kStatus, id)) {
        SetDrvLastError(handle, DrvError::kNotSupported);
        return -1;
    }
    auto* packet = static_cast<BYTE*>(packetArgument);
    const DrvStatusEntry* entry = FindStatusEntry(id);
    if (!entry || !entry->enabled) {
        SetDrvLastError(handle, entry ? DrvError::kNotSupported : DrvError::kInternal);
        return -1;
    }
    if (!entry->get) {
        return -1;
    }
    const CallPrinter printer(record, 0);
    if (!printer.Opened()) {
        SetDrvLastError(handle, DrvError::kInternal);
        return -1;
    }
    // As in a set, a code is put in place in advance: a get operation that answers -1 without a
    // code of its own leaves kInternal, and any other answer brings the earlier code back.
    const DWORD kept = PeekDrvLastError(handle);
    SetDrvLastError(handle, DrvError::kInternal);
    if (DrvPacketVersionCompare(entry->packetVersion, version) == 2) {
        SetDrvLastError(handle, DrvError::kPacketVersion);
        return -1;
    }
    // Version 0 asks for the driver's own layout: the newest one the interface version in force
    // allows, so that the answer is that layout's size and the version word names the layout the
    // record filled (row 0 of a table is no layout: its size is 0).
    const std::uint32_t asked = version == 0 ? NewestUsableLayout(*entry) : version;
    // The packet may be null: get operations such as GetEdgeMark then write nothing and just
    // answer the packet size, so a caller can ask for the size first.
    const std::int32_t answer =
        entry->get(StatusCall{handle, record->context, entry, id, packet, nullptr, 0, asked});
    // The version word names an older layout only if one was asked for. With entry version 3,
    // asking for 2 writes 2, while 3, or 0 for an entry without a usable layout, writes 3.
    if (packet) {
        WriteWord(packet, asked != 0 && asked < entry->packetVersion ? asked : entry->packetVersion);
    }
    if (answer != -1) {
        SetDrvLastErrorCode(handle, kept);
    }
    return answer;
}

} // namespace gryn::api
