// Files, folders, file times, file mapping and the profile (INI) functions.
#pragma once

#include "platform/wintypes.h"

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD FILE_MAP_COPY = 0x0001;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// Last-error codes of the file functions.
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_INVALID_ADDRESS = 487;
constexpr DWORD ERROR_MAPPED_ALIGNMENT = 1132;
constexpr DWORD ERROR_USER_MAPPED_FILE = 1224;

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};

// Paths are Windows-form ("C:\dir\file", "c:/dir/file", "\\server\share\file", or relative to
// the system folder); names are found without regard to case. Every function answers with a
// Windows last error: ERROR_FILE_NOT_FOUND (the last part is missing), ERROR_PATH_NOT_FOUND
// (a folder on the way is missing, or an empty path), ERROR_INVALID_NAME (a wildcard or other
// refused character), ERROR_INVALID_PARAMETER (a null pointer where one is needed),
// ERROR_INVALID_HANDLE (a handle that is not of the right kind).
//
// The read-only attribute is the owner-write bit of the host file and is enforced by these
// functions: a read-only file is not opened for writing, truncated, deleted or replaced
// (ERROR_ACCESS_DENIED). The hidden and system attributes are kept with the entry (file or
// folder). A symbolic link of the host is reported with FILE_ATTRIBUTE_REPARSE_POINT; deleting
// it (DeleteFileW for a link to a file or a missing target, RemoveDirectoryW for a link to a
// folder) removes the link alone, and its attributes are never set (ERROR_NOT_SUPPORTED), so
// nothing reaches its target through it. The security of entries (winsec.h, SetFileSecurityW)
// is checked by these functions too.

// Opens or creates a file; the caller owns the handle (CloseHandle). dwDesiredAccess:
// GENERIC_READ, GENERIC_WRITE, GENERIC_ALL; the calls on the handle are checked against it.
// Dispositions: CREATE_NEW (ERROR_FILE_EXISTS when the file exists), CREATE_ALWAYS,
// OPEN_EXISTING, OPEN_ALWAYS, TRUNCATE_EXISTING (needs GENERIC_WRITE, else
// ERROR_INVALID_PARAMETER). On success the last error is ERROR_ALREADY_EXISTS when
// CREATE_ALWAYS or OPEN_ALWAYS found the file, 0 otherwise. A folder, or a read-only file
// opened for writing, fails with ERROR_ACCESS_DENIED. FILE_FLAG_WRITE_THROUGH makes writes
// synchronous; FILE_ATTRIBUTE_READONLY makes a created file read-only (the new handle may still
// write). A file that the call creates takes the DACL of lpSecurityAttributes' descriptor in
// place of the one its folder passes on (the descriptor's owner is not taken; an existing file
// keeps its security); an invalid descriptor fails with ERROR_INVALID_SECURITY_DESCR before
// anything is created. Share modes are not enforced. Answers INVALID_HANDLE_VALUE on failure.
PLATFORM_API HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// Reads up to nNumberOfBytesToRead bytes at the file pointer; fewer (0 at the end) is success.
// Needs GENERIC_READ (ERROR_ACCESS_DENIED). lpNumberOfBytesRead is required; lpOverlapped
// must be null (ERROR_INVALID_PARAMETER otherwise).
PLATFORM_API BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                           LPDWORD lpNumberOfBytesRead, void* lpOverlapped);
// Writes all the bytes at the file pointer. Needs GENERIC_WRITE (ERROR_ACCESS_DENIED);
// ERROR_DISK_FULL when the host runs out of room. Same parameter rules as ReadFile.
PLATFORM_API BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                            LPDWORD lpNumberOfBytesWritten, void* lpOverlapped);
// The low 32 bits of the size (high bits into lpFileSizeHigh when given); INVALID_FILE_SIZE on
// failure. A true low part of INVALID_FILE_SIZE comes with the last error NO_ERROR.
PLATFORM_API DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
PLATFORM_API BOOL GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize);
// Moves the file pointer (FILE_BEGIN, FILE_CURRENT, FILE_END) and answers the low 32 bits of
// the new position; INVALID_SET_FILE_POINTER on failure (ERROR_NEGATIVE_SEEK before the start).
PLATFORM_API DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LONG* lpDistanceToMoveHigh,
                                  DWORD dwMoveMethod);
