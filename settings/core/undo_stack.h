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

#include "settings/core/context.h"
#include "names/feature_event_codes.h"

#include <cstdint>

constexpr int kUndoLevels = 3;

// Moves levels 1 and 0 down to 2 and 1 (the oldest of three pushes is dropped with its font
// blocks), copies the current image with its own copies of its font tables and the change-flag
// word into level 0, and sends the feature event FeatureEvent::kUndoPushed. A font table that
// cannot be copied (no memory, full font-block table) is left out of the level with count 0.
// Without an image or undo image only the change-flag word is kept. Nothing for a null context or
// one without a work area.
void PushUndo(SettingsContext* context);
// With restore non-zero: frees the current image's font blocks and the pending font table
// (except blocks that level 0 refers to itself), copies level 0 over the current image (the image
// takes over the level's font blocks), sets the change-flag word to level 0's copy, clears the
// modified word and every dictionary row's change state, and sends FeatureEvent::kUndoRestored.
// With restore 0: frees the pending font table (unless the current image refers to it) and level
// 0's font blocks. Then drops level 0 (levels 1 and 2 move up). Nothing when no level is in use,
// or for a null context or one without a work area.
void PopUndo(SettingsContext* context, int restore);
// Levels in use (0-3); 0 for a null context or one without a work area.
int UndoDepth(const SettingsContext* context);
