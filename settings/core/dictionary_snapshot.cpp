// Snapshots of a context's field dictionary rows.
#include "settings/core/dictionary_snapshot.h"

#include "settings/core/context_internal.h"
#include "settings/core/environment.h"

#include <cstring>

// Copies a context's dictionary rows into a block of their own, to be written back or dropped
// later. SnapshotDictionary takes the copy; the snapshot then goes once to RestoreDictionary,
// which also frees it, or to FreeDictionarySnapshot, since a second call would use freed memory.
DictionarySnapshot* SnapshotDictionary(const SettingsContext* context) {
    if (!context) {
        return nullptr;
    }
    auto* snapshot = static_cast<DictionarySnapshot*>(AllocForContext(sizeof(DictionarySnapshot)));
    if (!snapshot) {
        return nullptr;
    }
    const FieldDictionary* dictionary = context->dictionary;
    if (!dictionary || !dictionary->rows || dictionary->count <= 0) {
        return snapshot;
    }
    const auto bytes = static_cast<std::uint32_t>(dictionary->count * sizeof(FieldDescriptor));
    snapshot->rows = static_cast<FieldDescriptor*>(AllocForContext(bytes));
    if (snapshot->rows) {
        std::memcpy(snapshot->rows, dictionary->rows, bytes);
        snapshot->count = dictionary->count;
    }
    return snapshot;
}

void RestoreDictionary(SettingsContext* context, DictionarySnapshot* snapshot) {
    if (!snapshot) {
        return;
    }
    FieldDictionary* dictionary = context ? context->dictionary : nullptr;
    // The row counts must match: a larger snapshot would write past the context's rows, and a
    // smaller one would restore only some of them.
    if (snapshot->rows && snapshot->count > 0 && dictionary && dictionary->rows &&
        dictionary->count == snapshot->count) {
        std::memcpy(dictionary->rows, snapshot->rows, snapshot->count * sizeof(FieldDescriptor));
    }
    FreeDictionarySnapshot(snapshot);
}

void FreeDictionarySnapshot(DictionarySnapshot* snapshot) {
    if (!snapshot) {
        return;
    }
    // The rows go first, because their pointer is read from the snapshot block.
    FreeGlobal(snapshot->rows);
    FreeGlobal(snapshot);
}
