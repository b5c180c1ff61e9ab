// Pieces shared by the file functions: the file object behind a HANDLE, errno mapping, file
// times, attributes and the read-only bit.
#pragma once

#include "handles.h"
#include "path_map.h"

#include "platform/winfile.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

namespace gryn::platform {

// An open file: owns its host descriptor (closed when the last user lets the object go) and
// remembers the access the handle was opened with, which the file functions check.
struct FileObject : KernelObject {
    FileObject(int descriptor, bool read, bool write, std::string hostPath)
        : KernelObject(ObjectKind::File), fd(descriptor), canRead(read), canWrite(write),
          host(std::move(hostPath)) {}
    ~FileObject() override;
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;

    const int fd;
    const bool canRead;
    const bool canWrite;
    const std::string host;
    std::mutex lock; // serialises moves of the file pointer against reads and writes
};

// What the file functions report of a host file or folder.
struct FileInfo {
    bool isDir = false;
    bool readOnly = false;
    std::uint64_t size = 0;
    FILETIME creation{};
    FILETIME access{};
    FILETIME write{};
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t mode = 0;
};

// The Windows last-error code for an errno value (ERROR_GEN_FAILURE for one with no match).
DWORD ErrorFromErrno(int e);
// Sets the last error from errno and answers FALSE, for the common failure path.
BOOL FailErrno();
// Sets the last error and answers FALSE.
BOOL Fail(DWORD error);

// FILETIME counts 100 ns since 1601-01-01 UTC. Conversions keep every 100 ns step; the
// nanoseconds below 100 are dropped (rounded towards the past).
FILETIME FileTimeFromTimespec(const timespec& ts);
timespec TimespecFromFileTime(const FILETIME& ft);
// A FILETIME of 0 (or of all ones) in SetFileTime means "leave this time as it is".
bool IsKeepTime(const FILETIME& ft);

// Facts of the host file (statx, following links). The creation time is the birth time where
// the host's file system records it, else the earlier of the change and write times. Answers
// false with errno set on failure.
bool StatHost(const std::string& host, FileInfo& out);
bool StatDescriptor(int fd, FileInfo& out);

// The Windows attributes of a file: FILE_ATTRIBUTE_DIRECTORY for folders, FILE_ATTRIBUTE_ARCHIVE
// for plain files, FILE_ATTRIBUTE_READONLY for a file without the owner-write bit,
// FILE_ATTRIBUTE_NORMAL only when no other bit applies.
DWORD AttributesOf(const FileInfo& info);
// The attributes of a host entry as the file functions report them: AttributesOf with the
// hidden and system bits kept for it, and FILE_ATTRIBUTE_REPARSE_POINT for a link (whose other
// bits are its target's; a link whose target is missing is a file link: the archive bit with it).
DWORD EntryAttributes(const std::string& host, const FileInfo& info);
DWORD DanglingLinkAttributes();
// The read-only attribute is the owner-write bit of the host file's mode (folders are never
// read-only). It is enforced by our own checks, since root passes every host permission.
bool ModeIsReadOnly(mode_t mode);
mode_t ModeWithReadOnly(mode_t mode, bool readOnly);

// True when a name (one part or a whole path) holds a character Windows refuses in file
// names: '*', '?', '<', '>', '|', '"'.
bool HasInvalidNameChars(std::u16string_view name);
// Maps a Windows path given to a file function. Answers 0, or the error to report:
// ERROR_INVALID_PARAMETER for null, ERROR_PATH_NOT_FOUND for an empty path or a missing folder
// on the way, ERROR_INVALID_NAME for a wildcard or other refused character or a bad form.
DWORD MapFilePath(LPCWSTR path, MappedPath& out);

// True for the host folder of a drive root (C:\) or of a share (\\SERVER\SHARE).
bool IsVolumeRoot(const std::string& host);

// Names that start with this prefix are the platform's own (temporary files of atomic
// rewrites and copies); searches do not show them.
constexpr std::string_view kHiddenPrefix = ".gryn-";
// A fresh name for a temporary file beside hostPath ("<folder>/.gryn-<what>-<pid>-<n>").
std::string TempPathBeside(const std::string& hostPath, std::string_view what);

// True while a section of a file mapping on this host file (device, inode) is alive in the
// process: such a file may not be truncated (ERROR_USER_MAPPED_FILE).
bool FileHasMappedSection(dev_t dev, ino_t ino);

} // namespace gryn::platform
