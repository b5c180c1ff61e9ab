// Pieces shared by the file functions: errno mapping, file times, attributes, temporary names.
#include "file_common.h"

#include "file_meta.h"

#include "platform/winbase.h"
#include "wide.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace gryn::platform {

// Turns host results into the Windows forms the file functions report, and checks paths on the way
// in. StatHost and StatDescriptor fill a FileInfo through FromStatx, and AttributesOf and
// EntryAttributes derive the attribute bits from it. A failed host call leaves errno, which
// FailErrno turns into the last error by way of the table. StatHost follows links while
// EntryAttributes also asks about the link itself, so a link shows its target's facts plus the
// reparse bit.
FileObject::~FileObject() {
    if (fd >= 0) {
        ::close(fd);
    }
}

namespace {

struct ErrnoRow {
    int errnoValue;
    DWORD error;
};

// Several errno values share one Windows code, so the mapping cannot be reversed.
constexpr ErrnoRow kErrnoRows[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {EEXIST, ERROR_FILE_EXISTS},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {EBADF, ERROR_INVALID_HANDLE},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ELOOP, ERROR_PATH_NOT_FOUND},
    {EIO, ERROR_GEN_FAILURE},
};

// Seconds from 1601-01-01 to 1970-01-01, and FILETIME steps per second.
constexpr std::int64_t kEpochDelta = 11644473600LL;
constexpr std::int64_t kTicksPerSecond = 10000000LL;

bool FromStatx(const struct statx& sx, FileInfo& out) {
    auto ts = [](const statx_timestamp& t) { return timespec{static_cast<time_t>(t.tv_sec), t.tv_nsec}; };
    out.isDir = S_ISDIR(sx.stx_mode);
    out.mode = sx.stx_mode;
    out.readOnly = !out.isDir && ModeIsReadOnly(sx.stx_mode);
    out.size = out.isDir ? 0 : sx.stx_size;
    out.access = FileTimeFromTimespec(ts(sx.stx_atime));
    out.write = FileTimeFromTimespec(ts(sx.stx_mtime));
    timespec created = ts(sx.stx_ctime);
    // statx can succeed without a birth time, and only the mask tells whether stx_btime was
    // filled. The fallback compares whole seconds, so a write and a change within the same second
    // give the change time.
    if (sx.stx_mask & STATX_BTIME) {
        created = ts(sx.stx_btime);
    } else if (sx.stx_mtime.tv_sec < sx.stx_ctime.tv_sec) {
        created = ts(sx.stx_mtime);
    }
    out.creation = FileTimeFromTimespec(created);
    out.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    out.ino = sx.stx_ino;
    return true;
}

} // namespace

DWORD ErrorFromErrno(int e) {
    for (const ErrnoRow& row : kErrnoRows) {
        if (row.errnoValue == e) {
            return row.error;
        }
    }
    return ERROR_GEN_FAILURE;
}

