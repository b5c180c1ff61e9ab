// Open registry keys: the HKEY table, the predefined keys and access rights.
#include "registry_keys.h"

#include "machine_state.h"
#include "platform/winreg.h"

#include <mutex>
#include <unordered_map>

namespace gryn::platform {

namespace {

// Turns HKEY values into key paths with granted rights, and those paths into keys of a hive
// snapshot. GrantAccess settles the rights for an OpenKey, InsertKey trades it for a handle,
// ResolveKey copies it back out and LoadKey looks its path up afresh. Handles share one table and
// one counter, both under g_lock.
constexpr REGSAM kWriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;
constexpr REGSAM kIgnoredRights = KEY_WOW64_64KEY | KEY_WOW64_32KEY;

std::mutex g_lock;
std::unordered_map<ULONG_PTR, OpenKey>& Table() {
    // Allocated once and never deleted, so calls made during static destruction still find a
    // table.
    static auto* table = new std::unordered_map<ULONG_PTR, OpenKey>();
    return *table;
}
// Our HKEY values: apart from kernel handles and below the predefined keys.
ULONG_PTR g_next = 0x10000010;

} // namespace

DWORD ResolveKey(HKEY h, OpenKey& out) {
    if (h == HKEY_LOCAL_MACHINE || h == HKEY_CURRENT_USER) {
        out = OpenKey{};
        out.hive = h == HKEY_LOCAL_MACHINE ? HiveId::LocalMachine : HiveId::CurrentUser;
        out.file = h == HKEY_LOCAL_MACHINE ? MachineHiveFile() : HiveFile(out.hive);
        out.access = MaxAccess(out.hive);
        out.predefined = true;
        return ERROR_SUCCESS;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Table().find(reinterpret_cast<ULONG_PTR>(h));
    if (it == Table().end()) {
        return ERROR_INVALID_HANDLE;
    }
    // Copied under the lock, so the caller's copy outlives a RemoveKey on another thread.
    out = it->second;
    return ERROR_SUCCESS;
}

HKEY InsertKey(OpenKey key) {
    std::lock_guard<std::mutex> guard(g_lock);
    ULONG_PTR value = g_next;
    // Only moves forward, so a removed handle's value is not handed out again: 0x10000010, then
    // 0x10000018.
    g_next += 8;
    key.predefined = false;
    Table()[value] = std::move(key);
    return reinterpret_cast<HKEY>(value);
}

bool RemoveKey(HKEY h) {
    std::lock_guard<std::mutex> guard(g_lock);
    return Table().erase(reinterpret_cast<ULONG_PTR>(h)) != 0;
}

REGSAM MaxAccess(HiveId hive) {
    switch (hive) {
    case HiveId::CurrentUser:
        return KEY_ALL_ACCESS;
    case HiveId::LocalMachine:
        return UserIsAdministrator() ? KEY_ALL_ACCESS : KEY_READ;
    }
    return KEY_READ;
}

DWORD GrantAccess(HiveId hive, REGSAM desired, REGSAM* granted) {
    REGSAM max = MaxAccess(hive);
    REGSAM want = desired & ~kIgnoredRights;
    // Generic rights of keys: read and execute are KEY_READ, write is KEY_WRITE.
    if (want & (GENERIC_READ | GENERIC_EXECUTE)) {
        want |= KEY_READ;
    }
    if (want & GENERIC_WRITE) {
        want |= KEY_WRITE;
    }
    if (want & GENERIC_ALL) {
        want |= KEY_ALL_ACCESS;
    }
    if (want & MAXIMUM_ALLOWED) {
        // Adds only what the identity has, so this flag alone is never refused.
        want |= max;
    }
    want &= ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
    // Only write rights are checked: GENERIC_WRITE on the machine hive without administrator
    // rights brings in KEY_SET_VALUE, which KEY_READ lacks, and is denied with *granted untouched.
    if (want & kWriteRights & ~max) {
        return ERROR_ACCESS_DENIED;
    }
    *granted = want;
    return ERROR_SUCCESS;
}

DWORD LoadKey(const OpenKey& open, std::shared_ptr<const Hive>& hive, const RegKey*& key) {
    DWORD rc = ERROR_SUCCESS;
    hive = ReadHive(open.file, &rc);
    if (!hive) {
        return rc;
    }
    // The caller must keep hive for as long as it uses key.
    key = hive->FindKey(open.path);
    return key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

} // namespace gryn::platform
