// The statement reader of the model description: growable text buffers and ReadStatement with
// its steps (keyword search, class runs, qualifiers, the value with its nesting rules).
#include "settings/model/desc_internal.h"

#include "platform/wincodepage.h"
#include "settings/core/environment.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint32_t kBufferStep = 1024;

// Character kinds of the reader, one table for the bytes: keyword and qualifier characters, and
// the plain characters of a value that carry no structure (neither a quote, a parenthesis, a
// brace, a "%", a line end nor a byte of 128 and above, which may lead a double-byte character),
// so that runs of them are copied whole.
constexpr std::uint8_t kKindKeyword = 1, kKindQualifier = 2, kKindPlain = 4;

struct CharKinds {
    std::uint8_t kinds[256] = {};
    constexpr CharKinds() {
        for (int c = 0; c < 256; ++c) {
            bool keyword = (c >= 47 && c <= 57) || (c >= 64 && c <= 122);
            bool qualifier = c >= 33 && c <= 126 && c != '/' && c != ':';
            bool plain = c < 128 && c != '"' && c != '(' && c != ')' && c != '{' && c != '}' && c != '%' &&
                         c != '\n' && c != '\r';
            kinds[c] = static_cast<std::uint8_t>((keyword ? kKindKeyword : 0) |
                                                 (qualifier ? kKindQualifier : 0) | (plain ? kKindPlain : 0));
        }
    }
};
constexpr CharKinds kCharKinds;

bool IsKind(BYTE c, std::uint8_t kind) {
    return (kCharKinds.kinds[c] & kind) != 0;
}

// The reader's state for one statement: the source, the current character, and whether a
// buffer overflowed its limit (the text is then read on without being stored).
struct Reader {
    DescByteSource* source;
    BYTE current;
    bool overflow;
};

// Reads the next character into r->current: kDescOk, or kDescEnd at the end of the bytes.
int Next(Reader* r) {
    return DescReadByte(r->source, &r->current) == 0 ? kDescOk : kDescEnd;
}

// Makes room for at least one more character: kDescOk, kDescNoMemory, or kDescEnd when the
// buffer is at its limit (the overflow is then noted).
int Room(Reader* r, TextBuffer* buffer) {
    if (buffer->length < buffer->capacity) {
        return kDescOk;
    }
    if (buffer->capacity >= kMaxStatementText) {
        r->overflow = true;
        return kDescEnd;
    }
    return TextBufferGrow(buffer) == 0 ? kDescOk : kDescNoMemory;
}

// Appends a character, growing the buffer; past kMaxStatementText the character is dropped and
// the overflow noted. kDescOk or kDescNoMemory.
int Append(Reader* r, TextBuffer* buffer, BYTE c) {
    int result = Room(r, buffer);
    if (result != kDescOk) {
        return result == kDescEnd ? kDescOk : result;
    }
    buffer->bytes[buffer->length++] = static_cast<char>(c);
    buffer->bytes[buffer->length] = 0;
    return kDescOk;
}

// Appends n bytes as Append would one by one. kDescOk or kDescNoMemory.
int AppendRun(Reader* r, TextBuffer* buffer, const BYTE* bytes, std::size_t n) {
    while (n > 0) {
        int result = Room(r, buffer);
        if (result != kDescOk) {
            return result == kDescEnd ? kDescOk : result;
        }
        std::size_t part = buffer->capacity - buffer->length;
        part = part < n ? part : n;
        std::memcpy(buffer->bytes + buffer->length, bytes, part);
        buffer->length += static_cast<std::uint32_t>(part);
        buffer->bytes[buffer->length] = 0;
        bytes += part;
        n -= part;
    }
    return kDescOk;
}

