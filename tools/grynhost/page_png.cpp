// Draws a page's display list into a PNG (page_png.h). Each drawing is made a coverage mask
// through cairo (aliased, pixel centres at whole device coordinates, as the engine draws), which
// is then written pixel by pixel with the brush, the colour state and the raster operation, within
// the clip.
#include "page_png.h"

#include "decode_records.h"
#include "page_canvas.h"
#include "page_faces.h"
#include "page_png_file.h"
#include "text_decode.h"

#include "gdi/coverage.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <numbers>

namespace host {

namespace {

std::uint32_t Le32(const std::uint8_t* b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}
std::uint32_t Le16(const std::uint8_t* b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8;
}
std::int32_t S32(const std::uint8_t* b) {
    return static_cast<std::int32_t>(Le32(b));
}

// The colour record carries its colours with red in the first byte (the driver exchanges red and
// blue of the engine's 0x00RRGGBB before writing them); images, palettes and 24-bit brush patterns
// keep the engine's byte order, blue first.
std::uint32_t RgbFirst(const std::uint8_t* b) {
    return static_cast<std::uint32_t>(b[0]) << 16 | static_cast<std::uint32_t>(b[1]) << 8 | b[2];
}
std::uint32_t BlueFirst(const std::uint8_t* b) {
    return static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[1]) << 8 | b[0];
}

// The largest area a drawing is made in (pixels a side): the largest page's.
constexpr std::int32_t kLargestSide = PageLimits{}.side;

struct Rect {
    std::int32_t left, top, right, bottom; // right and bottom exclusive
    bool Empty() const { return left >= right || top >= bottom; }
};

// A value of wide arithmetic on record fields, brought into the range of a coordinate (pages lie
// far inside it, so a clamped edge only moves outside the page).
std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// The rectangle of edges taken in 64 bits, each clamped into a coordinate.
Rect ClampedRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    return {Clamp32(left), Clamp32(top), Clamp32(right), Clamp32(bottom)};
}

Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

using gryn::gdi::Coverage;

