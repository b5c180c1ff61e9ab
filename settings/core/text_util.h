// Small UTF-16 helpers of the settings engine: views, bounded copies and case-blind prefixes.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <string>
#include <string_view>

// A view of a terminated UTF-16 text; empty for null.
inline std::u16string_view WView(LPCWSTR s) {
    return s ? std::u16string_view(s) : std::u16string_view();
}

// Copies text with its terminator into a buffer of size characters; false (buffer emptied
// when it has room for a terminator) when it does not fit.
bool PutText(LPWSTR buffer, std::size_t size, std::u16string_view text);
// True when text begins with prefix, compared without regard to case.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
// True when text holds any of the characters a, b and c (one may be given twice). Four
// characters are tested at a time, so a long text costs few comparisons.
bool HoldsAnyOf(std::u16string_view text, char16_t a, char16_t b, char16_t c);
