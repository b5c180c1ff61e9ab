// The devmode and quality-data calls of the driver API: the building steps of defaults, a new
// default devmode and a refresh, the merge of a caller's devmode, and the quality copy.
#include "devmode_calls.h"

#include "api_globals.h"
#include "api_helpers.h"
#include "api_tables.h"

#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/engine/api.h"
#include "settings/model/public/rules.h"
#include "settings/store/public/named_lists.h"
#include "settings/store/public/settings_files.h"

#include <cstring>
#include <memory>
#include <new>

namespace gryn::api {

namespace {

// Builds printer settings inside a SettingsContext and copies the resulting devmode to the caller.
// GetDevmode resolves a handle, opens its printer and runs one of three building sequences;
// GetDevmodeEx adds the merge of a caller's devmode, and ReadDefaultDevmode runs the defaults
// sequence on a bare context. Except for a locked default, a sequence changes single items first
// and then calls RebuildKeepFinishing, which merges the context's own devmode back through
// RebuildState. The three entry points save vdmUIModeChange before DrvDevmodePrepare zeroes it and
// put it back before HandOut.
constexpr std::uint32_t kShiftMarginCapability = 34;
constexpr std::uint32_t kChangeFlagUiMode = 0x4000000;
constexpr std::uint64_t kJobCodeMask = 0x389F;
constexpr std::uint64_t kMacroUser = 160;
constexpr int kQualityEntry128 = 128;
// The two sets differ only in bit 0x00400000, which is set when the context's own devmode is
// merged back and clear when a caller's devmode comes in.
constexpr DevmodeMergeFlags kRebuildOwnFlags = static_cast<DevmodeMergeFlags>(0x2260000A);
constexpr DevmodeMergeFlags kRebuildCallerFlags = static_cast<DevmodeMergeFlags>(0x2220000A);

// Modifiers 0x20 (version 10 on) and 0x40 (version 11 on) of a request.
void ApplyListModifiers(SettingsContext* context, std::int32_t flags) {
    // A modifier that the API version does not reach is ignored without an error: at version 10,
    // flags 0x61 read the notification caps but skip the presets.
    if ((flags & kDevmodeNotifyCaps) && GetDrvApiVersion() >= 10) {
        ReadPrintNotificationCaps(context, 1);
    }
    if ((flags & kDevmodePresets) && GetDrvApiVersion() >= 11) {
        PresetRefreshDefaultsConfirmed(context, nullptr, nullptr);
    }
}

// Modifier 0x10: the bidi settings when the model INI says so, then the device asked quietly.
void ApplyDeviceQueryModifier(SettingsContext* context, std::int32_t flags) {
    if (!(flags & kDevmodeDeviceQuery)) {
        return;
    }
    if (IsBidiFlagSet(context)) {
        ReloadBidiSettings(context);
    }
    QueryDeviceQuietly(context);
}

void BuildDefaults(ApiHandle& record, std::int32_t flags) {
    SettingsContext* context = record.context;
    // The last error is reset before the first step, so a code set by a later step survives to the
    // caller.
    SetDrvLastError(record.id, DrvError::kNone);
    if (IsDefaultLocked(context)) {
        // The locked default devmode stands as it is; none of the other building steps run.
        RefreshDefaultDevmode(context);
        // The locked path still honours the modifiers, but it skips DrvDevmodePrepare and so
        // leaves the user macro items alone.
        ApplyDeviceQueryModifier(context, flags);
        ApplyListModifiers(context, flags);
        return;
    }
    DevmodeInitDefaults(context);
    ApplyDefaultPathByOs(context);
    DrvDevmodePrepare(context, flags);
    FreeContextFontBuffers(context);
    RefreshContextAfterDeviceQuery(context);
    ApplyDeviceQueryModifier(context, flags);
    ApplyListModifiers(context, flags);
    ReloadPersistentSettings(ContextPrinterHandle(context), ReloadKind::kAreas3And1, context);
    FetchJobCodes(context, kJobCodeMask);
    ContextApplyLocaleDefaults(context);
    // The final rebuild comes after all item changes, because it merges the devmode as those steps
    // have left it.
    RebuildKeepFinishing(context, nullptr, 0);
}

// Starts from a new default image instead of DevmodeInitDefaults and does not ask whether the
// default is locked. DrvDevmodePrepare must follow the image replacement, since it writes items
// that belong to the finished image.
void BuildNew(ApiHandle& record, std::int32_t flags) {
    SettingsContext* context = record.context;
    SetDrvLastError(record.id, DrvError::kNone);
    FreeContextFontBuffers(context);
    ReplaceWithNewDefaultImage(context);
    RefreshContextAfterDeviceQuery(context);
    DrvDevmodePrepare(context, flags);
    ApplyDeviceQueryModifier(context, flags);
    ApplyListModifiers(context, flags);
    ResetShiftDefaults(record.id, context);
    // With the margin function off, the shift items are cleared even if capability 34 made
    // ResetShiftDefaults leave them alone, so this check has to come second.
    if (GetItemValue(context, FieldId::vdmFuncSelectMargin) == 0) {
        ClearShiftAndCreepItems(context);
    }
    FetchJobCodes(context, kJobCodeMask);
    SetTerminalServerAnswers(context);
    RebuildKeepFinishing(context, nullptr, 0);
}

// The special model paper: on machine 130, a paper beyond the limits or the duplex unit in use
// with the memory of the output option and the 1200 dpi resolution.
bool IsSpecialModelPaper(SettingsContext* context) {
    if (GetItemValue(context, FieldId::vdmMachineID) != 130) {
        return false;
    }
    // The memory value to compare with depends on the output option: 160 when both CFUnit items
    // are nonzero, otherwise 32.
    const std::uint64_t memory = GetItemValue(context, FieldId::vdmOutOptionSupportCFUnit) != 0 &&
                                         GetItemValue(context, FieldId::vdmOutputOptionTypeCFUnit) != 0
                                     ? 160
                                     : 32;
    // A result of 0 decides the answer at once; the duplex, memory and resolution items matter
    // only for a paper within the limits.
    if (RecalcAndCheckPaperLimits(context) == 0) {
        return true;
    }
    // For example, duplex on, no output option, memory 32 and resolution value 4 give true.
    // BuildRefresh then writes resolution value 3, so a later refresh that still finds 3 no longer
    // matches here.
    return HasDuplexUnit(context) && GetItemValue(context, FieldId::vdmFuncSelectDuplex) != 0 &&
           GetItemValue(context, FieldId::vdmPrinterMemory) == memory &&
           GetItemValue(context, FieldId::vdmDstResolutionBoth) == 4;
}

// Works on the current settings without loading defaults. Unlike the other two builds it does not
// reset the last error, fetch job codes or act on the device query modifier.
void BuildRefresh(ApiHandle& record, std::int32_t flags) {
    SettingsContext* context = record.context;
    DrvDevmodePrepare(context, flags);
    ApplyListModifiers(context, flags);
    if (ResolutionKindOf(context) == 1) {
        RefreshResolutionNode(context);
    }
    if (IsSpecialModelPaper(context)) {
        // Width, height and the combined resolution item are written together so that they agree
        // before the recalculation that follows.
        SetItemValues(context, {{FieldId::vdmDstResolutionW, 600},
                                {FieldId::vdmDstResolutionH, 600},
                                {FieldId::vdmDstResolutionBoth, 3}});
        AfterContextDevmodeMerge(context, MergeRecalcKind::kSheetOk);
    }
    RebuildKeepFinishing(context, nullptr, 0);
    // The quality entry is saved after the rebuild, so that it takes the settled items and not
    // those from before the merge.
    if (GetItemValue(context, FieldId::vdmUseUserMacro) == 1 &&
        GetItemValue(context, FieldId::vdmUserPrintMacro) == kMacroUser) {
        SaveQualityByIndex(context, kQualityEntry128);
    }
}

// Copies the devmode out when asked; the devmode's size.
std::int32_t HandOut(SettingsContext* context, void* out) {
    // A null buffer makes the call a size query, though the settings have been built by then. A
    // buffer that is given must hold kApiDevmodeBytes, and it is filled with zeros when the
    // context has no devmode.
    if (out) {
        const BYTE* devmode = SettingsImageDevmodeBytes(GetSettingsImage(context));
        if (devmode) {
            std::memcpy(out, devmode, kApiDevmodeBytes);
        } else {
            std::memset(out, 0, kApiDevmodeBytes);
        }
    }
    return kApiDevmodeBytes;
}

// A finishing function and its type.
struct FinishingPair {
    FieldId function;
    FieldId type;
};
// The row index ties a function to its slot in the hidden and kept arrays of RebuildKeepFinishing;
// those arrays take their length from this table, so a new row needs no other change.
constexpr FinishingPair kFinishingPairs[] = {
    {FieldId::vdmFuncSelectDuplex, FieldId::vdmDuplexType},
    {FieldId::vdmFuncSelectStaple, FieldId::vdmStapleType},
    {FieldId::vdmFuncSelectPunch, FieldId::vdmPunchType},
    {FieldId::vdmFuncSelectFold, FieldId::vdmFoldType},
};

// The 16-bit paper width or length at its devmode place.
std::int16_t ReadPaperWord(const BYTE* devmode, FieldId id) {
    DevmodeFieldPlace place{};
    std::int16_t value = 0;
    // An unknown field or one that is not two bytes wide reads as 0, which RebuildState takes as
    // no paper size given. The bytes are copied because the place need not be aligned.
    if (GetDevmodeFieldPlace(id, &place) && place.size == sizeof value) {
        std::memcpy(&value, devmode + place.offset, sizeof value);
    }
    return value;
}

void WritePaperWord(BYTE* devmode, FieldId id, std::int16_t value) {
    DevmodeFieldPlace place{};
    if (GetDevmodeFieldPlace(id, &place) && place.size == sizeof value) {
        std::memcpy(devmode + place.offset, &value, sizeof value);
    }
}

bool IsNodeHidden(SettingsContext* context, FieldId id) {
    const UiEntry* node = GetFieldNode(id, context);
    // A field without a node counts as visible, so its finishing type is not preserved across a
    // merge.
    return node && IsOptionHidden(node, 0, context) != 0;
}

} // namespace

void DrvDevmodePrepare(SettingsContext* context, std::int32_t flags) {
    SetItemValue(context, FieldId::vdmUIModeChange, 0);
    SetContextWorkByte(context, FieldId::vdmPresentUIMode, 0);
    ClearChangeFlags(context, kChangeFlagUiMode);
    // The refresh bit is tested by itself, whichever build was chosen: flags 0x5 run
    // BuildDefaults, yet the macro items stay as they are.
    if (!(flags & kDevmodeRefresh)) {
        if (flags & kDevmodeDefaults) {
            SetItemValues(context, {{FieldId::vdmUseUserMacro, 0}, {FieldId::vdmUserPrintMacro, 0}});
        } else if ((flags & kDevmodeNew) && GetDrvApiVersion() < 6) {
            ReloadUserQuality(context);
        }
    }
    // Paper and scale come last, after the macro and quality items may have changed.
    RecalcPaperAndScale(context);
}

void ResetShiftDefaults(DrvHandle handle, SettingsContext* context) {
    const DrvCapabilityEntry* entry = FindCapabilityEntry(kShiftMarginCapability);
    // Only an answer of exactly 1 keeps the current shift items. A missing entry, a missing
    // handler or another answer falls through to the node defaults.
    if (entry && entry->handler &&
        entry->handler(CapabilityCall{handle, context, kShiftMarginCapability, nullptr}) == 1) {
        return;
    }
    SetItemValue(context, FieldId::vdmShiftDir,
                 static_cast<std::uint32_t>(GetNodeDefaultValue(FieldId::vdmShiftDir, context)));
    SetItemValue(context, FieldId::vdmShiftMarginX,
                 static_cast<std::uint32_t>(GetNodeDefaultValue(FieldId::vdmShiftMarginX, context)));
}

void ClearShiftAndCreepItems(SettingsContext* context) {
    SetItemValue(context, FieldId::vdmShiftDir,
                 static_cast<std::uint32_t>(GetNodeDefaultValue(FieldId::vdmShiftDir, context)));
    SetItemValues(context, {{FieldId::vdmShiftMarginX, 0},
                            {FieldId::vdmShiftMarginY, 0},
                            {FieldId::vdmMarginOdd, 0},
                            {FieldId::vdmMarginEven, 0},
                            {FieldId::vdmHFFuncSelectDate, 0},
                            {FieldId::vdmHFFuncSelectPage, 0},
                            {FieldId::vdmHFFuncSelectString, 0},
                            {FieldId::vdmFunc2SelectEdgeCorner, 0},
                            {FieldId::vdmFuncSelectCrops, 0},
                            {FieldId::vdmFuncSelectCropsFirst, 0},
                            {FieldId::vdmCreepMarginInside, 0},
                            {FieldId::vdmCreepMarginOutside, 0}});
}

// Merges one devmode into the context and then puts back what the merge may lose: a custom paper
// size and the media type default. The size is not checked against the fields read here, so a
// caller's buffer must cover dmFields and the paper words.
void RebuildState(SettingsContext* context, const void* devmode, std::size_t devmodeBytes) {
    const BYTE* own = SettingsImageDevmodeBytes(GetSettingsImage(context));
    if (!own) {
        return;
    }
    std::unique_ptr<BYTE[]> copy;
    const BYTE* source = static_cast<const BYTE*>(devmode);
    std::size_t sourceBytes = devmodeBytes;
    DevmodeMergeFlags flags = kRebuildCallerFlags;
    // The context's own devmode is copied first, because the merge writes to the same image it
    // would otherwise be reading from. If the allocation fails, the settings stay unmerged and no
    // error is reported.
    if (!source) {
        copy.reset(new (std::nothrow) BYTE[kApiDevmodeBytes]);
        if (!copy) {
            return;
        }
        std::memcpy(copy.get(), own, kApiDevmodeBytes);
        source = copy.get();
        sourceBytes = kApiDevmodeBytes;
        flags = kRebuildOwnFlags;
    }
    DWORD fields = 0;
    std::memcpy(&fields, source + offsetof(DEVMODEW, dmFields), sizeof fields);
    const std::int16_t width = ReadPaperWord(source, FieldId::dmPaperWidth);
    const std::int16_t length = ReadPaperWord(source, FieldId::dmPaperLength);
    // Paper counts as custom only if both field bits are set and both measures are nonzero. A
    // devmode with 2100 by 2970 but only DM_PAPERWIDTH set does not qualify. The values are taken
    // before the merge can change them.
    const bool keepPaper =
        (fields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) == (DM_PAPERLENGTH | DM_PAPERWIDTH) && width && length;
    DevmodeMerge(context, reinterpret_cast<const DEVMODEW*>(source), sourceBytes, flags);
    // The pointer is fetched again instead of reusing own, so the writes below reach the image
    // that the context holds after the merge.
    BYTE* target = SettingsImageDevmodeBytes(GetSettingsImage(context));
    if (keepPaper && target) {
        DWORD ownFields = 0;
        std::memcpy(&ownFields, target + offsetof(DEVMODEW, dmFields), sizeof ownFields);
        // The paper is then described by its measures alone, without a size code: fields of 0x3
        // become 0xD, with length (0x4) and width (0x8) added and paper size (0x2) removed.
        ownFields = (ownFields | DM_PAPERLENGTH | DM_PAPERWIDTH) & ~DWORD{DM_PAPERSIZE};
        std::memcpy(target + offsetof(DEVMODEW, dmFields), &ownFields, sizeof ownFields);
        WritePaperWord(target, FieldId::dmPaperWidth, width);
        WritePaperWord(target, FieldId::dmPaperLength, length);
    }
    std::uint16_t row[3] = {};
    // Rows are read from 0 until the table reports no more. The media type default is evaluated
    // once for each row that starts with its field number.
    for (int i = 0; GetFieldOptionLinkRow(i, row); ++i) {
        if (row[0] == FieldNumber(FieldId::vdmMediaType)) {
            EvalNodeDefaultOf(context, FieldId::vdmMediaType);
        }
    }
}

void RebuildKeepFinishing(SettingsContext* context, const void* devmode, std::size_t devmodeBytes) {
    bool hidden[std::size(kFinishingPairs)] = {};
    std::uint64_t kept[std::size(kFinishingPairs)] = {};
    // Visibility and types are noted before the merge, since the merge may change both.
    for (std::size_t i = 0; i < std::size(kFinishingPairs); ++i) {
        hidden[i] = IsNodeHidden(context, kFinishingPairs[i].function);
        if (hidden[i]) {
            kept[i] = GetItemValue(context, kFinishingPairs[i].type);
        }
    }
    // An adjust mode of 1 is switched off during the merge and set to 1 again afterwards, whatever
    // the merge put there. Other values are left to the merge.
    const bool adjust = GetItemValue(context, FieldId::vdmAdjustMode) == 1;
    if (adjust) {
        SetItemValue(context, FieldId::vdmAdjustMode, 0);
    }
    RebuildState(context, devmode, devmodeBytes);
    if (adjust) {
        SetItemValue(context, FieldId::vdmAdjustMode, 1);
    }
    for (std::size_t i = 0; i < std::size(kFinishingPairs); ++i) {
        // A type is put back only if its function was hidden before and still is. If the merge
        // makes the function visible, the merged type stands; if stapling stays hidden, a type of
        // 2 before the merge is 2 again after it.
        if (hidden[i] && IsNodeHidden(context, kFinishingPairs[i].function)) {
            SetItemValue(context, kFinishingPairs[i].type, kept[i]);
        }
    }
    // The sort item decides collation, so a dmCollate brought in by the merged devmode does not
    // survive on its own.
    SetItemValue(context, FieldId::dmCollate, GetItemValue(context, FieldId::vdmFuncSelectSort) != 0 ? 1 : 0);
}

void ReloadUserQuality(SettingsContext* context) {
    const std::uint64_t macro = GetItemValue(context, FieldId::vdmUserPrintMacro);
    // The range check also keeps the subtraction below from wrapping: macro 35 loads entry 3, and
    // the possible entries are 0 to 7.
    if (GetItemValue(context, FieldId::vdmUseUserMacro) != 1 || macro < 32 || macro > 39) {
        return;
    }
    constexpr FieldId kPlanes[] = {FieldId::vdmPlaneUseCMYKCyan, FieldId::vdmPlaneUseCMYKMagenta,
                                   FieldId::vdmPlaneUseCMYKYellow, FieldId::vdmPlaneUseCMYKBlack};
    std::uint64_t planes[std::size(kPlanes)] = {};
    // The whole entry is loaded between PushUndo and PopUndo just to read its planes. They are
    // written after the pop, because a write before it would be undone with the rest of the entry.
    PushUndo(context);
    LoadQualityEntry(context, static_cast<int>(macro - 32));
    for (std::size_t i = 0; i < std::size(kPlanes); ++i) {
        planes[i] = GetItemValue(context, kPlanes[i]);
    }
    PopUndo(context, 1);
    for (std::size_t i = 0; i < std::size(kPlanes); ++i) {
        SetItemValue(context, kPlanes[i], planes[i]);
    }
}

void RefreshResolutionNode(SettingsContext* context) {
    SetItemValue(context, FieldId::wdmCtrlWorkPrompt, 1);
    EvalNodeDefaultOf(context, FieldId::vdmDstResolutionBoth);
    // The prompt item ends at 0 whatever it held before; its earlier value is not restored.
    SetItemValue(context, FieldId::wdmCtrlWorkPrompt, 0);
}

std::int32_t GetDevmode(DrvHandle handle, std::int32_t flags, void* out) {
    ApiHandle* record = FindHandle(handle);
    if (!record) {
        return -1;
    }
    // This object lives until the function returns, so the build and the copy both happen within
    // its scope. The flags are checked after it, so a printer that cannot be opened is reported
    // ahead of a bad request.
    const CallPrinter printer(record, 0);
    if (!printer.Opened()) {
        SetDrvLastError(handle, DrvError::kInternal);
        return -1;
    }
    SettingsContext* context = record->context;
    if (!(flags & (kDevmodeDefaults | kDevmodeNew | kDevmodeRefresh))) {
        SetDrvLastError(handle, DrvError::kNoRequestFlag);
        return -1;
    }
    const std::uint64_t uiModeChange = GetItemValue(context, FieldId::vdmUIModeChange);
    ClearChapterDataLoaded(context);
    // The lowest request bit wins: 0x7 builds defaults and 0x6 builds new.
    if (flags & kDevmodeDefaults) {
        BuildDefaults(*record, flags);
    } else if (flags & kDevmodeNew) {
        BuildNew(*record, flags);
    } else {
        BuildRefresh(*record, flags);
    }
    SetItemValue(context, FieldId::vdmUIModeChange, uiModeChange);
    return HandOut(context, out);
}

std::int32_t ReadDefaultDevmode(SettingsContext* context, void* out) {
    // The missing devmode is caught here because HandOut would report it as a zeroed buffer with
    // the normal size.
    if (!context || !SettingsImageDevmodeBytes(GetSettingsImage(context))) {
        return -1;
    }
    // A record of no handle: the building steps keep no last error for it.
    ApiHandle record;
    record.context = context;
    const std::uint64_t uiModeChange = GetItemValue(context, FieldId::vdmUIModeChange);
    ClearChapterDataLoaded(context);
    BuildDefaults(record, kDevmodeDefaults);
    SetItemValue(context, FieldId::vdmUIModeChange, uiModeChange);
    return HandOut(context, out);
}

std::int32_t GetDevmodeEx(DrvHandle handle, std::int32_t flags, void* out, const void* devmode) {
    // A build bit takes priority over merge: with flags 0x9 the caller's devmode is ignored.
    if (flags & (kDevmodeDefaults | kDevmodeNew | kDevmodeRefresh)) {
        return GetDevmode(handle, flags, out);
    }
    ApiHandle* record = FindHandle(handle);
    if (!record) {
        return -1;
    }
    const CallPrinter printer(record, 0);
    if (!printer.Opened()) {
        SetDrvLastError(handle, DrvError::kInternal);
        return -1;
    }
    SettingsContext* context = record->context;
    // The comparison is exact, so merge combined with a modifier, such as 0x18, is refused.
    if (flags != kDevmodeMerge) {
        SetDrvLastError(handle, DrvError::kNoRequestFlag);
        return -1;
    }
    if (!devmode) {
        SetDrvLastError(handle, DrvError::kNoPointer);
        return -1;
    }
    // A devmode from a program passes the checks of any devmode from outside before it is read.
    const std::size_t devmodeBytes = CheckedOutsideDevmodeBytes(devmode);
    if (devmodeBytes == 0) {
        SetDrvLastError(handle, DrvError::kNoRequestFlag);
        return -1;
    }
    // The settings are first touched here, after all checks, so a refused devmode leaves them as
    // they were.
    ClearChapterDataLoaded(context);
    RebuildKeepFinishing(context, devmode, devmodeBytes);
    // Saved after the merge, unlike in GetDevmode, so the value put back at the end is the one
    // that stands once the caller's devmode is in.
    const std::uint64_t uiModeChange = GetItemValue(context, FieldId::vdmUIModeChange);
    DrvDevmodePrepare(context, flags);
    ResetShiftDefaults(handle, context);
    if (GetItemValue(context, FieldId::vdmFuncSelectMargin) == 0) {
        ClearShiftAndCreepItems(context);
    }
    FetchJobCodes(context, kJobCodeMask);
    // The second rebuild merges the context's own devmode, now with the shift, margin and job code
    // changes made since the first.
    RebuildKeepFinishing(context, nullptr, 0);
    SetItemValue(context, FieldId::vdmUIModeChange, uiModeChange);
    return HandOut(context, out);
}

std::int32_t SaveQualityData(DrvHandle handle) {
    ApiHandle* record = FindHandle(handle);
    if (!record || !record->qualityCopy) {
        return 0;
    }
    // Saving copies the whole settings image, while RestoreQualityData goes through
    // RestoreQualityFields, so the two are not mirror images. Neither opens the printer.
    CopySettingsImage(record->qualityCopy, GetSettingsImage(record->context));
    return 1;
}

std::int32_t RestoreQualityData(DrvHandle handle) {
    ApiHandle* record = FindHandle(handle);
    if (!record || !record->qualityCopy) {
        return 0;
    }
    // A 0 can also mean that RestoreQualityFields itself reported failure.
    return RestoreQualityFields(record->context, record->qualityCopy) ? 1 : 0;
}

} // namespace gryn::api
