// The machine's shared count of stored-file writes: the mapped file "objects/store-changes" of the
// machine root holds one 64-bit count. A writer (holding the store-write lock, so one at a time)
// makes it odd before it rewrites a stored file and even again when its holding of the lock ends;
// readers compare the count with the one they read before their last look at the files.
#include "store_changes.h"

#include "machine_state.h"
#include "store_file.h"

#include "platform/store_reads.h"

#include <atomic>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gryn::platform {

namespace {

constexpr std::size_t kCountBytes = sizeof(std::uint64_t);

// The count of one machine generation: where it is mapped (null: no count) and the id of that
// mapping.
struct Mapping {
    std::uint64_t generation = 0;
    std::uint64_t id = 0;
    std::uint64_t* count = nullptr;
    std::string root;
    dev_t dev = 0;
    ino_t ino = 0;
};

std::mutex g_mapLock;
// Every mapping made stays (a thread may still read through an older one); one a machine root.
std::deque<Mapping>& Mappings() {
    static auto* mappings = new std::deque<Mapping>();
    return *mappings;
}
std::atomic<const Mapping*> g_current{nullptr};
std::uint64_t g_nextId = 1;

// Whether this thread's holding of the store-write lock made the count odd.
thread_local bool t_marked = false;

// Maps the count file of the machine root (made when missing); null when it cannot be.
std::uint64_t* MapCount(const std::string& root, dev_t* dev, ino_t* ino) {
    MakeDirs(root + "/objects");
    const std::string path = root + "/objects/store-changes";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    void* view = MAP_FAILED;
    if (::fstat(fd, &st) == 0 &&
        (static_cast<std::size_t>(st.st_size) >= kCountBytes || ::ftruncate(fd, kCountBytes) == 0)) {
        view = ::mmap(nullptr, kCountBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    ::close(fd);
    *dev = st.st_dev;
    *ino = st.st_ino;
    return view == MAP_FAILED ? nullptr : static_cast<std::uint64_t*>(view);
}

// The mapping of the machine generation, made on its first use.
const Mapping* MappingOf(std::uint64_t generation) {
    std::lock_guard<std::mutex> guard(g_mapLock);
    const Mapping* current = g_current.load(std::memory_order_acquire);
    if (current && current->generation == generation) {
        return current;
    }
    Mapping next;
    next.generation = generation;
    next.root = Machine()->root;
    if (!next.root.empty()) {
        // A machine reloaded over the same root keeps the mapping of its count file.
        struct stat st {};
        const std::string path = next.root + "/objects/store-changes";
        if (current && current->count && current->root == next.root && ::stat(path.c_str(), &st) == 0 &&
            st.st_dev == current->dev && st.st_ino == current->ino) {
            next.count = current->count;
            next.id = current->id;
            next.dev = current->dev;
            next.ino = current->ino;
        } else if ((next.count = MapCount(next.root, &next.dev, &next.ino))) {
            next.id = g_nextId++;
        }
    }
    const Mapping* made = &Mappings().emplace_back(std::move(next));
    g_current.store(made, std::memory_order_release);
    return made;
}

const Mapping* CurrentMapping() {
    const std::uint64_t generation = MachineGeneration();
    const Mapping* current = g_current.load(std::memory_order_acquire);
    return current && current->generation == generation ? current : MappingOf(generation);
}

std::atomic_ref<std::uint64_t> CountOf(const Mapping& mapping) {
    return std::atomic_ref<std::uint64_t>(*mapping.count);
}

} // namespace

StoreChanges CurrentStoreChanges() {
    const Mapping* mapping = CurrentMapping();
    if (!mapping->count) {
        return {};
    }
    const std::uint64_t count = CountOf(*mapping).load(std::memory_order_acquire);
    if (count & 1) {
        return {};
    }
    return {mapping->id, count};
}

void NoteStoreWriteStarts() {
    const Mapping* mapping = CurrentMapping();
    if (t_marked || !mapping->count) {
        return;
    }
    std::atomic_ref<std::uint64_t> count = CountOf(*mapping);
    std::uint64_t now = count.load();
    // A count left odd (a writer that died) stays odd; else it turns odd.
    while ((now & 1) == 0 && !count.compare_exchange_weak(now, now + 1)) {
    }
    t_marked = true;
}

void NoteStoreWritesDone() {
    if (!t_marked) {
        return;
    }
    t_marked = false;
    const Mapping* mapping = CurrentMapping();
    if (!mapping->count) {
        return;
    }
    std::atomic_ref<std::uint64_t> count = CountOf(*mapping);
    std::uint64_t now = count.load();
    while ((now & 1) != 0 && !count.compare_exchange_weak(now, now + 1)) {
    }
}

void NoteStoreWriteUnfinished() {
    t_marked = false;
}

void SettleStoreChanges() {
    const Mapping* mapping = CurrentMapping();
    if (!mapping->count || t_marked) {
        return;
    }
    std::atomic_ref<std::uint64_t> count = CountOf(*mapping);
    std::uint64_t now = count.load();
    while ((now & 1) != 0 && !count.compare_exchange_weak(now, now + 1)) {
    }
}

void NoteOutsideStoreWrite() {
    const Mapping* mapping = CurrentMapping();
    if (mapping->count) {
        CountOf(*mapping).fetch_add(2);
    }
}

} // namespace gryn::platform

PLATFORM_API void GrynNoteStoreWritten() {
    gryn::platform::NoteOutsideStoreWrite();
}
