// Small UTF-16 helpers of the settings engine.
#include "settings/core/text_util.h"

#include "platform/winbase.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

bool PutText(LPWSTR buffer, std::size_t size, std::u16string_view text) {
    if (!buffer || size == 0) {
        return false;
    }
    if (text.size() + 1 > size) {
        buffer[0] = 0;
        return false;
    }
    // The text may be a view into the buffer itself.
    std::memmove(buffer, text.data(), text.size() * sizeof(WCHAR));
    buffer[text.size()] = 0;
    return true;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (GrynCharUpperW(text[i]) != GrynCharUpperW(prefix[i])) {
            return false;
        }
    }
    return true;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

bool HoldsControlCharacter(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c < u' ' && c != u'\t'; });
}

bool HoldsAnyOf(std::u16string_view text, char16_t a, char16_t b, char16_t c) {
    constexpr std::uint64_t kLanes = 0x0001000100010001u;
    constexpr std::uint64_t kHigh = 0x8000800080008000u;
    // A lane of v is zero exactly when (v - 1) borrows into its high bit while v's own high bit
    // is clear; the test is exact for the word as a whole.
    const auto hasZeroLane = [](std::uint64_t v) { return ((v - kLanes) & ~v & kHigh) != 0; };
    const std::uint64_t wa = a * kLanes;
    const std::uint64_t wb = b * kLanes;
    const std::uint64_t wc = c * kLanes;
    std::size_t i = 0;
    for (; i + 4 <= text.size(); i += 4) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (hasZeroLane(word ^ wa) || hasZeroLane(word ^ wb) || hasZeroLane(word ^ wc)) {
            return true;
        }
    }
    for (const char16_t* p = text.data() + i; p != text.data() + text.size(); ++p) {
        if (*p == a || *p == b || *p == c) {
            return true;
        }
    }
    return false;
}

namespace {

// Eight bytes with ASCII lower case turned upper, without a compare per byte: a byte gets its 0x20
// bit cleared when its low seven bits are 'a'-'z' and its high bit is clear.
std::uint64_t UpperAsciiWord(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    const std::uint64_t low = word & ~kHigh;
    const std::uint64_t fromA = low + kOnes * (0x80 - 'a');
    const std::uint64_t pastZ = low + kOnes * (0x80 - 'z' - 1);
    const std::uint64_t lower = fromA & ~pastZ & ~word & kHigh;
    return word & ~(lower >> 2);
}

} // namespace

std::uint64_t HashAsciiNoCase(std::string_view text) {
    std::uint64_t hash = 0xCBF29CE484222325u ^ text.size();
    const char* p = text.data();
    std::size_t left = text.size();
    auto add = [&hash](std::uint64_t word) {
        hash = (hash ^ UpperAsciiWord(word)) * 0x100000001B3u;
        hash ^= hash >> 29;
    };
    // Whole words are loaded directly; only the last part word is copied.
    for (; left >= sizeof(std::uint64_t); p += sizeof(std::uint64_t), left -= sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        add(word);
    }
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, left);
        add(word);
    }
    // Mixed so that the low bits, which pick a slot, depend on every byte.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 33;
    return hash;
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    if (std::memcmp(a.data(), b.data(), a.size()) == 0) {
        return true;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperAscii(a[i]) != UpperAscii(b[i])) {
            return false;
        }
    }
    return true;
}
