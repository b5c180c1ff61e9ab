// The rule evaluator: Judge programs run on the context's stack, and the rule questions of a node.
#include "settings/model/rule_eval.h"

#include "settings/core/environment.h"
#include "settings/core/feature_bits.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/name_tables.h"
#include "settings/core/pages.h"
#include "settings/core/feature_module.h"
#include "settings/core/static_tables.h"
#include "settings/model/change_propagation.h"
#include "settings/model/computed_fields.h"
#include "settings/model/model_image.h"
#include "settings/model/model_readers.h"
#include "settings/model/transact_walk.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <vector>

namespace {

// Fields the evaluator reads itself.

// The blocks of computed rule fields, answered by code rather than read from the image: the
// built-in functions (kFirstComputedField-kLastComputedField), the feature modules' judge hooks
// wdmJudgeHookUcf00-915 and the core's judge hooks wdmJudgeHookCore00-031 (of which only the
// preview-print judge, the first, answers).
constexpr FieldId kFirstModuleJudgeField = FieldId::wdmJudgeHookUcf00;
constexpr FieldId kLastModuleJudgeField = FieldId::wdmJudgeHookUcf915;
constexpr FieldId kFirstCoreJudgeField = FieldId::wdmJudgeHookCore00;
constexpr FieldId kLastCoreJudgeField = FieldId::wdmJudgeHookCore031;

// The raw-byte type codes that a rule reads as a text (its length), beside the text types.
constexpr std::uint32_t kFirstRawTextCode = 13;
constexpr std::uint32_t kLastRawTextCode = 15;

// The most cells a program runs: a compiled program ends with its end cell well before, so the
// bound only stops a damaged one.
constexpr int kMaxProgramCells = 65536;

// The most fields whose values one evaluation of a program keeps (the others are read at each
// cell).
constexpr int kTakenFields = 16;

bool IsModuleJudgeField(std::uint16_t field) {
    return FieldIdOf(field) >= kFirstModuleJudgeField && FieldIdOf(field) <= kLastModuleJudgeField;
}

bool IsTextCode(std::uint32_t code) {
    return IsTextType(code) || (code >= kFirstRawTextCode && code <= kLastRawTextCode);
}

// The value a field cell pushes.
std::int32_t FieldCellValue(SettingsContext* context, FieldId fieldId, bool& exists) {
    FieldDescriptor* d = FindField(context, fieldId);
    exists = d != nullptr;
    if (!d) {
        return 0;
    }
    if (FieldNumber(fieldId) >= kFirstComputedField && FieldNumber(fieldId) <= kLastComputedField) {
        return ComputedFieldValue(context, fieldId);
    }
    if (fieldId >= kFirstModuleJudgeField && fieldId <= kLastModuleJudgeField) {
        // A module's own code, which may write the settings.
        ForgetComputedValues(context);
        return ComputeFeatureModuleField(context, fieldId);
    }
    if (fieldId >= kFirstCoreJudgeField && fieldId <= kLastCoreJudgeField) {
        return JudgePreviewPrint(context, fieldId);
    }
    if (IsTextCode(FieldTypeCode(d))) {
        // The length in characters of the field's text, read into as many UTF-16 units as the
        // field has bytes: an 8-bit text has up to one character a byte.
        const std::size_t units = FieldSize(d);
        std::vector<WCHAR> text(units, 0);
        if (!GetFieldText(context, d, text.data(), units)) {
            return 0;
        }
        return static_cast<std::int32_t>(std::char_traits<char16_t>::length(text.data()));
    }
    return static_cast<std::int32_t>(GetFieldOption(context, d));
}

std::int32_t ApplyOperator(std::int16_t code, std::uint32_t left, std::uint32_t right) {
    switch (code) {
    case kOpEqual:
        return left == right;
    case kOpNotEqual:
        return left != right;
    case kOpAnd:
        return left != 0 && right != 0;
    case kOpOr:
        return left != 0 || right != 0;
    case kOpGreater:
        return left > right;
    case kOpLess:
        return left < right;
    case kOpGreaterEqual:
        return left >= right;
    case kOpLessEqual:
        return left <= right;
    default:
        return 0;
    }
}

const JudgeCell* JudgeOf(std::uint64_t reference) {
    return reinterpret_cast<const JudgeCell*>(reference);
}

template <class Record> const Record* ListOf(std::uint64_t reference) {
    return reinterpret_cast<const Record*>(reference);
}

const ModelDescHeader* HeaderOf(const SettingsContext* context) {
    return context && context->model ? &context->model->header : nullptr;
}

const CustomMediaSlot* FindCustomMediaSlot(std::uint16_t optionValue) {
    for (const CustomMediaSlot* slot = GetCustomMediaSlots(); slot->option != 0; ++slot) {
        if (static_cast<std::uint16_t>(slot->option) == optionValue) {
            return slot;
        }
    }
    return nullptr;
}

bool CustomMediaApplies(SettingsContext* context) {
    return HasModelFeature(5) && FeatureBit(12) && HasModelCapability(context, kCustomMediaCapability);
}

// The disabled Judge of the option that a custom media slot's base media type stands for.
const JudgeCell* CustomMediaBaseRule(SettingsContext* context, const ExclusiveRecord* record,
                                     FieldId baseField);

bool HasOption(const UiEntry* node, std::uint16_t value) {
    for (auto* o = static_cast<const UiOption*>(node->options); o; o = o->next) {
        if (static_cast<std::uint16_t>(o->value) == value) {
            return true;
        }
    }
    return false;
}

} // namespace

