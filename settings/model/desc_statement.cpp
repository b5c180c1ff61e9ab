// The statement reader of the model description: growable text buffers and ReadStatement with
// its steps (keyword search, class runs, qualifiers, the value with its nesting rules).
#include "settings/model/desc_internal.h"

#include "platform/wincodepage.h"
#include "settings/core/environment.h"

#include <cstring>

namespace {

constexpr std::uint32_t kBufferStep = 1024;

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

// Appends a character, growing the buffer; past kMaxStatementText the character is dropped and
// the overflow noted. kDescOk or kDescNoMemory.
int Append(Reader* r, TextBuffer* buffer, BYTE c) {
    if (buffer->length >= buffer->capacity) {
        if (buffer->capacity >= kMaxStatementText) {
            r->overflow = true;
            return kDescOk;
        }
        if (TextBufferGrow(buffer) != 0) {
            return kDescNoMemory;
        }
    }
    return TextBufferPush(buffer, static_cast<char>(c)) == 0 ? kDescOk : kDescNoMemory;
}

using ClassTest = bool (*)(int);

// ReadClassRun: appends the run of characters of the class that starts at the current character.
// kDescSyntax when the current character is not of the class, kDescEnd when the bytes end inside
// the run, kDescNoMemory; else kDescOk with the character after the run current.
int ReadClassRun(Reader* r, TextBuffer* buffer, ClassTest inClass) {
    if (!inClass(r->current)) {
        return kDescSyntax;
    }
    while (inClass(r->current)) {
        int result = Append(r, buffer, r->current);
        if (result != kDescOk) {
            return result;
        }
        if (Next(r) != kDescOk) {
            return kDescEnd;
        }
    }
    return kDescOk;
}

// SkipLine: passes over the rest of the line, its line end included. kDescOk or kDescEnd.
int SkipLine(Reader* r) {
    while (!IsLineEndChar(r->current)) {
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
                return ReadClassRun(r, &statement->keyword, IsKeywordChar);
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

// ReadValue: from the first non-blank character after the colon up to the line end that no
// quote, brace or parenthesis holds open (consumed, not stored).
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
        // A "%" inside quotes takes the next character as it stands (both bytes of a double-byte
        // one), and a double-byte lead byte the byte after it.
        bool literal = nesting.quoted && c == '%';
        if (literal || IsLeadByte(c)) {
            if (Next(r) != kDescOk) {
                return kDescEnd;
            }
            if (literal && IsLineEndChar(r->current)) {
                return kDescSyntax;
            }
            if ((result = Append(r, value, r->current)) != kDescOk) {
                return result;
            }
            if (literal && IsLeadByte(r->current)) {
                if (Next(r) != kDescOk) {
                    return kDescEnd;
                }
                if ((result = Append(r, value, r->current)) != kDescOk) {
                    return result;
                }
            }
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
    return r->current == ':' ? kDescOk : ReadClassRun(r, qualifier, IsQualifierChar);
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
    auto* bytes = static_cast<char*>(AllocZeroed(capacity + 1));
    if (!bytes) {
        return kDescNoMemory;
    }
    if (buffer->bytes) {
        std::memcpy(bytes, buffer->bytes, buffer->length);
    }
    FreeGlobal(buffer->bytes);
    buffer->bytes = bytes;
    buffer->capacity = capacity;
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
