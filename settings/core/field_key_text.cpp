// The 8-bit texts of the library's own field keys and names, kept per thread.
#include "settings/core/field_key_text.h"

#include "platform/wincodepage.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "settings/core/text_util.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// The row of the static table that holds the id; -1 for none. The table holds the ids from 1 in
// order, then the ids above 10000 in order, so that an id's row is found by its number.
std::uint32_t StaticHighIdGap() {
    const StaticFieldDescriptor* table = GetStaticFieldTable();
    for (std::uint32_t i = 1; i < kFieldCount; ++i) {
        if (table[i].id != table[i - 1].id + 1) {
            return i;
        }
    }
    return static_cast<std::uint32_t>(kFieldCount);
}

int StaticRowOf(std::uint16_t id) {
    static const std::uint32_t highGap = StaticHighIdGap();
    const std::uint32_t n = id > 10000 ? id - 10000u + highGap : id;
    if (n == 0 || n > static_cast<std::uint32_t>(kFieldCount) || GetStaticFieldTable()[n - 1].id != id) {
        return -1;
    }
    return static_cast<int>(n - 1);
}

// One thread's converted texts, all made under one code page: for each static row its name
// (even slots) and its INI key (odd slots) as 0 (not converted yet), kNoText (does not convert)
// or 1 + the offset of the text in bytes; beside each converted text its length, hash and whether
// it is plain.
struct KeyTexts {
    static constexpr std::uint32_t kNoText = 0xFFFFFFFFu;
    using Facts = LibraryKeyFacts;
    bool started = false;
    UINT codePage = 0;
    std::vector<std::uint32_t> slots;
    std::vector<Facts> facts;
    std::string bytes;
};

// Empties the thread's texts for the code page (the first ask, or another code page). Like the
// conversion below, kept out of the look-up, which every read and write of a row makes, so that
// the look-up keeps nothing of its own.
[[gnu::noinline]] void StartKeyTexts(KeyTexts& texts, UINT codePage) {
    texts.slots.assign(2 * static_cast<std::size_t>(kFieldCount), 0);
    texts.facts.assign(2 * static_cast<std::size_t>(kFieldCount), KeyTexts::Facts{});
    texts.bytes.clear();
    texts.codePage = codePage;
    texts.started = true;
}

// Converts the key into the slot at `at` of the thread's texts (its first ask).
[[gnu::noinline]] void ConvertKeyText(KeyTexts& texts, std::size_t at, LPCWSTR key) {
    // Room for the widest code page, as any text is converted.
    const std::size_t room = std::char_traits<char16_t>::length(key) * 4 + 1;
    const std::size_t start = texts.bytes.size();
    texts.bytes.resize(start + room);
    const int n = WideToAnsi(texts.bytes.data() + start, key, static_cast<int>(room));
    texts.bytes.resize(n < 0 ? start : start + static_cast<std::size_t>(n) + 1);
    texts.slots[at] = n < 0 ? KeyTexts::kNoText : static_cast<std::uint32_t>(start + 1);
    if (n >= 0) {
        // The text up to its terminator, as a reader measures it.
        const std::string_view text(texts.bytes.data() + start);
        texts.facts[at] =
            KeyTexts::Facts{static_cast<std::uint32_t>(text.size()),
                            text.find_first_of("=\r\n") == std::string_view::npos, HashAsciiNoCase(text)};
    }
}

} // namespace

LibraryKeyRef LibraryFieldKeyRef(std::uint16_t id, LPCWSTR key) {
    const int row = key ? StaticRowOf(id) : -1;
    if (row < 0) {
        return {nullptr, nullptr};
    }
    // Only the library's own texts are kept: they never change, so a text is known by its address.
    const StaticFieldDescriptor& line = GetStaticFieldTable()[row];
    const int kind = key == line.name ? 0 : key == line.key ? 1 : -1;
    if (kind < 0) {
        return {nullptr, nullptr};
    }
    thread_local KeyTexts texts;
    const UINT codePage = GetACP();
    if (!texts.started || texts.codePage != codePage) {
        StartKeyTexts(texts, codePage);
    }
    const std::size_t at = 2 * static_cast<std::size_t>(row) + static_cast<std::size_t>(kind);
    if (texts.slots[at] == 0) {
        ConvertKeyText(texts, at, key);
    }
    const std::uint32_t slot = texts.slots[at];
    if (slot == KeyTexts::kNoText) {
        return {nullptr, nullptr};
    }
    return {texts.bytes.data() + (slot - 1), &texts.facts[at]};
}

const char* LibraryFieldKeyAnsi(std::uint16_t id, LPCWSTR key) {
    return LibraryFieldKeyRef(id, key).text;
}

std::string_view LibraryFieldKeyLine(std::uint16_t id, LPCWSTR key) {
    const LibraryKeyRef found = LibraryFieldKeyRef(id, key);
    if (!found.text || !found.facts->plain || found.facts->length == 0 || found.text[0] == '[') {
        return {};
    }
    return std::string_view(found.text, found.facts->length);
}