// The coverage mask of an area of the page.
gryn::gdi::CoverageArea AreaOf(const Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// A path of a path record: its subpaths added to cairo, 28.4 points half a pixel on.
struct PathData {
    const std::uint8_t* record = nullptr;
    std::size_t size = 0;
    bool closed = false;
    Rect bounds{};
};

double C(std::int32_t v) {
    return v / 16.0 + 0.5;
}

// Adds the record's subpaths to cairo; false when the record is cut short.
bool AddPath(cairo_t* cr, const PathData& path) {
    const std::uint8_t* r = path.record;
    for (std::size_t at = 28; at + 12 <= path.size;) {
        const std::uint32_t segments = Le32(r + at);
        if (segments == 0 && Le32(r + at + 4) == 0 && Le32(r + at + 8) == 0 && at + 12 >= path.size - 3) {
            break; // the zero padding at the record's end
        }
        cairo_move_to(cr, C(S32(r + at + 4)), C(S32(r + at + 8)));
        at += 12;
        for (std::uint32_t i = 0; i < segments; ++i) {
            if (at + 4 > path.size) {
                return false;
            }
            const std::uint32_t type = Le32(r + at);
            if (type == 0 && at + 12 <= path.size) {
                cairo_line_to(cr, C(S32(r + at + 4)), C(S32(r + at + 8)));
                at += 12;
            } else if (type == 1 && at + 28 <= path.size) {
                cairo_curve_to(cr, C(S32(r + at + 4)), C(S32(r + at + 8)), C(S32(r + at + 12)),
                               C(S32(r + at + 16)), C(S32(r + at + 20)), C(S32(r + at + 24)));
                at += 28;
            } else {
                return false;
            }
        }
        if (path.closed) {
            cairo_close_path(cr);
        }
    }
    return true;
}

// The font of the last font record: what device characters are drawn in.
struct TextFontState {
    bool known = false;
    std::string name;
    std::uint32_t flags = 0;
    std::int32_t escapement = 0; // degrees, counter-clockwise
    std::int32_t width = 0;      // em pixels
    std::int32_t height = 0;
};

class Painter {
  public:
    Painter(std::int32_t width, std::int32_t height)
        : width_(width), height_(height), canvas_(width, height) {}

    bool Record(const std::uint8_t* r, std::size_t size, std::string* error);
    bool Write(const std::string& png, std::string* error) const { return WritePagePng(png, canvas_, error); }

  private:
    enum class ClipKind { None, Mask };
    struct Brush {
        int bits = 0; // 0 solid, 1 or 24: a pattern
        std::uint32_t edge = 0;
        std::vector<std::uint8_t> data;
    };

    Rect Page() const { return {0, 0, width_, height_}; }
    std::uint32_t& Pixel(std::int32_t x, std::int32_t y) { return *canvas_.Span(y, x, x + 1); }
    // The clip's mask of row y from the clip area's left edge; null when the row lies outside the
    // clip area (all of it clipped). Only with a clip.
    const std::uint8_t* ClipRow(std::int32_t y) const {
        if (y < clipArea_.top || y >= clipArea_.bottom) {
            return nullptr;
        }
        return clip_.data() + static_cast<std::size_t>(y - clipArea_.top) *
                                  static_cast<std::size_t>(clipArea_.right - clipArea_.left);
    }
    // Whether the clip keeps a drawing off the pixel of the row's clip mask (ClipRow).
    bool ClippedIn(const std::uint8_t* clipRow, std::int32_t x) const {
        return clipOn_ &&
               (!clipRow || x < clipArea_.left || x >= clipArea_.right || !clipRow[x - clipArea_.left]);
    }
    bool Clipped(std::int32_t x, std::int32_t y) const { return clipOn_ && ClippedIn(ClipRow(y), x); }
    // The colour of the source at a page pixel through the raster operation, onto the page, with
    // the drawing's colour as both pattern and source.
    void Put(std::int32_t x, std::int32_t y, std::uint32_t source) { Put(x, y, source, source); }
    // The pattern's and the source's colours at a page pixel through the raster operation, onto
    // the page: bit (P << 2 | S << 1 | D) of the code is the result, bit by bit of the colours.
    void Put(std::int32_t x, std::int32_t y, std::uint32_t pattern, std::uint32_t source) {
        Mix(Pixel(x, y), pattern, source);
    }
    // The pattern's and the source's colours through the raster operation onto the pixel d.
    void Mix(std::uint32_t& d, std::uint32_t pattern, std::uint32_t source) const {
        if (rop_ == 0xCC) {
            d = source;
            return;
        }
        if (rop_ == 0xF0) {
            d = pattern;
            return;
        }
        std::uint32_t result = 0;
        for (int i = 0; i < 8; ++i) {
            if ((rop_ >> i) & 1) {
                result |= ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) & ((i & 1) ? d : ~d);
            }
        }
        d = result & 0xFFFFFF;
    }
    // The brush's colour at a page pixel; false where a two-colour pattern leaves the page (its
    // background bits when the background is transparent).
    bool BrushColor(std::int32_t x, std::int32_t y, std::uint32_t* color) const {
        if (brush_.bits == 0 || brush_.edge == 0) {
            *color = first_;
            return true;
        }
        const std::uint32_t e = brush_.edge;
        const std::uint32_t px =
            static_cast<std::uint32_t>(((x % static_cast<std::int32_t>(e)) + static_cast<std::int32_t>(e)) %
                                       static_cast<std::int32_t>(e));
        const std::uint32_t py =
            static_cast<std::uint32_t>(((y % static_cast<std::int32_t>(e)) + static_cast<std::int32_t>(e)) %
                                       static_cast<std::int32_t>(e));
        if (brush_.bits == 24) {
            const std::size_t at = (static_cast<std::size_t>(py) * e + px) * 3;
            if (at + 3 > brush_.data.size()) {
                *color = first_;
                return true;
            }
            *color = BlueFirst(brush_.data.data() + at);
            return true;
        }
        const std::size_t at = static_cast<std::size_t>(py) * (e / 8) + px / 8;
        const bool bit = at < brush_.data.size() && ((brush_.data[at] >> (7 - px % 8)) & 1);
        if (bit) {
            *color = first_;
            return true;
        }
        if (!haveSecond_) {
            return false;
        }
        *color = second_;
        return true;
    }
    // Writes the covered pixels: with the brush, or with one colour. Row by row, a copy of one
    // colour directly (what most drawings are).
    void Compose(Coverage& coverage, bool withBrush, std::uint32_t color) {
        coverage.Finish();
        const gryn::gdi::CoverageArea& a = coverage.area();
        const bool oneColor = !withBrush || brush_.bits == 0 || brush_.edge == 0;
        const bool copy = rop_ == 0xCC || rop_ == 0xF0;
        for (std::int32_t y = a.top; y < a.bottom; ++y) {
            const unsigned char* mask = coverage.Row(y);
            if (!mask) {
                return;
            }
            // The page's pixels from the first to the last covered one of the row (most of a
            // drawing's area may be uncovered, and the page holds only what is drawn).
            std::int32_t first = a.left;
            std::int32_t last = a.right;
            while (first < last && !Coverage::IsCovered(mask[first - a.left])) {
                ++first;
            }
            while (last > first && !Coverage::IsCovered(mask[last - 1 - a.left])) {
                --last;
            }
            if (first == last) {
                continue;
            }
            const std::uint8_t* clip = clipOn_ ? ClipRow(y) : nullptr;
            if (clipOn_ && !clip) {
                continue;
            }
            std::uint32_t* row = canvas_.Span(y, first, last);
            for (std::int32_t x = first; x < last; ++x) {
                if (!Coverage::IsCovered(mask[x - a.left]) || ClippedIn(clip, x)) {
                    continue;
                }
                std::uint32_t c = color;
                if (!oneColor && !BrushColor(x, y, &c)) {
                    continue;
                }
                if (copy) {
                    row[x - first] = c;
                } else {
                    Mix(row[x - first], c, c);
                }
            }
        }
    }
    void SetStroke(cairo_t* cr) const;
    bool Path(const std::uint8_t* r, std::size_t size, std::string* error);
    bool Image(const std::uint8_t* r, std::size_t size, std::string* error);
    bool Text(const std::uint8_t* r, std::size_t size, std::string* error);
    void Character(std::int64_t x, std::int64_t y, std::uint16_t code);
    void Outline(const std::uint8_t* r, std::size_t size);
    void Bitmap(const GlyphBitmap& glyph, std::int64_t left, std::int64_t top);
    void SetClipMask(Coverage* coverage, const std::vector<Rect>& rects);

    std::int32_t width_;
    std::int32_t height_;
    PageCanvas canvas_;
    bool clipOn_ = false;            // a clip keeps drawings inside clip_
    Rect clipArea_{};                // the area of the page the clip's mask covers; clipped outside
    std::vector<std::uint8_t> clip_; // 1 for each pixel of clipArea_ drawn on
    std::vector<Rect> spans_;        // the spans of a span list being read
    std::uint32_t first_ = 0;
    std::uint32_t second_ = 0xFFFFFF;
    std::uint32_t third_ = 0;
    bool haveSecond_ = false;
    bool haveThird_ = false;
    std::uint8_t rop_ = 0xCC;
    Brush brush_;
    std::uint32_t lineWidth_ = 1;
    std::uint32_t dashScale_ = 1;
    std::uint32_t dashMask_ = 0xFFFFFFFF;
    std::uint32_t dashOffset_ = 0;
    std::uint8_t cap_ = 0;
    std::uint8_t join_ = 0;
    double miter_ = 10.0;
    TextFontState font_;
    DeviceFaces faces_;
    GlyphCacheModel glyphs_;
};

