// The drawing calls of device contexts that the libraries' painters use: pen, brush and text
// colours, lines, rectangles, polygons, the focus frame and text in the dialogs' font.
#include "paint_draw.h"
#include "window_state.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

using gryn::ui::detail::DeviceContext;
using gryn::ui::detail::GetContextDrawing;
using gryn::ui::detail::UpdateContextDrawing;

namespace {

// The text of a call: up to its terminator for a count of -1, else the count's characters.
std::u16string TextOf(LPCWSTR text, int count) {
    if (count < 0) {
        return std::u16string(text);
    }
    return std::u16string(text, static_cast<std::size_t>(count));
}

// Changes one colour of the context's drawing state; CLR_INVALID for an unknown context.
template <typename Member> COLORREF SwapColour(HDC hdc, Member member, COLORREF color) {
    DeviceContext drawing;
    if (!GetContextDrawing(hdc, &drawing)) {
        return CLR_INVALID;
    }
    const COLORREF old = drawing.*member;
    drawing.*member = color;
    UpdateContextDrawing(hdc, drawing);
    return old;
}

} // namespace

COLORREF SetDCPenColor(HDC hdc, COLORREF color) {
    return SwapColour(hdc, &DeviceContext::penColor, color);
}

COLORREF SetDCBrushColor(HDC hdc, COLORREF color) {
    return SwapColour(hdc, &DeviceContext::brushColor, color);
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    return SwapColour(hdc, &DeviceContext::textColor, color);
}

COLORREF GetTextColor(HDC hdc) {
    DeviceContext drawing;
    return GetContextDrawing(hdc, &drawing) ? drawing.textColor : CLR_INVALID;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* lpPoint) {
    DeviceContext drawing;
    if (!GetContextDrawing(hdc, &drawing)) {
        return FALSE;
    }
    if (lpPoint) {
        *lpPoint = drawing.position;
    }
    drawing.position = POINT{x, y};
    return UpdateContextDrawing(hdc, drawing) ? TRUE : FALSE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    DeviceContext drawing;
    if (!GetContextDrawing(hdc, &drawing)) {
        return FALSE;
    }
    // The start point is drawn and the end point left out (it is the next line's start): a
    // straight line fills its pixels, a slanted one is stroked.
    const POINT from = drawing.position;
    if (from.y == y && from.x != x) {
        const LONG last = x + (from.x < x ? -1 : 1);
        gryn::ui::detail::FillColor(hdc, RECT{std::min(from.x, last), y, std::max(from.x, last) + 1, y + 1},
                                    drawing.penColor);
    } else if (from.x == x && from.y != y) {
        const LONG last = y + (from.y < y ? -1 : 1);
        gryn::ui::detail::FillColor(hdc, RECT{x, std::min(from.y, last), x + 1, std::max(from.y, last) + 1},
                                    drawing.penColor);
    } else if (from.x != x || from.y != y) {
        gryn::ui::detail::DrawPolyline(hdc, {from, POINT{x, y}}, drawing.penColor);
    }
    drawing.position = POINT{x, y};
    return UpdateContextDrawing(hdc, drawing) ? TRUE : FALSE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext drawing;
    if (!GetContextDrawing(hdc, &drawing)) {
        return FALSE;
    }
    const RECT r{left, top, right, bottom};
    gryn::ui::detail::FillColor(hdc, r, drawing.brushColor);
    gryn::ui::detail::FrameColor(hdc, r, drawing.penColor);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt) {
    DeviceContext drawing;
    if (!apt || cpt < 2 || !GetContextDrawing(hdc, &drawing)) {
        return FALSE;
    }
    gryn::ui::detail::DrawPolygon(hdc, std::vector<POINT>(apt, apt + cpt), &drawing.brushColor,
                                  &drawing.penColor);
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* lprc) {
    DeviceContext drawing;
    if (!lprc || !GetContextDrawing(hdc, &drawing)) {
        return FALSE;
    }
    gryn::ui::detail::FrameColor(hdc, *lprc, GetSysColor(COLOR_BTNSHADOW));
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl) {
    DeviceContext drawing;
    if (!lpString || !psizl || !GetContextDrawing(hdc, &drawing)) {
        return FALSE;
    }
    // A context with a font of its own measures in it; others in the dialogs' font.
    if (drawing.font) {
        return gryn::ui::detail::ContextTextExtent(hdc, TextOf(lpString, c), psizl) ? TRUE : FALSE;
    }
    *psizl = SIZE{gryn::ui::detail::TextLineWidth(TextOf(lpString, c)), gryn::ui::detail::TextLineHeight()};
    return TRUE;
}

namespace {

// The longest start of the text that fits the width with "..." after it, and the "...".
std::u16string WithEllipsis(const std::u16string& text, LONG width) {
    if (gryn::ui::detail::TextLineWidth(text) <= width) {
        return text;
    }
    std::u16string cut = text;
    while (!cut.empty() && gryn::ui::detail::TextLineWidth(cut + u"...") > width) {
        cut.pop_back();
    }
    return cut + u"...";
}

} // namespace

int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, RECT* lprc, UINT format) {
    DeviceContext drawing;
    if (!lpchText || !lprc || !GetContextDrawing(hdc, &drawing)) {
        return 0;
    }
    const std::u16string whole = TextOf(lpchText, cchText);
    std::u16string text = (format & DT_NOPREFIX) ? whole : gryn::ui::detail::WithoutKeyMarks(whole);
    std::replace(text.begin(), text.end(), u'\t', u' ');
    const LONG height = gryn::ui::detail::TextLineHeight();
    if (format & DT_CALCRECT) {
        lprc->right = lprc->left + gryn::ui::detail::TextLineWidth(text);
        lprc->bottom = lprc->top + height;
        return height;
    }
    if (format & DT_END_ELLIPSIS) {
        text = WithEllipsis(text, lprc->right - lprc->left);
    }
    using gryn::ui::detail::TextAlign;
    const TextAlign align = (format & DT_CENTER)  ? TextAlign::Center
                            : (format & DT_RIGHT) ? TextAlign::Right
                                                  : TextAlign::Left;
    // A single line is centred down the rectangle with DT_VCENTER; other text starts at its top.
    const bool middle = (format & DT_VCENTER) && (format & DT_SINGLELINE);
    gryn::ui::detail::DrawTextLine(hdc, text, *lprc, drawing.textColor, align, middle);
    return height;
}
