// Small file operations of the settings engine: existence, forced delete, copies, file times,
// and installing files from the driver directory.
#include "settings/core/paths.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "settings/core/text_util.h"

#include <string>
#include <string_view>

// Wraps Win32 file calls and builds on them the installing of driver files. An install call takes
// the source path from the context and the target from the system directory or a drive path;
// InstallFile then decides by existence or last write time whether to copy. Existence is tested by
// opening for reading, so a file that cannot be opened that way counts as missing. A separate
// sweep deletes temporaries whose owning process has ended.
int FileExists(LPCWSTR path) {
    if (!path) {
        return 0;
    }
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    CloseHandle(file);
    return 1;
}

// DeleteFileW refuses a read-only file, so the attributes are reset first; a missing file already
// fails at that step and gives 0.
int DeleteFileForce(LPCWSTR path) {
    if (!path || !SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL)) {
        return 0;
    }
    DeleteFileW(path);
    return 1;
}

namespace {

// The process id of a temporary name after its prefix ("<pid>-<tid>.tmp"), or 0 when the rest
// is not of that form.
DWORD TemporaryOwner(std::u16string_view rest) {
    DWORD numbers[2] = {0, 0};
    std::size_t at = 0;
    for (int i = 0; i < 2; ++i) {
        const std::size_t digits = at;
        // An eleventh digit is left unread and so fails the separator test below. For
        // "1234-567.tmp" the first pass reads 1234 up to the dash, the second 567 up to the dot,
        // and "tmp" is left for the last compare; the answer is 1234.
        while (at < rest.size() && rest[at] >= u'0' && rest[at] <= u'9' && at - digits < 10) {
            numbers[i] = numbers[i] * 10 + static_cast<DWORD>(rest[at] - u'0');
            ++at;
        }
        if (at == digits || at >= rest.size() || rest[at] != (i == 0 ? u'-' : u'.')) {
            return 0;
        }
        ++at;
    }
    return EqualsNoCase(rest.substr(at), u"tmp") ? numbers[0] : 0;
}

} // namespace

int RemoveEndedProcessTemporaries(LPCWSTR prefix) {
    if (!prefix) {
        return 0;
    }
    const std::u16string_view start = WView(prefix);
    const std::u16string_view name = WView(FileNameOf(prefix));
    const std::u16string folder(start.substr(0, start.size() - name.size()));
    const std::u16string pattern = std::u16string(start) + u"*.tmp";
    if (name.empty() || pattern.size() >= kPathChars) {
        return 0;
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return 0;
    }
    int removed = 0;
    do {
        const std::u16string_view file(found.cFileName);
        // The search can also match a short 8.3 name, so the prefix is compared again on the long
        // name. The compare comes first because substr throws when the name is shorter than the
        // prefix.
        const DWORD owner =
            EqualsNoCase(file.substr(0, name.size()), name) ? TemporaryOwner(file.substr(name.size())) : 0;
        if (owner == 0 || owner == GetCurrentProcessId()) {
            continue;
        }
        // A process that cannot be opened because no process has its id has ended.
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, owner);
        if (process) {
            CloseHandle(process);
            continue;
        }
        // Another error, such as access denied, can mean a live process, so the file stays. The
        // found name carries no folder, hence the join.
        if (GetLastError() == ERROR_INVALID_PARAMETER &&
            DeleteFileW((folder + std::u16string(file)).c_str())) {
            ++removed;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return removed;
}

int CopyFileNormal(LPCWSTR source, LPCWSTR target, BOOL failIfExists) {
    if (!source || !target) {
        return 0;
    }
    // CopyFileW carries over the source's attributes, read-only included; replacing them leaves
    // the target with the archive attribute alone.
    return CopyFileW(source, target, failIfExists) && SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL) &&
                   SetFileAttributesW(target, FILE_ATTRIBUTE_ARCHIVE)
               ? 1
               : 0;
}

