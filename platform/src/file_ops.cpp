// Files by name: delete, copy, move and the attributes.
#include "platform/winfile.h"

#include "platform/winbase.h"

#include "file_common.h"
#include "file_meta.h"
#include "file_security.h"
#include "store_file.h"
#include "wide.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace gryn::platform;

namespace {

// Maps a path that must name an existing file or folder and reads its facts. Answers 0 or the
// error to report (ERROR_FILE_NOT_FOUND when the last part is missing).
DWORD MapExisting(LPCWSTR path, MappedPath& mapped, FileInfo& info) {
    if (DWORD error = MapFilePath(path, mapped)) {
        return error;
    }
    if (!mapped.exists) {
        return ERROR_FILE_NOT_FOUND;
    }
    return StatHost(mapped.host, info) ? 0 : ErrorFromErrno(errno);
}

bool SameFile(const FileInfo& a, const FileInfo& b) {
    return a.dev == b.dev && a.ino == b.ino;
}

// Copies the bytes of an open descriptor into another; false with errno set on failure.
bool CopyBytes(int in, int out) {
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n == 0;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) {
                continue;
            }
            if (w <= 0) {
                errno = w < 0 ? errno : ENOSPC;
                return false;
            }
            done += w;
        }
    }
}

// Copies a host file into a new temporary file beside target, with the source's bytes, mode
// (so the read-only attribute) and last-write time, flushed to disk. Answers the temporary
// file's path, or empty with the last error set.
std::string CopyToTempBeside(const std::string& source, const FileInfo& info, const std::string& target) {
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        FailErrno();
        return "";
    }
    std::string temp = TempPathBeside(target, "copy");
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        FailErrno();
        ::close(in);
        return "";
    }
    timespec times[2] = {timespec{0, UTIME_NOW}, TimespecFromFileTime(info.write)};
    bool ok = CopyBytes(in, out) && ::fchmod(out, info.mode & 07777) == 0 && ::futimens(out, times) == 0 &&
              ::fsync(out) == 0;
    int error = errno;
    ::close(in);
    if (::close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        SetLastError(ErrorFromErrno(error));
        return "";
    }
    return temp;
}

// Puts a finished temporary file in the target's place: over it, or only when the target does
// not exist (ERROR_FILE_EXISTS otherwise). The temporary file is gone afterwards either way.
BOOL PlaceTemp(const std::string& temp, const std::string& target, bool replace) {
    int result = replace ? ::rename(temp.c_str(), target.c_str()) : ::link(temp.c_str(), target.c_str());
    int error = errno;
    if (result != 0 || !replace) {
        ::unlink(temp.c_str());
    }
    if (result != 0) {
        return Fail(error == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(error));
    }
    return TRUE;
}

// The host folder that holds a host path.
std::string HostFolderOf(const std::string& host) {
    size_t slash = host.rfind('/');
    return slash == std::string::npos ? "." : host.substr(0, slash);
}

