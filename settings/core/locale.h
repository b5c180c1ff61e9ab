// Locale facts of the settings engine: the user-interface languages by id and two-letter code,
// the language of the printer's help file, the locale's paper and unit defaults, the "Models" key
// of the model INI and the character set of the system's ANSI code page.
//
// A language is a small id (the value of vdmLanguageID) and a two-letter code written into file
// names, INI sections and keys. Every lookup answers a usable language: an unknown or missing
// code gives the id kLanguageUs and the code "us". Codes are compared without regard to case.
// The codes answered are the language table's own static texts.
#pragma once

#include "settings/core/context.h"
#include "settings/core/public/locale.h"

#include <cstdint>

constexpr std::uint16_t kLanguageUs = 1;
// The languages whose numbers are written with a decimal comma: the ids 2 to 15.
constexpr std::uint16_t kFirstDecimalCommaLanguage = 2;
constexpr std::uint16_t kLastDecimalCommaLanguage = 15;

// Locale defaults (ApplyLocaleDefaults): Letter and inch for the country answers 1, 2 and 5.
constexpr std::uint32_t kLocalePaperLetter = 1;
constexpr std::uint32_t kLocalePaperA4 = 9;
constexpr std::uint32_t kLocaleUnitMillimetre = 0;
constexpr std::uint32_t kLocaleUnitInch = 1;

// --- The language table.

// The id of the row whose code equals the code (two characters, without regard to case);
// kLanguageUs for a null code, a code of another length or one not in the table.
std::uint16_t LanguageIdByCode(LPCWSTR code);
// The code of the row of the id; "us" when the id is not in the table.
LPCWSTR LanguageCodeById(std::uint16_t languageId);
// The table's own spelling of the code (same comparison as LanguageIdByCode); "us" when none.
LPCWSTR FindLanguageCode(LPCWSTR code);
// The Windows primary language id of the row whose id equals the low 8 bits of languageId; 0
// when there is none. The optional out value receives the row's sublanguage id (0 when none or
// without a row).
std::uint16_t FindLanguageEntry(std::uint32_t languageId, std::uint16_t* sublanguage);
// 1 when the id is in the table (the whole id is compared), else 0.
int IsKnownLanguageId(std::uint32_t languageId);

// --- The context's languages.

// LanguageCodeById of the context's vdmLanguageID ("us" for a null context).
LPCWSTR GetLanguageCodeOfSetting(const SettingsContext* context);
// Copies GetLanguageCodeOfSetting into the context's language-code slot and answers the slot;
// "us" (not a slot) for a null context or one without a work area.
LPCWSTR CopyLanguageCode(SettingsContext* context);
// The context's language code (CopyLanguageCode) and the code of its language setting.
LPCWSTR LanguageCodeOf(SettingsContext* context);
LPCWSTR LanguageCodeOfItem(const SettingsContext* context);

// --- Languages of file names: the two characters just before the last '.' of the file part
// ("PRNDV1gm.chm" gives "gm"). A null name, a file part without '.' or with fewer than two
// characters before it gives no code; the lookup never reads before the start of the name.

// LanguageIdByCode of the file name's code; kLanguageUs without one.
std::uint16_t LanguageIdFromFileName(LPCWSTR fileName);
// FindLanguageCode of the file name's code; "us" without one.
LPCWSTR LanguageCodeFromFileName(LPCWSTR fileName);

// --- The printer's help file (printer data "HelpFileName", read into the context's work area).

// LanguageIdFromFileName of the help file name; kLanguageUs when it cannot be read.
std::uint16_t GetHelpLanguageId(SettingsContext* context);
// LanguageCodeFromFileName of the help file name; "us" when it cannot be read.
LPCWSTR GetHelpLanguageCode(SettingsContext* context);

// --- The help file of the printer's installed driver, as the spooler reports it (driver
// information level 3); read each time, not kept.

// LanguageCodeFromFileName of the driver's help file name; "us" when it cannot be read.
LPCWSTR LanguageCodeOfDriverHelpFile(SettingsContext* context);

// --- Locale defaults.

// Fills the context's locale words (default paper, default unit, country word) from
// UserCountryCode and sets vdmLocaleID to the country word; answers the result of that set (1,
// or 0 when it was not written). 0 for a null context or one without a work area.
int ApplyLocaleDefaults(SettingsContext* context);

// --- The model INI.

// The value of the key named by the driver name (DriverNameOf) in section "Models" of the model
// INI (ModelIniPathOf), at most 32 characters, in the context's "Models" slot; null when it is
// empty or for a null context or one without a work area.
LPCWSTR ReadModelsKey(SettingsContext* context);

// --- Code pages.

// The engine's character-set value of the system's ANSI code page (1 Shift-JIS, 2 ANSI,
// 3 East European, ... 13 Hangul and Johab); 0 when the code page has no character set or the set
// is not one the engine knows.
int CharsetOfCodePage();
