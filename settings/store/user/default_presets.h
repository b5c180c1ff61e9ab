// The default presets of the driver package: the list file that names them, their installation
// into the user's preset list and the users' copies, the refresh of the preset list, and small
// INI helpers of the installers.
//
// The default preset list is an INI file named by "DefaultVst" of the printer's section of the
// settings INI; its section named after the language code holds "NumDeficonfiles" and
// "Deficonfiles1" ... (each a path in a short form of ExpandDataPath). The settings INI can be
// written by every user, so the list file and every listed file are taken only when they name a
// file directly inside the driver directory, the shared folder or a folder of the named lists
// (IsFileInListFolders), and a listed name with a ".." part is never expanded; any other entry is
// skipped (never copied, merged, restored or deleted) while the others install. The listed files
// are files of the package: they are copied as files and read as untrusted settings files.
#pragma once

#include "settings/store/public/settings_files.h"
#include "platform/wintypes.h"
#include "settings/core/context.h"

#include <cstddef>
#include <cstdint>

// The flags of the refresh of the preset list (InstallDefaultPresets takes PresetInstallFlags of
// the public header).
constexpr PresetInstallFlags kRefreshInstallFlags =
    PresetInstallFlags::kAddToList | PresetInstallFlags::kChecked | PresetInstallFlags::kNewOnly;
static_assert(static_cast<std::uint32_t>(kRefreshInstallFlags) == 0xC1);

// The preset list holds at most this many entries.
constexpr int kMaxPresetEntries = 16;
// A default preset list names at most this many files; a longer list is not one of the package.
constexpr int kMaxDefaultPresetFiles = 256;
// Characters of a preset entry's name and comment.
constexpr std::size_t kPresetTextChars = 513;
// Characters of a name or comment read from a default preset file ("setname", "setcomment").
constexpr std::size_t kPresetSetNameChars = 260;

// A preset of the user's list as the refresh reads it.
struct PresetEntry {
    WCHAR vsdName[kPathChars]; // the file with its extension replaced by "vsd"
    WCHAR path[kPathChars];    // the file as the list stores it
    WCHAR name[kPresetTextChars];
    WCHAR comment[kPresetTextChars];
    std::uint16_t drop; // 1: the refresh removes the entry
};

// "DefaultVst" of the printer's section of the settings INI into the destination of kPathChars
// characters: 1 when it names a file directly inside the driver directory, the shared folder or a
// folder of the named lists. 0 with the destination empty when the settings INI path has no drive,
// the value is empty, too long or names a file elsewhere, or for null arguments.
int GetDefaultPresetListPath(LPWSTR destination, SettingsContext* context);

// Refreshes the user's preset list: an entry whose file is a user's copy ("vsr") of a listed
// default preset goes when the copy's condition rules or watermark test no longer hold; any other
// entry goes when CheckPresetFile refuses it; the remaining entries are listed again in their
// order, then the listed defaults not yet in the list are installed (InstallDefaultPresets with
// kRefreshInstallFlags). An entry whose file lies outside the lists' folders is kept as it is and
// never read. 1 when refreshed; 0 with the list unchanged when the list holds more than
// kMaxPresetEntries entries or an entry too long to keep, when there is no usable default preset
// list, when it lists no count, more than kMaxDefaultPresetFiles files, or a file that is empty or
// cannot be expanded, or when memory is short; 0 also when the installation answers 0.
int PresetRefreshDefaults(SettingsContext* context);
// PresetRefreshDefaultsConfirmed (public/settings_files.h) is the same with a confirmation.
// 1 when the preset file may stay in the preset list: restored as a preset into the context, it
// sets off no alert of the preset control's rule node (the node of the control that the field
// option link of vdmPresetNo names), or its header or locked settings did not let it be read. A
// file outside the lists' folders is not read and may stay (1). The context's settings are as
// before afterwards. 0 when an alert holds, or when memory is short or for null arguments.
int CheckPresetFile(LPCWSTR path, SettingsContext* context);
// Installs the default preset files listed in the section of the list file, as the flags say
// (PresetInstallFlags), against the preset list and the caller's view of it (count entries, may be
// 0 and null). Listed files that are empty, cannot be expanded or lie outside the folders of the
// package are skipped; the installation stops before the preset list would hold more than
// kMaxPresetEntries entries, and after kMaxDefaultPresetFiles listed files. Answers 1 (also for a
// list without files), or the answer of the last file copy with kCopyFiles; 0 when the list
// file lies outside those folders, the settings INI path has no drive, or for null arguments.
int InstallDefaultPresets(LPCWSTR listPath, LPCWSTR section, PresetInstallFlags flags,
                          SettingsContext* context, int count, const PresetEntry* entries);
// 1 and the index of the first entry whose file name, before its extension, equals that of the
// path in its first eight characters (without regard to case; user0001.vsr and USER0001.vsd are the
// same preset); 0 when none, or for null arguments.
int FindPresetByFileName(LPCWSTR path, int count, const PresetEntry* entries, int* index);
// "setname" and "setcomment" of the section of the default preset file into the name and comment
// buffers of kPresetSetNameChars characters or more (each at most kPresetSetNameChars - 1
// characters, empty when missing or when the file fails the checks of a settings file). 1 when a
// name was read, else 0.
int ReadPresetSetNames(LPCWSTR file, LPCWSTR section, LPWSTR name, LPWSTR comment);
// The key's value of the section of the INI file (profile functions, default "") into the
// destination of kPathChars characters. 1 when a value was read; 0 with the destination empty
// when none was, when it does not fit (never cut), or for null arguments.
int IniReadStringChecked(LPCWSTR file, LPCWSTR section, LPCWSTR key, LPWSTR destination);
// Writes the value in decimal under the key of the section of the file; 1, or 0 when the write
// fails or for null arguments.
int IniWriteInt(LPCWSTR file, LPCWSTR section, std::int32_t value, LPCWSTR key);