// Renames a host entry; without replace the target must not exist (checked again here by the
// host where it can, so a file made meanwhile is not lost). Answers 0 or errno.
int RenameHost(const std::string& from, const std::string& to, bool replace) {
    if (!replace && ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (!replace && errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The host path a move goes to. When the new name finds the source itself (the same name, or
// one that differs only in case) the entry takes the new spelling.
std::string MoveTarget(const MappedPath& target, LPCWSTR newName) {
    std::u16string folder;
    std::u16string name;
    SplitWindowsPath(View(newName), folder, name);
    size_t slash = target.host.rfind('/');
    return target.host.substr(0, slash + 1) + ToUtf8(name);
}

} // namespace

// A link to a file (or to nothing) is removed itself; its target is not looked at.
PLATFORM_API BOOL DeleteFileW(LPCWSTR lpFileName) {
    MappedPath mapped;
    FileInfo info;
    DWORD error = MapExisting(lpFileName, mapped, info);
    if (mapped.exists && IsHostLink(mapped.host) && (error != 0 || !info.isDir)) {
        if (DWORD refused = CheckDeleteAccess(mapped.host, false)) {
            return Fail(refused);
        }
        return ::unlink(mapped.host.c_str()) == 0 ? TRUE : FailErrno();
    }
    if (error) {
        return Fail(error);
    }
    if (info.isDir || info.readOnly) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    if (DWORD refused = CheckDeleteAccess(mapped.host, false)) {
        return Fail(refused);
    }
    return ::unlink(mapped.host.c_str()) == 0 ? TRUE : FailErrno();
}

// The copy is written beside the target under a temporary name and renamed into place, so the
// target is either the old file or the whole copy. As on Windows the copy keeps the source's
// attributes and last-write time. Copying a file onto itself fails with ERROR_SHARING_VIOLATION.
PLATFORM_API BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
    NoteFileWrite(lpNewFileName);
    MappedPath source;
    FileInfo sourceInfo;
    if (DWORD error = MapExisting(lpExistingFileName, source, sourceInfo)) {
        return Fail(error);
    }
    if (sourceInfo.isDir) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    MappedPath target;
    if (DWORD error = MapFilePath(lpNewFileName, target)) {
        return Fail(error);
    }
    if (DWORD refused = CheckEntryAccess(source.host, false, FILE_GENERIC_READ)) {
        return Fail(refused);
    }
    StoreLock lock(target.host);
    FileInfo targetInfo;
    if (StatHost(target.host, targetInfo)) {
        if (SameFile(sourceInfo, targetInfo)) {
            return Fail(ERROR_SHARING_VIOLATION);
        }
        if (bFailIfExists) {
            return Fail(ERROR_FILE_EXISTS);
        }
        if (targetInfo.isDir || targetInfo.readOnly) {
            return Fail(ERROR_ACCESS_DENIED);
        }
        if (DWORD refused = CheckEntryAccess(target.host, false, FILE_GENERIC_WRITE)) {
            return Fail(refused);
        }
    } else if (DWORD refused = CheckCreateAccess(target.host, false)) {
        return Fail(refused);
    }
    std::string temp = CopyToTempBeside(source.host, sourceInfo, target.host);
    if (temp.empty()) {
        return FALSE;
    }
    CopyKeptFacts(source.host, temp, false);
    return PlaceTemp(temp, target.host, !bFailIfExists);
}

// Moves a file or a folder. An existing target fails with ERROR_ALREADY_EXISTS unless
// MOVEFILE_REPLACE_EXISTING is given; a folder or a read-only file is never replaced
// (ERROR_ACCESS_DENIED). Across host file systems a file is copied when MOVEFILE_COPY_ALLOWED
// is given (ERROR_NOT_SAME_DEVICE otherwise). A null new name is refused
// (ERROR_INVALID_PARAMETER): there is no delete at restart.
PLATFORM_API BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
    MappedPath source;
    FileInfo sourceInfo;
    if (!lpNewFileName) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (DWORD error = MapExisting(lpExistingFileName, source, sourceInfo)) {
        return Fail(error);
    }
    MappedPath target;
    if (DWORD error = MapFilePath(lpNewFileName, target)) {
        return Fail(error);
    }
    bool replace = (dwFlags & MOVEFILE_REPLACE_EXISTING) != 0;
    std::string to = target.host;
    if (DWORD refused = CheckDeleteAccess(source.host, sourceInfo.isDir)) {
        return Fail(refused);
    }
    StoreLock lock(target.host);
    FileInfo targetInfo;
    if (StatHost(target.host, targetInfo)) {
        if (SameFile(sourceInfo, targetInfo)) {
            to = MoveTarget(target, lpNewFileName);
            replace = true;
        } else if (!replace) {
            return Fail(ERROR_ALREADY_EXISTS);
        } else if (targetInfo.isDir || sourceInfo.isDir || targetInfo.readOnly) {
            return Fail(ERROR_ACCESS_DENIED);
        } else if (DWORD refused = CheckDeleteAccess(target.host, false)) {
            return Fail(refused);
        }
    } else if (DWORD refused = CheckCreateAccess(target.host, sourceInfo.isDir)) {
        return Fail(refused);
    }
    int error = RenameHost(source.host, to, replace);
    if (error == EXDEV && (dwFlags & MOVEFILE_COPY_ALLOWED) && !sourceInfo.isDir) {
        std::string temp = CopyToTempBeside(source.host, sourceInfo, to);
        if (temp.empty() || !PlaceTemp(temp, to, replace)) {
            return FALSE;
        }
        error = ::unlink(source.host.c_str()) == 0 ? 0 : errno;
    }
    if (error != 0) {
        return Fail(error == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(error));
    }
    if (sourceInfo.isDir) {
        ForgetFolderSecurity();
    }
    if (dwFlags & MOVEFILE_WRITE_THROUGH) {
        // Both folders lose or gain an entry; a move within one folder flushes it once.
        const std::string from = HostFolderOf(source.host);
        const std::string into = HostFolderOf(to);
        SyncFolder(from);
        if (into != from) {
            SyncFolder(into);
        }
    }
    return TRUE;
}

PLATFORM_API DWORD GetFileAttributesW(LPCWSTR lpFileName) {
    MappedPath mapped;
    FileInfo info;
    if (DWORD error = MapExisting(lpFileName, mapped, info)) {
        if (mapped.exists && IsHostLink(mapped.host)) {
            return DanglingLinkAttributes();
        }
        SetLastError(error);
        return INVALID_FILE_ATTRIBUTES;
    }
    return EntryAttributes(mapped.host, info);
}

// FILE_ATTRIBUTE_READONLY is stored as the owner-write bit; any value without it, such as
// FILE_ATTRIBUTE_NORMAL, clears it. FILE_ATTRIBUTE_HIDDEN and _SYSTEM are kept with the entry;
// _ARCHIVE is accepted and not stored. Folders take no read-only attribute (Windows does not
// enforce it on folders either). A link is refused, so its target is never changed through it.
PLATFORM_API BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
    MappedPath mapped;
    FileInfo info;
    DWORD error = MapExisting(lpFileName, mapped, info);
    if (mapped.exists && IsHostLink(mapped.host)) {
        return Fail(ERROR_NOT_SUPPORTED);
    }
    if (error) {
        return Fail(error);
    }
    if (DWORD refused = CheckEntryAccess(mapped.host, info.isDir, FILE_WRITE_ATTRIBUTES)) {
        return Fail(refused);
    }
    if (!SetKeptAttributes(mapped.host, dwFileAttributes)) {
        return Fail(errno == ENOTSUP ? ERROR_NOT_SUPPORTED : ErrorFromErrno(errno));
    }
    if (info.isDir) {
        return TRUE;
    }
    mode_t mode = ModeWithReadOnly(info.mode, (dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0);
    return ::chmod(mapped.host.c_str(), mode) == 0 ? TRUE : FailErrno();
}
