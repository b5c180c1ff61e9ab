// Keys and sections of the named lists, and the save of a quality set.
// A public header of its layer: the libraries and the host may include it.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Writes "QualityList%d" of n into the buffer of kListKeyChars characters, terminated; answers
// the buffer. Nothing is written into a null buffer (then null is answered).
LPWSTR QualityKey(LPWSTR buffer, int n);

// Writes "PresetList%d" of n, with "Name" (part 1) or "Comment" (part 2) appended, into the buffer
// of kListKeyChars characters; any other part appends nothing. Null for a null buffer.
LPWSTR PresetKey(LPWSTR buffer, int n, int part);

// Section names of a stamp ("Stamp%d%s") and of a user paper size ("FreeSize%d%s"): the number
// and the code of the context's language setting (GetLanguageCodeOfSetting), into the buffer of
// kListKeyChars characters. Null for a null buffer.
LPWSTR StampKey(LPWSTR buffer, int n, const SettingsContext* context);
LPWSTR UserSizeKey(LPWSTR buffer, int n, const SettingsContext* context);

// Saves the current settings as quality set n of the list (its file and its name); 1 when written.
int SaveQualityByIndex(SettingsContext* context, int n);

// Loads the ten user sizes into their records once per context (change flag
// kChangeUserSizesLoaded), leaving the settings as they were apart from the ten sizes' fields.
// Answers 1 (also when they were loaded before); 0 for a null context.
int LoadAllUserSizes(SettingsContext* context);

// "Count" of the printer section; 0 when absent, negative or not a number.
int PresetCount(SettingsContext* context);
// Appends a preset as entry "Count" (path, name and comment keys), then "Count" := n + 1, and
// frees the preset snapshots. Line breaks of the name and comment become blanks. Answers 1; 0
// (nothing written) for a null context or file, a file path with a line break, or when a write
// fails. Null name or comment are stored empty.
int AppendIniListEntry(SettingsContext* context, LPCWSTR file, LPCWSTR name, LPCWSTR comment);

// "QualityCount" of the printer section; 0 when absent, negative or not a number.
int QualityCount(SettingsContext* context);

// Writes the text under the key of the printer section with every CR, LF or CR LF turned into one
// blank, so that the value stays on its line. Null writes an empty value. 1, or 0 on failure.
int WriteListText(SettingsContext* context, LPCWSTR key, LPCWSTR text);

// Reads the file path stored under the key in the printer section of the settings INI into the
// path buffer of kPathChars characters. kListPathUsable when the path names a file directly
// inside its list's folder (IsListFileInFolder); kListPathEmpty with an empty buffer for an empty
// or missing value (and for a null argument); kListPathRefused with the buffer emptied for any
// other path, which the caller must skip.
int ReadListFilePath(SettingsContext* context, LPCWSTR key, LPWSTR path);
