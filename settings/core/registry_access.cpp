// Printer data and registry reads of the stored-settings code, and the data folder named in
// printer data.
#include "settings/core/registry_access.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winreg.h"
#include "platform/winspool.h"
#include "settings/core/context.h"
#include "settings/core/paths.h"
#include "settings/core/text_util.h"

#include <string>

namespace {
// The key paths start below HKEY_LOCAL_MACHINE, which ReadHklmValue supplies, so they carry no
// root name and no leading backslash.
constexpr WCHAR kDriverKey[] = u"SOFTWARE\\KESMO\\GrynDrv";
constexpr WCHAR kJobBinderKey[] = u"Software\\KESMO\\ToolBlend\\VovEvozir";
constexpr WCHAR kJobBinderValue[] = u"INSTALL_COUNT";
constexpr WCHAR kPreviewKey[] = u"Software\\KESMO\\ToolBlend\\Preview";
constexpr WCHAR kPreviewValue[] = u"VERSION";
// The value is read into this many bytes (260 characters).
constexpr DWORD kDataFolderValueBytes = 520;
// Room that the callers need after the folder for their own file names.
constexpr std::size_t kFolderReserve = 47;
// This is 6 less than kFolderReserve because the other branch of FindDataFile checks its length
// before it appends a backslash and "_gryn" (1 + 5 characters). Either way at least 41 characters
// stay free after the finished text; a change to the suffix must change the 47 too.
constexpr std::size_t kProfileReserve = 41;

// FindFirstFileW fails on a path that ends in a backslash, so trailing ones are dropped first:
// "C:\Data\\" is looked up as "C:\Data". A file of that name answers false through the attribute
// test.
bool FolderExists(const std::u16string& folder) {
    std::u16string probe = folder;
    while (probe.size() > 3 && probe.back() == u'\\') {
        probe.pop_back();
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(probe.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
} // namespace

int GetPrinterDataValue(HANDLE printer, void* buffer, DWORD size, LPCWSTR valueName) {
    if (!printer || !buffer || size == 0 || !valueName) {
        return 0;
    }
    DWORD type = 0;
    DWORD needed = 0;
    return GetPrinterDataW(printer, valueName, &type, static_cast<LPBYTE>(buffer), size, &needed) ==
                   ERROR_SUCCESS
               ? 1
               : 0;
}

int GetPrinterDataSized(HANDLE printer, void* buffer, DWORD size, LPCWSTR valueName, DWORD* stored) {
    // Cleared before the argument checks so that every failing return leaves 0 behind.
    if (stored) {
        *stored = 0;
    }
    if (!printer || !buffer || size == 0 || !valueName) {
        return 0;
    }
    DWORD type = 0;
    DWORD needed = 0;
    if (GetPrinterDataW(printer, valueName, &type, static_cast<LPBYTE>(buffer), size, &needed) !=
            ERROR_SUCCESS ||
        needed > size) {
        return 0;
    }
    if (stored) {
        *stored = needed;
    }
    return 1;
}

int ReadHklmValue(LPCWSTR subKey, LPCWSTR valueName, BYTE* buffer, DWORD size) {
    // A null valueName is let through on purpose of the API: RegQueryValueExW then reads the key's
    // unnamed default value.
    if (!subKey || !buffer || size == 0) {
        return 0;
    }
    HKEY key = nullptr;
    if (RegOpenKeyW(HKEY_LOCAL_MACHINE, subKey, &key) != ERROR_SUCCESS) {
        return 0;
    }
    DWORD type = 0;
    // In and out: the capacity goes in and the stored length comes back. The length is not passed
    // on, so a caller cannot tell a short value from a full one.
    DWORD bytes = size;
    LSTATUS status = RegQueryValueExW(key, valueName, nullptr, &type, buffer, &bytes);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? 1 : 0;
}

int ReadDriverRegistryValue(LPCWSTR valueName, BYTE* buffer, DWORD size) {
    return ReadHklmValue(kDriverKey, valueName, buffer, size);
}

int IsCompanionFunctionInstalled(int which, SettingsContext*) {
    LPCWSTR key = nullptr;
    LPCWSTR value = nullptr;
    if (which == kCompanionJobBinder) {
        key = kJobBinderKey;
        value = kJobBinderValue;
    } else if (which == kCompanionPreview) {
        key = kPreviewKey;
        value = kPreviewValue;
    } else {
        return 0;
    }
    // Starts at 0 because the read also succeeds for a value shorter than four bytes, which would
    // leave the remaining bytes unset.
    DWORD installed = 0;
    return ReadHklmValue(key, value, reinterpret_cast<BYTE*>(&installed), sizeof installed) && installed != 0
               ? 1
               : 0;
}

// Answers 1 with the text written, 0 when the value is missing, empty, refused or too long, and -1
// just when the per-user folder cannot be found. The destination is untouched unless the answer is
// 1.
int FindDataFile(HANDLE printer, LPCWSTR valueName, LPWSTR destination, std::size_t capacity) {
    // One character more than the 520 bytes offered to the spooler: a value that fills all 260
    // characters without a terminator still ends at the zeroed element 260.
    WCHAR value[kDataFolderValueBytes / sizeof(WCHAR) + 1] = {};
    DWORD type = 0;
    DWORD needed = 0;
    if (!printer || !valueName ||
        GetPrinterDataW(printer, valueName, &type, reinterpret_cast<LPBYTE>(value), kDataFolderValueBytes,
                        &needed) != ERROR_SUCCESS ||
        value[0] == 0) {
        return 0;
    }
    std::u16string text(WView(value));
    std::u16string folder;
    if (StartsWithNoCase(text, u"%USERPROFILE%")) {
        // The per-user data folder itself; the rest of the value is not used.
        WCHAR user[kPathChars] = {};
        if (!UserDataDirP(printer, user, kPathChars) || user[0] == 0) {
            return -1;
        }
        folder = std::u16string(WView(user));
        if (folder.size() + kProfileReserve >= kPathChars) {
            return 0;
        }
    } else {
        if (StartsWithNoCase(text, u"%SYSTEMROOT%")) {
            WCHAR windows[kPathChars] = {};
            UINT n = GetWindowsDirectoryW(windows, kPathChars);
            // On success the answer is the length without the terminator; a buffer that is too
            // small yields the needed size instead, hence the upper test.
            if (n == 0 || n >= kPathChars) {
                return 0;
            }
            // 12 is the length of "%SYSTEMROOT%", so "%SYSTEMROOT%\Data" with the Windows folder
            // "C:\Windows" becomes "C:\Windows\Data".
            folder = std::u16string(windows, n) + text.substr(12);
        } else {
            folder = text;
        }
        if (folder.size() >= kPathChars || folder.size() + kFolderReserve >= kPathChars) {
            return 0;
        }
        // The text comes from printer data, so IsSafeDataFolder must accept it before FolderExists
        // touches the disk. Both look at the folder alone; whether anything named "_gryn" exists
        // in it is not checked.
        if (!IsSafeDataFolder(folder) || !FolderExists(folder)) {
            return 0;
        }
        if (folder.back() != u'\\') {
            folder += u'\\';
        }
        folder += u"_gryn";
    }
    if (!destination || folder.size() + 1 > capacity) {
        return 0;
    }
    PutText(destination, capacity, folder);
    return 1;
}

// One character replaces one, so the length stays and no capacity is needed. The change cannot be
// undone, and names can collide: "A[1]" and "A,1," both end as "A,1,".
LPWSTR EscapeIniBrackets(LPWSTR name) {
    if (!name) {
        return nullptr;
    }
    for (LPWSTR p = name; *p; ++p) {
        if (*p == u'[' || *p == u']') {
            *p = u',';
        }
    }
    return name;
}
