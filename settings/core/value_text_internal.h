// Helpers private to the resource strings and value texts.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <string>
#include <string_view>

// Copies the text into the buffer of capacity characters, cut to capacity - 1 characters without
// splitting a surrogate pair, and terminates it; answers the characters copied. Nothing for a
// null buffer or a capacity of 0 (answer 0).
std::size_t CopyTextCut(LPWSTR buffer, std::size_t capacity, std::u16string_view text);
// The value as decimal digits with a '-' before a negative value.
std::u16string DecimalText(std::int64_t value);
// The value divided by 10^digits with digits decimals after a '.' (digits 0: the plain value).
std::u16string FixedPointText(std::int64_t value, int digits);
