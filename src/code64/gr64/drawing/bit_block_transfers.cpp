// Bit-block transfer entry points: bitmaps onto the page as image records, fills of rectangles
// with a brush, and the engine's own drawing where the page is a raster.
#include "gr64/entry_points.h"
#include "gr64/drawing/graphics_state.h"
#include "gr64/drawing/image_paths.h"
#include "gr64/drawing/page_drawing.h"
#include "gr64/device/render_pdev.h"

#include <array>

namespace gryn::render {

namespace {

constexpr ULONG kSourceCopy = 0xCC0020;
constexpr ULONG kEraseColor = 0xFFFFFFFF;

// The ROP3 of a 32-bit raster operation.
constexpr ULONG GrRop3Of(ULONG rop) {
    return (rop >> 16) & 0xFF;
}

// The start every transfer shares: the target's device state, or null with the answer in
// *answer: FALSE for an invalid device state (last error ERROR_INVALID_PARAMETER) or a failed job,
// TRUE when the device state draws nothing.
RenderPdev* StartTransfer(const SURFOBJ* target, BOOL* answer) {
    *answer = FALSE;
    RenderPdev* pdev = GrPdevOfSurface(target);
    if (!pdev) {
        return nullptr;
    }
    if (pdev->hiddenFunc18 != 0) {
        *answer = TRUE;
        return nullptr;
    }
    return (pdev->stateFlags & kPdevJobFailed) != 0 ? nullptr : pdev;
}

// The ROP4 that leaves the page as it is.
constexpr ROP4 kLeavePage = 0xAAAA;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
// ROP3 codes of the fill path that fill without a brush of the caller's.
constexpr ULONG kRop3Black = 0x00;
constexpr ULONG kRop3White = 0xFF;
constexpr ULONG kRop3InvertPage = 0x55;
// The ROP3 of a source copy, and the page kept where a mask is clear.
constexpr ULONG kRop3Source = 0xCC;
constexpr ULONG kRop3Page = 0xAA;
constexpr ROP4 kSourceCopyUnmasked = 0xCCAA;
constexpr ROP4 kSourceCopyAll = 0xCCCC;

// The ROP2 of each ROP3 that reads no source (bit (P << 1 | D) of the ROP2's truth table, which
// is its code - 1, is bit (P << 2 | D) of the ROP3); 0 for a ROP3 that reads the source.
constexpr std::array<BYTE, 256> MakeRop3ToRop2() {
    std::array<BYTE, 256> table{};
    for (ULONG rop3 = 0; rop3 < 256; ++rop3) {
        if (((rop3 >> 2) ^ rop3) & 0x33) {
            continue;
        }
        ULONG truth = 0;
        for (ULONG p = 0; p < 2; ++p) {
            for (ULONG d = 0; d < 2; ++d) {
                if (rop3 & (1u << (p << 2 | d))) {
                    truth |= 1u << (p << 1 | d);
                }
            }
        }
        table[rop3] = static_cast<BYTE>(truth + 1);
    }
    return table;
}
constexpr std::array<BYTE, 256> kRop3ToRop2 = MakeRop3ToRop2();
static_assert(kRop3ToRop2[0x00] == 1 && kRop3ToRop2[0xFF] == 16 && kRop3ToRop2[0xF0] == 13 &&
              kRop3ToRop2[0x0F] == 4 && kRop3ToRop2[0x5A] == 7 && kRop3ToRop2[0xA5] == 10 &&
              kRop3ToRop2[0xAA] == 11 && kRop3ToRop2[0x55] == 6 && kRop3ToRop2[0xA0] == 9 &&
              kRop3ToRop2[0xFA] == 15 && kRop3ToRop2[0x50] == 5 && kRop3ToRop2[0xCC] == 0);

// The mix of a ROP4: the ROP2 of its foreground ROP3 and, in the next byte, of its background.
constexpr MIX GrRop4ToMix(ROP4 rop4) {
    return kRop3ToRop2[rop4 & 0xFF] + 256u * kRop3ToRop2[(rop4 >> 8) & 0xFF];
}

bool HostManaged(const BRUSHOBJ* brush) {
    return brush && (brush->flColorType & BR_HOST_ICM) != 0;
}

// Fills the device state's solid-colour slot with the two colours.
GrRealizedBrush* SolidSlot(RenderPdev* pdev, std::uint32_t first, std::uint32_t second) {
    GrRealizedBrush& slot = pdev->solidBrush;
    slot.kind = kGrBrushSolid;
    slot.originX = slot.originY = 0;
    slot.firstColor = first;
    slot.secondColor = second;
    return &slot;
}

// The brush a fill draws with: black or white for the ROP3 that fill with them, white for the
// inversion without a brush of the caller's, else the caller's brush.
GrRealizedBrush* FillBrush(RenderPdev* pdev, SURFOBJ* target, BRUSHOBJ* brush, POINTL* origin, ULONG rop3) {
    if (rop3 == kRop3Black || rop3 == kRop3White) {
        return SolidSlot(pdev, rop3 == kRop3Black ? kBlack : kWhite, kWhite);
    }
    if (rop3 == kRop3InvertPage && !brush) {
        return SolidSlot(pdev, kWhite, kWhite);
    }
    return GrGetDrawBrush(pdev, target, brush, origin);
}

// A clip of more curves than the device takes, on a device state that limits them: the clip's
// region goes out as span records in place of the rectangle. True when the spans were written.
bool FilledAsSpans(RenderPdev* pdev, CLIPOBJ* clip, const RECTL* target) {
    if (!pdev->curveLimitSwitch || !clip || clip->iDComplexity != DC_COMPLEX) {
        return false;
    }
    PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
    if (!path) {
        return false;
    }
    const bool spans = !GrPathWithinLimit(pdev, path) && GrSetClip(pdev, nullptr) == 0 &&
                       GrWriteClipSpans(&pdev->stream, clip, target) != nullptr;
    EngDeletePath(path);
    return spans;
}

// A rectangle filled with a brush and the mix of the ROP4.
BOOL FillRectangle(RenderPdev* pdev, SURFOBJ* target, CLIPOBJ* clip, const RECTL* rect, BRUSHOBJ* brush,
                   POINTL* origin, ROP4 rop4) {
    const ULONG rop3 = rop4 & 0xFF;
    const GrRealizedBrush* drawBrush = FillBrush(pdev, target, brush, origin, rop3);
    if (!drawBrush || !GrSetBrush(pdev, drawBrush)) {
        return FALSE;
    }
    ColorState colors{};
    GrSplitMix(pdev, GrRop4ToMix(rop4), &colors, 0);
    colors.firstColor = drawBrush->firstColor;
    colors.secondColor = drawBrush->secondColor;
    colors.kind = kGrDrawFill;
    colors.hostManaged = HostManaged(brush) ? 1 : 0;
    GrSwapColorState(&colors);
    if (!GrSetColor(pdev, &colors) || !GrSetBackground(pdev, colors.backgroundMode) ||
        !GrSetRop(pdev, GrRop2ToRop3(colors.rop2))) {
        return FALSE;
    }
    if (FilledAsSpans(pdev, clip, rect)) {
        return TRUE;
    }
    if (GrSetClip(pdev, clip) == -1) {
        return FALSE;
    }
    return GrWriteRectRecord(&pdev->stream, rect, rect, kGrModeFillAlternate) ? TRUE : FALSE;
}

// A bitmap drawn with the ROP4, its colour state from the brush when there is one.
BOOL DrawImage(RenderPdev* pdev, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
               XLATEOBJ* xlate, const RECTL* rect, const POINTL* sourcePoint, const POINTL* maskPoint,
               BRUSHOBJ* brush, POINTL* origin, ROP4 rop4) {
    ColorState colors{};
    colors.firstColor = kWhite;
    colors.secondColor = kWhite;
    if (brush) {
        if (const GrRealizedBrush* drawBrush = GrGetDrawBrush(pdev, target, brush, origin)) {
            if (!GrSetBrush(pdev, drawBrush)) {
                return FALSE;
            }
            colors.firstColor = drawBrush->firstColor;
            colors.secondColor = drawBrush->secondColor;
        }
    }
    colors.backgroundMode =
        ((rop4 >> 8) & 0xFF) == kRop3Page ? kGrBackgroundTransparent : kGrBackgroundOpaque;
    if (!GrSetBackground(pdev, colors.backgroundMode)) {
        return FALSE;
    }
    const ULONG rop = rop4 == kSourceCopyUnmasked && !mask ? kRop3Source : rop4 & 0xFF;
    if (!GrSetRop(pdev, rop)) {
        return FALSE;
    }
    colors.rop2 = static_cast<std::uint16_t>(kRop3ToRop2[rop4 & 0xFF]);
    colors.kind = kGrDrawImage;
    colors.hostManaged = HostManaged(brush) ? 1 : 0;
    GrSwapColorState(&colors);
    if (!GrSetColor(pdev, &colors) || GrSetClip(pdev, clip) == -1) {
        return FALSE;
    }
    return GrBltImage(pdev, xlate, source, rect, sourcePoint, mask, maskPoint, rop4);
}

// A monochrome job whose colour process asks for it leaves stretched images to the engine's
// halftone.
bool HalftoneJob(const RenderPdev* pdev) {
    return pdev->colorProcess == 1 && pdev->color == 1;
}

// The colour adjustment the engine's halftone takes when the caller gives none.
COLORADJUSTMENT DefaultColorAdjustment() {
    COLORADJUSTMENT adjustment{};
    adjustment.caSize = sizeof(COLORADJUSTMENT);
    adjustment.caRedGamma = adjustment.caGreenGamma = adjustment.caBlueGamma = 10000;
    adjustment.caReferenceWhite = 10000;
    return adjustment;
}

} // namespace

extern "C" BOOL DrvStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                              COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect,
                              RECTL* sourceRect, POINTL* maskPoint, ULONG mode) {
    BOOL answer = FALSE;
    RenderPdev* pdev = StartTransfer(target, &answer);
    if (!pdev) {
        return answer;
    }
    if (pdev->rasterMode != 0) {
        return EngStretchBlt(target, source, mask, clip, xlate, adjustment, halftoneOrigin, targetRect,
                             sourceRect, maskPoint, HalftoneJob(pdev) ? HALFTONE : mode);
    }
    if (!source || source->iType != STYPE_BITMAP) {
        return FALSE;
    }
    if (pdev->hiddenFunc30 != 0 && HalftoneJob(pdev)) {
        COLORADJUSTMENT standard = DefaultColorAdjustment();
        return EngStretchBlt(target, source, mask, clip, xlate, adjustment ? adjustment : &standard,
                             halftoneOrigin, targetRect, sourceRect, maskPoint, HALFTONE);
    }
    if (GrSetClip(pdev, clip) == -1 || !GrSetRop(pdev, kRop3Source)) {
        return FALSE;
    }
    return GrStretchImage(pdev, xlate, source, adjustment, halftoneOrigin, targetRect, sourceRect, mask,
                          maskPoint, mask ? kSourceCopyUnmasked : kSourceCopyAll);
}

