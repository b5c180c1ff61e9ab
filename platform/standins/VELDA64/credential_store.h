// The stand-in's credential store: the items of each user and printer, kept in the memory of
// the process only (nothing is ever written to a file), wiped when replaced or forgotten.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velda {

// One stored value: its kind (1 UTF-16 text with its terminator, 4 a 32-bit value) and bytes.
struct StoredItem {
    DWORD kind = 0;
    std::vector<BYTE> bytes;
};

// Whose items: the user the process runs as and the printer, both compared without regard to
// case.
struct StoreKey {
    std::u16string user;
    std::u16string printer;
};

// Stores a copy of the value (kind and bytes), replacing and wiping an older one. An empty
// value forgets the item.
void PutItem(const StoreKey& key, DWORD item, DWORD kind, const BYTE* bytes, std::size_t size);
// Copies the item into *out (wiped first); false when it is not stored.
bool GetItem(const StoreKey& key, DWORD item, StoredItem* out);
// True when the item is stored.
bool HasItem(const StoreKey& key, DWORD item);
// The bit (item - 1) of each item 1-31 stored for the key.
DWORD HeldItemsMask(const StoreKey& key);
// Forgets every item of every key (wiped).
void ForgetAll();

// Overwrites the bytes with zeros in a way the compiler keeps.
void Wipe(std::vector<BYTE>& bytes);

} // namespace velda
