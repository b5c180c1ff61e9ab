// Folder searches: FindFirstFileW, FindNextFileW and FindClose, with '*' and '?' patterns.
#include "platform/winfile.h"

#include "platform/winbase.h"

#include "file_common.h"
#include "file_meta.h"
#include "wide.h"

#include <algorithm>
#include <dirent.h>
#include <vector>

using namespace gryn::platform;

namespace {

// A search in progress: the matching names of one host folder, taken when the search starts
// and reported one by one (a name that is gone by then is skipped).
struct FindObject : KernelObject {
    FindObject() : KernelObject(ObjectKind::Find) {}
    std::string folder;
    std::vector<std::string> names;
    size_t next = 0;
    std::mutex lock;
};

HANDLE FindFailed(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// '*' takes any run of characters, '?' exactly one; the rest matches without regard to case.
bool MatchWildcards(std::u16string_view pattern, std::u16string_view name) {
    size_t p = 0;
    size_t n = 0;
    size_t starAt = std::u16string_view::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::u16string_view::npos) {
            p = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') {
        ++p;
    }
    return p == pattern.size();
}

// As on Windows, a pattern ending in ".*" also finds names without a dot ("*.*" finds every
// name, "readme.*" finds "README"), and one ending in "." finds names without a dot ("*.").
bool MatchesPattern(std::u16string_view pattern, std::u16string_view name) {
    if (MatchWildcards(pattern, name)) {
        return true;
    }
    if (name.find(u'.') != std::u16string_view::npos) {
        return false;
    }
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*") {
        return MatchWildcards(pattern.substr(0, pattern.size() - 2), name);
    }
    if (!pattern.empty() && pattern.back() == u'.') {
        return MatchWildcards(pattern.substr(0, pattern.size() - 1), name);
    }
    return false;
}

bool IsHiddenName(std::string_view name) {
    return name.substr(0, kHiddenPrefix.size()) == kHiddenPrefix;
}

// The names of a host folder that match the pattern: "." and ".." first (not in the root of a
// drive or share, as on Windows), then the rest in order without regard to case.
std::vector<std::string> MatchingNames(const std::string& folder, std::u16string_view pattern) {
    std::vector<std::string> dots;
    std::vector<std::pair<std::u16string, std::string>> names;
    bool root = IsVolumeRoot(folder);
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            bool dot = name == "." || name == "..";
            if ((dot && root) || IsHiddenName(name) || !MatchesPattern(pattern, FromUtf8(name))) {
                continue;
            }
            if (dot) {
                dots.push_back(name);
            } else {
                names.emplace_back(FromUtf8(name), name);
            }
        }
        ::closedir(d);
    }
    std::sort(dots.begin(), dots.end());
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        int c = CompareNoCase(a.first, b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    for (auto& entry : names) {
        dots.push_back(std::move(entry.second));
    }
    return dots;
}

// Fills the record of one entry; false when the entry is gone.
bool FillFindData(const std::string& folder, const std::string& name, WIN32_FIND_DATAW* data) {
    FileInfo info;
    const std::string host = folder + "/" + name;
    DWORD attributes = 0;
    if (StatHost(host, info)) {
        attributes = EntryAttributes(host, info);
    } else if (IsHostLink(host)) {
        info = FileInfo{};
        attributes = DanglingLinkAttributes();
    } else {
        return false;
    }
    *data = WIN32_FIND_DATAW{};
    data->dwFileAttributes = attributes;
    data->ftCreationTime = info.creation;
    data->ftLastAccessTime = info.access;
    data->ftLastWriteTime = info.write;
    data->nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(info.size);
    std::u16string wide = FromUtf8(name);
    wide.resize(std::min<size_t>(wide.size(), MAX_PATH - 1));
    std::copy(wide.begin(), wide.end(), data->cFileName);
    return true;
}

