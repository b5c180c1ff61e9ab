// The per-model index of the transact walk that follows a change (RefreshAllFieldNodes).
#include "settings/model/field_node_index.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/field_readers.h"
#include "settings/core/setting_predicates.h"
#include "settings/core/static_tables.h"
#include "settings/model/computed_fields.h"
#include "settings/model/model_image.h"
#include "settings/model/rule_eval.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace {

struct ModelSteps {
    const ModelDescription* model;
    std::unique_ptr<std::vector<FieldNodeStep>> steps;
    std::unique_ptr<TransactWalkIndex> walk;
};

// Models stay loaded until FreeModelList, so their few indexes live in one list, made at the
// first ask and freed with the models (a library image that is unloaded leaves nothing behind).
std::mutex g_indexLock;
std::vector<ModelSteps>* g_indexes = nullptr;

// The fields whose entry GetFieldNode chooses with the current settings.
bool IsSettingsDependentNode(std::uint16_t field) {
    return field == 340 || field == 341;
}

bool HasTransacts(const UiEntry* node) {
    return node && node->rules && node->rules->transactList != 0;
}

// The most cells of a judge program and the most records of a step's lists looked at: a compiled
// model ends its programs and lists well before; a step past the bounds runs at every walk.
constexpr int kMaxProgramCells = 65536;
constexpr int kMaxListRecords = 1 << 20;

// Fields whose value a judge reads through code rather than from the image: the computed fields
// and the core's judge hooks, which read other settings and change nothing (as every query), and
// the feature modules' judge hooks, which are the modules' own code. The computed fields are
// tracked by their values instead (TransactWalkIndex::computedFields).
bool IsComputedRead(std::uint16_t field) {
    return (field >= kFirstComputedField && field <= kLastComputedField) ||
           (FieldIdOf(field) >= FieldId::wdmJudgeHookCore00 &&
            FieldIdOf(field) <= FieldId::wdmJudgeHookCore031);
}
bool IsModuleRead(std::uint16_t field) {
    return FieldIdOf(field) >= FieldId::wdmJudgeHookUcf00 && FieldIdOf(field) <= FieldId::wdmJudgeHookUcf915;
}

// A target that SetItemOptionOrText fills with a resource text (which depends on the language).
bool IsTextTarget(const SettingsContext* context, std::uint16_t field) {
    const FieldDescriptor* d = FindField(context, FieldIdOf(field));
    if (!d) {
        return false;
    }
    const std::uint32_t code = FieldTypeCode(d);
    return IsTextType(code) || (code >= 13 && code <= 15);
}

struct StepSets {
    std::vector<std::uint16_t> reads;
    std::vector<std::uint16_t> writes;
    bool always = false;
    bool opaque = false;
    bool notice = false;
    // The computed fields with a read list that the step's judges test (also in reads).
    std::vector<std::uint16_t> computed;
    // The read fields whose value the step uses otherwise than in a comparison with a constant,
    // and those comparisons (StepCompare words): a change of a field read only in such
    // comparisons concerns the step only when one of them answers otherwise.
    std::vector<std::uint16_t> wholeReads;
    std::vector<std::pair<std::uint16_t, std::uint32_t>> compares;
};

void AddUnique(std::vector<std::uint16_t>& set, std::uint16_t field) {
    if (std::find(set.begin(), set.end(), field) == set.end()) {
        set.push_back(field);
    }
}

// A field read whole: any change of its value concerns the step.
void AddWholeRead(StepSets& sets, std::uint16_t field) {
    AddUnique(sets.reads, field);
    AddUnique(sets.wholeReads, field);
}

bool IsPaperAliasEnd(const PaperAlias* row) {
    return row->paper == 0 && row->substitute == 0 && row->conditionField == kNoField;
}

