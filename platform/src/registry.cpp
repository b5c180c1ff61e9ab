// The registry's key functions: open, create, close, delete and enumerate keys.
#include "platform/winreg.h"

#include "registry_keys.h"
#include "wide.h"

#include <cstring>

using namespace gryn::platform;

namespace {

// Opens an existing subkey of an open key with the rights asked for. The key must exist
// before its rights are looked at (a missing key is ERROR_FILE_NOT_FOUND for anyone).
LSTATUS OpenSubkey(const OpenKey& parent, std::u16string_view sub, REGSAM desired, PHKEY result) {
    std::u16string path;
    DWORD rc = JoinKeyPath(parent.path, sub, path);
    if (rc != ERROR_SUCCESS) {
        return static_cast<LSTATUS>(rc);
    }
    std::shared_ptr<const Hive> hive;
    const RegKey* base = nullptr;
    rc = LoadKey(parent, hive, base);
    if (rc != ERROR_SUCCESS) {
        return static_cast<LSTATUS>(rc);
    }
    const RegKey* key = hive->FindKey(path);
    if (!key) {
        return ERROR_FILE_NOT_FOUND;
    }
    REGSAM granted = 0;
    rc = GrantAccess(parent.hive, desired, &granted);
    if (rc != ERROR_SUCCESS) {
        return static_cast<LSTATUS>(rc);
    }
    OpenKey opened = parent;
    opened.path = key->path;
    opened.access = granted;
    *result = InsertKey(std::move(opened));
    return ERROR_SUCCESS;
}

// Creates a key (and its missing parents) in the hive of an open key. Answers the key's
// spelled path and whether it is new.
DWORD CreatePath(const OpenKey& parent, const std::u16string& path, std::u16string& spelled, bool* created) {
    return EditHive(parent.file, [&](Hive& hive) -> DWORD {
        if (!hive.FindKey(parent.path)) {
            return ERROR_KEY_DELETED;
        }
        RegKey* key = hive.CreateKey(path, created);
        spelled = key->path;
        return ERROR_SUCCESS;
    });
}

} // namespace

PLATFORM_API LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    if (!phkResult) {
        return ERROR_INVALID_PARAMETER;
    }
    *phkResult = nullptr;
    OpenKey parent;
    DWORD rc = ResolveKey(hKey, parent);
    if (rc != ERROR_SUCCESS) {
        return static_cast<LSTATUS>(rc);
    }
    if (View(lpSubKey).empty() && parent.predefined) {
        *phkResult = hKey;
        return ERROR_SUCCESS;
    }
    return OpenSubkey(parent, View(lpSubKey), samDesired, phkResult);
}

PLATFORM_API LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
    if (!phkResult) {
        return ERROR_INVALID_PARAMETER;
    }
    OpenKey parent;
    DWORD rc = ResolveKey(hKey, parent);
    if (rc != ERROR_SUCCESS) {
        return static_cast<LSTATUS>(rc);
    }
    // No subkey answers the same handle; otherwise the most the caller may have.
    if (View(lpSubKey).empty()) {
        *phkResult = hKey;
        return ERROR_SUCCESS;
    }
    *phkResult = nullptr;
    return OpenSubkey(parent, View(lpSubKey), MAXIMUM_ALLOWED, phkResult);
}

