// Drawing on device contexts: rectangles through the engine's erase, lines and ellipses as engine
// paths, text as engine strings of the dialogs' font; FillRect and the system colours.
#include "paint_draw.h"

#include "ui/wininput.h"

#include "gdi/host.h"
#include "gdi/objects.h"
#include "platform/winbase.h"

#include <algorithm>
#include <cmath>
#include <mutex>

using namespace gryn::ui::detail;

namespace {

constexpr char16_t kFace[] = u"DejaVu Sans";
// Serves both as the em size asked of the font and as the factor that scales its metrics, so
// ascent and descent match the glyphs drawn.
constexpr LONG kTextEm = 11;
// A MIX holds the foreground operation in its low byte and the background one in the next; both
// are plain copy, so the brush colour replaces what was there.
constexpr MIX kCopy = R2_COPYPEN | (R2_COPYPEN << 8);

// The context's picture locked for one drawing; empty when it can draw nowhere.
class Drawing {
  public:
    // Locks only when the clip has some area, so a non-null surface() tells callers both that the
    // context exists and that something can show.
    explicit Drawing(HDC hdc) {
        if (GetContextTarget(hdc, &target_) && target_.picture && target_.clip.left < target_.clip.right &&
            target_.clip.top < target_.clip.bottom) {
            surface_ = EngLockSurface(target_.picture);
        }
    }
    ~Drawing() {
        if (surface_) {
            EngUnlockSurface(surface_);
        }
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    SURFOBJ* surface() const { return surface_; }
    // A client rectangle in picture coordinates, cut to the clip (empty when outside it).
    RECTL Clipped(const RECT& r) const {
        // Shifts the rectangle by the origin, then intersects it with the clip. With origin (100,
        // 40) and clip {120, 0, 200, 50}, {10, 5, 50, 20} becomes {110, 45, 150, 60} and then
        // {120, 45, 150, 50}.
        RECTL out{std::max(r.left + target_.origin.x, target_.clip.left),
                  std::max(r.top + target_.origin.y, target_.clip.top),
                  std::min(r.right + target_.origin.x, target_.clip.right),
                  std::min(r.bottom + target_.origin.y, target_.clip.bottom)};
        // Any empty result becomes all zeros, even when just the height ran out, so callers need
        // only compare left with right.
        if (out.left >= out.right || out.top >= out.bottom) {
            out = RECTL{0, 0, 0, 0};
        }
        return out;
    }
    // Engine paths take fixed-point coordinates in sixteenths of a pixel. With origin 3, x = 2.5
    // gives 5.5 * 16 = 88; taking a double lets DrawEllipse pass half-pixel centres.
    FIX X(double x) const { return static_cast<FIX>(std::lround((x + target_.origin.x) * 16)); }
    FIX Y(double y) const { return static_cast<FIX>(std::lround((y + target_.origin.y) * 16)); }
    LONG OriginX() const { return target_.origin.x; }
    LONG OriginY() const { return target_.origin.y; }

  private:
    ContextTarget target_;
    SURFOBJ* surface_ = nullptr;
};

// Fills and (or) strokes the path within the clipped box.
void DrawPath(const Drawing& drawing, const RECTL& box, const gryn::gdi::PathBuilder& figures,
              const COLORREF* fill, const COLORREF* stroke) {
    // Testing the width is enough, because Clipped zeroes a box that is empty either way.
    if (box.left >= box.right) {
        return;
    }
    PATHOBJ* path = gryn::gdi::CreatePath(figures);
    CLIPOBJ* clip = gryn::gdi::CreateRectClip({box});
    // The fill comes before the stroke so that the outline stays visible on top of it.
    if (path && clip && fill) {
        BRUSHOBJ* brush = gryn::gdi::CreateSolidBrush(PixelOf(*fill));
        // Winding mode also fills the parts where an outline overlaps itself in the same
        // direction, which alternate mode would leave as holes.
        EngFillPath(drawing.surface(), path, clip, brush, nullptr, kCopy, FP_WINDINGMODE);
        gryn::gdi::DeleteBrush(brush);
    }
    if (path && clip && stroke) {
        BRUSHOBJ* brush = gryn::gdi::CreateSolidBrush(PixelOf(*stroke));
        auto line = gryn::gdi::LineAttrs::Cosmetic();
        EngStrokePath(drawing.surface(), path, clip, nullptr, brush, nullptr, line.get(), kCopy);
        gryn::gdi::DeleteBrush(brush);
    }
    if (clip) {
        gryn::gdi::DeleteClip(clip);
    }
    if (path) {
        gryn::gdi::DeletePath(path);
    }
}

// The dialogs' font, with its ascent and descent in pixels; null when the machine lacks the face.
FONTOBJ* DialogFont(LONG* ascent, LONG* descent) {
    // The caller owns the returned font and must delete it. On null the two outputs are left
    // unwritten, which is why callers start them at 0.
    gryn::gdi::FontDesc desc;
    desc.face = kFace;
    desc.emPixels = kTextEm;
    desc.dpi = 96;
    FONTOBJ* font = gryn::gdi::CreateFont(desc);
    const IFIMETRICS* metrics = font ? FONTOBJ_pifi(font) : nullptr;
    // The units per em are the divisor below, so zero or less is refused here along with missing
    // metrics.
    if (!metrics || metrics->fwdUnitsPerEm <= 0) {
        if (font) {
            gryn::gdi::DeleteFont(font);
        }
        return nullptr;
    }
    *ascent = (metrics->fwdWinAscender * kTextEm + metrics->fwdUnitsPerEm - 1) / metrics->fwdUnitsPerEm;
    *descent = (metrics->fwdWinDescender * kTextEm + metrics->fwdUnitsPerEm - 1) / metrics->fwdUnitsPerEm;
    // Both metrics were rounded up, by adding one less than the divisor, so no part of a pixel row
    // is lost. With 2048 units per em, an ascender of 1900 gives (20900 + 2047) / 2048 = 11 and a
    // descender of 480 gives (5280 + 2047) / 2048 = 3.
    return font;
}

// The width in pixels of the text in the font (the advances of its glyphs).
LONG TextWidth(FONTOBJ* font, std::u16string_view text) {
    gryn::gdi::StringDesc desc;
    desc.text = std::u16string(text);
    STROBJ* string = gryn::gdi::CreateString(font, desc);
    if (!string) {
        return 0;
    }
    // The difference of the two edges does not depend on where the string is placed, so no origin
    // needs setting.
    const LONG width = string->rclBkGround.right - string->rclBkGround.left;
    gryn::gdi::DeleteString(string);
    return width;
}

// The system colours: the look of the plain theme the window system draws.
struct SystemColour {
    int index;
    // Red is in the low byte: 0xD77800 is red 0x00, green 0x78, blue 0xD7, and PixelOf turns it
    // into the pixel 0x0078D7.
    COLORREF color;
};
// Each index here must stay below 32: GetSysColorBrush uses it directly as a subscript into its
// array of brushes, and FillRect accepts no higher one.
constexpr SystemColour kSystemColours[] = {
    {COLOR_MENU, 0xF0F0F0},          {COLOR_WINDOW, 0xFFFFFF},     {COLOR_WINDOWFRAME, 0x646464},
    {COLOR_MENUTEXT, 0x000000},      {COLOR_WINDOWTEXT, 0x000000}, {COLOR_HIGHLIGHT, 0xD77800},
    {COLOR_HIGHLIGHTTEXT, 0xFFFFFF}, {COLOR_BTNFACE, 0xF0F0F0},    {COLOR_BTNSHADOW, 0xA0A0A0},
    {COLOR_GRAYTEXT, 0x6D6D6D},      {COLOR_BTNTEXT, 0x000000},    {COLOR_BTNHIGHLIGHT, 0xFFFFFF},
    {COLOR_3DDKSHADOW, 0x696969},    {COLOR_3DLIGHT, 0xE3E3E3}};

const SystemColour* FindSystemColour(int index) {
    for (const SystemColour& c : kSystemColours) {
        if (c.index == index) {
            return &c;
        }
    }
    return nullptr;
}

} // namespace

namespace gryn::ui::detail {

// Draws only if string, clip and brush were all made, yet releases each on its own, so a partial
// failure leaks nothing. No opaque rectangle is passed, so the background shows between the
// glyphs. The surface and font stay the caller's.
void DrawStringInClip(SURFOBJ* surface, FONTOBJ* font, const gryn::gdi::StringDesc& desc, const RECTL& area,
                      COLORREF color) {
    STROBJ* string = gryn::gdi::CreateString(font, desc);
    CLIPOBJ* clip = gryn::gdi::CreateRectClip({area});
    BRUSHOBJ* brush = gryn::gdi::CreateSolidBrush(PixelOf(color));
    if (string && clip && brush) {
        EngTextOut(surface, string, font, clip, nullptr, nullptr, brush, nullptr, nullptr, kCopy);
    }
    if (brush) {
        gryn::gdi::DeleteBrush(brush);
    }
    if (clip) {
        gryn::gdi::DeleteClip(clip);
    }
    if (string) {
        gryn::gdi::DeleteString(string);
    }
}

void FillColor(HDC hdc, const RECT& rect, COLORREF color) {
    Drawing drawing(hdc);
    RECTL area = drawing.Clipped(rect);
    if (drawing.surface() && area.left < area.right) {
        EngEraseSurface(drawing.surface(), &area, PixelOf(color));
    }
}

void FrameColor(HDC hdc, const RECT& rect, COLORREF color, int thickness) {
    const LONG t = thickness;
    // Four strips, each limited to the rectangle in case the thickness exceeds its size. For {0,
    // 0, 10, 6} and thickness 1 the bottom strip covers y 5 to 6; with thickness 8 its top is
    // max(-2, 0) = 0, so it fills the rectangle and goes no further. The corners are painted
    // twice, which a solid colour hides.
    FillColor(hdc, RECT{rect.left, rect.top, rect.right, std::min(rect.top + t, rect.bottom)}, color);
    FillColor(hdc, RECT{rect.left, std::max(rect.bottom - t, rect.top), rect.right, rect.bottom}, color);
    FillColor(hdc, RECT{rect.left, rect.top, std::min(rect.left + t, rect.right), rect.bottom}, color);
    FillColor(hdc, RECT{std::max(rect.right - t, rect.left), rect.top, rect.right, rect.bottom}, color);
}

void DrawPolyline(HDC hdc, const std::vector<POINT>& points, COLORREF color) {
    Drawing drawing(hdc);
    if (!drawing.surface() || points.empty()) {
        return;
    }
    gryn::gdi::PathBuilder figures;
    figures.Move(drawing.X(points[0].x), drawing.Y(points[0].y));
    for (std::size_t i = 1; i < points.size(); ++i) {
        figures.Line(drawing.X(points[i].x), drawing.Y(points[i].y));
    }
    // A rectangle this large leaves the clip itself as the box, so the line is limited by the
    // context and not by its own extent.
    const RECTL everywhere = drawing.Clipped(RECT{-0x8000, -0x8000, 0x7FFF, 0x7FFF});
    DrawPath(drawing, everywhere, figures, nullptr, &color);
}

void DrawPolygon(HDC hdc, const std::vector<POINT>& points, const COLORREF* fill, const COLORREF* frame) {
    Drawing drawing(hdc);
    if (!drawing.surface() || points.size() < 2) {
        return;
    }
    gryn::gdi::PathBuilder figures;
    figures.Move(drawing.X(points[0].x), drawing.Y(points[0].y));
    for (std::size_t i = 1; i < points.size(); ++i) {
        figures.Line(drawing.X(points[i].x), drawing.Y(points[i].y));
    }
    // Closing adds the edge from the last point back to the first, so the frame goes all the way
    // round, unlike DrawPolyline's open line.
    figures.Close();
    const RECTL everywhere = drawing.Clipped(RECT{-0x8000, -0x8000, 0x7FFF, 0x7FFF});
    DrawPath(drawing, everywhere, figures, fill, frame);
}

void DrawEllipse(HDC hdc, const RECT& rect, COLORREF fill, COLORREF frame) {
    Drawing drawing(hdc);
    if (!drawing.surface() || rect.right - rect.left < 2 || rect.bottom - rect.top < 2) {
        return;
    }
    // Four quarter curves around the centre of the pixels the rectangle holds.
    const double cx = (rect.left + rect.right - 1) / 2.0;
    const double cy = (rect.top + rect.bottom - 1) / 2.0;
    const double rx = (rect.right - rect.left - 1) / 2.0;
    const double ry = (rect.bottom - rect.top - 1) / 2.0;
    // The usual control point distance, as a share of the radius, for a cubic Bezier that
    // approximates a quarter circle: 4/3 * (sqrt(2) - 1).
    const double k = 0.5523;
    gryn::gdi::PathBuilder figures;
    figures.Move(drawing.X(cx + rx), drawing.Y(cy))
        .Bezier(drawing.X(cx + rx), drawing.Y(cy + k * ry), drawing.X(cx + k * rx), drawing.Y(cy + ry),
                drawing.X(cx), drawing.Y(cy + ry))
        .Bezier(drawing.X(cx - k * rx), drawing.Y(cy + ry), drawing.X(cx - rx), drawing.Y(cy + k * ry),
                drawing.X(cx - rx), drawing.Y(cy))
        .Bezier(drawing.X(cx - rx), drawing.Y(cy - k * ry), drawing.X(cx - k * rx), drawing.Y(cy - ry),
                drawing.X(cx), drawing.Y(cy - ry))
        .Bezier(drawing.X(cx + k * rx), drawing.Y(cy - ry), drawing.X(cx + rx), drawing.Y(cy - k * ry),
                drawing.X(cx + rx), drawing.Y(cy))
        .Close();
    DrawPath(drawing, drawing.Clipped(rect), figures, &fill, &frame);
}

void DrawTextLine(HDC hdc, std::u16string_view text, const RECT& box, COLORREF color, TextAlign align,
                  bool middle) {
    Drawing drawing(hdc);
    const RECTL area = drawing.Clipped(box);
    if (!drawing.surface() || text.empty() || area.left >= area.right) {
        return;
    }
    LONG ascent = 0;
    LONG descent = 0;
    FONTOBJ* font = DialogFont(&ascent, &descent);
    if (!font) {
        return;
    }
    // Alignment uses the whole box and not the clipped area, so a partly covered line keeps its
    // text in place when only a piece is repainted.
    const LONG width = TextWidth(font, text);
    LONG x = box.left;
    if (align == TextAlign::Center) {
        // A box from 10 to 110 and a width of 40 give x = 10 + 60 / 2 = 40. Text wider than the
        // box gets a negative offset, so it is cut at both ends.
        x = box.left + (box.right - box.left - width) / 2;
    } else if (align == TextAlign::Right) {
        x = box.right - width;
    }
    const LONG top = middle ? box.top + (box.bottom - box.top - (ascent + descent)) / 2 : box.top;
    gryn::gdi::StringDesc desc;
    desc.text = std::u16string(text);
    // The origin is on the baseline, so the ascent is added to the top. In a box 25 high from y 0,
    // with ascent 11 and descent 3, a centred line has top (25 - 14) / 2 = 5 and baseline 16,
    // before the context's origin is added.
    desc.origin = POINTL{x + drawing.OriginX(), top + ascent + drawing.OriginY()};
    DrawStringInClip(drawing.surface(), font, desc, area, color);
    gryn::gdi::DeleteFont(font);
}

std::u16string WithoutKeyMarks(std::u16string_view text) {
    std::u16string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips the mark and takes the next character unexamined, so "&File" gives "File" and "A
        // && B" gives "A & B". A "&" at the very end has nothing to mark and is kept.
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}

LONG TextLineWidth(std::u16string_view text) {
    LONG ascent = 0;
    LONG descent = 0;
    // Empty text has no width, so no font is created for it.
    FONTOBJ* font = text.empty() ? nullptr : DialogFont(&ascent, &descent);
    if (!font) {
        return 0;
    }
    const LONG width = TextWidth(font, text);
    gryn::gdi::DeleteFont(font);
    return width;
}

LONG TextLineHeight() {
    LONG ascent = 0;
    LONG descent = 0;
    FONTOBJ* font = DialogFont(&ascent, &descent);
    if (!font) {
        // Without the face a line still gets a height, 13 pixels, so layouts built on it do not
        // collapse.
        return kTextEm + 2;
    }
    gryn::gdi::DeleteFont(font);
    return ascent + descent;
}

} // namespace gryn::ui::detail

int GetSystemMetrics(int nIndex) {
    constexpr int kScrollArrowWidth = 16;
    constexpr int kScreenWidth = 1024;
    constexpr int kScreenHeight = 768;
    switch (nIndex) {
    case SM_CXHSCROLL:
        return kScrollArrowWidth;
    case SM_CXSCREEN:
        return kScreenWidth;
    case SM_CYSCREEN:
        return kScreenHeight;
    default:
        // An index not handled above yields 0, with no error set.
        return 0;
    }
}

DWORD GetSysColor(int nIndex) {
    const SystemColour* c = FindSystemColour(nIndex);
    // An index missing from the table gives 0, which is also black, so callers cannot tell the two
    // apart from the result.
    return c ? c->color : 0;
}

HBRUSH GetSysColorBrush(int nIndex) {
    const SystemColour* c = FindSystemColour(nIndex);
    // This check also guards the array below: only indexes found in the table reach the subscript.
    if (!c) {
        return nullptr;
    }
    // Made once a colour; made again should a caller have deleted it.
    static std::mutex lock;
    static HBRUSH brushes[32] = {};
    std::lock_guard guard(lock);
    // A reference to the slot, so that a brush made below is kept for later calls. If creation
    // fails the slot holds null and the next call tries again.
    HBRUSH& brush = brushes[nIndex];
    if (!brush || GetObjectType(brush) != OBJ_BRUSH) {
        brush = CreateSolidBrush(c->color);
    }
    return brush;
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    ContextTarget target;
    // The target is fetched only to learn whether the context exists. One that exists but can draw
    // nowhere still passes, and the call returns 1 with nothing painted.
    if (!lprc || !GetContextTarget(hDC, &target)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A small number in place of a brush is a system colour index plus one.
    const auto value = reinterpret_cast<std::uintptr_t>(hbr);
    COLORREF color = 0;
    // Values 1 to 32 stand for indexes 0 to 31. COLOR_WINDOW + 1 is 6, which leads to index 5 and
    // white; an index without a table entry is refused.
    if (value >= 1 && value <= 32) {
        const SystemColour* c = FindSystemColour(static_cast<int>(value - 1));
        if (!c) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        color = c->color;
    } else {
        LOGBRUSH brush{};
        // GetObjectW returns the number of bytes it copied, so anything but the full structure
        // means the colour cannot be relied on.
        if (GetObjectW(hbr, sizeof brush, &brush) != sizeof brush) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        // The null brush paints nothing.
        if (brush.lbStyle == BS_NULL) {
            return 1;
        }
        color = brush.lbColor;
    }
    FillColor(hDC, *lprc, color);
    return 1;
}