// The clip as a mask of the area it can leave drawn: the rectangles, or a coverage mask.
void Painter::SetClipMask(Coverage* coverage, const std::vector<Rect>& rects) {
    // The area: the rectangles' and the mask's on the page, together.
    Rect area{0, 0, 0, 0};
    const auto Join = [&area](const Rect& r) {
        if (r.Empty()) {
            return;
        }
        area = area.Empty() ? r
                            : Rect{std::min(area.left, r.left), std::min(area.top, r.top),
                                   std::max(area.right, r.right), std::max(area.bottom, r.bottom)};
    };
    if (coverage) {
        coverage->Finish();
        const gryn::gdi::CoverageArea& a = coverage->area();
        Join(Intersect({a.left, a.top, a.right, a.bottom}, Page()));
    }
    for (const Rect& rect : rects) {
        Join(Intersect(rect, Page()));
    }
    clipOn_ = true;
    clipArea_ = area;
    const auto areaWidth = static_cast<std::size_t>(area.right - area.left);
    clip_.assign(areaWidth * static_cast<std::size_t>(area.bottom - area.top), 0);
    if (coverage) {
        const gryn::gdi::CoverageArea& a = coverage->area();
        const Rect on = Intersect({a.left, a.top, a.right, a.bottom}, Page());
        for (std::int32_t y = on.top; y < on.bottom; ++y) {
            const unsigned char* mask = coverage->Row(y);
            if (!mask) {
                break;
            }
            std::uint8_t* row = clip_.data() + static_cast<std::size_t>(y - area.top) * areaWidth;
            for (std::int32_t x = on.left; x < on.right; ++x) {
                row[x - area.left] = Coverage::IsCovered(mask[x - a.left]) ? 1 : 0;
            }
        }
    }
    for (const Rect& rect : rects) {
        const Rect r = Intersect(rect, Page());
        for (std::int32_t y = r.top; y < r.bottom && !r.Empty(); ++y) {
            std::fill_n(clip_.begin() +
                            static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y - area.top) * areaWidth) +
                            (r.left - area.left),
                        r.right - r.left, 1);
        }
    }
}

