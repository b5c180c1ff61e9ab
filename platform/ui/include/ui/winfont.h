// The font families a program lists for a font choice.
#pragma once

#include "ui/windc.h"

// The font families of the machine's Fonts folder, each given to the procedure once with a logical
// font naming it (its face name cut to 31 characters), no metrics and TRUETYPE_FONTTYPE; the
// walk stops at the first answer of 0. A family names only the faces of that name (other names
// are not listed); null lists every family. Answers the procedure's last answer, 1 when it was
// not called; 0 for a null procedure.
constexpr DWORD TRUETYPE_FONTTYPE = 4;
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const void* metrics, DWORD fontType, LPARAM lParam);
UI_API int EnumFontFamiliesW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam);
