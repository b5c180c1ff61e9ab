// Cached readers of the settings that the computed rule fields read again and again, the
// finisher option groups and the sheet orientation built on them, and the model kind numbers of
// the driver record.
//
// A reader finds its field once per settings context and keeps the descriptor in its own slot of
// the context's work area (UiState::readerSlots); every later read is one typed read through that
// descriptor. The descriptors belong to the context's own dictionary, which lives as long as the
// context, so a slot once set stays valid. A value written between two reads (SetItemValue,
// SetFieldValue, a new image) is seen by the next read: only the descriptor is kept, never the
// value.
#pragma once

#include "settings/core/context.h"
#include "names/reader_slots.h"
#include "names/field_dictionary.h"

#include <cstdint>

// The readers, one slot each, in the order of their slots in the block (the enumeration
// ReaderSlot, generated from data/reader_slots.tsv with each slot's field). Two readers of one
// field keep separate slots (the FIN2 options are read by two groups).

// --- Model kind numbers of the context's driver record (the template's when the context has
// none; 0 for a null context).

// The model kind number (slot 36): 150 for the driver's own model.
std::uint32_t GetModelKindNumber(const SettingsContext* context);
// The machine sub-kind (slot 37).
std::uint32_t GetMachineSubKind(const SettingsContext* context);

// --- Readers.

// The field of a reader for the context: the tray-5 readers take the tray-5 fields on model kinds
// 140, 144 and 150 and the large-capacity fields on every other kind. 0 for a slot out of range.
FieldId ReaderFieldId(const SettingsContext* context, ReaderSlot slot);
// The value of the reader's field as GetFieldValue gives it (a 32-bit quantity in a 64-bit word).
// The first read stores the field's descriptor in the reader's slot; a field that does not exist
// leaves the slot empty and reads 0, and is looked up again at the next read. A context without a
// work area is read without a cache; a null context or a slot out of range reads 0.
std::uint64_t ReadCachedField(const SettingsContext* context, ReaderSlot slot);
// The descriptor the reader's slot holds (null while empty, for a null context or work area, or
// a slot out of range); owned by the context's dictionary. For tests and diagnostics.
struct FieldDescriptor* ReaderSlotDescriptor(const SettingsContext* context, ReaderSlot slot);
// Empties every reader slot of the context (nothing for a null context or work area). Needed only
// by code that replaces the context's dictionary, which the engine itself never does.
void ResetFieldReaders(SettingsContext* context);

// The three tray readers without a slot: each read looks the field up (GetItemValue).
// vdmBackCoverInputTray (127), wdmChapterTray (1003), vdmReverseCoverInputTray (408).
std::uint64_t ReadBackCoverInputTray(const SettingsContext* context);
std::uint64_t ReadChapterTray(const SettingsContext* context);
std::uint64_t ReadReverseCoverInputTray(const SettingsContext* context);

// --- Finisher option groups: 1 when one of the group's options is set, else 0 (0 for a null
// context). Each tests its readers left to right and stops at the first set option.

// vdmOutputOptionTypeFin2000 and its NA, EU, NE and NoPunch variants.
int HasFin2000Group(const SettingsContext* context);
// vdmOutputOptionTypeFin3000 and the NA2, EU2, NA3 and NoPunch variants.
int HasFin3000Group(const SettingsContext* context);
// HasFin2000Group or HasFin3000Group.
int HasFin2250Finisher(const SettingsContext* context);
// vdmOutputOption2TypeFinMF and the FIN1 NA, EU, NE and NoPunch options.
int HasFinMFGroup(const SettingsContext* context);
// The FIN2 NA, EU, NE and NoPunch options (first set of readers).
int HasFIN2Group(const SettingsContext* context);
// vdmOutputOption2TypeFin50 and the FIN2 options (second set of readers).
int HasFin50FIN2Group(const SettingsContext* context);
// vdmOutputOption2TypeFin100 and the FIN3 NA, EU, NE and NoPunch options.
int HasFIN3Group(const SettingsContext* context);
// vdmOutputOption2TypeFin1Dom, the FIN4 NA2, EU, NE and NoPunch options and Fin2Dom.
int HasFIN4Group(const SettingsContext* context);
// The finishers of a single option: vdmOutputOptionType14, vdmOutputOptionTypeFin1000,
// vdmOutputOptionTypeFinBF, vdmOutputOptionType15.
int HasFinType14Finisher(const SettingsContext* context);
int HasFin1000Finisher(const SettingsContext* context);
int HasFinBF11Finisher(const SettingsContext* context);
int HasFinTalonFinisher(const SettingsContext* context);

// --- The sheet orientation (computed rule field 819, and the picture segments of the value maps).

// 1 when the printed sheet is landscape: for 2-up layouts (N-up types 1-18) and booklets (duplex
// types from 17) when the document is portrait, otherwise when the document is not portrait;
// 0 else and for a null context.
int IsSheetLandscape(const SettingsContext* context);