// The end of the run of plain value characters from `at`: sixteen bytes at a time where the
// processor has SSE2 (a byte of 128 and above, a quote, a parenthesis, a brace, a "%" or a line
// end stops the run).
const BYTE* PlainRunEnd(const BYTE* at, const BYTE* end) {
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i stops[] = {_mm_set1_epi8('"'),  _mm_set1_epi8('('), _mm_set1_epi8(')'),
                             _mm_set1_epi8('{'),  _mm_set1_epi8('}'), _mm_set1_epi8('%'),
                             _mm_set1_epi8('\n'), _mm_set1_epi8('\r')};
    while (end - at >= 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i stop = _mm_and_si128(bytes, high);
        stop = _mm_cmpeq_epi8(stop, high);
        for (const __m128i& c : stops) {
            stop = _mm_or_si128(stop, _mm_cmpeq_epi8(bytes, c));
        }
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
        if (mask != 0) {
            return at + __builtin_ctz(mask);
        }
        at += 16;
    }
#endif
    while (at != end && IsKind(*at, kKindPlain)) {
        ++at;
    }
    return at;
}

// After the current character: takes the run of characters of the kind that follows it in the
// source (none of them a line end), appended to the buffer when one is given, and leaves the
// next character unread. kDescOk or kDescNoMemory.
int TakeRun(Reader* r, TextBuffer* buffer, std::uint8_t kind) {
    DescByteSource* s = r->source;
    for (;;) {
        const BYTE* from = s->position;
        const BYTE* at = from;
        if (kind == kKindPlain) {
            at = PlainRunEnd(at, s->end);
        } else {
            while (at != s->end && IsKind(*at, kind)) {
                ++at;
            }
        }
        if (at != from) {
            s->position = at;
            s->afterCR = false;
            if (buffer) {
                int result = AppendRun(r, buffer, from, static_cast<std::size_t>(at - from));
                if (result != kDescOk) {
                    return result;
                }
            }
        }
        if (at != s->end || !DescFillBlock(s)) {
            return kDescOk;
        }
    }
}

// ReadClassRun: appends the run of characters of the kind that starts at the current character.
// kDescSyntax when the current character is not of the kind, kDescEnd when the bytes end inside
// the run, kDescNoMemory; else kDescOk with the character after the run current.
int ReadClassRun(Reader* r, TextBuffer* buffer, std::uint8_t kind) {
    if (!IsKind(r->current, kind)) {
        return kDescSyntax;
    }
    int result = Append(r, buffer, r->current);
    if (result == kDescOk) {
        result = TakeRun(r, buffer, kind);
    }
    if (result != kDescOk) {
        return result;
    }
    return Next(r);
}

// SkipLine: passes over the rest of the line, its line end included. kDescOk or kDescEnd.
int SkipLine(Reader* r) {
    DescByteSource* s = r->source;
    while (!IsLineEndChar(r->current)) {
        // The characters up to the line end, a block at a time.
        const BYTE* at = s->position;
        while (at != s->end && *at != '\n' && *at != '\r') {
            ++at;
        }
        if (at != s->position) {
            s->position = at;
            s->afterCR = false;
        }
        if (Next(r) != kDescOk) {
            return kDescEnd;
        }
    }
    return kDescOk;
}

// ReadKeyword: passes over line ends, comment lines and lines that do not start with "*", until
// a "*" followed by a character other than "%" (the line of the "*" goes into the statement);
// then reads the keyword from that character.
int ReadKeyword(Reader* r, DescStatement* statement) {
    for (;;) {
        if (Next(r) != kDescOk) {
            return kDescEnd;
        }
        if (IsLineEndChar(r->current)) {
            continue;
        }
        if (r->current == '*') {
            statement->line = r->source->line;
            if (Next(r) != kDescOk) {
                return kDescEnd;
            }
            if (r->current != '%') {
                return ReadClassRun(r, &statement->keyword, kKindKeyword);
            }
        }
        if (SkipLine(r) != kDescOk) {
            return kDescEnd;
        }
    }
}

// Skips blanks: kDescOk with a non-blank current character, or kDescEnd.
int SkipBlanks(Reader* r) {
    while (IsBlankChar(r->current)) {
        if (Next(r) != kDescOk) {
            return kDescEnd;
        }
    }
    return kDescOk;
}

