// The undo stack of a settings context: the last three states of its settings image with their
// change-flag words, so that a tentative change (a merge, a quality set, a preset) can be rolled
// back or accepted.
//
// Callers pair the two operations: PushUndo before the tentative change, then PopUndo with
// restore 1 to roll it back or 0 to keep it. Level 0 is the most recent push. The stack counts
// its levels: a pop without a matching push changes nothing, and a fourth push drops the oldest
// level.
//
// The font-table places of an image (vdmFontTable, vdmDeviceFont, vdmOptionFont,
// vdmInstOptionFont) hold handles into the context's font-block table. Each undo level owns its
// own copies of the blocks its image refers to: a push copies them, a restore hands the level's
// copies over to the current image (whose own blocks are freed), an accept frees them. So no
// block is referred to by two images, freed twice or left without an owner.
#pragma once

#include "settings/core/public/contexts.h"
#include "settings/core/context.h"
#include "names/feature_event_codes.h"

#include <cstdint>

constexpr int kUndoLevels = 3;

// Levels in use (0-3); 0 for a null context or one without a work area.
int UndoDepth(const SettingsContext* context);
