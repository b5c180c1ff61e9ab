// Stand-in of the visual-styles library: one theme, active, whose "Tab" class draws the tab pane
// (part 9) as a flat pane of one colour, so that what a themed background shows is recognisable.
#include "ui/winpaint.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

// The colour of the tab pane; the only part this theme draws.
constexpr COLORREF kTabPaneColour = 0x00E8F4FC;
constexpr int kTabPanePart = 9;
// The theme data of the "Tab" class: a handle that names nothing else.
int gTabTheme = 0;

bool IsTabClass(const char16_t* classList) {
    if (!classList) {
        return false;
    }
    const std::u16string_view name(classList);
    if (name.size() != 3) {
        return false;
    }
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    return lower(name[0]) == u't' && lower(name[1]) == u'a' && lower(name[2]) == u'b';
}

} // namespace

extern "C" __attribute__((visibility("default"))) void* OpenThemeData(HWND, const char16_t* classList) {
    return IsTabClass(classList) ? &gTabTheme : nullptr;
}

extern "C" __attribute__((visibility("default"))) std::int32_t CloseThemeData(void* theme) {
    return theme == &gTabTheme ? 0 : static_cast<std::int32_t>(0x80070057); // E_INVALIDARG
}

extern "C" __attribute__((visibility("default"))) BOOL IsThemeActive() {
    return TRUE;
}

// Paints the pane's rectangle inside the clip; other parts and states are not drawn.
extern "C" __attribute__((visibility("default"))) std::int32_t
DrawThemeBackground(void* theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip) {
    if (theme != &gTabTheme || !dc || !rect || part != kTabPanePart || state != 0) {
        return static_cast<std::int32_t>(0x80070057);
    }
    RECT area = *rect;
    if (clip) {
        area = RECT{std::max(area.left, clip->left), std::max(area.top, clip->top),
                    std::min(area.right, clip->right), std::min(area.bottom, clip->bottom)};
    }
    if (area.left >= area.right || area.top >= area.bottom) {
        return 0;
    }
    HBRUSH brush = CreateSolidBrush(kTabPaneColour);
    if (!brush) {
        return static_cast<std::int32_t>(0x80004005); // E_FAIL
    }
    FillRect(dc, &area, brush);
    DeleteObject(brush);
    return 0;
}