// Cuts or extends the file at the file pointer. Needs GENERIC_WRITE; ERROR_USER_MAPPED_FILE
// while a mapping of the file is alive.
PLATFORM_API BOOL SetEndOfFile(HANDLE hFile);
// Flushes the file's data to disk. Needs GENERIC_WRITE.
PLATFORM_API BOOL FlushFileBuffers(HANDLE hFile);
// FILETIME counts 100 ns since 1601-01-01 UTC; times keep that full precision. Null pointers
// are skipped. The creation time is the host's birth time where it records one.
PLATFORM_API BOOL GetFileTime(HANDLE hFile, FILETIME* lpCreationTime, FILETIME* lpLastAccessTime,
                              FILETIME* lpLastWriteTime);
// Sets the last-access and last-write times (null, 0 or all ones leave one as it is); the
// creation time cannot be set on the host and is ignored. Needs GENERIC_WRITE.
PLATFORM_API BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                              const FILETIME* lpLastWriteTime);
// Deletes a file; a folder or a read-only file fails with ERROR_ACCESS_DENIED.
PLATFORM_API BOOL DeleteFileW(LPCWSTR lpFileName);
// Copies a file, keeping its attributes (hidden and system included) and last-write time; the
// copy's security is what its folder passes on. An existing target fails with
// ERROR_FILE_EXISTS under bFailIfExists, and with ERROR_ACCESS_DENIED when it is read-only or
// a folder. The target is replaced atomically: it is the old file or the whole copy.
PLATFORM_API BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);
// Not of Windows: a test control calling observer(path, data) at each asked write of a file,
// before it is made (CreateFileW for writing, the target of CopyFileW, a profile write), on the
// writing thread; null turns it off. Process-wide.
PLATFORM_API void GrynSetFileWriteObserver(void (*observer)(LPCWSTR path, void* data), void* data);
// Renames or moves a file or folder. An existing target fails with ERROR_ALREADY_EXISTS unless
// MOVEFILE_REPLACE_EXISTING is given; a folder or read-only target is never replaced
// (ERROR_ACCESS_DENIED). A new name that differs only in case renames the entry.
PLATFORM_API BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);
// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_ARCHIVE for a file, plus
// FILE_ATTRIBUTE_READONLY, the hidden and system bits kept and FILE_ATTRIBUTE_REPARSE_POINT for
// a link; INVALID_FILE_ATTRIBUTES with the last error on failure.
PLATFORM_API DWORD GetFileAttributesW(LPCWSTR lpFileName);
// Sets or clears FILE_ATTRIBUTE_READONLY of a file (FILE_ATTRIBUTE_NORMAL clears it) and the
// hidden and system bits of a file or folder; the archive bit is accepted and not kept, folders
// take no read-only bit. Needs FILE_WRITE_ATTRIBUTES; a link fails with ERROR_NOT_SUPPORTED.
PLATFORM_API BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);
// Creates one folder: ERROR_ALREADY_EXISTS when the name exists, ERROR_PATH_NOT_FOUND when its
// parent is missing.
PLATFORM_API BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// Removes an empty folder: ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY for a file, ERROR_ACCESS_DENIED
// for the root of a drive.
PLATFORM_API BOOL RemoveDirectoryW(LPCWSTR lpPathName);
// Starts a search and fills the first match; the caller closes the handle with FindClose. The
// last part of the pattern may hold '*' and '?' (matched without regard to case; "*.*" finds
// every name); a pattern without them finds the one file or folder it names. Results come in
// order without regard to case, with "." and ".." first outside a drive's root. The platform's
// own files (names starting ".gryn-") are never found. ERROR_FILE_NOT_FOUND when nothing
// matches, ERROR_PATH_NOT_FOUND when the folder is missing.
PLATFORM_API HANDLE FindFirstFileW(LPCWSTR lpFileName, WIN32_FIND_DATAW* lpFindFileData);
// The next match; FALSE with ERROR_NO_MORE_FILES at the end.
PLATFORM_API BOOL FindNextFileW(HANDLE hFindFile, WIN32_FIND_DATAW* lpFindFileData);
PLATFORM_API BOOL FindClose(HANDLE hFindFile);