// Reports the next entry of a search that still exists; false at the end.
bool NextEntry(FindObject& find, WIN32_FIND_DATAW* data) {
    std::lock_guard<std::mutex> guard(find.lock);
    while (find.next < find.names.size()) {
        if (FillFindData(find.folder, find.names[find.next++], data)) {
            return true;
        }
    }
    return false;
}

// Sets up the search of a pattern without wildcards: the one entry it names, file or folder.
DWORD FindExact(LPCWSTR lpFileName, FindObject& find) {
    MappedPath mapped;
    if (DWORD error = MapFilePath(lpFileName, mapped)) {
        return error;
    }
    size_t slash = mapped.host.rfind('/');
    std::string name = mapped.host.substr(slash + 1);
    if (!mapped.exists || IsHiddenName(name)) {
        return ERROR_FILE_NOT_FOUND;
    }
    find.folder = mapped.host.substr(0, slash);
    find.names.push_back(name);
    return 0;
}

// Sets up the search of a pattern with wildcards in its last part.
DWORD FindMatching(std::u16string_view folder, std::u16string_view pattern, FindObject& find) {
    std::u16string folderPath = folder.empty() ? u"." : std::u16string(folder);
    MappedPath mapped;
    if (DWORD error = MapFilePath(folderPath.c_str(), mapped)) {
        return error;
    }
    FileInfo info;
    if (!mapped.exists || !StatHost(mapped.host, info) || !info.isDir) {
        return ERROR_PATH_NOT_FOUND;
    }
    find.folder = mapped.host;
    find.names = MatchingNames(mapped.host, pattern);
    return find.names.empty() ? ERROR_FILE_NOT_FOUND : 0;
}

} // namespace

// ERROR_FILE_NOT_FOUND when nothing matches (also for a pattern ending in a backslash),
// ERROR_PATH_NOT_FOUND when the folder is missing, ERROR_INVALID_NAME for wildcards in a
// folder part. A pattern without wildcards finds the file or folder it names.
PLATFORM_API HANDLE FindFirstFileW(LPCWSTR lpFileName, WIN32_FIND_DATAW* lpFindFileData) {
    if (!lpFileName || !lpFindFileData) {
        return FindFailed(ERROR_INVALID_PARAMETER);
    }
    std::u16string folder;
    std::u16string pattern;
    SplitWindowsPath(View(lpFileName), folder, pattern);
    if (View(lpFileName).empty()) {
        return FindFailed(ERROR_PATH_NOT_FOUND);
    }
    if (pattern.empty()) {
        return FindFailed(ERROR_FILE_NOT_FOUND);
    }
    std::u16string_view folderBody = folder;
    if (folderBody.substr(0, 4) == u"\\\\?\\") {
        folderBody.remove_prefix(4);
    }
    if (HasInvalidNameChars(folderBody)) {
        return FindFailed(ERROR_INVALID_NAME);
    }
    auto find = std::make_shared<FindObject>();
    bool wild = pattern.find_first_of(u"*?") != std::u16string::npos;
    DWORD error = wild ? FindMatching(folder, pattern, *find) : FindExact(lpFileName, *find);
    if (error == 0 && !NextEntry(*find, lpFindFileData)) {
        error = ERROR_FILE_NOT_FOUND;
    }
    if (error != 0) {
        return FindFailed(error);
    }
    HANDLE h = InsertHandle(find);
    return h ? h : FindFailed(ERROR_NOT_ENOUGH_MEMORY);
}

PLATFORM_API BOOL FindNextFileW(HANDLE hFindFile, WIN32_FIND_DATAW* lpFindFileData) {
    auto find = LookupAs<FindObject>(hFindFile, ObjectKind::Find);
    if (!find) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    if (!lpFindFileData) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    return NextEntry(*find, lpFindFileData) ? TRUE : Fail(ERROR_NO_MORE_FILES);
}

PLATFORM_API BOOL FindClose(HANDLE hFindFile) {
    return RemoveHandleOfKind(hFindFile, ObjectKind::Find) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}
