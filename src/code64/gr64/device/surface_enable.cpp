// The drawing surface of a device state: a banding bitmap in raster mode, a device surface for
// the display list otherwise.
#include "gr64/entry_points.h"
#include "gr64/device/render_pdev.h"
#include "gr64/device/surface.h"

namespace gryn::render {

namespace {

// The band is about 300 KB of 1-bit rows, a multiple of 32 rows.
constexpr ULONG kBandBytes = 307200;
constexpr FLONG kRasterHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT;
constexpr FLONG kVectorHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH |
                               HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_COPYBITS;

HSURF CreateBandSurface(const RenderPdev* pdev) {
    const auto width = static_cast<ULONG>(pdev->pageWidth);
    const auto height = static_cast<ULONG>(pdev->pageHeight);
    // A zero width would make the row size in the band division below zero, so an empty page gets
    // no surface.
    if (width == 0 || height == 0) {
        return nullptr;
    }
    // Rows are counted at 1 bit a pixel even when the bitmap is 24-bit, so a colour band takes
    // about 24 times the memory. A width of 4960 gives 620 bytes a row, 495 rows, cut to 480, plus
    // 32: 512. The added 32 keeps the height above zero for very wide pages.
    ULONG bandHeight = kBandBytes / (((width + 31) / 32) * 4) / 32 * 32 + 32;
    // A page shorter than the band becomes one band of its own height, which need not be a
    // multiple of 32.
    if (height < bandHeight) {
        bandHeight = height;
    }
    const ULONG format = pdev->colorProcess == 1 && pdev->color == 1 ? BMF_1BPP : BMF_24BPP;
    const SIZEL size{static_cast<LONG>(width), static_cast<LONG>(bandHeight)};
    HBITMAP bitmap = EngCreateBitmap(size, static_cast<LONG>(GrBitmapRowBytes(format, width)), format,
                                     BMF_TOPDOWN, nullptr);
    HSURF surface = reinterpret_cast<HSURF>(bitmap);
    if (surface && !EngMarkBandingSurface(surface)) {
        EngDeleteSurface(surface);
        return nullptr;
    }
    return surface;
}

// The device state itself serves as the surface's handle, and no pixel buffer is allocated here.
HSURF CreateVectorSurface(RenderPdev* pdev) {
    const bool oneBit = pdev->hiddenFunc30 != 0 && pdev->colorProcess == 1 && pdev->color == 1;
    const SIZEL size{static_cast<LONG>(pdev->printableWidth), static_cast<LONG>(pdev->printableLength)};
    return EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, oneBit ? BMF_1BPP : BMF_24BPP);
}

} // namespace

extern "C" HSURF DrvEnableSurface(DHPDEV dhpdev) {
    RenderPdev* pdev = GrPdevOf(dhpdev);
    if (!pdev) {
        return nullptr;
    }
    HSURF surface = pdev->rasterMode != 0 ? CreateBandSurface(pdev) : CreateVectorSurface(pdev);
    if (!surface) {
        return nullptr;
    }
    FLONG hooks = kRasterHooks;
    if (pdev->rasterMode == 0) {
        // DrvStretchBltROP has no raster branch, so its hook is set for vector surfaces only, and
        // only while hiddenFunc5 is zero.
        hooks = pdev->hiddenFunc5 != 0 ? kVectorHooks : kVectorHooks | HOOK_STRETCHBLTROP;
    }
    pdev->surface = surface;
    if (!EngAssociateSurface(surface, pdev->engineDevice, hooks)) {
        EngDeleteSurface(surface);
        // Cleared so that a later DrvDisableSurface does not delete the same surface again.
        pdev->surface = nullptr;
        return nullptr;
    }
    return surface;
}

extern "C" void DrvDisableSurface(DHPDEV dhpdev) {
    // An invalid device state is ignored without a last error.
    if (!GrCheckPdev(dhpdev)) {
        return;
    }
    auto* pdev = reinterpret_cast<RenderPdev*>(dhpdev);
    // The null check and the reset make a repeated call harmless.
    if (pdev->surface) {
        EngDeleteSurface(pdev->surface);
        pdev->surface = nullptr;
    }
}

} // namespace gryn::render
