// Keys of the named lists in the per-printer settings INI.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>

// Characters a list key needs with its terminator ("QualityList" and a decimal int).
constexpr std::size_t kQualityKeyChars = 32;

// Writes "QualityList%d" of n into the buffer of kQualityKeyChars characters, terminated; answers
// the buffer. Nothing is written into a null buffer (then null is answered).
LPWSTR QualityKey(LPWSTR buffer, int n);