// --- The stack.

int AllocEvalStack(SettingsContext* context) {
    if (!context || !context->work) {
        return -1;
    }
    if (!context->work->evalStack) {
        context->work->evalStack =
            static_cast<std::int32_t*>(AllocZeroed(kEvalStackValues * sizeof(std::int32_t)));
    }
    context->work->evalDepth = 0;
    return context->work->evalStack ? 0 : -1;
}

void FreeEvalStack(SettingsContext* context) {
    FreeTransactWalkState(context);
    if (context && context->work) {
        FreeGlobal(context->work->evalStack);
        context->work->evalStack = nullptr;
        context->work->evalDepth = 0;
    }
}

void EvalStackPush(SettingsContext* context, std::int32_t value) {
    UiState* work = context ? context->work : nullptr;
    if (work && work->evalStack && work->evalDepth >= 0 && work->evalDepth < kEvalStackValues) {
        work->evalStack[work->evalDepth++] = value;
    }
}

std::int32_t EvalStackPop(SettingsContext* context) {
    UiState* work = context ? context->work : nullptr;
    if (!work || !work->evalStack || work->evalDepth <= 0) {
        return 0;
    }
    return work->evalStack[--work->evalDepth];
}

// --- Programs.

std::int32_t EvaluateRuleProgram(const JudgeCell* program, SettingsContext* context) {
    if (!program || !context || !context->work || !context->work->evalStack) {
        return 0;
    }
    UiState* work = context->work;
    const std::int32_t start = work->evalDepth;
    // The stack and its height are held here between the field cells, whose values may run other
    // programs on the same stack (they leave its height as they found it) or free it: both are
    // written back before a field cell's value is taken and read again after. A push on a full
    // stack is dropped and a pop of an empty one gives 0, as EvalStackPush and EvalStackPop do.
    std::int32_t* stack = work->evalStack;
    std::int32_t depth = start;
    const auto push = [&](std::int32_t value) {
        if (stack && depth >= 0 && depth < kEvalStackValues) {
            stack[depth++] = value;
        }
    };
    const auto pop = [&]() -> std::int32_t { return stack && depth > 0 ? stack[--depth] : 0; };
    // A field's value is taken once a program: nothing that a field cell reads writes the
    // settings but a feature module's judge, after which the values taken so far are taken again.
    // The judge's own value is kept for the cells right after it alone.
    bool cached = false;
    std::uint16_t cachedField = 0;
    std::int32_t cachedValue = 0;
    struct Taken {
        std::uint16_t field;
        std::int32_t value;
    };
    Taken taken[kTakenFields];
    int takenCount = 0;
    const auto find = [&](std::uint16_t field) -> const Taken* {
        for (int k = 0; k < takenCount; ++k) {
            if (taken[k].field == field) {
                return &taken[k];
            }
        }
        return nullptr;
    };
    for (int i = 0; i < kMaxProgramCells; ++i) {
        const JudgeCell& cell = program[i];
        if (cell.kind == kCellField) {
            auto field = static_cast<std::uint16_t>(cell.value);
            if (!cached || field != cachedField) {
                const bool module = IsModuleJudgeField(field);
                if (const Taken* known = module ? nullptr : find(field)) {
                    cachedValue = known->value;
                } else {
                    bool exists = false;
                    work->evalDepth = depth;
                    cachedValue = FieldCellValue(context, FieldIdOf(field), exists);
                    stack = work->evalStack;
                    depth = work->evalDepth;
                    if (!exists) {
                        work->evalDepth = start;
                        return 0;
                    }
                    if (module) {
                        takenCount = 0;
                    } else if (takenCount < kTakenFields) {
                        taken[takenCount++] = {field, cachedValue};
                    }
                }
                cached = true;
                cachedField = field;
            }
            push(cachedValue);
        } else if (cell.kind == kCellConstant) {
            push(static_cast<std::uint16_t>(cell.value));
        } else if (cell.kind == kCellOperator) {
            if (cell.value == kOpEnd) {
                const std::int32_t result = depth > start ? pop() : 0;
                work->evalDepth = start;
                return result;
            }
            if (cell.value == kOpNot) {
                push(pop() == 0 ? 1 : 0);
            } else if (cell.value >= kOpEqual && cell.value <= kOpLessEqual) {
                if (stack && depth >= 2 && depth <= kEvalStackValues) {
                    // Two pops and a push, with both values on the stack: the answer takes the
                    // left one's place.
                    stack[depth - 2] = ApplyOperator(cell.value, static_cast<std::uint32_t>(stack[depth - 2]),
                                                     static_cast<std::uint32_t>(stack[depth - 1]));
                    --depth;
                    continue;
                }
                auto right = static_cast<std::uint32_t>(pop());
                auto left = static_cast<std::uint32_t>(pop());
                push(ApplyOperator(cell.value, left, right));
            }
        }
    }
    work->evalDepth = start;
    return 0;
}

