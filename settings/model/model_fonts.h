// The model's font lists in the form in which printer data stores them: the device fonts, the
// font cartridges and the default font substitution table, and the rows of those lists.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"

#include <cstddef>
#include <cstdint>

// UTF-16 units of a font name place: at most 31 characters and a terminator.
constexpr std::size_t kFontNameChars = 32;

// A row of the device and option font lists (68 bytes, a stored format).
struct DeviceFontEntry {
    std::uint32_t fontId;
    WCHAR name[kFontNameChars];
};
static_assert(sizeof(DeviceFontEntry) == 68);

// A pair of the font substitution table (128 bytes, a stored format).
struct FontSubstitutionEntry {
    WCHAR trueTypeName[kFontNameChars];
    WCHAR printerFontName[kFontNameChars];
};
static_assert(sizeof(FontSubstitutionEntry) == 128);

// A font name place of its own (64 bytes), the form of one substitution name in printer data.
struct FontName {
    WCHAR text[kFontNameChars];
};
static_assert(sizeof(FontName) == 64);

// Makes a name place hold a terminated text: every unit after the first terminator is cleared, and
// a place without one keeps its first 31 units (a high surrogate left alone at its end goes too).
void TerminateFontName(WCHAR (&name)[kFontNameChars]);
// Fills a name place from an 8-bit text in the system's code page: its first 31 characters,
// terminated; an empty name for null or a text that does not convert.
void SetFontNameFromAnsi(WCHAR (&name)[kFontNameChars], const char* text);

// The model's "DeviceFonts" / "FontCartridge" list as a new zero-filled array of *count rows
// (FreeGlobal frees it): each row the entry's id and its name (first 31 characters). Null with
// *count 0 when the context has no model, the list is empty, or memory is short. count may be null.
DeviceFontEntry* GetModelDeviceFonts(const SettingsContext* context, std::int32_t* count);
DeviceFontEntry* GetModelCartridgeFonts(const SettingsContext* context, std::int32_t* count);
// The model's default font substitution table: the pairs of the first option with pairs of the
// first UI entry (in entry-list order) whose type word is exactly FontTbl, as a new zero-filled
// array of *count rows (FreeGlobal frees it). Null with *count 0 when there is no such entry or
// option, no model, or memory is short. count may be null.
FontSubstitutionEntry* GetFontList(const SettingsContext* context, std::int32_t* count);