void Painter::SetStroke(cairo_t* cr) const {
    if (lineWidth_ <= 1) {
        // One-pixel lines are drawn as the engine draws cosmetic lines.
        cairo_set_line_width(cr, 1.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    } else {
        cairo_set_line_width(cr, lineWidth_);
        cairo_set_line_cap(cr, cap_ == 1   ? CAIRO_LINE_CAP_BUTT
                               : cap_ == 2 ? CAIRO_LINE_CAP_SQUARE
                                           : CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, join_ == 1   ? CAIRO_LINE_JOIN_BEVEL
                                : join_ == 2 ? CAIRO_LINE_JOIN_MITER
                                             : CAIRO_LINE_JOIN_ROUND);
    }
    cairo_set_miter_limit(cr, std::max(miter_, 1.0));
    if (dashMask_ != 0xFFFFFFFF) {
        // The mask's runs of 1 bits (dashes) and 0 bits (gaps) from bit 31, each bit dashScale_
        // pixels; a mask starting with a gap starts with an empty dash.
        std::vector<double> dashes;
        bool on = true;
        double run = 0;
        for (int bit = 31; bit >= 0; --bit) {
            const bool b = ((dashMask_ >> bit) & 1) != 0;
            if (b != on) {
                dashes.push_back(run);
                run = 0;
                on = b;
            }
            run += dashScale_;
        }
        dashes.push_back(run);
        if (dashes.size() % 2) {
            dashes.push_back(0);
        }
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()),
                       static_cast<double>(dashOffset_) * dashScale_);
    }
}

