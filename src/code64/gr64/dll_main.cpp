// Process attach and detach of the rendering library, and the three driver functions the engine
// calls by name: the driver-info query, the enable with the table of graphics entry points, and
// the disable.
#include "gr64/entry_points.h"
#include "gr64/device/render_context_steps.h"
#include "gr64/device/render_pdev.h"

#include "platform/winbase.h"
#include "platform/wintypes.h"
#include "settings/engine/engine.h"

namespace gryn::render {

namespace {

// The library runs the rendering builds of the engine steps, and its contexts live by its own
// steps.
constexpr EnginePolicy kPolicy{
    .library = "PRNDV100", .build = EngineBuild::Render, .contextSteps = kRenderContextSteps};
// The library keeps its module handle from process attach on.
HINSTANCE g_module = nullptr;

// A table entry: the engine casts it back to the entry point's own signature (the cast goes
// through the generic function type).
template <typename F> PFN Entry(F* function) {
    using Generic = void (*)();
    return reinterpret_cast<PFN>(reinterpret_cast<Generic>(function));
}

// The graphics entry points, in the order the engine is given them.
const DRVFN kEntryPoints[] = {
    {INDEX_DrvEnablePDEV, Entry(DrvEnablePDEV)},
    {INDEX_DrvDisablePDEV, Entry(DrvDisablePDEV)},
    {INDEX_DrvCompletePDEV, Entry(DrvCompletePDEV)},
    {INDEX_DrvResetPDEV, Entry(DrvResetPDEV)},
    {INDEX_DrvEnableSurface, Entry(DrvEnableSurface)},
    {INDEX_DrvDisableSurface, Entry(DrvDisableSurface)},
    {INDEX_DrvStartPage, Entry(DrvStartPage)},
    {INDEX_DrvSendPage, Entry(DrvSendPage)},
    {INDEX_DrvStartDoc, Entry(DrvStartDoc)},
    {INDEX_DrvEndDoc, Entry(DrvEndDoc)},
    {INDEX_DrvStartBanding, Entry(DrvStartBanding)},
    {INDEX_DrvNextBand, Entry(DrvNextBand)},
    {INDEX_DrvBitBlt, Entry(DrvBitBlt)},
    {INDEX_DrvStretchBlt, Entry(DrvStretchBlt)},
    {INDEX_DrvStrokePath, Entry(DrvStrokePath)},
    {INDEX_DrvFillPath, Entry(DrvFillPath)},
    {INDEX_DrvStrokeAndFillPath, Entry(DrvStrokeAndFillPath)},
    {INDEX_DrvRealizeBrush, Entry(DrvRealizeBrush)},
    {INDEX_DrvEscape, Entry(DrvEscape)},
    {INDEX_DrvGetGlyphMode, Entry(DrvGetGlyphMode)},
    {INDEX_DrvDitherColor, Entry(DrvDitherColor)},
    {INDEX_DrvCopyBits, Entry(DrvCopyBits)},
    {INDEX_DrvQueryFont, Entry(DrvQueryFont)},
    {INDEX_DrvQueryFontData, Entry(DrvQueryFontData)},
    {INDEX_DrvQueryFontTree, Entry(DrvQueryFontTree)},
    {INDEX_DrvIcmCreateColorTransform, Entry(DrvIcmCreateColorTransform)},
    {INDEX_DrvIcmDeleteColorTransform, Entry(DrvIcmDeleteColorTransform)},
    {INDEX_DrvStretchBltROP, Entry(DrvStretchBltROP)},
    {INDEX_DrvQueryAdvanceWidths, Entry(DrvQueryAdvanceWidths)},
    {INDEX_DrvTextOut, Entry(DrvTextOut)},
};
constexpr ULONG kEntryPointCount = sizeof(kEntryPoints) / sizeof(kEntryPoints[0]);
static_assert(kEntryPointCount == 30);

// The oldest engine this driver runs under, and the least table record it fills.
constexpr ULONG kLeastEngineVersion = 0x30000;
constexpr ULONG kLeastTableBytes = sizeof(DRVENABLEDATA);

} // namespace

HINSTANCE& GrModuleHandle() {
    return g_module;
}

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    return EngineDllMain(module, reason, &g_module, &kPolicy);
}

extern "C" __attribute__((visibility("default"))) BOOL
DrvQueryDriverInfo(DWORD query, void* buffer, DWORD bufferBytes, DWORD* neededBytes) {
    if (query != DRVQUERY_USERMODE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (neededBytes) {
        *neededBytes = sizeof(DWORD);
    }
    if (!buffer || bufferBytes < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The library runs in user mode.
    *static_cast<DWORD*>(buffer) = 1;
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) BOOL DrvEnableDriver(ULONG engineVersion, ULONG tableBytes,
                                                                       DRVENABLEDATA* table) {
    if (engineVersion < kLeastEngineVersion) {
        SetLastError(ERROR_BAD_DRIVER_LEVEL);
        return FALSE;
    }
    if (tableBytes < kLeastTableBytes || !table) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    table->iDriverVersion = DDI_DRIVER_VERSION_NT5_01_SP1;
    table->c = kEntryPointCount;
    table->pdrvfn = const_cast<DRVFN*>(kEntryPoints);
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) void DrvDisableDriver() {}

} // namespace gryn::render
