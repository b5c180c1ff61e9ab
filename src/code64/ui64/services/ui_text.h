// Small UTF-16 helpers of the user-interface services: a view of a terminated text and the
// case-blind comparison the platform's names use.
#pragma once

#include "platform/winbase.h"
#include "platform/wintypes.h"

#include <string_view>

// A view of a terminated UTF-16 text; empty for null.
inline std::u16string_view WView(LPCWSTR text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

// True when the texts are equal without regard to case.
inline bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           (a.empty() || GrynStrCmpNIW(a.data(), b.data(), static_cast<int>(a.size())) == 0);
}
