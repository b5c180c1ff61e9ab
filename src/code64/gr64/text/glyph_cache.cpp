// The glyph cache of a device state: 1024 chained buckets of pool entries and the generation that
// every reset moves on, so that each glyph bitmap travels once per page.
#include "gr64/text/glyph_cache.h"

#include "gr64/drawing/page_drawing.h"
#include "gr64/device/pdev_pool.h"
#include "gr64/device/render_pdev.h"

namespace gryn::render {

namespace {

// The bucket count is a power of two, so 1024 - 1 = 0x3FF keeps the low ten bits; with another
// count the mask would leave some buckets unused.
constexpr std::uint32_t kBucketMask = kGrGlyphCacheBuckets - 1;
// The index checks below compare with the constant, not the array, so the two sizes must agree.
static_assert(sizeof(RenderPdev::glyphCache) / sizeof(RenderPdev::glyphCache[0]) == kGrGlyphCacheBuckets);

} // namespace

std::uint32_t GrGlyphCacheKey(const RenderPdev*, std::uint32_t fontId, std::uint16_t generation,
                              std::uint16_t code) {
    // For font 5, generation 1023 and code 65 the sum is 1093, which gives bucket 69.
    return (fontId + generation + code) & kBucketMask;
}

bool GrGlyphCacheFind(const RenderPdev* pdev, std::uint32_t index, std::uint32_t fontId,
                      std::uint16_t generation, std::uint16_t code, std::uint8_t marker) {
    if (!pdev || index >= kGrGlyphCacheBuckets) {
        return false;
    }
    for (const GrGlyphCacheEntry* entry = pdev->glyphCache[index]; entry; entry = entry->next) {
        // Different glyphs can share a bucket (font 5 code 65, font 6 code 64), so the full
        // identity is compared.
        if (entry->fontId == fontId && entry->generation == generation && entry->code == code &&
            entry->marker == marker) {
            return true;
        }
    }
    return false;
}

// Adds without looking for a duplicate; the text writers call GrGlyphCacheFind first.
GrGlyphCacheEntry* GrGlyphCacheAdd(RenderPdev* pdev, std::uint32_t index, std::uint32_t fontId,
                                   std::uint16_t generation, std::uint16_t code, std::uint8_t marker) {
    if (!pdev || index >= kGrGlyphCacheBuckets) {
        return nullptr;
    }
    auto* entry = static_cast<GrGlyphCacheEntry*>(GrAlloc(pdev->pool, sizeof(GrGlyphCacheEntry)));
    if (!entry) {
        return nullptr;
    }
    *entry = GrGlyphCacheEntry{fontId, generation, code, nullptr, marker};
    GrGlyphCacheEntry** link = &pdev->glyphCache[index];
    // Walking the links rather than the entries lets an empty bucket and a chain's tail take the
    // same store.
    while (*link) {
        link = &(*link)->next;
    }
    *link = entry;
    return entry;
}

int GrGlyphCacheReset(RenderPdev* pdev) {
    if (!pdev) {
        return 1;
    }
    for (GrGlyphCacheEntry*& head : pdev->glyphCache) {
        for (GrGlyphCacheEntry* entry = head; entry;) {
            // Read before the entry is freed, as its link is gone afterwards.
            GrGlyphCacheEntry* next = entry->next;
            GrFree(pdev->pool, entry);
            entry = next;
        }
        head = nullptr;
    }
    // The text writers pass this value as the generation, so it also shifts a glyph's bucket by
    // one.
    ++pdev->glyphCacheState;
    return 1;
}

void GrResetGlyphDownload(RenderPdev* pdev) {
    GrGlyphCacheReset(pdev);
}

} // namespace gryn::render
