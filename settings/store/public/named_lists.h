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
