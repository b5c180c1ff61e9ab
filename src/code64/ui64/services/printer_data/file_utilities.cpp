// File utilities of the user-interface library.
#include "printer_data/file_utilities.h"

#include "printer_data/safe_paths.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "settings/engine/ui.h"
#include "contexts/ui_text.h"

#include <string>
#include <string_view>

namespace gryn::ui {

namespace {

// Deletes, creates and copies files and folders on behalf of a printer. DeleteFilesInFolder,
// CreateFolder and CopySettingsFileMode pass the caller's paths through CheckDataPath before they
// change anything on disk, and return 0 when it refuses. ClearReadOnly works on the path as given,
// and CopySettingsFile leaves all its work to InstallToPathEx. The functions keep no state between
// calls.
constexpr std::size_t kPathChars = 260;

// "X:" at the start.
bool HasDriveLetter(LPCWSTR path) {
    // The first character is tested before the second, so an empty string is not read past its
    // terminator.
    return path && path[0] != 0 && path[1] == u':';
}

} // namespace

int DeleteFilesInFolder(LPCWSTR pattern, HANDLE printer) {
    if (!pattern) {
        return 0;
    }
    const std::u16string_view text(pattern);
    const std::size_t slash = text.rfind(u'\\');
    if (slash == std::u16string_view::npos || text.size() >= kPathChars) {
        ReportRefusedPath(text, "DeleteFilesInFolder", PathRefusalReason::kBadForm);
        return 0;
    }
    // The folder part, up to and with its last backslash, begins each entry's full name.
    const std::u16string folder(text.substr(0, slash + 1));
    // Only the folder part is checked, since the last part may hold wildcards: for "C:\data\*.tmp"
    // that is "C:\data".
    if (!CheckDataPath(printer, text.substr(0, slash), PathUse::kWrite, {}, false, "DeleteFilesInFolder")) {
        return 0;
    }
    auto* data = static_cast<WIN32_FIND_DATAW*>(GlobalAlloc(GPTR, sizeof(WIN32_FIND_DATAW)));
    if (!data) {
        return 0;
    }
    int result = 0;
    HANDLE find = FindFirstFileW(pattern, data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::u16string_view name(data->cFileName);
            if (name == u"." || name == u".." || (data->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
                folder.size() + name.size() >= kPathChars) {
                // In a do-while loop this goes on to the FindNextFileW condition, so a skipped
                // entry still moves the search forward.
                continue;
            }
            const std::u16string full = folder + std::u16string(name);
            // DeleteFileW fails on a read-only file, so the attributes are reset first. The result
            // becomes 1 once a reset succeeds, whatever the deletion does.
            if (SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL)) {
                result = 1;
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(find, data));
        FindClose(find);
    }
    GlobalFree(data);
    return result;
}

int ClearReadOnly(LPCWSTR path) {
    // A null path is treated like a missing file, and the result is 1 in every case.
    const DWORD attributes = path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    return 1;
}

int CreateFolder(LPCWSTR path, HANDLE printer) {
    if (!path || !CheckDataPath(printer, WView(path), PathUse::kWrite, {}, true, "CreateFolder")) {
        return 0;
    }
    if (CreateDirectoryW(path, nullptr)) {
        return 1;
    }
    // A name that already exists counts as success. Only the last level is created, so a missing
    // parent folder gives 0.
    return GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
}

int CopySettingsFile(LPCWSTR destination, LPCWSTR sourceName, int mode, SettingsContext* context,
                     int newerOnly) {
    return InstallToPathEx(destination, sourceName, mode, context, newerOnly);
}

int CopySettingsFileMode(LPCWSTR destination, LPCWSTR source, int /*mode*/, HANDLE printer) {
    if (!HasDriveLetter(destination) || !HasDriveLetter(source)) {
        return 0;
    }
    // Equal paths must leave here, because the destination is deleted before the copy and would
    // take the source with it.
    if (lstrcmpiW(destination, source) == 0) {
        return 1;
    }
    if (!CheckDataPath(printer, WView(destination), PathUse::kWrite, kSettingsFileExtensions, false,
                       "CopySettingsFileMode") ||
        !CheckDataPath(printer, WView(source), PathUse::kRead, kSettingsFileExtensions, false,
                       "CopySettingsFileMode")) {
        return 0;
    }
    if (!FileExists(source) || CompareFileTimes(destination, source, 0) == 1) {
        return 0;
    }
    // The old destination goes only after both path checks, the source's existence and the file
    // times have been tested, so a refusal leaves it in place.
    DeleteFileForce(destination);
    return CopyFileNormal(source, destination, FALSE);
}

} // namespace gryn::ui
