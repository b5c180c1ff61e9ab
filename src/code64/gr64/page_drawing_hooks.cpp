// The drawing of pages and bands until the image and text records are written: no image records
// go out, and no glyphs are downloaded.
#include "page_drawing.h"

BOOL GrCopyImage(RenderPdev*, XLATEOBJ*, SURFOBJ*, const POINTL*, const RECTL*) {
    return TRUE;
}

void GrResetGlyphDownload(RenderPdev*) {}
