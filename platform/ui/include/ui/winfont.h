// The font families a device context can use, enumerated for a callback.
#pragma once

#include "platform/logfont.h"
#include "ui/windc.h"

#include <cstddef>

// ---- Font families ----
// What EnumFontFamiliesExW tells of one family: the logical font that makes it (face name,
// character set, TrueType pitch bits), its full name and style.
constexpr int LF_FULLFACESIZE = 64;
struct ENUMLOGFONTEXW {
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];
    WCHAR elfStyle[LF_FACESIZE];
    WCHAR elfScript[LF_FACESIZE];
};
static_assert(sizeof(ENUMLOGFONTEXW) == 348);
// The text metrics handed with each family; the window system fills the pitch and family bits
// (TMPF_TRUETYPE for TrueType outlines) and the character set, the rest is zero.
struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRICW) == 60 && offsetof(TEXTMETRICW, tmPitchAndFamily) == 55);
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;
// Called once for each family: lpelf points to an ENUMLOGFONTEXW; a callback answering 0 ends the
// enumeration.
using FONTENUMPROCW = int (*)(const LOGFONTW* lpelf, const TEXTMETRICW* lpntm, DWORD FontType, LPARAM lParam);
// Enumerates the font families of the machine's Fonts folder that the context can use (every
// context uses the same ones): each family once when lpLogfont's face name is empty, else only the
// family of that name (compared without regard to case). FontType is TRUETYPE_FONTTYPE for a
// family of TrueType outlines, 0 for one of CFF outlines. Answers the callback's last answer, 1
// when no family was enumerated, 0 for an unknown context, a null record or a null callback.
// lpLogfont's character set and dwFlags are not read (every family has every set).
UI_API int EnumFontFamiliesExW(HDC hdc, LOGFONTW* lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam,
                               DWORD dwFlags);
