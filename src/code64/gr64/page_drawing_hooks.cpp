// The drawing state of pages and bands until the drawing records are written: no clip, no ROP and
// no image records go out, and the page caches hold nothing to reset.
#include "page_drawing.h"

int GrSetClip(RenderPdev*, CLIPOBJ*) {
    return 0;
}

int GrSetRop(RenderPdev*, ULONG) {
    return 1;
}

BOOL GrCopyImage(RenderPdev*, XLATEOBJ*, SURFOBJ*, const POINTL*, const RECTL*) {
    return TRUE;
}

void GrResetPageGraphicsState(RenderPdev*) {}

void GrResetGlyphDownload(RenderPdev*) {}
