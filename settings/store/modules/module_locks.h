// The setting-lock module (row 8 of the feature-module table): the lock-information fields, the
// reset of locked settings to their defaults, and the walks that carry the administrator's locked
// values into every stored preset and quality set.
//
// A set's file keeps, in its printer section, the value the set prints with under the field's key
// K and, while the lock is on, the set's own value under K followed by "Lock", so that lifting
// the lock gives the set its own value back. Only files that the lists name inside their own
// folder are rewritten (IsListFileInFolder); a rewrite that fails never costs a set its own value
// and is reported.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"

#include <cstdint>

// The command that fills the lock-information fields (BUILT_IN_FUNC_INIT_LOCKINFO) and the range of
// the lock keys (the BF_ symbol values of the fields).
constexpr std::uint16_t kCommandInitLockInfo = 312;
constexpr std::uint16_t kFirstLockKey = 10000;
constexpr std::uint16_t kLastLockKey = 11976;
// The events after which the lock state goes into the stored sets: 59 presets, 60 quality sets.
// The most sets a walk visits: a larger count in the settings INI is damaged and only the first
// ones are walked.
constexpr int kLockWalkMaxSets = 256;

// OnCommand of the module. 312: CopyItemsToLockInfo, answers 1. A lock key 10000-11976 while the
// default lock (vdmLock000InfoBitDefault) is on: answers ResetLockedItemToDefault. Else 0.
std::int32_t RunLockCommand(SettingsContext* context, std::uint16_t command, void* data);
// wdmLock001Info := dmDefaultSource, 002 := vdmMediaType, 003 := vdmNUPPOSTKind, 006 :=
// vdmPrnMethod, 007 := vdmLockDstResolutionBoth, 008 := dmColor. Nothing for a null context.
void CopyItemsToLockInfo(SettingsContext* context);
// Sets the field of the lock key (GetLockFieldPairs) to its value in the default image. 1 when the
// key has a field and it was set; 0 for any other key, a field without place or a context without
// default image (nothing changes).
int ResetLockedItemToDefault(SettingsContext* context, std::uint16_t key);
// OnEvent of the module. 59: WriteLockValuesToPresets; 60: WriteLockValuesToQualitySets; both
// answer 1 and, when the record (a 64-bit word) is given, put the walk's result into it (1 every
// rewrite was made, 0 one failed). Every other event: 0, nothing changes.
std::int32_t HandleLockEvent(SettingsContext* context, FeatureEvent event, void* argument, void* data);

// Carries the lock state into every preset (PresetCount sets), one field after the other, each
// with the state of its lock bit: dmDefaultSource (tray), vdmMediaType (media), vdmFuncSelectNup,
// vdmNUPPOSTKind and vdmNUPType (N-up kind), vdmFuncSelectDuplex and vdmDuplexType (duplex),
// vdmPrnMethod (print type), dmColor (colour). 1 when every rewrite was made; 0 when one failed (or
// for a null context).
int WriteLockValuesToPresets(SettingsContext* context);
// The same for the quality sets (QualityCount sets) with the resolution lock: vdmDstResolutionBoth,
// and, when a set has no key of it, vdmDstResolutionW and then vdmDstResolutionH.
int WriteLockValuesToQualitySets(SettingsContext* context);

// One field in every set of a list, set i named by "PresetList%d" (presets) or "QualityList%d"
// (quality sets) in the printer section of the settings INI at iniPath; a name that is empty, too
// long or not inside the list's folder skips the set, and so does a file without K.
// Lock on: the first time, the Lock key keeps K's text; K then takes the decimal text of the
// field's current value when it differs. Lock off: K takes the Lock key's text back when it
// differs, then the Lock key is deleted. A rewrite that fails leaves what the set keeps of its own
// value in place (the Lock key is written before K is changed and deleted only after K got its
// text back) and sets *rewriteFailed (when given) to 1.
// The presets answer 1, or 0 when a rewrite failed. Null arguments: 1 (presets) and nothing done.
int SyncPresetsLockKey(SettingsContext* context, std::uint16_t field, int lockOn, int setCount,
                       LPCWSTR iniPath, int* rewriteFailed = nullptr);
// The quality sets answer 1 when every set was walked, and 0 when the walk of vdmDstResolutionBoth
// stopped at a set without its key. For vdmDstResolutionBoth the resolution keys follow K: when K
// takes a resolution code, vdmDstResolutionW and vdmDstResolutionH take its horizontal and
// vertical resolution (first keeping their text in their own Lock keys); when the lock is lifted
// they take their kept text back.
int SyncQualitySetsLockKey(SettingsContext* context, std::uint16_t field, int lockOn, int setCount,
                           LPCWSTR iniPath, int* rewriteFailed = nullptr);

// Plugs the module into its row of the feature-module table (engine start-up).
void InstallLockModule();
