// Keys of the named lists in the per-printer settings INI.
#include "settings/store/named_list_keys.h"

#include <algorithm>
#include <string>

LPWSTR QualityKey(LPWSTR buffer, int n) {
    if (!buffer) {
        return nullptr;
    }
    std::u16string key = u"QualityList";
    for (char c : std::to_string(n)) {
        key.push_back(static_cast<char16_t>(c));
    }
    // "QualityList" and the digits of any int fit; the terminator follows.
    key.copy(buffer, kQualityKeyChars - 1);
    buffer[std::min(key.size(), kQualityKeyChars - 1)] = 0;
    return buffer;
}
