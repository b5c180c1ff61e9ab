// Draws a page's display list into a PNG (page_png.h). Each drawing is made a coverage mask
// through cairo (aliased, pixel centres at whole device coordinates, as the engine draws), which
// is then written pixel by pixel with the brush, the colour state and the raster operation, within
// the clip.
#include "page_png.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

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

// The largest page drawn: device pixels a side, and pixels in all (an A4 page at 1200 dpi).
constexpr std::int32_t kLargestSide = 30000;
constexpr std::int64_t kLargestArea = 150000000;

struct Rect {
    std::int32_t left, top, right, bottom; // right and bottom exclusive
    bool Empty() const { return left >= right || top >= bottom; }
};

Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// An aliased coverage mask of an area of the page, drawn through cairo.
class Coverage {
  public:
    explicit Coverage(const Rect& area) : area_(area) {
        surface_ =
            cairo_image_surface_create(CAIRO_FORMAT_A8, area.right - area.left, area.bottom - area.top);
        cr_ = cairo_create(surface_);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        cairo_translate(cr_, -area.left, -area.top);
        cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    }
    ~Coverage() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    Coverage(const Coverage&) = delete;
    Coverage& operator=(const Coverage&) = delete;
    cairo_t* cr() { return cr_; }
    bool ok() const { return cairo_status(cr_) == CAIRO_STATUS_SUCCESS; }
    const Rect& area() const { return area_; }
    // Whether the page pixel is covered (inside the area).
    void Finish() {
        cairo_surface_flush(surface_);
        data_ = cairo_image_surface_get_data(surface_);
        stride_ = cairo_image_surface_get_stride(surface_);
    }
    bool At(std::int32_t x, std::int32_t y) const {
        return data_ && data_[static_cast<std::ptrdiff_t>(y - area_.top) * stride_ + (x - area_.left)] >= 128;
    }

  private:
    Rect area_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
    const unsigned char* data_ = nullptr;
    int stride_ = 0;
};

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

class Painter {
  public:
    Painter(std::int32_t width, std::int32_t height)
        : width_(width), height_(height), page_(static_cast<std::size_t>(width) * height, 0xFFFFFF) {}

    bool Record(const std::uint8_t* r, std::size_t size, std::string* error);
    bool Write(const std::string& png, std::string* error);

  private:
    enum class ClipKind { None, Mask };
    struct Brush {
        int bits = 0; // 0 solid, 1 or 24: a pattern
        std::uint32_t edge = 0;
        std::vector<std::uint8_t> data;
    };

