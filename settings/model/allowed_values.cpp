// The allowed values of the driver API's PJL variables: lock rules, the trial of a value with
// the settings put back afterwards, and the lists of values and of their names.
#include "settings/model/allowed_values.h"

#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/setting_locks.h"
#include "settings/core/settings_snapshot.h"
#include "settings/core/static_tables.h"
#include "settings/model/change_propagation.h"
#include "settings/model/resolution_limit.h"
#include "settings/model/cond_chains.h"
#include "settings/model/public_members.h"
#include "names/field_dictionary.h"

#include <cstring>
#include <iterator>

namespace {

// The last field of the devmode (the work bytes end at 722): only these keys are set by a trial.
constexpr std::uint64_t kLastDevmodeField = 722;
// The model feature that turns the setting locks on.
constexpr std::uint16_t kLockFeature = 2;
// Fields a trial remembers to check afterwards.
constexpr int kMaxTrialPairs = 20;

// Each row gives three fields and leaves reserved to be zero-initialised, which keeps the
// four-number layout. LockedValue scans from the top and stops at the first rule that yields a
// row, so order would matter if two rules shared a key; at present none do.
constexpr LockRule kLockRules[] = {
    {FieldId::dmDefaultSource, FieldId::vdmLock000InfoBitTray, FieldId::wdmLock001Info},
    {FieldId::vdmMediaType, FieldId::vdmLock000InfoBitMedia, FieldId::wdmLock002Info},
    {FieldId::vdmNUPPOSTKind, FieldId::vdmLock000InfoBitNupKind, FieldId::wdmLock003Info},
    {kNoField, FieldId::vdmLock000InfoBitNupKindAll, FieldId::wdmLock004Info}, // no variable
    {FieldId::vdmFuncSelectDuplex, FieldId::vdmLock000InfoBitDuplex, FieldId::wdmLock005Info},
    {FieldId::vdmLockPrnMethod, FieldId::vdmLock000InfoBitPrintType, FieldId::wdmLock006Info},
    {FieldId::vdmLockDstResolutionBoth, FieldId::vdmLock000InfoBitResolution, FieldId::wdmLock007Info},
    {FieldId::dmColor, FieldId::vdmLock001InfoBitColor, FieldId::wdmLock008Info},
};
// GetLockRules hands out a bare pointer, so readers depend on GetLockRuleCount for the bound.
// Adding or removing a rule means changing this number too.
static_assert(std::size(kLockRules) == 8);

// Table values are 64-bit while settings are compared as 32-bit numbers. Both sides of a
// comparison have to be cut the same way, or equal settings could look different.
std::uint32_t Low32(std::uint64_t value) {
    return static_cast<std::uint32_t>(value);
}

// The variable's value list; null when it has none (a number variable's word holds a range).
const PjlValueList* ValueListOf(const PjlVariable* variable) {
    // The flag is tested before the pointer is followed, since without it the word is not a list
    // address. An empty list is reported as null, so callers can rely on at least one row.
    if (!variable || !(variable->flags & kPjlHasValueList) || !variable->values ||
        !variable->values->values || variable->values->count == 0) {
        return nullptr;
    }
    return variable->values;
}

// The fields a trial set, with their values, to be checked after the recomputation.
struct TrialPairs {
    // The two arrays run in parallel: fields[i] was set to values[i]. They start uninitialised,
    // and only the first count entries may be read.
    std::uint16_t fields[kMaxTrialPairs];
    std::uint32_t values[kMaxTrialPairs];
    int count = 0;
};

void TrialSet(SettingsContext* context, TrialPairs& pairs, std::uint16_t field, std::uint64_t value) {
    SetItemValue(context, FieldIdOf(field), value);
    if (pairs.count < kMaxTrialPairs) {
        pairs.fields[pairs.count] = field;
        pairs.values[pairs.count] = Low32(value);
        ++pairs.count;
    }
}

void TrialSetTerms(SettingsContext* context, TrialPairs& pairs, const CondTerm* terms) {
    // Terms are applied in chain order, and a later term for the same field overwrites an earlier
    // one in the settings, though both pairs stay remembered.
    for (const CondTerm* term = terms; term; term = term->next) {
        TrialSet(context, pairs, static_cast<std::uint16_t>(term->field), term->value);
    }
}

// Sets the value with its companion settings, recomputes, and answers 1 when every field set
// kept its value. The settings are put back whatever the answer; 0 when they cannot be saved.
int TryValue(SettingsContext* context, const PjlVariable* variable, const PjlValue* value) {
    // Must be created before the first TrialSet, since it holds the state to go back to. As a
    // scope object it covers each return below, including the early one on a mismatch.
    const SettingsSnapshotScope scope(context);
    if (!scope.Kept()) {
        return 0;
    }
    TrialPairs pairs;
    // A default row has no value of its own to set, so only the companion terms are tried for it.
    // The same holds for variables whose id is above 722.
    if (!(value->flags & kPjlDefaultRow) && variable->id != 0 && variable->id <= kLastDevmodeField) {
        TrialSet(context, pairs, static_cast<std::uint16_t>(variable->id), value->value);
    }
    TrialSetTerms(context, pairs, variable->terms);
    TrialSetTerms(context, pairs, value->terms);
    // Runs after all fields are set and before any is read back: a value is refused precisely
    // because this recomputation, or a later set, moved one of them.
    SettingsRecompute(context);
    for (int i = pairs.count - 1; i >= 0; --i) {
        // Each remembered pair is compared with the final state. If a variable term sets a field
        // to 1 and a value term sets it to 2, the field cannot match both and the value is
        // refused. The backward order does not affect the answer.
        if (Low32(GetItemValue(context, FieldIdOf(pairs.fields[i]))) != pairs.values[i]) {
            return 0;
        }
    }
    return 1;
}

// The row of the list that a lock rule of the key pins, or null when no rule applies.
const PjlValue* LockedValue(SettingsContext* context, std::uint16_t key, const PjlValueList* list) {
    if (!HasModelFeature(kLockFeature)) {
        return nullptr;
    }
    for (const LockRule& rule : kLockRules) {
        if (FieldNumber(rule.key) != key || !IsLockBitOn(context, rule.lockBitField)) {
            continue;
        }
        const std::uint32_t locked = Low32(GetItemValue(context, rule.lockedValueField));
        for (std::uint64_t i = 0; i < list->count; ++i) {
            // A locked value that is missing from the list pins nothing: the scan ends with null
            // and CollectItemValues filters the rows in the usual way.
            if (Low32(list->values[i].value) == locked) {
                return &list->values[i];
            }
        }
    }
    return nullptr;
}

} // namespace