bool Painter::Path(const std::uint8_t* r, std::size_t size, std::string* error) {
    if (size < 28) {
        *error = "path record cut short";
        return false;
    }
    PathData path{r, size, (r[2] & 0x08) != 0, {}};
    const int mode = r[2] & 0x07;
    // The bounds are whole pixels; the reach of the pen and the curves' rounding around them
    // (a pen reaches at most 65535 x 32767 pixels: the width's and the miter limit's ranges).
    const auto reach = static_cast<std::int64_t>(lineWidth_ * std::clamp(miter_, 2.0, 32767.0)) + 4;
    const Rect bounds =
        ClampedRect(std::int64_t{S32(r + 8)} - reach, std::int64_t{S32(r + 12)} - reach,
                    std::int64_t{S32(r + 16)} + reach + 1, std::int64_t{S32(r + 20)} + reach + 1);
    if (mode == 5) {
        const Rect area = Intersect(bounds, Page());
        if (area.Empty()) {
            SetClipMask(nullptr, {});
            return true;
        }
        Coverage coverage(AreaOf(area));
        // The record does not say the clip's fill rule: the winding rule.
        if (!AddPath(coverage.cr(), path)) {
            *error = "path record cut short";
            return false;
        }
        cairo_set_fill_rule(coverage.cr(), CAIRO_FILL_RULE_WINDING);
        cairo_fill(coverage.cr());
        SetClipMask(&coverage, {});
        return true;
    }
    const Rect area = Intersect(bounds, Page());
    if (area.Empty()) {
        return true;
    }
    if (mode >= 1 && mode <= 4) {
        Coverage fill(AreaOf(area));
        if (!AddPath(fill.cr(), path)) {
            *error = "path record cut short";
            return false;
        }
        cairo_set_fill_rule(fill.cr(),
                            (mode == 2 || mode == 4) ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(fill.cr());
        Compose(fill, true, first_);
    }
    if (mode == 0 || mode == 3 || mode == 4) {
        Coverage stroke(AreaOf(area));
        AddPath(stroke.cr(), path);
        SetStroke(stroke.cr());
        cairo_stroke(stroke.cr());
        // A stroke draws the first colour; a stroke and fill draws its line in the third colour.
        Compose(stroke, false, mode == 0 ? first_ : third_);
    }
    return true;
}

bool Painter::Image(const std::uint8_t* r, std::size_t size, std::string* error) {
    if (size < 56) {
        *error = "image record cut short";
        return false;
    }
    const std::uint8_t flags1 = r[2];
    const int format = flags1 & 0x0F;
    const int bits = format == 0 ? 1 : format == 1 ? 4 : format == 2 ? 8 : 24;
    const bool palette = !(flags1 & 0x20) && bits != 24;
    const std::size_t paletteBytes = palette ? 3u << bits : 0;
    const std::int32_t left = S32(r + 8);
    const std::int32_t top = S32(r + 12);
    const std::uint32_t width = Le32(r + 32);
    const std::uint32_t rows = Le32(r + 36);
    const std::int32_t destWidth = S32(r + 48);
    const std::int32_t destHeight = S32(r + 52);
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    if (rowBytes != 0 && (rowBytes > size || rows > size || 56 + paletteBytes + rowBytes * rows > size)) {
        *error = "image record shorter than its rows";
        return false;
    }
    if (width == 0 || rows == 0 || destWidth <= 0 || destHeight <= 0) {
        return true;
    }
    const std::uint8_t* pixels = r + 56 + paletteBytes;
    const std::uint8_t* entries = r + 56;
    const std::uint32_t most = (1u << (bits == 24 ? 0 : bits)) - 1;
    const Rect dest = Intersect(
        ClampedRect(left, top, std::int64_t{left} + destWidth, std::int64_t{top} + destHeight), Page());
    for (std::int32_t y = dest.top; y < dest.bottom; ++y) {
        // Nearest source row and column of a destination pixel.
        const auto sy =
            static_cast<std::uint64_t>(std::int64_t{y} - top) * rows / static_cast<std::uint64_t>(destHeight);
        const std::uint8_t* row = pixels + sy * rowBytes;
        for (std::int32_t x = dest.left; x < dest.right; ++x) {
            if (Clipped(x, y)) {
                continue;
            }
            const auto sx = static_cast<std::uint64_t>(std::int64_t{x} - left) * width /
                            static_cast<std::uint64_t>(destWidth);
            std::uint32_t color = 0;
            if (bits == 24) {
                color = BlueFirst(row + sx * 3);
            } else {
                std::uint32_t index = 0;
                if (bits == 8) {
                    index = row[sx];
                } else if (bits == 4) {
                    index = (row[sx / 2] >> (sx % 2 ? 0 : 4)) & 0x0F;
                } else {
                    index = (row[sx / 8] >> (7 - sx % 8)) & 1;
                }
                if (palette) {
                    color = BlueFirst(entries + 3 * index);
                } else {
                    // A grey ramp: index 0 black, the highest white.
                    const std::uint32_t grey = index * 255 / most;
                    color = grey << 16 | grey << 8 | grey;
                }
            }
            // The brush is the pattern of the operations that read one.
            std::uint32_t pattern = first_;
            if (!BrushColor(x, y, &pattern)) {
                pattern = first_;
            }
            Put(x, y, pattern, color);
        }
    }
    return true;
}

// A glyph bitmap with its top left pixel at (left, top), its set pixels in the text's colour.
void Painter::Bitmap(const GlyphBitmap& glyph, std::int64_t left, std::int64_t top) {
    const Rect area = Intersect(ClampedRect(left, top, left + glyph.width, top + glyph.height), Page());
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
        for (std::int32_t x = area.left; x < area.right; ++x) {
            if (glyph.At(static_cast<std::int32_t>(x - left), static_cast<std::int32_t>(y - top)) &&
                !Clipped(x, y)) {
                Put(x, y, first_);
            }
        }
    }
}

