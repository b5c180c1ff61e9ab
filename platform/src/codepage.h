// Code-page conversions private to the platform layer: the iconv engine behind the Windows functions.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gryn::platform {

// The code page a caller's number stands for: CP_ACP is the machine's ANSI code page, CP_OEMCP
// its OEM partner. Answers 0 for a code page this layer does not convert.
UINT ResolveCodePage(UINT codePage);
// True when b starts a double-byte character in the (resolved) code page; false for every byte
// of single-byte code pages and UTF-8.
bool IsLeadByteOf(UINT codePage, unsigned char b);

// The outcome of a bounded decode: the text, the input bytes it covers, and whether some bytes
// could not be decoded (they became U+FFFD).
struct DecodedText {
    std::u16string text;
    size_t consumed = 0;
    bool invalid = false;
};
// Decodes bytes of a resolved code page into at most maxUnits UTF-16 units; a character that
// would not fit whole ends the conversion. An unsupported code page answers empty text, invalid.
DecodedText DecodeBytes(UINT codePage, std::string_view bytes, size_t maxUnits = SIZE_MAX);

// The outcome of a bounded encode: the bytes, the UTF-16 units they cover, whether the default
// character stood in for a character, and whether the text held an unpaired surrogate.
struct EncodedText {
    std::string bytes;
    size_t consumed = 0;
    bool usedDefault = false;
    bool invalid = false;
};
// Encodes text into a resolved code page, at most maxBytes bytes; a character that would not
// fit whole ends the conversion. A character the code page lacks becomes defaultChar (for
// UTF-8, an unpaired surrogate becomes U+FFFD instead).
EncodedText EncodeText(UINT codePage, std::u16string_view text, std::string_view defaultChar = "?",
                       size_t maxBytes = SIZE_MAX);

// Whole-string conversions for the rest of the layer. codePage 0 is the machine's ANSI code
// page; an unsupported code page is taken as 1252. Undecodable bytes become U+FFFD, characters
// the code page lacks become '?'.
std::u16string AnsiToUtf16(std::string_view bytes, UINT codePage);
std::string Utf16ToAnsi(std::u16string_view text, UINT codePage);

} // namespace gryn::platform
