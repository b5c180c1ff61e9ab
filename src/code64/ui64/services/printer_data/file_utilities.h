// Small file operations that the install, first-use, data-folder and bundle code of the
// user-interface library share, beside the engine's own file operations. Paths are UTF-16 and at
// most 260 characters.
//
// The paths these operations write, copy or delete may come from INI files, printer data or the
// registry; each is taken only inside the data folders of the printer given (null: the machine's
// shared data folder and the calling user's data folder), see safe_paths.h. A refused path
// changes nothing, answers 0 and is reported.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

namespace gryn::ui {

// Every entry the pattern (a folder path, a backslash and a file pattern, "*.*" by its callers)
// finds, but "." and "..", is set to normal attributes and, when that succeeds, deleted;
// subfolders stay (their deletion fails quietly) and links are left alone. The folder must lie
// inside a data folder (not be one itself). 1 when at least one entry's attributes could be set;
// 0 otherwise, for a null or refused pattern, or when no buffer can be had.
int DeleteFilesInFolder(LPCWSTR pattern, HANDLE printer = nullptr);
// Clears the read-only bit of a file that has it; always 1 (a missing file changes nothing).
int ClearReadOnly(LPCWSTR path);
// Creates the folder (no security attributes, parents not created). 1 when it was created or
// already exists; 0 for a null or refused path or any other failure. The folder may be a data
// folder itself or lie inside one.
int CreateFolder(LPCWSTR path, HANDLE printer = nullptr);
// InstallToPathEx with the same arguments: the source is the file of the given name (or of the
// destination's file name) in the driver directory; a relative destination goes into the system
// directory. 1 when the destination is up to date or was copied.
int CopySettingsFile(LPCWSTR destination, LPCWSTR sourceName, int mode, SettingsContext* context,
                     int newerOnly);
// Copies a settings file over another: both must be absolute with a drive letter (else 0); the
// same path answers 1; a missing source, or two files with the same last-write time, answer 0
// and copy nothing; else the destination is deleted and the source copied over it with normal
// and then archive attributes (the result is that of the copy). The destination must be a
// settings file (vsd, vsq, vsr, vst) inside a data folder, the source one inside a data folder
// or the printer's driver folder, neither reached through a link.
int CopySettingsFileMode(LPCWSTR destination, LPCWSTR source, int mode, HANDLE printer = nullptr);

} // namespace gryn::ui
