// The registry hives of the machine: hive files, the per-process cache and locked rewrites.
#include "registry_store.h"

#include "machine_state.h"
#include "store_changes.h"
#include "store_file.h"
#include "store_unit.h"
#include "wide.h"

#include "platform/store_reads.h"
#include "platform/winbase.h"
#include "platform/winspool.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace gryn::platform {

namespace {

// What identifies one version of a hive file.
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    bool operator==(const FileStamp& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
               ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

FileStamp StampOf(const struct stat& st) {
    FileStamp s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
    return s;
}

// A file changed this recently may have been rewritten again inside the file system's timestamp
// resolution, so its bytes are compared as well. A stamp without a fraction of a second may come
// from a file system that keeps whole seconds (or two), so it is racy for two seconds; a stamp
// with nanoseconds comes from one that stamps with the kernel's clock tick (a few milliseconds),
// so a tenth of a second covers the tick and the lag of that clock behind the real time.
constexpr time_t kCoarseRacyWindowSeconds = 2;
constexpr long long kFineRacyWindowNanoseconds = 100'000'000;

bool IsRacy(const FileStamp& s) {
    if (!s.exists) {
        return false;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (s.mtime.tv_nsec == 0) {
        return now.tv_sec - s.mtime.tv_sec <= kCoarseRacyWindowSeconds;
    }
    const long long age = (static_cast<long long>(now.tv_sec) - s.mtime.tv_sec) * 1'000'000'000LL +
                          (now.tv_nsec - s.mtime.tv_nsec);
    return age <= kFineRacyWindowNanoseconds;
}

struct CacheEntry {
    FileStamp stamp;
    std::string text;                 // the bytes parsed
    std::shared_ptr<const Hive> hive; // null when damaged
    DWORD error = 0;
    // The machine's shared count of stored-file writes read before the file was last looked at:
    // while the count reads the same, the entry holds without a look at the file.
    StoreChanges changes;
};

std::mutex g_cacheLock;

// The changes of the hives this process has made or seen (GrynSpoolerChangeCount).
std::atomic<std::uint64_t> g_hiveChanges{0};
// The printers this process closed: what a caller kept of a printer handle's answers goes with the
// handle, but no hive changed (the read scopes keep their hives).
std::atomic<std::uint64_t> g_printerCloses{0};
std::map<std::string, CacheEntry>& Cache() {
    static auto* cache = new std::map<std::string, CacheEntry>();
    return *cache;
}

// Reads the file through one descriptor so that the bytes and their stamp belong together.
DWORD ReadFileWithStamp(const std::string& file, std::string& text, FileStamp& stamp) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            stamp = FileStamp{};
            text.clear();
            return ERROR_SUCCESS;
        }
        return ERROR_CANTREAD;
    }
    struct stat st {};
    DWORD rc = ERROR_SUCCESS;
    if (::fstat(fd, &st) != 0) {
        rc = ERROR_CANTREAD;
    } else if (static_cast<std::uint64_t>(st.st_size) > kMaxHiveBytes) {
        rc = ERROR_BADDB;
    }
    text.clear();
    char buf[65536];
    while (rc == ERROR_SUCCESS) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            rc = ERROR_CANTREAD;
        }
        if (n <= 0) {
            break;
        }
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > kMaxHiveBytes) {
            rc = ERROR_BADDB;
        }
    }
    ::close(fd);
    stamp = StampOf(st);
    return rc;
}

// Parses text into a cache entry (an empty text of a missing file is an empty hive).
CacheEntry MakeEntry(const FileStamp& stamp, std::string text) {
    CacheEntry e;
    e.stamp = stamp;
    if (!stamp.exists) {
        e.hive = std::make_shared<const Hive>();
        return e;
    }
    auto hive = std::make_shared<Hive>();
    if (!Hive::Parse(text, *hive)) {
        e.error = ERROR_BADDB;
        e.text = std::move(text);
        return e;
    }
    e.hive = std::move(hive);
    e.text = std::move(text);
    return e;
}

// A file name for a user's hive: '%', '/', control characters and a leading '.' escaped.
std::string UserFileName(const std::u16string& user) {
    std::u16string safe;
    for (size_t i = 0; i < user.size(); ++i) {
        char16_t c = user[i];
        if (c < 0x20 || c == u'/' || c == u'%' || (i == 0 && c == u'.')) {
            static const char16_t hex[] = u"0123456789ABCDEF";
            safe += u'%';
            safe += hex[(c >> 4) & 0xF];
            safe += hex[c & 0xF];
            continue;
        }
        safe += c;
    }
    return ToUtf8(safe.empty() ? u"%" : safe) + ".hive";
}

