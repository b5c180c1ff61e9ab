// The services of the user-interface library (settings/engine/ui.h): its pages and controls, the UI nodes
// with their condition programs and rule lists, the lock table, the allowed-value test, the user
// size's tray and the texts the sheets show.
#include "settings/engine/render.h"
#include "settings/engine/ui.h"

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/core/locale.h"
#include "settings/core/name_tables.h"
#include "settings/core/pages.h"
#include "settings/core/paths.h"
#include "settings/core/resource_strings.h"
#include "settings/core/setting_rules.h"
#include "settings/core/static_tables.h"
#include "settings/core/ui_page_table.h"
#include "settings/core/user_size_records.h"
#include "settings/core/value_predicates.h"
#include "settings/model/allowed_values.h"
#include "settings/model/change_propagation.h"
#include "settings/model/item_nodes.h"
#include "settings/model/model_image.h"
#include "settings/model/rule_compiler.h"
#include "settings/model/rule_eval.h"
#include "settings/store/device/device_query.h"
#include "settings/store/modules/module_control_state.h"
#include "settings/store/modules/module_font_subst.h"
#include "settings/store/modules/module_text_checks.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <cstddef>

// --- Pages and controls.

const PageVector* SheetPageControlTable() {
    return UiPageTable();
}

int ContextPageCount(const SettingsContext* context) {
    const PageVector* pages = context ? context->pages : nullptr;
    // A missing array or a negative count reads as 0, so a loop over the pages simply does not
    // run.
    return pages && pages->pages && pages->count > 0 ? pages->count : 0;
}

PageRecord* ContextPageAt(const SettingsContext* context, int index) {
    // The upper bound is 0 for a null context or a missing array, so an index that passes this
    // test also proves that the pointers used below are there.
    if (index < 0 || index >= ContextPageCount(context)) {
        return nullptr;
    }
    return &context->pages->pages[index];
}

const char* ModelEntryNameById(const SettingsContext* context, std::int16_t entryId) {
    const ModelEntry* entry = ModelEntryById(context, entryId);
    return entry ? entry->name.Text() : nullptr;
}

std::int16_t PageIdOf(const PageRecord* page) {
    return page ? page->pageId : 0;
}

HWND PageWindowOf(const PageRecord* page) {
    return page ? page->window : nullptr;
}

int PageControlCount(const PageRecord* page) {
    // Follows the same rule as the page count: a count without its array is 0.
    return page && page->controls && page->controlCount > 0 ? page->controlCount : 0;
}

int ReadControlRecord(const ControlRecord* control, ControlView* view) {
    // On 0 the view is left untouched. A filled view is a snapshot, so a state set later through
    // SetControlState does not show in it.
    if (!control || !view) {
        return 0;
    }
    *view = ControlView{.entryId = control->entryId,
                        .controlId = control->controlId,
                        .state = control->state,
                        .node = control->node,
                        .field = control->field,
                        .window = control->window,
                        .enableMarker = control->enableMarker,
                        .linkedFieldId = control->linkedFieldId};
    return 1;
}

void SetControlState(ControlRecord* control, std::uint16_t state) {
    if (control) {
        control->state = state;
    }
}

int SendControlAccessEvent(SettingsContext* context, const PageRecord* page, ControlRecord* control) {
    if (!control) {
        return 0;
    }
    // The modules get a copy of the state. What they write there reaches the control only if the
    // record's answer is also set.
    ModuleControlState state{.controlId = control->controlId, .state = control->state};
    ControlAccessEventRecord record{.control = &state, .page = page, .answer = 0};
    SendFeatureEvent(context, FeatureEvent::kControlAccess, &record);
    // The answer starts at 0, so an event nobody handles ends here with the control unchanged.
    if (record.answer == 0) {
        return 0;
    }
    control->state = state.state;
    return 1;
}

// --- Nodes and their rules.

std::uint16_t NodeKindWord(const UiEntry* node) {
    return node ? node->typeWord : 0;
}

const UiOption* NodeOptionList(const UiEntry* node) {
    // The kind is the low byte of the type word, so the upper bits are masked off: a word of
    // 0x0102 has kind 2. Only the two pick kinds have their options read as a list; for other
    // kinds the pointer must not be cast to UiOption.
    if (!node || ((node->typeWord & 0xFF) != kUiPickOne && (node->typeWord & 0xFF) != kUiPickMany)) {
        return nullptr;
    }
    return static_cast<const UiOption*>(node->options);
}

const UiOption* NextNodeOption(const UiOption* option) {
    // Null in gives null out, so a walk along the list needs no test of its own before each step.
    return option ? option->next : nullptr;
}

std::uint64_t NodeOptionValue(const UiOption* option) {
    // An option can itself have the value 0, so the caller should test the pointer to tell a
    // missing option.
    return option ? option->value : 0;
}

ExclusiveRecord* NodeRuleHeader(const UiEntry* node) {
    return node ? node->rules : nullptr;
}

