// Files, data folders, the driver registry key and the terminal-server test of the machine.
// A public header of its layer: the libraries and the host may include it.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <string_view>

struct SettingsContext;

// Windows directory, "\", name
LPWSTR JoinWindowsDir(LPWSTR buffer, std::size_t size, LPCWSTR name);

// True for an absolute local folder ("X:\...") without ".." parts: the only form in which a
// folder named by printer data or the registry is taken.
bool IsSafeDataFolder(std::u16string_view path);

// The shared data folder of a printer (null: the machine's) into the buffer of size characters.
LPWSTR SharedDataDirP(HANDLE printer, LPWSTR buffer, std::size_t size);

// The per-user data folder of a printer: the user's profile folder + "\_gryn".
LPWSTR UserDataDirP(HANDLE printer, LPWSTR buffer, std::size_t size);

// The user's profile folder through "UserEnv.dll"; without fall-back 0 when it cannot be
// read, with fall-back the printer's shared data folder then. 1 when the buffer holds a folder.
int UserProfileDirEx(LPWSTR buffer, std::size_t size, HANDLE printer, int noFallback);

// 1 when the file opens for reading.
int FileExists(LPCWSTR path);

// Clears the attributes (0 when that fails), then deletes; 1 whatever the deletion gives.
int DeleteFileForce(LPCWSTR path);

// CopyFileW, then the target's attributes set to normal, then archive; 1 when all succeed.
int CopyFileNormal(LPCWSTR source, LPCWSTR target, BOOL failIfExists);

// Mode 0: 1 when both last-write times are equal; mode 1: 1 when the second file's is the
// same or later; 0 otherwise, for other modes and when a file cannot be opened.
int CompareFileTimes(LPCWSTR first, LPCWSTR second, int mode);

// Installs one file from the driver directory: mode 1 copies when the target is missing,
// other modes when it is out of date (time mode as CompareFileTimes). 1 installed or in place.
int InstallToPathEx(LPCWSTR target, LPCWSTR name, int mode, SettingsContext* context, int timeMode);

// Writes, then flushes the file's INI cache; the result of the write.
BOOL IniWriteString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file);

// The context's printer name; an empty text without a context.
LPCWSTR PrinterNameOf(SettingsContext* context);

// The driver directory of a printer into a caller's kPathChars buffer.
void DriverDirOfPrinter(HANDLE printer, LPWSTR destination);

// ReadHklmValue under HKLM "SOFTWARE\KESMO\GrynDrv".
int ReadDriverRegistryValue(LPCWSTR valueName, BYTE* buffer, DWORD size);

// Resolves the data folder that the printer data value names, with "_gryn" appended:
// "%SYSTEMROOT%..." is taken in the Windows directory, "%USERPROFILE%..." stands for the
// per-user data folder itself; any other value must be an absolute local folder without ".."
// parts. 1 resolved (and copied into the destination), 0 no usable folder or a result that
// does not fit the capacity, -1 when the per-user folder cannot be had.
int FindDataFile(HANDLE printer, LPCWSTR valueName, LPWSTR destination, std::size_t capacity);

// 1 when the process runs on a terminal server: on NT 6 and 5.2 servers with a printer handle
// the probe library in the driver folder answers, else the suite mask of the version.
int DetectTerminalServer(HANDLE printer);

// System directory, "\", name into the buffer (size characters); the buffer.
LPWSTR JoinSystemDir(LPWSTR buffer, std::size_t size, LPCWSTR name);

// The number of the key in the section of the INI file (a full path); the fallback when it is
// missing. The section name is normalised: '[' and ']' become ','; a section name longer than
// 260 characters reads the fallback.
UINT IniReadInt(LPCWSTR section, LPCWSTR key, INT fallback, LPCWSTR file);

// Printer data "HelpFileName" of the context's printer into the buffer of size bytes (UTF-16);
// the text is always terminated inside the buffer. 0 for a null buffer or context, a size below
// one character, or a failed read (the buffer then holds an empty text when it has room); else 1.
int GetHelpFileName(LPWSTR buffer, DWORD size, SettingsContext* context);

// Expands the short forms of the model INI's default settings files in place ("%windir%",
// "%sysdir%", "..\", ".\", plain names; a path whose second character is a colon stays): mode 0
// against the Windows and system directories, mode 1 against the driver directory and the shared
// data folder. 1 when the buffer holds a usable path afterwards. The result is not checked: a
// caller that writes, copies or deletes through it checks it first.
int ExpandDataPath(LPWSTR buffer, std::size_t size, int mode, const SettingsContext* context);

// The printer's driver directory (ends with "\") followed by the name into the buffer of size
// characters; the buffer stays unchanged when the driver information cannot be read.
LPWSTR JoinDriverDir(HANDLE printer, LPWSTR buffer, std::size_t size, LPCWSTR name);

// The user-settings folder, "\", the file part of the name with the extension "vsr".
int VsrPathOf(LPWSTR destination, LPCWSTR name, std::size_t size, SettingsContext* context);

// 1 when the file opens for reading and the 32-bit word at byte offset 14 is 40 (a
// BITMAPINFOHEADER after the 14-byte file header); the open handle is then stored in *file with
// the file position at its start, and the caller closes it. 0 otherwise (nothing stored, no file
// left open), also for a null path or output.
int BitmapFileCheck(LPCWSTR path, HANDLE* file);
