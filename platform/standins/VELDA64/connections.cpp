// The stand-in's table of open connections.
#include "connections.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace velda {
namespace {

// Guards the table and the handle counter together. The functions below hold it for their whole
// body, and std::mutex is not recursive, so none of them may call another.
std::mutex& TableLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::uintptr_t, Connection>& Table() {
    static std::map<std::uintptr_t, Connection> table;
    return table;
}

// Handles count up from a base that no address of the process is likely to be mistaken for.
std::uintptr_t& NextHandle() {
    static std::uintptr_t next = 0x4A430000;
    return next;
}

} // namespace

HANDLE OpenConnection(const StoreKey& key) {
    std::lock_guard<std::mutex> hold(TableLock());
    // Incremented before use, so the first handle is 0x4A430001. A closed handle's number is not
    // handed out again, so a stale handle is simply not found.
    const std::uintptr_t handle = ++NextHandle();
    Table()[handle] = Connection{key, 0};
    return reinterpret_cast<HANDLE>(handle);
}

bool FindConnection(HANDLE handle, Connection* out) {
    std::lock_guard<std::mutex> hold(TableLock());
    auto found = Table().find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == Table().end()) {
        return false;
    }
    *out = found->second;
    return true;
}

bool ChangeConnectionMode(HANDLE handle, DWORD set, DWORD clear) {
    std::lock_guard<std::mutex> hold(TableLock());
    auto found = Table().find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == Table().end()) {
        return false;
    }
    // A bit in both words ends up cleared: mode 1 with set 6 and clear 3 becomes 7, then 4.
    found->second.mode = (found->second.mode | set) & ~clear;
    return true;
}

bool CloseConnection(HANDLE handle) {
    std::lock_guard<std::mutex> hold(TableLock());
    // Erasing by key gives 0 or 1, so closing the same handle twice answers false.
    return Table().erase(reinterpret_cast<std::uintptr_t>(handle)) == 1;
}

DWORD OpenConnectionCount() {
    std::lock_guard<std::mutex> hold(TableLock());
    return static_cast<DWORD>(Table().size());
}

} // namespace velda
