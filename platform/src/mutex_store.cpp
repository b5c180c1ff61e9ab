// Mutex objects in shared memory; a named one lives in a file of the machine's objects/mutex folder.
//
// The file holds a header, a process-shared robust recursive pthread mutex and the DACL of the
// object. A creator builds the whole file under a temporary name and links it into place, so
// no process ever sees half of one; a temporary file whose creator died before linking it is
// removed by the next creator in the folder. Every process that has the object open holds a
// shared flock on it; the last one to let go (or the first opener after the last holder died)
// finds no other holder and removes the file, so an object lasts while some process has it open,
// as a kernel object does.
#include "mutex_store.h"

#include "machine_state.h"
#include "platform/winbase.h"
#include "store_file.h"
#include "wide.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gryn::platform {

// The layout of a mutex file (and of an unnamed mutex's memory); the DACL follows it.
struct MutexImage {
    char magic[8];
    std::uint32_t version;
    std::uint32_t imageSize; // bytes of the whole file
    std::uint32_t daclKind;  // kDaclList or kDaclNull
    std::uint32_t daclSize;  // bytes of the ACL after the header
    pthread_mutex_t lock;
};
static_assert(offsetof(MutexImage, lock) % alignof(pthread_mutex_t) == 0);

namespace {

constexpr char kMagic[8] = {'G', 'R', 'Y', 'N', 'M', 'U', 'T', 'X'};
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kDaclList = 1;
constexpr std::uint32_t kDaclNull = 2;
constexpr size_t kMaxImage = sizeof(MutexImage) + 0x10000;
constexpr int kOpenAttempts = 64;
constexpr size_t kMaxFileName = 200;

// The objects this process has open, by file, so that its handles share one mapping.
std::mutex g_cacheLock;
std::map<std::string, std::weak_ptr<SharedMutex>>& Cache() {
    static auto* cache = new std::map<std::string, std::weak_ptr<SharedMutex>>();
    return *cache;
}

bool InitLock(pthread_mutex_t* lock) {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) {
        return false;
    }
    bool ok = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
              pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0 &&
              pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
              pthread_mutex_init(lock, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    return ok;
}

bool SameFile(int fd, const std::string& path) {
    struct stat a {};
    struct stat b {};
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

bool FlockRetrying(int fd, int op) {
    while (::flock(fd, op) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// A creator's temporary file in the objects folder: ".new-<pid>-<n>".
constexpr char kCreatingPrefix[] = ".new-";

// The creator's process id of a temporary file name ("<prefix><pid>-<n>", both decimal); 0 for
// any other name.
pid_t CreatorOf(std::string_view name) {
    if (name.substr(0, sizeof kCreatingPrefix - 1) != kCreatingPrefix) {
        return 0;
    }
    name.remove_prefix(sizeof kCreatingPrefix - 1);
    const size_t dash = name.find('-');
    const auto isNumber = [](std::string_view digits, size_t most) {
        return !digits.empty() && digits.size() <= most &&
               digits.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (dash == std::string_view::npos || !isNumber(name.substr(0, dash), 9) ||
        !isNumber(name.substr(dash + 1), 20)) {
        return 0;
    }
    pid_t pid = 0;
    for (char c : name.substr(0, dash)) {
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// Removes the temporary files of creators that ended (killed, say) between making one and
// linking it into place: those that no process holds and whose process no longer runs or is this
// one (which creates under g_cacheLock, so none of its threads is making a file meanwhile: the
// file is of an earlier process that had its id). A file of another running process is left,
// whether its creator's or of a process that got the dead creator's id.
void RemoveAbandonedCreations(const std::string& dir) {
    DIR* folder = ::opendir(dir.c_str());
    if (!folder) {
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const pid_t pid = CreatorOf(entry->d_name);
        if (pid <= 0 || (pid != ::getpid() && (::kill(pid, 0) == 0 || errno != ESRCH))) {
            continue;
        }
        const std::string path = dir + "/" + entry->d_name;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path)) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
    ::closedir(folder);
}

// Removes the object's file when no process holds it any more and the name still names it.
void RemoveIfUnused(const std::string& path, const struct stat& identity) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_dev == identity.st_dev && st.st_ino == identity.st_ino &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path)) {
        ::unlink(path.c_str());
    }
    ::close(fd);
}

std::string EscapeName(std::u16string_view name) {
    std::u16string folded;
    for (char16_t c : name) {
        folded += FoldCase(c);
    }
    std::string out;
    for (unsigned char b : ToUtf8(folded)) {
        if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' || b == '-') {
            out += static_cast<char>(b);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            out += hex;
        }
    }
    if (out.size() <= kMaxFileName) {
        return out;
    }
    // A long name keeps its start and gets a hash of the whole in place of the rest.
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : out) {
        h = (h ^ c) * 1099511628211ULL;
    }
    char tail[24];
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(h));
    return out.substr(0, kMaxFileName - 20) + tail;
}

} // namespace

// The steps on mutex files; a friend of SharedMutex.
struct MutexFiles {
    enum class Outcome { Opened, Missing, Retry, Failed };

