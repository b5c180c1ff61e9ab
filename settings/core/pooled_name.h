// The name of a row of a static table that holds no addresses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// A row's name: in a static table an offset into the table's characters (kText() answers their
// first), so that the table holds no addresses: the loader fixes nothing up in it, and processes
// share its pages instead of copying them when the library loads. A table built at run time holds
// the text's address. It reads as the text, null for none.
template <const char* (*kText)()> class PooledName {
  public:
    constexpr PooledName() = default;
    constexpr PooledName(std::nullptr_t) {}
    PooledName(const char* text) : bits_(reinterpret_cast<std::uintptr_t>(text)) {}
    static constexpr PooledName AtOffset(std::uint32_t offset) {
        PooledName name;
        name.bits_ = kOffset | offset;
        return name;
    }
    operator const char*() const { return Text(); }
    const char* Text() const {
        return (bits_ & kOffset) != 0 ? kText() + static_cast<std::uint32_t>(bits_)
                                      : reinterpret_cast<const char*>(static_cast<std::uintptr_t>(bits_));
    }

  private:
    // Marks an offset: no address a process reads text at has the top bit set.
    static constexpr std::uint64_t kOffset = std::uint64_t{1} << 63;
    std::uint64_t bits_ = 0;
};

// The characters a text needs, without its zero.
constexpr std::size_t PooledTextLength(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

// The characters the names of the rows take, each with its zero (rows with a member name).
template <class Source, std::size_t kRows>
constexpr std::size_t PooledTextBytes(const Source (&rows)[kRows]) {
    std::size_t bytes = 0;
    for (const Source& row : rows) {
        bytes += row.name ? PooledTextLength(row.name) + 1 : 0;
    }
    return bytes;
}

// Copies the names of the rows, each with its zero, into text from at on.
template <std::size_t kBytes, class Source, std::size_t kRows>
constexpr void AppendPooledText(std::array<char, kBytes>& text, std::size_t at, const Source (&rows)[kRows]) {
    for (const Source& row : rows) {
        if (row.name) {
            for (const char* c = row.name; *c != '\0'; ++c) {
                text[at++] = *c;
            }
            text[at++] = '\0';
        }
    }
}

// The names of the rows as AppendPooledText lays them out from at on.
template <class Name, class Source, std::size_t kRows>
constexpr std::array<Name, kRows> PooledNamesOf(const Source (&rows)[kRows], std::size_t at) {
    std::array<Name, kRows> names{};
    for (std::size_t i = 0; i < kRows; ++i) {
        if (rows[i].name) {
            names[i] = Name::AtOffset(static_cast<std::uint32_t>(at));
            at += PooledTextLength(rows[i].name) + 1;
        }
    }
    return names;
}