// A device character whose cell has its top left corner at (x, y), in the font of the last font
// record: its face through cairo and FreeType, its em width and height, turned by the escapement,
// with simulated bold and italic. The glyph's origin lies the face's ascent below the corner
// (turned with the baseline), as the driver put the corner the ascent above it.
void Painter::Character(std::int64_t x, std::int64_t y, std::uint16_t code) {
    unsigned synthesize = (font_.flags & 0x0002) ? CAIRO_FT_SYNTHESIZE_BOLD : 0;
    synthesize |= (font_.flags & 0x0001) ? CAIRO_FT_SYNTHESIZE_OBLIQUE : 0;
    const DeviceFace* face = font_.known ? faces_.Find(font_.name, synthesize) : nullptr;
    if (!face || font_.height <= 0) {
        return;
    }
    const double radians = font_.escapement * std::numbers::pi / 180.0;
    const auto ascent = static_cast<std::int64_t>(std::lround(face->ascent * font_.height));
    // Sine and cosine in 1/16384 and the shift down, as the driver offsets the corner.
    const std::int64_t sine = std::lround(std::sin(radians) * 16384);
    const std::int64_t cosine = std::lround(std::cos(radians) * 16384);
    const std::int64_t originX = x + ((ascent * sine) >> 14);
    const std::int64_t originY = y + ((ascent * cosine) >> 14);
    const std::int64_t reach = 2 * std::int64_t{std::max(font_.height, font_.width)} + 8;
    const Rect area =
        Intersect(ClampedRect(originX - reach, originY - reach, originX + reach, originY + reach), Page());
    if (area.Empty()) {
        return;
    }
    const unsigned glyph = (font_.flags & 0x0010) ? code : FT_Get_Char_Index(face->ft, code);
    Coverage coverage(AreaOf(area));
    cairo_t* cr = coverage.cr();
    cairo_set_font_face(cr, face->cairo);
    cairo_matrix_t matrix;
    cairo_matrix_init_rotate(&matrix, -radians);
    cairo_matrix_scale(&matrix, font_.width > 0 ? font_.width : font_.height, font_.height);
    cairo_set_font_matrix(cr, &matrix);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_glyph_t one{glyph, static_cast<double>(originX), static_cast<double>(originY)};
    cairo_show_glyphs(cr, &one, 1);
    Compose(coverage, false, first_);
}

// An outline of a character record: its subpaths (28.4, from the box's top left corner) filled
// by the winding rule, as TrueType outlines are.
void Painter::Outline(const std::uint8_t* r, std::size_t size) {
    const std::int32_t left = S32(r + 8);
    const std::int32_t top = S32(r + 12);
    const Rect area = Intersect(ClampedRect(std::int64_t{left} - 2, std::int64_t{top} - 2,
                                            std::int64_t{S32(r + 16)} + 3, std::int64_t{S32(r + 20)} + 3),
                                Page());
    if (area.Empty() || area.right - area.left > kLargestSide || area.bottom - area.top > kLargestSide) {
        return;
    }
    Coverage coverage(AreaOf(area));
    cairo_t* cr = coverage.cr();
    cairo_translate(cr, left, top);
    // The subpaths lie at 40, where a path record's lie at 28.
    PathData path{r + 12, size - 12, true, {}};
    AddPath(cr, path);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    Compose(coverage, false, first_);
}

