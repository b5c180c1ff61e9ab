// Tokens of the rule language: numbers, words, brackets and operators read off a statement value.
#include "settings/model/rule_internal.h"

namespace {

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

bool IsOperatorChar(unsigned char c) {
    return c == '=' || c == '!' || c == '&' || c == '|' || c == '>' || c == '<';
}

bool IsBracket(unsigned char c) {
    return c == '(' || c == ')' || c == '{' || c == '}';
}

} // namespace

int NextRuleToken(TextBuffer* value, char* text, std::size_t capacity) {
    if (text && capacity > 0) {
        text[0] = 0;
    }
    if (!value || !value->bytes) {
        return kTokenOther;
    }
    // The text ends at its NUL, and never beyond the buffer's capacity.
    std::uint32_t position = value->length < value->capacity ? value->length : value->capacity;
    auto at = [&](std::uint32_t i) { return static_cast<unsigned char>(value->bytes[i]); };
    auto more = [&](std::uint32_t i) { return i < value->capacity && value->bytes[i] != 0; };

    // Blanks and line ends (also those of tokens already taken) are passed over.
    while (more(position) && (IsBlankChar(at(position)) || IsLineEndChar(at(position)))) {
        ++position;
    }
    if (!more(position)) {
        value->length = position;
        return kTokenOther;
    }

    // The token's extent and kind.
    std::uint32_t start = position;
    int kind = kTokenOther;
    unsigned char first = at(position);
    while (IsDigit(first) && more(position) && IsDigit(at(position))) {
        ++position;
    }
    if (position > start && !(more(position) && IsKeywordChar(at(position)))) {
        kind = kTokenNumber; // digits not followed by a keyword character
    } else if (IsKeywordChar(first)) {
        position = start;
        kind = kTokenWord;
        while (more(position) && IsKeywordChar(at(position))) {
            ++position;
        }
    } else if (IsBracket(first)) {
        kind = kTokenBracket;
        ++position;
    } else if (IsOperatorChar(first)) {
        kind = kTokenOperator;
        while (more(position) && IsOperatorChar(at(position))) {
            ++position;
        }
    } else {
        kind = kTokenOther;
        ++position;
    }

    // The token's text, cut to the caller's buffer; its characters become blanks in the value.
    if (text && capacity > 0) {
        std::size_t copied = 0;
        for (std::uint32_t i = start; i < position && copied + 1 < capacity; ++i) {
            text[copied++] = value->bytes[i];
        }
        text[copied] = 0;
    }
    for (std::uint32_t i = start; i < position; ++i) {
        value->bytes[i] = ' ';
    }
    value->length = position;
    return kind;
}
