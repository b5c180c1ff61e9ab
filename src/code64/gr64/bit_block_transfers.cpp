// Bit-block transfer entry points: the copy of a bitmap onto the page as an image record.
#include "entry_points.h"
#include "graphics_state.h"
#include "page_drawing.h"
#include "render_pdev.h"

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

} // namespace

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
