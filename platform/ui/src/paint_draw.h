// What the window system draws with on a device context: filled and framed rectangles, lines,
// ellipses and a line of text in the dialogs' font, over the graphics-engine stand-in's bitmaps;
// and the painters of the system classes' controls.
#pragma once

#include "gdi/gdi.h"
#include "gdi/host.h"
#include "ui/winpaint.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gryn::ui::detail {

// 0x00BBGGRR as a picture's pixel (blue in the low byte), and back.
inline ULONG PixelOf(COLORREF color) {
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// Draws the string (its text and origin in picture coordinates) in the font and colour onto the
// picture, cut to the rectangle.
void DrawStringInClip(SURFOBJ* surface, FONTOBJ* font, const gryn::gdi::StringDesc& desc, const RECTL& area,
                      COLORREF color);

struct DeviceContext;

// Where a device context draws: the picture of its top-level window, the origin of its client
// area in it and the part of it that it may draw on (picture coordinates).
struct ContextTarget {
    HSURF picture = nullptr;
    POINT origin{};
    RECT clip{};
};
// False for a context that does not exist.
bool GetContextTarget(HDC hdc, ContextTarget* target);

// Each draws in client coordinates, within the context's clip (right and bottom exclusive);
// nothing for an unknown context or one that can draw nowhere.
void FillColor(HDC hdc, const RECT& rect, COLORREF color);
// The rectangle's edge, `thickness` pixels inwards.
void FrameColor(HDC hdc, const RECT& rect, COLORREF color, int thickness = 1);
// A one-pixel line through the points, the last one drawn too.
void DrawPolyline(HDC hdc, const std::vector<POINT>& points, COLORREF color);
// The polygon through the points, filled and then framed (a null colour: not done).
void DrawPolygon(HDC hdc, const std::vector<POINT>& points, const COLORREF* fill, const COLORREF* frame);
// The ellipse inside the rectangle, filled and then framed.
void DrawEllipse(HDC hdc, const RECT& rect, COLORREF fill, COLORREF frame);
enum class TextAlign { Left, Center, Right };
// One line of text in the dialogs' font (DejaVu Sans, 11 pixels), within the box: aligned across
// as asked, centred down the box when `middle`, else at its top; cut to the box. Nothing when the
// machine's Fonts folder lacks the face.
void DrawTextLine(HDC hdc, std::u16string_view text, const RECT& box, COLORREF color, TextAlign align,
                  bool middle);
// The height of a line of the dialogs' font in pixels, and the width of a text in it (0 without
// the face).
LONG TextLineHeight();
LONG TextLineWidth(std::u16string_view text);
// The text as shown: "&" marks the next character as its key and is not shown ("&&" shows one).
std::u16string WithoutKeyMarks(std::u16string_view text);

// The pieces the controls' looks share. A sunken box (edit, list, tree): filled, with a shadow
// frame and a dark line inside along its top and left; answers the inside left for its content.
RECT DrawSunkenBox(HDC hdc, const RECT& rect, COLORREF fill);
// A raised face: filled with the face colour, a light edge at the top and left and a shadow at
// the bottom and right.
void DrawRaised(HDC hdc, const RECT& rect);
enum class Arrow { Up, Down, Left, Right };
// A raised button with a small solid triangle pointing the way asked (grey when disabled).
void DrawArrowButton(HDC hdc, const RECT& rect, Arrow arrow, bool enabled);

// The dialogs' font as a font object of the process (WM_GETFONT's answer; not to be deleted).
HGDIOBJ DialogFontObject();
// A white bitmap object of the size (1 to 16384 each side; null otherwise, or without memory),
// and the picture of a bitmap object (null for anything else).
HGDIOBJ MakeBitmapObject(int cx, int cy);
HSURF BitmapPicture(HGDIOBJ bitmap);
// The size of the text in the context's selected font (upright); false for an unknown context.
bool ContextTextExtent(HDC hdc, std::u16string_view text, SIZE* size);

// The drawing state of a device context (pen, brush, text colour, position); false for a
// context that does not exist. UpdateContextDrawing writes it back.
bool GetContextDrawing(HDC hdc, DeviceContext* drawing);
bool UpdateContextDrawing(HDC hdc, const DeviceContext& drawing);

// What a control's painter needs to know of its window.
struct PaintedWindow {
    DWORD style = 0;
    std::u16string text;
    UINT check = 0;
    bool picture = false; // a picture static holds its picture
    bool enabled = true;
    RECT client{};
};
// The default handling of WM_PAINT (BeginPaint, the system control's painter, EndPaint) and of
// WM_ERASEBKGND (the class's background over the update region: answers 1, or 0 for a class
// without one).
LRESULT DefaultPaint(HWND hwnd);
LRESULT DefaultErase(HWND hwnd, HDC hdc);
// Paints the window of a system class in its own look (a placeholder frame for a class with no
// painter yet). Called by the default handling of WM_PAINT between BeginPaint and EndPaint.
void PaintSystemControl(HWND hwnd, HDC hdc);
// The class's default background colour for WM_ERASEBKGND; false for a class that erases nothing.
bool ClassBackground(std::u16string_view className, COLORREF* color);

// A context's picture locked for one drawing or reading, with its place (origin and clip); it
// locks nothing when the context draws nowhere.
class Locked {
  public:
    explicit Locked(HDC hdc) {
        if (GetContextTarget(hdc, &target_) && target_.picture) {
            surface_ = EngLockSurface(target_.picture);
        }
    }
    ~Locked() {
        if (surface_) {
            EngUnlockSurface(surface_);
        }
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    bool ok() const { return surface_ != nullptr; }
    SURFOBJ* surface() const { return surface_; }
    const ContextTarget& target() const { return target_; }
    bool CanDraw() const {
        return surface_ && target_.clip.left < target_.clip.right && target_.clip.top < target_.clip.bottom;
    }
    RECTL Clip() const {
        return RECTL{target_.clip.left, target_.clip.top, target_.clip.right, target_.clip.bottom};
    }
    // Picture coordinates.
    ULONG* Pixel(LONG x, LONG y) const {
        return reinterpret_cast<ULONG*>(static_cast<BYTE*>(surface_->pvScan0) +
                                        static_cast<std::ptrdiff_t>(y) * surface_->lDelta) +
               x;
    }
    bool Inside(LONG x, LONG y) const {
        return surface_ && x >= 0 && y >= 0 && x < surface_->sizlBitmap.cx && y < surface_->sizlBitmap.cy;
    }
    // Client point -> picture point; whether it lies inside the clip and the picture.
    bool Holds(LONG x, LONG y) const {
        const LONG px = x + target_.origin.x;
        const LONG py = y + target_.origin.y;
        return px >= target_.clip.left && px < target_.clip.right && py >= target_.clip.top &&
               py < target_.clip.bottom && Inside(px, py);
    }
    // Client point -> picture point; whether it lies inside the picture (clip or not).
    bool InPicture(LONG x, LONG y) const { return Inside(x + target_.origin.x, y + target_.origin.y); }
    // The pixel at a client point.
    ULONG& At(LONG x, LONG y) const { return *Pixel(x + target_.origin.x, y + target_.origin.y); }

  private:
    ContextTarget target_;
    SURFOBJ* surface_ = nullptr;
};

} // namespace gryn::ui::detail
