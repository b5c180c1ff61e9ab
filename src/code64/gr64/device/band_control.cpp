// The bands of a raster page: the engine draws each band into the banding bitmap, the driver
// writes the finished band's image and hands out the origin of the next band.
#include "gr64/entry_points.h"
#include "gr64/drawing/page_drawing.h"
#include "gr64/device/render_pdev.h"

#include <cstring>

namespace gryn::render {

namespace {

// The ROP3 of SRCCOPY: a band is copied as it was drawn.
constexpr ULONG kRopSourceCopy = 0xCC;

// The band bitmap's size; false when the device state has no bitmap surface.
bool BandSize(const RenderPdev* pdev, SIZEL* size) {
    SURFOBJ* band = pdev->surface ? EngLockSurface(pdev->surface) : nullptr;
    if (!band) {
        return false;
    }
    *size = band->sizlBitmap;
    EngUnlockSurface(band);
    return true;
}

// Makes the band bitmap white.
void FillBandWhite(const RenderPdev* pdev) {
    SURFOBJ* band = pdev->surface ? EngLockSurface(pdev->surface) : nullptr;
    if (!band) {
        return;
    }
    if (band->pvBits && band->cjBits != 0) {
        std::memset(band->pvBits, 0xFF, band->cjBits);
    }
    EngUnlockSurface(band);
}

void SetOrigin(POINTL* origin, LONG x, LONG y) {
    if (origin) {
        origin->x = x;
        origin->y = y;
    }
}

} // namespace

extern "C" BOOL DrvStartBanding(SURFOBJ* surface, POINTL* origin) {
    RenderPdev* pdev = GrPdevOfSurface(surface);
    if (!pdev) {
        return FALSE;
    }
    // A spooled page that the engine did not start is started by its first band.
    if (pdev->emfSpool != 0 && pdev->pageStarted == 0) {
        if (!DrvStartPage(surface)) {
            return FALSE;
        }
        pdev->pageStarted = 0;
    }
    pdev->bandX = pdev->bandY = 0;
    SetOrigin(origin, 0, 0);
    if (GrSetClip(pdev, nullptr) == -1 || !GrSetRop(pdev, kRopSourceCopy)) {
        return FALSE;
    }
    FillBandWhite(pdev);
    return TRUE;
}

extern "C" BOOL DrvNextBand(SURFOBJ* surface, POINTL* origin) {
    RenderPdev* pdev = GrPdevOfSurface(surface);
    if (!pdev) {
        return FALSE;
    }
    SIZEL size{};
    if (!BandSize(pdev, &size)) {
        return FALSE;
    }
    const RECTL band{pdev->bandX, pdev->bandY, pdev->bandX + size.cx, pdev->bandY + size.cy};
    // The page ends with the band that reaches its bottom: a band that would start at or below the
    // page's last line holds nothing of the page, so none is handed out.
    const bool pageEnds = band.bottom >= pdev->pageHeight;
    // Only the part of the band on the page is written.
    const RECTL target{band.left, band.top, band.right, pageEnds ? pdev->pageHeight : band.bottom};
    const POINTL bandOrigin{pdev->bandX, pdev->bandY};
    if (!GrCopyImage(pdev, nullptr, surface, &bandOrigin, &target)) {
        return FALSE;
    }
    FillBandWhite(pdev);
    if (pageEnds) {
        pdev->bandX = pdev->bandY = -1;
        SetOrigin(origin, -1, -1);
        return DrvSendPage(surface);
    }
    pdev->bandY = band.bottom;
    SetOrigin(origin, pdev->bandX, pdev->bandY);
    return TRUE;
}

} // namespace gryn::render
