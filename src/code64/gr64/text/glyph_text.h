// The downloaded-glyph text writers: glyph bitmaps sent once per page through the glyph cache and
// referred to by character code, or sent with every glyph record where the cache cannot be used.
// They take the string as plain data (the glyphs' positions, codes and bitmaps) that the text
// output gathers from the engine's string and font objects.
#pragma once

#include "gdi/gdi.h"
#include "gdi/objects.h"
#include "gr64/text/text_records.h"

#include <cstddef>
#include <cstdint>

namespace gryn::render {

struct RenderPdev;

// A glyph's bitmap: rows of (width + 7) / 8 bytes, top row first, with no further row padding.
struct GrGlyphBitmap {
    const BYTE* bits;
    std::size_t bytes; // at bits; at least the rows' bytes
    std::int32_t width, height;
    POINTL origin; // of the bitmap's top-left pixel, relative to the glyph position
};

// One glyph of a string.
struct GrTextGlyph {
    POINTL position;
    std::uint16_t code;          // the string's character code (or glyph index) of the glyph
    std::uint32_t batchIndex;    // its index within the engine's enumeration batch (0: the first)
    const GrGlyphBitmap* bitmap; // null when the engine has no bitmap for it
};

// A string of glyphs in one font.
struct GrGlyphRun {
    const GrTextGlyph* glyphs;
    std::size_t count;
    RECTL background;           // the string's background rectangle
    std::uint32_t fontId;       // the font object's unique id
    std::int32_t charIncrement; // fixed pitch with default placement: the increment, else 0
    bool glyphIndices;          // the string holds glyph indices
    bool horizontal;            // fixed pitch advances along x (else along y)
    bool vertical;              // a vertical string
};

// The downloaded-glyph text of a string: through the glyph cache as downloads and one string of
// downloaded glyphs when the font is not "EUDC", the text is not mirrored (the matrix's eM11 and
// eM22 of opposite signs), not rotated (escapement 0) and not vertical; else one glyph record per
// glyph, through the cache when it may be used. 1, or 0 when a glyph's bitmap is unusable (negative
// size, fewer bytes than its rows), memory runs short or a record cannot be written.
int GrTextDownloadedGlyphs(RenderPdev* pdev, const GrGlyphRun& run, const XFORML& matrix, std::int32_t ascent,
                           const TextFont& font);
// One glyph record per glyph with a bitmap, placed at the glyph position less the ascent turned by
// the escapement. With the cache on, a glyph found in it goes without data (and from then on every
// record of the call carries the cached flag); one not found goes with its data and then enters
// the cache. 1, or 0 as GrTextDownloadedGlyphs.
int GrTextGlyphRecords(RenderPdev* pdev, const GrGlyphRun& run, std::int32_t ascent, const TextFont& font,
                       bool useCache);
// A download record for each glyph with a bitmap that the cache does not hold (none for an empty
// bitmap), each then added to the cache. 1, or 0 when a bitmap is unusable, memory runs short or a
// download record cannot be written (the glyph is then not in the cache).
int GrDownloadGlyphs(RenderPdev* pdev, const GrGlyphRun& run, const TextFont& font);
// The glyphs downloaded (GrDownloadGlyphs), then the string as records of downloaded glyphs, each
// glyph an entry relative to the one before; a jump that does not fit 16 bits starts a new record.
// When the downloads fail, the cache is reset and the string goes as uncached glyph records. 1, or
// 0 when a record cannot be written (or as GrTextGlyphRecords).
int GrTextGlyphString(RenderPdev* pdev, const GrGlyphRun& run, std::int32_t ascent, const TextFont& font);

} // namespace gryn::render