bool IsLeadByte(BYTE c) {
    return c >= 0x80 && IsDBCSLeadByte(c);
}

// Nesting of a value: an open double quote, open braces and open parentheses.
struct Nesting {
    bool quoted;
    std::uint32_t braces;
    std::uint32_t parens;
    bool Open() const { return quoted || braces != 0 || parens != 0; }
};

// Applies the nesting rules to one character outside or inside quotes: kDescOk, or kDescSyntax.
int Nest(Nesting* n, BYTE c) {
    if (n->quoted) {
        if (c == '"') {
            n->quoted = false;
        } else if (c == '(' || c == ')' || c == '{' || c == '}') {
            return kDescSyntax;
        }
        return kDescOk;
    }
    switch (c) {
    case '"':
        n->quoted = true;
        break;
    case '(':
        ++n->parens;
        break;
    case ')':
        if (n->parens == 0) {
            return kDescSyntax;
        }
        --n->parens;
        break;
    case '{':
        if (n->parens != 0) {
            return kDescSyntax;
        }
        ++n->braces;
        break;
    case '}':
        if (n->parens != 0 || n->braces == 0) {
            return kDescSyntax;
        }
        --n->braces;
        break;
    default:
        break;
    }
    return kDescOk;
}

// After a "%" inside quotes or a double-byte lead byte (the current character, appended): takes
// the character after it as it stands (both bytes of a double-byte one after a "%").
int ReadLiteral(Reader* r, TextBuffer* value, bool percent) {
    if (Next(r) != kDescOk) {
        return kDescEnd;
    }
    if (percent && IsLineEndChar(r->current)) {
        return kDescSyntax;
    }
    int result = Append(r, value, r->current);
    if (result != kDescOk || !percent || !IsLeadByte(r->current)) {
        return result;
    }
    if (Next(r) != kDescOk) {
        return kDescEnd;
    }
    return Append(r, value, r->current);
}

// ReadValue: from the first non-blank character after the colon up to the line end that no
// quote, brace or parenthesis holds open (consumed, not stored). Runs of plain characters are
// copied whole; the others go through the nesting rules one by one.
int ReadValue(Reader* r, TextBuffer* value) {
    if (SkipBlanks(r) != kDescOk) {
        return kDescEnd;
    }
    Nesting nesting{};
    for (;;) {
        BYTE c = r->current;
        if (!nesting.Open() && IsLineEndChar(c)) {
            return r->overflow ? kDescSyntax : kDescOk;
        }
        int result = Nest(&nesting, c);
        if (result != kDescOk) {
            return result;
        }
        if ((result = Append(r, value, c)) != kDescOk) {
            return result;
        }
        bool literal = nesting.quoted && c == '%';
        if (literal || IsLeadByte(c)) {
            if ((result = ReadLiteral(r, value, literal)) != kDescOk) {
                return result;
            }
        } else if (IsKind(c, kKindPlain) && (result = TakeRun(r, value, kKindPlain)) != kDescOk) {
            return result;
        }
        if (Next(r) != kDescOk) {
            return kDescEnd;
        }
    }
}

// ReadQualifier: after blanks, a qualifier unless the colon comes first. kDescOk (with the colon
// or the character after the qualifier current), kDescSyntax, kDescEnd or kDescNoMemory.
int ReadQualifier(Reader* r, TextBuffer* qualifier) {
    if (SkipBlanks(r) != kDescOk) {
        return kDescEnd;
    }
    return r->current == ':' ? kDescOk : ReadClassRun(r, qualifier, kKindQualifier);
}

// Steps 4 to 6 of ReadStatement, after the keyword: up to two qualifiers, the colon, the value.
int ReadStatementBody(Reader* r, DescStatement* statement) {
    if (IsLineEndChar(r->current)) {
        return r->overflow ? kDescSyntax : kDescOk;
    }
    int result = ReadQualifier(r, &statement->qualifier1);
    if (result == kDescOk) {
        result = ReadQualifier(r, &statement->qualifier2);
    }
    if (result == kDescOk) {
        result = SkipBlanks(r);
    }
    if (result != kDescOk) {
        return result;
    }
    if (r->current != ':') {
        return kDescSyntax;
    }
    if (Next(r) != kDescOk) {
        return kDescEnd;
    }
    return ReadValue(r, &statement->value);
}

} // namespace

