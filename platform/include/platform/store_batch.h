// Batches of stored-settings writes: the registry and profile writes of one thread reach their
// files as one unit, so that a crash leaves them all old or all new.
#pragma once

#include "platform/wintypes.h"

// Opens a batch for the calling thread, or one more level of the batch it has open. Until the
// outermost level ends, the thread's writes of registry values and keys, printer data (and the
// spooler's own printer records) and profile (INI) files are checked and answered as usual but
// kept in the batch: the thread reads them back, no other thread or process sees them. The first
// write takes the machine's store-write lock, which every writer of these files takes, and the
// batch keeps it until it ends, so the files it read do not change under it. Always TRUE.
PLATFORM_API BOOL GrynBeginStoreBatch();

// Ends one level of the calling thread's batch. An inner level ending with FALSE abandons the
// batch. The outermost end with TRUE (and the batch not abandoned) writes every file the batch
// changed as one unit: the new contents go into a journal of the machine first, then into their
// files; when the writer dies in between, the next reader or writer of the machine's stores
// finishes the unit from the journal, so a crash at any moment leaves the old files or the new
// ones. Answers TRUE when the unit was written (or nothing changed); FALSE with the last error
// when it was abandoned (ERROR_CANCELLED; nothing is written), could not be written
// (ERROR_CANTWRITE; nothing is written, or the journal finishes it later), or when no batch is
// open (ERROR_INVALID_FUNCTION).
PLATFORM_API BOOL GrynEndStoreBatch(BOOL commit);

// TRUE when the calling thread has a batch open (at any level), FALSE otherwise.
PLATFORM_API BOOL GrynIsStoreBatchOpen();
