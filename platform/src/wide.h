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
// Simple upper-case mapping used for every comparison without regard to case.
char16_t FoldCase(char16_t c);
bool EqualNoCase(std::u16string_view a, std::u16string_view b);
int CompareNoCase(std::u16string_view a, std::u16string_view b);
// Byte-wise ASCII comparison without regard to case (UTF-8 names in host folders).
bool EqualNoCaseUtf8(std::string_view a, std::string_view b);
// Copies s with its terminator into a buffer of cap characters. Answers false (buffer
// untouched) when it does not fit.
bool CopyOut(std::u16string_view s, LPWSTR dst, size_t cap);

} // namespace gryn::platform
