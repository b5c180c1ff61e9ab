// Units of stored-file writes: the store-write lock, the journal of a batch and its replay, and
// the batches of the threads.
//
// The journal ("objects/store-journal" in the machine root) holds the new contents of every file
// of one unit:
//   "GRYNJRNL", version (u32), entry count (u32),
//   per entry: path length (u32), the path relative to the machine root, content length (u64),
//              the content,
//   and an FNV-1a hash (u64) of everything before it; numbers little-endian.
// A committer holds the store-write lock, puts the journal in place atomically (the moment the
// unit counts as written), rewrites each file atomically, then removes the journal. A journal
// found by whoever takes the lock next belongs to a writer that died: it is replayed, so the
// files all take the new contents. A journal that fails its checks is removed unread (each file
// is whole in either state).
#include "platform/store_batch.h"

#include "platform/winbase.h"

#include "machine_state.h"
#include "registry_store.h"
#include "store_changes.h"
#include "store_unit.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace gryn::platform {

namespace {

constexpr char kJournalMagic[8] = {'G', 'R', 'Y', 'N', 'J', 'R', 'N', 'L'};
constexpr std::uint32_t kJournalVersion = 1;
constexpr std::uint32_t kMaxJournalEntries = 4096;
constexpr size_t kMaxJournalPath = 4096;

// One file of a unit: its path relative to the machine root and its new content.
struct UnitEntry {
    std::string path;
    std::string bytes;
};

constexpr std::string_view kJournalSuffix = "/objects/store-journal";

std::string JournalPathOf(const std::string& root) {
    return root + std::string(kJournalSuffix);
}

std::uint64_t Fnv1a(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : bytes) {
        h = (h ^ c) * 1099511628211ULL;
    }
    return h;
}

