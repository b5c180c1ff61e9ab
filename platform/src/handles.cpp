// The handle table of the process.
#include "handles.h"

#include <mutex>
#include <unordered_map>

namespace gryn::platform {

namespace {
// Hands out HANDLE values for shared kernel objects and finds or drops those objects again, with
// one lock around each access. Inserting stores a shared reference and a lookup copies it out.
// Removal gives up the table's share alone, so an object looked up earlier lives on while its
// finder holds it.
std::mutex g_lock;
std::unordered_map<ULONG_PTR, std::shared_ptr<KernelObject>>& Table() {
    static auto* table = new std::unordered_map<ULONG_PTR, std::shared_ptr<KernelObject>>();
    return *table;
}
ULONG_PTR g_next = 0x1000;
} // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
    std::lock_guard<std::mutex> guard(g_lock);
    ULONG_PTR value = g_next;
    g_next += 4;
    Table()[value] = std::move(object);
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE h, ObjectKind kind) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Table().find(reinterpret_cast<ULONG_PTR>(h));
    if (it == Table().end() || it->second->kind != kind) {
        return nullptr;
    }
    return it->second;
}

bool RemoveHandle(HANDLE h) {
    // Declared before the guard, so it is destroyed after the lock is released: an object's
    // destructor may then call into the table without deadlocking on g_lock.
    std::shared_ptr<KernelObject> gone;
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Table().find(reinterpret_cast<ULONG_PTR>(h));
    if (it == Table().end()) {
        return false;
    }
    gone = std::move(it->second);
    Table().erase(it);
    return true;
}

bool RemoveHandleOfKind(HANDLE h, ObjectKind kind) {
    std::shared_ptr<KernelObject> gone;
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Table().find(reinterpret_cast<ULONG_PTR>(h));
    if (it == Table().end() || it->second->kind != kind) {
        return false;
    }
    gone = std::move(it->second);
    Table().erase(it);
    return true;
}

} // namespace gryn::platform
