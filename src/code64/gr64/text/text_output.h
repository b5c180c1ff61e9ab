// Text output: the engine's strings as display-list records. A string goes as device characters
// (a font record naming the font, then character or string records), as glyph outlines, or as
// glyph bitmaps downloaded once per page; the text is never rasterised here.
#pragma once

#include "gdi/gdi.h"
#include "gdi/objects.h"
#include "gr64/text/text_records.h"

#include <cstdint>

namespace gryn::render {

struct RenderPdev;

// The em width and height of a string's font in device pixels.
struct GrTextSize {
    std::uint32_t width;
    std::uint32_t height;
};

// The font of a string on the character-and-outline path: text mode 2 (device characters) or 4
// (outlines) from the font's embedding rights, mirroring, names and the string's characters, and
// the font record written when the font differs from the page's last one (a private-character
// string's font record is written every time). 1, or 0 when the font record cannot be written or
// an argument is missing.
int GrSelectFont(RenderPdev* pdev, STROBJ* string, FONTOBJ* fontObject, CLIPOBJ* clip,
                 const IFIMETRICS* metrics, const XFORML& matrix, const GrTextSize& size, TextFont* font);
// The font of a string on the downloaded-glyph path: text mode 5, or 2 for the device's own
// Mincho and Gothic faces; the font record (0x56 for mode 5, 0x50 for mode 2) as GrSelectFont
// writes it. 1 or 0 as GrSelectFont.
int GrSelectDownloadFont(RenderPdev* pdev, STROBJ* string, FONTOBJ* fontObject, CLIPOBJ* clip,
                         const IFIMETRICS* metrics, const XFORML& matrix, const GrTextSize& size,
                         TextFont* font);
// Device characters (text mode 2): one string record when the glyphs stand at a fixed pitch or
// line up along the string without rotation, each advance fitting a signed 16-bit value; else one
// character record per glyph (GrTextCharRecords). A glyph-index string sends character code 0 for
// every glyph. 1, or 0 when memory runs short (last error 8), the string cannot be enumerated or
// a record cannot be written.
int GrTextCharacters(RenderPdev* pdev, FONTOBJ* fontObject, STROBJ* string, const GrTextSize& size,
                     std::int32_t ascent, const TextFont& font);
// One character record per glyph: the character cell of the em size at the glyph position less
// the ascent turned by the escapement. 1, or 0 as GrTextCharacters.
int GrTextCharRecords(RenderPdev* pdev, STROBJ* string, const GrTextSize& size, std::int32_t ascent,
                      const TextFont& font);
// Outlines (text mode 4): one outline record per glyph with the engine's outline path, its
// points relative to the outline's bounds; a glyph without points writes nothing. 1, or 0 when
// the engine gives no outline, memory runs short, the string cannot be enumerated or a record
// cannot be written.
int GrTextOutlines(RenderPdev* pdev, FONTOBJ* fontObject, STROBJ* string);
// Downloaded glyphs (text mode 5): the string's glyphs with the engine's bitmaps handed to
// GrTextDownloadedGlyphs. 1, or 0 when memory runs short (last error 8), the string cannot be
// enumerated or the glyph writers fail.
int GrTextDownloaded(RenderPdev* pdev, FONTOBJ* fontObject, STROBJ* string, const XFORML& matrix,
                     std::int32_t ascent, std::int32_t descent, const TextFont& font);

} // namespace gryn::render
