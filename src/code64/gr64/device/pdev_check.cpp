// The device-state check that guards every entry point: both magic words of a RenderPdev intact.
#include "gr64/entry_points.h"
#include "gr64/device/render_pdev.h"

#include "platform/winbase.h"

namespace gryn::render {

int GrCheckPdev(const void* pdev) {
    const auto* p = static_cast<const RenderPdev*>(pdev);
    return p && p->headMagic == kRenderPdevMagic && p->tailMagic == kRenderPdevMagic ? 1 : 0;
}

RenderPdev* GrPdevOf(DHPDEV pdev) {
    if (!GrCheckPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<RenderPdev*>(pdev);
}

RenderPdev* GrPdevOfSurface(const SURFOBJ* surface) {
    return GrPdevOf(surface ? surface->dhpdev : nullptr);
}

} // namespace gryn::render
