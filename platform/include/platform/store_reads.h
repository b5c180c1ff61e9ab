// Read scopes of the stored settings: an operation that reads many registry values and printer
// data looks at each hive file once.
#pragma once

#include "platform/wintypes.h"

// Opens a read scope for the calling thread, or one more level of the scope it has open. Until the
// outermost level ends, the thread's reads of registry keys and values and of printer data answer
// from each hive as the scope's first read of it found it, without a look at its file, as long as
// this process changes no hive (its own writes, those of its other threads and a change another
// process made that one of its reads saw) and keeps its machine. Another process's change made
// meanwhile is seen by the next read after such a change, at the latest once the scope ends.
// Always TRUE.
PLATFORM_API BOOL GrynBeginStoreReads();

// Ends one level of the calling thread's read scope; the outermost level forgets the hives it
// kept. FALSE (ERROR_INVALID_FUNCTION) when no scope is open.
PLATFORM_API BOOL GrynEndStoreReads();

// Tells every process of the machine that a stored file (a registry hive) was rewritten by hand,
// outside the platform's own writers (which tell them themselves), so that their next read of a
// stored file looks at the file again rather than trusting what it kept.
PLATFORM_API void GrynNoteStoreWritten();

// A stamp of the machine's stored state that, unlike GrynSpoolerChangeCount, does not move when a
// printer is opened or closed. It moves with every write of the machine's stored files (registry
// hives, INI files) by any process of the machine, with every change of the hives that this process
// makes or sees (edits inside the thread's store batch as well) and with a load of another machine.
// INI edits waiting in the calling thread's store batch move it only when the batch writes them.
// An answer of the spooler or of a stored file that a caller kept together with the stamp it read
// before asking is still the answer while a new reading is equal. FALSE (the stamp zeroed) while
// no stamp can be told: the machine has no shared count of writes, or a writer is rewriting a
// stored file; nothing may be trusted by the stamp then.
typedef struct GRYN_STORE_STAMP {
    ULONGLONG machine; // the load of the machine
    ULONGLONG counter; // which shared count of stored-file writes was read
    ULONGLONG writes;  // that count
    ULONGLONG hives;   // the hive changes this process made or saw
} GRYN_STORE_STAMP;
PLATFORM_API BOOL GrynStoreStamp(GRYN_STORE_STAMP* stamp);

namespace gryn {

// GrynBeginStoreReads for the life of the object.
class StoreReads {
  public:
    StoreReads() { GrynBeginStoreReads(); }
    ~StoreReads() { GrynEndStoreReads(); }
    StoreReads(const StoreReads&) = delete;
    StoreReads& operator=(const StoreReads&) = delete;
};

} // namespace gryn