PLATFORM_API LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired,
                                     LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition) {
    if (!phkResult || !lpSubKey) {
        return ERROR_INVALID_PARAMETER;
    }
    *phkResult = nullptr;
    OpenKey parent;
    DWORD rc = ResolveKey(hKey, parent);
    std::u16string path;
    if (rc == ERROR_SUCCESS) {
        rc = JoinKeyPath(parent.path, View(lpSubKey), path);
    }
    REGSAM granted = 0;
    if (rc == ERROR_SUCCESS) {
        rc = GrantAccess(parent.hive, samDesired, &granted);
    }
    std::shared_ptr<const Hive> hive;
    const RegKey* base = nullptr;
    if (rc == ERROR_SUCCESS) {
        rc = LoadKey(parent, hive, base);
    }
    if (rc != ERROR_SUCCESS) {
        return static_cast<LSTATUS>(rc);
    }
    // An existing key is opened; a new one needs the right to create keys in this hive
    // (checked against the hive's owner, not the rights of the parent's handle).
    OpenKey opened = parent;
    opened.access = granted;
    bool created = false;
    if (const RegKey* key = hive->FindKey(path)) {
        opened.path = key->path;
    } else if (!(MaxAccess(parent.hive) & KEY_CREATE_SUB_KEY)) {
        return ERROR_ACCESS_DENIED;
    } else if ((rc = CreatePath(parent, path, opened.path, &created)) != ERROR_SUCCESS) {
        return static_cast<LSTATUS>(rc);
    }
    if (lpdwDisposition) {
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    *phkResult = InsertKey(std::move(opened));
    return ERROR_SUCCESS;
}

PLATFORM_API LSTATUS RegCloseKey(HKEY hKey) {
    if (hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CURRENT_USER) {
        return ERROR_SUCCESS;
    }
    return RemoveKey(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

PLATFORM_API LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    if (!lpSubKey) {
        return ERROR_INVALID_PARAMETER;
    }
    OpenKey parent;
    DWORD rc = ResolveKey(hKey, parent);
    std::u16string path;
    if (rc == ERROR_SUCCESS) {
        rc = JoinKeyPath(parent.path, View(lpSubKey), path);
    }
    std::shared_ptr<const Hive> hive;
    const RegKey* base = nullptr;
    if (rc == ERROR_SUCCESS) {
        rc = LoadKey(parent, hive, base);
    }
    if (rc != ERROR_SUCCESS) {
        return static_cast<LSTATUS>(rc);
    }
    if (!hive->FindKey(path)) {
        return ERROR_FILE_NOT_FOUND;
    }
    // The hive root cannot go; a key with subkeys is refused as Windows does.
    if (path.empty() || !(MaxAccess(parent.hive) & DELETE)) {
        return ERROR_ACCESS_DENIED;
    }
    return static_cast<LSTATUS>(EditHive(parent.file, [&](Hive& h) -> DWORD {
        if (!h.FindKey(path)) {
            return ERROR_FILE_NOT_FOUND;
        }
        if (h.HasSubkeys(path)) {
            return ERROR_ACCESS_DENIED;
        }
        h.RemoveKey(path);
        return ERROR_SUCCESS;
    }));
}

PLATFORM_API LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                                   LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                                   FILETIME* lpftLastWriteTime) {
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass)) {
        return ERROR_INVALID_PARAMETER;
    }
    OpenKey open;
    DWORD rc = ResolveKey(hKey, open);
    if (rc == ERROR_SUCCESS && !(open.access & KEY_ENUMERATE_SUB_KEYS)) {
        rc = ERROR_ACCESS_DENIED;
    }
    std::shared_ptr<const Hive> hive;
    const RegKey* key = nullptr;
    if (rc == ERROR_SUCCESS) {
        rc = LoadKey(open, hive, key);
    }
    if (rc != ERROR_SUCCESS) {
        return static_cast<LSTATUS>(rc);
    }
    std::vector<std::u16string> names = hive->SubkeyNames(key->path);
    if (dwIndex >= names.size()) {
        return ERROR_NO_MORE_ITEMS;
    }
    const std::u16string& name = names[dwIndex];
    if (!CopyOut(name, lpName, *lpcchName)) {
        return ERROR_MORE_DATA;
    }
    *lpcchName = static_cast<DWORD>(name.size());
    // Keys have no class; their last write time is not kept.
    if (lpcchClass) {
        if (lpClass && *lpcchClass > 0) {
            lpClass[0] = 0;
        }
        *lpcchClass = 0;
    }
    if (lpftLastWriteTime) {
        std::memset(lpftLastWriteTime, 0, sizeof *lpftLastWriteTime);
    }
    return ERROR_SUCCESS;
}
