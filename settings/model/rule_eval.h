// UI nodes of the compiled model and the rule evaluator: a field's node, its type, options and
// default; whether the rules disable or hide an item or option; alerts; Transact lists.
//
// The model read here is the context's compiled model with its references turned into
// addresses: a rule reference (a 64-bit word of a rule record) holds the address of a Judge
// program or of the first record of a list, 0 for none.
#pragma once

#include "settings/core/context.h"
#include "settings/model/model_desc.h"
#include "settings/model/public/rules.h"
#include "names/field_dictionary.h"

#include <cstdint>
#include <vector>

// --- Evaluation stack: 256 signed 32-bit values in the context's work area.

constexpr int kEvalStackValues = 256;
// 0, or -1 when the storage cannot be allocated.
int AllocEvalStack(SettingsContext* context);
void FreeEvalStack(SettingsContext* context);
// Push and pop; a push on a full stack is dropped and a pop of an empty one gives 0.
void EvalStackPush(SettingsContext* context, std::int32_t value);
std::int32_t EvalStackPop(SettingsContext* context);

// --- Node lookups (a context without a model answers as for a field without a node).

// The field's entry: its item slot for ids 1-1543 and 10001-10434 (null when empty), else the
// first entry of the list with that item id; null for id 0.
UiEntry* LookupFieldNode(FieldId fieldId, const SettingsContext* context);
// The field's node when usable (flags 1: not disabled, 2: not hidden); else the first entry of
// the list with the same item id and alias key 0 that is; null when none.
UiEntry* FindUsableFieldNode(FieldId fieldId, SettingsContext* context, int flags);
UiEntry* GetNodeOfRecord(SettingsContext* context, int rowIndex);
// The first entry whose key is the given one.
UiEntry* FindNodeByKey(std::int16_t key, const SettingsContext* context);
UiEntry* FindNode(std::int16_t key, const SettingsContext* context);
// The first entry whose key is the given one and whose alternative (alias key) is the given one,
// or whose type word marks it as an entry for every alternative (kUiIdentity).
UiEntry* FindNodeByKeyAndAlternative(std::int16_t key, std::int16_t alternative,
                                     const SettingsContext* context);
// The node's type without the Identity and TypeUnknown flags / with them; 0 without a node.
int GetNodeType(FieldId fieldId, SettingsContext* context);
int GetNodeTypeRaw(FieldId fieldId, SettingsContext* context);
// The node's option list or value record (null when none); *defaultIndex receives the default
// index of a single-choice node and is left alone otherwise.
void* GetNodeValues(FieldId fieldId, SettingsContext* context, std::int16_t* defaultIndex);
// -1 without a node; 0 for Boolean, Numeric and String nodes; else the number of options.
int GetNodeValueCount(FieldId fieldId, SettingsContext* context);
ExclusiveRecord* GetExclusiveOfField(FieldId fieldId, const SettingsContext* context);
ExclusiveRecord* GetExclusiveOfKey(std::int16_t key, const SettingsContext* context);

// --- Rule questions (option value 0 asks about the item as a whole).

// -1 when the key has no ExclusiveRecord.
int IsOptionDisabledByKey(std::int16_t key, std::uint16_t optionValue, SettingsContext* context);
int IsOptionHiddenByKey(std::int16_t key, std::uint16_t optionValue, SettingsContext* context);
// RuleTestOrTrue of the field's ExclusiveRecord; -1 when none.
int EvalOptionRule(FieldId fieldId, std::uint16_t optionValue, SettingsContext* context);
// 1 disabled, 0 not (custom media slots included).
int IsDisabledByRules(const ExclusiveRecord* record, std::uint16_t optionValue, SettingsContext* context);
int IsHiddenByRules(const ExclusiveRecord* record, std::uint16_t optionValue, SettingsContext* context);
// 1 without a record or (for an option) without an ItemRecord; else the disabled Judge's value.
int RuleTestOrTrue(const ExclusiveRecord* record, std::uint16_t optionValue, SettingsContext* context);
// The message id of the first AlertRecord whose Judge holds; 0 when none.
std::uint16_t FirstAlertMessage(const AlertRecord* first, SettingsContext* context);
// FirstMatchingRule (the node's first alert that holds): settings/model/public/rules.h.
// A Judge program turned into a short list of operations for a program that runs again and again
// (a transact walk's step): each field is read once, at its first cell, into a slot; a field
// compared with a constant is one operation; the values stay on a stack of the evaluation's own
// whose room was checked when the program was compiled. Its answer is EvaluateRuleProgram's.
struct CompiledJudge {
    struct Operation {
        std::uint8_t code;
        std::uint8_t slot;
        std::int16_t op;
        std::uint16_t operand;
        std::int16_t combine = 0;
    };
    // Empty when the program is left to EvaluateRuleProgram.
    std::vector<Operation> operations;
    // The most values the program holds on the stack at once.
    std::uint16_t depth = 0;
};
// Compiles the program into *out: false (and *out empty) for a null program and for one that only
// EvaluateRuleProgram runs as it should: a cell of another kind or operator, a feature module's
// judge hook (which may write the settings), more distinct fields than an evaluation keeps, a
// stack deeper than the evaluation's own, an operator without its operands, no end cell within
// the cell limit. Throws std::bad_alloc when memory is short.
bool CompileJudge(const JudgeCell* program, CompiledJudge* out);
// The value of a compiled program (EvaluateRuleProgram of program when judge holds none, or when
// the shared stack has no room left for it).
std::int32_t EvaluateCompiledJudge(const CompiledJudge& judge, const JudgeCell* program,
                                   SettingsContext* context);
// One record of a Transact list as RunTransactList runs it: its actions when its judge holds;
// the page id of an action that ends the run, else 0. judge, when given, is the record's judge
// compiled (CompileJudge).
std::int32_t RunTransactRecord(const TransactRecord* record, SettingsContext* context,
                               const CompiledJudge* judge = nullptr);
// RunTransactList (public/rules.h) of the Transact list of the item with the key.
std::int32_t RunItemTransacts(std::int16_t key, SettingsContext* context);
// The value of a Judge program; 0 for a null program, or when it names a field that does not
// exist (the stack is then put back to its height).
std::int32_t EvaluateRuleProgram(const JudgeCell* program, SettingsContext* context);