const LockRule* GetLockRules() {
    return kLockRules;
}

int GetLockRuleCount() {
    return static_cast<int>(std::size(kLockRules));
}

int SettingsRecompute(SettingsContext* context) {
    // The answer is 0 here as well as after a full run, so it tells the caller nothing about
    // whether anything was recomputed.
    if (!context || !context->image) {
        return 0;
    }
    const auto quality = static_cast<std::uint16_t>(PrintQualityForPageSize(context));
    // A quality of 0 means there is none to impose, and the current dmPrintQuality stays.
    if (quality != 0) {
        SetItemValue(context, FieldId::dmPrintQuality, quality);
    }
    SettingsImage* image = context->image;
    // Adds the print quality bit to the members already marked, without clearing the others. It is
    // set even when the quality was left alone above.
    WriteMember32(image, kMemberFields, ReadMember32(image, kMemberFields) | DM_PRINTQUALITY);
    RecalcResolution(image, context);
    // Applies the paper size already in force once more, so that what depends on it is worked out
    // again; the output paper follows in the same way. Both come after the resolution step, and
    // the field nodes are refreshed once the image has been updated.
    ApplyPaperSize(static_cast<std::int16_t>(GetItemValue(context, FieldId::dmPaperSize)),
                   FieldId::dmPaperSize, context, image);
    ApplyOutputPaperSize(static_cast<std::int32_t>(GetItemValue(context, FieldId::vdmOutPaperSize)),
                         FieldId::vdmOutPaperSize, context, image);
    RefreshAllFieldNodes(context);
    return 0;
}

