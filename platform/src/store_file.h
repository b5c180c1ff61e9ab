// Stored files of the machine: whole-file reads, atomic rewrites and cross-process locks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gryn::platform {

// Reads a whole host file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& hostPath);
// Writes a temporary file beside the target, flushes it and renames it over the target, so
// the old content stays whole when anything fails. Answers false (errno kept) on failure.
bool AtomicWriteFile(const std::string& hostPath, std::string_view bytes);

// An exclusive advisory lock on a stored file, held across processes for one
// read-modify-write. It locks a file of its own under the machine's objects/locks folder
// (named by a hash of the target's path), so a rename over the target does not lose it and
// the target's folder gets no extra files.
class StoreLock {
  public:
    explicit StoreLock(const std::string& hostPath);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// Creates the folder and its parents; true when it exists afterwards.
bool MakeDirs(const std::string& hostPath);

// Flushes a folder's entries, so that renames in it survive a crash of the machine.
void SyncFolder(const std::string& folder);

// Removes the temporary files that processes which have ended left in the folder of a stored
// file: names of the platform's own form ".gryn-<word>-<pid>-<n>" whose process no longer
// exists. Files of live processes, and every other name, stay. Each folder is looked at once per
// process (the first time a store in it is used), so a process started after a crash cleans up.
void RemoveDeadWritersTemps(const std::string& hostPathInFolder);
// True when no process of that id exists any more.
bool IsProcessGone(long pid);

// Counts one step of a stored-file write (a temporary file written, a rename, a journal
// removed). A test control: when the step count reaches the number set by SetStoreStepKill, or
// else by the environment variable GRYN_KILL_AT_STORE_STEP, the process kills itself with
// SIGKILL, as a crash at that moment would.
void CountStoreStep();

} // namespace gryn::platform
