// The 8-bit texts of the library's own field keys and names, kept per code page.
#include "settings/core/field_key_text.h"

#include "platform/wincodepage.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "settings/core/text_util.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The row of the static table that holds the id; -1 for none. The table holds the ids from 1 in
// order, then the ids above 10000 in order, so that an id's row is found by its number.
std::uint32_t StaticHighIdGap() {
    const FieldDescriptor* table = GetTemplateFieldRows();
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
    if (n == 0 || n > static_cast<std::uint32_t>(kFieldCount) || GetTemplateFieldRows()[n - 1].id != id) {
        return -1;
    }
    return static_cast<int>(n - 1);
}

// The converted texts of the process: for each code page asked for, for each static row its name
// (even slots) and its INI key (odd slots), each converted at its first ask and kept until the
// process ends, so that a text handed out stays valid. One lock guards them.
struct KeyText {
    bool converts = false;
    std::string bytes;
    LibraryKeyFacts facts{};
};
struct CodePageKeyTexts {
    UINT codePage = 0;
    std::vector<std::unique_ptr<KeyText>> slots;
};
struct KeyTexts {
    std::mutex lock;
    std::vector<std::unique_ptr<CodePageKeyTexts>> pages;
};

// The texts of the code page, made empty at its first ask. Called with the lock held.
CodePageKeyTexts& PageTexts(KeyTexts& texts, UINT codePage) {
    for (const std::unique_ptr<CodePageKeyTexts>& page : texts.pages) {
        if (page->codePage == codePage) {
            return *page;
        }
    }
    auto page = std::make_unique<CodePageKeyTexts>();
    page->codePage = codePage;
    page->slots.resize(2 * static_cast<std::size_t>(kFieldCount));
    texts.pages.push_back(std::move(page));
    return *texts.pages.back();
}

// The key converted in the code page of the caller (its first ask).
std::unique_ptr<KeyText> ConvertKeyText(LPCWSTR key) {
    auto text = std::make_unique<KeyText>();
    // Room for the widest code page, as any text is converted.
    const std::size_t room = std::char_traits<char16_t>::length(key) * 4 + 1;
    text->bytes.resize(room);
    const int n = WideToAnsi(text->bytes.data(), key, static_cast<int>(room));
    text->converts = n >= 0;
    if (text->converts) {
        // The text up to its terminator, as a reader measures it.
        text->bytes.resize(static_cast<std::size_t>(n) + 1);
        const std::string_view measured(text->bytes.data());
        text->facts = LibraryKeyFacts{static_cast<std::uint32_t>(measured.size()),
                                      measured.find_first_of("=\r\n") == std::string_view::npos,
                                      HashAsciiNoCase(measured)};
    }
    return text;
}

} // namespace

LibraryKeyRef LibraryFieldKeyRef(std::uint16_t id, LPCWSTR key) {
    const int row = key ? StaticRowOf(id) : -1;
    if (row < 0) {
        return {nullptr, nullptr};
    }
    // Only the library's own texts are kept: they never change, so a text is known by its address.
    const FieldDescriptor& line = GetTemplateFieldRows()[row];
    const int kind = key == line.side->name ? 0 : key == line.key ? 1 : -1;
    if (kind < 0) {
        return {nullptr, nullptr};
    }
    static KeyTexts texts;
    const UINT codePage = GetACP();
    const std::size_t at = 2 * static_cast<std::size_t>(row) + static_cast<std::size_t>(kind);
    std::lock_guard<std::mutex> guard(texts.lock);
    std::unique_ptr<KeyText>& slot = PageTexts(texts, codePage).slots[at];
    if (!slot) {
        slot = ConvertKeyText(key);
    }
    if (!slot->converts) {
        return {nullptr, nullptr};
    }
    return {slot->bytes.data(), &slot->facts};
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