    Rect Page() const { return {0, 0, width_, height_}; }
    std::uint32_t& Pixel(std::int32_t x, std::int32_t y) {
        return page_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                     static_cast<std::size_t>(x)];
    }
    bool Clipped(std::int32_t x, std::int32_t y) const {
        return !clip_.empty() && !clip_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                        static_cast<std::size_t>(x)];
    }
    // The colour of the source at a page pixel through the raster operation, onto the page.
    void Put(std::int32_t x, std::int32_t y, std::uint32_t source) {
        std::uint32_t& d = Pixel(x, y);
        if (rop_ == 0xCC || rop_ == 0xF0) {
            d = source;
            return;
        }
        // The code's bits as a function of the source (pattern and source are both the drawing's
        // colour) and the page, bit by bit.
        std::uint32_t result = 0;
        for (int i = 0; i < 8; ++i) {
            if (!((rop_ >> i) & 1)) {
                continue;
            }
            const bool p = (i & 4) != 0;
            const bool s = (i & 2) != 0;
            if (p != s) {
                continue;
            }
            result |= (s ? source : ~source) & ((i & 1) ? d : ~d);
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
    // Writes the covered pixels: with the brush, or with one colour.
    void Compose(Coverage& coverage, bool withBrush, std::uint32_t color) {
        coverage.Finish();
        const Rect& a = coverage.area();
        for (std::int32_t y = a.top; y < a.bottom; ++y) {
            for (std::int32_t x = a.left; x < a.right; ++x) {
                if (!coverage.At(x, y) || Clipped(x, y)) {
                    continue;
                }
                std::uint32_t c = color;
                if (withBrush && !BrushColor(x, y, &c)) {
                    continue;
                }
                Put(x, y, c);
            }
        }
    }
    void SetStroke(cairo_t* cr) const;
    bool Path(const std::uint8_t* r, std::size_t size, std::string* error);
    bool Image(const std::uint8_t* r, std::size_t size, std::string* error);
    void SetClipMask(Coverage* coverage, const std::vector<Rect>& rects);

    std::int32_t width_;
    std::int32_t height_;
    std::vector<std::uint32_t> page_; // 0x00RRGGBB
    std::vector<std::uint8_t> clip_;  // empty: no clip; else 1 for each drawn pixel
    std::vector<Rect> spans_;         // the spans of a span list being read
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
};

// The clip as a mask of the page: the rectangles, or a coverage mask.
void Painter::SetClipMask(Coverage* coverage, const std::vector<Rect>& rects) {
    clip_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    if (coverage) {
        coverage->Finish();
        const Rect& a = coverage->area();
        for (std::int32_t y = a.top; y < a.bottom; ++y) {
            for (std::int32_t x = a.left; x < a.right; ++x) {
                clip_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                      static_cast<std::size_t>(x)] = coverage->At(x, y) ? 1 : 0;
            }
        }
    }
    for (const Rect& rect : rects) {
        const Rect r = Intersect(rect, Page());
        for (std::int32_t y = r.top; y < r.bottom; ++y) {
            std::fill_n(clip_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + r.left, r.right - r.left,
                        1);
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
    // The bounds are whole pixels; the reach of the pen and the curves' rounding around them.
    const std::int32_t reach = static_cast<std::int32_t>(lineWidth_ * std::max(miter_, 2.0)) + 4;
    const Rect bounds{S32(r + 8) - reach, S32(r + 12) - reach, S32(r + 16) + reach + 1,
                      S32(r + 20) + reach + 1};
    if (mode == 5) {
        const Rect area = Intersect(bounds, Page());
        if (area.Empty()) {
            SetClipMask(nullptr, {});
            return true;
        }
        Coverage coverage(area);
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
        Coverage fill(area);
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
        Coverage stroke(area);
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
    const Rect dest = Intersect({left, top, left + destWidth, top + destHeight}, Page());
    for (std::int32_t y = dest.top; y < dest.bottom; ++y) {
        // Nearest source row and column of a destination pixel.
        const auto sy = static_cast<std::uint64_t>(y - top) * rows / static_cast<std::uint64_t>(destHeight);
        const std::uint8_t* row = pixels + sy * rowBytes;
        for (std::int32_t x = dest.left; x < dest.right; ++x) {
            if (Clipped(x, y)) {
                continue;
            }
            const auto sx =
                static_cast<std::uint64_t>(x - left) * width / static_cast<std::uint64_t>(destWidth);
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
            Put(x, y, color);
        }
    }
    return true;
}

bool Painter::Record(const std::uint8_t* r, std::size_t size, std::string* error) {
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
            Coverage coverage(area);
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
            spans_.push_back({v[1], v[0], v[2] + 1, v[0] + 1});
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

bool Painter::Write(const std::string& png, std::string* error) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        *error = "cairo cannot make a page of " + std::to_string(width_) + " x " + std::to_string(height_);
        return false;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (std::int32_t y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::copy_n(page_.begin() + static_cast<std::ptrdiff_t>(y) * width_, width_, row);
    }
    cairo_surface_mark_dirty(surface);
    const cairo_status_t status = cairo_surface_write_to_png(surface, png.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        *error = "cannot write " + png + " (" + cairo_status_to_string(status) + ")";
        return false;
    }
    return true;
}

// The length of the record at r with left bytes after it; 0 when it cannot be told.
std::size_t Length(const std::uint8_t* r, std::size_t left) {
    switch (r[0]) {
    case 0x31:
    case 0x32:
    case 0x34:
    case 0x35:
    case 0x37:
    case 0x61:
        return 4;
    case 0x33:
    case 0x36:
        return 8;
    case 0x60:
        return 16;
    case 0x30:
        return left >= 2 ? r[1] : 0;
    case 0x40:
        return left >= 6 ? (Le16(r + 4) + 9) & ~std::size_t{3} : 0;
    case 0x10:
    case 0x11:
    case 0x12:
    case 0x13:
    case 0x20:
        return left >= 8 ? Le32(r + 4) : 0;
    default:
        return 0;
    }
}

} // namespace

bool PaintPage(const std::vector<std::uint8_t>& list, const std::string& png, std::string* error) {
    std::unique_ptr<Painter> painter;
    for (std::size_t at = 0; at < list.size();) {
        const std::uint8_t* r = list.data() + at;
        const std::size_t size = Length(r, list.size() - at);
        if (size == 0 || size % 4 != 0 || size > list.size() - at) {
            *error = "the record at " + std::to_string(at) + " cannot be read";
            return false;
        }
        if (r[0] == 0x60 && !painter) {
            const auto width = static_cast<std::int32_t>(Le32(r + 4));
            const auto height = static_cast<std::int32_t>(Le32(r + 8));
            if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide ||
                static_cast<std::int64_t>(width) * height > kLargestArea) {
                *error = "the page size " + std::to_string(width) + " x " + std::to_string(height) +
                         " is not drawn";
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
    return painter->Write(png, error);
}

} // namespace host
