// Document and page control: what the job-name line makes of a document name.
#pragma once

#include <cstddef>

namespace gryn::render {

// The document name (length bytes, in the printer code page) as the job-name line writes it into
// out (at least 232 bytes): at most 232 bytes, a double-byte character of the ANSI code page kept
// whole or dropped, each byte through SanitizeJobTextByte (a quote an apostrophe, a control byte
// or 0x7F a blank). Answers the bytes written; 0 for a null name or out.
std::size_t GrJobNameText(const char* name, std::size_t length, char* out);

} // namespace gryn::render
