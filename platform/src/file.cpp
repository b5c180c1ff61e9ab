// File handles: CreateFileW and the calls on an open file (read, write, size, pointer, times).
#include "platform/winfile.h"

#include "platform/winbase.h"

#include "file_common.h"
#include "file_meta.h"
#include "file_security.h"
#include "security_internal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace gryn::platform;

namespace {

HANDLE OpenFailed(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// Opens the host file as the disposition asks, without truncating. Answers the descriptor
// and whether the file was there before, or -1 with the last error set. An existing file is
// tried first and a new one made with O_EXCL, so a file that appears or vanishes in between
// is reported right.
int OpenHost(const std::string& host, DWORD disposition, int flags, mode_t createMode, bool& existed) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (disposition != CREATE_NEW) {
            int fd = ::open(host.c_str(), flags | O_NONBLOCK); // see PrepareExisting
            if (fd >= 0) {
                existed = true;
                return fd;
            }
            if (errno != ENOENT) {
                FailErrno();
                return -1;
            }
            if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
                Fail(ERROR_FILE_NOT_FOUND);
                return -1;
            }
        }
        int fd = ::open(host.c_str(), flags | O_CREAT | O_EXCL, createMode);
        if (fd >= 0) {
            existed = false;
            return fd;
        }
        if (errno != EEXIST) {
            FailErrno();
            return -1;
        }
        if (disposition == CREATE_NEW) {
            Fail(ERROR_FILE_EXISTS);
            return -1;
        }
    }
    Fail(ERROR_SHARING_VIOLATION);
    return -1;
}

// Checks an existing file just opened against what the caller asked, and truncates it when
// the disposition says so. Answers 0 or the error to report. Only a regular file is a file
// here: a folder, and anything the host keeps in a file's place that Windows has not (a named
// pipe, a device, a socket), is refused with ERROR_ACCESS_DENIED. The descriptor was opened
// without blocking, so that a named pipe with no writer is refused at once instead of holding
// the caller (and whatever lock it holds) until one comes; a regular file gets its blocking
// mode back.
DWORD PrepareExisting(int fd, DWORD disposition, bool write, DWORD flagsAndAttributes) {
    FileInfo info;
    if (!StatDescriptor(fd, info)) {
        return ErrorFromErrno(errno);
    }
    if (!S_ISREG(info.mode)) {
        return ERROR_ACCESS_DENIED;
    }
    // The status flags F_SETFL changes are the access-time and I/O modes; of those the open asked
    // only for O_NONBLOCK (OpenHost), so clearing them all gives the blocking mode back.
    if (::fcntl(fd, F_SETFL, 0) == -1) {
        return ErrorFromErrno(errno);
    }
    bool truncate = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    if (info.readOnly && (write || truncate)) {
        return ERROR_ACCESS_DENIED;
    }
    if (!truncate) {
        return 0;
    }
    if (FileHasMappedSection(info.dev, info.ino)) {
        return ERROR_USER_MAPPED_FILE;
    }
    if (::ftruncate(fd, 0) != 0) {
        return ErrorFromErrno(errno);
    }
    // CREATE_ALWAYS gives the replaced file the attributes asked for, as a new file gets them.
    if (disposition == CREATE_ALWAYS && (flagsAndAttributes & FILE_ATTRIBUTE_READONLY)) {
        ::fchmod(fd, ModeWithReadOnly(info.mode, true));
    }
    return 0;
}

// The open file behind a handle; null with ERROR_INVALID_HANDLE for anything else.
std::shared_ptr<FileObject> FileOf(HANDLE h) {
    auto file = LookupAs<FileObject>(h, ObjectKind::File);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return file;
}

} // namespace

