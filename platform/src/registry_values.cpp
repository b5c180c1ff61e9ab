// The registry's value functions: query, set, delete and enumerate values of a key.
#include "platform/winreg.h"

#include "registry_keys.h"
#include "registry_value_copy.h"
#include "wide.h"

using namespace gryn::platform;

namespace {

// Resolves a key handle and checks it was opened with the right a call needs.
DWORD ResolveWithRight(HKEY h, REGSAM right, OpenKey& open) {
    DWORD rc = ResolveKey(h, open);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    // One matching bit is enough for this test, so it is exact while callers pass a single right,
    // as they do here with KEY_QUERY_VALUE or KEY_SET_VALUE.
    return (open.access & right) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Reads the key of a handle that needs a right; answers the key inside *hive.
DWORD LoadWithRight(HKEY h, REGSAM right, std::shared_ptr<const Hive>& hive, const RegKey*& key) {
    OpenKey open;
    DWORD rc = ResolveWithRight(h, right, open);
    // The key answered points into the hive, so the caller must hold the shared_ptr for as long as
    // it uses the key or its values.
    return rc == ERROR_SUCCESS ? LoadKey(open, hive, key) : rc;
}

} // namespace

namespace gryn::platform {

DWORD CopyValueData(const RegValue& value, LPDWORD type, LPBYTE data, LPDWORD cbData) {
    // The type is written before any size check, so a caller that gets ERROR_MORE_DATA still
    // learns it.
    if (type) {
        *type = value.type;
    }
    const DWORD size = static_cast<DWORD>(value.data.size());
    if (!cbData) {
        return ERROR_SUCCESS;
    }
    if (!data) {
        *cbData = size;
        return ERROR_SUCCESS;
    }
    if (*cbData < size) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    value.data.copy(reinterpret_cast<char*>(data), size);
    // A string stored without its terminator gets one when the buffer has room for it (the
    // size answered stays the stored size).
    bool isString = value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ;
    // Terminated means a whole number of 16-bit characters whose last one is zero; an odd size
    // never counts.
    bool terminated = size >= 2 && size % 2 == 0 && value.data[size - 1] == 0 && value.data[size - 2] == 0;
    // An odd size is first padded to a whole character, then given two zero bytes: 4 stored bytes
    // end at 6, and 5 end at 5 + 1 + 2 = 8.
    DWORD end = size + (size % 2) + 2;
    // *cbData still holds the caller's capacity here, which is why it is overwritten only
    // afterwards. With 4 bytes stored, a 6-byte buffer gets zeros at 4 and 5; a 5-byte buffer gets
    // just the data, still with ERROR_SUCCESS.
    if (isString && !terminated && end <= *cbData) {
        for (DWORD i = size; i < end; ++i) {
            data[i] = 0;
        }
    }
    *cbData = size;
    return ERROR_SUCCESS;
}

} // namespace gryn::platform

PLATFORM_API LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                      LPBYTE lpData, LPDWORD lpcbData) {
    if (lpReserved || (lpData && !lpcbData)) {
        return ERROR_INVALID_PARAMETER;
    }
    std::shared_ptr<const Hive> hive;
    const RegKey* key = nullptr;
    DWORD rc = LoadWithRight(hKey, KEY_QUERY_VALUE, hive, key);
    if (rc != ERROR_SUCCESS) {
        return static_cast<LSTATUS>(rc);
    }
    const RegValue* value = Hive::FindValue(*key, View(lpValueName));
    if (!value) {
        return ERROR_FILE_NOT_FOUND;
    }
    return static_cast<LSTATUS>(CopyValueData(*value, lpType, lpData, lpcbData));
}

PLATFORM_API LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                                    DWORD cbData) {
    OpenKey open;
    DWORD rc = ResolveWithRight(hKey, KEY_SET_VALUE, open);
    if (rc != ERROR_SUCCESS) {
        return static_cast<LSTATUS>(rc);
    }
    // Null data with a zero size is accepted and stores an empty value.
    if (!lpData && cbData != 0) {
        return ERROR_NOACCESS;
    }
    std::u16string_view name = View(lpValueName);
    if (name.size() > kMaxValueNameChars || cbData > kMaxValueBytes) {
        return ERROR_INVALID_PARAMETER;
    }
    std::string bytes(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
    // The handle gives a path, not a key pointer, so the key is looked up again in the hive being
    // edited. A key that has gone since the handle was opened answers ERROR_KEY_DELETED.
    return static_cast<LSTATUS>(EditHive(open.file, [&](Hive& hive) -> DWORD {
        RegKey* key = hive.FindKey(open.path);
        if (!key) {
            return ERROR_KEY_DELETED;
        }
        Hive::SetValue(*key, name, dwType, std::move(bytes));
        return ERROR_SUCCESS;
    }));
}

PLATFORM_API LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    OpenKey open;
    // Deleting needs the same right as setting a value.
    DWORD rc = ResolveWithRight(hKey, KEY_SET_VALUE, open);
    if (rc != ERROR_SUCCESS) {
        return static_cast<LSTATUS>(rc);
    }
    std::u16string_view name = View(lpValueName);
    return static_cast<LSTATUS>(EditHive(open.file, [&](Hive& hive) -> DWORD {
        RegKey* key = hive.FindKey(open.path);
        if (!key) {
            return ERROR_KEY_DELETED;
        }
        return Hive::RemoveValue(*key, name) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    }));
}

PLATFORM_API LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                                   LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) {
        return ERROR_INVALID_PARAMETER;
    }
    std::shared_ptr<const Hive> hive;
    const RegKey* key = nullptr;
    DWORD rc = LoadWithRight(hKey, KEY_QUERY_VALUE, hive, key);
    if (rc != ERROR_SUCCESS) {
        return static_cast<LSTATUS>(rc);
    }
    // Indexes start at 0: for a key with 3 values, 0 to 2 answer a value and 3 ends the
    // enumeration.
    if (dwIndex >= key->values.size()) {
        return ERROR_NO_MORE_ITEMS;
    }
    const RegValue& value = *key->values[dwIndex];
    // A name that does not fit returns before the type, data or either count is written.
    if (!CopyOut(value.name, lpValueName, *lpcchValueName)) {
        return ERROR_MORE_DATA;
    }
    *lpcchValueName = static_cast<DWORD>(value.name.size());
    // ERROR_MORE_DATA from here concerns the data: the name and its length, counted without the
    // terminator, are already filled in.
    return static_cast<LSTATUS>(CopyValueData(value, lpType, lpData, lpcbData));
}
