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
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;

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

// Paths are Windows-form ("C:\dir\file", "\\server\share\file"); names are found without
// regard to case. Errors: ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED
// (read-only file opened for writing, folder opened as a file), ERROR_FILE_EXISTS,
// ERROR_SHARING_VIOLATION. CREATE_ALWAYS and OPEN_ALWAYS on an existing file set
// ERROR_ALREADY_EXISTS as the last error on success.
PLATFORM_API HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
PLATFORM_API BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                           LPDWORD lpNumberOfBytesRead, void* lpOverlapped);
PLATFORM_API BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                            LPDWORD lpNumberOfBytesWritten, void* lpOverlapped);
PLATFORM_API DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
PLATFORM_API BOOL GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize);
PLATFORM_API DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LONG* lpDistanceToMoveHigh,
                                  DWORD dwMoveMethod);
PLATFORM_API BOOL SetEndOfFile(HANDLE hFile);
PLATFORM_API BOOL FlushFileBuffers(HANDLE hFile);
PLATFORM_API BOOL GetFileTime(HANDLE hFile, FILETIME* lpCreationTime, FILETIME* lpLastAccessTime,
                              FILETIME* lpLastWriteTime);
PLATFORM_API BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                              const FILETIME* lpLastWriteTime);
PLATFORM_API BOOL DeleteFileW(LPCWSTR lpFileName);
PLATFORM_API BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);
PLATFORM_API BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);
PLATFORM_API DWORD GetFileAttributesW(LPCWSTR lpFileName);
PLATFORM_API BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);
PLATFORM_API BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
PLATFORM_API BOOL RemoveDirectoryW(LPCWSTR lpPathName);
// The file part of the pattern may hold '*' and '?'; matching ignores case.
PLATFORM_API HANDLE FindFirstFileW(LPCWSTR lpFileName, WIN32_FIND_DATAW* lpFindFileData);
PLATFORM_API BOOL FindNextFileW(HANDLE hFindFile, WIN32_FIND_DATAW* lpFindFileData);
PLATFORM_API BOOL FindClose(HANDLE hFindFile);

// File mapping. Mapping an empty file read-only fails (ERROR_FILE_INVALID), as on Windows.
PLATFORM_API HANDLE CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes,
                                       DWORD flProtect, DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow,
                                       LPCWSTR lpName);
PLATFORM_API LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                  DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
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
