// The stand-in's credential store in process memory.
#include "credential_store.h"

#include "platform/winbase.h"

#include <algorithm>
#include <mutex>

namespace velda {
namespace {

// PutItem removes the old entry before it appends, so a key and item pair has at most one entry.
struct Entry {
    StoreKey key;
    DWORD item;
    StoredItem value;
};

std::mutex& StoreLock() {
    static std::mutex lock;
    return lock;
}

// The entries live as long as the process: the library is linked so that unloading it keeps
// its memory, as the driver loads it anew for each exchange.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

bool SameKey(const StoreKey& a, const StoreKey& b) {
    return lstrcmpiW(a.user.c_str(), b.user.c_str()) == 0 &&
           lstrcmpiW(a.printer.c_str(), b.printer.c_str()) == 0;
}

// Takes no lock itself: callers must hold StoreLock, and may use the iterator only until the
// vector changes.
std::vector<Entry>::iterator Find(const StoreKey& key, DWORD item) {
    return std::find_if(Entries().begin(), Entries().end(),
                        [&](const Entry& e) { return e.item == item && SameKey(e.key, key); });
}

} // namespace

// Zeroes the contents but keeps the length, so a caller that wants an empty vector must clear it
// as well.
void Wipe(std::vector<BYTE>& bytes) {
    volatile BYTE* p = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        p[i] = 0;
    }
}

void PutItem(const StoreKey& key, DWORD item, DWORD kind, const BYTE* bytes, std::size_t size) {
    std::lock_guard<std::mutex> hold(StoreLock());
    auto found = Find(key, item);
    if (found != Entries().end()) {
        // Must come before the erase, which releases the buffer with whatever it still holds.
        Wipe(found->value.bytes);
        Entries().erase(found);
    }
    // Tested only after the old entry is gone, which is what makes an empty value act as a
    // removal.
    if (size == 0 || !bytes) {
        return;
    }
    Entry entry{key, item, {kind, std::vector<BYTE>(bytes, bytes + size)}};
    Entries().push_back(std::move(entry));
}

bool GetItem(const StoreKey& key, DWORD item, StoredItem* out) {
    std::lock_guard<std::mutex> hold(StoreLock());
    // Zeroed first because the assignment below may free the old buffer. On a miss the bytes end
    // up empty, while out->kind stays as it was.
    Wipe(out->bytes);
    auto found = Find(key, item);
    if (found == Entries().end()) {
        out->bytes.clear();
        return false;
    }
    *out = found->value;
    return true;
}

bool HasItem(const StoreKey& key, DWORD item) {
    std::lock_guard<std::mutex> hold(StoreLock());
    return Find(key, item) != Entries().end();
}

DWORD HeldItemsMask(const StoreKey& key) {
    std::lock_guard<std::mutex> hold(StoreLock());
    DWORD mask = 0;
    for (const Entry& e : Entries()) {
        // The range keeps the shift within 0 to 30; item 0 or 33 would shift by an invalid amount.
        // Items 1 and 3 together give 5.
        if (e.item >= 1 && e.item <= 31 && SameKey(e.key, key)) {
            mask |= 1u << (e.item - 1);
        }
    }
    return mask;
}

void ForgetAll() {
    std::lock_guard<std::mutex> hold(StoreLock());
    for (Entry& e : Entries()) {
        Wipe(e.value.bytes);
    }
    Entries().clear();
}

} // namespace velda