// Share modes are not enforced: every open succeeds whatever other handles hold, and no
// ERROR_SHARING_VIOLATION comes from an open. Security attributes and the template file are
// ignored; of the flags only FILE_FLAG_WRITE_THROUGH (synchronous data writes) and of the
// attributes only FILE_ATTRIBUTE_READONLY (kept as the owner-write bit) have an effect.
// 0 when the calling identity may open the mapped file as asked, else ERROR_ACCESS_DENIED.
static DWORD CheckOpenAccess(const MappedPath& mapped, DWORD disposition, bool read, bool write) {
    // The mapping's own look at the entry serves unless it is a link, which stat follows.
    struct stat st {};
    st.st_mode = static_cast<mode_t>(mapped.mode);
    if (mapped.exists &&
        ((mapped.mode != 0 && !S_ISLNK(st.st_mode)) || ::stat(mapped.host.c_str(), &st) == 0)) {
        const ACCESS_MASK desired = (read ? FILE_GENERIC_READ : 0) | (write ? FILE_GENERIC_WRITE : 0);
        return desired ? CheckEntryAccess(mapped.host, S_ISDIR(st.st_mode), desired) : 0;
    }
    const bool creates =
        disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    return creates ? CheckCreateAccess(mapped.host, false) : 0;
}

PLATFORM_API HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD /*dwShareMode*/,
                                LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                DWORD dwFlagsAndAttributes, HANDLE /*hTemplateFile*/) {
    bool read = (dwDesiredAccess & (GENERIC_READ | GENERIC_ALL)) != 0;
    bool write = (dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL)) != 0;
    if (write) {
        NoteFileWrite(lpFileName);
    }
    if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING ||
        (dwCreationDisposition == TRUNCATE_EXISTING && !write)) {
        return OpenFailed(ERROR_INVALID_PARAMETER);
    }
    MappedPath mapped;
    if (DWORD error = MapFilePath(lpFileName, mapped)) {
        return OpenFailed(error);
    }
    // The DACL a new file is to get is checked before anything is created.
    DescriptorParts given;
    const void* descriptor = lpSecurityAttributes ? lpSecurityAttributes->lpSecurityDescriptor : nullptr;
    if (descriptor && !ReadDescriptor(descriptor, given)) {
        return OpenFailed(ERROR_INVALID_SECURITY_DESCR);
    }

    // The descriptor is opened for writing whenever the handle writes or the open truncates;
    // the handle's own access is checked by the calls on it.
    bool truncates = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING;
    // The entry's security: the access asked for on an existing file, creation in its folder
    // for a new one.
    if (DWORD refused = CheckOpenAccess(mapped, dwCreationDisposition, read, write || truncates)) {
        return OpenFailed(refused);
    }
    int flags = O_CLOEXEC | ((write || truncates) ? O_RDWR : O_RDONLY);
    if (dwFlagsAndAttributes & FILE_FLAG_WRITE_THROUGH) {
        flags |= O_DSYNC;
    }
    mode_t createMode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    bool existed = false;
    int fd = OpenHost(mapped.host, dwCreationDisposition, flags, createMode, existed);
    if (fd < 0) {
        return INVALID_HANDLE_VALUE;
    }
    if (existed) {
        if (DWORD error = PrepareExisting(fd, dwCreationDisposition, write, dwFlagsAndAttributes)) {
            ::close(fd);
            return OpenFailed(error);
        }
    } else if (descriptor && given.dacl != DaclKind::Absent) {
        StoredSecurity security;
        security.hasDacl = true;
        security.nullDacl = given.dacl == DaclKind::Null;
        if (given.dacl == DaclKind::List) {
            security.dacl.assign(given.daclAcl, given.daclAcl + AclSizeOf(given.daclAcl));
        }
        if (!WriteStoredSecurity(mapped.host, security)) {
            // A file that cannot keep the DACL it was asked for is not left behind without it.
            const DWORD error = errno == ENOTSUP ? ERROR_NOT_SUPPORTED : ErrorFromErrno(errno);
            ::close(fd);
            ::unlink(mapped.host.c_str());
            return OpenFailed(error);
        }
    }
    HANDLE h = InsertHandle(std::make_shared<FileObject>(fd, read, write, mapped.host));
    if (!h) {
        return OpenFailed(ERROR_TOO_MANY_OPEN_FILES);
    }
    bool reportExisting =
        existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

