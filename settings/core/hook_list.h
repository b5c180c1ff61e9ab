// The hook list of a settings context: its copy of the feature-module table, each module with its
// own private data block, and the broadcasts of commands and events to the modules.
#pragma once

#include "names/feature_event_codes.h"
#include "settings/core/context.h"
#include "settings/core/feature_module.h"
#include "settings/core/public/contexts.h"

#include <cstdint>
#include <type_traits>

// Event codes below this have their rows worked out when the list is built.
constexpr std::int32_t kHookListEventCodes = 128;
// The handlers take an event as the 32-bit code of the event table, and every named event has its
// rows worked out when the list is built.
static_assert(std::is_same_v<std::underlying_type_t<FeatureEvent>, std::int32_t>);
static_assert(static_cast<std::int32_t>(FeatureEvent::kDevmodePaperSize) < kHookListEventCodes);

struct HookList {
    FeatureModule* rows; // the context's copy of the table, in table order; null for none
    std::int32_t count;  // rows (0 when the copy could not be made)
    // Set by BuildHookList: for each event code below kHookListEventCodes, the rows (bit i for row
    // i) whose event handler takes it (FeatureModuleTable::handlerTakesEvent). False, as in a list
    // made elsewhere: every row with a handler gets every event.
    bool eventRowsKnown;
    std::uint16_t eventRows[kHookListEventCodes];
};

// Builds the context's hook list: clears the work area's chapter table reference and its
// limits flag and forgets the preset slots, then copies the registered table (GetRegisteredFeatureModules)
// into the context, gives every row with a data size above 0 a new zero-filled block of that
// size, works out which rows take each event code, and sends FeatureEvent::kAttached. A list the context
// already has is freed first. Short of memory the context has no hook list, or one without rows, or a row
// whose data is null. Nothing for a null context or one without a work area. The context owns the list
// (FreeHookList).
void BuildHookList(SettingsContext* context);
// Frees the work area's chapter table and the preset slots (ClearPresetSlots); then, when the
// context has a hook list, sends FeatureEvent::kDetaching and frees every row's data block, the rows
// and the list. Nothing for a null context or one without a work area.
void FreeHookList(SettingsContext* context);

// Sets every preset slot of the work area (the presets module's snapshots,
// settings/store/named_lists/named_lists.h) to none; with freeBlocks each slot's snapshot is freed
// first. Nothing for a null context or one without a work area.
void ClearPresetSlots(SettingsContext* context, bool freeBlocks);

// Calls OnCommand of each row in table order, skipping rows without one, until one answers
// non-zero; answers that answer, or 0 when no row answered or the context has no hook list.
std::int32_t SendFeatureCommand(SettingsContext* context, std::uint16_t command);
// True when no handler of the context's hook list takes the event (so SendFeatureEvent would
// answer 0 and leave the record alone), as for a context without a hook list; false when one may.
// The list is fixed while the context lives, so a loop that sends the event for every field asks
// this once.
bool FeatureEventReachesNone(const SettingsContext* context, FeatureEvent event);