// File mapping. A section (CreateFileMappingW, PAGE_READONLY or PAGE_READWRITE, on a handle
// opened for reading, and for writing with PAGE_READWRITE; ERROR_ACCESS_DENIED otherwise) keeps
// its file open after the file's handle is closed. Size 0 takes the file's size; mapping an
// empty file that way fails with ERROR_FILE_INVALID, as on Windows. A larger size grows the
// file under PAGE_READWRITE and fails with ERROR_NOT_ENOUGH_MEMORY under PAGE_READONLY. The
// caller closes the section with CloseHandle; its views stay valid until UnmapViewOfFile.
PLATFORM_API HANDLE CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                       DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                       LPCWSTR lpName);
// Maps a view (FILE_MAP_READ, FILE_MAP_WRITE, FILE_MAP_ALL_ACCESS or FILE_MAP_COPY) at an
// offset that is a multiple of 64 KiB; 0 bytes maps to the section's end. Null on failure.
PLATFORM_API LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                  DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
// Unmaps the view holding the address; ERROR_INVALID_ADDRESS when no view holds it.
PLATFORM_API BOOL UnmapViewOfFile(LPCVOID lpBaseAddress);
constexpr DWORD ERROR_FILE_INVALID = 1006;

// Profile (INI) functions on 8-bit files in the machine's ANSI code page (a UTF-8 byte-order
// mark is passed over; UTF-16 files are not read). A file name without a folder lives in the
// Windows folder; a null file name is win.ini there. Sections and keys match without regard to
// case; blanks around names and values are trimmed; a value in a matching pair of quotes loses
// them on reading. A header is '[' name ']' with the name up to the last ']' on the line; ';'
// lines, blank lines and lines before the first section are kept but never read; a line
// without '=' in a section is a key with an empty value. A section that appears twice is the
// union of its parts (the first entry of a key wins). Lines end in CR LF or LF on reading.
// Rewrites lock the file across processes, keep every other line byte for byte, end lines with
// CR LF and replace the file atomically.

// The value of a key (quotes removed), or the default (null = "", trailing blanks trimmed)
// when the file, section or key is missing. A null section lists the section names, a null key
// the section's key names, as NUL-terminated strings ended by a second NUL (empty names left
// out). Answers the characters copied without the final NUL; a value cut to fit answers
// nSize - 1, a cut list nSize - 2 (ended by two NULs), both with ERROR_MORE_DATA. Last error:
// ERROR_SUCCESS when found, ERROR_FILE_NOT_FOUND when the file, section or key is missing
// (ERROR_PATH_NOT_FOUND for a missing folder); a null buffer or nSize 0 answers 0 with
// ERROR_INVALID_PARAMETER.
PLATFORM_API DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                            LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName);
// The key's value as an integer: an optional sign, then decimal digits up to the first other
// character ("102abc" is 102, "abc" is 0; a negative value comes back as its two's complement,
// digits beyond 32 bits wrap). A missing key or an empty value answers nDefault.
PLATFORM_API UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault,
                                        LPCWSTR lpFileName);
// Sets a key: an existing key's line is rewritten with the file's spelling of the key, a new
// key goes after its section's last non-blank line, a new section at the end of the file; the
// file is created when missing (its folder must exist: ERROR_PATH_NOT_FOUND). A null key
// deletes the section, a null value deletes the key (deleting what is missing changes
// nothing); all three null flush the cache of the file (nothing is cached, so it only answers
// TRUE). Fails with ERROR_INVALID_PARAMETER for a null section or for text that would not read
// back as written (a line break anywhere, '=' in the key, a key starting with '[' or ';');
// ERROR_ACCESS_DENIED for a read-only file or a folder; other write failures give a Windows code.
PLATFORM_API BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                             LPCWSTR lpFileName);
// The section's entries as "key=value" (trimmed, quotes kept) or "key" strings, each
// NUL-terminated, the list ended by a second NUL; the list rules of GetPrivateProfileStringW.
PLATFORM_API DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize,
                                             LPCWSTR lpFileName);
// Replaces the section's entries by the given NUL-separated, double-NUL-terminated lines,
// written as given where the first entry was (comments and blank lines stay); a missing section
// is added at the end of the file, and a null list deletes the section. A line holding a line
// break or starting with '[' fails with ERROR_INVALID_PARAMETER.
PLATFORM_API BOOL WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName);
// The section names, each once, as a double-NUL list under the rules of GetPrivateProfileStringW.
PLATFORM_API DWORD GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName);
