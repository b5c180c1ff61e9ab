// Bit operators of the typed flag words that the layers and the libraries pass to each other.
// A public header of its layer: the libraries and the host may include it.
#pragma once

#include <type_traits>

// The flag words of the layers are enum classes, so that a bare number is no flag; these operators
// combine and test the flags of one word, for the words that say so after their definition
// (kIsFlagWord<Word> = true).
template <typename Word> inline constexpr bool kIsFlagWord = false;

template <typename Word>
requires kIsFlagWord<Word>
constexpr Word operator|(Word a, Word b) {
    return static_cast<Word>(static_cast<std::underlying_type_t<Word>>(a) |
                             static_cast<std::underlying_type_t<Word>>(b));
}
template <typename Word>
requires kIsFlagWord<Word>
constexpr Word operator&(Word a, Word b) {
    return static_cast<Word>(static_cast<std::underlying_type_t<Word>>(a) &
                             static_cast<std::underlying_type_t<Word>>(b));
}
template <typename Word>
requires kIsFlagWord<Word>
constexpr Word& operator|=(Word& a, Word b) {
    return a = a | b;
}
template <typename Word>
requires kIsFlagWord<Word>
constexpr Word& operator&=(Word& a, Word b) {
    return a = a & b;
}
template <typename Word>
requires kIsFlagWord<Word>
constexpr Word operator~(Word a) {
    return static_cast<Word>(~static_cast<std::underlying_type_t<Word>>(a));
}

// True when the word holds any of the bits.
template <typename Word>
requires kIsFlagWord<Word>
constexpr bool HasAnyFlag(Word word, Word bits) {
    return static_cast<std::underlying_type_t<Word>>(word & bits) != 0;
}
