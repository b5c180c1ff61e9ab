// Drawing on engine bitmaps: paths filled and stroked through cairo (aliased, into a coverage
// mask that is then written pixel by pixel with the brush and the mix, so every bitmap format is
// drawn the same way), path clips turned into regions, and nearest-neighbour stretching. On a
// device surface, whose pixels are the driver's, the pixels a fill or stroke covers are handed to
// the driver's DrvFillPath as rectangles.
#include "engine_state.h"

#include "gdi/cairo_calls.h"
#include "gdi/coverage.h"
#include "platform/winbase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace gryn::gdi;

namespace {

template <typename Map, typename Key> auto* Find(Map& map, Key key) {
    auto found = map.find(key);
    return found == map.end() ? nullptr : found->second.get();
}

// Adds the figures to the cairo path. Pixel centres sit at whole device coordinates, so a 28.4
// point moves half a pixel to cairo's pixel-centre position.
void AddFigures(cairo_t* cr, const std::vector<Figure>& figures) {
    auto X = [](FIX v) { return v / 16.0 + 0.5; };
    for (const Figure& figure : figures) {
        const POINTFIX* p = figure.points.data();
        Cairo()->move_to(cr, X(p[0].x), X(p[0].y));
        size_t i = 1;
        for (const Figure::Run& run : figure.runs) {
            if (run.bezier) {
                for (ULONG k = 0; k + 2 < run.count; k += 3, i += 3) {
                    Cairo()->curve_to(cr, X(p[i].x), X(p[i].y), X(p[i + 1].x), X(p[i + 1].y), X(p[i + 2].x),
                                      X(p[i + 2].y));
                }
            } else {
                for (ULONG k = 0; k < run.count; ++k, ++i) {
                    Cairo()->line_to(cr, X(p[i].x), X(p[i].y));
                }
            }
        }
        if (figure.closed) {
            Cairo()->close_path(cr);
        }
    }
}

// The coverage mask of an area of device pixels.
CoverageArea AreaOf(const RECTL& r) {
    return CoverageArea{r.left, r.top, r.right, r.bottom};
}

// Limits what is drawn on the coverage to the region's rectangles.
void ClipTo(Coverage& coverage, const std::vector<RECTL>& region) {
    cairo_t* cr = coverage.cr();
    for (const RECTL& r : region) {
        Cairo()->rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    Cairo()->clip(cr);
}

RECTL Intersect(const RECTL& a, const RECTL& b) {
    return RECTL{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

bool Empty(const RECTL& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// The pixels a shape within the 28.4 bounds can touch, widened by margin pixels on each side.
RECTL PixelBounds(const RECTFX& b, LONG margin) {
    return RECTL{(b.xLeft >> 4) - 1 - margin, (b.yTop >> 4) - 1 - margin, (b.xRight >> 4) + 2 + margin,
                 (b.yBottom >> 4) + 2 + margin};
}

// Rows of a coverage drawn at a time where the area may be large (a page), so that a page-sized
// drawing takes little memory.
constexpr LONG kStripRows = 512;

// Covers the area strip by strip: draw(coverage) puts the shape on each strip's coverage (false
// when cairo cannot), then every covered pixel goes to the region. False when cairo fails.
template <typename Draw> bool CoverInStrips(const RECTL& area, Draw draw, RegionBuilder& region) {
    for (LONG top = area.top; top < area.bottom; top += kStripRows) {
        Coverage coverage(AreaOf(RECTL{area.left, top, area.right, std::min(top + kStripRows, area.bottom)}));
        if (!coverage.ok() || !draw(coverage)) {
            return false;
        }
        coverage.ForEachRun([&](LONG y, LONG left, LONG right) { region.Add(y, y + 1, left, right); });
    }
    return true;
}

using FillPathFn = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);

// While the engine hands a drawing to a driver's DrvFillPath, a drawing the driver hands back on
// a device surface is refused, so the two never call each other without end. The hand-back happens
// on the thread that handed the drawing over; another thread's drawing is no hand-back.
thread_local bool t_handingToDriver = false;

// What one path drawing needs, looked up under the lock. A device surface is drawn through the
// driver's DrvFillPath (deviceFill).
struct Target {
    Surface* surface = nullptr;
    Path* path = nullptr;
    Clip* clip = nullptr;
    RECTL area{};
    FillPathFn deviceFill = nullptr;
};

// The driver's DrvFillPath for a device surface of its device; null when it has none.
FillPathFn DeviceFillPath(EngineState& state, const Surface& surface) {
    auto device = state.devices.find(KeyOf(surface.so.hdev, ObjectKind::Device));
    if (device == state.devices.end()) {
        return nullptr;
    }
    auto fn = device->second.functions.find(INDEX_DrvFillPath);
    return fn == device->second.functions.end() || !fn->second
               ? nullptr
               : reinterpret_cast<FillPathFn>(reinterpret_cast<void*>(fn->second));
}

// The surface, path and clip of a drawing call; false for an unknown or unsuitable one (a device
// surface whose driver cannot fill, or while the engine is handing a drawing to its driver).
bool FindTarget(EngineState& state, SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, Target* t) {
    t->surface = FindLocked(state, pso);
    t->path = Find(state.paths, ppo);
    t->clip = pco ? Find(state.clips, pco) : nullptr;
    if (!t->surface || !t->path || (pco && !t->clip)) {
        return false;
    }
    if (t->surface->so.iType == STYPE_DEVICE && !t_handingToDriver) {
        t->deviceFill = DeviceFillPath(state, *t->surface);
    }
    if (t->surface->so.iType != STYPE_BITMAP && !t->deviceFill) {
        return false;
    }
    t->area = RECTL{0, 0, t->surface->so.sizlBitmap.cx, t->surface->so.sizlBitmap.cy};
    if (t->clip && t->clip->co.iDComplexity != DC_TRIVIAL) {
        t->area = Intersect(t->area, t->clip->co.rclBounds);
    }
    return true;
}

// Writes the covered pixels of the target with the paint and the mix's foreground ROP2.
void Compose(Target& t, Coverage& coverage, const Paint& paint, MIX mix) {
    SURFOBJ& so = t.surface->so;
    ULONG bpp = BitsPerPixel(so.iBitmapFormat);
    ULONG mask = bpp >= 32 ? 0xFFFFFFFF : (1u << bpp) - 1;
    ULONG rop2 = mix & 0xFF;
    coverage.ForEach([&](LONG x, LONG y) {
        ULONG d = GetPixel(so, x, y);
        PutPixel(so, x, y, Rop2(rop2, paint.At(x, y), d) & mask);
    });
    ++so.iUniq;
}

// Puts the target's clip and path on a coverage; false when cairo could not make the coverage.
bool StartCoverage(Target& t, Coverage& coverage) {
    if (!coverage.ok()) {
        return false;
    }
    if (t.clip && t.clip->co.iDComplexity != DC_TRIVIAL) {
        ClipTo(coverage, t.clip->region);
    }
    AddFigures(coverage.cr(), t.path->figures);
    return true;
}

// A stroke's dash pattern in the pen's units: the lengths (dash, gap, ...; an even count, the
// array repeating) and the offset into them where the path starts. Empty lengths: a solid line.
struct DashPattern {
    std::vector<double> lengths;
    double period = 0;
    double offset = 0;
};

// The dash pattern of a style array (starting with a dash unless LA_STARTGAP puts a gap first).
// deviceScale is the least device length of one unit of the pen; a pattern whose period comes to
// less than a device pixel is a solid line, its dashes merging at the device's resolution.
DashPattern MakeDashes(const LINEATTRS& la, bool geometric, double deviceScale) {
    DashPattern d;
    if (la.fl & LA_ALTERNATE) {
        d.lengths = {1.0, 1.0};
    } else if ((la.fl & LA_STYLED) && la.cstyle > 0 && la.pstyle) {
        for (ULONG i = 0; i < la.cstyle; ++i) {
            d.lengths.push_back(geometric ? static_cast<double>(la.pstyle[i].e) : la.pstyle[i].l);
        }
    }
    for (double& length : d.lengths) {
        length = std::isfinite(length) ? std::max(length, 0.0) : 0.0;
        d.period += length;
    }
    if (d.lengths.empty() || !std::isfinite(d.period) || !(d.period * deviceScale >= 1.0)) {
        return {};
    }
    if (d.lengths.size() % 2) {
        std::vector<double> twice = d.lengths;
        twice.insert(twice.end(), d.lengths.begin(), d.lengths.end());
        d.lengths = twice;
        d.period *= 2;
    }
    if (la.fl & LA_STARTGAP) {
        // A gap first: start the pattern one dash before its end.
        double first = d.lengths.front();
        std::rotate(d.lengths.begin(), d.lengths.begin() + 1, d.lengths.end());
        d.offset = d.period - first;
    }
    return d;
}

// The most dash periods one stroke may walk along its whole path (cairo steps through every one,
// and does so again for each strip or band), and the most it may lay inside the drawing's area, a
// period shorter than the pen is wide counting as width / period more (cairo keeps every dash of
// the area, with its caps, until it is filled): about a second and a few hundred MB at most.
constexpr double kLargestDashWalk = 2000000;
constexpr double kLargestDashWork = 250000;

// The share of the segment from a to b (device pixels) that lies inside the rectangle.
double ShareInside(double ax, double ay, double bx, double by, const RECTL& r) {
    double t0 = 0;
    double t1 = 1;
    const double d[2] = {bx - ax, by - ay};
    const double from[2] = {ax, ay};
    const double low[2] = {static_cast<double>(r.left), static_cast<double>(r.top)};
    const double high[2] = {static_cast<double>(r.right), static_cast<double>(r.bottom)};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0) {
            if (from[k] < low[k] || from[k] > high[k]) {
                return 0;
            }
            continue;
        }
        double enter = (low[k] - from[k]) / d[k];
        double leave = (high[k] - from[k]) / d[k];
        if (enter > leave) {
            std::swap(enter, leave);
        }
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
    }
    return t1 > t0 ? t1 - t0 : 0;
}

// Whether the dashes along the figures stay within kLargestDashWalk and, inside the area (device
// pixels, the reach of the pen included), within kLargestDashWork: the lengths between each
// figure's points in turn (an upper bound of its curves' lengths) in the pen's units, in periods.
bool DashesWithinLimit(const std::vector<Figure>& figures, const DashPattern& dashes, double width,
                       const cairo_matrix_t& pen, const RECTL& area) {
    if (dashes.lengths.empty()) {
        return true;
    }
    if (!Cairo()) {
        return false;
    }
    cairo_matrix_t inverse = pen;
    if (Cairo()->matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    double length = 0;
    double inside = 0;
    for (const Figure& figure : figures) {
        const size_t count = figure.points.size();
        for (size_t i = 0; i + 1 < count || (figure.closed && i + 1 == count); ++i) {
            const POINTFIX& a = figure.points[i];
            const POINTFIX& b = figure.points[(i + 1) % count];
            const double ax = a.x / 16.0;
            const double ay = a.y / 16.0;
            double dx = b.x / 16.0 - ax;
            double dy = b.y / 16.0 - ay;
            const double share = ShareInside(ax, ay, ax + dx, ay + dy, area);
            Cairo()->matrix_transform_distance(&inverse, &dx, &dy);
            length += std::hypot(dx, dy);
            inside += std::hypot(dx, dy) * share;
        }
    }
    const double walk = length / dashes.period;
    const double work = inside / dashes.period * (1.0 + std::max(width, 0.0) / dashes.period);
    return std::isfinite(walk) && std::isfinite(work) && walk <= kLargestDashWalk && work <= kLargestDashWork;
}

// The pen of a stroke: its paint and the matrix of its world-space shape (identity for cosmetic
// lines and without a transform). False for a pen that cannot be drawn.
bool MakePen(EngineState& state, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* origin, const LINEATTRS* la,
             Paint* paint, cairo_matrix_t* pen) {
    if (!la || !Cairo() || !MakePaint(state, pbo, origin, paint)) {
        return false;
    }
    Cairo()->matrix_init_identity(pen);
    if ((la->fl & LA_GEOMETRIC) && pxo) {
        Xform* xform = Find(state.xforms, pxo);
        if (!xform) {
            return false;
        }
        Cairo()->matrix_init(pen, xform->m.eM11, xform->m.eM12, xform->m.eM21, xform->m.eM22, 0, 0);
        cairo_matrix_t inverse = *pen;
        if (Cairo()->matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) {
            return false;
        }
    }
    return true;
}

// How a drawing covers pixels: a fill by its rule, or a stroke by its line and pen.
struct Shape {
    bool stroke = false;
    bool winding = false;          // a fill's rule
    const LINEATTRS* la = nullptr; // a stroke's line
    cairo_matrix_t pen{};          // a stroke's world-space shape (MakePen)
    DashPattern dashes;            // a stroke's dashes
    LONG margin = 0;               // how far the drawing reaches beyond the path's points, pixels
};

// The shape of a fill.
Shape FillShape(FLONG options) {
    Shape shape;
    shape.winding = (options & FP_WINDINGMODE) != 0;
    return shape;
}

// The shape of a stroke with the pen of MakePen: it reaches half the width through the transform
// beyond the path, lengthened for miters and square caps.
Shape StrokeShape(const LINEATTRS* la, const cairo_matrix_t& pen) {
    Shape shape;
    shape.stroke = true;
    shape.la = la;
    shape.pen = pen;
    shape.margin = 1;
    const bool geometric = (la->fl & LA_GEOMETRIC) != 0;
    // The least device length of a unit of the pen: the smaller stretch of the transform.
    double a = pen.xx * pen.xx + pen.yx * pen.yx;
    double b = pen.xy * pen.xy + pen.yy * pen.yy;
    double c = pen.xx * pen.xy + pen.yx * pen.yy;
    double least = std::sqrt(std::max(0.0, (a + b) / 2 - std::sqrt((a - b) * (a - b) / 4 + c * c)));
    shape.dashes = MakeDashes(*la, geometric, least);
    if (geometric) {
        double scale = std::max(std::abs(pen.xx) + std::abs(pen.xy), std::abs(pen.yx) + std::abs(pen.yy));
        double reach = std::abs(static_cast<double>(la->elWidth.e)) / 2 * scale *
                       std::max(static_cast<double>(la->eMiterLimit), 1.5);
        shape.margin = static_cast<LONG>(std::isfinite(reach) ? std::min(reach, 1.0e6) : 1.0e6) + 1;
    }
    return shape;
}

// Covers the current path of the coverage with the shape.
void Cover(cairo_t* cr, const Shape& shape) {
    if (!shape.stroke) {
        Cairo()->set_fill_rule(cr, shape.winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        Cairo()->fill(cr);
        return;
    }
    const LINEATTRS& la = *shape.la;
    const bool geometric = (la.fl & LA_GEOMETRIC) != 0;
    if (geometric) {
        // The pen is a world-space shape: the path stays in device space, the width, dashes,
        // joins and caps go through the transform.
        Cairo()->transform(cr, &shape.pen);
        const double width = static_cast<double>(la.elWidth.e);
        Cairo()->set_line_width(cr, std::isfinite(width) ? std::max(width, 0.0) : 0.0);
        Cairo()->set_line_join(cr, la.iJoin == JOIN_BEVEL   ? CAIRO_LINE_JOIN_BEVEL
                                   : la.iJoin == JOIN_MITER ? CAIRO_LINE_JOIN_MITER
                                                            : CAIRO_LINE_JOIN_ROUND);
        Cairo()->set_line_cap(cr, la.iEndCap == ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                  : la.iEndCap == ENDCAP_BUTT ? CAIRO_LINE_CAP_BUTT
                                                              : CAIRO_LINE_CAP_ROUND);
        const double miter = static_cast<double>(la.eMiterLimit);
        Cairo()->set_miter_limit(cr, std::isfinite(miter) ? std::max(miter, 1.0) : 1.0);
    } else {
        Cairo()->set_line_width(cr, 1.0);
        Cairo()->set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        Cairo()->set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    }
    if (!shape.dashes.lengths.empty()) {
        Cairo()->set_dash(cr, shape.dashes.lengths.data(), static_cast<int>(shape.dashes.lengths.size()),
                          shape.dashes.offset);
    }
    Cairo()->stroke(cr);
}

// What a drawing on a device surface hands to the driver: the pixels it covers as rectangles, to
// be filled with the brush and mix by the driver's DrvFillPath.
struct DeviceFill {
    FillPathFn fill = nullptr;
    std::vector<RECTL> rects;
    BRUSHOBJ* brush = nullptr;
    MIX mix = 0;
};

// Draws the shape of the target's path: on a bitmap with the paint and mix pixel by pixel; on a
// device surface into *device (the pixels covered, strip by strip, to be filled with the brush and
// mix). False when cairo cannot draw or a device's rectangles pass kLargestRegion.
bool DrawShape(Target& t, const Shape& shape, BRUSHOBJ* pbo, const Paint& paint, MIX mix,
               DeviceFill* device) {
    // A device drawing goes to the driver even when this part covers nothing (the stroke of a
    // stroke and fill may cover pixels where its fill covers none).
    device->fill = t.deviceFill;
    device->brush = pbo;
    device->mix = mix;
    RECTL area = Intersect(t.area, PixelBounds(t.path->bounds, shape.margin));
    if (Empty(area)) {
        return true;
    }
    if (t.deviceFill) {
        RegionBuilder region(kLargestRegion);
        auto draw = [&](Coverage& coverage) {
            if (!StartCoverage(t, coverage)) {
                return false;
            }
            Cover(coverage.cr(), shape);
            return true;
        };
        return CoverInStrips(area, draw, region) && region.Take(&device->rects);
    }
    Coverage coverage(AreaOf(area));
    if (!StartCoverage(t, coverage)) {
        return false;
    }
    Cover(coverage.cr(), shape);
    Compose(t, coverage, paint, mix);
    return true;
}

bool Fill(Target& t, BRUSHOBJ* pbo, POINTL* origin, MIX mix, FLONG options, DeviceFill* device) {
    Paint paint;
    return MakePaint(State(), pbo, origin, &paint) &&
           DrawShape(t, FillShape(options), pbo, paint, mix, device);
}

// The paint and shape of a stroke of the target's path with the line: false for a pen that cannot
// be drawn, and with *tooMuch set for dashes past kLargestDashWalk or kLargestDashWork.
bool MakeStroke(const Target& t, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* origin, const LINEATTRS* la,
                Paint* paint, Shape* shape, bool* tooMuch) {
    cairo_matrix_t pen;
    if (!MakePen(State(), pxo, pbo, origin, la, paint, &pen)) {
        return false;
    }
    *shape = StrokeShape(la, pen);
    const double width = (la->fl & LA_GEOMETRIC) ? static_cast<double>(la->elWidth.e) : 1.0;
    const RECTL area{t.area.left - shape->margin, t.area.top - shape->margin, t.area.right + shape->margin,
                     t.area.bottom + shape->margin};
    if (!DashesWithinLimit(t.path->figures, shape->dashes, width, pen, area)) {
        *tooMuch = true;
        return false;
    }
    return true;
}

// The most rectangles of one path handed to a driver: 4096 lines, within what a driver writes
// whole rather than handing it back.
constexpr size_t kRectsPerDriverPath = 1024;

// Hands the rectangles of a device drawing to the driver's DrvFillPath, kRectsPerDriverPath at a
// time, with the drawing's clip and brush origin; false at the first call the driver does not
// answer TRUE. The caller holds no lock (the driver calls the engine's services).
bool HandToDriver(SURFOBJ* pso, CLIPOBJ* pco, POINTL* origin, const DeviceFill& device) {
    EngineState& state = State();
    for (size_t first = 0; first < device.rects.size(); first += kRectsPerDriverPath) {
        const size_t end = std::min(device.rects.size(), first + kRectsPerDriverPath);
        const std::vector<RECTL> part(device.rects.begin() + static_cast<std::ptrdiff_t>(first),
                                      device.rects.begin() + static_cast<std::ptrdiff_t>(end));
        PATHOBJ* ppo = nullptr;
        std::uintptr_t key = 0;
        {
            std::lock_guard<std::mutex> guard(state.lock);
            ppo = AddPath(state, RectFigures(part), false);
            key = state.paths[ppo]->key;
        }
        if (CallLogOn()) {
            AppendCall("DrvFillPath surf=" + HandleName(pso->hsurf) + " path=" +
                       HandleName(reinterpret_cast<void*>(key)) + " rects=" + std::to_string(part.size()));
        }
        t_handingToDriver = true;
        const BOOL answer = device.fill(pso, ppo, pco, device.brush, origin, device.mix, FP_ALTERNATEMODE);
        t_handingToDriver = false;
        {
            std::lock_guard<std::mutex> guard(state.lock);
            state.paths.erase(ppo);
        }
        if (answer != TRUE) {
            return false;
        }
    }
    return true;
}

std::string LogName(std::uintptr_t key) {
    return HandleName(reinterpret_cast<void*>(key));
}

std::string PathLog(const Target& t, bool found) {
    if (!found || !t.surface) {
        return "";
    }
    return " surf=" + HandleName(t.surface->so.hsurf) + " path=" + LogName(t.path->key) +
           " clip=" + (t.clip ? LogName(t.clip->key) : std::string("null"));
}

} // namespace

namespace gryn::gdi {

// A ROP2 applied to pen and destination bits: code - 1 is the truth table, bit (P << 1 | D).
ULONG Rop2(ULONG rop2, ULONG p, ULONG d) {
    ULONG table = (rop2 - 1) & 15;
    ULONG r = 0;
    if (table & 1) {
        r |= ~p & ~d;
    }
    if (table & 2) {
        r |= ~p & d;
    }
    if (table & 4) {
        r |= p & ~d;
    }
    if (table & 8) {
        r |= p & d;
    }
    return r;
}

bool MakePaint(EngineState& state, BRUSHOBJ* pbo, POINTL* origin, Paint* paint) {
    Brush* brush = pbo ? Find(state.brushes, pbo) : nullptr;
    if (!brush) {
        return false;
    }
    if (brush->bo.iSolidColor != BRUSHOBJ_PATTERN) {
        paint->color = brush->bo.iSolidColor;
        return true;
    }
    Surface* pattern = FindSurface(state, brush->pattern);
    if (!pattern || pattern->so.iType != STYPE_BITMAP ||
        (brush->xlate && !Find(state.xlates, brush->xlate))) {
        return false;
    }
    paint->solid = false;
    paint->pattern = &pattern->so;
    paint->xlate = brush->xlate ? Find(state.xlates, brush->xlate) : nullptr;
    paint->origin = origin ? *origin : POINTL{0, 0};
    return true;
}

bool RasterizeFigures(const std::vector<Figure>& figures, bool winding, const RECTL& within,
                      std::vector<RECTL>* region) {
    region->clear();
    bool any = false;
    RECTFX b{};
    for (const Figure& figure : figures) {
        for (const POINTFIX& p : figure.points) {
            if (!any) {
                b = {p.x, p.y, p.x, p.y};
                any = true;
            }
            b.xLeft = std::min(b.xLeft, p.x);
            b.yTop = std::min(b.yTop, p.y);
            b.xRight = std::max(b.xRight, p.x);
            b.yBottom = std::max(b.yBottom, p.y);
        }
    }
    if (!any) {
        return true;
    }
    // Every pixel of the area whose centre can be inside, a strip of rows at a time.
    const RECTL area = Intersect(PixelBounds(b, 0), within);
    if (Empty(area)) {
        return true;
    }
    RegionBuilder builder(kLargestRegion);
    auto draw = [&](Coverage& coverage) {
        AddFigures(coverage.cr(), figures);
        Cairo()->set_fill_rule(coverage.cr(), winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        Cairo()->fill(coverage.cr());
        return true;
    };
    return CoverInStrips(area, draw, builder) && builder.Take(region);
}

} // namespace gryn::gdi

GDI_API BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                         MIX mix, FLONG flOptions) {
    BOOL result = FALSE;
    std::string log;
    DeviceFill device;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        Target t;
        bool found = FindTarget(state, pso, ppo, pco, &t);
        result = found && Fill(t, pbo, pptlBrushOrg, mix, flOptions, &device) ? TRUE : FALSE;
        log = PathLog(t, found);
    }
    if (result && device.fill) {
        result = HandToDriver(pso, pco, pptlBrushOrg, device) ? TRUE : FALSE;
    }
    if (!result) {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    if (CallLogOn()) {
        AppendCall("EngFillPath" + log + " mix=" + Hex(mix) + " options=" + Hex(flOptions) +
                   (device.fill ? " device" : "") + " result=" + std::to_string(result));
    }
    return result;
}

GDI_API BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                           POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
    BOOL result = FALSE;
    std::string log;
    DeviceFill device;
    bool tooMuch = false;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        Target t;
        bool found = FindTarget(state, pso, ppo, pco, &t);
        Paint paint;
        Shape stroke;
        result = found && MakeStroke(t, pxo, pbo, pptlBrushOrg, plineattrs, &paint, &stroke, &tooMuch) &&
                         DrawShape(t, stroke, pbo, paint, mix, &device)
                     ? TRUE
                     : FALSE;
        log = PathLog(t, found);
    }
    if (result && device.fill) {
        result = HandToDriver(pso, pco, pptlBrushOrg, device) ? TRUE : FALSE;
    }
    if (!result) {
        SetLastError(tooMuch ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
    }
    if (CallLogOn()) {
        AppendCall("EngStrokePath" + log + " mix=" + Hex(mix) +
                   " line=" + Hex(plineattrs ? plineattrs->fl : 0) + (device.fill ? " device" : "") +
                   " result=" + std::to_string(result));
    }
    return result;
}

GDI_API BOOL EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                  BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                  POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
    BOOL result = FALSE;
    std::string log;
    DeviceFill fillPart;
    DeviceFill strokePart;
    bool tooMuch = false;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        Target t;
        bool found = FindTarget(state, pso, ppo, pco, &t);
        // The stroke is made before anything is drawn, so a bad pen (or one of too many dashes)
        // draws no fill.
        Paint strokePaint;
        Shape stroke;
        result = found &&
                         MakeStroke(t, pxo, pboStroke, pptlBrushOrg, plineattrs, &strokePaint, &stroke,
                                    &tooMuch) &&
                         Fill(t, pboFill, pptlBrushOrg, mixFill, flOptions, &fillPart) &&
                         DrawShape(t, stroke, pboStroke, strokePaint, mixFill, &strokePart)
                     ? TRUE
                     : FALSE;
        log = PathLog(t, found);
    }
    // On a device surface the driver fills the fill's pixels, then the stroke's.
    const bool device = fillPart.fill != nullptr;
    if (result && device) {
        result =
            HandToDriver(pso, pco, pptlBrushOrg, fillPart) && HandToDriver(pso, pco, pptlBrushOrg, strokePart)
                ? TRUE
                : FALSE;
    }
    if (!result) {
        SetLastError(tooMuch ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
    }
    if (CallLogOn()) {
        AppendCall("EngStrokeAndFillPath" + log + " mix=" + Hex(mixFill) + " options=" + Hex(flOptions) +
                   " line=" + Hex(plineattrs ? plineattrs->fl : 0) + (device ? " device" : "") +
                   " result=" + std::to_string(result));
    }
    return result;
}

namespace {

// Copies the part of the destination rectangle that lies within the region's rectangle and both
// bitmaps; (dx, dy) of the destination takes (dx + shift.x, dy + shift.y) of the source.
void CopyPart(const SURFOBJ& dst, const SURFOBJ& src, const Xlate* xlate, RECTL part, POINTL shift) {
    part = Intersect(part, RECTL{0, 0, dst.sizlBitmap.cx, dst.sizlBitmap.cy});
    auto clamp = [](LONGLONG v) { return static_cast<LONG>(std::clamp<LONGLONG>(v, INT32_MIN, INT32_MAX)); };
    part = Intersect(part, RECTL{-shift.x, -shift.y, clamp(LONGLONG{src.sizlBitmap.cx} - shift.x),
                                 clamp(LONGLONG{src.sizlBitmap.cy} - shift.y)});
    if (Empty(part)) {
        return;
    }
    const ULONG bpp = BitsPerPixel(dst.iBitmapFormat);
    const bool sameSurface = &dst == &src;
    // Rows and pixels of one surface go backwards where the source lies before the destination.
    const bool up = sameSurface && shift.y < 0;
    const bool left = sameSurface && shift.y == 0 && shift.x < 0;
    if (bpp >= 8 && dst.iBitmapFormat == src.iBitmapFormat && (!xlate || (xlate->xo.flXlate & XO_TRIVIAL))) {
        const size_t bytes = bpp / 8;
        for (LONG i = 0; i < part.bottom - part.top; ++i) {
            const LONG y = up ? part.bottom - 1 - i : part.top + i;
            BYTE* to = static_cast<BYTE*>(dst.pvScan0) + static_cast<std::ptrdiff_t>(y) * dst.lDelta +
                       static_cast<size_t>(part.left) * bytes;
            const BYTE* from = static_cast<const BYTE*>(src.pvScan0) +
                               static_cast<std::ptrdiff_t>(y + shift.y) * src.lDelta +
                               static_cast<size_t>(part.left + shift.x) * bytes;
            std::memmove(to, from, static_cast<size_t>(part.right - part.left) * bytes);
        }
        return;
    }
    const ULONG mask = bpp >= 32 ? 0xFFFFFFFF : (1u << bpp) - 1;
    for (LONG i = 0; i < part.bottom - part.top; ++i) {
        const LONG y = up ? part.bottom - 1 - i : part.top + i;
        for (LONG j = 0; j < part.right - part.left; ++j) {
            const LONG x = left ? part.right - 1 - j : part.left + j;
            PutPixel(dst, x, y, Translate(xlate, GetPixel(src, x + shift.x, y + shift.y)) & mask);
        }
    }
}

// The distance from the destination rectangle to the source point fits a coordinate.
bool InShiftRange(const RECTL& dest, const POINTL& source) {
    const LONGLONG dx = static_cast<LONGLONG>(source.x) - dest.left;
    const LONGLONG dy = static_cast<LONGLONG>(source.y) - dest.top;
    constexpr LONGLONG kLimit = 0x3FFFFFFF;
    return dx >= -kLimit && dx <= kLimit && dy >= -kLimit && dy <= kLimit;
}

std::string RectText(const RECTL* r) {
    return r ? std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
                   std::to_string(r->bottom)
             : std::string("null");
}

} // namespace

GDI_API BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                         POINTL* pptlSrc) {
    BOOL result = FALSE;
    HSURF dstHandle = nullptr;
    HSURF srcHandle = nullptr;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        Surface* dst = FindLocked(state, psoDest);
        Surface* src = FindLocked(state, psoSrc);
        Clip* clip = pco ? Find(state.clips, pco) : nullptr;
        Xlate* xlate = pxlo ? Find(state.xlates, pxlo) : nullptr;
        if (dst && src && dst->so.iType == STYPE_BITMAP && src->so.iType == STYPE_BITMAP && prclDest &&
            pptlSrc && (!pco || clip) && (!pxlo || xlate) && InShiftRange(*prclDest, *pptlSrc)) {
            dstHandle = dst->so.hsurf;
            srcHandle = src->so.hsurf;
            const RECTL area =
                Intersect(*prclDest, RECTL{0, 0, dst->so.sizlBitmap.cx, dst->so.sizlBitmap.cy});
            const POINTL shift{pptlSrc->x - prclDest->left, pptlSrc->y - prclDest->top};
            if (clip && clip->co.iDComplexity != DC_TRIVIAL) {
                for (const RECTL& r : clip->region) {
                    CopyPart(dst->so, src->so, xlate, Intersect(area, r), shift);
                }
            } else {
                CopyPart(dst->so, src->so, xlate, area, shift);
            }
            ++dst->so.iUniq;
            result = TRUE;
        }
    }
    if (!result) {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    if (CallLogOn()) {
        AppendCall(
            "EngCopyBits dst=" + HandleName(dstHandle) + " src=" + HandleName(srcHandle) +
            " dest=" + RectText(prclDest) + " source=" +
            (pptlSrc ? std::to_string(pptlSrc->x) + "," + std::to_string(pptlSrc->y) : std::string("null")) +
            " xlate=" + std::to_string(pxlo != nullptr) + " result=" + std::to_string(result));
    }
    return result;
}
