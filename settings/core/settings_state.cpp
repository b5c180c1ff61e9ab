// Copies of a context's settings taken before a query tries values and put back after it.
#include "settings/core/settings_state.h"

#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"

#include <cstring>

// Copies a context's live settings into one heap-allocated record and later writes them back, so
// that a query can change values freely in between. Saving sizes the two blocks from the current
// image and dictionary, and restoring compares those sizes again before it writes anything. The
// record belongs to the caller until it goes to the restore or the free call, either of which ends
// its life.
struct SettingsState {
    std::uint32_t imageSize;
    std::int16_t rowCount;
    std::uint32_t modified;
    std::uint32_t changeFlags;
    std::uint32_t undoChangeFlags[3];
    BYTE* image;          // imageSize bytes
    std::uint64_t* flags; // rowCount flags words
};

SettingsState* SaveSettingsState(const SettingsContext* context) {
    SettingsImage* image = GetSettingsImage(context);
    if (!image || !context->work || !context->dictionary || !context->dictionary->rows ||
        context->dictionary->count <= 0) {
        return nullptr;
    }
    auto* state = static_cast<SettingsState*>(AllocZeroed(sizeof(SettingsState)));
    if (!state) {
        return nullptr;
    }
    state->imageSize = GetSettingsImageSize();
    state->rowCount = context->dictionary->count;
    state->image = static_cast<BYTE*>(AllocZeroed(state->imageSize));
    state->flags = static_cast<std::uint64_t*>(
        AllocZeroed(static_cast<std::uint32_t>(state->rowCount) * sizeof(std::uint64_t)));
    // Either block may have failed, so the partly built record is released here and no caller gets
    // a copy that lacks its image or its flags.
    if (!state->image || !state->flags) {
        FreeSettingsState(state);
        return nullptr;
    }
    std::memcpy(state->image, image->bytes, state->imageSize);
    for (std::int16_t i = 0; i < state->rowCount; ++i) {
        state->flags[i] = context->dictionary->rows[i].flags;
    }
    const UiState* work = context->work;
    state->modified = work->modified;
    state->changeFlags = work->changeFlags;
    std::memcpy(state->undoChangeFlags, work->undoChangeFlags, sizeof state->undoChangeFlags);
    return state;
}

void RestoreSettingsState(SettingsContext* context, SettingsState* state) {
    if (!state) {
        return;
    }
    SettingsImage* image = GetSettingsImage(context);
    // Every check comes before the first write, so the restore is all or nothing. The count must
    // match because the loop reads rowCount flags words and writes as many rows.
    if (image && context->work && context->dictionary && context->dictionary->rows &&
        context->dictionary->count == state->rowCount && GetSettingsImageSize() == state->imageSize) {
        std::memcpy(image->bytes, state->image, state->imageSize);
        for (std::int16_t i = 0; i < state->rowCount; ++i) {
            context->dictionary->rows[i].flags = state->flags[i];
        }
        UiState* work = context->work;
        work->modified = state->modified;
        work->changeFlags = state->changeFlags;
        std::memcpy(work->undoChangeFlags, state->undoChangeFlags, sizeof state->undoChangeFlags);
    }
    // Freed even when the checks refused the copy, so the caller's pointer is dead after this call
    // either way.
    FreeSettingsState(state);
}

void FreeSettingsState(SettingsState* state) {
    if (!state) {
        return;
    }
    // The blocks go before the record, which holds the only pointers to them.
    FreeGlobal(state->image);
    FreeGlobal(state->flags);
    FreeGlobal(state);
}