namespace {

// The operations of a compiled program.
enum : std::uint8_t {
    kReadField,       // the field operand's value into the slot (the program answers 0 without it)
    kPushSlot,        // the slot's value
    kPushConstant,    // the constant operand
    kCompareSlot,     // the slot's value (left) compared by op with the constant operand, joined
                      // by combine (And, Or) with the value on top when it is not 0
    kCompareConstant, // the constant operand (left) compared by op with the slot's value, the same
    kApplyOperator,   // op on the two values on top
    kNegate,          // the Not of the value on top
    kEndProgram,      // the value on top, or 0 for none
};

// The most values a compiled program holds on its own stack.
constexpr std::uint16_t kCompiledDepth = 32;

bool IsComparison(std::int16_t op) {
    return (op >= kOpEqual && op <= kOpNotEqual) || (op >= kOpGreater && op <= kOpLessEqual);
}

bool IsBinaryOperator(std::int16_t op) {
    return IsComparison(op) || op == kOpAnd || op == kOpOr;
}

// The slot of a field among the program's fields, added (with the operation that reads it) at
// its first cell; -1 when the program has as many fields as an evaluation keeps.
int SlotOfField(std::uint16_t field, std::vector<std::uint16_t>& fields, CompiledJudge* out) {
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (fields[k] == field) {
            return static_cast<int>(k);
        }
    }
    if (fields.size() >= static_cast<std::size_t>(kTakenFields)) {
        return -1;
    }
    fields.push_back(field);
    const auto slot = static_cast<std::uint8_t>(fields.size() - 1);
    out->operations.push_back({kReadField, slot, 0, field});
    return slot;
}

