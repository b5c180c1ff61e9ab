// Value readers of the model description's statements: character classes, words, numbers,
// quoted strings (DecodeQuoted), braced lists and name tables.
#include "settings/model/desc_internal.h"

#include "settings/core/environment.h"
#include "settings/core/paths.h"

#include <cstring>

namespace {

bool IsDigitChar(int c) {
    return c >= '0' && c <= '9';
}

// The -1 for a non-digit lets DecodeQuoted test a character and convert it in one step.
int HexDigitValue(int c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The cursor of a value, kept within its buffer (a cursor past the capacity counts as the end).
std::uint32_t CursorOf(const TextBuffer* value) {
    return value->length <= value->capacity ? value->length : value->capacity;
}

bool IsSpace(int c) {
    return IsBlankChar(c) || IsLineEndChar(c);
}

} // namespace

// --- Cursor helpers.

char ValueSkipSpace(TextBuffer* value) {
    // The length field serves as the read cursor here, not as a text size. The result is the
    // character now under the cursor, still unread, and 0 stands for a missing buffer as well as
    // for the end of the text.
    if (!value || !value->bytes) {
        return 0;
    }
    std::uint32_t i = CursorOf(value);
    while (IsSpace(static_cast<unsigned char>(value->bytes[i]))) {
        ++i;
    }
    value->length = i;
    return value->bytes[i];
}

// Unlike ValueSkipSpace this stays on the current line, so a caller can still see the line end
// that follows a value.
char ValueSkipBlanks(TextBuffer* value) {
    if (!value || !value->bytes) {
        return 0;
    }
    std::uint32_t i = CursorOf(value);
    while (IsBlankChar(static_cast<unsigned char>(value->bytes[i]))) {
        ++i;
    }
    value->length = i;
    return value->bytes[i];
}

void ValueUnreadTerminator(TextBuffer* value, char terminator) {
    // Undoes the cut that ValueNextWord makes, for the three characters that open or close
    // something. After reading "IDList{" the cursor is 7 and byte 6 is NUL; unreading puts the
    // brace back and sets the cursor to 6. The word returned earlier then runs on into the
    // restored character, so finish with it first.
    if (!value || !value->bytes || (terminator != '"' && terminator != '{' && terminator != '}')) {
        return;
    }
    std::uint32_t i = CursorOf(value);
    // Only a byte that was really cut to NUL is replaced, so a call at the start of the buffer or
    // after ordinary text changes nothing.
    if (i > 0 && value->bytes[i - 1] == 0) {
        value->bytes[i - 1] = terminator;
        value->length = i - 1;
    }
}

// --- Words and numbers.

char* ValueNextWord(TextBuffer* value, char* terminator) {
    if (terminator) {
        *terminator = 0;
    }
    // A null result means that no text is left or there is no buffer. A delimiter other than space
    // right at the cursor gives an empty word instead, with that delimiter in terminator.
    if (ValueSkipSpace(value) == 0) {
        return nullptr;
    }
    std::uint32_t i = value->length;
    // One leading asterisk is dropped from the word.
    if (value->bytes[i] == '*') {
        ++i;
    }
    char* word = value->bytes + i;
    while (value->bytes[i] != 0 && !IsWordDelimiter(static_cast<unsigned char>(value->bytes[i]))) {
        ++i;
    }
    char ended = value->bytes[i];
    // The word is ended in place, inside the buffer, so the pointer is valid only as long as the
    // buffer is, and the overwritten delimiter survives only in terminator. At the end of the text
    // the cursor stays on the NUL, which makes the next call return null.
    if (ended != 0) {
        value->bytes[i] = 0;
        ++i;
    }
    value->length = i;
    if (terminator) {
        *terminator = ended;
    }
    return word;
}

std::int32_t ReadSignedDecimal(const char* text, std::uint32_t* used) {
    if (used) {
        *used = 0;
    }
    if (!text) {
        return 0;
    }
    std::uint32_t i = text[0] == '-' ? 1 : 0;
    // A lone minus sign counts as no number: the result is 0 and used stays 0, which is how a
    // caller tells it from a real "0". For "-12,5" the result is -12 with used 3.
    if (!IsDigitChar(static_cast<unsigned char>(text[i]))) {
        return 0;
    }
    // Digits accumulate modulo 2^32, so an over-long number wraps instead of overflowing.
    std::uint32_t number = 0;
    while (IsDigitChar(static_cast<unsigned char>(text[i]))) {
        // For example, 4294967297 comes out as 1.
        number = number * 10 + static_cast<std::uint32_t>(text[i] - '0');
        ++i;
    }
    if (text[0] == '-') {
        number = 0 - number;
    }
    if (used) {
        *used = i;
    }
    return static_cast<std::int32_t>(number);
}

std::int32_t ValueNextNumber(TextBuffer* value, char* next) {
    if (next) {
        *next = 0;
    }
    // Text that is no number gives 0 and leaves the cursor on it after the space is skipped, so a
    // loop over numbers must step past that character itself. The character reported in next is
    // not consumed either.
    if (ValueSkipSpace(value) == 0) {
        return 0;
    }
    std::uint32_t used = 0;
    std::int32_t number = ReadSignedDecimal(value->bytes + value->length, &used);
    value->length += used;
    if (next) {
        *next = value->bytes[value->length];
    }
    return number;
}

bool ValueSkipPast(TextBuffer* value, char c) {
    if (!value || !value->bytes) {
        return false;
    }
    std::uint32_t i = CursorOf(value);
    // This is a plain character search that ignores quoting. When c is missing the cursor ends up
    // at the end of the text, not where it started.
    while (value->bytes[i] != 0 && value->bytes[i] != c) {
        ++i;
    }
    if (value->bytes[i] == 0) {
        value->length = i;
        return false;
    }
    value->length = i + 1;
    return true;
}

// The comparison is exact and case-sensitive; any other word, or none, counts as false.
int BoolWordValue(const char* word) {
    return word && std::strcmp(word, "True") == 0 ? 1 : 0;
}

std::int32_t LookupNameValue(const NameValueRow* rows, const char* word) {
    // The table must end with a row whose name is null, and that row's value is the answer for an
    // unknown or null word. With duplicate names the first row wins.
    std::size_t i = 0;
    for (; rows[i].name; ++i) {
        if (word && std::strcmp(rows[i].name, word) == 0) {
            return rows[i].value;
        }
    }
    return rows[i].value;
}

// --- Quoted strings.

std::uint32_t DecodeQuoted(char* text, std::uint32_t* used, char* after) {
    if (used) {
        *used = 0;
    }
    if (after) {
        *after = 0;
    }
    if (!text) {
        return 0;
    }
    // Anything before the opening quote is skipped. Without a quote the whole text counts as used
    // and nothing is decoded.
    std::uint32_t r = 0;
    while (text[r] != 0 && text[r] != '"') {
        ++r;
    }
    if (text[r] == 0) {
        if (used) {
            *used = r;
        }
        return 0;
    }
    ++r;
    // The output never overtakes the input: each byte written consumed at least one character
    // after the opening quote.
    std::uint32_t w = 0;
    bool hex = false;
    bool closed = false;
    while (text[r] != 0) {
        char c = text[r];
        // This test comes before the hex handling, so a quote ends the string even inside an
        // unclosed "<".
        if (c == '"') {
            ++r;
            closed = true;
            break;
        }
        // Line ends inside the quotes are dropped, which joins a string that is spread over
        // several lines.
        if (IsLineEndChar(static_cast<unsigned char>(c))) {
            ++r;
            continue;
        }
        // Between "<" and ">" two adjacent hex digits make one byte and other characters are
        // skipped, so "<41 42>" gives "AB". A digit without a partner right after it is dropped.
        // The second digit is looked up only after a valid first one, and a NUL there yields -1,
        // so the scan cannot step over the end.
        if (hex) {
            int high = HexDigitValue(static_cast<unsigned char>(c));
            int low = high >= 0 ? HexDigitValue(static_cast<unsigned char>(text[r + 1])) : -1;
            if (c == '>') {
                hex = false;
                ++r;
            } else if (low >= 0) {
                text[w++] = static_cast<char>(high * 16 + low);
                r += 2;
            } else {
                ++r;
            }
            continue;
        }
        if (c == '<') {
            hex = true;
            ++r;
        } else if (c == '%') {
            // The character after the percent sign is taken literally, be it a quote, a "<" or
            // another percent sign.
            ++r;
            if (text[r] == 0) {
                break;
            }
            text[w++] = text[r++];
        } else {
            text[w++] = c;
            ++r;
        }
    }
    if (used) {
        *used = r;
    }
    // An unclosed string still returns what was decoded, but after stays 0 for it.
    if (after && closed) {
        *after = text[r];
    }
    // An empty string is reported like a missing one, since 0 means no result and any other count
    // includes the NUL.
    if (w == 0) {
        return 0;
    }
    text[w] = 0;
    return w + 1;
}

namespace {

// A new block holding the first length bytes of text (which end with its NUL).
char* CopyBytes(const char* text, std::uint32_t length, bool* outOfMemory) {
    // The caller owns the new block. The flag is only ever set here, not cleared, so the caller
    // must initialise it.
    auto* copy = static_cast<char*>(AllocZeroed(length));
    if (!copy) {
        if (outOfMemory) {
            *outOfMemory = true;
        }
        return nullptr;
    }
    std::memcpy(copy, text, length);
    return copy;
}

WCHAR* WidenCopy(const char* text, std::uint32_t length, bool* outOfMemory) {
    // Every byte gives at most one UTF-16 unit, so length units (with the NUL) always suffice.
    if (length > 0x7FFFFFFF / sizeof(WCHAR)) {
        // The limit keeps the byte count of the wide block within a signed 32-bit range. Exceeding
        // it returns null without raising outOfMemory, as does a failed conversion below.
        return nullptr;
    }
    auto* wide = static_cast<WCHAR*>(AllocZeroed(length * static_cast<std::uint32_t>(sizeof(WCHAR))));
    if (!wide) {
        if (outOfMemory) {
            *outOfMemory = true;
        }
        return nullptr;
    }
    if (AnsiToWide(wide, text, static_cast<int>(length)) <= 0) {
        FreeGlobal(wide);
        return nullptr;
    }
    return wide;
}

} // namespace

namespace {
// Decodes the quoted string at the cursor in place and moves the cursor past it; answers the
// decoded bytes' start and length (counting the NUL, 0 for none).
const char* DecodeAtCursor(TextBuffer* value, char* after, std::uint32_t* length) {
    if (after) {
        *after = 0;
    }
    *length = 0;
    if (!value || !value->bytes) {
        return nullptr;
    }
    std::uint32_t start = CursorOf(value);
    std::uint32_t used = 0;
    *length = DecodeQuoted(value->bytes + start, &used, after);
    // The cursor moves by the characters read, not by the bytes decoded: "a%"b" with its outer
    // quotes uses 6 characters but gives 3 bytes and a NUL. Decoding overwrites the source, so the
    // same string cannot be read twice.
    value->length = start + used;
    return value->bytes + start;
}
} // namespace

char* ValueNextQuoted(TextBuffer* value, char* after, bool* outOfMemory) {
    std::uint32_t length = 0;
    const char* text = DecodeAtCursor(value, after, &length);
    // Null covers a missing string, an empty one and a failed allocation; only outOfMemory tells
    // the last apart.
    return length ? CopyBytes(text, length, outOfMemory) : nullptr;
}

WCHAR* ValueNextQuotedWide(TextBuffer* value, char* after, bool* outOfMemory) {
    std::uint32_t length = 0;
    const char* text = DecodeAtCursor(value, after, &length);
    return length ? WidenCopy(text, length, outOfMemory) : nullptr;
}

char* DescCopyText(const char* text) {
    if (!text) {
        return nullptr;
    }
    std::size_t length = std::strlen(text) + 1;
    if (length > 0xFFFFFFFFu) {
        return nullptr;
    }
    return CopyBytes(text, static_cast<std::uint32_t>(length), nullptr);
}

// --- Braced lists.

bool ValueOpenIdList(TextBuffer* value) {
    char terminator = 0;
    char* word = ValueNextWord(value, &terminator);
    // The keyword must match exactly and something must follow it. The words read are consumed
    // even when the answer is false.
    if (!word || std::strcmp(word, "IDList") != 0 || terminator == 0) {
        return false;
    }
    // If the brace itself ended the word, ValueNextWord has already stepped past it; searching
    // again would find the brace of the first element instead.
    return terminator == '{' || ValueSkipPast(value, '{');
}

namespace {

// The index after a quoted text that starts at i (its opening quote); a "%" takes the next
// character. Stops at the end of the text.
std::uint32_t SkipQuotedRaw(const char* bytes, std::uint32_t i) {
    ++i;
    while (bytes[i] != 0 && bytes[i] != '"') {
        // An escaped quote must not end the text, or a brace after it would be taken for the
        // element's end. A percent sign just before the NUL is not treated as an escape, so the
        // index stays within the text.
        if (bytes[i] == '%' && bytes[i + 1] != 0) {
            ++i;
        }
        ++i;
    }
    return bytes[i] == '"' ? i + 1 : i;
}

} // namespace

bool ValueNextBracedElement(const TextBuffer* value, std::uint32_t* open, std::uint32_t* close) {
    if (!value || !value->bytes) {
        return false;
    }
    const char* bytes = value->bytes;
    // The cursor is read but not moved; to go on, the caller sets it to close + 1, as
    // CountBracedElements does. Elements may be separated by space only.
    std::uint32_t i = CursorOf(value);
    while (IsSpace(static_cast<unsigned char>(bytes[i]))) {
        ++i;
    }
    if (bytes[i] != '{') {
        return false;
    }
    std::uint32_t start = i++;
    while (bytes[i] != 0 && bytes[i] != '}') {
        // Braces inside quotes do not count: for { "a}" } the result is open 0 and close 7.
        // Elements do not nest, so the first unquoted closing brace ends one.
        i = bytes[i] == '"' ? SkipQuotedRaw(bytes, i) : i + 1;
    }
    if (bytes[i] != '}') {
        return false;
    }
    *open = start;
    *close = i;
    return true;
}

std::uint32_t CountBracedElements(const TextBuffer* value) {
    if (!value || !value->bytes) {
        return 0;
    }
    // The walk uses its own cursor, so the caller's stays at the first element. Count before
    // decoding the elements, because decoding rewrites their text.
    TextBuffer walker = *value;
    std::uint32_t count = 0;
    std::uint32_t open = 0;
    std::uint32_t close = 0;
    while (ValueNextBracedElement(&walker, &open, &close)) {
        ++count;
        walker.length = close + 1;
    }
    return count;
}

char* DecodeQuotedBetween(TextBuffer* value, std::uint32_t begin, std::uint32_t end, std::uint32_t* used,
                          char* after, bool* outOfMemory) {
    *used = begin;
    *after = 0;
    if (!value || !value->bytes || begin >= end || end > value->capacity) {
        return nullptr;
    }
    // The element's end is cut off for the decoding, then restored.
    char kept = value->bytes[end];
    // The temporary NUL keeps the decoder from running into the next element. It also makes after
    // 0 when the closing quote is the last character before end.
    value->bytes[end] = 0;
    std::uint32_t consumed = 0;
    std::uint32_t length = DecodeQuoted(value->bytes + begin, &consumed, after);
    value->bytes[end] = kept;
    *used = begin + consumed;
    // The decoded bytes and their NUL lie wholly before end, so restoring that byte has not
    // damaged them. The position in used is an index into the buffer, ready to be the next begin,
    // and the value's own cursor is not touched.
    return length ? CopyBytes(value->bytes + begin, length, outOfMemory) : nullptr;
}