// Overlapped reads are not supported (no handle is opened for them): lpOverlapped must be
// null, else ERROR_INVALID_PARAMETER. The same holds for WriteFile.
PLATFORM_API BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                           LPDWORD lpNumberOfBytesRead, void* lpOverlapped) {
    if (lpNumberOfBytesRead) {
        *lpNumberOfBytesRead = 0;
    }
    auto file = FileOf(hFile);
    if (!file) {
        return FALSE;
    }
    if (lpOverlapped || !lpNumberOfBytesRead || (!lpBuffer && nNumberOfBytesToRead)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (!file->canRead) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    std::lock_guard<std::mutex> guard(file->lock);
    auto* out = static_cast<char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToRead) {
        ssize_t n = ::read(file->fd, out + done, nNumberOfBytesToRead - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            *lpNumberOfBytesRead = done;
            return FailErrno();
        }
        if (n == 0) {
            break; // end of file: success with fewer bytes
        }
        done += static_cast<DWORD>(n);
    }
    *lpNumberOfBytesRead = done;
    return TRUE;
}

PLATFORM_API BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                            LPDWORD lpNumberOfBytesWritten, void* lpOverlapped) {
    if (lpNumberOfBytesWritten) {
        *lpNumberOfBytesWritten = 0;
    }
    auto file = FileOf(hFile);
    if (!file) {
        return FALSE;
    }
    if (lpOverlapped || !lpNumberOfBytesWritten || (!lpBuffer && nNumberOfBytesToWrite)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (!file->canWrite) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    std::lock_guard<std::mutex> guard(file->lock);
    const auto* in = static_cast<const char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToWrite) {
        ssize_t n = ::write(file->fd, in + done, nNumberOfBytesToWrite - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            *lpNumberOfBytesWritten = done;
            return n < 0 ? FailErrno() : Fail(ERROR_DISK_FULL);
        }
        done += static_cast<DWORD>(n);
    }
    *lpNumberOfBytesWritten = done;
    return TRUE;
}

PLATFORM_API DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    auto file = FileOf(hFile);
    FileInfo info;
    if (!file) {
        return INVALID_FILE_SIZE;
    }
    if (!StatDescriptor(file->fd, info)) {
        FailErrno();
        return INVALID_FILE_SIZE;
    }
    if (lpFileSizeHigh) {
        *lpFileSizeHigh = static_cast<DWORD>(info.size >> 32);
    }
    DWORD low = static_cast<DWORD>(info.size);
    if (low == INVALID_FILE_SIZE) {
        SetLastError(NO_ERROR); // tells a real size from a failure
    }
    return low;
}

PLATFORM_API BOOL GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize) {
    auto file = FileOf(hFile);
    if (!file) {
        return FALSE;
    }
    if (!lpFileSize) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    FileInfo info;
    if (!StatDescriptor(file->fd, info)) {
        return FailErrno();
    }
    lpFileSize->QuadPart = static_cast<LONGLONG>(info.size);
    return TRUE;
}