// The operations of the program's cells into out (false for a program left to the evaluator);
// the stack's height is followed so that every operator has its operands.
bool CompileCells(const JudgeCell* program, CompiledJudge* out) {
    std::vector<std::uint16_t> fields;
    int depth = 0;
    const auto grow = [&]() {
        ++depth;
        out->depth = std::max<std::uint16_t>(out->depth, static_cast<std::uint16_t>(depth));
        return depth <= kCompiledDepth;
    };
    const auto isField = [&](int i) {
        return program[i].kind == kCellField &&
               !IsModuleJudgeField(static_cast<std::uint16_t>(program[i].value));
    };
    for (int i = 0; i < kMaxProgramCells; ++i) {
        const JudgeCell& cell = program[i];
        const auto value = static_cast<std::uint16_t>(cell.value);
        // A comparison (ending at cell i) that an And or an Or of the next cell joins with the value
        // below it: the join is made by the comparison's operation.
        const auto combine = [&]() {
            if (i + 1 < kMaxProgramCells && depth >= 2 && program[i + 1].kind == kCellOperator &&
                (program[i + 1].value == kOpAnd || program[i + 1].value == kOpOr)) {
                out->operations.back().combine = program[i + 1].value;
                --depth;
                ++i;
            }
        };
        // A field and a constant that the next cell compares: one operation, the field read first.
        // The cell after a value cell is looked at only when that one is a value too, so that no
        // cell past the end cell is read.
        const auto pairWith = [&](std::int16_t nextKind) {
            return i + 2 < kMaxProgramCells && program[i + 1].kind == nextKind &&
                   program[i + 2].kind == kCellOperator && IsComparison(program[i + 2].value);
        };
        if (cell.kind == kCellField && pairWith(kCellConstant)) {
            const int slot = isField(i) ? SlotOfField(value, fields, out) : -1;
            if (slot < 0 || !grow()) {
                return false;
            }
            out->operations.push_back({kCompareSlot, static_cast<std::uint8_t>(slot), program[i + 2].value,
                                       static_cast<std::uint16_t>(program[i + 1].value)});
            i += 2;
            combine();
        } else if (cell.kind == kCellConstant && pairWith(kCellField)) {
            const int slot = isField(i + 1)
                                 ? SlotOfField(static_cast<std::uint16_t>(program[i + 1].value), fields, out)
                                 : -1;
            if (slot < 0 || !grow()) {
                return false;
            }
            out->operations.push_back(
                {kCompareConstant, static_cast<std::uint8_t>(slot), program[i + 2].value, value});
            i += 2;
            combine();
        } else if (cell.kind == kCellField) {
            const int slot = isField(i) ? SlotOfField(value, fields, out) : -1;
            if (slot < 0 || !grow()) {
                return false;
            }
            out->operations.push_back({kPushSlot, static_cast<std::uint8_t>(slot), 0, 0});
        } else if (cell.kind == kCellConstant) {
            if (!grow()) {
                return false;
            }
            out->operations.push_back({kPushConstant, 0, 0, value});
        } else if (cell.kind == kCellOperator && cell.value == kOpEnd) {
            out->operations.push_back({kEndProgram, 0, 0, 0});
            return true;
        } else if (cell.kind == kCellOperator && cell.value == kOpNot && depth >= 1) {
            out->operations.push_back({kNegate, 0, 0, 0});
        } else if (cell.kind == kCellOperator && IsBinaryOperator(cell.value) && depth >= 2) {
            --depth;
            out->operations.push_back({kApplyOperator, 0, cell.value, 0});
        } else {
            return false;
        }
    }
    return false;
}

} // namespace

bool CompileJudge(const JudgeCell* program, CompiledJudge* out) {
    if (!out) {
        return false;
    }
    *out = CompiledJudge{};
    if (!program) {
        return false;
    }
    if (!CompileCells(program, out)) {
        *out = CompiledJudge{};
        return false;
    }
    return true;
}