// The settings that the option of a field is mapped through besides its own value (value_map.cpp),
// added to the reads: the orientation for the N-up and duplex types, whose second segment serves a
// landscape document; the sheet orientation's readers for the punch and staple types; and for a
// tray field while the paper aliases have rows, the aliases' condition fields, the tray lock and
// the small-paper lock. The option read or written follows the field's bytes and these alone.
void AddMappingReads(const SettingsContext* context, std::uint16_t field, StepSets& sets) {
    const FieldId id = FieldIdOf(field);
    if (id == FieldId::vdmNUPType || id == FieldId::vdmDuplexType) {
        AddWholeRead(sets, FieldNumber(FieldId::dmOrientation));
        return;
    }
    if (id == FieldId::vdmPunchType || id == FieldId::vdmStapleType) {
        // IsSheetLandscape (field_readers.cpp).
        for (ReaderSlot slot :
             {kReadOrientation, kReadFuncNup, kReadNupType, kReadFuncDuplex, kReadDuplexType}) {
            AddWholeRead(sets, FieldNumber(ReaderFieldId(context, slot)));
        }
        return;
    }
    const PaperAlias* aliases = GetPaperAliasTable();
    if (!aliases || IsPaperAliasEnd(aliases) || IsTrayField(id) == 0) {
        return;
    }
    AddWholeRead(sets, FieldNumber(FieldId::vdmLock000InfoBitTray));
    AddWholeRead(sets, FieldNumber(FieldId::vdmLockInfoLockSmallPaperTray));
    for (const PaperAlias* row = aliases; !IsPaperAliasEnd(row); ++row) {
        if (row->conditionField != kNoField) {
            AddWholeRead(sets, FieldNumber(row->conditionField));
        }
    }
}

// The inputs of the computed fields with a read list: the cached readers' fields for this
// context's model kind and the fields the computed fields' functions read besides.
std::vector<std::uint16_t> ComputedInputs(const SettingsContext* context) {
    std::vector<std::uint16_t> inputs;
    for (int slot = 0; slot < kReaderSlotCount; ++slot) {
        AddUnique(inputs, FieldNumber(ReaderFieldId(context, static_cast<ReaderSlot>(slot))));
    }
    for (FieldId field : ComputedFieldReads()) {
        AddUnique(inputs, FieldNumber(field));
    }
    return inputs;
}

void ReadProgram(const SettingsContext* context, const JudgeCell* program, StepSets& sets) {
    if (!program) {
        return;
    }
    for (int i = 0; i < kMaxProgramCells; ++i) {
        const JudgeCell& cell = program[i];
        if (cell.kind == kCellOperator && cell.value == kOpEnd) {
            return;
        }
        if (cell.kind != kCellField) {
            continue;
        }
        const auto field = static_cast<std::uint16_t>(cell.value);
        if (IsModuleRead(field)) {
            sets.always = true;
            sets.opaque = true;
        } else if (HasComputedFieldReads(FieldIdOf(field)) ||
                   FieldIdOf(field) == FieldId::wdmResolutionOverCheck) {
            AddUnique(sets.computed, field);
        } else if (IsComputedRead(field)) {
            sets.always = true;
        }
        AddUnique(sets.reads, field);
        if (IsComputedRead(field) || IsModuleRead(field) || IsTextTarget(context, field)) {
            AddUnique(sets.wholeReads, field);
        }
        AddMappingReads(context, field, sets);
        // In the program's postfix order an operator takes the two values just before it.
        auto isComparison = [](const JudgeCell& c) {
            return c.kind == kCellOperator &&
                   (c.value == kOpEqual || c.value == kOpNotEqual || c.value == kOpGreater ||
                    c.value == kOpLess || c.value == kOpGreaterEqual || c.value == kOpLessEqual);
        };
        if (i + 2 < kMaxProgramCells && program[i + 1].kind == kCellConstant &&
            isComparison(program[i + 2])) {
            sets.compares.emplace_back(field,
                                       StepCompare::Pack(static_cast<std::uint16_t>(program[i + 1].value),
                                                         program[i + 2].value, false));
        } else if (i > 0 && program[i - 1].kind == kCellConstant && i + 1 < kMaxProgramCells &&
                   isComparison(program[i + 1])) {
            sets.compares.emplace_back(field,
                                       StepCompare::Pack(static_cast<std::uint16_t>(program[i - 1].value),
                                                         program[i + 1].value, true));
        } else {
            AddUnique(sets.wholeReads, field);
        }
    }
    // A program without its end cell reads on past what was looked at.
    sets.always = true;
    sets.opaque = true;
}

