// The glyph cache of a device state: the glyphs already sent to the device on the current page,
// by font, cache generation, character code and glyph-index marker.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gryn::render {

struct RenderPdev;

inline constexpr std::size_t kGrGlyphCacheBuckets = 1024;

// One glyph the device holds; from the device state's pool.
struct GrGlyphCacheEntry {
    std::uint32_t fontId;     // the font object's unique id
    std::uint16_t generation; // of the cache when the glyph was sent
    std::uint16_t code;       // the string's character code (or glyph index)
    GrGlyphCacheEntry* next;  // in the bucket's chain
    std::uint8_t marker;      // the glyph-index marker of the font: 3 glyph indices, else 2
};

// The bucket of a glyph: (fontId + generation + code) & 0x3FF.
std::uint32_t GrGlyphCacheKey(const RenderPdev* pdev, std::uint32_t fontId, std::uint16_t generation,
                              std::uint16_t code);
// true when the bucket holds an entry with all four values; false for another entry, an index of
// 1024 or more, or a null device state.
bool GrGlyphCacheFind(const RenderPdev* pdev, std::uint32_t index, std::uint32_t fontId,
                      std::uint16_t generation, std::uint16_t code, std::uint8_t marker);
// Appends an entry with the four values at the end of the bucket's chain. The entry (the device
// state's), or null for an index of 1024 or more, a null device state or when memory runs short.
GrGlyphCacheEntry* GrGlyphCacheAdd(RenderPdev* pdev, std::uint32_t index, std::uint32_t fontId,
                                   std::uint16_t generation, std::uint16_t code, std::uint8_t marker);
// Frees every entry, empties the buckets and moves to the next generation, so that nothing found
// before is found after. Always 1 (also for a null device state, which is left alone).
int GrGlyphCacheReset(RenderPdev* pdev);

} // namespace gryn::render
