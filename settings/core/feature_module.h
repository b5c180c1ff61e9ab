// The row of the feature-module table (the modules that take part in the work of a settings
// context) and the registry through which the core's hook lists reach the table and the rule
// evaluator the modules' computed fields; the store keeps both (settings/store/modules/feature_modules.h,
// judge_hook_fields.h) and the engine registers them at start-up.
#pragma once

#include "settings/core/context.h"
#include "settings/core/pages.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <cstdint>

struct FieldDescriptor;

// A command: a built-in function id of the rule language (a BUILT_IN_FUNC_ symbol value, or a
// lock key 10000-11976). Answers non-zero when the module handled it, which ends the broadcast.
using FeatureCommandHandler = std::int32_t (*)(SettingsContext* context, std::uint16_t command, void* data);
// A window message of a page (control null) or of one of its controls; non-zero when handled.
// Only the user-interface library's modules handle messages.
using FeatureMessageHandler = std::int64_t (*)(SettingsContext* context, const PageRecord* page,
                                               const ControlRecord* control, std::uint32_t message,
                                               std::uint64_t wparam, std::int64_t lparam, void* data);
// An event with its record (filled by the sender; the answering module writes its answer into
// it), or null for the events without one. Non-zero ends the broadcast.
using FeatureEventHandler = std::int32_t (*)(SettingsContext* context, FeatureEvent event, void* argument,
                                             void* data);

// One row of the table. In the library's table data is null; in a context's hook list it is the
// module's private block (dataSize zero-filled bytes, null for a size of 0 or when memory was
// short). A null handler is skipped by the broadcasts.
struct FeatureModule {
    std::uint64_t dataSize;
    void* data;
    FeatureCommandHandler OnCommand;
    FeatureMessageHandler OnMessage;
    FeatureEventHandler OnEvent;
};

// The rows of the table, in the order every library keeps them.
enum FeatureModuleRow : int {
    kModulePresets = 0,
    kModuleStamps = 1,
    kModuleColorProfiles = 2,
    kModuleCustomPaper = 3,
    kModuleChapters = 4,
    kModuleOptionIcons = 5,
    kModuleFontSubst = 6,
    kModuleSummary = 7,
    kModuleLocks = 8,
    kModuleTextChecks = 9,
    kFeatureModuleCount = 10
};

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
    // every handler may take every event.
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
