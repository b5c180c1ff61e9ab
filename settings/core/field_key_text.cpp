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
int StaticRowOf(std::uint16_t id) {
    static const std::uint32_t highGap = [] {
        const StaticFieldDescriptor* table = GetStaticFieldTable();
        for (std::uint32_t i = 1; i < kFieldCount; ++i) {
            if (table[i].id != table[i - 1].id + 1) {
                return i;
            }
        }
        return static_cast<std::uint32_t>(kFieldCount);
    }();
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
    struct Facts {
        std::uint32_t length;
        bool plain;
        std::uint64_t hash;
    };
    UINT codePage = 0;
    std::vector<std::uint32_t> slots;
    std::vector<Facts> facts;
    std::string bytes;
};

// The slot of the key's text, converted on the first ask; null when the key is not the library's
// own text of the id.
const std::uint32_t* KeyTextSlot(std::uint16_t id, LPCWSTR key, KeyTexts*& owner) {
    const int row = key ? StaticRowOf(id) : -1;
    if (row < 0) {
        return nullptr;
    }
    // Only the library's own texts are kept: they never change, so a text is known by its address.
    const StaticFieldDescriptor& line = GetStaticFieldTable()[row];
    const int kind = key == line.name ? 0 : key == line.key ? 1 : -1;
    if (kind < 0) {
        return nullptr;
    }
    thread_local KeyTexts texts;
    owner = &texts;
    const UINT codePage = GetACP();
    if (texts.slots.empty() || texts.codePage != codePage) {
        texts.slots.assign(2 * static_cast<std::size_t>(kFieldCount), 0);
        texts.facts.assign(2 * static_cast<std::size_t>(kFieldCount), KeyTexts::Facts{});
        texts.bytes.clear();
        texts.codePage = codePage;
    }
    const std::size_t at = 2 * static_cast<std::size_t>(row) + static_cast<std::size_t>(kind);
    std::uint32_t& slot = texts.slots[at];
    if (slot == 0) {
        // Room for the widest code page, as any text is converted.
        const std::size_t room = std::char_traits<char16_t>::length(key) * 4 + 1;
        const std::size_t start = texts.bytes.size();
        texts.bytes.resize(start + room);
        const int n = WideToAnsi(texts.bytes.data() + start, key, static_cast<int>(room));
        texts.bytes.resize(n < 0 ? start : start + static_cast<std::size_t>(n) + 1);
        slot = n < 0 ? KeyTexts::kNoText : static_cast<std::uint32_t>(start + 1);
        if (n >= 0) {
            // The text up to its terminator, as a reader measures it.
            const std::string_view text(texts.bytes.data() + start);
            texts.facts[at] =
                KeyTexts::Facts{static_cast<std::uint32_t>(text.size()),
                                text.find_first_of("=\r\n") == std::string_view::npos, HashAsciiNoCase(text)};
        }
    }
    return slot == KeyTexts::kNoText ? nullptr : &slot;
}

} // namespace

const char* LibraryFieldKeyAnsi(std::uint16_t id, LPCWSTR key) {
    KeyTexts* texts = nullptr;
    const std::uint32_t* slot = KeyTextSlot(id, key, texts);
    return slot ? texts->bytes.data() + (*slot - 1) : nullptr;
}

bool LibraryFieldKeyText(std::uint16_t id, LPCWSTR key, LibraryKeyText* out) {
    KeyTexts* texts = nullptr;
    const std::uint32_t* slot = KeyTextSlot(id, key, texts);
    if (!slot) {
        return false;
    }
    const KeyTexts::Facts& facts = texts->facts[static_cast<std::size_t>(slot - texts->slots.data())];
    *out = LibraryKeyText{texts->bytes.data() + (*slot - 1), facts.length, facts.hash, facts.plain};
    return true;
}

std::string_view LibraryFieldKeyLine(std::uint16_t id, LPCWSTR key) {
    LibraryKeyText text{};
    if (!LibraryFieldKeyText(id, key, &text) || !text.plain || text.length == 0 || text.text[0] == '[') {
        return {};
    }
    return std::string_view(text.text, text.length);
}
