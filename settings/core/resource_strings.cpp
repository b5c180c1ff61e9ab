// Strings of the context's UI resource library, decorated on request.
#include "settings/core/resource_strings.h"

#include "platform/winresource.h"

#include <climits>

int ResLoadString(SettingsContext* context, std::uint32_t stringId, LPWSTR buffer, std::size_t capacity,
                  int decorate) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    // Emptied first so that a missing library leaves an empty text.
    buffer[0] = 0;
    HMODULE module = ResDllLoad(context);
    if (!module) {
        return 0;
    }
    const int room = capacity > INT_MAX ? INT_MAX : static_cast<int>(capacity);
    LoadStringW(module, stringId, buffer, room);
    if (decorate) {
        DecorateString(context, stringId, buffer, capacity);
    }
    // Counted afresh instead of taken from LoadStringW, because DecorateString may have changed
    // the text since. The count excludes the terminator, so 0 also stands for an empty string.
    return static_cast<int>(std::char_traits<char16_t>::length(buffer));
}
