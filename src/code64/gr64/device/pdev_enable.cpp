// The device state's life: DrvEnablePDEV builds it, DrvCompletePDEV gives it its engine device,
// DrvDisablePDEV frees it.
#include "gr64/drawing/brushes.h"
#include "gr64/device/device_info.h"
#include "gr64/entry_points.h"
#include "gr64/device/render_pdev.h"
#include "settings/engine/render.h"

#include "platform/winbase.h"

#include <cstring>

namespace gryn::render {

namespace {

// The merge flags of the job devmode at enable time (merge the devmode; keep the print type lock).
constexpr DevmodeMergeFlags kEnableMergeFlags =
    DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kKeepPrintTypeLock;
static_assert(static_cast<std::uint32_t>(kEnableMergeFlags) == 0x10008);

// Frees what the device state holds outside its settings and pool: clip cache, default palette,
// device font list, filter list and chain, and a colour transform not deleted. The output binding
// and the surface are not touched (the document end and DrvDisableSurface release them).
void ReleaseDeviceResources(RenderPdev* pdev) {
    GrFreeClipCache(pdev, pdev->clipCache);
    GrFreeColorTransform(pdev);
    if (pdev->defaultPalette) {
        EngDeletePalette(pdev->defaultPalette);
        pdev->defaultPalette = nullptr;
    }
    GrFree(pdev->pool, pdev->deviceFonts);
    pdev->deviceFonts = nullptr;
    FreePluginList(pdev->filterList);
    pdev->filterList = nullptr;
    // The filter chain is built at the document start from pool blocks; the pool releases it.
    pdev->filterChain = nullptr;
}

// Steps 3-5 of the enable: the context with the job's devmode, the devmode copy, the settings
// copy, GDIINFO and DEVINFO. False when one of them fails.
bool BuildFromSettings(RenderPdev* pdev, const DEVMODEW* devmode, ULONG gdiInfoBytes, ULONG* gdiInfo,
                       ULONG devInfoBytes, DEVINFO* devInfo) {
    pdev->context = CreateContext(pdev->printer, pdev->printer, nullptr, ContextKind::kRenderingRequest);
    if (!pdev->context) {
        return false;
    }
    const std::uint32_t devmodeBytes =
        devmode ? static_cast<std::uint32_t>(devmode->dmSize) + devmode->dmDriverExtra : 0;
    if (!DevmodeMerge(pdev->context, devmode, devmodeBytes, kEnableMergeFlags)) {
        return false;
    }
    if (devmode && devmodeBytes != 0) {
        pdev->jobDevmode = static_cast<DEVMODEW*>(GrAlloc(pdev->pool, devmodeBytes));
        if (!pdev->jobDevmode) {
            return false;
        }
        std::memcpy(pdev->jobDevmode, devmode, devmodeBytes);
        pdev->jobDevmodeBytes = devmodeBytes;
    }
    if (!GrInitPdevFromSettings(pdev)) {
        return false;
    }
    GrFillGdiInfo(pdev, gdiInfoBytes, reinterpret_cast<GDIINFO*>(gdiInfo));
    const ULONG patternSize = GrHalftonePatternSize(pdev->resolution, pdev->resolution);
    return GrFillDevInfo(pdev, devInfoBytes, devInfo, patternSize) != 0;
}

} // namespace

void GrFreePdev(RenderPdev* pdev) {
    if (!pdev) {
        return;
    }
    GrFree(pdev->pool, pdev->jobDevmode);
    pdev->jobDevmode = nullptr;
    pdev->jobDevmodeBytes = 0;
    pdev->module = nullptr;
    // The context is parked for the next device state of the printer.
    DestroyContextEx(pdev->context, ReleaseType::kPark);
    pdev->context = nullptr;
    // The magic words go first, so that a stale pointer to the freed state is refused.
    pdev->headMagic = pdev->tailMagic = 0;
    GrDestroyPool(pdev->pool);
}

extern "C" DHPDEV DrvEnablePDEV(DEVMODEW* devmode, LPWSTR, ULONG patternCount, HSURF* patterns,
                                ULONG gdiInfoBytes, ULONG* gdiInfo, ULONG devInfoBytes, DEVINFO* devInfo,
                                HDEV, LPWSTR, HANDLE printer) {
    GrPool* pool = GrCreatePool();
    auto* pdev = static_cast<RenderPdev*>(GrAlloc(pool, sizeof(RenderPdev)));
    if (!pdev) {
        GrDestroyPool(pool);
        return nullptr;
    }
    std::memset(pdev, 0, sizeof(RenderPdev));
    pdev->pool = pool;
    pdev->headMagic = pdev->tailMagic = kRenderPdevMagic;
    pdev->printer = printer;
    pdev->stream.printer = printer;
    pdev->module = GrModuleHandle();

    bool ok = pdev->module && BuildFromSettings(pdev, devmode, gdiInfoBytes, gdiInfo, devInfoBytes, devInfo);
    if (ok) {
        pdev->deviceFonts = nullptr;
        if (devInfo && devInfoBytes >= offsetof(DEVINFO, cFonts) + sizeof(devInfo->cFonts)) {
            devInfo->cFonts = 0;
        }
        for (ULONG i = 0; patterns && i < patternCount; ++i) {
            patterns[i] = nullptr;
        }
        // An empty clip cache; the device state cannot draw clipped output without one.
        ok = GrAllocClipCache(pdev) != 0;
    }
    if (!ok) {
        ReleaseDeviceResources(pdev);
        GrFreePdev(pdev);
        return nullptr;
    }
    pdev->osVersion.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    GetVersionExW(&pdev->osVersion);
    return reinterpret_cast<DHPDEV>(pdev);
}

extern "C" void DrvCompletePDEV(DHPDEV dhpdev, HDEV engineDevice) {
    if (RenderPdev* pdev = GrPdevOf(dhpdev)) {
        pdev->engineDevice = engineDevice;
    }
}

extern "C" void DrvDisablePDEV(DHPDEV dhpdev) {
    RenderPdev* pdev = GrPdevOf(dhpdev);
    if (!pdev) {
        return;
    }
    ReleaseDeviceResources(pdev);
    GrFreePdev(pdev);
}

} // namespace gryn::render