std::int32_t EvaluateCompiledJudge(const CompiledJudge& judge, const JudgeCell* program,
                                   SettingsContext* context) {
    if (!program || !context || !context->work || !context->work->evalStack) {
        return 0;
    }
    UiState* work = context->work;
    const std::int32_t start = work->evalDepth;
    if (judge.operations.empty() || start < 0 || start > kEvalStackValues - judge.depth) {
        return EvaluateRuleProgram(program, context);
    }
    // The field reads may run other programs on the shared stack above start; this program's
    // values stay on its own stack.
    std::int32_t stack[kCompiledDepth];
    std::int32_t slots[kTakenFields];
    int depth = 0;
    for (const CompiledJudge::Operation& o : judge.operations) {
        switch (o.code) {
        case kReadField: {
            bool exists = false;
            slots[o.slot] = FieldCellValue(context, FieldIdOf(o.operand), exists);
            if (!exists) {
                work->evalDepth = start;
                return 0;
            }
            break;
        }
        case kPushSlot:
            stack[depth++] = slots[o.slot];
            break;
        case kPushConstant:
            stack[depth++] = o.operand;
            break;
        case kCompareSlot:
        case kCompareConstant: {
            const auto field = static_cast<std::uint32_t>(slots[o.slot]);
            const std::int32_t answer = o.code == kCompareSlot ? ApplyOperator(o.op, field, o.operand)
                                                               : ApplyOperator(o.op, o.operand, field);
            if (o.combine != 0) {
                stack[depth - 1] =
                    ApplyOperator(o.combine, static_cast<std::uint32_t>(stack[depth - 1]), answer);
            } else {
                stack[depth++] = answer;
            }
            break;
        }
        case kApplyOperator:
            stack[depth - 2] = ApplyOperator(o.op, static_cast<std::uint32_t>(stack[depth - 2]),
                                             static_cast<std::uint32_t>(stack[depth - 1]));
            --depth;
            break;
        case kNegate:
            stack[depth - 1] = stack[depth - 1] == 0 ? 1 : 0;
            break;
        default:
            // The end: the stack the evaluator would have used is gone when the context's was
            // freed by a read, which answers 0 there.
            work->evalDepth = start;
            return depth > 0 && work->evalStack ? stack[depth - 1] : 0;
        }
    }
    work->evalDepth = start;
    return 0;
}

std::int32_t JudgePreviewPrint(SettingsContext* context, FieldId fieldId) {
    if (fieldId != FieldId::wdmJudgeHookCore00) {
        return 0;
    }
    bool applies = (GetItemValue(context, FieldId::vdmFrontFunc) & 0x100) != 0 &&
                   GetItemValue(context, FieldId::vdmAPIUseFlag) == 0 &&
                   (GetItemValue(context, FieldId::vdmJobBinder) & 1) == 0 &&
                   (GetItemValue(context, FieldId::vdmPreviewPrint) & 0xFF) != 0 &&
                   (GetItemValue(context, FieldId::vdmCompanionViewer) & 0xFF) != 0;
    return applies ? 1 : 0;
}

// --- Nodes.

UiEntry* LookupFieldNode(FieldId fieldId, const SettingsContext* context) {
    const ModelDescHeader* header = HeaderOf(context);
    if (!header || fieldId == kNoField) {
        return nullptr;
    }
    if (UiEntry** slot = HeaderItemSlot(const_cast<ModelDescHeader*>(header), FieldNumber(fieldId))) {
        return *slot;
    }
    for (UiEntry* e = header->entries; e; e = e->next) {
        if (e->itemId == FieldNumber(fieldId)) {
            return e;
        }
    }
    return nullptr;
}

UiEntry* FindUsableFieldNode(FieldId fieldId, SettingsContext* context, int flags) {
    UiEntry* node = LookupFieldNode(fieldId, context);
    if (!node || !flags) {
        return node;
    }
    auto usable = [&](const UiEntry* e) {
        return !((flags & 1) && IsDisabledByRules(e->rules, 0, context)) &&
               !((flags & 2) && IsHiddenByRules(e->rules, 0, context));
    };
    if (usable(node)) {
        return node;
    }
    for (UiEntry* e = HeaderOf(context)->entries; e; e = e->next) {
        if (e->itemId == FieldNumber(fieldId) && e->aliasKey == 0 && usable(e)) {
            return e;
        }
    }
    return nullptr;
}

UiEntry* GetFieldNode(FieldId fieldId, SettingsContext* context) {
    if (fieldId != FieldId::vdmPaperFreeSizeWidth && fieldId != FieldId::vdmPaperFreeSizeLength) {
        return LookupFieldNode(fieldId, context);
    }
    std::uint64_t kept = GetItemValue(context, FieldId::wdmInputFreeSizeType);
    SetItemValue(context, FieldId::wdmInputFreeSizeType, 1);
    UiEntry* node = FindUsableFieldNode(fieldId, context, 1);
    SetItemValue(context, FieldId::wdmInputFreeSizeType, kept);
    return node;
}