const PjlVariable* FindPjlVariable(SettingsContext* context, std::uint16_t key, std::uint64_t access) {
    const PjlVariableTable* table = GetPjlVariables(context);
    if (!context || key == 0 || !table || !table->rows) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < table->count; ++i) {
        const PjlVariable* variable = &table->rows[i];
        if (variable->id == 0 || variable->id != key) {
            continue;
        }
        // The first row with the key decides. If its access or its condition fails, the search
        // ends with null and does not try a later row with the same key.
        if (!(variable->access & access)) {
            return nullptr;
        }
        if ((variable->access & kPjlOptionKey) && !CondChainEvalMapped(context, variable->condition)) {
            return nullptr;
        }
        return variable;
    }
    return nullptr;
}

int IsPjlValueAllowed(SettingsContext* context, const PjlVariable* variable, const PjlValue* value) {
    if (!context || !variable || !value) {
        return 0;
    }
    // The flag chooses one test or the other: a trial variable's values are judged by TryValue
    // alone, and their own condition chain is not evaluated here.
    const int allowed = (variable->flags & kPjlTrialValues) ? TryValue(context, variable, value)
                                                            : CondChainEval(context, value->condition);
    return allowed && IsNupValueAllowedUnderLock(context, variable, value) ? 1 : 0;
}

int IsNupValueAllowedUnderLock(SettingsContext* context, const PjlVariable* variable, const PjlValue* value) {
    // Null arguments answer 1, the opposite of IsPjlValueAllowed: this check only ever takes
    // permission away, and without data it has nothing to object to.
    if (!context || !variable || !value) {
        return 1;
    }
    if (!HasModelFeature(kLockFeature) || !IsAnyLockBitSet(context) || !IsNupKindLocked(context) ||
        variable->id != FieldNumber(FieldId::vdmNUPType)) {
        return 1;
    }
    // Stands before the all-kinds test, so the value 0 is refused under the lock even when every
    // kind is locked.
    if (Low32(value->value) == 0) {
        return 0;
    }
    if (IsNupKindAllLocked(context) || !value->terms) {
        return 1;
    }
    // Only the first companion term is compared, so the N-up kind has to come first in a value's
    // chain. With 3 locked, a value whose first term holds 3 passes and one holding 1 does not.
    return Low32(GetItemValue(context, FieldId::wdmLock003Info)) == value->terms->value ? 1 : 0;
}

int CollectItemValues(SettingsContext* context, std::uint16_t key, std::uint64_t access, int applyLockRules,
                      const PjlValue*** rows, std::uint32_t* count) {
    if (!rows || !count) {
        return 0;
    }
    *rows = nullptr;
    *count = 0;
    const PjlVariable* variable = FindPjlVariable(context, key, access);
    const PjlValueList* list = ValueListOf(variable);
    if (!list) {
        return 0;
    }
    // Room for every row of the list.
    if (list->count > 0xFFFFFFFFu / sizeof(const PjlValue*)) {
        // With 8-byte pointers the limit is 536870911 rows. One more would need 4294967296 bytes,
        // which becomes 0 in the 32-bit size passed to AllocZeroed.
        return -1;
    }
    auto* found = static_cast<const PjlValue**>(
        AllocZeroed(static_cast<std::uint32_t>(list->count * sizeof(const PjlValue*))));
    if (!found) {
        return -1;
    }
    std::uint32_t n = 0;
    const PjlValue* locked = applyLockRules ? LockedValue(context, key, list) : nullptr;
    if (locked) {
        // The pinned row is listed as it is, without IsPjlValueAllowed: a lock overrides both the
        // conditions and the trial.
        found[n++] = locked;
    } else {
        for (std::uint64_t i = 0; i < list->count; ++i) {
            // For a trial variable, each row saves, recomputes and restores the whole settings, so
            // the cost grows with the length of the list. Every row is tried from the same
            // starting state.
            if (IsPjlValueAllowed(context, variable, &list->values[i])) {
                found[n++] = &list->values[i];
            }
        }
    }
    // The block is released here so that callers never hold an empty one: a count of 0 means a
    // null rows pointer and nothing to free.
    if (n == 0) {
        FreeGlobal(found);
        return 0;
    }
    *rows = found;
    *count = n;
    return 0;
}

