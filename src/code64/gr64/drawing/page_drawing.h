// The drawing state the page and band control relies on: the clip and ROP of a band, the image of
// a finished band, and the page's caches that every page start resets.
#pragma once

#include "gdi/gdi.h"
#include "gr64/drawing/graphics_state.h"

struct CLIPOBJ;
struct XLATEOBJ;

namespace gryn::render {

struct RenderPdev;

// Writes the source surface's pixels at sourcePoint as the image of the target rectangle
// (translation: none or the colour translation). TRUE, or FALSE when the image could not be
// written (neither record writer wrote it, among the other failures).
BOOL GrCopyImage(RenderPdev* pdev, XLATEOBJ* translation, SURFOBJ* source, const POINTL* sourcePoint,
                 const RECTL* target);
// Forgets what the page's records have set (clip, ROP, background, brush, colour, line attributes,
// font), so that the new page writes each again before it is used.
void GrResetPageGraphicsState(RenderPdev* pdev);
// Forgets the glyphs downloaded for the page (the glyph cache moves to its next generation).
void GrResetGlyphDownload(RenderPdev* pdev);

} // namespace gryn::render
