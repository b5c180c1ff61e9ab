// Bit-block transfers on engine bitmaps: every pixel of the target rectangle combined from the
// source (through the colour translation), the brush and the destination by the ROP3 that the
// mask picks for it (its 1 bits the foreground ROP3 of the ROP4, its 0 bits the background one);
// and the stretched transfers, by nearest neighbour.
#include "engine_state.h"

#include "platform/winbase.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace gryn::gdi;

namespace {

// Looks up an engine object by the pointer the driver passed. The pointer serves only as a key and
// is not read through here, so an unknown one gives null. The map's entry still owns the object,
// so the result is used only while the state lock is held.
template <typename Map, typename Key> auto* Find(Map& map, Key key) {
    auto found = map.find(key);
    return found == map.end() ? nullptr : found->second.get();
}

// Rectangles that do not meet give an inverted result (left above right, or top above bottom), not
// a normalised empty one. Callers test it with Empty or run loops that end at once on it.
RECTL Intersect(const RECTL& a, const RECTL& b) {
    return RECTL{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
}

bool Empty(const RECTL& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// What a ROP3 reads besides the destination.
bool UsesSource(ULONG rop3) {
    // Bit i of the code and bit i + 2 differ only in S, so the source matters when some such pair
    // differs; 0x33 keeps the four positions with S = 0. For 0xCC, 0x33 ^ 0xCC = 0xFF and the
    // source is needed; for 0xF0, 0x3C ^ 0xF0 = 0xCC, which the mask clears.
    return ((rop3 >> 2) ^ rop3) & 0x33;
}
bool UsesPattern(ULONG rop3) {
    // The same test for P, whose pairs lie four bits apart: the low half of the code is compared
    // with the high half. 0xF0 gives 0x0F (needed), 0xCC gives 0.
    return ((rop3 >> 4) ^ rop3) & 0x0F;
}

// The ROP3 applied to the bits of pattern, source and destination: bit (P << 2 | S << 1 | D) of
// the code is the result of those three bits.
ULONG Rop3(ULONG rop3, ULONG p, ULONG s, ULONG d) {
    ULONG r = 0;
    for (ULONG i = 0; i < 8; ++i) {
        if (rop3 & (1u << i)) {
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        }
    }
    return r;
}

// The offset between the target rectangle and a point of another bitmap fits a coordinate.
bool InShiftRange(const RECTL& dest, const POINTL& other) {
    // The subtraction is done in 64 bits because two LONG coordinates can lie further apart than a
    // LONG holds. EngBitBlt relies on this check before it uses the same differences as LONG
    // shifts.
    const LONGLONG dx = static_cast<LONGLONG>(other.x) - dest.left;
    const LONGLONG dy = static_cast<LONGLONG>(other.y) - dest.top;
    constexpr LONGLONG kLimit = 0x3FFFFFFF;
    return dx >= -kLimit && dx <= kLimit && dy >= -kLimit && dy <= kLimit;
}

// The part of the area whose pixels, shifted, lie within a bitmap of the size.
RECTL WithinShifted(const RECTL& area, const SIZEL& size, const POINTL& shift) {
    // A pixel x stays when 0 <= x + shift.x < size.cx, that is from -shift.x up to size.cx -
    // shift.x. With a width of 10 and a shift of -5 those are the pixels 5 to 14. The far edges
    // are computed in 64 bits and clamped, since a large negative shift can push them past a LONG.
    auto clamp = [](LONGLONG v) { return static_cast<LONG>(std::clamp<LONGLONG>(v, INT32_MIN, INT32_MAX)); };
    return Intersect(area, RECTL{-shift.x, -shift.y, clamp(LONGLONG{size.cx} - shift.x),
                                 clamp(LONGLONG{size.cy} - shift.y)});
}

// A copy of a bitmap's bits with its SURFOBJ pointing into them: the source of a transfer within
// one bitmap is read as it was before the transfer.
struct Snapshot {
    std::vector<BYTE> bits;
    SURFOBJ so{};
    explicit Snapshot(const SURFOBJ& from) : so(from) {
        // The caller makes sure that pvBits is not null. The rest of the copied record still
        // describes the layout, because the whole block of cjBits bytes is copied unchanged.
        const auto* first = static_cast<const BYTE*>(from.pvBits);
        bits.assign(first, first + from.cjBits);
        so.pvBits = bits.data();
        // The first scan line need not be at the start of the block, so its byte offset is carried
        // over to the copy.
        so.pvScan0 = bits.data() + (static_cast<const BYTE*>(from.pvScan0) - first);
    }
};

// Failed calls are logged too, so the rectangle may be null here.
std::string RectText(const RECTL* r) {
    return r ? std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
                   std::to_string(r->bottom)
             : std::string("null");
}

} // namespace

// Everything is looked up and checked under the state lock before the first pixel is written, so a
// call that answers FALSE leaves the target as it was. The last error and the log entry follow
// after the lock is released.
GDI_API BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                       RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                       ROP4 rop4) {
    BOOL result = FALSE;
    HSURF dstHandle = nullptr;
    HSURF srcHandle = nullptr;
    HSURF maskHandle = nullptr;
    const ULONG foreground = rop4 & 0xFF;
    const ULONG background = (rop4 >> 8) & 0xFF;
    // With two equal ROP3 the mask cannot change the result, so a mask that was passed is neither
    // looked up nor checked.
    const bool masked = foreground != background;
    const bool needSource = UsesSource(foreground) || UsesSource(background);
    const bool needPattern = UsesPattern(foreground) || UsesPattern(background);
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        Surface* dst = FindLocked(state, psoTrg);
        // A source the ROP4 does not read stays null here, so even an unknown one does not fail
        // the call. The mask and the translation are handled the same way.
        Surface* src = needSource && psoSrc ? FindLocked(state, psoSrc) : nullptr;
        Surface* mask = masked && psoMask ? FindLocked(state, psoMask) : nullptr;
        Clip* clip = pco ? Find(state.clips, pco) : nullptr;
        Xlate* xlate = needSource && pxlo ? Find(state.xlates, pxlo) : nullptr;
        Paint paint;
        const POINTL zero{0, 0};
        // The zero point only keeps the arithmetic below defined: a null source point still fails
        // the check when the source is needed. A null mask point is accepted and means the mask's
        // top-left corner.
        const POINTL sourcePoint = pptlSrc ? *pptlSrc : zero;
        const POINTL maskPoint = pptlMask ? *pptlMask : zero;
        const bool ok =
            dst && dst->so.iType == STYPE_BITMAP && prclTrg && (!pco || clip) &&
            (!needSource || (src && src->so.iType == STYPE_BITMAP && pptlSrc && (!pxlo || xlate) &&
                             InShiftRange(*prclTrg, sourcePoint))) &&
            (!masked || (mask && mask->so.iType == STYPE_BITMAP && mask->so.iBitmapFormat == BMF_1BPP &&
                         InShiftRange(*prclTrg, maskPoint))) &&
            (!needPattern || MakePaint(state, pbo, pptlBrush, &paint));
        if (ok) {
            // The handles are copied out because the log entry is written after the lock is gone,
            // when the surface objects may no longer be touched. They stay null for a refused
            // call.
            dstHandle = dst->so.hsurf;
            srcHandle = src ? src->so.hsurf : nullptr;
            maskHandle = mask ? mask->so.hsurf : nullptr;
            const RECTL& t = *prclTrg;
            // Added to a target coordinate, the shift gives the source coordinate: with a target
            // left of 100 and a source x of 20 it is -80, and target pixel 103 reads source pixel
            // 23.
            const POINTL sourceShift{sourcePoint.x - t.left, sourcePoint.y - t.top};
            const POINTL maskShift{maskPoint.x - t.left, maskPoint.y - t.top};
            // The area is cut to the target, then to the source and the mask, so the pixel loops
            // need no bounds checks of their own.
            RECTL area = Intersect(t, RECTL{0, 0, dst->so.sizlBitmap.cx, dst->so.sizlBitmap.cy});
            if (src) {
                area = WithinShifted(area, src->so.sizlBitmap, sourceShift);
            }
            if (mask) {
                area = WithinShifted(area, mask->so.sizlBitmap, maskShift);
            }
            std::vector<RECTL> region;
            // The clip's rectangles are drawn one after the other. They must not overlap, or a
            // ROP3 that reads the destination would be applied twice to the shared pixels.
            if (clip && clip->co.iDComplexity != DC_TRIVIAL) {
                region = clip->region;
            } else {
                region.push_back(area);
            }
            // A source within the target bitmap is read from a copy taken before the transfer.
            std::unique_ptr<Snapshot> snapshot;
            if (src && src == dst && dst->so.pvBits) {
                snapshot = std::make_unique<Snapshot>(src->so);
            }
            const SURFOBJ* source = snapshot ? &snapshot->so : (src ? &src->so : nullptr);
            const ULONG bpp = BitsPerPixel(dst->so.iBitmapFormat);
            // Shifting a 32-bit value by 32 is undefined, so the full mask is a case of its own.
            // At 1 bit a pixel the mask is 1, at 24 it is 0xFFFFFF.
            const ULONG bits = bpp >= 32 ? 0xFFFFFFFF : (1u << bpp) - 1;
            for (const RECTL& r : region) {
                const RECTL part = Intersect(area, r);
                if (Empty(part)) {
                    continue;
                }
                for (LONG y = part.top; y < part.bottom; ++y) {
                    for (LONG x = part.left; x < part.right; ++x) {
                        // The condition groups as (not masked, or mask bit set), so without a mask
                        // the foreground ROP3 is used and the null mask is not touched.
                        const ULONG rop3 = !masked || GetPixel(mask->so, x + maskShift.x, y + maskShift.y)
                                               ? foreground
                                               : background;
                        // Zero stands in for a source that is not read; UsesSource has shown that
                        // its value cannot change the result.
                        const ULONG s =
                            source ? Translate(xlate, GetPixel(*source, x + sourceShift.x, y + sourceShift.y))
                                   : 0;
                        const ULONG p = needPattern ? paint.At(x, y) : 0;
                        PutPixel(dst->so, x, y, Rop3(rop3, p, s, GetPixel(dst->so, x, y)) & bits);
                    }
                }
            }
            // A valid call succeeds even when clipping leaves nothing to draw.
            result = TRUE;
        }
    }
    if (!result) {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    if (CallLogOn()) {
        AppendCall("EngBitBlt dst=" + HandleName(dstHandle) + " src=" + HandleName(srcHandle) +
                   " mask=" + HandleName(maskHandle) + " dest=" + RectText(prclTrg) + " rop4=" + Hex(rop4) +
                   " result=" + std::to_string(result));
    }
    return result;
}

namespace {

// The ROP4 of a stretch with a mask and no ROP4 of the caller's: the source where the mask is set,
// the page elsewhere.
constexpr ROP4 kMaskedSourceCopy = 0xAACC;
// Both bytes are the same, so Stretch takes the transfer as unmasked.
constexpr ROP4 kSourceCopy = 0xCCCC;

// The colour adjustment as the call log shows it: " adjust=" and its twelve members in order,
// comma-separated; nothing without one.
std::string AdjustmentText(const COLORADJUSTMENT* ca) {
    if (!ca) {
        return {};
    }
    std::string text = " adjust=";
    // The braces widen the unsigned and signed 16-bit members to one type, which the list needs;
    // negative adjustments keep their sign.
    for (long v : {long{ca->caSize}, long{ca->caFlags}, long{ca->caIlluminantIndex}, long{ca->caRedGamma},
                   long{ca->caGreenGamma}, long{ca->caBlueGamma}, long{ca->caReferenceBlack},
                   long{ca->caReferenceWhite}, long{ca->caContrast}, long{ca->caBrightness},
                   long{ca->caColorfulness}, long{ca->caRedGreenTint}}) {
        // Only the first value follows the equals sign, so each later one gets a comma before it.
        text += (text.back() == '=' ? "" : ",") + std::to_string(v);
    }
    return text;
}

// A stretch of the source rectangle onto the destination rectangle, pixel by pixel: each
// destination pixel takes the source pixel under its centre (a reversed rectangle mirrors along
// its axis), and with it the mask pixel at the same place from the mask point. The ROP4 as
// EngBitBlt takes it. False for a call it cannot draw (the caller holds the lock).
bool Stretch(EngineState& state, SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
             XLATEOBJ* pxlo, const RECTL* prclDest, const RECTL* prclSrc, const POINTL* pptlMask,
             BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4, HSURF* dstHandle, HSURF* srcHandle) {
    const ULONG foreground = rop4 & 0xFF;
    const ULONG background = (rop4 >> 8) & 0xFF;
    const bool masked = foreground != background;
    const bool needPattern = UsesPattern(foreground) || UsesPattern(background);
    Surface* dst = FindLocked(state, psoDest);
    Surface* src = psoSrc ? FindLocked(state, psoSrc) : nullptr;
    Surface* mask = psoMask ? FindLocked(state, psoMask) : nullptr;
    Clip* clip = pco ? Find(state.clips, pco) : nullptr;
    Xlate* xlate = pxlo ? Find(state.xlates, pxlo) : nullptr;
    Paint paint;
    // Stricter than EngBitBlt: a source is required whatever the ROP4 reads, and a mask or
    // translation that was passed must be known even when it is not used. MakePaint comes last, so
    // it runs only when the rest is valid.
    if (!dst || !src || dst->so.iType != STYPE_BITMAP || src->so.iType != STYPE_BITMAP || !prclDest ||
        !prclSrc || (pco && !clip) || (pxlo && !xlate) || (psoMask && !mask) || (masked && !mask) ||
        (mask && (mask->so.iType != STYPE_BITMAP || mask->so.iBitmapFormat != BMF_1BPP)) ||
        (needPattern && !MakePaint(state, pbo, pptlBrush, &paint))) {
        return false;
    }
    *dstHandle = dst->so.hsurf;
    *srcHandle = src->so.hsurf;
    const RECTL& d = *prclDest;
    const RECTL& s = *prclSrc;
    const LONGLONG dw = LONGLONG{d.right} - d.left;
    const LONGLONG dh = LONGLONG{d.bottom} - d.top;
    const LONGLONG sw = LONGLONG{s.right} - s.left;
    const LONGLONG sh = LONGLONG{s.bottom} - s.top;
    // A rectangle without width or height is a success that draws nothing. Leaving here also keeps
    // the divisions by 2 * adw and 2 * adh below from dividing by zero.
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) {
        return true;
    }
    // The image is mirrored only when exactly one of the two rectangles is reversed along the
    // axis; two reversals cancel out.
    const bool flipX = (dw < 0) != (sw < 0);
    const bool flipY = (dh < 0) != (sh < 0);
    // From here on the destination is walked in ascending order, and the reversal lives on only in
    // the flip flags.
    const RECTL nd{std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right),
                   std::max(d.top, d.bottom)};
    const LONGLONG sl = std::min(s.left, s.right);
    const LONGLONG st = std::min(s.top, s.bottom);
    const LONGLONG aw = sw < 0 ? -sw : sw;
    const LONGLONG ah = sh < 0 ? -sh : sh;
    const LONGLONG adw = LONGLONG{nd.right} - nd.left;
    const LONGLONG adh = LONGLONG{nd.bottom} - nd.top;
    const POINTL maskOrigin = pptlMask ? *pptlMask : POINTL{0, 0};
    const RECTL area = Intersect(nd, RECTL{0, 0, dst->so.sizlBitmap.cx, dst->so.sizlBitmap.cy});
    std::vector<RECTL> region;
    if (clip && clip->co.iDComplexity != DC_TRIVIAL) {
        region = clip->region;
    } else {
        region.push_back(area);
    }
    std::unique_ptr<Snapshot> snapshot;
    // When both are the same surface, pixels written early could be read again later as source, so
    // the source is read from a copy.
    if (src == dst && dst->so.pvBits) {
        snapshot = std::make_unique<Snapshot>(src->so);
    }
    const SURFOBJ& source = snapshot ? snapshot->so : src->so;
    const ULONG bpp = BitsPerPixel(dst->so.iBitmapFormat);
    const ULONG bits = bpp >= 32 ? 0xFFFFFFFF : (1u << bpp) - 1;
    for (const RECTL& r : region) {
        const RECTL part = Intersect(area, r);
        for (LONG y = part.top; y < part.bottom; ++y) {
            // The centre of destination row k lies at k + 1/2; doubling both sides keeps the
            // scaling in whole numbers. Stretching 2 rows to 4 gives 2/8, 6/8, 10/8 and 14/8, so
            // rows 0, 0, 1, 1; shrinking 4 to 2 gives rows 1 and 3. As 2k + 1 is below 2 * adh,
            // the result stays below ah.
            const LONGLONG iy = (2 * (LONGLONG{y} - nd.top) + 1) * ah / (2 * adh);
            // Mirroring counts from the far end: of 2 rows, row 0 becomes row 1.
            const LONGLONG oy = flipY ? ah - 1 - iy : iy;
            const LONGLONG sy = st + oy;
            for (LONG x = part.left; x < part.right; ++x) {
                const LONGLONG ix = (2 * (LONGLONG{x} - nd.left) + 1) * aw / (2 * adw);
                const LONGLONG ox = flipX ? aw - 1 - ix : ix;
                const LONGLONG sx = sl + ox;
                // The source rectangle may reach past its bitmap. Destination pixels that fall
                // there keep their value, while the scale still follows the whole rectangle.
                if (sx < 0 || sy < 0 || sx >= source.sizlBitmap.cx || sy >= source.sizlBitmap.cy) {
                    continue;
                }
                ULONG rop3 = foreground;
                if (masked) {
                    // The mask is addressed by the offset within the source rectangle, after
                    // mirroring, not by the source coordinate. With the source rectangle at 10, an
                    // offset of 3 and the mask point at 0, source pixel 13 goes with mask pixel 3.
                    const LONGLONG mx = maskOrigin.x + ox;
                    const LONGLONG my = maskOrigin.y + oy;
                    if (mx < 0 || my < 0 || mx >= mask->so.sizlBitmap.cx || my >= mask->so.sizlBitmap.cy) {
                        continue;
                    }
                    rop3 = GetPixel(mask->so, static_cast<LONG>(mx), static_cast<LONG>(my)) ? foreground
                                                                                            : background;
                }
                const ULONG sp =
                    Translate(xlate, GetPixel(source, static_cast<LONG>(sx), static_cast<LONG>(sy)));
                const ULONG p = needPattern ? paint.At(x, y) : 0;
                PutPixel(dst->so, x, y, Rop3(rop3, p, sp, GetPixel(dst->so, x, y)) & bits);
            }
        }
    }
    // Reached also when clipping left no pixel to draw, but not for the zero-sized rectangles that
    // returned earlier.
    ++dst->so.iUniq;
    return true;
}

} // namespace