// An existing file of the folder whose name matches without regard to case, else name.
std::string FindNoCase(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        return name;
    }
    std::string found = name;
    while (dirent* ent = ::readdir(d)) {
        if (EqualNoCaseUtf8(ent->d_name, name)) {
            found = ent->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

} // namespace

std::string HiveFile(HiveId id) {
    std::string root = Machine()->root;
    if (root.empty()) {
        return "";
    }
    switch (id) {
    case HiveId::LocalMachine:
        return root + "/registry/HKLM.hive";
    case HiveId::CurrentUser: {
        std::string dir = root + "/registry/users";
        return dir + "/" + FindNoCase(dir, UserFileName(UserName()));
    }
    }
    return "";
}

std::string MachineHiveFile() {
    return HiveFile(HiveId::LocalMachine);
}

namespace {

// The hive as its file holds it, through the cache.
std::shared_ptr<const Hive> ReadHiveFile(const std::string& file, DWORD* error) {
    // Read before the file is looked at: a write that ends after this moves the count.
    const StoreChanges changes = CurrentStoreChanges();
    std::lock_guard<std::mutex> guard(g_cacheLock);
    auto it = Cache().find(file);
    if (changes.Known() && it != Cache().end() && it->second.changes == changes) {
        *error = it->second.error;
        return it->second.hive;
    }
    struct stat st {};
    FileStamp now;
    if (::stat(file.c_str(), &st) == 0) {
        now = StampOf(st);
    } else if (errno != ENOENT) {
        *error = ERROR_CANTREAD;
        return nullptr;
    }
    bool fresh = it != Cache().end() && it->second.stamp == now;
    if (!fresh || IsRacy(now)) {
        std::string text;
        FileStamp stamp;
        DWORD rc = ReadFileWithStamp(file, text, stamp);
        if (rc != ERROR_SUCCESS && rc != ERROR_BADDB) {
            *error = rc;
            return nullptr;
        }
        bool same = fresh && stamp == it->second.stamp && text == it->second.text;
        if (!same) {
            CacheEntry entry = MakeEntry(stamp, std::move(text));
            if (rc == ERROR_BADDB) {
                entry.hive = nullptr;
                entry.error = ERROR_BADDB;
            }
            it = Cache().insert_or_assign(file, std::move(entry)).first;
            g_hiveChanges.fetch_add(1);
        }
    }
    it->second.changes = changes;
    *error = it->second.error;
    return it->second.hive;
}

// An edit of the calling thread's batch: applied to the batch's copy of the hive, which starts
// from the file's content (the batch holds the store-write lock from its first edit on). A batch
// of many edits copies the hive once, not once per edit.
DWORD EditPendingHive(StoreBatch& batch, const std::string& file, const std::function<DWORD(Hive&)>& edit) {
    bool fresh = false;
    DWORD rc = ERROR_SUCCESS;
    PendingFile* pending = batch.Touch(file, &fresh, &rc);
    if (!pending) {
        return rc;
    }
    if (fresh) {
        MakeDirs(file.substr(0, file.rfind('/')));
        SettleStores(file);
        std::shared_ptr<const Hive> current = ReadHiveFile(file, &rc);
        if (!current) {
            batch.Drop(file);
            return rc;
        }
        pending->hive = std::make_shared<Hive>(*current);
    } else if (pending->hive.use_count() > 1) {
        pending->hive = std::make_shared<Hive>(*pending->hive);
    }
    // The batch's copy is edited in place: an edit answers an error only before it changes the
    // hive, so a refused edit leaves it as it was.
    rc = edit(*pending->hive);
    if (rc == ERROR_SUCCESS) {
        g_hiveChanges.fetch_add(1);
    }
    return rc;
}

// The calling thread's open read scopes (GrynBeginStoreReads): the hives their reads found, kept
// while this process changes no hive and the machine stays the same.
struct ReadScope {
    int depth = 0;
    std::uint64_t changes = 0;
    std::vector<std::pair<std::string, std::shared_ptr<const Hive>>> hives;
};
// A scope is opened and closed by one thread around its own reads, so the scopes are per thread.
thread_local ReadScope t_reads;

// The count a kept hive stays valid under: the changes of the hives this process made or saw,
// and the machines it took.
std::uint64_t ReadScopeChanges() {
    return g_hiveChanges.load() + MachineGeneration();
}

} // namespace

std::shared_ptr<const Hive> ReadHive(const std::string& file, DWORD* error) {
    *error = ERROR_SUCCESS;
    if (file.empty()) {
        *error = ERROR_CANTOPEN;
        return nullptr;
    }
    // The batch's own copy is read without a look at the file system.
    if (StoreBatch* batch = CurrentStoreBatch()) {
        if (PendingFile* pending = batch->Find(file); pending && pending->hive) {
            return pending->hive;
        }
    }
    ReadScope& scope = t_reads;
    if (scope.depth == 0) {
        SettleStores(file);
        return ReadHiveFile(file, error);
    }
    // Inside a read scope the hive its first read found serves the reads after it, until this
    // process changes a hive (a read that sees another process's change counts too).
    const std::uint64_t before = ReadScopeChanges();
    if (scope.changes != before) {
        scope.hives.clear();
        scope.changes = before;
    }
    for (const auto& [kept, hive] : scope.hives) {
        if (kept == file) {
            return hive;
        }
    }
    SettleStores(file);
    std::shared_ptr<const Hive> hive = ReadHiveFile(file, error);
    if (hive && ReadScopeChanges() == before) {
        scope.hives.emplace_back(file, hive);
    }
    return hive;
}

DWORD EditHive(const std::string& file, const std::function<DWORD(Hive&)>& edit) {
    if (file.empty()) {
        return ERROR_CANTOPEN;
    }
    if (StoreBatch* batch = CurrentStoreBatch()) {
        return EditPendingHive(*batch, file, edit);
    }
    MakeDirs(file.substr(0, file.rfind('/')));
    StoreWriteLock writeLock;
    StoreLock lock(file);
    if (!writeLock.Held() || !lock.Held()) {
        return ERROR_CANTWRITE;
    }
    DWORD rc = ERROR_SUCCESS;
    SettleStores(file);
    std::shared_ptr<const Hive> current = ReadHiveFile(file, &rc);
    if (!current) {
        return rc;
    }
    Hive changed = *current;
    rc = edit(changed);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    std::string text = changed.Serialize();
    // An edit that leaves the bytes as the file holds them (a value written again unchanged) writes
    // nothing: the file, its stamp and the count of changes stay as they are.
    {
        std::lock_guard<std::mutex> guard(g_cacheLock);
        const auto it = Cache().find(file);
        if (it != Cache().end() && it->second.hive == current && it->second.text == text) {
            return ERROR_SUCCESS;
        }
    }
    // Counted before the file is written: a reader that fetched before this moment holds an
    // older count, whatever the write does.
    NoteHiveChange();
    NoteStoreWriteStarts();
    if (text.size() > kMaxHiveBytes || !AtomicWriteFile(file, text)) {
        return ERROR_CANTWRITE;
    }
    // The lock is still held, so the stamp read now belongs to the bytes just written.
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
        CacheEntry entry;
        entry.stamp = StampOf(st);
        entry.text = std::move(text);
        entry.hive = std::make_shared<const Hive>(std::move(changed));
        std::lock_guard<std::mutex> guard(g_cacheLock);
        Cache().insert_or_assign(file, std::move(entry));
    }
    NoteHiveChange();
    return ERROR_SUCCESS;
}

