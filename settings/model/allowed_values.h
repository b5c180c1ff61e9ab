// The values of a PJL variable of the driver API that the settings allow now, as numbers or as
// names; the trial of a value, which recomputes the settings that follow from paper and
// resolution and puts the settings back afterwards; and the lock rules of the lists.
#pragma once

#include "settings/core/context.h"
#include "settings/core/pjl_tables.h"
#include "settings/model/public/pjl_support.h"
#include "settings/model/public/rules.h"

#include <cstdint>

// A lock rule of the allowed-value lists: while the lock-bit field is on, the variable of the key
// lists only the value held in the locked-value field.
struct LockRule {
    FieldId key;              // the variable's key (its field id); kNoField for none
    FieldId lockBitField;     // vdmLock000InfoBit... / vdmLock001InfoBit...
    FieldId lockedValueField; // wdmLock00nInfo
    std::uint16_t reserved;   // 0: the row is four 16-bit numbers, as the sheets read it
};

// The first variable whose key (its field id) is the non-zero key, when its access mask shares a
// bit with access and, for a variable of access kPjlOptionKey, its condition chain holds
// (CondChainEvalMapped). Null otherwise, for key 0 and for a null context. The answer is a row of
// the static table.
const PjlVariable* FindPjlVariable(SettingsContext* context, std::uint16_t key, std::uint64_t access);

// 1 when the value of the variable is allowed now, else 0 (also for a null argument). A variable
// of kPjlTrialValues tries the value: it sets the variable's field (unless the value is the
// default row or the key lies beyond the devmode fields) and the companion settings of the
// variable and of the value, recomputes (SettingsRecompute) and allows the value when every field
// it set kept its value; the whole settings state is put back afterwards (image, rows' change
// states, modified word, change flags), and a value that cannot be tried (no memory for the
// copy) is not allowed. Other variables allow a value whose condition chain holds. An allowed
// value must also pass IsNupValueAllowedUnderLock.
int IsPjlValueAllowed(SettingsContext* context, const PjlVariable* variable, const PjlValue* value);
// 0 when the N-up kind lock forbids the value of the N-up variable (vdmNUPType): with the lock on,
// the value 0 is refused, and unless every N-up kind is locked, a value whose first companion
// setting is not the locked N-up kind (wdmLock003Info). 1 in every other case.
int IsNupValueAllowedUnderLock(SettingsContext* context, const PjlVariable* variable, const PjlValue* value);

// Collects the allowed value rows of the variable of the key (found with access) into a new
// block of *count rows that the caller frees with FreeGlobal (null when there is none). With
// applyLockRules, a lock rule of the key whose lock is on and whose locked value is a value of
// the list makes that value the only one. Answers 0, or -1 with nothing allocated when memory is
// short; a missing variable or value list collects nothing.
int CollectItemValues(SettingsContext* context, std::uint16_t key, std::uint64_t access, int applyLockRules,
                      const PjlValue*** rows, std::uint32_t* count);

// The names of the allowed values of the job or option variable of the key, as a double-NUL list
// (each name followed by a NUL, then one more NUL); no lock rule applies. *size (when given)
// receives the bytes the list needs, 0 when there is no allowed value. Answers 0 when there is
// none or when the list was written into buffer of capacity bytes; 1 when buffer is null or too
// small (nothing is written into it); -1 when memory is short.
int ItemListOptionNames(SettingsContext* context, std::uint16_t key, std::uint32_t capacity, char* buffer,
                        std::uint32_t* size);

// 1 when the allowed values of vdmSortType (119) are not empty and not exactly the single value
// 0 (the model offers collation); 0 otherwise, also when memory is short.
int HasSortTypeOptions(SettingsContext* context);