GDI_API BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                           COLORADJUSTMENT* pca, POINTL*, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                           ULONG iMode) {
    BOOL result = FALSE;
    HSURF dstHandle = nullptr;
    HSURF srcHandle = nullptr;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        // No brush is passed: neither of the two ROP4 reads the pattern, so Stretch does not ask
        // for a paint. The presence of a mask alone decides between them.
        result = Stretch(state, psoDest, psoSrc, psoMask, pco, pxlo, prclDest, prclSrc, pptlMask, nullptr,
                         nullptr, psoMask ? kMaskedSourceCopy : kSourceCopy, &dstHandle, &srcHandle)
                     ? TRUE
                     : FALSE;
    }
    if (!result) {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    if (CallLogOn()) {
        AppendCall("EngStretchBlt dst=" + HandleName(dstHandle) + " src=" + HandleName(srcHandle) + " dest=" +
                   RectText(prclDest) + " source=" + RectText(prclSrc) + " mode=" + std::to_string(iMode) +
                   AdjustmentText(pca) + " result=" + std::to_string(result));
    }
    return result;
}

// Shares Stretch with EngStretchBlt but passes the caller's ROP4 and brush, so a mask picks
// between ROP3 only if the two bytes differ. The mode affects the log entry alone.
GDI_API BOOL EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                              XLATEOBJ* pxlo, COLORADJUSTMENT*, POINTL*, RECTL* prclDest, RECTL* prclSrc,
                              POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, ROP4 rop4) {
    BOOL result = FALSE;
    HSURF dstHandle = nullptr;
    HSURF srcHandle = nullptr;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        result = Stretch(state, psoDest, psoSrc, psoMask, pco, pxlo, prclDest, prclSrc, pptlMask, pbo,
                         nullptr, rop4, &dstHandle, &srcHandle)
                     ? TRUE
                     : FALSE;
    }
    if (!result) {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    if (CallLogOn()) {
        AppendCall("EngStretchBltROP dst=" + HandleName(dstHandle) + " src=" + HandleName(srcHandle) +
                   " dest=" + RectText(prclDest) + " source=" + RectText(prclSrc) + " mode=" +
                   std::to_string(iMode) + " rop4=" + Hex(rop4) + " result=" + std::to_string(result));
    }
    return result;
}