    static std::shared_ptr<SharedMutex> Wrap(MutexImage* image, size_t size, int fd) {
        std::shared_ptr<SharedMutex> m(new (std::nothrow) SharedMutex());
        if (!m) {
            ::munmap(image, size);
            if (fd >= 0) {
                ::close(fd);
            }
            return nullptr;
        }
        m->image_ = image;
        m->size_ = size;
        m->fd_ = fd;
        return m;
    }

    static MutexImage* Map(int fd, size_t size) {
        void* p =
            ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | (fd < 0 ? MAP_ANONYMOUS : 0), fd, 0);
        return p == MAP_FAILED ? nullptr : static_cast<MutexImage*>(p);
    }

    // Writes a fresh image (header, lock, DACL) into mapped memory of the right size.
    static bool Fill(MutexImage* image, size_t size, const MutexSecurity& security) {
        std::memcpy(image->magic, kMagic, sizeof kMagic);
        image->version = kVersion;
        image->imageSize = static_cast<std::uint32_t>(size);
        image->daclKind = security.kind == DaclKind::List ? kDaclList : kDaclNull;
        image->daclSize =
            security.kind == DaclKind::List ? static_cast<std::uint32_t>(security.acl.size()) : 0;
        if (image->daclSize) {
            std::memcpy(reinterpret_cast<BYTE*>(image) + sizeof(MutexImage), security.acl.data(),
                        image->daclSize);
        }
        return InitLock(&image->lock);
    }

    // Checks the image of a file another process made and takes its DACL.
    static bool Adopt(SharedMutex& m) {
        const MutexImage* image = m.image_;
        if (std::memcmp(image->magic, kMagic, sizeof kMagic) != 0 || image->version != kVersion ||
            image->imageSize != m.size_ || image->daclSize > m.size_ - sizeof(MutexImage)) {
            return false;
        }
        const BYTE* acl = reinterpret_cast<const BYTE*>(image) + sizeof(MutexImage);
        if (image->daclKind == kDaclNull) {
            m.security_.kind = DaclKind::Null;
            return true;
        }
        if (image->daclKind != kDaclList || !AclIsValid(acl, image->daclSize)) {
            return false;
        }
        m.security_.kind = DaclKind::List;
        m.security_.acl.assign(acl, acl + AclSizeOf(acl));
        return true;
    }

    static Outcome OpenExisting(const std::string& file, std::shared_ptr<SharedMutex>& out, DWORD& error) {
        int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            error = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
            return errno == ENOENT ? Outcome::Missing : Outcome::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // No process holds the object: its last holder ended without closing it.
            if (SameFile(fd, file)) {
                ::unlink(file.c_str());
            }
            ::close(fd);
            return Outcome::Retry;
        }
        struct stat st {};
        if (!FlockRetrying(fd, LOCK_SH) || !SameFile(fd, file) || ::fstat(fd, &st) != 0) {
            ::close(fd);
            return Outcome::Retry;
        }
        size_t size = static_cast<size_t>(st.st_size);
        MutexImage* image = size >= sizeof(MutexImage) && size <= kMaxImage ? Map(fd, size) : nullptr;
        if (!image) {
            ::close(fd);
            error = ERROR_INVALID_HANDLE;
            return Outcome::Failed;
        }
        out = Wrap(image, size, fd);
        if (!out || !Adopt(*out)) {
            out.reset();
            error = ERROR_INVALID_HANDLE;
            return Outcome::Failed;
        }
        out->path_ = file;
        return Outcome::Opened;
    }

    // A mutex of this process in anonymous shared memory.
    static std::shared_ptr<SharedMutex> Unnamed(bool initialOwner) {
        MutexImage* image = Map(-1, sizeof(MutexImage));
        MutexSecurity security;
        security.kind = DaclKind::Null;
        if (!image || !Fill(image, sizeof(MutexImage), security)) {
            if (image) {
                ::munmap(image, sizeof(MutexImage));
            }
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        auto m = Wrap(image, sizeof(MutexImage), -1);
        if (!m) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        m->security_ = security;
        if (initialOwner) {
            m->Acquire(INFINITE);
        }
        return m;
    }

    // Builds the object under a temporary name and links it into place. *lost is set when
    // another process linked its object first.
    static std::shared_ptr<SharedMutex> Create(const std::string& file, const MutexSecurity& security,
                                               bool initialOwner, bool* lost, DWORD& error) {
        static std::atomic<unsigned> counter{0};
        *lost = false;
        error = ERROR_PATH_NOT_FOUND;
        std::string dir = file.substr(0, file.rfind('/'));
        RemoveAbandonedCreations(dir);
        std::string tmp = dir + "/" + kCreatingPrefix + std::to_string(::getpid()) + "-" +
                          std::to_string(counter.fetch_add(1));
        int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            return nullptr;
        }
        // Held from the start, so that no sweep of another process takes the file away.
        size_t aclBytes = security.kind == DaclKind::List ? security.acl.size() : 0;
        size_t size = (sizeof(MutexImage) + aclBytes + 7) & ~size_t(7);
        MutexImage* image = FlockRetrying(fd, LOCK_SH) && ::ftruncate(fd, static_cast<off_t>(size)) == 0
                                ? Map(fd, size)
                                : nullptr;
        if (!image || !Fill(image, size, security)) {
            if (image) {
                ::munmap(image, size);
            }
            ::close(fd);
            ::unlink(tmp.c_str());
            error = ERROR_NOT_ENOUGH_MEMORY;
            return nullptr;
        }
        std::shared_ptr<SharedMutex> m = Wrap(image, size, fd);
        if (!m) {
            ::unlink(tmp.c_str());
            error = ERROR_NOT_ENOUGH_MEMORY;
            return nullptr;
        }
        m->security_ = security;
        // Owned before it becomes visible, so no other process can take it first.
        if (initialOwner) {
            m->Acquire(INFINITE);
        }
        int linked = ::link(tmp.c_str(), file.c_str());
        int linkError = errno;
        ::unlink(tmp.c_str());
        if (linked != 0) {
            if (initialOwner) {
                m->Release();
            }
            // Another process linked its object first, or swept the file away: try again.
            *lost = linkError == EEXIST || linkError == ENOENT;
            error = ERROR_ACCESS_DENIED;
            return nullptr;
        }
        m->path_ = file;
        return m;
    }
};

