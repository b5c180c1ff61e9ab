// The named lists of the per-printer settings INI: presets with their in-memory snapshots,
// quality sets, stamps and user paper sizes.
//
// Presets and quality sets are counted lists of settings files named in the printer section
// ("Count", "PresetList%d" with "Name" and "Comment"; "QualityCount", "QualityList%d" with
// "Name"). Stamps and user paper sizes are sections of the settings INI itself in settings-file
// form ("Stamp%d%s", "FreeSize%d%s"), with "StampCount" in the language section. Every entry's
// settings move through the settings-file code (SettingsFileRestore, SettingsFileSave) with the
// mode that selects the list's fields.
//
// The settings INI can be written by every user, so a file name read from it is used only when
// it names a file directly inside the folder its list belongs to (ReadListFilePath); any other
// entry is skipped: it is never restored, overwritten or deleted. Names and comments are stored
// on one line: a line break in them becomes a blank, so no text can start a key or section.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/core/context_policy.h"
#include "settings/core/user_size_records.h"
#include "settings/store/named_lists/named_list_keys.h"
#include "settings/store/public/named_lists.h"
#include "settings/store/settings_files/settings_file_items.h"

#include <cstdint>

// Settings-file modes of the lists.
constexpr std::uint32_t kListModePreset = kSettingsFileNoPlainRules | kSettingsFilePreset;
constexpr std::uint32_t kListModeQuality = kSettingsFileQuality;
constexpr std::uint32_t kListModeQualityCopy = kSettingsFileLanguageRead | kSettingsFileQuality;
constexpr std::uint32_t kListModeStamp = kSettingsFileStamp;
constexpr std::uint32_t kListModeUserSize = kSettingsFileUserSize;
static_assert(kListModePreset == 0x8004 && kListModeQualityCopy == 0x2010);

// Operations of PresetSlots.
constexpr int kPresetSlotsForget = 0;
constexpr int kPresetSlotsUnpack = 1;
constexpr int kPresetSlotsPack = 2;
constexpr int kPresetSlotsFree = 3;

// The stamp number that has its own section without counting in "StampCount".
constexpr int kStampOwnSection = 256;

// --- List files.

// Answers of ReadListFilePath.
constexpr int kListPathUsable = 1;
constexpr int kListPathEmpty = 0;
constexpr int kListPathRefused = -1;
// 1 when the path names a file directly inside the folder of the context's settings INI or its
// user-settings folder (the folder of VsrPathOf): a drive path "X:\folder\name" with no "." or
// ".." part, no empty part, no part ending in '.' or a blank, no '/', no second ':', no control
// or wildcard character and no device name ("CON", "NUL.vst", ...). 0 otherwise and for null.
int IsListFileInFolder(SettingsContext* context, LPCWSTR path);
// Folders of IsFileInListFolders (a bit sum).
constexpr int kListFoldersSettings = 0x1; // the settings INI's folder and the user-settings folder
constexpr int kListFoldersShared = 0x2;   // the shared data folder (or the system directory)
constexpr int kListFoldersDriver = 0x4;   // the driver directory of the context's printer
// The check of IsListFileInFolder against the folders named by the bits: 1 when the path names a
// file directly inside one of them. The default presets of the driver package and their list
// live in the driver directory or the shared folder, the users' copies in the user-settings
// folder. 0 otherwise, for null arguments or no folder bit.
int IsFileInListFolders(SettingsContext* context, LPCWSTR path, int folders);
// 1 when the path names a file directly inside the folder (a drive path; trailing backslashes
// of the folder do not count), under the checks of IsListFileInFolder; 0 otherwise or for null.
int IsFileInFolder(LPCWSTR path, LPCWSTR folder);

// --- Presets.

