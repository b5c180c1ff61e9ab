// Fuzz entry point of the INI text reader: an input is one byte of read capacity and the bytes of
// an INI file. Every section header found is searched for by name, and every key line of its body
// is read back in file order with one cursor, then once more from the top, so that the wrap of the
// search and the cut of values at the capacity run on hostile text.
#include "settings/store/persist/ini_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Lines and keys looked at per input, to keep one run short: every lookup of a key that is not
// next after the cursor scans the section, so the work grows with sections times keys times the
// text's size.
constexpr int kMaxSections = 8;
constexpr int kMaxKeys = 16;
constexpr std::size_t kMaxNameBytes = 40;

// The bytes of a name as UTF-16 (one unit per byte).
std::u16string Widen(const char* begin, const char* end) {
    return std::u16string(begin, end);
}

void ReadSection(const char* body, std::uint16_t capacity) {
    std::vector<WCHAR> out(capacity ? capacity : 1);
    std::uint32_t cursor = 0;
    std::vector<std::u16string> keys;
    for (const char* line = body; *line && *line != '[' && keys.size() < kMaxKeys;
         line = NextIniTextLine(line)) {
        const char* end = line;
        while (*end && *end != '=' && *end != '\n' && static_cast<std::size_t>(end - line) < kMaxNameBytes) {
            ++end;
        }
        keys.push_back(Widen(line, end));
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::u16string& key : keys) {
            GetIniTextString(key.c_str(), u"default", out.data(), capacity, body, &cursor);
            GetIniTextInt(key.c_str(), -1, body, &cursor);
        }
        cursor = 0;
    }
    GetIniTextString(u"NoSuchKey", u"default", out.data(), capacity, body, &cursor);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const auto capacity = static_cast<std::uint16_t>(data[0]);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    int sections = 0;
    for (const char* line = text.c_str(); *line && sections < kMaxSections; line = NextIniTextLine(line)) {
        if (line[0] != '[') {
            continue;
        }
        const char* end = line + 1;
        while (*end && *end != ']' && *end != '\n' && static_cast<std::size_t>(end - line) < kMaxNameBytes) {
            ++end;
        }
        const std::u16string name = Widen(line + 1, end);
        if (const char* body = FindIniTextSection(name.c_str(), text.c_str())) {
            ReadSection(body, capacity);
        }
        ++sections;
    }
    return 0;
}