int TextBufferInit(TextBuffer* buffer, std::uint32_t capacity) {
    if (!buffer) {
        return kDescNoMemory;
    }
    buffer->bytes = static_cast<char*>(AllocZeroed(capacity + 1));
    buffer->capacity = buffer->bytes ? capacity : 0;
    buffer->allocated = buffer->bytes ? capacity + 1 : 0;
    buffer->length = 0;
    return buffer->bytes ? 0 : kDescNoMemory;
}

void TextBufferClear(TextBuffer* buffer) {
    if (buffer && buffer->bytes) {
        buffer->length = 0;
        buffer->bytes[0] = 0;
    }
}

int TextBufferGrow(TextBuffer* buffer) {
    if (!buffer || buffer->capacity > kMaxStatementText) {
        return kDescNoMemory;
    }
    std::uint32_t capacity = buffer->capacity + kBufferStep;
    if (buffer->bytes && capacity + 1 <= buffer->allocated) {
        buffer->capacity = capacity;
        return 0;
    }
    // The room doubles (up to what the largest capacity needs), so that a value of n bytes is
    // copied about log n times, not n / 1024 times.
    std::uint32_t room = buffer->allocated * 2 > capacity + 1 ? buffer->allocated * 2 : capacity + 1;
    room = room < kMaxStatementText + kBufferStep + 1 ? room : kMaxStatementText + kBufferStep + 1;
    auto* bytes = static_cast<char*>(AllocZeroed(room));
    if (!bytes) {
        return kDescNoMemory;
    }
    if (buffer->bytes) {
        std::memcpy(bytes, buffer->bytes, buffer->length);
    }
    FreeGlobal(buffer->bytes);
    buffer->bytes = bytes;
    buffer->capacity = capacity;
    buffer->allocated = room;
    return 0;
}

int TextBufferPush(TextBuffer* buffer, char c) {
    if (!buffer || !buffer->bytes || buffer->length >= buffer->capacity) {
        return kDescNoMemory;
    }
    buffer->bytes[buffer->length++] = c;
    buffer->bytes[buffer->length] = 0;
    return 0;
}

void TextBufferFree(TextBuffer* buffer) {
    if (buffer) {
        FreeGlobal(buffer->bytes);
        buffer->bytes = nullptr;
        buffer->capacity = 0;
        buffer->length = 0;
        buffer->allocated = 0;
    }
}

DescStatement* DescNewStatement() {
    auto* statement = static_cast<DescStatement*>(AllocZeroed(sizeof(DescStatement)));
    if (!statement) {
        return nullptr;
    }
    TextBuffer* buffers[] = {&statement->keyword, &statement->qualifier1, &statement->qualifier2,
                             &statement->value};
    for (TextBuffer* buffer : buffers) {
        if (TextBufferInit(buffer, kBufferStep) != 0) {
            DescFreeStatement(statement);
            return nullptr;
        }
    }
    return statement;
}

void DescFreeStatement(DescStatement* statement) {
    if (!statement) {
        return;
    }
    TextBufferFree(&statement->keyword);
    TextBufferFree(&statement->qualifier1);
    TextBufferFree(&statement->qualifier2);
    TextBufferFree(&statement->value);
    FreeGlobal(statement);
}

int ReadStatement(DescStatement* statement, DescByteSource* source) {
    if (!statement || !source) {
        return kDescEnd;
    }
    TextBufferClear(&statement->keyword);
    TextBufferClear(&statement->qualifier1);
    TextBufferClear(&statement->qualifier2);
    TextBufferClear(&statement->value);
    Reader reader{source, 0, false};
    int result = ReadKeyword(&reader, statement);
    return result == kDescOk ? ReadStatementBody(&reader, statement) : result;
}