extern "C" BOOL DrvStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                                 XLATEOBJ* xlate, COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin,
                                 RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint, ULONG,
                                 BRUSHOBJ* brush, DWORD rop4) {
    BOOL answer = FALSE;
    RenderPdev* pdev = StartTransfer(target, &answer);
    if (!pdev) {
        return answer;
    }
    if (!source || source->iType != STYPE_BITMAP) {
        return FALSE;
    }
    ColorState colors{};
    colors.backgroundMode =
        ((rop4 >> 8) & 0xFF) == kRop3Page ? kGrBackgroundTransparent : kGrBackgroundOpaque;
    if (!GrSetBackground(pdev, colors.backgroundMode)) {
        return FALSE;
    }
    colors.firstColor = kWhite;
    colors.secondColor = kWhite;
    if (brush) {
        if (const GrRealizedBrush* drawBrush = GrGetDrawBrush(pdev, target, brush, halftoneOrigin)) {
            if (!GrSetBrush(pdev, drawBrush)) {
                return FALSE;
            }
            colors.firstColor = drawBrush->firstColor;
            colors.secondColor = drawBrush->secondColor;
        }
    }
    colors.kind = kGrDrawImage;
    colors.hostManaged = HostManaged(brush) ? 1 : 0;
    GrSwapColorState(&colors);
    if (!GrSetColor(pdev, &colors)) {
        return FALSE;
    }
    const ULONG rop = rop4 == kSourceCopyUnmasked && !mask ? kRop3Source : rop4 & 0xFF;
    if (!GrSetRop(pdev, rop) || GrSetClip(pdev, clip) == -1) {
        return FALSE;
    }
    return GrStretchImage(pdev, xlate, source, adjustment, halftoneOrigin, targetRect, sourceRect, mask,
                          maskPoint, rop4);
}

