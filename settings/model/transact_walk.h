// The transact walk that follows a change, run only where the change can reach: each context
// keeps the settings image as the last walk left it and which steps are still to run again, and
// a walk runs the steps whose read or written fields changed since (found by comparing the image
// with that copy, so that every way of writing the image is seen), the steps that run at every
// walk, and the steps that an earlier step of the same walk reached. The settings end exactly as
// the walk of every step leaves them.
#pragma once

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/model/field_node_index.h"
#include "names/field_dictionary.h"

#include <cstdint>

#include <vector>

// Runs the walk over the steps of the context's model (GetFieldNodeSteps) with their index.
void RunTransactWalk(SettingsContext* context, const std::vector<FieldNodeStep>& steps,
                     const TransactWalkIndex& index);
// The values of computed fields within one walk that runs only the reached steps: a computed
// field is a question about the settings, so its value holds until the settings are written. The
// value of a computed field as a judge reads it: within such a walk the value kept since the last
// write, else a new one, kept with the rows of the fields that computing it read (an enclosing
// FieldReadRecord takes those rows either way); outside such a walk CallBuiltInFunction. A notice
// or a feature module's judge forgets every kept value (ForgetComputedValues); the write of a rule's
// action forgets those whose computation read a field it wrote (ActionWriteRecord).
std::int32_t ComputedFieldValue(SettingsContext* context, FieldId fieldId);
void ForgetComputedValues(SettingsContext* context);
// The inputs that every paper judgement starts from (ReadPaperInputs), kept and recalled as the
// computed fields' values are, with the rows their reading read: a recall adds those rows to the
// record in force.
struct PaperInputs;
bool RecallPaperInputs(SettingsContext* context, PaperInputs* inputs);
void KeepPaperInputs(SettingsContext* context, const PaperInputs& inputs, const std::uint64_t* reads);

// The rows of the fields read from the context's image while the record lives (FieldAddress marks
// them, kFieldReadWords words; the bit of row kFieldCount stands for reads that cannot be named,
// which any change may concern). When it ends the rows are added to the record it was made within.
class FieldReadRecord {
  public:
    explicit FieldReadRecord(SettingsContext* context);
    ~FieldReadRecord();
    FieldReadRecord(const FieldReadRecord&) = delete;
    FieldReadRecord& operator=(const FieldReadRecord&) = delete;

    const std::uint64_t* Rows() const { return rows_; }

  private:
    SettingsContext* context_;
    std::uint64_t* outer_;
    std::uint64_t rows_[kFieldReadWords] = {};
};
// Adds rows (kFieldReadWords words) to the context's record in force, if any.
void AddFieldReads(SettingsContext* context, const std::uint64_t* rows);

// The write of a rule's action: while the record lives every field that SetFieldValue writes is
// logged (the action's target and the fields that follow it); when it ends the kept computed
// values whose computation read one of them are forgotten (every kept value when the log ran
// over), and the rows are added to the log it was made within.
class ActionWriteRecord {
  public:
    explicit ActionWriteRecord(SettingsContext* context);
    ~ActionWriteRecord();
    ActionWriteRecord(const ActionWriteRecord&) = delete;
    ActionWriteRecord& operator=(const ActionWriteRecord&) = delete;

  private:
    SettingsContext* context_;
    FieldWriteLog* outer_;
    FieldWriteLog log_ = {};
};

// Frees the context's walk state (with the rule evaluator's stack, when the context goes).
void FreeTransactWalkState(SettingsContext* context);
// Tests: true makes every walk of the context run every step, as the walk without an index of
// what the steps read and write (an entry's list that the steps run one record at a time runs
// whole); after false the next walk takes its state anew. 0 when the
// context has no work area or memory is short.
int SetFullTransactWalk(SettingsContext* context, bool full);