namespace {
bool LastWriteTime(LPCWSTR path, FILETIME& time) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool ok = GetFileTime(file, nullptr, nullptr, &time) != 0;
    CloseHandle(file);
    return ok;
}
} // namespace

// Mode 0 accepts equal last write times only, mode 1 also a newer second file. With first at 10:00
// and second at 11:00, order is 1: mode 0 answers 0, mode 1 answers 1. An unreadable file gives 0,
// which lets InstallFile go on to copy when the target is missing.
int CompareFileTimes(LPCWSTR first, LPCWSTR second, int mode) {
    if (!first || !second || (mode != 0 && mode != 1)) {
        return 0;
    }
    FILETIME a{};
    FILETIME b{};
    if (!LastWriteTime(first, a) || !LastWriteTime(second, b)) {
        return 0;
    }
    LONG order = CompareFileTime(&b, &a);
    return (mode == 0 ? order == 0 : order >= 0) ? 1 : 0;
}

int ReadFileBytes(HANDLE file, void* buffer, DWORD n) {
    DWORD done = 0;
    return ReadFile(file, buffer, n, &done, nullptr) ? static_cast<int>(n) : -1;
}

int WriteFileBytes(HANDLE file, const void* buffer, DWORD n) {
    DWORD done = 0;
    return WriteFile(file, buffer, n, &done, nullptr) ? static_cast<int>(n) : -1;
}

namespace {
// Copies source over target as the mode says (1: when missing; else: when out of date).
int InstallFile(const std::u16string& source, const std::u16string& target, int mode, int timeMode) {
    if (source.empty()) {
        return 0;
    }
    // Going on with one path for both could delete the source before the copy.
    if (EqualsNoCase(source, target)) {
        return 1;
    }
    if (!FileExists(source.c_str())) {
        return 0;
    }
    if (mode == 1) {
        if (FileExists(target.c_str())) {
            return 1;
        }
        return CopyFileNormal(source.c_str(), target.c_str(), FALSE);
    }
    if (CompareFileTimes(source.c_str(), target.c_str(), timeMode)) {
        return 0;
    }
    // CopyFileW cannot overwrite a read-only or hidden target, so the old file goes first.
    if (FileExists(target.c_str())) {
        DeleteFileForce(target.c_str());
    }
    return CopyFileNormal(source.c_str(), target.c_str(), FALSE);
}

std::u16string DriverSource(SettingsContext* context, std::u16string_view name) {
    LPCWSTR path = DriverFilePath(context, std::u16string(name).c_str());
    return std::u16string(WView(path));
}
} // namespace

int InstallToSystemDir(LPCWSTR target, LPCWSTR name, int mode, SettingsContext* context) {
    if (!target || !context) {
        return 0;
    }
    std::u16string source = DriverSource(context, name ? WView(name) : WView(target));
    WCHAR systemTarget[kPathChars] = {};
    JoinSystemDir(systemTarget, kPathChars, target);
    if (systemTarget[0] == 0) {
        return 0;
    }
    return InstallFile(source, std::u16string(WView(systemTarget)), mode, mode == 1 ? 0 : 1);
}

int InstallToPathEx(LPCWSTR target, LPCWSTR name, int mode, SettingsContext* context, int timeMode) {
    if (!target || !context) {
        return 0;
    }
    std::u16string_view t = WView(target);
    // Only a target with a colon as its second character, as in "C:\dir\a.dll", is used as it
    // stands; others go under the system directory, where timeMode is not passed on.
    if (t.size() < 2 || t[1] != u':') {
        return InstallToSystemDir(target, name, mode, context);
    }
    std::u16string source = DriverSource(context, name ? WView(name) : WView(FileNameOf(target)));
    return InstallFile(source, std::u16string(t), mode, timeMode);
}

// Time mode 0 replaces a drive path target in modes other than 1 whenever the times differ, even
// when the target is newer.
int InstallToPath(LPCWSTR target, LPCWSTR name, int mode, SettingsContext* context) {
    return InstallToPathEx(target, name, mode, context, 0);
}