// What one record of a transact list does: its judge reads, its actions write or notify; the
// count of records looked at is added to *records (a step past the bound runs at every walk).
void AnalyseRecord(SettingsContext* context, const TransactRecord* t, StepSets& sets,
                   int* records = nullptr) {
    int own = 0;
    int& counted = records ? *records : own;
    ReadProgram(context, reinterpret_cast<const JudgeCell*>(t->judge), sets);
    const auto* a = reinterpret_cast<const ActionRecord*>(t->actionList);
    for (; a && counted < kMaxListRecords; a = a->next, ++counted) {
        if (a->targetKind == 1) {
            continue; // ends the list: no write
        }
        const auto target = static_cast<std::uint16_t>(a->target);
        if (FieldIdOf(target) == FieldId::wdmBuiltInFunc) {
            // A notice under the rules that make it one (the walk then runs the step at every
            // walk), a plain write of the constant otherwise.
            sets.notice = true;
        }
        if (IsTextTarget(context, target)) {
            sets.always = true;
        }
        AddUnique(sets.writes, target);
        AddMappingReads(context, target, sets);
        if (FieldIdOf(target) == FieldId::vdmScaleH) {
            // SetFieldValue: with scale type 1 the vertical scale follows.
            AddWholeRead(sets, FieldNumber(FieldId::vdmScaleType));
            AddUnique(sets.writes, FieldNumber(FieldId::vdmScaleV));
        }
    }
    if (counted >= kMaxListRecords) {
        sets.always = true;
        sets.opaque = true;
    }
}

// What RunTransactList does with the entry's list: judges read, actions write or notify.
void AnalyseTransacts(SettingsContext* context, const UiEntry* node, StepSets& sets) {
    if (!node || !node->rules) {
        return;
    }
    int records = 0;
    const auto* t = reinterpret_cast<const TransactRecord*>(node->rules->transactList);
    for (; t && records < kMaxListRecords; t = t->next, ++records) {
        AnalyseRecord(context, t, sets, &records);
    }
    if (records >= kMaxListRecords) {
        sets.always = true;
        sets.opaque = true;
    }
}

// Whether the entry's transact list runs as one step per record: each record's judge is a pure
// function of the fields it reads and its actions write constants (no action that ends the list,
// no change notice, no text from the resources, no feature module's judge, no judge hook or
// damaged program that makes its step run at every walk), and it has more than one record.
bool RunsByRecord(SettingsContext* context, const UiEntry* node) {
    int records = 0;
    const auto* t = reinterpret_cast<const TransactRecord*>(node->rules->transactList);
    for (; t && records < kMaxListRecords; t = t->next, ++records) {
        StepSets sets;
        AnalyseRecord(context, t, sets);
        if (sets.always || sets.opaque || sets.notice) {
            return false;
        }
        for (const auto* a = reinterpret_cast<const ActionRecord*>(t->actionList); a; a = a->next) {
            if (a->targetKind == 1) {
                return false;
            }
        }
    }
    return !t && records > 1;
}