BOOL FailErrno() {
    // Call this straight after the failing host call, since any call in between may overwrite
    // errno.
    SetLastError(ErrorFromErrno(errno));
    return FALSE;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

FILETIME FileTimeFromTimespec(const timespec& ts) {
    std::int64_t seconds = static_cast<std::int64_t>(ts.tv_sec) + kEpochDelta;
    std::uint64_t ticks = 0;
    // The bound keeps the product and the added fraction within a signed 64-bit value. Times
    // before 1601 become 0 and times too far ahead become INT64_MAX. For 1970 plus 250 ns the
    // result is 116444736000000000 + 2 ticks.
    if (seconds >= 0 && seconds < INT64_MAX / kTicksPerSecond - 1) {
        ticks = static_cast<std::uint64_t>(seconds * kTicksPerSecond + ts.tv_nsec / 100);
    } else if (seconds >= 0) {
        ticks = static_cast<std::uint64_t>(INT64_MAX);
    }
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

timespec TimespecFromFileTime(const FILETIME& ft) {
    std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    timespec ts{};
    // The division is unsigned and comes before the epoch shift, so tv_nsec stays non-negative
    // even before 1970. One tick before 1970 gives tv_sec -1 and tv_nsec 999999900.
    ts.tv_sec = static_cast<time_t>(static_cast<std::int64_t>(ticks / kTicksPerSecond) - kEpochDelta);
    ts.tv_nsec = static_cast<long>(ticks % kTicksPerSecond) * 100;
    return ts;
}

bool IsKeepTime(const FILETIME& ft) {
    return (ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0) ||
           (ft.dwLowDateTime == 0xFFFFFFFF && ft.dwHighDateTime == 0xFFFFFFFF);
}

bool StatHost(const std::string& host, FileInfo& out) {
    struct statx sx {};
    if (::statx(AT_FDCWD, host.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        return false;
    }
    return FromStatx(sx, out);
}

bool StatDescriptor(int fd, FileInfo& out) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        return false;
    }
    return FromStatx(sx, out);
}

DWORD AttributesOf(const FileInfo& info) {
    DWORD attributes = 0;
    if (info.isDir) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    } else if (S_ISREG(info.mode)) {
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    }
    if (info.readOnly) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

DWORD EntryAttributes(const std::string& host, const FileInfo& info) {
    DWORD attributes = AttributesOf(info) | KeptAttributes(host);
    if (IsHostLink(host)) {
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    }
    // AttributesOf answers NORMAL for a writable entry that is neither folder nor plain file, such
    // as a device. A link to one would carry NORMAL beside the reparse bit, so NORMAL is dropped
    // once another bit is set.
    if (attributes != FILE_ATTRIBUTE_NORMAL) {
        attributes &= ~FILE_ATTRIBUTE_NORMAL;
    }
    return attributes;
}

DWORD DanglingLinkAttributes() {
    return FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT;
}

bool ModeIsReadOnly(mode_t mode) {
    return (mode & S_IWUSR) == 0;
}

mode_t ModeWithReadOnly(mode_t mode, bool readOnly) {
    // Drops the file type bits, leaving a value fit for chmod. Setting read-only clears all three
    // write bits but clearing it restores just the owner's: 0664 becomes 0444, then 0644.
    mode &= 07777;
    return readOnly ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
}

bool HasInvalidNameChars(std::u16string_view name) {
    return name.find_first_of(u"*?<>|\"") != std::u16string_view::npos;
}

DWORD MapFilePath(LPCWSTR path, MappedPath& out) {
    if (!path) {
        return ERROR_INVALID_PARAMETER;
    }
    std::u16string_view body = View(path);
    if (body.empty()) {
        return ERROR_PATH_NOT_FOUND;
    }
    // The prefix holds a '?' that the character check would refuse, so it is cut from the checked
    // text only; MapPath still gets the whole path.
    if (body.substr(0, 4) == u"\\\\?\\") {
        body.remove_prefix(4);
    }
    if (HasInvalidNameChars(body)) {
        return ERROR_INVALID_NAME;
    }
    out = MapPath(View(path));
    return out.error;
}

bool IsVolumeRoot(const std::string& host) {
    std::u16string path = WindowsPathOf(host);
    // Stops at three characters so that "C:\" keeps its backslash and still counts as a root,
    // while "C:\a" has four and does not.
    while (path.size() > 3 && path.back() == u'\\') {
        path.pop_back();
    }
    if (path.size() >= 2 && path[1] == u':') {
        return path.size() <= 3;
    }
    if (path.rfind(u"\\\\", 0) != 0) {
        return false;
    }
    // The search starts behind the two leading backslashes. "\\SERVER\SHARE" has one more and
    // passes, as does "\\SERVER" alone; "\\SERVER\SHARE\a" has two more and fails.
    size_t server = path.find(u'\\', 2);
    return server == std::u16string::npos || path.find(u'\\', server + 1) == std::u16string::npos;
}

std::string TempPathBeside(const std::string& hostPath, std::string_view what) {
    static std::atomic<unsigned> counter{0};
    size_t slash = hostPath.rfind('/');
    std::string dir = slash == std::string::npos ? "." : hostPath.substr(0, slash);
    // The process id separates processes and the counter separates calls within one. Staying in
    // the same folder lets the finished file be renamed or linked into place.
    return dir + "/" + std::string(kHiddenPrefix) + std::string(what) + "-" + std::to_string(::getpid()) +
           "-" + std::to_string(counter.fetch_add(1));
}

} // namespace gryn::platform
