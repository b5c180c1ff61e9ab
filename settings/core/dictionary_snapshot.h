// Snapshots of a context's field dictionary rows, taken and restored around an operation that
// must leave the rows' change states and flags as they were.
#pragma once

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"

#include <cstdint>

// A copy of every row of a dictionary (all eleven words; the side records stay the context's).
struct DictionarySnapshot {
    std::int16_t count;    // rows held; 0 when the row copy failed or there were none
    FieldDescriptor* rows; // null when no rows are held
};

// A new snapshot of the context's rows; a snapshot holding no rows when the context has no
// dictionary or memory for the copy is short; null for a null context or when memory for the
// snapshot itself is short. The caller gives it to RestoreDictionary (which frees it) or to
// FreeDictionarySnapshot.
DictionarySnapshot* SnapshotDictionary(const SettingsContext* context);
// Copies the snapshot's rows back over the context's rows (when it holds any and the context's
// dictionary has as many rows; otherwise nothing is copied) and frees the snapshot. Nothing for a
// null snapshot; a null context only frees it.
void RestoreDictionary(SettingsContext* context, DictionarySnapshot* snapshot);
// Frees a snapshot without restoring it; null is ignored.
void FreeDictionarySnapshot(DictionarySnapshot* snapshot);