extern "C" BOOL DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                          RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
                          POINTL* brushOrigin, ROP4 rop4) {
    BOOL answer = FALSE;
    RenderPdev* pdev = StartTransfer(target, &answer);
    if (!pdev) {
        return answer;
    }
    // A raster page is the engine's to draw.
    if (pdev->rasterMode != 0) {
        return EngBitBlt(target, source, mask, clip, xlate, targetRect, sourcePoint, maskPoint, brush,
                         brushOrigin, rop4);
    }
    if (!targetRect) {
        return FALSE;
    }
    if ((rop4 & 0xFFFF) == kLeavePage) {
        return TRUE;
    }
    const ULONG rop3 = rop4 & 0xFF;
    if (source && rop3 != kRop3Black && rop3 != kRop3White) {
        return DrawImage(pdev, target, source, mask, clip, xlate, targetRect, sourcePoint, maskPoint, brush,
                         brushOrigin, rop4);
    }
    return FillRectangle(pdev, target, clip, targetRect, brush, brushOrigin, rop4);
}

extern "C" BOOL DrvCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate,
                            RECTL* targetRect, POINTL* sourcePoint) {
    if (!target || !source || !targetRect) {
        GrPdevOfSurface(target);
        return FALSE;
    }
    // From the device surface (the engine reads the page back): the bitmap becomes white.
    if (source->iType != STYPE_BITMAP) {
        return EngEraseSurface(target, targetRect, kEraseColor);
    }
    if (target->iType != STYPE_DEVICE) {
        return FALSE;
    }
    BOOL answer = FALSE;
    RenderPdev* pdev = StartTransfer(target, &answer);
    if (!pdev) {
        return answer;
    }
    if (!GrSetRop(pdev, GrRop3Of(kSourceCopy)) || GrSetClip(pdev, clip) == -1) {
        return FALSE;
    }
    return GrCopyImage(pdev, xlate, source, sourcePoint, targetRect);
}

} // namespace gryn::render
