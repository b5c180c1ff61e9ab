// The machine's count of stored-file writes, shared by its processes through a small mapped file:
// a reader learns with one load that no stored file changed since it last looked at them.
#pragma once

#include <cstdint>

namespace gryn::platform {

// The shared count as a reader found it. map names the mapping it was read from (0: no count).
struct StoreChanges {
    std::uint64_t map = 0;
    std::uint64_t count = 0;
    bool operator==(const StoreChanges&) const = default;
    bool Known() const { return map != 0; }
};

// The count now, one load. Not Known() when the machine has no shared count (no machine, or its
// file "objects/store-changes" cannot be mapped), while a writer is rewriting stored files (the
// count is odd then), and after a writer died half-way (the count stays odd until the next holder
// of the store-write lock settles it). While two readings are equal and Known, no writer of the
// platform rewrote a stored file of the machine in between, in any process.
StoreChanges CurrentStoreChanges();

// The holder of the store-write lock is about to rewrite a stored file: the count turns odd, once
// for the thread's holding of the lock.
void NoteStoreWriteStarts();
// The thread's outermost store-write lock is being released: a count turned odd by this holding
// turns even again, one step further than before it.
void NoteStoreWritesDone();
// The thread's writes stopped half-way and left a journal behind: the count stays odd after the
// lock is released, until a later holder finishes the unit.
void NoteStoreWriteUnfinished();
// The store-write lock has just been taken (a dead writer's journal replayed): a count left odd by
// a writer that died is moved on to even, since no write is under way now. Called only when no
// journal is left.
void SettleStoreChanges();
// Moves the count on by a whole write (it stays odd or even), for a stored file changed outside
// the platform's writers.
void NoteOutsideStoreWrite();

} // namespace gryn::platform
