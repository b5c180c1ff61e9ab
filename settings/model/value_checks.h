// The checks of a field value against the model: whether the field's UI entry offers the value
// and whether the rules allow it. A null context answers as a field that does not exist.
#pragma once

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/value_predicates.h"

#include <cstdint>

struct UiEntry;

// Answers of the four field validators.
constexpr int kFieldValueRefused = 0;    // not offered, out of range, or disabled by a rule
constexpr int kFieldValueAllowed = 1;    // allowed (or, for a repairing form, refused and repaired)
constexpr int kFieldNotInVocabulary = 2; // no such field, or its model key is 0
constexpr int kFieldNoEntry = 3;         // no UI entry, or an entry whose type word is TypeUnknown

// Answers of the full value check (CanSetFieldValue of change_propagation.h).
constexpr int kCanSetRefused = 0;
constexpr int kCanSetAllowed = 1;
constexpr int kCanSetDisabled = 4;
constexpr int kCanSetHidden = 5;

// The head shared by the field validators: 2 or 3 when the model does not describe the field
// (kFieldNotInVocabulary, kFieldNoEntry), else 0 with the descriptor and entry filled.
int ValidatorHead(FieldId fieldId, SettingsContext* context, FieldDescriptor** d, UiEntry** entry);

// --- Field validators (field id, value, context): the answers above.
// Whether the model allows the value (the full check with the field's entry); a value that a
// rule only hides is allowed.
int IsFieldValueAllowed(FieldId fieldId, std::uint32_t value, SettingsContext* context);
// Whether the value is among the entry's options or inside its range and not disabled by a rule
// (the plain check without the special cases of single fields).
int IsFieldValueInRange(FieldId fieldId, std::uint32_t value, SettingsContext* context);

// Whether the model offers the value for the field at all: among the entry's options (through the
// field's value map) or inside its range, 0 or 1 for a Boolean entry. The rules are not asked, so
// the answer does not depend on other settings (which may not be loaded yet). Answers as the
// field validators: 1, 0, or 2 and 3 when the model does not describe the field.
int IsFieldValueOffered(FieldId fieldId, std::uint32_t value, SettingsContext* context);
// 0 for every value when the model does not describe dmPaperSize; else whether the rules allow
// the paper size (as the member validators below).
int IsPaperSizeInModel(std::int16_t value, SettingsContext* context);

// --- The plain value checks of an entry, without the special cases of single fields that the
// change checks add (CanSetFieldValue, CheckFieldValueRange of change_propagation.h).

// The value against the entry (null: no entry): Boolean 0 or 1; Numeric inside the range; the
// pick types (PickOne, PickMany, PickPage, PickSlot) through the field's value map and the option
// list, then 4 when a rule disables the option, 5 when a rule hides it; any other type, and no
// entry, 1. Without the special cases of single fields (function switches and their detail
// fields, N-up, colour-matching pass-through values).
int CanSetFieldValueCore(SettingsContext* context, FieldDescriptor* d, FieldId fieldId, std::uint32_t value,
                         UiEntry* entry);
// The plain check with the field's entry: as CanSetFieldValueCore, except that a hide rule does
// not refuse and a disabled option answers 0; 1 or 0.
int CheckFieldValueRangeCore(SettingsContext* context, FieldDescriptor* d, FieldId fieldId,
                             std::uint32_t value);