const ItemRecord* RuleHeaderOptions(const ExclusiveRecord* header) {
    return header ? reinterpret_cast<const ItemRecord*>(header->itemList) : nullptr;
}

const ItemRecord* NextRuleOption(const ItemRecord* option) {
    return option ? option->next : nullptr;
}

std::uint16_t RuleOptionValue(const ItemRecord* option) {
    // The value is returned as an unsigned 16-bit number, so a -1 would read as 65535 and must be
    // compared in that form.
    return option ? static_cast<std::uint16_t>(option->optionValue) : 0;
}

namespace {

// The cells of a program up to and including its end cell. Every program of a compiled model
// ends within its region (the compiler writes the end cell; a cache image whose programs do not
// end is refused when it is read), so the length is found within the region; a program without
// an end has no cells.
ConditionProgram ProgramOf(const SettingsContext*, std::uint64_t reference) {
    // The record holds the program's address as a 64-bit number; 0 stands for no condition.
    const auto* cells = reinterpret_cast<const JudgeCell*>(reference);
    if (!cells) {
        return {nullptr, 0};
    }
    // The length in bytes becomes a number of cells: a program of two cells and its end cell gives
    // 3. Without an end the length is 0, and the result has a cell pointer but a count of 0, which
    // EvaluateConditionList refuses.
    return {cells, RuleProgramBytes(cells) / static_cast<std::uint32_t>(sizeof(JudgeCell))};
}

} // namespace

ConditionProgram RuleHeaderCondition(const SettingsContext* context, const ExclusiveRecord* header,
                                     RuleCondition which) {
    if (!header) {
        return {nullptr, 0};
    }
    switch (which) {
    case RuleCondition::kDisabled:
        return ProgramOf(context, header->disabledJudge);
    case RuleCondition::kHidden:
        return ProgramOf(context, header->hiddenJudge);
    case RuleCondition::kEnable:
        // The enabling condition of a header is in lastJudge, while that of an option is in
        // thirdJudge; the two records must not be read alike.
        return ProgramOf(context, header->lastJudge);
    }
    // A condition outside the listed ones gives an empty program, the same as a record without
    // that condition.
    return {nullptr, 0};
}

ConditionProgram RuleOptionCondition(const SettingsContext* context, const ItemRecord* option,
                                     RuleCondition which) {
    if (!option) {
        return {nullptr, 0};
    }
    switch (which) {
    case RuleCondition::kDisabled:
        return ProgramOf(context, option->disabledJudge);
    case RuleCondition::kHidden:
        return ProgramOf(context, option->hiddenJudge);
    case RuleCondition::kEnable:
        return ProgramOf(context, option->thirdJudge);
    }
    return {nullptr, 0};
}

int ReadConditionCell(ConditionProgram program, std::uint32_t index, std::int16_t* kind,
                      std::int16_t* value) {
    // Valid indexes run from 0 to count - 1. Beyond them neither output is written, so a caller
    // can read cells until the answer is 0.
    if (!program.cells || index >= program.count) {
        return 0;
    }
    // Either output may be null when the caller wants only the other one.
    if (kind) {
        *kind = program.cells[index].kind;
    }
    if (value) {
        *value = program.cells[index].value;
    }
    return 1;
}

// The length is measured again here, bounded by the given count, because the evaluator receives
// only the cell pointer and would have no limit of its own from this call. A refused program gives
// 0, the same as a condition that is false.
std::int32_t EvaluateConditionList(SettingsContext* context, ConditionProgram program) {
    // Only a program that ends within its cells runs.
    if (!program.cells || program.count == 0 || RuleProgramBytes(program.cells, program.count) == 0) {
        return 0;
    }
    return EvaluateRuleProgram(program.cells, context);
}

int IsFieldChangedForRefresh(const SettingsContext* context, FieldId fieldId) {
    const FieldDescriptor* d = context ? FindField(context, fieldId) : nullptr;
    // The whole group of change bits must equal kFieldChanged. Testing for a single bit would also
    // accept rows whose group holds another state.
    return d && (d->flags & kFieldChangeMask) == kFieldChanged ? 1 : 0;
}

std::uint32_t FieldChangeBits(const FieldDescriptor* d) {
    return d ? static_cast<std::uint32_t>(d->flags & kFieldChangeMask) : 0;
}

std::uint32_t FieldValueType(const FieldDescriptor* d) {
    return d ? FieldTypeCode(d) : 0;
}

// --- Rule lists.

const TransactRecord* FindFirstTrueRule(const TransactRecord* rules, SettingsContext* context) {
    for (const TransactRecord* rule = rules; rule; rule = rule->next) {
        // A rule without a condition always applies, so it ends the search and the rules behind it
        // are not reached; the order of the list therefore matters. A rule whose program has no
        // end evaluates to 0 and is passed over.
        if (!rule->judge || EvaluateConditionList(context, ProgramOf(context, rule->judge)) != 0) {
            return rule;
        }
    }
    return nullptr;
}

