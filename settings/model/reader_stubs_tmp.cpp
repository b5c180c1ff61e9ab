// TEMPORARY: minimal reader functions so that the rule and command statements build and test
// before the statement reader lands; the reader's own definitions replace this file.
#include "settings/core/environment.h"
#include "settings/model/desc_reader.h"
#include "settings/model/rule_compiler.h"
#include "settings/model/statement_handlers.h"

#include <cstring>

// Scans and decodes description text in place, and builds, searches and frees the parse that holds
// the result. A TextBuffer plays two roles: while it is filled, length counts the characters
// written; while it is read, length is the cursor and capacity the end. A filled buffer therefore
// has its cursor at the end and needs length set back before reading. Reading alters the text,
// since words are cut with a NUL and quoted strings decoded over themselves, so a stretch can be
// read only once.
bool IsBlankChar(int c) {
    return c == '\t' || c == ' ';
}

bool IsLineEndChar(int c) {
    return c == '\n' || c == '\r';
}

bool IsKeywordChar(int c) {
    return (c >= 47 && c <= 57) || (c >= 64 && c <= 122);
}

// '-', '+' and '!' are not delimiters, so a word such as "-12" stays whole; '/' is one, although
// IsKeywordChar accepts it.
bool IsWordDelimiter(int c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || (c >= 34 && c <= 42) || c == 44 || c == 46 ||
           c == 47 || (c >= 58 && c <= 63) || (c >= 123 && c <= 125);
}

int TextBufferInit(TextBuffer* buffer, std::uint32_t capacity) {
    // The extra byte keeps room for the NUL that TextBufferPush writes after the last character,
    // even when the buffer is full.
    buffer->bytes = static_cast<char*>(AllocZeroed(capacity + 1));
    // Zero capacity after a failed allocation makes later pushes fail instead of writing through
    // null.
    buffer->capacity = buffer->bytes ? capacity : 0;
    buffer->length = 0;
    return buffer->bytes ? 0 : kDescNoMemory;
}

int TextBufferPush(TextBuffer* buffer, char c) {
    if (buffer->length >= buffer->capacity) {
        return kDescNoMemory;
    }
    buffer->bytes[buffer->length++] = c;
    buffer->bytes[buffer->length] = 0;
    return 0;
}

void TextBufferFree(TextBuffer* buffer) {
    FreeGlobal(buffer->bytes);
    *buffer = {};
}

