// The drawing of pages until the text records are written: no glyphs are downloaded.
#include "page_drawing.h"

void GrResetGlyphDownload(RenderPdev*) {}