// The printer section of the settings INI (PrinterNameOf).
LPCWSTR IniSectionOf(SettingsContext* context);
// "Count" := "0" and frees the preset snapshots; the entries' keys stay. 1, or 0 when the write
// fails or for a null context.
int ResetIniListCount(SettingsContext* context);
// Loads the preset named under the key (the file of "PresetList0" when the key's value is empty):
// restores it in kListModePreset, checks the selected stamp, packs the key's snapshot and sends
// feature event 11. A path outside the list's folder is skipped: nothing changes and the
// preset-load flag becomes 2 (file cannot be read). Answers 1 when the file was restored, else 0.
int LoadPreset(SettingsContext* context, LPCWSTR key);
// LoadPreset of "PresetList%d" for n in 0-15; 0 and nothing for any other n.
int LoadPresetByIndex(SettingsContext* context, int n);
// The snapshots of the sixteen preset keys. kPresetSlotsForget sets every slot to none (the work
// area is fresh); kPresetSlotsFree frees every slot; both answer 0. Other operations take the
// slot of the key "PresetList0"-"PresetList15" (no match, null key: 0). kPresetSlotsPack takes a
// new snapshot of the places of every field in the layout or watermark set, sized by the fields it
// holds now (answers 0, as packing always did). kPresetSlotsUnpack copies the snapshot back: each
// field it holds whose place still has the snapshot's size (bit fields only their own bit);
// answers 1, or 0 for a slot never packed (nothing changes).
int PresetSlots(SettingsContext* context, LPCWSTR key, int operation);

// --- Quality sets.

// Restores the set's file (kListModeQuality), then LoadQualityName. A path that is empty or
// outside the list's folder is skipped (nothing happens). 1 when restored.
int LoadQualityByKey(SettingsContext* context, LPCWSTR key);
// LoadQualityByKey of "QualityList%d"; 0 for a negative n.
int LoadQualityByIndex(SettingsContext* context, int n);
// wdmUserSetName := the text of the key + "Name" (at most 260 characters, cut to the field).
void LoadQualityName(SettingsContext* context, LPCWSTR key);
// Loads the quality set that the user macro selects (vdmUserPrintMacro 32-39 while vdmUseUserMacro
// is 1; the set's index is the macro - 32): restores its file (0x1010) when the list names a
// usable one, and takes its name when the merge keeps disabled values (merge flag 0x80000); does
// nothing for a null context or when no such macro is in use. How the library's build selects the
// set is the context's policy (ContextPolicyOf(context).userMacroSelection).
void ApplyUserMacroSelection(SettingsContext* context);
// Saves the current settings into the set's file (kListModeQuality); a path that is empty or
// outside the list's folder is never written. 1 when written.
int SaveQualityByKey(SettingsContext* context, LPCWSTR key);
// Restores the per-user copy of the set (VsrPathOf of its file with the extension "vsq") in
// kListModeQualityCopy, then wdmUserSetName := the key + "Name". Skipped like LoadQualityByKey.
int LoadQualityFileByKey(SettingsContext* context, LPCWSTR key);
int LoadQualityFile(SettingsContext* context, int n);

// --- Stamps.

// "StampCount" of the language section; 0 when absent, negative or not a number.
int StampCount(SettingsContext* context);
// "StampCount" := count (decimal). 1, or 0 when the write fails or for a negative count.
int SetStampCount(SettingsContext* context, int count);
// Reads section StampKey(n) of the settings INI in kListModeStamp, then the option of vdmWmID :=
// n. 1 when read; 0 for a negative n.
int LoadStamp(SettingsContext* context, int n);
// Raises "StampCount" to n + 1 when n is at or above it (not for kStampOwnSection), sets the
// option of vdmWmID to n, writes the current settings as section StampKey(n) in kListModeStamp and
// frees the preset snapshots. 1 when written; 0 for a negative n.
int SaveStamp(SettingsContext* context, int n);
// LoadStamp of the option of vdmWmID when the watermark is on and the option of vdmWmKind is a
// value of its field; else 0 and nothing.
int SelectStampIfValid(SettingsContext* context);

// --- User paper sizes.

// The records themselves and their moves to and from the fields are the core's
// (settings/core/user_size_records.h).

// Clears fields 915-919, reads section UserSizeKey(n) in kListModeUserSize and copies the size's
// width, length, tray and orientation into the fields of user size n + 1. 1 when read; 0 for n
// outside 0-9 (nothing done).
int LoadUserSize(SettingsContext* context, int n);
// Writes section UserSizeKey(n) in kListModeUserSize from the current settings, then the same
// copy. 1 when written; 0 for n outside 0-9.
int SaveUserSize(SettingsContext* context, int n);
// Clears fields 920-924 and fills them from section UserSizeKey(n). The section holds the keys of
// fields 915-919 (it is written from them), so it is read in kListModeUserSize through those
// fields, which keep their values. 1 when read; 0 for n outside 0-9.
int LoadSrcUserSize(SettingsContext* context, int n);
