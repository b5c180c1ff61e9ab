// The plain look of the system classes' controls: one painter a class (and a kind of button or
// static), the dialogs' background, and a placeholder frame for a control without a painter.
#include "paint_draw.h"
#include "window_state.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace gryn::ui::detail;

namespace {

constexpr DWORD SS_BLACKRECT = 0x4;
constexpr DWORD SS_GRAYRECT = 0x5;
constexpr DWORD SS_WHITERECT = 0x6;
constexpr DWORD SS_BLACKFRAME = 0x7;
constexpr DWORD SS_GRAYFRAME = 0x8;
constexpr DWORD SS_WHITEFRAME = 0x9;
constexpr DWORD SS_SIMPLE = 0xB;
constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
constexpr DWORD SS_ETCHEDHORZ = 0x10;
constexpr DWORD SS_ETCHEDVERT = 0x11;
constexpr DWORD SS_ETCHEDFRAME = 0x12;
constexpr DWORD SS_NOPREFIX = 0x80;
constexpr LONG kBoxSize = 13;

COLORREF TextColour(const PaintedWindow& w) {
    return GetSysColor(w.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
}

// The lines of a text: broken at its line ends and, with a width, between words so that each
// line fits (a word wider than the width stands on a line of its own).
std::vector<std::u16string> TextLines(std::u16string_view text, LONG width) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(u'\n', start);
        end = end == std::u16string_view::npos ? text.size() : end;
        std::u16string_view paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == u'\r') {
            paragraph.remove_suffix(1);
        }
        std::u16string line;
        std::size_t at = 0;
        while (width > 0 && at < paragraph.size()) {
            std::size_t next = paragraph.find(u' ', at);
            next = next == std::u16string_view::npos ? paragraph.size() : next;
            std::u16string longer = line.empty() ? std::u16string() : line + u' ';
            longer += paragraph.substr(at, next - at);
            if (!line.empty() && TextLineWidth(longer) > width) {
                lines.push_back(line);
                line = std::u16string(paragraph.substr(at, next - at));
            } else {
                line = longer;
            }
            at = next + 1;
        }
        lines.push_back(width > 0 ? line : std::u16string(paragraph));
        start = end + 1;
    }
    return lines;
}

// A frame with the window's text: what a control looks like before it has a look of its own.
void PaintPlaceholder(HDC hdc, const PaintedWindow& w) {
    FrameColor(hdc, w.client, GetSysColor(COLOR_BTNSHADOW));
    const RECT inside{w.client.left + 3, w.client.top + 1, w.client.right - 3, w.client.bottom - 1};
    DrawTextLine(hdc, w.text, inside, TextColour(w), TextAlign::Left, true);
}

// A push button: face, frame (a second, dark one for the default button), centred text.
void PaintPushButton(HDC hdc, const PaintedWindow& w, bool isDefault) {
    FillColor(hdc, w.client, GetSysColor(COLOR_BTNFACE));
    FrameColor(hdc, w.client, GetSysColor(isDefault ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW),
               isDefault ? 2 : 1);
    DrawTextLine(hdc, w.text, w.client, TextColour(w), TextAlign::Center, true);
}

// The square or round mark at the left, vertically centred; the text after it.
RECT MarkBox(const PaintedWindow& w) {
    const LONG top = w.client.top + (w.client.bottom - w.client.top - kBoxSize) / 2;
    return RECT{w.client.left, top, w.client.left + kBoxSize, top + kBoxSize};
}
RECT TextAfterMark(const PaintedWindow& w) {
    return RECT{w.client.left + kBoxSize + 4, w.client.top, w.client.right, w.client.bottom};
}