// Meant to be called twice, first for the count and then with a buffer. If three values are
// allowed and capacity is 2, *count becomes 3, nothing is written and the answer is 1. An empty
// list answers 0, as a complete copy does, so the count has to be looked at too. Unlike
// ItemListOptionNames, it applies the lock rules and finds job variables only.
int ItemListValues(SettingsContext* context, std::uint16_t key, std::uint32_t capacity, std::uint32_t* buffer,
                   std::uint32_t* count) {
    const PjlValue** rows = nullptr;
    std::uint32_t n = 0;
    if (count) {
        *count = 0;
    }
    if (CollectItemValues(context, key, kPjlJobKey, 1, &rows, &n) < 0) {
        return -1;
    }
    if (n == 0) {
        return 0;
    }
    if (count) {
        *count = n;
    }
    int answer = 1;
    if (buffer && capacity >= n) {
        for (std::uint32_t i = 0; i < n; ++i) {
            buffer[i] = Low32(rows[i]->value);
        }
        answer = 0;
    }
    FreeGlobal(rows);
    return answer;
}

int ItemListOptionNames(SettingsContext* context, std::uint16_t key, std::uint32_t capacity, char* buffer,
                        std::uint32_t* size) {
    const PjlValue** rows = nullptr;
    std::uint32_t n = 0;
    if (size) {
        *size = 0;
    }
    if (CollectItemValues(context, key, kPjlJobKey | kPjlOptionKey, 0, &rows, &n) < 0) {
        return -1;
    }
    if (n == 0) {
        return 0;
    }
    // Each name with its NUL, and the closing NUL.
    std::uint64_t needed = 1;
    for (std::uint32_t i = 0; i < n; ++i) {
        // The names "A4" and "Letter" need 1 + 3 + 7 = 11 bytes. The sum is kept in 64 bits so
        // that the test below can catch a total that does not fit the 32-bit size.
        needed += (rows[i]->text ? std::strlen(rows[i]->text) : 0) + 1;
    }
    if (needed > 0xFFFFFFFFu) {
        FreeGlobal(rows);
        return -1;
    }
    if (size) {
        *size = static_cast<std::uint32_t>(needed);
    }
    int answer = 1;
    if (buffer && capacity >= needed) {
        char* out = buffer;
        for (std::uint32_t i = 0; i < n; ++i) {
            // Must measure a row just as the sizing loop did, a missing text counting as length 0,
            // or the copy would not match the size checked against capacity.
            const std::size_t length = rows[i]->text ? std::strlen(rows[i]->text) : 0;
            // The fallback literal is there because memcpy must not be given a null source, even
            // for zero bytes.
            std::memcpy(out, rows[i]->text ? rows[i]->text : "", length);
            out[length] = '\0';
            out += length + 1;
        }
        *out = '\0';
        answer = 0;
    }
    FreeGlobal(rows);
    return answer;
}

namespace {
// A variable lists a handful of values; a count beyond any list is treated as no memory.
constexpr std::uint32_t kMaxSortListValues = 4096;
} // namespace

int HasSortTypeOptions(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    std::uint32_t count = 0;
    // With no buffer the call only counts, and answers 1 when there are values; that is why just a
    // negative answer or a zero count ends the check.
    if (ItemListValues(context, FieldNumber(FieldId::vdmSortType), 0, nullptr, &count) < 0 || count == 0) {
        return 0;
    }
    // A variable lists a handful of values; a count beyond any list is treated as no memory.
    if (count > kMaxSortListValues) {
        return 0;
    }
    auto* values =
        static_cast<std::uint32_t*>(AllocZeroed(static_cast<std::uint32_t>(count * sizeof(std::uint32_t))));
    if (!values) {
        return 0;
    }
    // The second call resets and rewrites count, so the size of the block has to be kept
    // separately to check the new count against it.
    const std::uint32_t capacity = count;
    int answer = 0;
    if (ItemListValues(context, FieldNumber(FieldId::vdmSortType), capacity, values, &count) == 0 &&
        count != 0 && count <= capacity) {
        // The list {0} answers 0, while {1} and {0, 1} answer 1. values[0] may be read because the
        // test above has ruled out an empty or partial copy.
        answer = count == 1 && values[0] == 0 ? 0 : 1;
    }
    FreeGlobal(values);
    return answer;
}
