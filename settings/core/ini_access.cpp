// INI access of the settings engine: the profile functions behind a normalised section name,
// and the search for a section in an 8-bit INI text held in memory.
#include "settings/core/paths.h"

#include "platform/machine.h"
#include "platform/wincodepage.h"
#include "platform/winfile.h"
#include "settings/core/environment.h"
#include "settings/core/text_util.h"

#include <cstring>
#include <string>

namespace {

constexpr std::size_t kSectionChars = 261;

// The section name with every '[' and ']' made ',' (on Windows 9x a double-byte lead
// character is dropped with the character after it). False when the name does not fit the
// 261-character copy.
bool NormaliseSection(LPCWSTR section, std::u16string& out) {
    std::u16string_view name = WView(section);
    if (name.size() + 1 > kSectionChars) {
        return false;
    }
    out.clear();
    bool win9x = IsWin9xPlatform() != 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i];
        if (win9x && IsDBCSLeadByte(static_cast<BYTE>(c & 0xFF))) {
            ++i;
            continue;
        }
        out += (c == u'[' || c == u']') ? u',' : c;
    }
    return true;
}

} // namespace

UINT IniReadInt(LPCWSTR section, LPCWSTR key, INT fallback, LPCWSTR file) {
    std::u16string name;
    if (section && !NormaliseSection(section, name)) {
        return static_cast<UINT>(fallback);
    }
    return GetPrivateProfileIntW(section ? name.c_str() : nullptr, key, fallback, file);
}

DWORD IniReadString(LPCWSTR section, LPCWSTR key, LPCWSTR fallback, LPWSTR out, DWORD size, LPCWSTR file) {
    std::u16string name;
    if (section && !NormaliseSection(section, name)) {
        if (!out || size == 0) {
            return 0;
        }
        std::memset(out, 0, size * sizeof(WCHAR));
        std::u16string_view text = WView(fallback).substr(0, size - 1);
        std::memcpy(out, text.data(), text.size() * sizeof(WCHAR));
        return static_cast<DWORD>(text.size());
    }
    return GetPrivateProfileStringW(section ? name.c_str() : nullptr, key, fallback, out, size, file);
}

BOOL IniWriteString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) {
    std::u16string name;
    if (section && !NormaliseSection(section, name)) {
        return 0;
    }
    BOOL result = WritePrivateProfileStringW(section ? name.c_str() : nullptr, key, value, file);
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
    return result;
}

BOOL IniWriteStringInBytes(LPCWSTR section, LPCWSTR key, LPCWSTR value, std::string& bytes) {
    std::u16string name;
    if (section && !NormaliseSection(section, name)) {
        return 0;
    }
    return gryn::machine::WriteProfileStringInBytes(bytes, section ? name.c_str() : nullptr, key, value);
}

const char* NextLine(const char* text, std::size_t* length) {
    if (!text) {
        if (length) {
            *length = 0;
        }
        return nullptr;
    }
    const char* p = text;
    while (*p && *p != '\n') {
        ++p;
    }
    if (*p == '\n') {
        ++p;
    }
    if (length) {
        *length = static_cast<std::size_t>(p - text);
    }
    return p;
}

namespace {
bool EqualNoCaseAscii(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') {
            x = static_cast<char>(x - 32);
        }
        if (y >= 'a' && y <= 'z') {
            y = static_cast<char>(y - 32);
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// The length of the line at offset, bounded by the end of the text: up to its line feed
// (included), a zero byte or the end. The C library finds them, as the sections of a large text
// are stepped over line by line.
std::size_t LineLength(const char* text, std::size_t offset, std::size_t length) {
    if (offset >= length) {
        return 1;
    }
    const char* start = text + offset;
    const std::size_t rest = length - offset;
    const auto* feed = static_cast<const char*>(std::memchr(start, '\n', rest));
    const std::size_t span = feed ? static_cast<std::size_t>(feed - start) + 1 : rest;
    const auto* zero = static_cast<const char*>(std::memchr(start, 0, span));
    const std::size_t bytes = zero ? static_cast<std::size_t>(zero - start) : span;
    return bytes > 0 ? bytes : 1;
}
} // namespace

const char* FirstHeaderLine(const char* text, const char* textEnd) {
    // The C library finds the brackets; most are headers, so few are looked at.
    for (const char* from = text; from != textEnd;) {
        const auto* bracket =
            static_cast<const char*>(std::memchr(from, '[', static_cast<std::size_t>(textEnd - from)));
        if (!bracket) {
            break;
        }
        if (bracket == text || bracket[-1] == '\n') {
            return bracket;
        }
        from = bracket + 1;
    }
    return textEnd;
}

const char* FindIniSection(const char* name, const char* text, std::size_t length,
                           std::size_t* sectionLength) {
    if (!name || !text) {
        return nullptr;
    }
    std::size_t nameLength = std::strlen(name);
    std::size_t offset = 0;
    while (offset < length && text[offset]) {
        std::size_t line = LineLength(text, offset, length);
        bool header = text[offset] == '[' && offset + 1 + nameLength < length &&
                      EqualNoCaseAscii(text + offset + 1, name, nameLength) &&
                      text[offset + 1 + nameLength] == ']';
        if (header) {
            if (sectionLength) {
                // The header, then whole lines up to the next header or the end of the text: up to
                // the first '[' that starts a line (or follows the header's ']'), a zero byte or the
                // end (FirstHeaderLine), found by the C library rather than line by line.
                const char* begin = text + offset + nameLength + 2;
                const char* stop = text + length;
                if (const auto* zero = static_cast<const char*>(
                        std::memchr(begin, 0, static_cast<std::size_t>(stop - begin)))) {
                    stop = zero;
                }
                *sectionLength = static_cast<std::size_t>(FirstHeaderLine(begin, stop) - (text + offset));
            }
            return text + offset;
        }
        offset += line;
    }
    return nullptr;
}
