// Folders: CreateDirectoryW and RemoveDirectoryW.
#include "platform/winfile.h"

#include "platform/winbase.h"

#include "file_common.h"
#include "file_meta.h"
#include "file_security.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace gryn::platform;

namespace {

// Removes the platform's own leftovers (temporary files of an interrupted rewrite) from a
// folder that holds nothing else, so that a folder the caller sees as empty can go. Answers
// false, touching nothing, when the folder holds anything of the caller's.
bool ClearLeftovers(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        return false;
    }
    std::vector<std::string> leftovers;
    bool onlyOurs = true;
    while (dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if (name.substr(0, kHiddenPrefix.size()) != kHiddenPrefix) {
            onlyOurs = false;
            break;
        }
        leftovers.emplace_back(name);
    }
    ::closedir(d);
    if (!onlyOurs) {
        return false;
    }
    for (const std::string& name : leftovers) {
        ::unlink((dir + "/" + name).c_str());
    }
    return true;
}

} // namespace

// The security attributes are ignored: the folder gets the host's default mode.
PLATFORM_API BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/) {
    MappedPath mapped;
    if (DWORD error = MapFilePath(lpPathName, mapped)) {
        return Fail(error);
    }
    if (mapped.exists) {
        return Fail(ERROR_ALREADY_EXISTS);
    }
    if (DWORD refused = CheckCreateAccess(mapped.host, true)) {
        return Fail(refused);
    }
    ForgetFolderSecurity();
    if (::mkdir(mapped.host.c_str(), 0777) != 0) {
        return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno));
    }
    return TRUE;
}

// Fails with ERROR_DIRECTORY for a file, ERROR_DIR_NOT_EMPTY for a folder with entries and
// ERROR_ACCESS_DENIED for the root of a drive or share. A link to a folder is removed itself.
PLATFORM_API BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
    MappedPath mapped;
    if (DWORD error = MapFilePath(lpPathName, mapped)) {
        return Fail(error);
    }
    FileInfo info;
    if (mapped.exists && IsHostLink(mapped.host)) {
        // A link to a folder goes alone; what it points to is not looked at.
        if (!StatHost(mapped.host, info) || !info.isDir) {
            return Fail(ERROR_DIRECTORY);
        }
        if (DWORD refused = CheckDeleteAccess(mapped.host, true)) {
            return Fail(refused);
        }
        return ::unlink(mapped.host.c_str()) == 0 ? TRUE : FailErrno();
    }
    if (!mapped.exists || !StatHost(mapped.host, info)) {
        return Fail(ERROR_FILE_NOT_FOUND);
    }
    if (!info.isDir) {
        return Fail(ERROR_DIRECTORY);
    }
    if (IsVolumeRoot(mapped.host)) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    if (DWORD refused = CheckDeleteAccess(mapped.host, true)) {
        return Fail(refused);
    }
    ForgetFolderSecurity();
    if (::rmdir(mapped.host.c_str()) == 0) {
        return TRUE;
    }
    int error = errno;
    if ((error == ENOTEMPTY || error == EEXIST) && ClearLeftovers(mapped.host)) {
        if (::rmdir(mapped.host.c_str()) == 0) {
            return TRUE;
        }
        error = errno;
    }
    return Fail(error == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorFromErrno(error));
}
