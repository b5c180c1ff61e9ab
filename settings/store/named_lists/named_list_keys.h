// Keys and section names of the named lists in the per-printer settings INI.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"

#include <cstddef>

// Characters a list key or list section name needs with its terminator: the longest is
// "PresetList" with a decimal int and "Comment" appended.
constexpr std::size_t kListKeyChars = 40;
constexpr std::size_t kQualityKeyChars = kListKeyChars;

// Parts of a preset entry's key.
enum PresetKeyPart : int { kPresetPath = 0, kPresetName = 1, kPresetComment = 2 };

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
