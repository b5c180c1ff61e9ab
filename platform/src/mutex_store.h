// Mutex objects: a process-shared, robust, recursive lock in shared memory, kept for a named
// mutex in a small file of the machine's objects/mutex folder together with its DACL.
#pragma once

#include "platform/wintypes.h"
#include "security_internal.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gryn::platform {

struct MutexImage;

// The security kept with a named mutex: a DACL, or a null DACL that grants everyone everything.
struct MutexSecurity {
    DaclKind kind = DaclKind::List; // List or Null
    std::vector<BYTE> acl;          // the ACL when kind is List
};

// One mutex object as this process sees it: the shared memory of the lock and, for a named
// one, the file that holds it. Every handle of this process to the object shares one.
class SharedMutex {
  public:
    ~SharedMutex();
    SharedMutex(const SharedMutex&) = delete;
    SharedMutex& operator=(const SharedMutex&) = delete;

    // Waits up to ms milliseconds (0 tries once, INFINITE waits for ever) and answers 0 when the
    // calling thread now owns the lock, EOWNERDEAD when it owns it after an owner that ended
    // without releasing it, ETIMEDOUT or EBUSY when the time ran out, another errno on failure.
    int Acquire(DWORD ms);
    // Releases one level of the calling thread's ownership: 0, or EPERM when it does not own it.
    int Release();
    // Whether a thread of this process may still own the lock; the destructor then leaves it
    // mapped.
    bool MaybeHeldHere() const { return heldHere_.load() > 0; }
    // The DACL kept with the object (a null DACL for an unnamed mutex).
    const MutexSecurity& Security() const { return security_; }

  private:
    friend struct MutexFiles;
    SharedMutex() = default;

    MutexImage* image_ = nullptr;
    size_t size_ = 0;
    int fd_ = -1;      // the named object's file, held with a shared flock while mapped
    std::string path_; // the named object's file
    MutexSecurity security_;
    std::atomic<long> heldHere_{0};
};

// A new unnamed mutex, owned by the calling thread when initialOwner is set; null on failure
// (last error set).
std::shared_ptr<SharedMutex> CreateUnnamedMutex(bool initialOwner);

// The host file of a mutex name: "Global\" and "Local\" prefixes are dropped, the name is
// folded to upper case and escaped into a file name. Sets error (ERROR_INVALID_NAME for a
// prefix without a name, ERROR_PATH_NOT_FOUND for a name with a backslash or no machine root)
// and answers "" on failure.
std::string MutexFileOf(std::u16string_view name, DWORD& error);

// Opens the named mutex of a file. When it does not exist and security is given, creates it
// with that security, owned by the calling thread when initialOwner is set. Sets *created.
// Null on failure with error set (ERROR_FILE_NOT_FOUND when it does not exist and security is
// null; ERROR_INVALID_HANDLE when the file is not a mutex object).
std::shared_ptr<SharedMutex> OpenNamedMutex(const std::string& file, const MutexSecurity* security,
                                            bool initialOwner, bool* created, DWORD& error);

} // namespace gryn::platform
