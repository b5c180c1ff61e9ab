// The undo stack of a settings context and the ownership of the font blocks its levels refer to.
#include "settings/core/undo_stack.h"

#include "settings/core/context_internal.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/font_blocks.h"
#include "settings/core/hook_list.h"
#include "settings/core/image.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The font-table places of an image with their counts.
struct FontTablePlace {
    FieldId countId;
    FieldId tableId;
};
constexpr FontTablePlace kFontTables[] = {
    {FieldId::vdmFontTableNum, FieldId::vdmFontTable},
    {FieldId::vdmDeviceFontNum, FieldId::vdmDeviceFont},
    {FieldId::vdmOptionFontNum, FieldId::vdmOptionFont},
    {FieldId::vdmInstOptionFontNum, FieldId::vdmInstOptionFont},
};

std::uint32_t HandleAt(const SettingsContext* context, SettingsImage* image, FieldId tableId) {
    return static_cast<std::uint32_t>(ReadImageNumber(context, image, tableId));
}

// True when one of the image's font-table places holds the handle.
bool RefersTo(const SettingsContext* context, SettingsImage* image, std::uint32_t handle) {
    if (!image || handle == 0) {
        return false;
    }
    return std::any_of(std::begin(kFontTables), std::end(kFontTables), [&](const FontTablePlace& t) {
        return HandleAt(context, image, t.tableId) == handle;
    });
}

// Replaces each handle of a freshly copied level image by a handle of the level's own copy of
// the block. A table whose block is gone or cannot be copied is left out with count 0.
void CopyLevelFontTables(SettingsContext* context, SettingsImage* level) {
    for (const FontTablePlace& t : kFontTables) {
        const std::uint32_t handle = HandleAt(context, level, t.tableId);
        if (handle == 0) {
            continue;
        }
        std::uint32_t size = 0;
        const void* block = FindFontBlock(context, handle, &size);
        const std::uint32_t copy = block ? StoreFontBlock(context, block, size) : 0;
        WriteImageNumber(context, level, t.tableId, copy);
        if (copy == 0) {
            WriteImageNumber(context, level, t.countId, 0);
        }
    }
}

// Frees the blocks the image refers to, except those the keeper refers to, and clears the places.
void ReleaseFontTables(SettingsContext* context, SettingsImage* image, SettingsImage* keeper = nullptr) {
    for (const FontTablePlace& t : kFontTables) {
        const std::uint32_t handle = HandleAt(context, image, t.tableId);
        if (handle != 0 && !RefersTo(context, keeper, handle)) {
            FreeFontBlock(context, handle);
        }
        WriteImageNumber(context, image, t.tableId, 0);
    }
}

// Clears the image's places without freeing anything (another image took the blocks over).
void ForgetFontTables(SettingsContext* context, SettingsImage* image) {
    for (const FontTablePlace& t : kFontTables) {
        WriteImageNumber(context, image, t.tableId, 0);
    }
}

// Frees the pending font table unless the keeper image refers to it, and clears the reference.
void DropPendingFontTable(SettingsContext* context, SettingsImage* keeper) {
    UiState* work = context->work;
    if (work->pendingFontTable != 0 && !RefersTo(context, keeper, work->pendingFontTable)) {
        FreeFontBlock(context, work->pendingFontTable);
    }
    work->pendingFontTable = 0;
    work->pendingFontTableCount = 0;
}

void ClearChangeStates(SettingsContext* context) {
    FieldDictionary* dictionary = context->dictionary;
    for (int i = 0; dictionary && dictionary->rows && i < dictionary->count; ++i) {
        SetRowFlags(context, &dictionary->rows[i], dictionary->rows[i].flags & ~kFieldChangeMask);
    }
}

// Restores level 0 into the current image, the change-flag word and the change states.
void RestoreTopLevel(SettingsContext* context, SettingsImage* top) {
    UiState* work = context->work;
    SettingsImage* image = context->image;
    if (top && image) {
        ReleaseFontTables(context, image, top);
        DropPendingFontTable(context, top);
        std::memcpy(image->bytes, top->bytes, GetSettingsImageSize());
        ForgetFontTables(context, top);
    } else {
        DropPendingFontTable(context, image);
    }
    work->changeFlags = work->undoChangeFlags[0];
    work->modified = 0;
    ClearChangeStates(context);
    SendFeatureEvent(context, FeatureEvent::kUndoRestored, nullptr);
}

} // namespace

void PushUndo(SettingsContext* context) {
    if (!context || !context->work) {
        return;
    }
    UiState* work = context->work;
    // The block of level 2 becomes the new level 0; with three levels in use its blocks go. A
    // level's block is allocated at its first push (a context that cannot have one keeps the
    // level without a copy, as a pop expects).
    SettingsImage* reused = work->undoImages[2];
    if (work->undoDepth >= kUndoLevels && reused) {
        ReleaseFontTables(context, reused);
    }
    if (!reused) {
        reused = AllocUndoImage();
    }
    work->undoImages[2] = work->undoImages[1];
    work->undoImages[1] = work->undoImages[0];
    work->undoImages[0] = reused;
    work->undoChangeFlags[2] = work->undoChangeFlags[1];
    work->undoChangeFlags[1] = work->undoChangeFlags[0];
    work->undoChangeFlags[0] = work->changeFlags;
    if (reused && context->image) {
        std::memcpy(reused->bytes, context->image->bytes, GetSettingsImageSize());
        CopyLevelFontTables(context, reused);
    }
    work->undoDepth = std::min<std::uint32_t>(work->undoDepth + 1, kUndoLevels);
    SendFeatureEvent(context, FeatureEvent::kUndoPushed, nullptr);
}

void PopUndo(SettingsContext* context, int restore) {
    if (!context || !context->work || context->work->undoDepth == 0) {
        return;
    }
    UiState* work = context->work;
    SettingsImage* top = work->undoImages[0];
    if (restore) {
        RestoreTopLevel(context, top);
    } else {
        DropPendingFontTable(context, context->image);
        if (top) {
            ReleaseFontTables(context, top);
        }
    }
    // Level 0's block, which owns no font block any longer, goes to the unused end.
    work->undoImages[0] = work->undoImages[1];
    work->undoImages[1] = work->undoImages[2];
    work->undoImages[2] = top;
    work->undoChangeFlags[0] = work->undoChangeFlags[1];
    work->undoChangeFlags[1] = work->undoChangeFlags[2];
    work->undoDepth -= 1;
}

int UndoDepth(const SettingsContext* context) {
    return context && context->work ? static_cast<int>(context->work->undoDepth) : 0;
}
