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

} // namespace gryn::platform
