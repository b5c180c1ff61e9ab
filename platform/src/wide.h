// UTF-16 text helpers private to the platform layer: case folding and copies into callers'
// buffers (the UTF-8 conversions are public, in platform/utf.h).
#pragma once

#include "platform/utf.h"
#include "platform/wintypes.h"

#include <string>
#include <string_view>

namespace gryn::platform {

// A view of a NUL-terminated UTF-16 string; empty for null.
std::u16string_view View(LPCWSTR s);
// The upper-case mapping of a character beyond ASCII (surrogates map to themselves).
char16_t FoldCaseBeyondAscii(char16_t c);
// Simple upper-case mapping used for every comparison without regard to case. ASCII, nearly
// every character of registry paths and file names, maps here without a call.
inline char16_t FoldCase(char16_t c) {
    if (c < 0x80) {
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    }
    return FoldCaseBeyondAscii(c);
}
bool EqualNoCase(std::u16string_view a, std::u16string_view b);
int CompareNoCase(std::u16string_view a, std::u16string_view b);
// Byte-wise ASCII comparison without regard to case (UTF-8 names in host folders).
bool EqualNoCaseUtf8(std::string_view a, std::string_view b);
// Copies s with its terminator into a buffer of cap characters. Answers false (buffer
// untouched) when it does not fit.
bool CopyOut(std::u16string_view s, LPWSTR dst, size_t cap);

} // namespace gryn::platform