void NoteHiveChange() {
    g_hiveChanges.fetch_add(1);
}

void NotePrinterClosed() {
    g_printerCloses.fetch_add(1);
}

} // namespace gryn::platform

PLATFORM_API BOOL GrynBeginStoreReads() {
    ++gryn::platform::t_reads.depth;
    return TRUE;
}

PLATFORM_API BOOL GrynEndStoreReads() {
    gryn::platform::ReadScope& scope = gryn::platform::t_reads;
    if (scope.depth == 0) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    if (--scope.depth == 0) {
        scope.hives.clear();
    }
    return TRUE;
}

PLATFORM_API BOOL GrynStoreStamp(GRYN_STORE_STAMP* stamp) {
    if (!stamp) {
        return FALSE;
    }
    *stamp = GRYN_STORE_STAMP{};
    // A load of another machine between the readings would pair counts of two machines.
    const std::uint64_t hives = gryn::platform::g_hiveChanges.load();
    const std::uint64_t generation = gryn::platform::MachineGeneration();
    const gryn::platform::StoreChanges changes = gryn::platform::CurrentStoreChanges();
    if (!changes.Known() || generation != gryn::platform::MachineGeneration()) {
        return FALSE;
    }
    stamp->machine = generation;
    stamp->counter = changes.map;
    stamp->writes = changes.count;
    stamp->hives = hives;
    return TRUE;
}

PLATFORM_API ULONGLONG GrynSpoolerChangeCount() {
    // Another machine (Reload) and a closed printer count as a change as well.
    return gryn::platform::g_hiveChanges.load() + gryn::platform::g_printerCloses.load() +
           gryn::platform::MachineGeneration();
}
