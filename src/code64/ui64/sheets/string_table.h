// Text services of the user-interface library: the value texts of its items, and the table of
// localized texts it hands the rendering library at the start of each document (escape 122),
// read from the help companion library.
#pragma once

#include "contracts/escape_string_table.h"
#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"

#include <cstddef>
#include <cstdint>

struct HDC__;
using HDC = HDC__*;

namespace gryn::ui {

// Completes a text just loaded from the UI resource library in place: the value of a setting,
// a paper size with its unit, the display unit's name, a range of allowed sizes (the settings
// core's value-text decoration; ids without a row stay as loaded). Cut to the capacity.
void ItemValueText(SettingsContext* context, std::uint32_t stringId, LPWSTR text, std::size_t capacity);

// The rows sent: three texts and the end row (key 0).
inline constexpr std::size_t kEscapeStringRows = 4;

// The most characters of the help companion library's name ("HelpFileName").
inline constexpr std::size_t kHelpFileNameChars = 260;

// The help companion library of the printer, loaded into the slot on first use: the printer data
// "HelpFileName" with its extension replaced by "dll", in the printer's driver folder, loaded for
// its resources only (none of its code runs). The name must be a bare file name of at most 260
// characters: no folder separator, no "..", no drive or share; any other name, a missing value,
// or a path longer than a path buffer, loads nothing. The slot's module, or null; the caller frees
// a module left in the slot.
HMODULE LoadHelpCompanionLibrary(HANDLE printer, HMODULE* slot);
// String id of the help companion library (loaded into the slot on first use) into the text of
// capacity characters; the characters loaded, 0 (an empty text) when the library or the string is
// missing.
int LoadHelpCompanionString(HANDLE printer, HMODULE* slot, std::uint32_t stringId, LPWSTR text,
                            std::size_t capacity);
// Sends the rendering library of the device context its table of localized texts (escape 122):
// keys 731, 733, 735 with strings 15000, 15001, 15002 of the help companion library (empty texts
// without it), then the end row. The table is built for the call, so that documents started at
// the same time on other threads each send their own; the escape's answer is not looked at.
void SendStringTable(HANDLE printer, HDC dc);

} // namespace gryn::ui
