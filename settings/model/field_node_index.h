// The index of a compiled model's transact walk: the dictionary's fields whose UI entries carry
// transact rules, in dictionary order, built once per model; and what each step of the walk reads
// and writes, so that a walk can run only the steps that a change can reach.
#pragma once

#include "settings/core/context.h"
#include "settings/model/model_desc.h"
#include "settings/model/rule_eval.h"

#include <cstdint>
#include <vector>

// One step of the walk: a field and its entry, or a null entry for a field whose entry is found
// with the current settings at every run of the step (GetFieldNode of the free sizes 340 and 341,
// which also touches vdmInputFreeSizeType). A step with a record runs that record of the entry's
// transact list alone (RunTransactRecord): the list of an entry whose records are each a pure
// judge and plain writes is one step per record, in list order, so that a walk runs again only the
// records that a change reaches; running them in order is running the list.
struct FieldNodeStep {
    std::uint16_t field;
    const UiEntry* node;
    const TransactRecord* record = nullptr;
};

// What the steps of the walk read and write. A step that is not "always run" is a pure function
// of the values of the fields it reads (their image bytes, and the values of the computed fields
// it tests) that writes constants into the fields it writes, so that running it again changes
// nothing while none of those changed. The option of a field that maps through other settings
// is read from those settings as well, which are among the step's reads. The
// fields read or written by any step are the tracked fields, numbered 0..fields.size()-1.
struct TransactWalkIndex {
    // Per step: 1 when the step runs at every walk (it reads a feature module's judge hook,
    // writes a text from the resources, or its list could not be read to the end). The entry of a
    // free-size step is chosen by the disabled judges of the field's entries, whose reads are
    // among the step's reads.
    std::vector<std::uint8_t> always;
    // Per step: 1 when one of its actions is on the built-in function field. Under rules that make
    // such an action a change notice (ConstraintRules::builtInFuncAsNotice) the step runs at every
    // walk and is opaque; elsewhere the action stores its value like any other.
    std::vector<std::uint8_t> notice;
    // Per step: 1 when what the step changes is not known from its write set (a notice, a
    // feature module's judge hook or a damaged list may change anything), so that the image is
    // compared after it runs.
    std::vector<std::uint8_t> opaque;
    // Per step: the tracked fields it writes, steps [writeStart[i], writeStart[i + 1]).
    std::vector<std::uint32_t> writeStart;
    std::vector<std::uint32_t> writes;
    // The tracked fields' ids, and per tracked field the steps that read or write it, ascending:
    // [fieldStepStart[f], fieldStepStart[f + 1]).
    std::vector<std::uint16_t> fields;
    std::vector<std::uint32_t> fieldStepStart;
    std::vector<std::uint32_t> fieldSteps;
    // Per entry k of fieldSteps: the comparisons of the field's option with a constant that are
    // all the step does with the field, as list fieldStepConsts[k] of the comparison lists
    // ([constListStart[l], constListStart[l + 1]) of stepConsts, each one a StepCompare word; a
    // field's steps that make the same comparisons share one list); an empty list when the step
    // reads or writes the field otherwise, so that any change concerns it. A change after which
    // every one of those comparisons answers as before leaves the step's judges as they were.
    std::vector<std::uint32_t> fieldStepConsts;
    std::vector<std::uint32_t> constListStart;
    std::vector<std::uint32_t> stepConsts;
    // The tracked fields that some step writes (their change states are compared at a walk).
    std::vector<std::uint32_t> writtenFields;
    // The computed fields with a read list that some step tests, as tracked fields: a step that
    // tests one reads its value, which a walk computes again only when one of the computed fields'
    // inputs changed, and the steps that test it run again only when the value is another.
    // computedFields[c] is the tracked field of computed slot c; per step its computed slots,
    // [stepComputedStart[i], stepComputedStart[i + 1]).
    std::vector<std::uint32_t> computedFields;
    std::vector<std::uint32_t> stepComputedStart;
    std::vector<std::uint32_t> stepComputed;
    // Per computed slot: 1 for a computed field without a read list (the page-size check of the
    // resolution), whose value is asked again at every walk and after every step that ran.
    std::vector<std::uint8_t> computedAfterEveryWrite;
    // Per tracked field: 1 when it is an input of the computed fields (the cached readers' fields
    // and the fields their functions read besides).
    std::vector<std::uint8_t> feedsComputed;
    // Per step: the judge of a step that runs one record, compiled (CompileJudge; no operations
    // for the other steps and for a judge left to the evaluator).
    std::vector<CompiledJudge> judges;
};

// A comparison of a field's option with a constant in one word of TransactWalkIndex::stepConsts:
// the constant in the low 16 bits, the operator (kOpEqual-kOpLessEqual) above it, and a bit for a
// comparison that has the constant on its left.
struct StepCompare {
    static std::uint32_t Pack(std::uint16_t constant, std::int16_t op, bool constantLeft) {
        return std::uint32_t{constant} | (static_cast<std::uint32_t>(op) & 0xFF) << 16 |
               (constantLeft ? std::uint32_t{1} << 24 : 0);
    }
    // The comparison's answer for the field's option (as the judge's operator takes it).
    static bool Holds(std::uint32_t word, std::uint32_t option) {
        const std::uint32_t constant = word & 0xFFFF;
        const bool constantLeft = (word >> 24) != 0;
        const std::uint32_t left = constantLeft ? constant : option;
        const std::uint32_t right = constantLeft ? option : constant;
        switch (static_cast<std::int16_t>((word >> 16) & 0xFF)) {
        case kOpEqual:
            return left == right;
        case kOpNotEqual:
            return left != right;
        case kOpGreater:
            return left > right;
        case kOpLess:
            return left < right;
        case kOpGreaterEqual:
            return left >= right;
        case kOpLessEqual:
            return left <= right;
        default:
            return true;
        }
    }
};

// The steps of the walk over the standard dictionary for the context's model: every row whose
// entry has transact rules (one step per record where the list allows), in row order, and the rows
// whose entry depends on the settings. Built
// at the first ask and kept with the model until FreeFieldNodeIndexes. Null when the context has
// no model or memory is short.
const std::vector<FieldNodeStep>* GetFieldNodeSteps(SettingsContext* context);
// The read and write sets of the same steps (index i of both), built at their own first ask and
// kept with the steps; null when the steps are null or memory is short.
const TransactWalkIndex* GetTransactWalkIndex(SettingsContext* context);
// Frees the index of every model; called with FreeModelList at process detach.
void FreeFieldNodeIndexes();
