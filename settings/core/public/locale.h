// The locale papers, the decimal comma and the strings of the UI resource library.
// A public header of its layer: the libraries and the host may include it.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

struct SettingsContext;

// The locale paper: Letter (1) or Tabloid (3) for inch paper, A4 (9) or A3 (8) for metric paper,
// the small size when the feature modules answer event 54 with 1. When no module answers, the
// small size is taken.
std::int32_t LocalePaper(SettingsContext* context);

// 1 when the output paper must differ from the input paper.
int OutputSizeDiffers(SettingsContext* context);

// 1 when the paper size is in the half of the locale paper list that LocalePaper selects.
int IsPaperInLocaleList(SettingsContext* context, std::int32_t paper);

// 1 when the context's vdmLanguageID is a decimal-comma language (2 to 15); 0 otherwise, also
// for a null context or one without an image.
int IsListedLanguage(const SettingsContext* context);

// The context's UI resource module: on first use (and again after a failure) LoadLibraryW of
// LanguageFileName. Null when the library does not load or for a null context; the context owns
// the module (ResDllFree, context_api.h).
HMODULE ResDllLoad(SettingsContext* context);

// Empties the buffer, then, when the library loads, loads the string (cut to the capacity in
// characters) and decorates it when decorate is non-zero (DecorateString). Answers the length
// of the text in the buffer; 0 for a missing library, a null buffer or a capacity of 0. A string
// the library does not hold is an empty text, which is still decorated.
int ResLoadString(SettingsContext* context, std::uint32_t stringId, LPWSTR buffer, std::size_t capacity,
                  int decorate);
// Completes the terminated text in the buffer (a string just loaded with the id) by the value-text
// table: setting values, user and custom sizes with their unit, the unit's name, size ranges,
// texts of the feature modules. Ids without a row, and a null context or buffer, leave it as it
// is; the result is cut to the capacity in characters.
void DecorateString(SettingsContext* context, std::uint32_t stringId, LPWSTR buffer, std::size_t capacity);

// Every '.' after the last '(' of the text (in the whole text when it has no '(') becomes ','.
// Nothing for null.
void UseDecimalComma(LPWSTR text);

// The value divided by 10^n as a decimal text with n digits after the point, n being the number
// of times the divisor can be divided by 10 while it is above 1 (10 gives 1, 10000 gives 4); a
// divisor of 1 or less, or one that gives n above 4, writes the value undivided. A negative value
// is written with its sign before the number (-2975 by 10 gives -297.5). With a decimal-comma
// language (IsListedLanguage) the point becomes a comma. Cut to the capacity; answers the length
// written, 0 for a null buffer or a capacity of 0. The context may be null (a decimal point).
int FormatFixedPoint(LPWSTR buffer, std::size_t capacity, std::int32_t divisor, std::int32_t value,
                     const SettingsContext* context);

// --- The help language of a context (its work area's language-code slot).

// Copies the language code of the printer's help file (printer data "HelpFileName") into the
// context's language-code slot and answers the slot; "us" (not a slot) for a null context or one
// without a work area. A new context starts so.
LPCWSTR CopyHelpLanguageCode(SettingsContext* context);
// Copies the language code of the installed driver's help file (as the spooler reports it) into
// the context's language-code slot and answers the slot; "us" (not a slot) for a null context or
// one without a work area.
LPCWSTR CopyDriverHelpLanguageCode(SettingsContext* context);

// LanguageIdFromFileName of the driver's help file name; kLanguageUs when it cannot be read.
std::uint16_t LanguageIdOfHelpFile(SettingsContext* context);

// 1, 2 or 5 when the user locale's country code (LOCALE_ICOUNTRY) begins with '1', '2' or '5';
// else 0, also when the country code cannot be read.
int UserCountryCode(SettingsContext* context);
