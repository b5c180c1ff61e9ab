// The table of localized texts that the user-interface library hands the rendering library at
// the start of each document (escape 122): both libraries read and write its rows as this
// record, packed, the table ended by a row whose key is 0.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

// The escape that carries the table.
inline constexpr int kEscapeStringTableCode = 122;
// Characters of a row's text, terminator included.
inline constexpr std::size_t kEscapeTextChars = 261;
// One row: the key under which a job-text item asks for the text, the string id of the text in
// the help companion library, the text.
struct EscapeStringRow {
    std::uint16_t key;
    std::uint16_t stringId;
    WCHAR text[kEscapeTextChars];
};
static_assert(sizeof(EscapeStringRow) == 526);
