// Snapshots of a context's whole settings state, taken and put back around a query or a trial
// change that must leave the settings as it found them.
#pragma once

#include "settings/core/context.h"

#include "settings/core/field_dictionary.h"

#include <cstdint>

// The settings state of a context: every byte of its settings image, the flags word of every
// dictionary row (change state and set membership), the modified word, the change-flag word and
// the settings-file result (presetLoadFlag). The saved, default and undo images, the font blocks
// themselves and the work area's other members are not part of it.
//
// The font-table places of the image (vdmFontTable, vdmDeviceFont, vdmOptionFont,
// vdmInstOptionFont) hold handles into the context's font-block table. A query that goes through
// the undo stack (a push and a restoring pop, as loading the user sizes does) hands the image new
// copies of its font blocks and frees the blocks the old handles named. So a place whose handle
// changed between the snapshot and its restore keeps the handle and count it has at the restore:
// they name the block the image owns now, while the snapshot's handle names a freed block.
struct SettingsSnapshot;

// A new snapshot of the context's settings state; null for a null context, a context without an
// image or a work area, or when memory is short. The rows' flags are kept when the context has a
// dictionary. The caller gives it to RestoreSettingsSnapshot (which frees it) or to
// FreeSettingsSnapshot.
SettingsSnapshot* TakeSettingsSnapshot(const SettingsContext* context);
// Puts the snapshot's state back into the context (image bytes with the font-table rule above,
// rows' flags, modified word, change flags, settings-file result) and frees the snapshot. The image
// is put back only while the context's image still has the snapshot's size, the rows only while
// the dictionary has as many rows; a null snapshot is ignored, a null context only frees it.
void RestoreSettingsSnapshot(SettingsContext* context, SettingsSnapshot* snapshot);
// Frees a snapshot without restoring it; null is ignored.
void FreeSettingsSnapshot(SettingsSnapshot* snapshot);

// Keeps the context's settings state from construction to destruction, which puts it back: the
// scope of a query in C++ code. Nothing is kept (and nothing put back) when no snapshot can be
// taken; Kept() tells.
class SettingsSnapshotScope {
  public:
    explicit SettingsSnapshotScope(SettingsContext* context)
        : context_(context), snapshot_(TakeSettingsSnapshot(context)) {}
    ~SettingsSnapshotScope() { RestoreSettingsSnapshot(context_, snapshot_); }
    SettingsSnapshotScope(const SettingsSnapshotScope&) = delete;
    SettingsSnapshotScope& operator=(const SettingsSnapshotScope&) = delete;

    // True when the state was kept and will be put back.
    bool Kept() const { return snapshot_ != nullptr; }

  private:
    SettingsContext* context_;
    SettingsSnapshot* snapshot_;
};

// The rows' flags as they were before a SettingsQueryScope's first write of each: the rows logged
// (bit n for row n), and in the order written each row and its old flags word (room for every row,
// since a row is logged once).
struct RowFlagsLog {
    RowFlagsLog* outer = nullptr;
    std::uint64_t logged[kFieldReadWords] = {};
    std::int16_t* rows = nullptr;
    std::uint64_t* flags = nullptr;
    int count = 0;
};
// Adds the row's flags to the log of the innermost SettingsQueryScope of the context, unless the
// row is logged there already or lies outside the context's rows (SetRowFlags calls it).
void LogRowFlags(SettingsContext* context, const FieldDescriptor* d);
// Marks the row as one whose change state was written, for the transact walk
// (UiState::rowFlagsWritten; a row outside the context's rows marks every row). Nothing is marked
// while the context keeps no such marks. SetRowFlags calls it for a write that changes the change
// state; the restores of kept flags mark the rows they put back.
void NoteRowFlagsWritten(SettingsContext* context, const FieldDescriptor* d);

// Keeps the context's settings state from construction to destruction as SettingsSnapshotScope
// does, for a query asked at every change. While the scope lives the context works on a copy of
// its image (context->image points to it), so the image itself needs no copying back: at the end
// the context gets its own image again, with the font-table rule above applied to the copy's
// places. The work words are copied, while the rows' flags are logged as they are written
// (SetRowFlags) and only the logged rows are put back, instead of copying every row's flags both
// ways. The rows are put back only while the context keeps the same rows. Nothing is kept when
// the context has no image or work area, or when memory is short; Kept() tells.
class SettingsQueryScope {
  public:
    explicit SettingsQueryScope(SettingsContext* context);
    ~SettingsQueryScope();
    SettingsQueryScope(const SettingsQueryScope&) = delete;
    SettingsQueryScope& operator=(const SettingsQueryScope&) = delete;

    bool Kept() const { return kept_ != nullptr; }

  private:
    struct KeptState;
    SettingsContext* context_;
    KeptState* kept_ = nullptr;
    RowFlagsLog log_;
};