SharedMutex::~SharedMutex() {
    // A lock a thread of this process may still own stays mapped (and its file held), so that
    // the owner's end still marks it abandoned for the other processes.
    if (MaybeHeldHere()) {
        return;
    }
    if (image_) {
        ::munmap(image_, size_);
    }
    if (fd_ < 0) {
        return;
    }
    struct stat identity {};
    bool known = ::fstat(fd_, &identity) == 0;
    ::close(fd_);
    if (known && !path_.empty()) {
        RemoveIfUnused(path_, identity);
    }
}

int SharedMutex::Acquire(DWORD ms) {
    pthread_mutex_t* lock = &image_->lock;
    int rc = 0;
    if (ms == 0) {
        rc = pthread_mutex_trylock(lock);
    } else if (ms == INFINITE) {
        rc = pthread_mutex_lock(lock);
    } else {
        timespec deadline{};
        ::clock_gettime(CLOCK_MONOTONIC, &deadline);
        deadline.tv_sec += ms / 1000;
        deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        rc = pthread_mutex_clocklock(lock, CLOCK_MONOTONIC, &deadline);
    }
    if (rc == EOWNERDEAD) {
        // The owner ended while holding it; the lock is ours and made usable again.
        pthread_mutex_consistent(lock);
    }
    if (rc == 0 || rc == EOWNERDEAD) {
        heldHere_.fetch_add(1);
    }
    return rc;
}

int SharedMutex::Release() {
    int rc = pthread_mutex_unlock(&image_->lock);
    if (rc == 0) {
        heldHere_.fetch_sub(1);
    }
    return rc;
}

std::shared_ptr<SharedMutex> CreateUnnamedMutex(bool initialOwner) {
    return MutexFiles::Unnamed(initialOwner);
}

std::string MutexFileOf(std::u16string_view name, DWORD& error) {
    for (std::u16string_view prefix : {std::u16string_view(u"Global\\"), std::u16string_view(u"Local\\")}) {
        if (name.size() >= prefix.size() && EqualNoCase(name.substr(0, prefix.size()), prefix)) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    if (name.empty()) {
        error = ERROR_INVALID_NAME;
        return "";
    }
    std::string root = Machine()->root;
    if (name.find(u'\\') != std::u16string_view::npos || root.empty()) {
        error = ERROR_PATH_NOT_FOUND;
        return "";
    }
    return root + "/objects/mutex/" + EscapeName(name);
}

std::shared_ptr<SharedMutex> OpenNamedMutex(const std::string& file, const MutexSecurity* security,
                                            bool initialOwner, bool* created, DWORD& error) {
    *created = false;
    std::lock_guard<std::mutex> guard(g_cacheLock);
    if (auto known = Cache()[file].lock()) {
        return known;
    }
    if (security) {
        MakeDirs(file.substr(0, file.rfind('/')));
    }
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        std::shared_ptr<SharedMutex> m;
        switch (MutexFiles::OpenExisting(file, m, error)) {
        case MutexFiles::Outcome::Opened:
            Cache()[file] = m;
            return m;
        case MutexFiles::Outcome::Failed:
            return nullptr;
        case MutexFiles::Outcome::Retry:
            continue;
        case MutexFiles::Outcome::Missing:
            break;
        }
        if (!security) {
            error = ERROR_FILE_NOT_FOUND;
            return nullptr;
        }
        bool lost = false;
        m = MutexFiles::Create(file, *security, initialOwner, &lost, error);
        if (m) {
            Cache()[file] = m;
            *created = true;
            return m;
        }
        if (!lost) {
            return nullptr;
        }
    }
    error = ERROR_ACCESS_DENIED;
    return nullptr;
}

} // namespace gryn::platform
