// A snapshot of the context's own section of the settings INI, read once per walk through the
// profile functions.
#include "settings/store/persist/persist_internal.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "settings/core/text_util.h"
#include "settings/core/registry_access.h"

#include <memory>
#include <string_view>

namespace {
// Characters of the first read of a section, and the most a section may hold.
constexpr DWORD kFirstSectionChars = 8192;
constexpr DWORD kMaxSectionChars = 1u << 22;

// A value as GetPrivateProfileString gives it: without one pair of enclosing quotes.
std::u16string_view Unquoted(std::u16string_view value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}
} // namespace

IniSectionSnapshot::IniSectionSnapshot(LPCWSTR section, LPCWSTR path) {
    if (!section || !path) {
        return;
    }
    // The section name as the INI wrappers normalise it.
    std::u16string name(WView(section));
    EscapeIniBrackets(name.data());
    // The read buffer is not filled first: only the characters the profile function answers for
    // are looked at. It grows for a larger section.
    std::unique_ptr<char16_t[]> buffer;
    DWORD bufferChars = 0;
    std::u16string_view list;
    for (DWORD chars = kFirstSectionChars; chars <= kMaxSectionChars; chars *= 2) {
        if (bufferChars != chars) {
            buffer.reset(new char16_t[chars]);
            bufferChars = chars;
        }
        const DWORD n = GetPrivateProfileSectionW(name.c_str(), buffer.get(), chars, path);
        if (n + 2 < chars) {
            list = std::u16string_view(buffer.get(), n);
            break;
        }
    }
    // "key=value" entries, each terminated, in the order the profile functions find them.
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = list.find(u'\0', at);
        const std::u16string_view entry(list.data() + at,
                                        (end == std::u16string_view::npos ? list.size() : end) - at);
        const std::size_t equals = entry.find(u'=');
        entries_.emplace_back(std::u16string(entry.substr(0, equals)),
                              equals == std::u16string_view::npos
                                  ? std::u16string()
                                  : std::u16string(Unquoted(entry.substr(equals + 1))));
        at = end == std::u16string_view::npos ? list.size() : end + 1;
    }
    if (bufferChars > kFirstSectionChars) {
        buffer.reset();
        bufferChars = 0;
    }
}

bool IniSectionSnapshot::Find(LPCWSTR key, std::u16string* value) const {
    const std::u16string_view name = WView(key);
    for (const auto& [k, v] : entries_) {
        if (EqualsNoCase(k, name)) {
            *value = v;
            return true;
        }
    }
    return false;
}