UiEntry* GetNodeOfRecord(SettingsContext* context, int rowIndex) {
    if (!context || !context->dictionary || rowIndex < 0 || rowIndex >= context->dictionary->count) {
        return nullptr;
    }
    return GetFieldNode(FieldIdOf(static_cast<std::uint16_t>(context->dictionary->rows[rowIndex].id)),
                        context);
}

UiEntry* FindNodeByKey(std::int16_t key, const SettingsContext* context) {
    const ModelDescHeader* header = HeaderOf(context);
    for (UiEntry* e = header ? header->entries : nullptr; e; e = e->next) {
        if (e->key == key) {
            return e;
        }
    }
    return nullptr;
}

UiEntry* FindNodeByKeyAndAlternative(std::int16_t key, std::int16_t alternative,
                                     const SettingsContext* context) {
    const ModelDescHeader* header = HeaderOf(context);
    for (UiEntry* e = header ? header->entries : nullptr; e; e = e->next) {
        if (e->key == key && (e->aliasKey == alternative || (e->typeWord & kUiIdentity) != 0)) {
            return e;
        }
    }
    return nullptr;
}

UiEntry* FindNode(std::int16_t key, const SettingsContext* context) {
    return FindNodeByKey(key, context);
}

int GetNodeType(FieldId fieldId, SettingsContext* context) {
    const UiEntry* node = GetFieldNode(fieldId, context);
    return node ? (node->typeWord & ~(kUiIdentity | kUiTypeUnknown)) : 0;
}

int GetNodeTypeRaw(FieldId fieldId, SettingsContext* context) {
    const UiEntry* node = GetFieldNode(fieldId, context);
    return node ? node->typeWord : 0;
}

void* GetNodeValues(FieldId fieldId, SettingsContext* context, std::int16_t* defaultIndex) {
    const UiEntry* node = GetFieldNode(fieldId, context);
    if (!node) {
        return nullptr;
    }
    if (defaultIndex && (node->typeWord & 1)) {
        *defaultIndex = node->defaultValue;
    }
    return node->options;
}

int GetNodeValueCount(FieldId fieldId, SettingsContext* context) {
    const UiEntry* node = GetFieldNode(fieldId, context);
    if (!node) {
        return -1;
    }
    if (!(node->typeWord & 3)) {
        return 0;
    }
    return CountListNodes(node->options);
}

std::int32_t GetNodeDefaultValue(FieldId fieldId, SettingsContext* context) {
    const UiEntry* node = GetFieldNode(fieldId, context);
    if (!node || !node->options) {
        return 0;
    }
    switch (node->typeWord & 0xFF) {
    case 1: {
        int index = 0;
        for (auto* o = static_cast<const UiOption*>(node->options); o; o = o->next, ++index) {
            if (index == node->defaultValue) {
                return static_cast<std::uint16_t>(o->value);
            }
        }
        return 0;
    }
    case 4:
        return static_cast<std::int32_t>(static_cast<const BooleanValueRecord*>(node->options)->defaultValue);
    case 8:
        return static_cast<const NumericValueRecord*>(node->options)->defaultValue;
    case 16:
        return static_cast<const StringValueRecord*>(node->options)->defaultValue;
    default:
        return 0;
    }
}

ExclusiveRecord* GetExclusiveOfField(FieldId fieldId, const SettingsContext* context) {
    const UiEntry* node = LookupFieldNode(fieldId, context);
    return node ? node->rules : nullptr;
}

ExclusiveRecord* GetExclusiveOfKey(std::int16_t key, const SettingsContext* context) {
    const ModelDescHeader* header = HeaderOf(context);
    for (ExclusiveRecord* x = header ? header->exclusives : nullptr; x; x = x->next) {
        if (x->key == key) {
            return x;
        }
    }
    return nullptr;
}

ItemRecord* FindNodeOption(const ExclusiveRecord* record, std::uint16_t optionValue) {
    for (auto* item = record ? const_cast<ItemRecord*>(ListOf<ItemRecord>(record->itemList)) : nullptr; item;
         item = item->next) {
        if (static_cast<std::uint16_t>(item->optionValue) == optionValue) {
            return item;
        }
    }
    return nullptr;
}

