// The data folders of the user-interface library: the shared data folder (one per machine, or
// one chosen by a printer connection), created hidden and open to every user (every user's
// presets live there), the user's data folder, the folders' security descriptors, the removal of
// the default folder when an installation moves the data elsewhere, a recursive delete and an
// INI write that keeps the file's time stamp.
//
// Folder values read from printer data or the registry are taken only as IsAcceptedDataFolder
// allows; the removal deletes only the driver's own files, never follows a link and never
// removes the folder a printer's data now live in (IsAcceptedDataFolder, safe_paths.h).
#pragma once

#include "platform/winsec.h"
#include "platform/wintypes.h"

struct SettingsContext;
struct PRINTER_INFO_2W;

namespace gryn::ui {

// The shared data folder of the printer from its printer information: the printer data folder
// "_GRYNDirectoryClient" of a connection (a printer information with a server name) when it is
// found, else the registry value "_GRYNDirectory" when it reads and is not empty, else "_gryn" in
// the root of the system drive. A value that is not an accepted data folder is reported and
// passed over. The length of the path, 0 on failure.
int SharedDataDirOfInfo(LPWSTR buffer, int size, HANDLE printer, const PRINTER_INFO_2W* info);
// The folder "_gryn" in the root of the system drive; its length, 0 when the system directory
// cannot be read or the path does not fit.
int DefaultDataDir(LPWSTR buffer, int size);
// The calling user's profile folder (no fall-back); 1 or 0.
int GetProfileFolder(LPWSTR buffer, int size, HANDLE printer);
// The calling user's LocalAppDataLow known folder, through the shell's library bound by name;
// 1, or 0 when the libraries, the call or the folder are missing or the path does not fit.
int GetLocalAppDataLow(LPWSTR buffer, int size);

// Creates the printer's shared data folder (an existing one counts), sets it hidden, makes
// Administrators its owner and gives it the Everyone DACL (which files and folders made in it
// later inherit). 1 when the folder exists afterwards; 0 when it cannot be found or is refused.
int CreateDataFolder(HANDLE printer);
int CreateDataFolderOf(SettingsContext* context);
// Empties and removes the default data folder ("_gryn" on the system drive) when an
// installation has moved the data elsewhere: only the driver's own files are deleted, links are
// neither followed nor removed, and nothing is done (0) when the printer's shared data folder is
// the default folder, lies in it or holds it. 1 when the folder was removed.
int RemoveDataFolder(HANDLE printer, void* unused);
// SecureDataFolder for the context's printer.
int ResetDataFolderSecurity(SettingsContext* context);
// Owner Administrators and the Everyone DACL for the printer's shared data folder and each file
// directly in it (subfolders are left alone). 1 when the Everyone descriptor could be built; 0
// when the folder cannot be found or is refused.
int SecureDataFolder(HANDLE printer);

// Flag bits of SetFolderSecurity, SetFolderOwner and ApplySecurityToFolderItems.
inline constexpr DWORD kFolderAlone = 1;      // the folder alone, not its entries
inline constexpr DWORD kFolderSubfolders = 2; // subfolders get the descriptor too
inline constexpr DWORD kFolderWalk = 4;       // subfolders are walked into
// The Everyone DACL / the Administrators owner written to the folder (and, without
// kFolderAlone, to its entries). 1 when the descriptor could be built (the writes themselves
// are not checked: a file system without security, or a caller without the right, leaves the
// entries as they were).
int SetFolderSecurity(LPCWSTR path, DWORD flags);
int SetFolderOwner(LPCWSTR path, DWORD flags);
// Every file directly in the folder gets the descriptor's part the information names; a
// subfolder gets it with kFolderSubfolders and is walked with kFolderWalk. Links are passed over
// and entries whose path would not fit in 260 characters skipped.
void ApplySecurityToFolderItems(LPCWSTR folder, PSECURITY_DESCRIPTOR descriptor, DWORD flags,
                                DWORD information);

// The Everyone descriptor: a DACL with one allowed ACE for S-1-1-0, object- and container-
// inherit, all file access; from the local heap. Null when it cannot be built.
PSECURITY_DESCRIPTOR BuildEveryoneAcl();
void FreeEveryoneAcl(PSECURITY_DESCRIPTOR descriptor);
// The Administrators-owner descriptor: owner S-1-5-32-544, no DACL; from the global heap.
PSECURITY_DESCRIPTOR BuildAdministratorsOwner();
void FreeAdministratorsOwner(PSECURITY_DESCRIPTOR descriptor);

// Deletes the folder's files and, emptied the same way, its subfolders (read-only files stay;
// links are neither followed nor removed). The folder must lie inside a data folder of the
// printer (null: the machine's) or be the default data folder while no printer's settings live
// in it (the printer's own folders and every printer's shared folder neither it, nor in it, nor
// around it). 1 when the folder could be searched, else 0 (also when memory runs out or the
// folder is refused).
int DeleteFolderTree(LPCWSTR folder, HANDLE printer = nullptr);

// IniWriteString that leaves the file's last-write time as it was (a missing file is created
// first, so its time is then its creation time). The result of the write.
BOOL IniWriteStringKeepTime(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR path);

} // namespace gryn::ui
