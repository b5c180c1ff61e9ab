// Small UTF-16 helpers of the settings engine: views, bounded copies and case-blind prefixes.
#pragma once

#include "platform/wintypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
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
// True when text holds a control character other than tab (below U+0020): a line break, or a
// character that the settings-file reader refuses in a section.
bool HoldsControlCharacter(std::u16string_view text);

// Every byte with ASCII lower case turned upper, as a table: key loops over 8-bit text look bytes
// up instead of comparing each against 'a' and 'z'.
inline constexpr std::array<unsigned char, 256> kUpperAsciiTable = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[static_cast<std::size_t>(c)] =
            static_cast<unsigned char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
    }
    return table;
}();
inline unsigned char UpperAscii(char c) {
    return kUpperAsciiTable[static_cast<unsigned char>(c)];
}
// Whether two 8-bit texts are the same bytes with ASCII case ignored. Texts spelled alike, the
// usual case, are told equal by one memcmp.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b);
// A hash of an 8-bit text with ASCII case ignored (texts that EqualsAsciiNoCase finds equal hash
// alike), taken eight bytes at a time.
std::uint64_t HashAsciiNoCase(std::string_view text);
