// The row of the feature-module table (the modules that take part in the work of a settings
// context) and the registry through which the core's hook lists reach the table and the rule
// evaluator the modules' computed fields; the store keeps both (settings/store/modules/feature_modules.h,
// judge_hook_fields.h) and the engine registers them at start-up.
#pragma once

#include "settings/core/context.h"
#include "settings/core/pages.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"
#include "settings/core/public/feature_rows.h"

#include <cstdint>

struct FieldDescriptor;

// --- Records of the feature events that the public devmode merge sends.

// Event 44 (the custom paper size module): the public devmode that now holds a user-defined size.
struct UserPaperEventRecord {
    SettingsImage* devmode;
};
// Event 32 (the text-entry checks): a print quality or resolution value that the model refuses;
// a module may replace the value in the answer slot, which holds the value on the way in.
struct ResolutionEventRecord {
    SettingsImage* devmode; // not read by the modules
    FieldDescriptor* field;
    std::int32_t value;
};

// What the core and the model ask of the store's feature modules.
struct FeatureModuleTable {
    // The table that every new hook list copies: rows in table order and their count. The rows
    // stay the registrant's.
    const FeatureModule* rows;
    std::int32_t count;
    // ComputeJudgeHookUcf (settings/store/modules/judge_hook_fields.h): the value of a computed rule field
    // that belongs to the modules (wdmJudgeHookUcf00-915, ids 1260-1419; 0 for another id).
    std::int32_t (*computeField)(SettingsContext* context, FieldId fieldId);
    // Whether an event handler may answer or act on the event code: false only for a handler
    // known to leave that event alone, whose row the broadcasts of the event then pass by. Null:
    // every handler may take every event. The answer depends on the handler and the event alone
    // (hook lists of the same handlers take the rows worked out once).
    bool (*handlerTakesEvent)(FeatureEventHandler handler, FeatureEvent event);
};

// Registers the table (copied; the rows are not); hook lists built afterwards copy its rows. Not
// locked: called at process attach, before any context is built.
void RegisterFeatureModuleTable(const FeatureModuleTable& table);
// The registered rows; *count (when given) receives their count, 0 (and null rows) before a table
// is registered.
const FeatureModule* GetRegisteredFeatureModules(std::int32_t* count);
// The value of a computed rule field of the modules (FeatureModuleTable::computeField). Asking
// before a table is registered is a programming error.
std::int32_t ComputeFeatureModuleField(SettingsContext* context, FieldId fieldId);
