// Surfaces of the rendering library: row sizes of engine bitmaps and the temporary surfaces into
// which the engine converts, scales or masks a source before the driver writes it.
#include "gr64/device/surface.h"

#include "gr64/device/render_pdev.h"

namespace gryn::render {

std::uint32_t GrBitmapRowBytes(ULONG format, ULONG width) {
    const ULONG bitsPerPixel = BitsPerPixel(format);
    const std::uint64_t bits = std::uint64_t{bitsPerPixel != 0 ? bitsPerPixel : 1} * width;
    return static_cast<std::uint32_t>(((bits + 7) / 8 + 3) & ~std::uint64_t{3});
}

SURFOBJ* GrCreateTempSurface(const RenderPdev* pdev, HSURF* handle, LONG width, LONG height, ULONG format) {
    if (!handle) {
        return nullptr;
    }
    *handle = nullptr;
    if (!pdev || width <= 0 || height <= 0) {
        return nullptr;
    }
    const SIZEL size{width, height};
    const auto rowBytes = static_cast<LONG>(GrBitmapRowBytes(format, static_cast<ULONG>(width)));
    HSURF surface = reinterpret_cast<HSURF>(
        EngCreateBitmap(size, rowBytes, format, BMF_TOPDOWN | BMF_NOZEROINIT, nullptr));
    if (!surface) {
        return nullptr;
    }
    if (!EngAssociateSurface(surface, pdev->engineDevice, 0)) {
        EngDeleteSurface(surface);
        return nullptr;
    }
    SURFOBJ* locked = EngLockSurface(surface);
    if (!locked) {
        EngDeleteSurface(surface);
        return nullptr;
    }
    *handle = surface;
    return locked;
}

} // namespace gryn::render