std::unique_ptr<std::vector<FieldNodeStep>> BuildSteps(SettingsContext* context) {
    auto steps = std::unique_ptr<std::vector<FieldNodeStep>>(new (std::nothrow) std::vector<FieldNodeStep>());
    if (!steps) {
        return nullptr;
    }
    try {
        const FieldDescriptor* table = GetTemplateFieldRows();
        for (int i = 0; i < kFieldCount; ++i) {
            const std::uint16_t field = table[i].id;
            if (field == 0) {
                continue;
            }
            if (IsSettingsDependentNode(field)) {
                steps->push_back({field, nullptr});
                continue;
            }
            const UiEntry* node = LookupFieldNode(FieldIdOf(field), context);
            if (!HasTransacts(node)) {
                continue;
            }
            if (!RunsByRecord(context, node)) {
                steps->push_back({field, node});
                continue;
            }
            for (const auto* t = reinterpret_cast<const TransactRecord*>(node->rules->transactList); t;
                 t = t->next) {
                steps->push_back({field, node, t});
            }
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return steps;
}

StepSets AnalyseStep(SettingsContext* context, const FieldNodeStep& step) {
    StepSets sets;
    if (step.record) {
        AnalyseRecord(context, step.record, sets);
        return sets;
    }
    if (step.node) {
        AnalyseTransacts(context, step.node, sets);
        return sets;
    }
    // The free sizes: GetFieldNode sets vdmInputFreeSizeType and puts its value back, tests the
    // disabled judges of the field's entries and runs the list of the one it takes. The entry
    // taken follows the judges' reads, and what the step may change is what any of the entries'
    // lists writes. The value put back is the one read: the field is read whole and written.
    AddWholeRead(sets, FieldNumber(FieldId::wdmInputFreeSizeType));
    AddUnique(sets.writes, FieldNumber(FieldId::wdmInputFreeSizeType));
    const ModelDescHeader* header = context->model ? &context->model->header : nullptr;
    int entries = 0;
    for (const UiEntry* e = header ? header->entries : nullptr; e; e = e->next) {
        if (++entries > kMaxListRecords) {
            sets.opaque = true;
            break;
        }
        if (e->itemId != step.field || !e->rules) {
            continue;
        }
        ReadProgram(context, reinterpret_cast<const JudgeCell*>(e->rules->disabledJudge), sets);
        AnalyseTransacts(context, e, sets);
    }
    if (const UiEntry* node = LookupFieldNode(FieldIdOf(step.field), context);
        node && node->itemId != step.field) {
        // An item slot that holds an entry of another field: its list is run as well.
        ReadProgram(context,
                    node->rules ? reinterpret_cast<const JudgeCell*>(node->rules->disabledJudge) : nullptr,
                    sets);
        AnalyseTransacts(context, node, sets);
    }
    // The judges run while vdmInputFreeSizeType holds 1; a computed field they test that read it
    // would see another value there than the walk compares.
    if (!sets.computed.empty()) {
        const std::vector<std::uint16_t> inputs = ComputedInputs(context);
        if (std::find(inputs.begin(), inputs.end(), FieldNumber(FieldId::wdmInputFreeSizeType)) !=
            inputs.end()) {
            sets.always = true;
        }
    }
    return sets;
}

std::unique_ptr<TransactWalkIndex> BuildWalkIndex(SettingsContext* context,
                                                  const std::vector<FieldNodeStep>& steps) {
    try {
        auto index = std::make_unique<TransactWalkIndex>();
        // The slot of each tracked field by id, grown to the highest id seen (a model's fields
        // sit in the low thousands; a whole 16-bit table would be a large fresh block per model).
        std::vector<std::int32_t> slot;
        std::vector<std::vector<std::uint32_t>> stepsOfField;
        // Per entry of stepsOfField: the constants the step compares the field with, empty when
        // any change of the field concerns the step.
        std::vector<std::vector<std::vector<std::uint32_t>>> constsOfField;
        std::vector<std::uint8_t> written;
        auto track = [&](std::uint16_t field) {
            if (field >= slot.size()) {
                slot.resize(std::size_t{field} + 1, -1);
            }
            if (slot[field] < 0) {
                slot[field] = static_cast<std::int32_t>(index->fields.size());
                index->fields.push_back(field);
                stepsOfField.emplace_back();
                constsOfField.emplace_back();
                written.push_back(0);
            }
            return static_cast<std::uint32_t>(slot[field]);
        };
        std::vector<std::int32_t> computedSlot; // per tracked field, -1 for none
        index->writeStart.push_back(0);
        index->stepComputedStart.push_back(0);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const StepSets sets = AnalyseStep(context, steps[i]);
            index->always.push_back(sets.always ? 1 : 0);
            index->notice.push_back(sets.notice ? 1 : 0);
            index->opaque.push_back(sets.opaque ? 1 : 0);
            const auto step = static_cast<std::uint32_t>(i);
            for (std::uint16_t field : sets.reads) {
                const std::uint32_t f = track(field);
                stepsOfField[f].push_back(step);
                std::vector<std::uint32_t> consts;
                const bool whole =
                    std::find(sets.wholeReads.begin(), sets.wholeReads.end(), field) !=
                        sets.wholeReads.end() ||
                    std::find(sets.writes.begin(), sets.writes.end(), field) != sets.writes.end();
                for (const auto& [compared, constant] : sets.compares) {
                    if (!whole && compared == field &&
                        std::find(consts.begin(), consts.end(), constant) == consts.end()) {
                        consts.push_back(constant);
                    }
                }
                constsOfField[f].push_back(std::move(consts));
            }
            for (std::uint16_t field : sets.writes) {
                const std::uint32_t f = track(field);
                if (stepsOfField[f].empty() || stepsOfField[f].back() != step) {
                    stepsOfField[f].push_back(step);
                    constsOfField[f].emplace_back();
                }
                index->writes.push_back(f);
                written[f] = 1;
            }
            index->writeStart.push_back(static_cast<std::uint32_t>(index->writes.size()));
            for (std::uint16_t field : sets.computed) {
                const std::uint32_t f = track(field);
                if (computedSlot.size() <= f) {
                    computedSlot.resize(std::size_t{f} + 1, -1);
                }
                if (computedSlot[f] < 0) {
                    computedSlot[f] = static_cast<std::int32_t>(index->computedFields.size());
                    index->computedFields.push_back(f);
                    index->computedAfterEveryWrite.push_back(HasComputedFieldReads(FieldIdOf(field)) ? 0 : 1);
                }
                index->stepComputed.push_back(static_cast<std::uint32_t>(computedSlot[f]));
            }
            index->stepComputedStart.push_back(static_cast<std::uint32_t>(index->stepComputed.size()));
            index->judges.emplace_back();
            if (steps[i].record && steps[i].record->judge) {
                CompileJudge(reinterpret_cast<const JudgeCell*>(steps[i].record->judge),
                             &index->judges.back());
            }
        }
        // The computed fields' inputs are tracked so that a change of one is seen.
        std::vector<std::uint32_t> inputs;
        if (!index->computedFields.empty()) {
            for (std::uint16_t field : ComputedInputs(context)) {
                inputs.push_back(track(field));
            }
        }
        index->feedsComputed.assign(index->fields.size(), 0);
        for (std::uint32_t f : inputs) {
            index->feedsComputed[f] = 1;
        }
        index->fieldStepStart.push_back(0);
        index->constListStart.push_back(0);
        for (std::size_t f = 0; f < stepsOfField.size(); ++f) {
            index->fieldSteps.insert(index->fieldSteps.end(), stepsOfField[f].begin(), stepsOfField[f].end());
            // The field's distinct comparison lists, each stored once.
            std::map<std::vector<std::uint32_t>, std::uint32_t> lists;
            for (const std::vector<std::uint32_t>& consts : constsOfField[f]) {
                const auto [at, added] =
                    lists.try_emplace(consts, static_cast<std::uint32_t>(index->constListStart.size() - 1));
                if (added) {
                    index->stepConsts.insert(index->stepConsts.end(), consts.begin(), consts.end());
                    index->constListStart.push_back(static_cast<std::uint32_t>(index->stepConsts.size()));
                }
                index->fieldStepConsts.push_back(at->second);
            }
            index->fieldStepStart.push_back(static_cast<std::uint32_t>(index->fieldSteps.size()));
            if (written[f]) {
                index->writtenFields.push_back(static_cast<std::uint32_t>(f));
            }
        }
        return index;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

namespace {

// The indexes of the context's model, each made at its first ask: the steps, and the walk's read
// and write sets of them when asked for as well (a walk that runs every step needs no sets); null
// when memory is short. The pointers stay valid while the row lives (the list of rows may move,
// the indexes do not).
struct Found {
    const std::vector<FieldNodeStep>* steps = nullptr;
    const TransactWalkIndex* walk = nullptr;
};

Found FindOrBuild(SettingsContext* context, bool withWalk) {
    if (!context || !context->model) {
        return {};
    }
    std::lock_guard<std::mutex> guard(g_indexLock);
    if (!g_indexes) {
        g_indexes = new (std::nothrow) std::vector<ModelSteps>();
        if (!g_indexes) {
            return {};
        }
    }
    ModelSteps* row = nullptr;
    for (ModelSteps& kept : *g_indexes) {
        if (kept.model == context->model) {
            row = &kept;
            break;
        }
    }
    if (!row) {
        std::unique_ptr<std::vector<FieldNodeStep>> steps = BuildSteps(context);
        if (!steps) {
            return {};
        }
        try {
            g_indexes->push_back({context->model, std::move(steps), nullptr});
        } catch (const std::bad_alloc&) {
            return {};
        }
        row = &g_indexes->back();
    }
    if (withWalk && !row->walk) {
        row->walk = BuildWalkIndex(context, *row->steps);
    }
    return {row->steps.get(), row->walk.get()};
}

} // namespace

const std::vector<FieldNodeStep>* GetFieldNodeSteps(SettingsContext* context) {
    return FindOrBuild(context, false).steps;
}

const TransactWalkIndex* GetTransactWalkIndex(SettingsContext* context) {
    return FindOrBuild(context, true).walk;
}

void FreeFieldNodeIndexes() {
    std::lock_guard<std::mutex> guard(g_indexLock);
    delete g_indexes;
    g_indexes = nullptr;
}
