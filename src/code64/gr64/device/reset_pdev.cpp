// DrvResetPDEV: a new device state takes over the document of the old one (an application that
// changes the page settings between pages).
#include "gr64/drawing/brushes.h"
#include "gr64/entry_points.h"
#include "gr64/text/glyph_cache.h"
#include "gr64/job/job_settings.h"
#include "gr64/device/render_pdev.h"
#include "gr64/device/reset_merge.h"

#include <cstring>

namespace gryn::render {

namespace {

// Moves the output binding (library, job, write function, filter plug-in) to the new device
// state; the old one is marked as having handed it over, so that ending or disabling it can
// neither close nor free it a second time.
void HandOverBinding(RenderPdev* from, RenderPdev* to) {
    to->stream.library = from->stream.library;
    to->stream.job = from->stream.job;
    to->stream.write = from->stream.write;
    to->filterInUse = from->filterInUse;
    to->filterInterface = from->filterInterface;
    to->getInterface = from->getInterface;
    to->disposeInterface = from->disposeInterface;
    from->stream.library = nullptr;
    from->stream.job = nullptr;
    from->stream.write = nullptr;
    from->filterInUse = 0;
    from->filterInterface = nullptr;
    from->getInterface = nullptr;
    from->disposeInterface = nullptr;
    from->stateFlags |= kPdevBindingHandedOver;
}

// A copy of the old document name from the new device state's pool; none when it cannot be had.
void CopyDocumentName(const RenderPdev* from, RenderPdev* to) {
    if (from->documentNameLength == 0 || !from->documentName) {
        return;
    }
    auto* name = static_cast<char*>(GrAlloc(to->pool, from->documentNameLength + 2u));
    if (!name) {
        return;
    }
    std::memcpy(name, from->documentName, from->documentNameLength);
    name[from->documentNameLength] = name[from->documentNameLength + 1] = '\0';
    to->documentName = name;
    to->documentNameLength = from->documentNameLength;
}

// Makes the new job devmode's buffer large enough for the old devmode's bytes, so that the reset
// merge need not cut them; the buffer stays as it is when memory is short.
void GrowJobDevmode(RenderPdev* pdev, std::uint32_t bytes) {
    if (!pdev->jobDevmode || pdev->jobDevmodeBytes >= bytes) {
        return;
    }
    auto* grown = static_cast<DEVMODEW*>(GrAlloc(pdev->pool, bytes));
    if (!grown) {
        return;
    }
    std::memset(grown, 0, bytes);
    std::memcpy(grown, pdev->jobDevmode, pdev->jobDevmodeBytes);
    GrFree(pdev->pool, pdev->jobDevmode);
    pdev->jobDevmode = grown;
    pdev->jobDevmodeBytes = bytes;
}

} // namespace

extern "C" BOOL DrvResetPDEV(DHPDEV oldHandle, DHPDEV newHandle) {
    RenderPdev* old = GrPdevOf(oldHandle);
    RenderPdev* pdev = old ? GrPdevOf(newHandle) : nullptr;
    if (!old || !pdev) {
        return FALSE;
    }
    // Nothing to hand over before a document, or to the device state itself.
    if (!(old->stateFlags & kPdevDocumentStarted) || old == pdev) {
        return TRUE;
    }
    pdev->pageCount = old->pageCount;
    pdev->jobId = old->jobId;
    old->stateFlags |= kPdevDocumentInherited;
    pdev->stateFlags |= kPdevDocumentInherited | (old->stateFlags & kPdevDocumentStarted);
    if (!GrStreamFlush(&old->stream)) {
        return FALSE;
    }
    HandOverBinding(old, pdev);
    CopyDocumentName(old, pdev);
    // The old state's disable then finds nothing to free.
    GrTakeColorTransform(pdev, old);
    if (pdev->rasterMode != 0) {
        GrCopyUserStrings(pdev->context, old->context);
    }
    pdev->glyphCacheState = old->glyphCacheState;
    pdev->takeOver = old->takeOver;
    GrGlyphCacheReset(old);
    if (pdev->takeOver) {
        GrowJobDevmode(pdev, GrDevmodeBytes(old->jobDevmode, old->jobDevmodeBytes));
        if (GrMergeResetDevmode(old->jobDevmode, old->jobDevmodeBytes, pdev->jobDevmode,
                                pdev->jobDevmodeBytes)) {
            pdev->passthrough = old->passthrough;
            pdev->printMethod = old->printMethod;
        }
    }
    return TRUE;
}

} // namespace gryn::render
