// Open registry keys (HKEY values) and the access rights of the current identity.
#pragma once

#include "registry_store.h"

#include <memory>
#include <string>

namespace gryn::platform {

// What an HKEY stands for: a key path in one hive file, with the rights it was opened with.
// Keys are named by path, so a key deleted (by any process) is seen as gone at the next call.
struct OpenKey {
    HiveId hive = HiveId::LocalMachine;
    std::string file;    // host path of the hive
    std::u16string path; // key path from the hive root, "" for the root
    REGSAM access = 0;   // granted rights (generic rights mapped)
    bool predefined = false;
};

// The key of an HKEY: the predefined HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER (opened with
// the most the identity may have) or one of ours. ERROR_INVALID_HANDLE for anything else.
DWORD ResolveKey(HKEY h, OpenKey& out);
// Puts an open key into the table and answers its new HKEY.
HKEY InsertKey(OpenKey key);
// Takes an HKEY out of the table; false when it is not ours.
bool RemoveKey(HKEY h);

// The most the current identity may have on keys of a hive: everything on the user's own
// hive and, for administrators, on the machine's; read rights otherwise.
REGSAM MaxAccess(HiveId hive);
// Maps the rights a caller asks for (generic rights, MAXIMUM_ALLOWED) to key rights. Answers
// ERROR_ACCESS_DENIED when they include a write right the identity may not have.
DWORD GrantAccess(HiveId hive, REGSAM desired, REGSAM* granted);

// Reads the hive of an open key and finds the key. Answers ERROR_KEY_DELETED when the key
// is gone, or the ReadHive errors. *key points into *hive.
DWORD LoadKey(const OpenKey& open, std::shared_ptr<const Hive>& hive, const RegKey*& key);

} // namespace gryn::platform