// A check box: a white box (the face colour when disabled) with a tick when checked, a grey
// square inside when indeterminate.
void PaintCheckBox(HDC hdc, const PaintedWindow& w) {
    FillColor(hdc, w.client, GetSysColor(COLOR_BTNFACE));
    const RECT box = MarkBox(w);
    FillColor(hdc, box, GetSysColor(w.enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    FrameColor(hdc, box, GetSysColor(COLOR_3DDKSHADOW));
    const COLORREF mark = TextColour(w);
    if (w.check == BST_CHECKED) {
        for (LONG dy = 0; dy < 2; ++dy) {
            DrawPolyline(hdc,
                         {{box.left + 3, box.top + 6 + dy},
                          {box.left + 5, box.top + 8 + dy},
                          {box.left + 10, box.top + 3 + dy}},
                         mark);
        }
    } else if (w.check == BST_INDETERMINATE) {
        FillColor(hdc, RECT{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3},
                  GetSysColor(COLOR_BTNSHADOW));
    }
    DrawTextLine(hdc, w.text, TextAfterMark(w), TextColour(w), TextAlign::Left, true);
}

// A radio button: a white circle with a dot when checked.
void PaintRadioButton(HDC hdc, const PaintedWindow& w) {
    FillColor(hdc, w.client, GetSysColor(COLOR_BTNFACE));
    const RECT box = MarkBox(w);
    DrawEllipse(hdc, box, GetSysColor(w.enabled ? COLOR_WINDOW : COLOR_BTNFACE),
                GetSysColor(COLOR_3DDKSHADOW));
    if (w.check == BST_CHECKED) {
        const COLORREF dot = TextColour(w);
        DrawEllipse(hdc, RECT{box.left + 4, box.top + 4, box.right - 4, box.bottom - 4}, dot, dot);
    }
    DrawTextLine(hdc, w.text, TextAfterMark(w), TextColour(w), TextAlign::Left, true);
}

// A group box: a frame from the middle of the text line down, the text on it at the left. The
// inside is left as it is (the dialog's background, the controls of the group).
void PaintGroupBox(HDC hdc, const PaintedWindow& w) {
    const LONG line = TextLineHeight();
    const RECT frame{w.client.left, w.client.top + line / 2, w.client.right, w.client.bottom};
    FrameColor(hdc, frame, GetSysColor(COLOR_BTNSHADOW));
    if (!w.text.empty()) {
        const LONG width = std::min(TextLineWidth(w.text) + 4, w.client.right - w.client.left - 8);
        const RECT label{w.client.left + 6, w.client.top, w.client.left + 6 + width, w.client.top + line};
        FillColor(hdc, label, GetSysColor(COLOR_BTNFACE));
        DrawTextLine(hdc, w.text, RECT{label.left + 2, label.top, label.right, label.bottom}, TextColour(w),
                     TextAlign::Left, false);
    }
}

void PaintButton(HDC hdc, const PaintedWindow& w) {
    switch (w.style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
        PaintPushButton(hdc, w, (w.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        return;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        PaintCheckBox(hdc, w);
        return;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        PaintRadioButton(hdc, w);
        return;
    case BS_GROUPBOX:
        PaintGroupBox(hdc, w);
        return;
    case BS_OWNERDRAW:
    default:
        PaintPlaceholder(hdc, w);
        return;
    }
}

// The information mark: a white "i" on a blue disc inside the window's border, drawn with
// rectangles so that it shows without the font. Grey when disabled.
void PaintInformationMark(HDC hdc, const PaintedWindow& w) {
    FillColor(hdc, w.client, GetSysColor(COLOR_BTNFACE));
    FrameColor(hdc, w.client, GetSysColor(COLOR_WINDOWFRAME));
    const LONG width = w.client.right - w.client.left;
    const LONG height = w.client.bottom - w.client.top;
    const LONG disc = std::min(width, height) - 4;
    if (disc < 6) {
        return;
    }
    const LONG left = w.client.left + (width - disc) / 2;
    const LONG top = w.client.top + (height - disc) / 2;
    const COLORREF blue = GetSysColor(w.enabled ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW);
    DrawEllipse(hdc, RECT{left, top, left + disc, top + disc}, blue, blue);
    const COLORREF white = GetSysColor(COLOR_HIGHLIGHTTEXT);
    const LONG stroke = std::max<LONG>(2, disc / 7);
    const LONG x = left + (disc - stroke) / 2;
    FillColor(hdc, RECT{x, top + disc * 3 / 16, x + stroke, top + disc * 3 / 16 + stroke}, white);
    FillColor(hdc, RECT{x, top + disc * 6 / 16, x + stroke, top + disc * 13 / 16}, white);
}

// A static control: text (left, centred, right), a filled rectangle or a frame; a picture gets
// the placeholder until pictures are drawn. A framed bitmap static that has no picture yet is the
// information icon that the pages put beside a disabled or locked control: it shows the
// information mark.
void PaintStatic(HDC hdc, const PaintedWindow& w) {
    const DWORD kind = w.style & SS_TYPEMASK;
    if (kind == SS_BITMAP && (w.style & WS_BORDER) && !w.picture) {
        PaintInformationMark(hdc, w);
        return;
    }
    switch (kind) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        FillColor(hdc, w.client,
                  GetSysColor(kind == SS_BLACKRECT  ? COLOR_3DDKSHADOW
                              : kind == SS_GRAYRECT ? COLOR_BTNSHADOW
                                                    : COLOR_WINDOW));
        return;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME:
        FrameColor(hdc, w.client,
                   GetSysColor(kind == SS_BLACKFRAME   ? COLOR_3DDKSHADOW
                               : kind == SS_WHITEFRAME ? COLOR_WINDOW
                                                       : COLOR_BTNSHADOW));
        return;
    default:
        break;
    }
    if (kind > SS_RIGHT && kind != SS_SIMPLE && kind != SS_LEFTNOWORDWRAP) {
        PaintPlaceholder(hdc, w);
        return;
    }
    FillColor(hdc, w.client, GetSysColor(COLOR_BTNFACE));
    const TextAlign align = kind == SS_CENTER  ? TextAlign::Center
                            : kind == SS_RIGHT ? TextAlign::Right
                                               : TextAlign::Left;
    const bool wrap = kind <= SS_RIGHT;
    const LONG height = TextLineHeight();
    LONG top = w.client.top;
    for (const std::u16string& line : TextLines(w.text, wrap ? w.client.right - w.client.left : 0)) {
        if (top >= w.client.bottom) {
            break;
        }
        DrawTextLine(hdc, line, RECT{w.client.left, top, w.client.right, w.client.bottom}, TextColour(w),
                     align, false);
        top += height;
    }
}
// A dialog's face is its background (WM_ERASEBKGND); nothing more to paint.
void PaintDialog(HDC, const PaintedWindow&) {}
// The controls that keep a state of their own (lines, positions, tabs, items) draw their whole
// look from it, after this.
void PaintFromControlState(HDC, const PaintedWindow&) {}

struct Painter {
    const char16_t* className;
    void (*paint)(HDC, const PaintedWindow&);
};
// The system classes with a look of their own; the others get the placeholder.
constexpr Painter kPainters[] = {{u"Button", &PaintButton},
                                 {u"Static", &PaintStatic},
                                 {u"#32770", &PaintDialog},
                                 {u"Edit", &PaintFromControlState},
                                 {u"ListBox", &PaintFromControlState},
                                 {u"ComboBox", &PaintFromControlState},
                                 {u"ScrollBar", &PaintFromControlState},
                                 {u"msctls_updown32", &PaintFromControlState},
                                 {u"msctls_trackbar32", &PaintFromControlState},
                                 {u"SysTabControl32", &PaintFromControlState},
                                 {u"SysTreeView32", &PaintFromControlState},
                                 {u"SysListView32", &PaintFromControlState}};

// The system classes whose windows are erased with the face colour.
constexpr const char16_t* kFaceClasses[] = {u"#32770", u"GrynHostWindow"};

bool SameClass(std::u16string_view a, std::u16string_view b) {
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

} // namespace

namespace gryn::ui::detail {

RECT DrawSunkenBox(HDC hdc, const RECT& rect, COLORREF fill) {
    FillColor(hdc, rect, fill);
    FrameColor(hdc, rect, GetSysColor(COLOR_BTNSHADOW));
    const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
    FillColor(hdc, RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.top + 2}, dark);
    FillColor(hdc, RECT{rect.left + 1, rect.top + 1, rect.left + 2, rect.bottom - 1}, dark);
    return RECT{rect.left + 2, rect.top + 2, rect.right - 1, rect.bottom - 1};
}

void DrawRaised(HDC hdc, const RECT& rect) {
    FillColor(hdc, rect, GetSysColor(COLOR_BTNFACE));
    FrameColor(hdc, rect, GetSysColor(COLOR_BTNSHADOW));
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    FillColor(hdc, RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.top + 2}, light);
    FillColor(hdc, RECT{rect.left + 1, rect.top + 1, rect.left + 2, rect.bottom - 1}, light);
}

void DrawArrowButton(HDC hdc, const RECT& rect, Arrow arrow, bool enabled) {
    DrawRaised(hdc, rect);
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    const COLORREF colour = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    // Rows (or columns) of 1, 3, 5... pixels from the tip, centred in the button.
    const bool across = arrow == Arrow::Up || arrow == Arrow::Down;
    const LONG size = std::clamp<LONG>(std::min(width, height) / 4, 1, 4);
    const LONG cx = rect.left + width / 2;
    const LONG cy = rect.top + height / 2;
    for (LONG i = 0; i < size; ++i) {
        if (across) {
            const LONG y = arrow == Arrow::Up ? cy - size / 2 + i : cy + (size - 1) / 2 - i;
            FillColor(hdc, RECT{cx - i, y, cx + i + 1, y + 1}, colour);
        } else {
            const LONG x = arrow == Arrow::Left ? cx - size / 2 + i : cx + (size - 1) / 2 - i;
            FillColor(hdc, RECT{x, cy - i, x + 1, cy + i + 1}, colour);
        }
    }
}

bool ClassBackground(std::u16string_view className, COLORREF* color) {
    for (const char16_t* name : kFaceClasses) {
        if (SameClass(className, name)) {
            *color = GetSysColor(COLOR_BTNFACE);
            return true;
        }
    }
    return false;
}

void PaintSystemControl(HWND hwnd, HDC hdc) {
    PaintedWindow painted;
    std::u16string className;
    {
        auto& state = State();
        std::lock_guard guard(state.lock);
        const Window* window = FindWindowLocked(state, hwnd);
        const WindowClass* windowClass =
            window ? FindClassLocked(state, window->className, window->instance) : nullptr;
        if (!windowClass || !windowClass->system) {
            return;
        }
        className = window->className;
        painted.style = window->style;
        // A static control with SS_NOPREFIX shows its "&" as they are.
        const bool prefixes = !(className == u"Static" && (window->style & SS_NOPREFIX));
        painted.text = prefixes ? gryn::ui::detail::WithoutKeyMarks(window->text) : window->text;
        painted.enabled = !(window->style & WS_DISABLED);
        painted.client =
            RECT{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    }
    // A button's check is the button's own: asked of it as its parent would.
    if (SameClass(className, u"Button")) {
        painted.check = static_cast<UINT>(SendMessageW(hwnd, BM_GETCHECK, 0, 0));
    }
    // So is a picture static's picture.
    const DWORD staticKind = painted.style & SS_TYPEMASK;
    if (SameClass(className, u"Static") && (staticKind == SS_BITMAP || staticKind == SS_ICON)) {
        painted.picture =
            SendMessageW(hwnd, STM_GETIMAGE, staticKind == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP, 0) != 0;
    }
    for (const Painter& painter : kPainters) {
        if (SameClass(className, painter.className)) {
            painter.paint(hdc, painted);
            return;
        }
    }
    PaintPlaceholder(hdc, painted);
}

LRESULT DefaultPaint(HWND hwnd) {
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    if (!hdc) {
        return 0;
    }
    PaintSystemControl(hwnd, hdc);
    EndPaint(hwnd, &paint);
    return 0;
}

LRESULT DefaultErase(HWND hwnd, HDC hdc) {
    std::u16string className;
    RECT client{};
    {
        auto& state = State();
        std::lock_guard guard(state.lock);
        const Window* window = FindWindowLocked(state, hwnd);
        if (!window) {
            return 0;
        }
        className = window->className;
        client = RECT{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    }
    COLORREF color = 0;
    if (!ClassBackground(className, &color)) {
        return 0;
    }
    FillColor(hdc, client, color);
    return 1;
}

} // namespace gryn::ui::detail
