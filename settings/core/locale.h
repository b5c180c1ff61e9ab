// Locale facts of the settings engine: the character set of the system's ANSI code page.
#pragma once

#include "settings/core/context.h"

#include <cstdint>

// The engine's character-set value of the system's ANSI code page (1 Shift-JIS, 2 ANSI,
// 3 East European, ... 13 Hangul and Johab); 0 when the code page has no character set or the set
// is not one the engine knows.
int CharsetOfCodePage();