void PutNumber(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

std::string EncodeJournal(const std::vector<UnitEntry>& entries) {
    std::string out(kJournalMagic, sizeof kJournalMagic);
    PutNumber(out, kJournalVersion, 4);
    PutNumber(out, entries.size(), 4);
    for (const UnitEntry& e : entries) {
        PutNumber(out, e.path.size(), 4);
        out += e.path;
        PutNumber(out, e.bytes.size(), 8);
        out += e.bytes;
    }
    PutNumber(out, Fnv1a(out), 8);
    return out;
}

// A bounds-checked reader of the journal's bytes that keeps its first failure.
class JournalCursor {
  public:
    explicit JournalCursor(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t Number(int size) {
        if (!ok_ || bytes_.size() - at_ < static_cast<size_t>(size)) {
            ok_ = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < size; ++i) {
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        }
        at_ += static_cast<size_t>(size);
        return value;
    }
    std::string Bytes(std::uint64_t size) {
        if (!ok_ || bytes_.size() - at_ < size) {
            ok_ = false;
            return "";
        }
        std::string out(bytes_.substr(at_, static_cast<size_t>(size)));
        at_ += static_cast<size_t>(size);
        return out;
    }
    bool Ok() const { return ok_; }
    size_t At() const { return at_; }

  private:
    std::string_view bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

// A relative path that stays inside the machine root: no leading '/', no "." or ".." part, no
// empty part, no NUL.
bool IsInsideRoot(std::string_view path) {
    if (path.empty() || path.size() > kMaxJournalPath || path.front() == '/' ||
        path.find('\0') != std::string_view::npos) {
        return false;
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return true;
}

// Parses a journal; false for any damage.
bool DecodeJournal(std::string_view bytes, std::vector<UnitEntry>& entries) {
    if (bytes.size() < sizeof kJournalMagic + 16 ||
        std::memcmp(bytes.data(), kJournalMagic, sizeof kJournalMagic) != 0) {
        return false;
    }
    JournalCursor hashCursor(bytes.substr(bytes.size() - 8));
    if (hashCursor.Number(8) != Fnv1a(bytes.substr(0, bytes.size() - 8))) {
        return false;
    }
    JournalCursor cursor(bytes.substr(sizeof kJournalMagic, bytes.size() - sizeof kJournalMagic - 8));
    if (cursor.Number(4) != kJournalVersion) {
        return false;
    }
    const std::uint64_t count = cursor.Number(4);
    if (count > kMaxJournalEntries) {
        return false;
    }
    for (std::uint64_t i = 0; i < count && cursor.Ok(); ++i) {
        UnitEntry entry;
        entry.path = cursor.Bytes(cursor.Number(4));
        entry.bytes = cursor.Bytes(cursor.Number(8));
        if (!cursor.Ok() || !IsInsideRoot(entry.path)) {
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return cursor.Ok() && cursor.At() == bytes.size() - sizeof kJournalMagic - 8;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Writes each entry's content into its file (atomically, under the file's lock) and flushes the
// folders; false at the first file that cannot be written.
bool WriteEntries(const std::string& root, const std::vector<UnitEntry>& entries) {
    std::set<std::string> folders;
    for (const UnitEntry& e : entries) {
        const std::string target = root + "/" + e.path;
        MakeDirs(FolderOf(target));
        StoreLock lock(target);
        if (!lock.Held() || !AtomicWriteFile(target, e.bytes)) {
            return false;
        }
        folders.insert(FolderOf(target));
    }
    for (const std::string& folder : folders) {
        SyncFolder(folder);
    }
    return true;
}

// Removes the journal once its unit is in place.
void RemoveJournal(const std::string& journal) {
    ::unlink(journal.c_str());
    SyncFolder(FolderOf(journal));
    CountStoreStep();
}

// Finishes the unit of a writer that died (the store-write lock is held): the files take the
// journal's contents and the journal goes. A damaged journal is removed; a file that cannot be
// written keeps the journal for the next try (false then: the shared count stays odd, so readers
// keep looking for the journal).
bool ReplayJournal(const std::string& root) {
    const std::string journal = JournalPathOf(root);
    std::optional<std::string> bytes = ReadWholeFile(journal);
    if (!bytes) {
        return true;
    }
    NoteStoreWriteStarts();
    std::vector<UnitEntry> entries;
    if (DecodeJournal(*bytes, entries) && !WriteEntries(root, entries)) {
        NoteStoreWriteUnfinished();
        return false;
    }
    RemoveJournal(journal);
    return true;
}

// Writes the files of a unit (the store-write lock is held). One file is simply rewritten
// atomically; several go through the journal.
bool WriteUnit(const std::string& root, const std::vector<UnitEntry>& entries) {
    NoteStoreWriteStarts();
    if (entries.size() == 1) {
        return WriteEntries(root, entries);
    }
    const std::string journal = JournalPathOf(root);
    if (!AtomicWriteFile(journal, EncodeJournal(entries))) {
        return false;
    }
    SyncFolder(FolderOf(journal));
    if (!WriteEntries(root, entries)) {
        // The journal stays, and the count odd: the next holder of the lock finishes the unit.
        NoteStoreWriteUnfinished();
        return false;
    }
    RemoveJournal(journal);
    return true;
}

// The store-write lock of the thread: the lock file held and how often it was taken. The lock is
// recursive for the thread that holds it, so its depth and file are the holding thread's own.
thread_local int t_lockDepth = 0;
thread_local StoreLock* t_lock = nullptr;

// The batch the calling thread opened: its writes go to the batch, other threads' writes do not.
thread_local StoreBatch* t_batch = nullptr;

} // namespace

StoreWriteLock::StoreWriteLock() {
    if (t_lockDepth > 0) {
        ++t_lockDepth;
        held_ = true;
        return;
    }
    const std::string root = Machine()->root;
    if (root.empty()) {
        return;
    }
    // The journal's folder holds the folder of the lock files, which the lock makes.
    const std::string journal = JournalPathOf(root);
    auto* lock = new StoreLock(journal);
    if (!lock->Held()) {
        delete lock;
        return;
    }
    t_lock = lock;
    t_lockDepth = 1;
    held_ = true;
    if (ReplayJournal(root)) {
        SettleStoreChanges();
    }
}

StoreWriteLock::~StoreWriteLock() {
    if (held_ && --t_lockDepth == 0) {
        // The count moves on before the lock goes, so no other writer marks it in between.
        NoteStoreWritesDone();
        delete t_lock;
        t_lock = nullptr;
    }
}

void SettleStores(const std::string& hostPathInFolder) {
    RemoveDeadWritersTemps(hostPathInFolder);
    const std::shared_ptr<const MachineSettings> machine = Machine();
    if (machine->root.empty()) {
        return;
    }
    const std::string journal = JournalPathOf(machine->root);
    RemoveDeadWritersTemps(journal);
    // An even shared count says that no writer is under way and none died half-way, so no journal
    // is left: the look at the file system is spared.
    if (t_lockDepth == 0 && !CurrentStoreChanges().Known() && ::access(journal.c_str(), F_OK) == 0) {
        StoreWriteLock settle; // waits for a live committer, or replays a dead one's journal
    }
}

PendingFile* StoreBatch::Find(const std::string& hostPath) {
    auto it = files_.find(hostPath);
    return it == files_.end() ? nullptr : &it->second;
}

PendingFile* StoreBatch::Touch(const std::string& hostPath, bool* fresh, DWORD* error) {
    if (!lock_) {
        auto lock = std::make_unique<StoreWriteLock>();
        if (!lock->Held()) {
            *error = ERROR_CANTWRITE;
            return nullptr;
        }
        lock_ = std::move(lock);
    }
    auto [it, inserted] = files_.try_emplace(hostPath);
    *fresh = inserted;
    return &it->second;
}

void StoreBatch::Drop(const std::string& hostPath) {
    files_.erase(hostPath);
}

StoreBatch* CurrentStoreBatch() {
    return t_batch;
}

BOOL BeginBatchLevel() {
    if (!t_batch) {
        t_batch = new StoreBatch();
    }
    ++t_batch->depth_;
    return TRUE;
}

BOOL EndBatchLevel(BOOL commit) {
    StoreBatch* batch = t_batch;
    if (!batch) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    batch->abandoned_ = batch->abandoned_ || !commit;
    if (--batch->depth_ > 0) {
        return TRUE;
    }
    // The batch leaves the thread before its files are written, so the writes below and any
    // read they make go to the files themselves.
    std::unique_ptr<StoreBatch> owned(batch);
    t_batch = nullptr;
    if (owned->abandoned_) {
        SetLastError(ERROR_CANCELLED);
        return FALSE;
    }
    const std::string root = Machine()->root;
    std::vector<UnitEntry> entries;
    for (const auto& [host, pending] : owned->files_) {
        std::string bytes = pending.hive      ? pending.hive->Serialize()
                            : pending.profile ? pending.profile->Serialize()
                                              : std::string();
        if ((!pending.hive && !pending.profile) || (pending.hive && bytes.size() > kMaxHiveBytes) ||
            root.empty() || host.compare(0, root.size() + 1, root + "/") != 0) {
            SetLastError(ERROR_CANTWRITE);
            return FALSE;
        }
        // A file the batch left as it was is not written again.
        std::optional<std::string> current = ReadWholeFile(host);
        if (current && *current == bytes) {
            continue;
        }
        entries.push_back({host.substr(root.size() + 1), std::move(bytes)});
    }
    if (!entries.empty()) {
        NoteHiveChange();
    }
    if (!entries.empty() && !WriteUnit(root, entries)) {
        SetLastError(ERROR_CANTWRITE);
        return FALSE;
    }
    return TRUE;
}

} // namespace gryn::platform

using namespace gryn::platform;

PLATFORM_API BOOL GrynBeginStoreBatch() {
    return BeginBatchLevel();
}

PLATFORM_API BOOL GrynEndStoreBatch(BOOL commit) {
    return EndBatchLevel(commit);
}

PLATFORM_API BOOL GrynIsStoreBatchOpen() {
    return CurrentStoreBatch() ? TRUE : FALSE;
}
