// The stand-in's connections: one per Open of a printer, named by an opaque handle that is only
// ever looked up, never followed.
#pragma once

#include "credential_store.h"

#include "platform/wintypes.h"

namespace velda {

// What a connection stands for: whose credentials, and the mode word that Control changes.
struct Connection {
    StoreKey key;
    DWORD mode = 0;
};

// A new connection for the key; its handle (never null).
HANDLE OpenConnection(const StoreKey& key);
// Copies the connection of a handle into *out; false for a handle that is not open.
bool FindConnection(HANDLE handle, Connection* out);
// Sets the bits of set and then clears those of clear in the connection's mode word; false
// for a handle that is not open.
bool ChangeConnectionMode(HANDLE handle, DWORD set, DWORD clear);
// Ends the connection; false for a handle that is not open.
bool CloseConnection(HANDLE handle);
// How many connections are open in the process.
DWORD OpenConnectionCount();

} // namespace velda
