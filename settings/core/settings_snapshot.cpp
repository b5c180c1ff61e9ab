// Snapshots of a context's whole settings state.
#include "settings/core/settings_snapshot.h"

#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"

#include <cstring>

struct SettingsSnapshot {
    std::uint32_t imageSize;                // bytes of image held
    std::int16_t rowCount;                  // change states held
    std::uint32_t modified;                 // the work area's modified word
    std::uint32_t changeFlags;              // the work area's change-flag word
    BYTE image[kSettingsImageSize];         // the image's first imageSize bytes
    std::uint8_t changeStates[kFieldCount]; // bits 0-1 of each row's flags
};

namespace {

// The size of the context's image that a snapshot covers; 0 when the context has nothing to
// snapshot.
std::uint32_t SnapshotImageSize(const SettingsContext* context) {
    if (!context || !context->image || !context->work || !context->dictionary || !context->dictionary->rows ||
        context->dictionary->count <= 0 || context->dictionary->count > kFieldCount) {
        return 0;
    }
    const std::uint32_t size = GetSettingsImageSize();
    return size <= kSettingsImageSize ? size : 0;
}

} // namespace

SettingsSnapshot* TakeSettingsSnapshot(const SettingsContext* context) {
    const std::uint32_t size = SnapshotImageSize(context);
    if (size == 0) {
        return nullptr;
    }
    auto* snapshot = static_cast<SettingsSnapshot*>(AllocZeroed(sizeof(SettingsSnapshot)));
    if (!snapshot) {
        return nullptr;
    }
    snapshot->imageSize = size;
    std::memcpy(snapshot->image, context->image->bytes, size);
    const FieldDictionary* dictionary = context->dictionary;
    snapshot->rowCount = dictionary->count;
    for (int i = 0; i < dictionary->count; ++i) {
        snapshot->changeStates[i] = static_cast<std::uint8_t>(dictionary->rows[i].flags & kFieldChangeMask);
    }
    snapshot->modified = context->work->modified;
    snapshot->changeFlags = context->work->changeFlags;
    return snapshot;
}

void RestoreSettingsSnapshot(SettingsContext* context, SettingsSnapshot* snapshot) {
    if (!snapshot) {
        return;
    }
    if (SnapshotImageSize(context) == snapshot->imageSize &&
        context->dictionary->count == snapshot->rowCount) {
        std::memcpy(context->image->bytes, snapshot->image, snapshot->imageSize);
        FieldDescriptor* rows = context->dictionary->rows;
        for (int i = 0; i < snapshot->rowCount; ++i) {
            rows[i].flags = (rows[i].flags & ~kFieldChangeMask) | snapshot->changeStates[i];
        }
        context->work->modified = snapshot->modified;
        context->work->changeFlags = snapshot->changeFlags;
    }
    FreeSettingsSnapshot(snapshot);
}

void FreeSettingsSnapshot(SettingsSnapshot* snapshot) {
    FreeGlobal(snapshot);
}
