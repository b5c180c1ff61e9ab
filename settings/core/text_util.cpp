// Small UTF-16 helpers of the settings engine.
#include "settings/core/text_util.h"

#include "platform/winbase.h"

#include <cstring>

bool PutText(LPWSTR buffer, std::size_t size, std::u16string_view text) {
    if (!buffer || size == 0) {
        return false;
    }
    if (text.size() + 1 > size) {
        buffer[0] = 0;
        return false;
    }
    // The text may be a view into the buffer itself.
    std::memmove(buffer, text.data(), text.size() * sizeof(WCHAR));
    buffer[text.size()] = 0;
    return true;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (GrynCharUpperW(text[i]) != GrynCharUpperW(prefix[i])) {
            return false;
        }
    }
    return true;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}
