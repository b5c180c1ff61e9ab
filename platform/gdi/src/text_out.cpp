// Text drawn on engine bitmaps (EngTextOut): the glyphs of a string in one colour within the
// clip, the extra and opaque rectangles in their brushes.
#include "fonts_internal.h"

#include "platform/winbase.h"

#include <algorithm>

using namespace gryn::gdi;
using namespace gryn::gdi::fonts;

namespace {

RECTL Intersect(const RECTL& a, const RECTL& b) {
    // Rectangles that do not meet give an inverted result: 0..10 and 20..30 across yield left 20
    // and right 10. Empty recognises that, and loops running from left to right over it do
    // nothing.
    return RECTL{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

bool Empty(const RECTL& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// The rectangles a drawing may touch: the bitmap, within the clip's region unless it is trivial.
std::vector<RECTL> DrawArea(const SURFOBJ& so, const Clip* clip) {
    RECTL bitmap{0, 0, so.sizlBitmap.cx, so.sizlBitmap.cy};
    // No clip and a trivial clip both mean the whole bitmap, whereas a region with nothing inside
    // the bitmap gives an empty list and nothing is drawn. Cutting to the bitmap here is what
    // keeps PaintRect's pixel accesses in range.
    if (!clip || clip->co.iDComplexity == DC_TRIVIAL) {
        return {bitmap};
    }
    std::vector<RECTL> area;
    for (const RECTL& r : clip->region) {
        RECTL part = Intersect(r, bitmap);
        if (!Empty(part)) {
            area.push_back(part);
        }
    }
    return area;
}

// Paints the pixels of the rectangle within the area with the paint and a ROP2; when bits is
// given, only those whose bit is set (a one-bit picture of the rectangle, rowBytes a row).
void PaintRect(SURFOBJ& so, const std::vector<RECTL>& area, const RECTL& rect, const Paint& paint, ULONG rop2,
               const BYTE* bits = nullptr, size_t rowBytes = 0) {
    ULONG bpp = BitsPerPixel(so.iBitmapFormat);
    // Shifting a 32-bit value by 32 is undefined, hence the separate case. At 4 bits the mask is
    // 0xF; it drops the higher bits that an inverting ROP2 sets.
    ULONG mask = bpp >= 32 ? 0xFFFFFFFF : (1u << bpp) - 1;
    // A ROP2 that reads the destination would be applied twice where two area rectangles overlap,
    // so they need to be disjoint.
    for (const RECTL& r : area) {
        RECTL part = Intersect(r, rect);
        for (LONG y = part.top; y < part.bottom; ++y) {
            for (LONG x = part.left; x < part.right; ++x) {
                if (bits) {
                    // The column counts from the unclipped rectangle, so a glyph cut at its left
                    // edge keeps its alignment. With rect.left at -3, the pixel at x = 0 is column
                    // 3 and tests bit 0x80 >> 3 = 0x10.
                    size_t col = static_cast<size_t>(x - rect.left);
                    BYTE byte = bits[static_cast<size_t>(y - rect.top) * rowBytes + col / 8];
                    if ((byte & (0x80 >> (col % 8))) == 0) {
                        continue;
                    }
                }
                PutPixel(so, x, y, Rop2(rop2, paint.At(x, y), GetPixel(so, x, y)) & mask);
            }
        }
    }
}

std::string LogName(std::uintptr_t key) {
    return HandleName(reinterpret_cast<void*>(key));
}

} // namespace

GDI_API BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                        RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
    BOOL result = FALSE;
    std::string log;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        Surface* surface = FindLocked(state, pso);
        Text* text = Find(state.strings, pstro);
        Font* font = Find(state.fonts, pfo);
        Clip* clip = pco ? Find(state.clips, pco) : nullptr;
        Paint fore;
        Paint opaque;
        // A null clip is allowed, but a non-null one that is not found fails the call.
        bool ok = surface && surface->so.iType == STYPE_BITMAP && text && font && (!pco || clip) &&
                  MakePaint(state, pboFore, pptlOrg, &fore);
        // The opaque rectangle needs its brush as well; with only one of them given, the
        // background is left out and the text is still drawn. A brush that cannot be made fails
        // the call before the first pixel changes.
        bool withOpaque = ok && prclOpaque && pboOpaque;
        if (withOpaque) {
            ok = MakePaint(state, pboOpaque, pptlOrg, &opaque);
        }
        if (ok) {
            SURFOBJ& so = surface->so;
            const std::vector<RECTL> area = DrawArea(so, clip);
            if (withOpaque) {
                // The background has to go down before the glyphs, or it would cover them. It
                // ignores the mix and replaces what is there.
                PaintRect(so, area, *prclOpaque, opaque, R2_COPYPEN);
            }
            for (const GLYPHPOS& gp : text->glyphs) {
                Glyph* glyph = BitmapGlyph(*font->strike, gp.hg);
                // A glyph without a bitmap is skipped; the rest are drawn and the call still
                // succeeds.
                if (!glyph) {
                    continue;
                }
                const GLYPHBITS* gb = glyph->gd.gdf.pgb;
                // ptlOrigin is the offset from the glyph's position to its bitmap's top left
                // corner: a position of 100,50 with origin 1,-12 and size 8 by 12 gives the box
                // 101,38 to 109,50.
                RECTL box{gp.ptl.x + gb->ptlOrigin.x, gp.ptl.y + gb->ptlOrigin.y, 0, 0};
                box.right = box.left + gb->sizlBitmap.cx;
                box.bottom = box.top + gb->sizlBitmap.cy;
                // The low byte of the mix is the foreground ROP2. Glyph rows are padded to whole
                // bytes, so a width of 9 takes 2 bytes a row.
                PaintRect(so, area, box, fore, mix & 0xFF, gb->aj,
                          (static_cast<size_t>(gb->sizlBitmap.cx) + 7) / 8);
            }
            // The extra rectangles form an array ended by the first empty one, which the caller
            // must supply.
            for (const RECTL* r = prclExtra; r && !Empty(*r); ++r) {
                PaintRect(so, area, *r, fore, mix & 0xFF);
            }
            ++so.iUniq;
            result = TRUE;
        }
        if (surface) {
            // The names are read under the lock because they come from the objects themselves.
            // Without a locked surface the text stays empty.
            log = " surf=" + HandleName(surface->so.hsurf) + " str=" + (text ? LogName(text->key) : "null") +
                  " font=" + (font ? LogName(font->key) : "null") +
                  " clip=" + (clip ? LogName(clip->key) : "null");
        }
    }
    if (!result) {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    if (gryn::gdi::CallLogOn()) {
        AppendCall("EngTextOut" + log + " opaque=" + std::to_string(prclOpaque && pboOpaque ? 1 : 0) +
                   " mix=" + Hex(mix) + " result=" + std::to_string(result));
    }
    return result;
}
