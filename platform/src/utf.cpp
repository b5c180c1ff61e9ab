// Conversions between UTF-16 and UTF-8 (platform/utf.h).
#include "platform/utf.h"

#include <cstddef>

namespace gryn::platform {

namespace {

// One UTF-8 sequence: its code point and its length in bytes; length 0 when the bytes start no
// well-formed sequence. The code point may lie above U+10FFFF (a four-byte form reaches 0x1FFFFF).
struct Utf8Sequence {
    char32_t code = 0;
    std::size_t length = 0;
};

// Requires at < s.size(). Only the lead byte's pattern and the continuation bytes are checked
// here; overlong forms and encoded surrogates still decode, and IsStrictForm sorts them out.
Utf8Sequence DecodeSequence(std::string_view s, std::size_t at) {
    const auto lead = static_cast<unsigned char>(s[at]);
    const std::size_t length = lead < 0x80             ? 1
                               : (lead & 0xE0) == 0xC0 ? 2
                               : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0 ? 4
                                                       : 0;
    // A lead of 0x80 to 0xBF or from 0xF8 up starts nothing, and a sequence cut off by the end of
    // the text counts as malformed, which keeps the loop below inside s.
    if (length == 0 || s.size() - at < length) {
        return {};
    }
    // The shift leaves the payload bits of the lead: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[at + k]);
        if ((next & 0xC0) != 0x80) {
            return {};
        }
        code = (code << 6) | (next & 0x3F);
    }
    return {code, length};
}

// Whether a decoded sequence is the shortest form of a scalar value.
bool IsStrictForm(const Utf8Sequence& sequence) {
    // Indexed by length, so a sequence of length 0 must be ruled out first. C0 80 decodes to 0
    // with length 2, below 0x80, and is refused as overlong.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    const char32_t c = sequence.code;
    return c >= kLeast[sequence.length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

void AppendUnits(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        // The 20 bits left are split in halves: U+1F600 becomes 0xF600, giving D83D and DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

} // namespace

std::string ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    AppendUtf8(out, s);
    return out;
}

void AppendUtf8(std::string& out, std::u16string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // A high surrogate counts only with a low one right behind it; the pair is joined and both
        // units are consumed. Any other surrogate becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
}

// Encodes c as it is given, without a check for surrogates or the upper limit; the UTF-16 overload
// replaces lone surrogates before it calls this.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u16string FromUtf8(std::string_view s) {
    std::u16string out;
    Utf8ToUtf16(s, Utf8Errors::Replace, &out);
    return out;
}

// Only Reject can answer false, and out then keeps what was converted before the bad sequence. The
// other modes accept overlong forms and encoded surrogates.
bool Utf8ToUtf16(std::string_view s, Utf8Errors errors, std::u16string* out) {
    out->clear();
    // Enough for any input: no sequence yields more units than it has bytes.
    out->reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        // A run of ASCII, well-formed in every mode, stands for itself.
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            std::size_t end = i + 1;
            while (end < s.size() && static_cast<unsigned char>(s[end]) < 0x80) {
                ++end;
            }
            out->append(s.begin() + static_cast<std::ptrdiff_t>(i),
                        s.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
            continue;
        }
        const Utf8Sequence sequence = DecodeSequence(s, i);
        const bool wellFormed = sequence.length != 0 && sequence.code <= 0x10FFFF;
        switch (errors) {
        case Utf8Errors::Replace:
            // A sequence above U+10FFFF is one character that has no UTF-16 form.
            AppendUnits(*out, wellFormed ? sequence.code : 0xFFFD);
            // Malformed input advances by one byte, so E2 82 41 gives U+FFFD twice and then "A".
            i += sequence.length != 0 ? sequence.length : 1;
            break;
        case Utf8Errors::AsLatin1:
            // The byte's own value becomes the character, and the next byte is tried afresh: F4 90
            // 80 80, above U+10FFFF, yields four characters here but a single U+FFFD under
            // Replace.
            AppendUnits(*out, wellFormed ? sequence.code : static_cast<unsigned char>(s[i]));
            i += wellFormed ? sequence.length : 1;
            break;
        case Utf8Errors::Reject:
            if (!wellFormed || !IsStrictForm(sequence)) {
                return false;
            }
            AppendUnits(*out, sequence.code);
            i += sequence.length;
            break;
        }
    }
    return true;
}

} // namespace gryn::platform
