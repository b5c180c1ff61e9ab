// What the kinds' painters share: page device contexts, text measuring, framed owner-drawn
// buttons, filled frames, owner-drawn item sizes and the context help of a control.
#include "sheets/controls/control_drawing.h"

#include "contexts/environment_ui.h"
#include "contexts/field_access.h"
#include "sheets/controls/kind_dispatch.h"

#include <algorithm>
#include <string>

namespace gryn::ui {
namespace {

// Caption texts: at most 256 characters; "..." for a button without a label string.
constexpr std::size_t kCaptionChars = 257;
constexpr std::uint16_t kNoCaption = 0xFFFF;
constexpr const char16_t* kDefaultCaption = u"...";
// The letters whose mean width is the average character width.
constexpr const char16_t* kAlphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// This has to equal the length of kAlphabet, as it is passed as the text's length and its half is
// the divisor in TextExtent.
constexpr int kAlphabetLetters = 52;

// One ring of a 3D frame: its top and left edges in one colour, its bottom and right in another.
void DrawRing(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    // The setter returns the previous colour, which goes back at the end. The colour shows only
    // while the stock DC_PEN is selected into dc, and nothing here selects it.
    const COLORREF pen = SetDCPenColor(dc, topLeft);
    // Starting at bottom - 2 leaves the bottom left corner to the second colour. LineTo omits its
    // end point: for {0, 0, 10, 10} this covers column 0 from y 8 up to 1, then row 0 from x 0 to
    // 7.
    MoveToEx(dc, r.left, r.bottom - 2, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 2, r.top);
    SetDCPenColor(dc, bottomRight);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.right - 1, r.top);
    SetDCPenColor(dc, pen);
}

void Draw3DFrame(HDC dc, const RECT& r, bool pressed) {
    const RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (pressed) {
        // The dark colours move to the top and left here, so the button looks sunken; the raised
        // look below has them at the bottom and right.
        DrawRing(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE));
        DrawRing(dc, inner, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        return;
    }
    DrawRing(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    DrawRing(dc, inner, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW));
}

// The caption of the button being painted: the label string of the context, none or "...".
std::u16string Caption(SettingsContext* context) {
    const std::uint16_t id = ContextControlLabelStringId(context);
    if (id == kNoCaption) {
        return {};
    }
    if (id == 0) {
        return kDefaultCaption;
    }
    // The buffer is zeroed so that a load that writes nothing yields an empty caption.
    WCHAR text[kCaptionChars] = {};
    ResLoadString(context, id, text, kCaptionChars, 1);
    return text;
}

// "<" and ">" as a triangle as wide as the text rectangle and as high as it is wide.
void DrawArrowCaption(HDC dc, const RECT& box, bool right) {
    const LONG width = box.right - box.left;
    // Centres a square of side width vertically in the box. For ">" in {0, 0, 12, 16}, top is 2
    // and middle 8, giving the points (0, 2), (12, 8) and (0, 14).
    const LONG top = box.top + (box.bottom - box.top - width) / 2;
    const LONG middle = top + width / 2;
    POINT tip[3];
    if (right) {
        tip[0] = POINT{box.left, top};
        tip[1] = POINT{box.right, middle};
        tip[2] = POINT{box.left, top + width};
    } else {
        tip[0] = POINT{box.right, top};
        tip[1] = POINT{box.left, middle};
        tip[2] = POINT{box.right, top + width};
    }
    const COLORREF brush = SetDCBrushColor(dc, GetSysColor(COLOR_MENUTEXT));
    const COLORREF pen = SetDCPenColor(dc, GetTextColor(dc));
    Polygon(dc, tip, 3);
    SetDCPenColor(dc, pen);
    SetDCBrushColor(dc, brush);
}

// The caption centred in the rectangle by its measured height; embossed for a disabled window.
void DrawCaption(HDC dc, HWND window, const std::u16string& caption, const RECT& rect) {
    // DT_CALCRECT draws nothing and moves the bottom edge down to fit the wrapped lines, so the
    // rectangle starts with no height. Text 14 high in a rectangle from 0 to 30 then gets a box
    // from 8 to 22.
    RECT measured{rect.left, rect.top, rect.right, rect.top};
    DrawTextW(dc, caption.c_str(), -1, &measured, DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK | DT_CENTER);
    const LONG height = measured.bottom - measured.top;
    RECT box{rect.left, rect.top + (rect.bottom - rect.top - height) / 2, rect.right, 0};
    box.bottom = box.top + height;
    // Arrows leave before the disabled look is applied, so they are painted the same for an
    // enabled and a disabled window.
    if (caption == u"<" || caption == u">") {
        DrawArrowCaption(dc, box, caption == u">");
        return;
    }
    constexpr UINT kFormat = DT_EXPANDTABS | DT_WORDBREAK | DT_CENTER;
    const COLORREF text = GetTextColor(dc);
    // The white copy, one pixel down and to the right, must come first so that the grey text lies
    // over it and leaves only a light edge.
    if (!IsWindowEnabled(window)) {
        RECT shifted{box.left + 1, box.top + 1, box.right + 1, box.bottom + 1};
        SetTextColor(dc, 0xFFFFFF);
        DrawTextW(dc, caption.c_str(), -1, &shifted, kFormat);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    DrawTextW(dc, caption.c_str(), -1, &box, kFormat);
    SetTextColor(dc, text);
}

} // namespace

HDC GetPageDC(SettingsContext* context, HWND window) {
    const EnginePageState* state = ContextPageState(context);
    if (state && state->paintDc) {
        return state->paintDc;
    }
    // A window's context draws on its client area only.
    return window ? GetDC(window) : nullptr;
}

// Whether to release is decided from the state at this moment, not from dc itself. The painting
// context must therefore not be set or cleared between GetPageDC and this call.
void ReleasePageDC(SettingsContext* context, HWND window, HDC dc) {
    const EnginePageState* state = ContextPageState(context);
    if ((state && state->paintDc) || !dc) {
        return;
    }
    ReleaseDC(window, dc);
}

int TextExtent(HDC dc, LPCWSTR text, SIZE* size) {
    if (!size) {
        return 0;
    }
    *size = SIZE{};
    if (text) {
        return GetTextExtentPoint32W(dc, text, -1, size) ? 1 : 0;
    }
    // Dividing by 26 gives twice the mean width, and adding 1 before halving rounds to the nearest
    // pixel: a total of 400 gives 15, then 8.
    SIZE letters{};
    if (!GetTextExtentPoint32W(dc, kAlphabet, kAlphabetLetters, &letters)) {
        return 0;
    }
    *size = SIZE{(letters.cx / (kAlphabetLetters / 2) + 1) / 2, letters.cy};
    return 1;
}

void FillFrameRect(HDC dc, const RECT* rect, COLORREF colour) {
    if (!rect) {
        return;
    }
    // Rectangle fills with the brush and outlines with the pen, so both take the colour. The right
    // and bottom coordinates lie just outside the painted area.
    const COLORREF brush = SetDCBrushColor(dc, colour);
    const COLORREF pen = SetDCPenColor(dc, colour);
    Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
    SetDCPenColor(dc, pen);
    SetDCBrushColor(dc, brush);
}

int DrawControlFrame(SettingsContext* context, PageRecord*, ControlRecord*, HWND window, HDC dc, RECT* rect,
                     std::uint32_t style, int pressed, int focused) {
    // Reading the text colour serves as a probe: it fails with CLR_INVALID on a bad device
    // context, before anything is painted.
    if (!rect || GetTextColor(dc) == CLR_INVALID) {
        return 0;
    }
    // The face, outlined with the pen in force.
    const COLORREF brush = SetDCBrushColor(dc, GetSysColor(COLOR_BTNFACE));
    Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
    SetDCBrushColor(dc, brush);
    // From here on the caller's rectangle itself is changed. A focused {0, 0, 80, 24} becomes {1,
    // 1, 79, 23}, which keeps the outline visible around the frame; kFrameArrows then makes it {5,
    // 3, 75, 21}.
    if (focused) {
        *rect = RECT{rect->left + 1, rect->top + 1, rect->right - 1, rect->bottom - 1};
    }
    // The low four bits are compared as one number, so 6 selects neither frame. The 3D frame
    // leaves the rectangle as it is.
    if ((style & 0xF) == kFrame3D) {
        Draw3DFrame(dc, *rect, pressed != 0);
    } else if ((style & 0xF) == kFrameArrows) {
        *rect = RECT{rect->left + 4, rect->top + 2, rect->right - 4, rect->bottom - 2};
    }
    int width = 0;
    if (window) {
        const std::u16string caption = Caption(context);
        SIZE size{};
        if (!caption.empty() && GetTextExtentPoint32W(dc, caption.c_str(), -1, &size)) {
            width = size.cx;
        }
        DrawCaption(dc, window, caption, *rect);
    }
    if (focused) {
        // DrawFocusRect inverts pixels, so a second call on the same rectangle would remove the
        // frame. It comes last, over the finished face and caption.
        const RECT focus{rect->left + 2, rect->top + 2, rect->right - 2, rect->bottom - 2};
        DrawFocusRect(dc, &focus);
    }
    return width;
}

const OwnerDrawItemSize* FindOwnerDrawItemSize(std::uint16_t controlId) {
    // A row with control 0 ends the table, so id 0 is never found. A null table gives null as
    // well.
    for (const OwnerDrawItemSize* row = GetOwnerDrawItemSizes(); row && row->control != 0; ++row) {
        if (row->control == controlId) {
            return row;
        }
    }
    return nullptr;
}

void ShowControlHelp(SettingsContext* context, HWND pageWindow, HWND controlWindow, UINT message) {
    PageRecord* page = FindItemByWindow(context, pageWindow);
    ControlRecord* control = page ? FindControlByWindow(context, page, controlWindow) : nullptr;
    if (!control || (control->state & kVisibilityBits) != 0) {
        return;
    }
    LPCWSTR file = GetHelpFilePath(context);
    if (!file) {
        return;
    }
    // The cast to 16 bits comes first so that a negative id is not sign-extended: -1 is passed as
    // 0xFFFF. WinHelp reads pairs up to the zero pair.
    const DWORD pairs[4] = {static_cast<DWORD>(static_cast<std::uint16_t>(control->controlId)),
                            control->helpId, 0, 0};
    const auto data = reinterpret_cast<ULONG_PTR>(pairs);
    if (message == WM_HELP) {
        WinHelpW(controlWindow, file, HELP_WM_HELP, data);
        return;
    }
    WinHelpW(control->kind == kKindGroupBox ? pageWindow : controlWindow, file, HELP_CONTEXTMENU, data);
}

} // namespace gryn::ui
