// Stand-in of a per-language UI resource library: the string table of one language, generated
// from the library's data file (GRYN_STRING_TABLE names the generated rows), exported in the
// resource table format of platform/resource_table.h.
#include "platform/resource_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct StringRow {
    std::uint32_t id;
    const char16_t* text;
};

constexpr StringRow kStrings[] = {
#include GRYN_STRING_TABLE
};
constexpr std::size_t kStringCount = sizeof(kStrings) / sizeof(kStrings[0]);

// The data file lists each id once, in ascending order, with a text that is not empty: the
// order the table's lookups rely on.
constexpr bool RowsAreOrdered() {
    for (std::size_t i = 0; i < kStringCount; ++i) {
        if (!kStrings[i].text || kStrings[i].text[0] == 0 ||
            (i > 0 && kStrings[i - 1].id >= kStrings[i].id)) {
            return false;
        }
    }
    return true;
}
static_assert(RowsAreOrdered(), "string rows must be non-empty, with ids strictly ascending");

constexpr std::array<GrynResourceEntry, kStringCount> MakeEntries() {
    std::array<GrynResourceEntry, kStringCount> entries{};
    for (std::size_t i = 0; i < kStringCount; ++i) {
        const auto length = std::char_traits<char16_t>::length(kStrings[i].text);
        entries[i] =
            GrynResourceEntry{kResourceKindString, kStrings[i].id,
                              static_cast<std::uint32_t>(length * sizeof(char16_t)), 0, kStrings[i].text};
    }
    return entries;
}

constexpr std::array<GrynResourceEntry, kStringCount> kEntries = MakeEntries();
constexpr GrynResourceTable kTable{kResourceTableSignature, kResourceTableVersion, sizeof(GrynResourceEntry),
                                   static_cast<std::uint32_t>(kStringCount), kEntries.data()};

} // namespace

// The library's resource table; it lives as long as the library is loaded.
extern "C" __attribute__((visibility("default"))) const GrynResourceTable* GrynGetResourceTable() {
    return &kTable;
}
