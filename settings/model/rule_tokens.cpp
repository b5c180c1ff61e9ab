// Tokens of the rule language: numbers, words, brackets and operators read off a statement value.
#include "settings/model/rule_internal.h"

#include <cstring>

namespace {

// Character kinds of the tokenizer, one table for the bytes.
constexpr std::uint8_t kDigit = 1, kWordChar = 2, kBracket = 4, kOperatorChar = 8, kSpace = 16;

struct TokenKinds {
    std::uint8_t kinds[256] = {};
    constexpr TokenKinds() {
        for (int c = 0; c < 256; ++c) {
            std::uint8_t k = 0;
            k |= c >= '0' && c <= '9' ? kDigit : 0;
            k |= (c >= 47 && c <= 57) || (c >= 64 && c <= 122) ? kWordChar : 0;
            k |= c == '(' || c == ')' || c == '{' || c == '}' ? kBracket : 0;
            k |= c == '=' || c == '!' || c == '&' || c == '|' || c == '>' || c == '<' ? kOperatorChar : 0;
            k |= c == ' ' || c == '\t' || c == '\n' || c == '\r' ? kSpace : 0;
            kinds[c] = k;
        }
    }
};
constexpr TokenKinds kTokenKinds;

bool Is(char c, std::uint8_t kind) {
    return (kTokenKinds.kinds[static_cast<unsigned char>(c)] & kind) != 0;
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
    char* bytes = value->bytes;
    char* const end = bytes + value->capacity;
    char* at = bytes + (value->length < value->capacity ? value->length : value->capacity);

    // Blanks and line ends (also those of tokens already taken) are passed over.
    while (at != end && *at != 0 && Is(*at, kSpace)) {
        ++at;
    }
    if (at == end || *at == 0) {
        value->length = static_cast<std::uint32_t>(at - bytes);
        return kTokenOther;
    }

    // The token's extent and kind.
    char* const start = at;
    int kind = kTokenOther;
    while (at != end && Is(*at, kDigit)) {
        ++at;
    }
    if (at != start && !(at != end && *at != 0 && Is(*at, kWordChar))) {
        kind = kTokenNumber; // digits not followed by a keyword character
    } else if (Is(*start, kWordChar)) {
        kind = kTokenWord;
        while (at != end && Is(*at, kWordChar)) {
            ++at;
        }
    } else if (Is(*start, kBracket)) {
        kind = kTokenBracket;
        at = start + 1;
    } else if (Is(*start, kOperatorChar)) {
        kind = kTokenOperator;
        while (at != end && Is(*at, kOperatorChar)) {
            ++at;
        }
    } else {
        at = start + 1;
    }

    // The token's text, cut to the caller's buffer; its characters become blanks in the value.
    auto length = static_cast<std::size_t>(at - start);
    if (text && capacity > 0) {
        std::size_t copied = length < capacity - 1 ? length : capacity - 1;
        std::memcpy(text, start, copied);
        text[copied] = 0;
    }
    std::memset(start, ' ', length);
    value->length = static_cast<std::uint32_t>(at - bytes);
    return kind;
}
