// Drawing on engine bitmaps: paths filled and stroked through cairo (aliased, into a coverage
// mask that is then written pixel by pixel with the brush and the mix, so every bitmap format is
// drawn the same way), path clips turned into regions, and nearest-neighbour stretching.
#include "engine_state.h"

#include "platform/winbase.h"

#include <cairo.h>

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
        cairo_move_to(cr, X(p[0].x), X(p[0].y));
        size_t i = 1;
        for (const Figure::Run& run : figure.runs) {
            if (run.bezier) {
                for (ULONG k = 0; k + 2 < run.count; k += 3, i += 3) {
                    cairo_curve_to(cr, X(p[i].x), X(p[i].y), X(p[i + 1].x), X(p[i + 1].y), X(p[i + 2].x),
                                   X(p[i + 2].y));
                }
            } else {
                for (ULONG k = 0; k < run.count; ++k, ++i) {
                    cairo_line_to(cr, X(p[i].x), X(p[i].y));
                }
            }
        }
        if (figure.closed) {
            cairo_close_path(cr);
        }
    }
}

// An aliased coverage mask of `area` (device pixels): true where a pixel is drawn.
class Coverage {
  public:
    explicit Coverage(const RECTL& area) : area_(area) {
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

    bool ok() const { return cairo_status(cr_) == CAIRO_STATUS_SUCCESS; }
    cairo_t* cr() { return cr_; }
    void ClipTo(const std::vector<RECTL>& region) {
        for (const RECTL& r : region) {
            cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
        cairo_clip(cr_);
    }
    // Calls f(x, y) for every covered pixel, rows from the top.
    template <typename F> void ForEach(F f) {
        cairo_surface_flush(surface_);
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        int stride = cairo_image_surface_get_stride(surface_);
        for (LONG y = area_.top; y < area_.bottom; ++y) {
            const unsigned char* row = data + static_cast<std::ptrdiff_t>(y - area_.top) * stride;
            for (LONG x = area_.left; x < area_.right; ++x) {
                if (row[x - area_.left] >= 0x80) {
                    f(x, y);
                }
            }
        }
    }

  private:
    RECTL area_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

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

// What one path drawing needs, looked up under the lock.
struct Target {
    Surface* surface = nullptr;
    Path* path = nullptr;
    Clip* clip = nullptr;
    RECTL area{};
};

// The surface, path and clip of a drawing call; false for an unknown or unsuitable one.
bool FindTarget(EngineState& state, SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, Target* t) {
    t->surface = FindLocked(state, pso);
    t->path = Find(state.paths, ppo);
    t->clip = pco ? Find(state.clips, pco) : nullptr;
    if (!t->surface || t->surface->so.iType != STYPE_BITMAP || !t->path || (pco && !t->clip)) {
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

// A coverage of the target's area within its clip; false when cairo could not make one.
bool StartCoverage(Target& t, Coverage& coverage) {
    if (!coverage.ok()) {
        return false;
    }
    if (t.clip && t.clip->co.iDComplexity != DC_TRIVIAL) {
        coverage.ClipTo(t.clip->region);
    }
    AddFigures(coverage.cr(), t.path->figures);
    return true;
}

bool Fill(Target& t, BRUSHOBJ* pbo, POINTL* origin, MIX mix, FLONG options) {
    EngineState& state = State();
    Paint paint;
    if (!MakePaint(state, pbo, origin, &paint)) {
        return false;
    }
    RECTL area = Intersect(t.area, PixelBounds(t.path->bounds, 0));
    if (Empty(area)) {
        return true;
    }
    Coverage coverage(area);
    if (!StartCoverage(t, coverage)) {
        return false;
    }
    cairo_set_fill_rule(coverage.cr(),
                        options & FP_WINDINGMODE ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(coverage.cr());
    Compose(t, coverage, paint, mix);
    return true;
}

// Sets the dashes of a style array (lengths in the current user units; the array repeats,
// starting with a dash unless LA_STARTGAP puts a gap first).
void SetDashes(cairo_t* cr, const LINEATTRS& la, bool geometric) {
    std::vector<double> dashes;
    if (la.fl & LA_ALTERNATE) {
        dashes = {1.0, 1.0};
    } else if ((la.fl & LA_STYLED) && la.cstyle > 0 && la.pstyle) {
        for (ULONG i = 0; i < la.cstyle; ++i) {
            dashes.push_back(geometric ? static_cast<double>(la.pstyle[i].e) : la.pstyle[i].l);
        }
    }
    double sum = 0;
    for (double& d : dashes) {
        d = std::max(d, 0.0);
        sum += d;
    }
    if (dashes.empty() || sum <= 0) {
        return;
    }
    if (dashes.size() % 2) {
        std::vector<double> twice = dashes;
        twice.insert(twice.end(), dashes.begin(), dashes.end());
        dashes = twice;
        sum *= 2;
    }
    double offset = 0;
    if (la.fl & LA_STARTGAP) {
        // A gap first: start the pattern one dash before its end.
        double first = dashes.front();
        std::rotate(dashes.begin(), dashes.begin() + 1, dashes.end());
        offset = sum - first;
    }
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), offset);
}

// The pen of a stroke: its paint and the matrix of its world-space shape (identity for cosmetic
// lines and without a transform). False for a pen that cannot be drawn.
bool MakePen(EngineState& state, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* origin, const LINEATTRS* la,
             Paint* paint, cairo_matrix_t* pen) {
    if (!la || !MakePaint(state, pbo, origin, paint)) {
        return false;
    }
    cairo_matrix_init_identity(pen);
    if ((la->fl & LA_GEOMETRIC) && pxo) {
        Xform* xform = Find(state.xforms, pxo);
        if (!xform) {
            return false;
        }
        cairo_matrix_init(pen, xform->m.eM11, xform->m.eM12, xform->m.eM21, xform->m.eM22, 0, 0);
        cairo_matrix_t inverse = *pen;
        if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) {
            return false;
        }
    }
    return true;
}

bool Stroke(Target& t, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* origin, LINEATTRS* la, MIX mix) {
    EngineState& state = State();
    Paint paint;
    cairo_matrix_t pen;
    if (!MakePen(state, pxo, pbo, origin, la, &paint, &pen)) {
        return false;
    }
    bool geometric = (la->fl & LA_GEOMETRIC) != 0;
    // How far the pen reaches beyond the path's points: half the width through the transform,
    // lengthened for miters and square caps.
    LONG margin = 1;
    if (geometric) {
        double scale = std::max(std::abs(pen.xx) + std::abs(pen.xy), std::abs(pen.yx) + std::abs(pen.yy));
        double reach = std::abs(static_cast<double>(la->elWidth.e)) / 2 * scale *
                       std::max(static_cast<double>(la->eMiterLimit), 1.5);
        margin = static_cast<LONG>(std::min(reach, 1.0e6)) + 1;
    }
    RECTL area = Intersect(t.area, PixelBounds(t.path->bounds, margin));
    if (Empty(area)) {
        return true;
    }
    Coverage coverage(area);
    if (!StartCoverage(t, coverage)) {
        return false;
    }
    cairo_t* cr = coverage.cr();
    if (geometric) {
        // The pen is a world-space shape: the path stays in device space, the width, dashes,
        // joins and caps go through the transform.
        cairo_transform(cr, &pen);
        cairo_set_line_width(cr, std::max(static_cast<double>(la->elWidth.e), 0.0));
        cairo_set_line_join(cr, la->iJoin == JOIN_BEVEL   ? CAIRO_LINE_JOIN_BEVEL
                                : la->iJoin == JOIN_MITER ? CAIRO_LINE_JOIN_MITER
                                                          : CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, la->iEndCap == ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                               : la->iEndCap == ENDCAP_BUTT ? CAIRO_LINE_CAP_BUTT
                                                            : CAIRO_LINE_CAP_ROUND);
        cairo_set_miter_limit(cr, std::max(static_cast<double>(la->eMiterLimit), 1.0));
    } else {
        cairo_set_line_width(cr, 1.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    }
    SetDashes(cr, *la, geometric);
    cairo_stroke(cr);
    Compose(t, coverage, paint, mix);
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

std::vector<RECTL> RasterizeFigures(const std::vector<Figure>& figures, bool winding) {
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
        return {};
    }
    // Every pixel whose centre can be inside, within the largest surface cairo draws, a strip of
    // rows at a time so that a page-sized clip takes little memory.
    constexpr LONG kLimit = 16000;
    constexpr LONG kStripRows = 512;
    RECTL area = Intersect(PixelBounds(b, 0), RECTL{-kLimit, -kLimit, kLimit, kLimit});
    std::vector<RECTL> runs;
    for (LONG top = area.top; top < area.bottom; top += kStripRows) {
        Coverage coverage(RECTL{area.left, top, area.right, std::min(top + kStripRows, area.bottom)});
        if (!coverage.ok()) {
            return {};
        }
        AddFigures(coverage.cr(), figures);
        cairo_set_fill_rule(coverage.cr(), winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(coverage.cr());
        coverage.ForEach([&](LONG x, LONG y) {
            if (!runs.empty() && runs.back().top == y && runs.back().right == x) {
                ++runs.back().right;
            } else {
                runs.push_back(RECTL{x, y, x + 1, y + 1});
            }
        });
    }
    return MakeRegion(runs);
}

} // namespace gryn::gdi

GDI_API BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                         MIX mix, FLONG flOptions) {
    BOOL result = FALSE;
    std::string log;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        Target t;
        bool found = FindTarget(state, pso, ppo, pco, &t);
        result = found && Fill(t, pbo, pptlBrushOrg, mix, flOptions) ? TRUE : FALSE;
        log = PathLog(t, found);
    }
    if (!result) {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    if (CallLogOn()) {
        AppendCall("EngFillPath" + log + " mix=" + Hex(mix) + " options=" + Hex(flOptions) +
                   " result=" + std::to_string(result));
    }
    return result;
}

GDI_API BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                           POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
    BOOL result = FALSE;
    std::string log;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        Target t;
        bool found = FindTarget(state, pso, ppo, pco, &t);
        result = found && Stroke(t, pxo, pbo, pptlBrushOrg, plineattrs, mix) ? TRUE : FALSE;
        log = PathLog(t, found);
    }
    if (!result) {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    if (CallLogOn()) {
        AppendCall("EngStrokePath" + log + " mix=" + Hex(mix) +
                   " line=" + Hex(plineattrs ? plineattrs->fl : 0) + " result=" + std::to_string(result));
    }
    return result;
}

GDI_API BOOL EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                  BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                  POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions) {
    BOOL result = FALSE;
    std::string log;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        Target t;
        bool found = FindTarget(state, pso, ppo, pco, &t);
        Paint check;
        cairo_matrix_t pen;
        // The pen is looked at before anything is drawn, so a bad pen draws no fill.
        result = found && MakePen(state, pxo, pboStroke, pptlBrushOrg, plineattrs, &check, &pen) &&
                         Fill(t, pboFill, pptlBrushOrg, mixFill, flOptions) &&
                         Stroke(t, pxo, pboStroke, pptlBrushOrg, plineattrs, mixFill)
                     ? TRUE
                     : FALSE;
        log = PathLog(t, found);
    }
    if (!result) {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    if (CallLogOn()) {
        AppendCall("EngStrokeAndFillPath" + log + " mix=" + Hex(mixFill) + " options=" + Hex(flOptions) +
                   " line=" + Hex(plineattrs ? plineattrs->fl : 0) + " result=" + std::to_string(result));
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
