// Units of stored-file writes: the machine's store-write lock, the journal that makes the files
// of one batch change together, and the calling thread's open batch.
#pragma once

#include "platform/wintypes.h"
#include "profile_text.h"
#include "registry_hive.h"
#include "store_file.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace gryn::platform {

// The machine-wide lock that every writer of a stored file (a registry hive, a profile file)
// takes before the file's own StoreLock. It is recursive for the thread that holds it (other
// threads of the process wait as other processes do). Whoever takes it first replays a journal
// that a writer which died half-way through a batch left behind, so no write lands on a mix.
// Held() is false when no machine is set or its lock file cannot be opened.
class StoreWriteLock {
  public:
    StoreWriteLock();
    ~StoreWriteLock();
    StoreWriteLock(const StoreWriteLock&) = delete;
    StoreWriteLock& operator=(const StoreWriteLock&) = delete;
    bool Held() const { return held_; }

  private:
    bool held_ = false;
};

// Called before a stored file is read: when a dead writer's journal is left, waits for the
// store-write lock (which replays it), so that readers see the old files or the new ones, never
// a mix. Also removes the dead processes' temporary files of the folder (once per folder per
// process). Costs one file-system check when there is nothing to do.
void SettleStores(const std::string& hostPathInFolder);

// One file a batch has changed: its new content as a hive or a profile text. Both are the
// batch's own copies, which its edits change in place (a hive that a reader of the thread still
// holds is copied before the next edit, so the reader keeps what it read).
struct PendingFile {
    std::shared_ptr<Hive> hive;
    std::optional<ProfileText> profile;
};

// The calling thread's open batch (see store_batch.h): the files it changed, kept until the
// outermost end writes them as one unit.
class StoreBatch {
  public:
    // The pending file of a host path, or null when the batch has not changed it.
    PendingFile* Find(const std::string& hostPath);
    // The pending file of a host path for an edit: created empty (*fresh true) when the batch
    // has not touched it yet, for the caller to fill with the file's current content. The first
    // call takes the store-write lock, which the batch keeps until it ends; null (with
    // ERROR_CANTWRITE in *error) when the lock cannot be taken.
    PendingFile* Touch(const std::string& hostPath, bool* fresh, DWORD* error);
    // Forgets a pending file whose first fill failed.
    void Drop(const std::string& hostPath);

  private:
    friend BOOL BeginBatchLevel();
    friend BOOL EndBatchLevel(BOOL commit);
    std::unique_ptr<StoreWriteLock> lock_;
    std::map<std::string, PendingFile> files_; // by host path, so commits lock in one order
    int depth_ = 0;
    bool abandoned_ = false;
};

// The calling thread's open batch, or null.
StoreBatch* CurrentStoreBatch();
// GrynBeginStoreBatch and GrynEndStoreBatch.
BOOL BeginBatchLevel();
BOOL EndBatchLevel(BOOL commit);

} // namespace gryn::platform