namespace {
// Reads as 0 at the capacity or at a NUL in the text, so both end a scan.
char At(const TextBuffer* value) {
    return value->length < value->capacity ? value->bytes[value->length] : 0;
}

int HexValue(char c) {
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
} // namespace

// Returns a pointer into the buffer, not a copy, so it must not be freed. "*Size: A" gives "Size"
// with terminator ':' and leaves the cursor on the blank. A delimiter in first place gives an
// empty word, not null; null means the text ended.
char* ValueNextWord(TextBuffer* value, char* terminator) {
    *terminator = 0;
    while (At(value) && (IsBlankChar(At(value)) || IsLineEndChar(At(value)))) {
        ++value->length;
    }
    if (!At(value)) {
        return nullptr;
    }
    if (At(value) == '*') {
        ++value->length;
    }
    char* word = value->bytes + value->length;
    while (At(value) && !IsWordDelimiter(static_cast<unsigned char>(At(value)))) {
        ++value->length;
    }
    *terminator = At(value);
    if (*terminator) {
        // Overwriting the delimiter ends the word, which is why the caller gets it through
        // terminator.
        value->bytes[value->length++] = 0;
    }
    return word;
}

bool ValueSkipPast(TextBuffer* value, char c) {
    while (At(value)) {
        if (value->bytes[value->length++] == c) {
            return true;
        }
    }
    return false;
}

// Decodes in place: the opening quote is already consumed, so out stays behind in. For "A<4142>%""
// the result is A, A, B and a quote mark, and the answer is 5, counting the NUL. An empty string
// and a missing quote both answer 0.
std::uint32_t DecodeQuoted(char* text, std::uint32_t* used, char* after) {
    std::uint32_t in = 0, out = 0;
    *after = 0;
    while (text[in] && text[in] != '"') {
        ++in;
    }
    if (!text[in]) {
        *used = in;
        return 0;
    }
    ++in;
    bool hex = false;
    int high = -1;
    while (text[in] && text[in] != '"') {
        char c = text[in++];
        // Line breaks are dropped, even between two hex digits, so a string may run over several
        // lines.
        if (IsLineEndChar(c)) {
            continue;
        }
        if (hex) {
            int digit = HexValue(c);
            if (c == '>') {
                hex = false;
                high = -1;
            } else if (digit >= 0 && high >= 0) {
                text[out++] = static_cast<char>(high * 16 + digit);
                high = -1;
            } else {
                // Keeps the first digit of a pair; a non-hex character stores -1 and so discards a
                // pending digit.
                high = digit;
            }
        } else if (c == '<') {
            hex = true;
        } else if (c == '%' && text[in]) {
            text[out++] = text[in++];
        } else {
            text[out++] = c;
        }
    }
    if (text[in] == '"') {
        ++in;
    }
    *used = in;
    *after = text[in];
    if (out == 0) {
        return 0;
    }
    text[out] = 0;
    return out + 1;
}

char* ValueNextQuoted(TextBuffer* value, char* after) {
    std::uint32_t used = 0;
    char* text = value->bytes + value->length;
    std::uint32_t length = DecodeQuoted(text, &used, after);
    value->length += used;
    if (length == 0) {
        return nullptr;
    }
    char* copy = static_cast<char*>(AllocZeroed(length));
    if (copy) {
        // Copies by length because <00> can put a zero byte inside the string.
        std::memcpy(copy, text, length);
    }
    return copy;
}

// The bound of 9 counts the sign, so the number cannot overflow: "1234567890" gives 123456789 with
// used 9. A used of 0 tells "no digits" from a real zero.
std::int32_t ReadSignedDecimal(const char* text, std::uint32_t* used) {
    std::uint32_t i = text[0] == '-' ? 1 : 0;
    std::uint32_t start = i;
    std::int32_t number = 0;
    while (text[i] >= '0' && text[i] <= '9' && i < 9) {
        number = number * 10 + (text[i] - '0');
        ++i;
    }
    if (i == start) {
        *used = 0;
        return 0;
    }
    *used = i;
    return text[0] == '-' ? -number : number;
}

UiEntry* FindUiEntryAlias(DescParseContext* parse, std::int16_t key, std::int16_t aliasKey) {
    for (UiEntry* entry = parse && parse->header ? parse->header->entries : nullptr; entry;
         entry = entry->next) {
        if (entry->key == key && entry->aliasKey == aliasKey) {
            return entry;
        }
    }
    return nullptr;
}

std::int32_t GetParsedItemDefault(DescParseContext* parse, std::uint16_t itemId) {
    for (UiEntry* entry = parse && parse->header ? parse->header->entries : nullptr; entry;
         entry = entry->next) {
        if (entry->itemId != itemId || !(entry->typeWord & 1)) {
            continue;
        }
        int index = 0;
        for (auto* option = static_cast<UiOption*>(entry->options); option; option = option->next, ++index) {
            // defaultValue is a position in the option list, not a value: 2 picks the third
            // option. A position outside the list gives 0.
            if (index == entry->defaultValue) {
                return static_cast<std::int32_t>(option->value);
            }
        }
        return 0;
    }
    return 0;
}

DescParseContext* DescNewParse() {
    auto* parse = static_cast<DescParseContext*>(AllocZeroed(sizeof(DescParseContext)));
    if (!parse) {
        return nullptr;
    }
    parse->header = static_cast<ModelDescHeader*>(AllocZeroed(sizeof(ModelDescHeader)));
    if (!parse->header) {
        // DescFreeParse reads the header unchecked, so a parse is never handed out without one.
        FreeGlobal(parse);
        return nullptr;
    }
    return parse;
}

void DescFreeParse(DescParseContext* parse) {
    if (!parse) {
        return;
    }
    FreeJudgeRecords(parse->judges);
    FreeRuleLists(parse->itemLists);
    FreeRuleLists(parse->actionLists);
    FreeRuleLists(parse->transactLists);
    FreeRuleLists(parse->alertActionLists);
    FreeRuleLists(parse->alertLists);
    FreeExclusiveRecords(parse->exclusives);
    FreeCommandStrings(parse->commandStrings);
    for (CommandBlock* block : parse->header->commandGroups) {
        FreeCommandBlock(block);
    }
    // Entries with single-choice options; shared option commands once.
    for (UiEntry* entry = parse->header->entries; entry;) {
        UiEntry* next = entry->next;
        bool later = false;
        for (UiEntry* other = next; other; other = other->next) {
            // Entries may share one option command. It is freed only at the last entry that points
            // to it, so no double free occurs.
            later = later || (entry->optionCommand && other->optionCommand == entry->optionCommand);
        }
        if (!later) {
            FreeOptionCommand(entry->optionCommand);
        }
        // Only entries with aliasKey 0 release their option list; for the others it is left alone.
        if (entry->aliasKey == 0) {
            for (auto* option = static_cast<UiOption*>(entry->options); option;) {
                UiOption* following = option->next;
                FreeGlobal(option->invocation);
                FreeGlobal(option);
                option = following;
            }
        }
        FreeGlobal(entry);
        entry = next;
    }
    FreeGlobal(parse->openKeyword);
    // Freed after the walks above, which start from its commandGroups and entries.
    FreeGlobal(parse->header);
    FreeGlobal(parse);
}
