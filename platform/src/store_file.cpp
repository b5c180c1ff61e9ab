// Stored files of the machine: whole-file reads, atomic rewrites and cross-process locks.
#include "store_file.h"

#include "file_meta.h"
#include "file_security.h"

#include "machine_state.h"

#include "platform/machine.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gryn::platform {

// Reads stored files whole and replaces them by rename: AtomicWriteFile fills a temporary beside
// the target and moves it over, so ReadWholeFile gets the old bytes or the new ones, not a
// mixture. The process id in the temporary's name lets RemoveDeadWritersTemps tell leftovers of
// ended processes from files still being written. Neither function takes a StoreLock, so a caller
// that reads, changes and rewrites a file must hold one across the whole sequence. A process-wide
// step counter around the rename can kill the process at a chosen point.
std::optional<std::string> ReadWholeFile(const std::string& hostPath) {
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // close may overwrite errno, so the read's error is kept for the caller.
            int e = errno;
            ::close(fd);
            errno = e;
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

// On failure the target is untouched, the temporary is unlinked and errno tells the cause.
bool AtomicWriteFile(const std::string& hostPath, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    size_t slash = hostPath.rfind('/');
    std::string dir = slash == std::string::npos ? "." : hostPath.substr(0, slash);
    // The temporary sits in the target's folder because rename cannot cross file systems. Process
    // id and counter keep names of concurrent writers apart, and TempOwnerOf relies on this exact
    // form.
    std::string tmp =
        dir + "/.gryn-tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO stands in for it.
            int e = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = e;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Keep the mode of the file that is replaced, and what the platform keeps with it (hidden
    // bit, security).
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
        CopyKeptFacts(hostPath, tmp, true);
    }
    // The bytes must reach the disk before the rename; otherwise a crash could leave the target's
    // name on incomplete data.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
        return false;
    }
    // A kill here leaves the old target and a stray temporary; at the step after the rename, the
    // new target is in place. A successful write thus counts two steps.
    CountStoreStep();
    if (::rename(tmp.c_str(), hostPath.c_str()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
        return false;
    }
    CountStoreStep();
    return true;
}

bool MakeDirs(const std::string& hostPath) {
    // A folder that exists already costs one look, not one mkdir per part.
    struct stat st {};
    if (!hostPath.empty() && ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return true;
    }
    std::string path;
    size_t pos = 0;
    while (pos <= hostPath.size()) {
        size_t next = hostPath.find('/', pos);
        if (next == std::string::npos) {
            next = hostPath.size();
        }
        path = hostPath.substr(0, next);
        // Failures such as an existing parent are passed over, since the final stat decides the
        // answer. For "/a/b" the loop skips the empty part, then tries "/a" and "/a/b".
        if (!path.empty() && ::mkdir(path.c_str(), 0777) == 0) {
            ForgetFolderSecurity();
        }
        pos = next + 1;
    }
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// AtomicWriteFile syncs only the file's contents; the rename is an entry in the folder, which
// needs this sync to outlast a power loss.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool IsProcessGone(long pid) {
    // Signal 0 only probes. A process that exists but may not be signalled gives EPERM and so
    // counts as alive.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

namespace {

// The process id in a name of the form ".gryn-<word>-<pid>-<n>", or 0 for any other name.
long TempOwnerOf(const std::string& name) {
    // For example, ".gryn-tmp-4711-3" answers 4711, while ".gryn-tmp-4711" answers 0 because the
    // second number is lacking.
    constexpr std::string_view kPrefix = ".gryn-";
    if (name.compare(0, kPrefix.size(), kPrefix) != 0) {
        return 0;
    }
    // The word: lower-case letters; then two decimal numbers, each after a '-'.
    size_t at = kPrefix.size();
    size_t word = at;
    while (at < name.size() && name[at] >= 'a' && name[at] <= 'z') {
        ++at;
    }
    long numbers[2] = {0, 0};
    for (long& number : numbers) {
        if (at == word || at >= name.size() || name[at] != '-') {
            return 0;
        }
        size_t digits = ++at;
        // The cap of ten digits keeps the sum within a 64-bit long; an eleventh digit is left
        // unread and makes the name fail the checks that follow.
        while (at < name.size() && name[at] >= '0' && name[at] <= '9' && at - digits < 10) {
            number = number * 10 + (name[at] - '0');
            ++at;
        }
        if (at == digits) {
            return 0;
        }
    }
    return at == name.size() ? numbers[0] : 0;
}

std::mutex g_sweptLock;
std::set<std::string, std::less<>>& SweptFolders() {
    // Never destroyed, so it stays usable while other statics are torn down at exit. The
    // transparent comparison allows lookup by string_view.
    static auto* swept = new std::set<std::string, std::less<>>();
    return *swept;
}

} // namespace

// Takes the path of a file and sweeps the folder holding it, once per process.
void RemoveDeadWritersTemps(const std::string& hostPathInFolder) {
    size_t slash = hostPathInFolder.rfind('/');
    if (slash == std::string::npos || slash == 0) {
        return;
    }
    // A folder already swept is found without a copy of its name.
    const std::string_view folderName = std::string_view(hostPathInFolder).substr(0, slash);
    {
        std::lock_guard<std::mutex> guard(g_sweptLock);
        if (SweptFolders().find(folderName) != SweptFolders().end()) {
            return;
        }
        // Marked before the scan, so the mutex is not held during directory reads and other
        // threads do not repeat the sweep.
        SweptFolders().emplace(folderName);
    }
    const std::string folder(folderName);
    DIR* d = ::opendir(folder.c_str());
    if (!d) {
        return;
    }
    const long self = static_cast<long>(::getpid());
    while (dirent* entry = ::readdir(d)) {
        const long owner = TempOwnerOf(entry->d_name);
        // This process's own temporaries are spared, as another thread may be writing one.
        if (owner != 0 && owner != self && IsProcessGone(owner)) {
            ::unlinkat(::dirfd(d), entry->d_name, 0);
        }
    }
    ::closedir(d);
}

namespace {
std::atomic<unsigned long> g_storeSteps{0};
std::atomic<unsigned long> g_killAtStep{0};
std::once_flag g_killFromEnvironment;

void TakeKillFromEnvironment() {
    // Read once; an unset or non-numeric variable gives 0, which disables the kill because steps
    // count from 1.
    std::call_once(g_killFromEnvironment, [] {
        const char* text = std::getenv("GRYN_KILL_AT_STORE_STEP");
        g_killAtStep.store(text ? std::strtoul(text, nullptr, 10) : 0);
    });
}
} // namespace

void CountStoreStep() {
    TakeKillFromEnvironment();
    const unsigned long step = g_storeSteps.fetch_add(1) + 1;
    if (step == g_killAtStep.load()) {
        ::kill(::getpid(), SIGKILL);
    }
}

} // namespace gryn::platform

namespace gryn::machine {

void SetStoreStepKill(unsigned long step) {
    // The environment is consumed first, or a later CountStoreStep would overwrite the step set
    // here.
    platform::TakeKillFromEnvironment();
    platform::g_storeSteps.store(0);
    platform::g_killAtStep.store(step);
}

} // namespace gryn::machine

namespace gryn::platform {

namespace {
// The lock file of a target into file, and its folder's length.
std::size_t LockFileOf(const std::string& hostPath, std::string& file) {
    // FNV-1a of the target's path names its lock file.
    std::uint64_t h = 1469598103934665603ULL;
    // The hash covers the path as spelled, so processes must name a target identically to meet at
    // the same lock.
    for (unsigned char c : hostPath) {
        h = (h ^ c) * 1099511628211ULL;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/%016llx", static_cast<unsigned long long>(h));
    const std::shared_ptr<const MachineSettings> machine = Machine();
    if (machine->root.empty()) {
        file = "/tmp/gryn-locks";
    } else {
        file.assign(machine->root).append("/objects/locks");
    }
    const std::size_t folder = file.size();
    file += name;
    return folder;
}
} // namespace

// Blocks until the lock is exclusive. The lock is on a separate file because a rewrite replaces
// the target's inode, and a lock on that would stay with the old one. flock belongs to the open
// descriptor, so a second StoreLock on the same path also waits within one process, and a thread
// must not nest them.
StoreLock::StoreLock(const std::string& hostPath) {
    std::string file;
    const std::size_t folder = LockFileOf(hostPath, file);
    // The lock folder is made when the first open finds it missing.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno == ENOENT) {
        // The length from LockFileOf cuts the name back to its folder, such as the first 15
        // characters for "/tmp/gryn-locks".
        MakeDirs(file.substr(0, folder));
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    }
    if (fd_ < 0) {
        return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
        // A signal merely interrupts the wait; other errors leave fd_ at -1, meaning no lock is
        // held.
        if (errno != EINTR) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
}

StoreLock::~StoreLock() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

} // namespace gryn::platform