// Without lpDistanceToMoveHigh the distance is a signed 32-bit value and the new position must
// fit in 32 bits (else ERROR_INVALID_PARAMETER); a position before the start fails with
// ERROR_NEGATIVE_SEEK. Either failure leaves the pointer where it was.
PLATFORM_API DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LONG* lpDistanceToMoveHigh,
                                  DWORD dwMoveMethod) {
    auto file = FileOf(hFile);
    if (!file) {
        return INVALID_SET_FILE_POINTER;
    }
    LONGLONG distance = lDistanceToMove;
    if (lpDistanceToMoveHigh) {
        ULONGLONG high = static_cast<DWORD>(*lpDistanceToMoveHigh);
        distance = static_cast<LONGLONG>((high << 32) | static_cast<DWORD>(lDistanceToMove));
    }
    std::lock_guard<std::mutex> guard(file->lock);
    LONGLONG base = 0;
    FileInfo info;
    if (dwMoveMethod == FILE_CURRENT) {
        base = ::lseek(file->fd, 0, SEEK_CUR);
    } else if (dwMoveMethod == FILE_END) {
        base = StatDescriptor(file->fd, info) ? static_cast<LONGLONG>(info.size) : -1;
    } else if (dwMoveMethod != FILE_BEGIN) {
        Fail(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (base < 0) {
        FailErrno();
        return INVALID_SET_FILE_POINTER;
    }
    LONGLONG position = 0;
    if (__builtin_add_overflow(base, distance, &position) || position < 0) {
        Fail(position < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if ((!lpDistanceToMoveHigh && position > 0xFFFFFFFFLL) || ::lseek(file->fd, position, SEEK_SET) < 0) {
        Fail(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lpDistanceToMoveHigh) {
        *lpDistanceToMoveHigh = static_cast<LONG>(position >> 32);
    }
    DWORD low = static_cast<DWORD>(position);
    if (low == INVALID_SET_FILE_POINTER) {
        SetLastError(NO_ERROR); // tells a real position from a failure
    }
    return low;
}

PLATFORM_API BOOL SetEndOfFile(HANDLE hFile) {
    auto file = FileOf(hFile);
    if (!file) {
        return FALSE;
    }
    if (!file->canWrite) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    FileInfo info;
    if (!StatDescriptor(file->fd, info)) {
        return FailErrno();
    }
    if (FileHasMappedSection(info.dev, info.ino)) {
        return Fail(ERROR_USER_MAPPED_FILE);
    }
    std::lock_guard<std::mutex> guard(file->lock);
    off_t position = ::lseek(file->fd, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(file->fd, position) != 0) {
        return FailErrno();
    }
    return TRUE;
}

PLATFORM_API BOOL FlushFileBuffers(HANDLE hFile) {
    auto file = FileOf(hFile);
    if (!file) {
        return FALSE;
    }
    if (!file->canWrite) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    return ::fsync(file->fd) == 0 ? TRUE : FailErrno();
}

PLATFORM_API BOOL GetFileTime(HANDLE hFile, FILETIME* lpCreationTime, FILETIME* lpLastAccessTime,
                              FILETIME* lpLastWriteTime) {
    auto file = FileOf(hFile);
    if (!file) {
        return FALSE;
    }
    FileInfo info;
    if (!StatDescriptor(file->fd, info)) {
        return FailErrno();
    }
    if (lpCreationTime) {
        *lpCreationTime = info.creation;
    }
    if (lpLastAccessTime) {
        *lpLastAccessTime = info.access;
    }
    if (lpLastWriteTime) {
        *lpLastWriteTime = info.write;
    }
    return TRUE;
}

// The host keeps no settable creation time, so lpCreationTime is accepted and ignored. A null
// time, or one of 0 or all ones, leaves that time as it is. Needs a handle opened for writing.
PLATFORM_API BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                              const FILETIME* lpLastWriteTime) {
    (void)lpCreationTime;
    auto file = FileOf(hFile);
    if (!file) {
        return FALSE;
    }
    if (!file->canWrite) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    timespec times[2];
    const FILETIME* given[2] = {lpLastAccessTime, lpLastWriteTime};
    for (int i = 0; i < 2; ++i) {
        if (!given[i] || IsKeepTime(*given[i])) {
            times[i] = timespec{0, UTIME_OMIT};
        } else {
            times[i] = TimespecFromFileTime(*given[i]);
        }
    }
    return ::futimens(file->fd, times) == 0 ? TRUE : FailErrno();
}