const AlertActionRecord* FindChoiceEntry(const AlertActionRecord* choices, std::int16_t key) {
    for (const AlertActionRecord* entry = choices; entry; entry = entry->next) {
        // Keys are compared as signed 16-bit numbers, so a stored 0xFFFF matches a key of -1. With
        // duplicate keys the first entry wins.
        if (static_cast<std::int16_t>(entry->key) == key) {
            return entry;
        }
    }
    return nullptr;
}

int ReadChoiceEntry(const AlertActionRecord* entry, ChoiceEntryView* view) {
    // The rules placed in the view may be null; FindFirstTrueRule takes that as an empty list.
    if (!entry || !view) {
        return 0;
    }
    *view = ChoiceEntryView{.rules = reinterpret_cast<const TransactRecord*>(entry->transactList),
                            .pageId = entry->pageId,
                            .controlId = entry->controlId};
    return 1;
}

// --- Setting locks and allowed values.

int ReadLockItemRow(int index, LockItemRow* row) {
    // The index is checked against the rule count before the table is touched, so a caller can
    // list the rows by counting up until the answer is 0.
    if (!row || index < 0 || index >= GetLockRuleCount()) {
        return 0;
    }
    const LockRule& rule = GetLockRules()[index];
    *row = LockItemRow{.itemId = FieldNumber(rule.key),
                       .lockBitItem = FieldNumber(rule.lockBitField),
                       .lockInfoItem = FieldNumber(rule.lockedValueField),
                       .reserved = rule.reserved};
    return 1;
}

int HasAllowedValue(SettingsContext* context, std::uint16_t itemId) {
    // Asked without a buffer, the engine answers 1 exactly when values exist (-1: no memory).
    std::uint32_t count = 0;
    // Compared with 1 and not merely tested for non-zero, since the -1 of a memory failure would
    // otherwise count as a yes.
    return ItemListValues(context, itemId, 0, nullptr, &count) == 1 ? 1 : 0;
}

std::int32_t GetUserSizeTray(SettingsContext* context, std::int16_t paper, std::uint32_t flag) {
    if (!context || !context->work || !IsCustomPaperSize(paper)) {
        return 0;
    }
    // Only the low byte chooses the mode: 0x100 acts as mode 0 and 0x101 as mode 1, while 2 is
    // refused below.
    const std::uint32_t mode = flag & 0xFF;
    if (mode > 1) {
        return 0;
    }
    const int slot = MapPaperIdBack(paper, context);
    // Must come before the record is read, so that whatever this call changes in the slot is seen
    // by the read.
    UserSizeFromCustom(context, paper, slot);
    FreeSizeRecord row{};
    if (!GetUserSizeRecord(context, slot, &row)) {
        return 0;
    }
    // Mode 0 only reports the tray and changes no setting. Its result is the tray itself, whereas
    // mode 1 returns 1 once the tray is set, so the caller must read the result by the mode it
    // asked for.
    if (mode == 0) {
        return row.tray;
    }
    // The tray is widened as a signed number, so a negative one keeps its sign: -1 fills all 64
    // bits.
    SetItemValue(context, FieldId::dmDefaultSource,
                 static_cast<std::uint64_t>(static_cast<std::int64_t>(row.tray)));
    return 1;
}

// --- Fields.

std::uint32_t FieldSizeOf(const FieldDescriptor* d) {
    return d ? FieldSize(d) : 0;
}

std::uint32_t FieldAreaBitsOf(const FieldDescriptor* d) {
    return d ? FieldAreaOf(d) : 0;
}

// --- Device query at sheet start.

std::int32_t SendDeviceInfoQueryEvent(SettingsContext* context, void* data) {
    // The pointer travels as a number in the record, so the data must stay valid until the event
    // returns. The answer starts at 0, which is also the result when nobody replies.
    DeviceInfoEventRecord record{.code = reinterpret_cast<std::uint64_t>(data), .answer = 0};
    SendFeatureEvent(context, FeatureEvent::kDeviceInfoQuery, &record);
    return record.answer;
}

// --- The text-entry check module's engine half.

std::int32_t EngineTextCheckCommand(SettingsContext* context, std::uint16_t command, void* data) {
    return RunTextCheckCommand(context, command, data);
}

std::int32_t EngineTextCheckEvent(SettingsContext* context, FeatureEvent event, void* argument, void* data) {
    // Calls the text check's handler directly and not through SendFeatureEvent, so the event is
    // meant for this one module.
    return HandleTextCheckEvent(context, event, argument, data);
}

int SetTextCharsetField(SettingsContext* context, FieldId fieldId) {
    return SetCharsetItem(context, fieldId);
}

void SetAuthTextCharsets(SettingsContext* context, std::uint32_t flags) {
    SetAuthCharsets(context, flags);
}

int UsesInchPaper(const SettingsContext* context) {
    return UseInchPaper(context);
}
