// Small UTF-16 helpers of the user-interface services: a view of a terminated text, the
// case-blind comparison the platform's names use, decimal numbers and drive-letter paths.
#pragma once

#include "platform/winbase.h"
#include "platform/wintypes.h"

#include <string>
#include <string_view>

namespace gryn::ui {

// A view of a terminated UTF-16 text; empty for null.
inline std::u16string_view WView(LPCWSTR text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

// True when the texts are equal without regard to case.
inline bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           (a.empty() || GrynStrCmpNIW(a.data(), b.data(), static_cast<int>(a.size())) == 0);
}

// "%d" of the value as a UTF-16 text.
inline std::u16string Decimal(long long value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// True when the path begins with a drive letter and a colon ("X:").
inline bool HasDrive(std::u16string_view path) {
    return path.size() >= 2 && path[1] == u':';
}

} // namespace gryn::ui
