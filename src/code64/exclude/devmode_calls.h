// The devmode and quality-data calls of the driver API and the devmode steps that the status
// engine and enable share.
#pragma once

#include "api_handles.h"

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

struct SettingsContext;

namespace gryn::api {

// Request flags of the devmode calls.
inline constexpr std::int32_t kDevmodeDefaults = 0x1;
inline constexpr std::int32_t kDevmodeNew = 0x2;
inline constexpr std::int32_t kDevmodeRefresh = 0x4;
inline constexpr std::int32_t kDevmodeMerge = 0x8;
inline constexpr std::int32_t kDevmodeDeviceQuery = 0x10;
inline constexpr std::int32_t kDevmodeNotifyCaps = 0x20;
inline constexpr std::int32_t kDevmodePresets = 0x40;
// The devmode the calls hand out: the public part and the private part of the settings image.
inline constexpr std::int32_t kApiDevmodeBytes = 1236;

// GRYNDrvGetDevmode: builds the handle's settings by the first of defaults, new and refresh in
// the flags and copies the devmode out (when out is given); 1236, or -1 with a last error (1 no
// known flag, 100 the printer cannot be opened).
std::int32_t GetDevmode(DrvHandle handle, std::int32_t flags, void* out);
// The devmode read of GRYNDrvGetDevmode with the defaults flag alone on a context of the caller's
// (the Duz interface's, which has no handle of the driver API): builds the driver's defaults and
// copies the devmode (kApiDevmodeBytes) out; its size, or -1 when the context has no devmode.
std::int32_t ReadDefaultDevmode(SettingsContext* context, void* out);
// GRYNDrvGetDevmodeEx: flags with defaults, new or refresh go to GetDevmode; flags exactly 0x8
// merge the caller's devmode, which must pass the checks of a devmode from outside (-1 with
// code 5 for none, code 1 for one that fails them); other flags -1 with code 1.
std::int32_t GetDevmodeEx(DrvHandle handle, std::int32_t flags, void* out, const void* devmode);
// GRYNDrvSaveQualityData / GRYNDrvRestoreQualityData: 1, or 0 for a handle that is not open or
// has no quality copy.
std::int32_t SaveQualityData(DrvHandle handle);
std::int32_t RestoreQualityData(DrvHandle handle);

// vdmUIModeChange and work byte 712 to 0, change flag 0x4000000 cleared; unless the flags hold
// refresh: defaults clear the user macro, new (below version 6) reloads the user quality's plane
// items; then paper and scale are recalculated.
void DrvDevmodePrepare(SettingsContext* context, std::int32_t flags);
// vdmShiftDir and vdmShiftMarginX to their nodes' defaults, unless the model gives a shift-margin
// range (capability 34 answers 1).
void ResetShiftDefaults(DrvHandle handle, SettingsContext* context);
// vdmShiftDir to its node's default, the shift, margin, header-footer, edge, crop and creep items
// to 0.
void ClearShiftAndCreepItems(SettingsContext* context);
// The merge of a devmode (of devmodeBytes bytes; null: the context's own) into the settings, the
// finishing types kept whose function node is hidden before and after, dmCollate from the sort.
void RebuildKeepFinishing(SettingsContext* context, const void* devmode, std::size_t devmodeBytes);
void RebuildState(SettingsContext* context, const void* devmode, std::size_t devmodeBytes);
// The four plane items of user quality entry vdmUserPrintMacro - 32 (32 to 39 while the user
// macro is on); nothing else changes.
void ReloadUserQuality(SettingsContext* context);
// The default rule of vdmDstResolutionBoth's node run with wdmCtrlWorkPrompt on.
void RefreshResolutionNode(SettingsContext* context);

} // namespace gryn::api
