// The settings by field: find a field of a context, read and write it by descriptor or by id.
// A public header of its layer: the libraries and the host may include it.
#pragma once

#include "names/field_dictionary.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

struct SettingsContext;
struct FieldDescriptor;

// The field id of a number (a stored 16-bit id, or a step of a walk over the id ranges).
// Nothing is checked: FindField answers null for a number that is no field id.
constexpr FieldId FieldIdOf(unsigned number) {
    return static_cast<FieldId>(number);
}
// The number of a field id: what records store, what is printed, and what walks and indexes use.
constexpr std::uint16_t FieldNumber(FieldId id) {
    return static_cast<std::uint16_t>(id);
}
// The id n places after a field id, for fields kept in runs of consecutive ids.
constexpr FieldId FieldIdAfter(FieldId id, unsigned n) {
    return FieldIdOf(FieldNumber(id) + n);
}
// The id that no row holds: "no field" in tables, records and arguments.
constexpr FieldId kNoField{};

// The value of vdmPresetNo that stands for no stored preset: what a restored settings file and a
// setting changed by another program leave.
constexpr std::uint32_t kPresetNoneValue = 255;

// The id of a row of a context's dictionary; kNoField for null.
FieldId DescriptorFieldId(const FieldDescriptor* d);

// Direct index for every existing id (the ids above 10000 shifted by the gap after 1558); a
// binary search only for numbers beyond the row count. Only a row that holds the id asked for is
// answered: null for 0 and for every number that is no field id (1559-10000 included).
FieldDescriptor* FindField(const SettingsContext* context, FieldId id);

// The row whose model key equals the key; else the row of the field of the model entry with that
// entry id; else null.
FieldDescriptor* FindFieldByKey(const SettingsContext* context, std::uint16_t key);

// Typed write into the current image that records the change (the row's change state and the
// context's modified word); writing vdmScaleH while vdmScaleType is 1 writes vdmScaleV too.
// Texts and bytes copy size bytes from the address in value, or zero-fill for value 0. Answers
// 1, or 0 (nothing written) when there is no place or the context has no work area. Every field
// it writes is added to the write log in force (UiState::fieldWrites).
int SetFieldValue(SettingsContext* context, FieldDescriptor* d, std::uint64_t value);

// Copies the field's text into the buffer of capacity characters (8-bit texts converted), cut to
// what fits; "wrong" for a field that is not a text. Answers the place, null when an argument or
// the place is missing.
BYTE* GetFieldText(const SettingsContext* context, const FieldDescriptor* d, LPWSTR buffer,
                   std::size_t capacity);

// Zero-fills the field through SetFieldValue (so it is marked), then stores the text (converted to
// 8 bits for codes 7 and 10; as UTF-16 for the other byte codes), cut to the field size without
// splitting a character. Answers the place, or null with nothing written for a null text, a field
// of numbers or bits, or a missing place.
BYTE* SetFieldText(SettingsContext* context, FieldDescriptor* d, LPCWSTR text);

// The same by field id (FindField, then the descriptor operation): null for a field that does not
// exist, with the buffer of a read emptied.
BYTE* GetFieldText(const SettingsContext* context, FieldId id, LPWSTR buffer, std::size_t capacity);
BYTE* SetFieldText(SettingsContext* context, FieldId id, LPCWSTR text);

// The stored value of an option number of the field (through the field's value map for the
// sheet's orientation; the option itself when the field has no map).
std::uint64_t MapOptionToValue(const SettingsContext* context, const FieldDescriptor* d,
                               std::uint64_t option);
// The option of a stored value of the field (the value itself when unmapped).
std::uint64_t MapValueToOption(const SettingsContext* context, const FieldDescriptor* d, std::uint64_t value);

// The field's current option (its value mapped through the value map), and a write of an option
// (its stored value, marked changed).
std::uint64_t GetFieldOption(const SettingsContext* context, const FieldDescriptor* d);
int SetFieldOption(SettingsContext* context, FieldDescriptor* d, std::uint64_t option);

// By field id: FindField plus the descriptor operation; readers take an optional out-pointer
// that receives the descriptor (null when the field does not exist), and answer 0 for a field
// that does not exist. Writes mark the field changed; 0 when the field does not exist.
std::uint64_t GetItemValue(const SettingsContext* context, FieldId id, FieldDescriptor** out = nullptr);
std::uint64_t GetItemOption(const SettingsContext* context, FieldId id, FieldDescriptor** out = nullptr);
int SetItemValue(SettingsContext* context, FieldId id, std::uint64_t value);
int SetItemOption(SettingsContext* context, FieldId id, std::uint64_t option);

// The value of a custom-function field wdmCustomFunc0-31 (1462-1493); 0 for any other id.
std::uint32_t GetCustomFuncBit(const SettingsContext* context, FieldId fieldId);

// --- Change flags of the context: requests that travel with the settings to the next page or
// sub-dialog (the undo levels keep a copy of the word).

// bits 0: clear the word; otherwise, when any of the low 16 bits is set, clear the low 16 bits
// first, then OR the bits in. Answers the new word.
std::uint32_t RaiseChangeFlags(SettingsContext* context, std::uint32_t bits);
std::uint32_t ChangeFlags(const SettingsContext* context);
// Clears the bits; bits 28-31 are also cleared in the three undo copies.
void ClearChangeFlags(SettingsContext* context, std::uint32_t bits);

// --- Snapshots of the dictionary's rows (settings/core/dictionary_snapshot.h), taken and put
// back around an operation whose changes of the rows' change states and flags must not last.
struct DictionarySnapshot;
// A new snapshot of the context's rows (one holding no rows without a dictionary or memory for
// the copy); null for a null context or when memory is short.
DictionarySnapshot* SnapshotDictionary(const SettingsContext* context);
// Copies the snapshot's rows back over the context's rows and frees the snapshot; nothing for a
// null snapshot.
void RestoreDictionary(SettingsContext* context, DictionarySnapshot* snapshot);
