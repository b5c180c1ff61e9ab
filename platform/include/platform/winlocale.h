// Locale facts of the current user, from the machine settings ([System] UserLocale and Country).
#pragma once

#include "platform/wintypes.h"

using LCTYPE = DWORD;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCTYPE LOCALE_ICOUNTRY = 0x0005;

// The user's locale id ([System] UserLocale; 1033 when unset or not a number).
PLATFORM_API LCID GetUserDefaultLCID();
// The user's country code as decimal digits ([System] Country, at most 6 digits; "1" when unset
// or not such a number) for LOCALE_ICOUNTRY of the user's locale, LOCALE_USER_DEFAULT or
// LOCALE_SYSTEM_DEFAULT. Copies it with its terminator into lpLCData and answers the characters
// written with the terminator; with cchData 0 answers the characters needed. Fails (0) with
// ERROR_INSUFFICIENT_BUFFER when it does not fit (lpLCData untouched), and with
// ERROR_INVALID_PARAMETER for another locale, another LCType, a negative cchData or a null
// buffer with a non-zero cchData.
PLATFORM_API int GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData);
