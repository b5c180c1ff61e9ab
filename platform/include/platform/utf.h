// Conversions between UTF-16 and UTF-8, one copy for the platform layer, the libraries and the
// tools.
#pragma once

#include <string>
#include <string_view>

// The same definition as machine.h gives it, so that either header may come first.
#define PLATFORM_EXPORT __attribute__((visibility("default")))

namespace gryn::platform {

// What a UTF-8 decode does with malformed input: a byte that starts no well-formed sequence (one
// that cannot lead a sequence, a sequence cut short, a byte that does not continue it), and a
// sequence of a code point above U+10FFFF.
enum class Utf8Errors {
    Replace,  // such a byte becomes U+FFFD; so does a whole sequence above U+10FFFF
    AsLatin1, // each byte of it stands for itself (U+0000 to U+00FF)
    Reject,   // the decode fails; overlong forms and surrogate code points fail too
};

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
PLATFORM_EXPORT std::string ToUtf8(std::u16string_view s);
// The same appended to out.
PLATFORM_EXPORT void AppendUtf8(std::string& out, std::u16string_view s);
// One code point (up to U+10FFFF) appended to out as UTF-8.
PLATFORM_EXPORT void AppendUtf8(std::string& out, char32_t c);
// UTF-8 to UTF-16; malformed bytes become U+FFFD (overlong forms and surrogate code points are
// taken as they decode).
PLATFORM_EXPORT std::u16string FromUtf8(std::string_view s);
// UTF-8 to UTF-16 into out (cleared first), malformed bytes handled as errors says. False only
// with Utf8Errors::Reject on malformed input (out then holds the units before it).
PLATFORM_EXPORT bool Utf8ToUtf16(std::string_view s, Utf8Errors errors, std::u16string* out);

} // namespace gryn::platform