bool Painter::Text(const std::uint8_t* r, std::size_t size, std::string* error) {
    std::size_t end = 0;
    const std::string problem = TextRecordProblem(r, size, &end);
    if (!problem.empty()) {
        *error = problem;
        return false;
    }
    // Glyphs the page did not download draw nothing, as on the device.
    glyphs_.Take(r, size);
    switch (r[0]) {
    case 0x50:
    case 0x56:
        font_ = {true,
                 FontRecordName(r, size),
                 Le16(r + 4),
                 static_cast<std::int16_t>(Le16(r + 8)),
                 static_cast<std::int32_t>(Le16(r + 10)),
                 static_cast<std::int32_t>(Le16(r + 12))};
        return true;
    case 0x51:
        if (r[2] & 0x01) {
            Outline(r, size);
        } else {
            Character(S32(r + 24), S32(r + 28), static_cast<std::uint16_t>(Le16(r + 32)));
        }
        return true;
    case 0x52: {
        // The advances go along the baseline, or downwards for a vertical font.
        const std::size_t count = Le16(r + 32);
        const bool perCharacter = (r[2] & 0x80) != 0;
        const double radians = font_.escapement * std::numbers::pi / 180.0;
        const double ux = (font_.flags & 0x0080) ? 0.0 : std::cos(radians);
        const double uy = (font_.flags & 0x0080) ? 1.0 : -std::sin(radians);
        const std::uint8_t* codes = r + 36 + 2 * (perCharacter ? count : 1);
        double along = 0;
        for (std::size_t i = 0; i < count; ++i) {
            Character(S32(r + 24) + std::llround(along * ux), S32(r + 28) + std::llround(along * uy),
                      static_cast<std::uint16_t>(Le16(codes + 2 * i)));
            along += static_cast<std::int16_t>(Le16(r + 36 + 2 * (perCharacter ? i : 0)));
        }
        return true;
    }
    case 0x53:
    case 0x57: {
        GlyphBitmap own;
        const GlyphBitmap* glyph = nullptr;
        if (Le32(r + 52) != 0) {
            std::string ignored;
            glyph = ReadGlyphBitmap(r + 64, Le32(r + 52), r[62], S32(r + 44), S32(r + 48), &own, &ignored)
                        ? &own
                        : nullptr;
        } else {
            glyph = glyphs_.Find(r[2], static_cast<std::uint16_t>(Le16(r + 60)));
        }
        if (glyph) {
            Bitmap(*glyph, S32(r + 36), S32(r + 40));
        }
        return true;
    }
    case 0x55: {
        std::int64_t x = S32(r + 24);
        std::int64_t y = S32(r + 28);
        const std::size_t count = Le16(r + 32);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* step = r + 36 + 6 * i;
            x += static_cast<std::int16_t>(Le16(step));
            y += static_cast<std::int16_t>(Le16(step + 2));
            if (const GlyphBitmap* glyph = glyphs_.Find(r[2], static_cast<std::uint16_t>(Le16(step + 4)))) {
                Bitmap(*glyph, x, y);
            }
        }
        return true;
    }
    default:
        return true; // a glyph download draws nothing
    }
}

