// The delivery of a capability query's name lists into fixed-width slots.
#include "settings/model/capabilities_internal.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

} // namespace

std::int32_t DeliverNames(const std::vector<std::u16string>& names, LPWSTR slots, std::size_t slotChars,
                          std::int32_t capacity) {
    const auto count = static_cast<std::int32_t>(names.size());
    // A count query ends here, before slotChars and capacity are checked.
    if (!slots) {
        return count;
    }
    // Zero slotChars must fail here, since slotChars - 1 below would wrap around.
    if (slotChars == 0 || capacity < count) {
        return kCapsFailed;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        LPWSTR slot = slots + i * slotChars;
        // The fill also supplies the terminator, as the copy stops short of the last character.
        std::memset(slot, 0, slotChars * sizeof(WCHAR));
        std::size_t n = std::min(names[i].size(), slotChars - 1);
        // With slotChars 4, "ab" plus a surrogate pair gives n = 3, ending on the high half, so n
        // drops to 2.
        if (n < names[i].size() && n > 0 && IsHighSurrogate(names[i][n - 1])) {
            --n;
        }
        std::memcpy(slot, names[i].data(), n * sizeof(WCHAR));
    }
    return count;
}
