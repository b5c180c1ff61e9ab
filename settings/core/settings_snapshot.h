// Snapshots of a context's whole settings state, taken and put back around a trial change that
// must leave the settings as it found them.
#pragma once

#include "settings/core/context.h"

#include <cstdint>

// The settings state of a context: every byte of its settings image, the change state of every
// dictionary row, the modified word and the change-flag word. The saved, default and undo images
// and the work area's other members are not part of it.
struct SettingsSnapshot;

// A new snapshot of the context's settings state; null for a null context, a context without an
// image, a dictionary or a work area, or when memory is short. The caller gives it to
// RestoreSettingsSnapshot (which frees it) or to FreeSettingsSnapshot.
SettingsSnapshot* TakeSettingsSnapshot(const SettingsContext* context);
// Puts the snapshot's state back into the context (image bytes, rows' change states, modified
// word, change flags) and frees the snapshot. A context whose image size or row count no longer
// matches the snapshot gets nothing back; a null snapshot is ignored, a null context only frees it.
void RestoreSettingsSnapshot(SettingsContext* context, SettingsSnapshot* snapshot);
// Frees a snapshot without restoring it; null is ignored.
void FreeSettingsSnapshot(SettingsSnapshot* snapshot);