// --- Rule questions.

namespace {

const JudgeCell* CustomMediaBaseRule(SettingsContext* context, const ExclusiveRecord* record,
                                     FieldId baseField) {
    // The node that the control of the record's item shows.
    const ControlRecord* control = FindControlByEntry(context, nullptr, record->key);
    const UiEntry* node = control ? FindNodeByKey(control->entryId, context) : nullptr;
    if (!node || !(node->typeWord & 3) || !node->options) {
        return nullptr;
    }
    auto x = static_cast<std::uint64_t>(GetItemValue(context, baseField));
    std::uint16_t d = 0;
    for (const SymbolTable* table : {GetSymbolTable1(), GetSymbolTable2()}) {
        for (int i = 0; i < table->count && d == 0; ++i) {
            const SymbolRow& row = table->rows[i];
            if (FieldNumber(row.fieldId) == node->itemId && row.entryId == node->key &&
                row.storedValue == x) {
                d = static_cast<std::uint16_t>(row.value);
            }
        }
    }
    if (d == 0 || !HasOption(node, d)) {
        return nullptr;
    }
    const ItemRecord* item = FindNodeOption(node->rules, d);
    return item ? JudgeOf(item->disabledJudge) : nullptr;
}

} // namespace

int IsDisabledByRules(const ExclusiveRecord* record, std::uint16_t optionValue, SettingsContext* context) {
    if (!record) {
        return 0;
    }
    if (optionValue == 0) {
        return EvaluateRuleProgram(JudgeOf(record->disabledJudge), context) != 0 ? 1 : 0;
    }
    const ItemRecord* item = FindNodeOption(record, optionValue);
    bool customMedia = CustomMediaApplies(context);
    const CustomMediaSlot* slot = customMedia ? FindCustomMediaSlot(optionValue) : nullptr;
    auto dataNum = static_cast<std::uint16_t>(GetItemValue(context, FieldId::wdmCustomMediaDataNum));
    if (item) {
        const JudgeCell* judge = JudgeOf(item->disabledJudge);
        if (customMedia && EvaluateRuleProgram(judge, context) == 0 && slot &&
            !(HasModelFeature(2) && GetItemValue(context, FieldId::vdmLock000InfoBitMedia) != 0)) {
            if (dataNum < static_cast<std::uint16_t>(slot->slot)) {
                return 1;
            }
            if (const JudgeCell* base = CustomMediaBaseRule(context, record, slot->quotaField)) {
                judge = base;
            }
        }
        return EvaluateRuleProgram(judge, context) != 0 ? 1 : 0;
    }
    if (!customMedia || !slot) {
        return 0;
    }
    if (dataNum < static_cast<std::uint16_t>(slot->slot)) {
        return 1;
    }
    return EvaluateRuleProgram(CustomMediaBaseRule(context, record, slot->quotaField), context) != 0 ? 1 : 0;
}

int IsHiddenByRules(const ExclusiveRecord* record, std::uint16_t optionValue, SettingsContext* context) {
    if (!record) {
        return 0;
    }
    if (optionValue == 0) {
        return EvaluateRuleProgram(JudgeOf(record->hiddenJudge), context) != 0 ? 1 : 0;
    }
    const ItemRecord* item = FindNodeOption(record, optionValue);
    return item && EvaluateRuleProgram(JudgeOf(item->hiddenJudge), context) != 0 ? 1 : 0;
}

int RuleTestOrTrue(const ExclusiveRecord* record, std::uint16_t optionValue, SettingsContext* context) {
    if (!record) {
        return 1;
    }
    if (optionValue == 0) {
        return EvaluateRuleProgram(JudgeOf(record->disabledJudge), context);
    }
    const ItemRecord* item = FindNodeOption(record, optionValue);
    return item ? EvaluateRuleProgram(JudgeOf(item->disabledJudge), context) : 1;
}

int IsOptionDisabled(const UiEntry* node, std::uint16_t optionValue, SettingsContext* context) {
    return node ? IsDisabledByRules(node->rules, optionValue, context) : 0;
}

