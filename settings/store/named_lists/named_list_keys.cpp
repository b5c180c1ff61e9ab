// Keys and section names of the named lists in the per-printer settings INI.
#include "settings/store/named_lists/named_list_keys.h"

#include "settings/core/locale.h"
#include "settings/core/text_util.h"

#include <algorithm>
#include <string>

namespace {

// prefix, the decimal n, suffix: cut to the buffer (an int and the longest suffix always fit).
LPWSTR FormatKey(LPWSTR buffer, std::u16string_view prefix, int n, std::u16string_view suffix) {
    if (!buffer) {
        return nullptr;
    }
    std::u16string key(prefix);
    for (char c : std::to_string(n)) {
        key.push_back(static_cast<char16_t>(c));
    }
    key.append(suffix);
    const std::size_t length = std::min(key.size(), kListKeyChars - 1);
    key.copy(buffer, length);
    buffer[length] = 0;
    return buffer;
}

} // namespace

LPWSTR QualityKey(LPWSTR buffer, int n) {
    return FormatKey(buffer, u"QualityList", n, u"");
}

LPWSTR PresetKey(LPWSTR buffer, int n, int part) {
    std::u16string_view suffix;
    if (part == kPresetName) {
        suffix = u"Name";
    } else if (part == kPresetComment) {
        suffix = u"Comment";
    }
    return FormatKey(buffer, u"PresetList", n, suffix);
}

LPWSTR StampKey(LPWSTR buffer, int n, const SettingsContext* context) {
    return FormatKey(buffer, u"Stamp", n, WView(GetLanguageCodeOfSetting(context)));
}

LPWSTR UserSizeKey(LPWSTR buffer, int n, const SettingsContext* context) {
    return FormatKey(buffer, u"FreeSize", n, WView(GetLanguageCodeOfSetting(context)));
}