bool Painter::Record(const std::uint8_t* r, std::size_t size, std::string* error) {
    if (IsTextRecord(r[0])) {
        return Text(r, size, error);
    }
    switch (r[0]) {
    case 0x30: {
        std::size_t at = 4;
        first_ = RgbFirst(r + at);
        at += 3;
        haveSecond_ = (r[2] & 0x08) != 0 && at + 3 <= size;
        if (haveSecond_) {
            second_ = RgbFirst(r + at);
            at += 3;
        }
        haveThird_ = (r[2] & 0x10) != 0 && at + 3 <= size;
        third_ = haveThird_ ? RgbFirst(r + at) : first_;
        return true;
    }
    case 0x31:
        rop_ = r[1];
        return true;
    case 0x32:
        return true; // the colour record says whether a second colour is drawn
    case 0x33:
        dashScale_ = std::max<std::uint32_t>(r[1], 1);
        lineWidth_ = std::max<std::uint32_t>(Le16(r + 2), 1);
        dashMask_ = Le32(r + 4);
        return true;
    case 0x34:
        dashOffset_ = r[1];
        return true;
    case 0x35:
        cap_ = r[1];
        return true;
    case 0x36:
        join_ = r[1];
        miter_ = Le32(r + 4) / 256.0;
        return true;
    case 0x37:
        clipOn_ = false;
        clip_.clear();
        return true;
    case 0x40: {
        const std::uint32_t length = Le16(r + 4);
        brush_.bits = (r[1] & 0x80) ? ((r[1] & 0x01) ? 24 : 1) : 0;
        brush_.edge = r[2];
        brush_.data.assign(r + 6, r + std::min<std::size_t>(size, 6 + length));
        return true;
    }
    case 0x10: {
        if (size < 24) {
            *error = "rectangle record cut short";
            return false;
        }
        const Rect rect{S32(r + 8), S32(r + 12), S32(r + 16), S32(r + 20)};
        if (r[2] == 5) {
            SetClipMask(nullptr, {rect});
            return true;
        }
        const Rect area = Intersect(rect, Page());
        if (!area.Empty()) {
            Coverage coverage(AreaOf(area));
            cairo_rectangle(coverage.cr(), area.left, area.top, area.right - area.left,
                            area.bottom - area.top);
            cairo_fill(coverage.cr());
            Compose(coverage, true, first_);
        }
        return true;
    }
    case 0x11:
    case 0x12:
        return Path(r, size, error);
    case 0x13: {
        if (size < 24) {
            *error = "span record cut short";
            return false;
        }
        const bool wide = (r[2] & 0x10) != 0;
        const std::size_t bytes = wide ? 12 : 6;
        if (r[2] & 0x02) {
            spans_.clear();
        }
        for (std::size_t at = 24; at + bytes <= size; at += bytes) {
            std::int32_t v[3];
            for (int f = 0; f < 3; ++f) {
                v[f] = wide ? S32(r + at + 4 * f) : static_cast<std::int16_t>(Le16(r + at + 2 * f));
            }
            spans_.push_back(ClampedRect(v[1], v[0], std::int64_t{v[2]} + 1, std::int64_t{v[0]} + 1));
        }
        if (r[2] & 0x08) {
            SetClipMask(nullptr, spans_);
            spans_.clear();
        }
        return true;
    }
    case 0x20:
        return Image(r, size, error);
    default:
        return true; // page records and records that draw nothing
    }
}

} // namespace

bool PaintPage(const std::vector<std::uint8_t>& list, const std::string& png, std::string* error,
               const PageLimits& limits) {
    std::unique_ptr<Painter> painter;
    for (std::size_t at = 0; at < list.size();) {
        const std::uint8_t* r = list.data() + at;
        const std::size_t size = decode::RecordLength(r, list.size() - at);
        if (size == 0 || size % 4 != 0 || size > list.size() - at) {
            *error = "the record at " + std::to_string(at) + " cannot be read";
            return false;
        }
        if (r[0] == 0x60 && !painter) {
            const auto width = static_cast<std::int32_t>(Le32(r + 4));
            const auto height = static_cast<std::int32_t>(Le32(r + 8));
            const std::int32_t side = std::min(limits.side, kLargestSide);
            if (width <= 0 || height <= 0 || width > side || height > side ||
                static_cast<std::int64_t>(width) * height > limits.area) {
                *error = "the page size " + std::to_string(width) + " x " + std::to_string(height) +
                         " is not drawn: pages of at most " + std::to_string(side) + " pixels a side and " +
                         std::to_string(limits.area) + " pixels in all are";
                return false;
            }
            painter = std::make_unique<Painter>(width, height);
        } else if (painter && !painter->Record(r, size, error)) {
            *error = "the record at " + std::to_string(at) + ": " + *error;
            return false;
        }
        at += size;
    }
    if (!painter) {
        *error = "the page has no page-start record";
        return false;
    }
    return png.empty() || painter->Write(png, error);
}

} // namespace host