int IsOptionHidden(const UiEntry* node, std::uint16_t optionValue, SettingsContext* context) {
    return node ? IsHiddenByRules(node->rules, optionValue, context) : 0;
}

int IsOptionDisabledByKey(std::int16_t key, std::uint16_t optionValue, SettingsContext* context) {
    const ExclusiveRecord* record = GetExclusiveOfKey(key, context);
    return record ? IsDisabledByRules(record, optionValue, context) : -1;
}

int IsOptionHiddenByKey(std::int16_t key, std::uint16_t optionValue, SettingsContext* context) {
    const ExclusiveRecord* record = GetExclusiveOfKey(key, context);
    return record ? IsHiddenByRules(record, optionValue, context) : -1;
}

int EvalOptionRule(FieldId fieldId, std::uint16_t optionValue, SettingsContext* context) {
    const ExclusiveRecord* record = GetExclusiveOfField(fieldId, context);
    return record ? RuleTestOrTrue(record, optionValue, context) : -1;
}

std::uint16_t FirstAlertMessage(const AlertRecord* first, SettingsContext* context) {
    for (const AlertRecord* alert = first; alert; alert = alert->next) {
        if (EvaluateRuleProgram(JudgeOf(alert->judge), context) != 0) {
            return alert->messageId;
        }
    }
    return 0;
}

std::uint16_t FirstMatchingRule(const UiEntry* node, SettingsContext* context) {
    if (!node || !node->rules) {
        return 0;
    }
    return FirstAlertMessage(ListOf<AlertRecord>(node->rules->alertList), context);
}

namespace {

// The actions of a transact record whose judge held: the page id of an action that ends the run
// into *page (and true), else false.
bool RunTransactActions(const TransactRecord* t, SettingsContext* context, std::int32_t* page) {
    for (const ActionRecord* a = ListOf<ActionRecord>(t->actionList); a; a = a->next) {
        if (a->targetKind == 1) {
            *page = a->target;
            return true;
        }
        if (FieldIdOf(static_cast<std::uint16_t>(a->target)) == FieldId::wdmBuiltInFunc &&
            ContextPolicyOf(context).constraintRules.builtInFuncAsNotice) {
            ForgetComputedValues(context);
            NotifyItemChange(context, static_cast<std::uint16_t>(a->value));
            continue;
        }
        const ActionWriteRecord writes(context);
        SetItemOptionOrText(context, FieldIdOf(static_cast<std::uint16_t>(a->target)),
                            static_cast<std::uint32_t>(a->value));
    }
    return false;
}

} // namespace

std::int32_t RunTransactList(const TransactRecord* first, SettingsContext* context) {
    std::uint64_t previousJudge = 0;
    bool previousHeld = true;
    for (const TransactRecord* t = first; t; t = t->next) {
        bool holds = true;
        if (t->judge) {
            if (t->judge == previousJudge && !previousHeld) {
                holds = false;
            } else {
                holds = EvaluateRuleProgram(JudgeOf(t->judge), context) != 0;
            }
        }
        previousJudge = t->judge;
        previousHeld = holds;
        std::int32_t page = 0;
        if (holds && RunTransactActions(t, context, &page)) {
            return page;
        }
    }
    return 0;
}

std::int32_t RunTransactRecord(const TransactRecord* record, SettingsContext* context,
                               const CompiledJudge* judge) {
    std::int32_t page = 0;
    const auto holds = [&] {
        const JudgeCell* program = JudgeOf(record->judge);
        return (judge ? EvaluateCompiledJudge(*judge, program, context)
                      : EvaluateRuleProgram(program, context)) != 0;
    };
    if (record && (!record->judge || holds())) {
        RunTransactActions(record, context, &page);
    }
    return page;
}

std::int32_t RunItemTransacts(std::int16_t key, SettingsContext* context) {
    const ExclusiveRecord* record = GetExclusiveOfKey(key, context);
    return record ? RunTransactList(ListOf<TransactRecord>(record->transactList), context) : 0;
}

std::int32_t RunNodeTransacts(const UiEntry* node, SettingsContext* context) {
    if (!node || !node->rules) {
        return 0;
    }
    return RunTransactList(ListOf<TransactRecord>(node->rules->transactList), context);
}
