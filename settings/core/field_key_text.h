// The 8-bit texts of the library's own field keys and names, for the readers that look a field up
// by its key in 8-bit INI text: each is converted once per code page instead of on every read.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <string_view>

// The key's text in the system's ANSI code page (zero-terminated, as WideToAnsi converts it) when
// the key is the library's own name or INI key of the field id: the very text the static
// dictionary holds for it (GetStaticFieldTable). Null for any other key (another text, or a copy
// of the same text elsewhere), an id without a field, or a key that does not convert. The text
// stays valid until the process ends.
const char* LibraryFieldKeyAnsi(std::uint16_t id, LPCWSTR key);

// What a search of INI text asks of a library key's 8-bit text on every read: its length, its
// HashAsciiNoCase and whether it holds none of '=', CR and LF.
struct LibraryKeyFacts {
    std::uint32_t length;
    bool plain;
    std::uint64_t hash;
};
// LibraryFieldKeyAnsi's text with those facts, worked out once with the text; both null where
// LibraryFieldKeyAnsi answers null. A pair of pointers, answered in registers, for the readers that
// ask for every row of a loop. Both stay valid until the process ends.
struct LibraryKeyRef {
    const char* text;
    const LibraryKeyFacts* facts;
};
LibraryKeyRef LibraryFieldKeyRef(std::uint16_t id, LPCWSTR key);
// LibraryFieldKeyAnsi's text, with its length, when it can stand as the key of an INI key line as
// it is: not empty, not starting with '[' and holding no CR, LF or '='. Empty otherwise. Valid as
// long as LibraryFieldKeyAnsi's text.
std::string_view LibraryFieldKeyLine(std::uint16_t id, LPCWSTR key);
