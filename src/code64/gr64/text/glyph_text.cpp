// The downloaded-glyph text writers: the cache lookups, the glyph data (packed when the packer
// manages it within the raw rows' rounded size) and the records of downloads, glyph strings and
// self-contained glyphs.
#include "gr64/text/glyph_text.h"

#include "gr64/text/glyph_cache.h"
#include "gr64/text/glyph_pack.h"
#include "gr64/stream/output_stream.h"
#include "gr64/device/pdev_pool.h"
#include "gr64/device/render_pdev.h"
#include "gr64/text/text_math.h"

#include "platform/winbase.h"

#include <cstring>

namespace gryn::render {

namespace {

constexpr std::size_t kMaxStringGlyphs = 0xFFFF; // entries of one glyph-string record
constexpr std::int32_t kMatrixScale = 5000;
constexpr int kFixedShift = 14;

LONG Wrap(std::int64_t value) {
    return static_cast<LONG>(static_cast<std::uint32_t>(value));
}

POINTL Add(const POINTL& a, const POINTL& b) {
    return POINTL{Wrap(std::int64_t{a.x} + b.x), Wrap(std::int64_t{a.y} + b.y)};
}

bool Fits16(std::int64_t value) {
    return value >= INT16_MIN && value <= INT16_MAX;
}

BYTE StringFlags(const GrGlyphRun& run) {
    return run.glyphIndices ? kGrGlyphFlagIndices : kGrGlyphFlagCodes;
}

bool IsEudc(const char* name) {
    return std::memcmp(name, "EUDC", 5) == 0;
}

// The bytes of the bitmap's rows; false for a negative size, rows beyond the largest record or
// more rows than the bitmap's bytes hold.
bool RowBytes(const GrGlyphBitmap& bitmap, std::size_t& raw) {
    if (bitmap.width < 0 || bitmap.height < 0) {
        return false;
    }
    const std::size_t rowBytes = (static_cast<std::size_t>(bitmap.width) + 7) / 8;
    const auto rows = static_cast<std::size_t>(bitmap.height);
    if (rows != 0 && rowBytes > kGrMaxReservation / rows) {
        return false;
    }
    raw = rowBytes * rows;
    return raw <= bitmap.bytes && (raw == 0 || bitmap.bits);
}

// A glyph's data for its record, in a pool block (none for an empty bitmap).
struct Prepared {
    GrGlyphData data{};
    BYTE* buffer = nullptr;
};

// Packs the rows into a zeroed block of their rounded size; when the packed form does not fit
// there the raw rows go. false when the block cannot be had.
bool Prepare(RenderPdev* pdev, const GrGlyphBitmap& bitmap, std::size_t raw, Prepared& out) {
    out = Prepared{};
    if (raw == 0) {
        return true;
    }
    const std::size_t capacity = (raw + 3) & ~std::size_t{3};
    out.buffer = static_cast<BYTE*>(GrAlloc(pdev->pool, capacity));
    if (!out.buffer) {
        return false;
    }
    std::memset(out.buffer, 0, capacity);
    const std::size_t packed = GrPackGlyph(bitmap.bits, raw, out.buffer, capacity);
    if (packed != 0) {
        out.data = GrGlyphData{out.buffer, static_cast<std::uint32_t>(packed), kGrGlyphDataPacked};
    } else {
        std::memcpy(out.buffer, bitmap.bits, raw);
        out.data = GrGlyphData{out.buffer, static_cast<std::uint32_t>(raw), kGrGlyphDataRaw};
    }
    return true;
}

// The glyph's cache bucket under the cache's current generation.
std::uint32_t KeyOf(const RenderPdev* pdev, const GrGlyphRun& run, const GrTextGlyph& glyph) {
    return GrGlyphCacheKey(pdev, run.fontId, pdev->glyphCacheState, glyph.code);
}

bool InCache(const RenderPdev* pdev, const GrGlyphRun& run, const GrTextGlyph& glyph, const TextFont& font) {
    return GrGlyphCacheFind(pdev, KeyOf(pdev, run, glyph), run.fontId, pdev->glyphCacheState, glyph.code,
                            font.glyphIndexMarker);
}

bool AddToCache(RenderPdev* pdev, const GrGlyphRun& run, const GrTextGlyph& glyph, const TextFont& font) {
    return GrGlyphCacheAdd(pdev, KeyOf(pdev, run, glyph), run.fontId, pdev->glyphCacheState, glyph.code,
                           font.glyphIndexMarker) != nullptr;
}

// The glyph position less the ascent turned by the escapement: the reference point of a glyph
// record.
POINTL Reference(const POINTL& position, std::int32_t ascent, std::uint16_t escapement) {
    const std::int64_t sx = (std::int64_t{ascent} * GrSin(escapement)) >> kFixedShift;
    const std::int64_t sy = (std::int64_t{ascent} * GrCos(escapement)) >> kFixedShift;
    return POINTL{Wrap(position.x - sx), Wrap(position.y - sy)};
}

// The position of glyph i in a glyph string: with fixed pitch every glyph after the first is
// placed from the first glyph of its enumeration batch by the increment, each coordinate cut to
// 16 bits; otherwise its own position.
POINTL StringPosition(const GrGlyphRun& run, std::size_t i) {
    const GrTextGlyph& glyph = run.glyphs[i];
    if (run.charIncrement == 0 || i == 0) {
        return glyph.position;
    }
    const std::size_t inBatch = glyph.batchIndex <= i ? glyph.batchIndex : 0;
    const POINTL& first = run.glyphs[i - inBatch].position;
    const std::int64_t step = static_cast<std::int64_t>(inBatch) * run.charIncrement;
    const std::int64_t x = run.horizontal ? first.x + step : first.x;
    const std::int64_t y = run.horizontal ? first.y : first.y + step;
    return POINTL{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
}

} // namespace

int GrTextGlyphRecords(RenderPdev* pdev, const GrGlyphRun& run, std::int32_t ascent, const TextFont& font,
                       bool useCache) {
    if (!pdev || (run.count != 0 && !run.glyphs)) {
        return 0;
    }
    BYTE flags = StringFlags(run);
    const BYTE opcode = useCache ? kGrRecordGlyph : kGrRecordGlyphUncached;
    for (std::size_t i = 0; i < run.count; ++i) {
        const GrTextGlyph& glyph = run.glyphs[i];
        if (!glyph.bitmap) {
            continue;
        }
        const GrGlyphBitmap& bitmap = *glyph.bitmap;
        std::size_t raw = 0;
        if (!RowBytes(bitmap, raw)) {
            return 0;
        }
        const POINTL reference = Reference(glyph.position, ascent, font.escapement);
        const POINTL origin = Add(glyph.position, bitmap.origin);
        // A glyph the device holds goes without its data.
        if (useCache && InCache(pdev, run, glyph, font)) {
            flags |= kGrGlyphFlagCached;
            if (!GrWriteGlyphRecord(&pdev->stream, opcode, flags, reference, origin, bitmap.width,
                                    bitmap.height, glyph.code, GrGlyphData{})) {
                return 0;
            }
            continue;
        }
        // Short of memory, the cache's entries are given back and the data tried once more.
        Prepared data;
        if (!Prepare(pdev, bitmap, raw, data)) {
            GrGlyphCacheReset(pdev);
            if (!Prepare(pdev, bitmap, raw, data)) {
                return 0;
            }
        }
        const BYTE* record = GrWriteGlyphRecord(&pdev->stream, opcode, flags, reference, origin, bitmap.width,
                                                bitmap.height, glyph.code, data.data);
        GrFree(pdev->pool, data.buffer);
        if (!record) {
            return 0;
        }
        if (useCache && !AddToCache(pdev, run, glyph, font)) {
            GrGlyphCacheReset(pdev);
        }
    }
    return 1;
}

int GrDownloadGlyphs(RenderPdev* pdev, const GrGlyphRun& run, const TextFont& font) {
    if (!pdev || (run.count != 0 && !run.glyphs)) {
        return 0;
    }
    const BYTE flags = StringFlags(run);
    for (std::size_t i = 0; i < run.count; ++i) {
        const GrTextGlyph& glyph = run.glyphs[i];
        if (!glyph.bitmap) {
            continue;
        }
        std::size_t raw = 0;
        if (!RowBytes(*glyph.bitmap, raw)) {
            return 0;
        }
        if (InCache(pdev, run, glyph, font)) {
            continue;
        }
        // The glyph enters the cache only once its download is in the stream: a later string
        // must never refer to a glyph the device did not receive. An empty bitmap needs none.
        Prepared data;
        if (!Prepare(pdev, *glyph.bitmap, raw, data)) {
            return 0;
        }
        if (data.data.length != 0) {
            const BYTE* record = GrWriteGlyphDownload(&pdev->stream, flags, glyph.bitmap->width,
                                                      glyph.bitmap->height, glyph.code, data.data);
            GrFree(pdev->pool, data.buffer);
            if (!record) {
                return 0;
            }
        }
        if (!AddToCache(pdev, run, glyph, font)) {
            return 0;
        }
    }
    return 1;
}

int GrTextGlyphString(RenderPdev* pdev, const GrGlyphRun& run, std::int32_t ascent, const TextFont& font) {
    if (!pdev || (run.count != 0 && !run.glyphs)) {
        return 0;
    }
    if (!GrDownloadGlyphs(pdev, run, font)) {
        GrGlyphCacheReset(pdev);
        return GrTextGlyphRecords(pdev, run, ascent, font, false);
    }
    if (run.count == 0) {
        return 1;
    }
    const std::size_t capacity = run.count < kMaxStringGlyphs ? run.count : kMaxStringGlyphs;
    auto* steps = static_cast<GrGlyphStep*>(GrAlloc(pdev->pool, sizeof(GrGlyphStep) * capacity));
    if (!steps) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // Each record starts at its first glyph's bitmap origin (the background's top-left for a
    // string whose first glyph has no bitmap) with an entry of (0, 0); a glyph whose jump from the
    // previous origin does not fit 16 bits, or that would overfill the record, starts the next.
    const BYTE flags = StringFlags(run);
    const POINTL topLeft{run.background.left, run.background.top};
    POINTL start = topLeft;
    POINTL previous = topLeft;
    std::size_t count = 0;
    auto flush = [&]() {
        const bool written = GrWriteGlyphString(&pdev->stream, flags, run.background, start, steps, count);
        count = 0;
        return written;
    };
    for (std::size_t i = 0; i < run.count; ++i) {
        const GrTextGlyph& glyph = run.glyphs[i];
        const bool hasOrigin = glyph.bitmap != nullptr;
        const POINTL origin = hasOrigin ? Add(StringPosition(run, i), glyph.bitmap->origin) : previous;
        const std::int64_t dx = std::int64_t{origin.x} - previous.x;
        const std::int64_t dy = std::int64_t{origin.y} - previous.y;
        if (count == capacity || (count != 0 && hasOrigin && (!Fits16(dx) || !Fits16(dy)))) {
            if (!flush()) {
                GrFree(pdev->pool, steps);
                return 0;
            }
        }
        GrGlyphStep& step = steps[count++];
        step = GrGlyphStep{0, 0, glyph.code};
        if (count == 1) {
            start = origin;
        } else if (hasOrigin) {
            step.dx = static_cast<std::int16_t>(dx);
            step.dy = static_cast<std::int16_t>(dy);
        }
        previous = origin;
    }
    const bool written = flush();
    GrFree(pdev->pool, steps);
    return written ? 1 : 0;
}

int GrTextDownloadedGlyphs(RenderPdev* pdev, const GrGlyphRun& run, const XFORML& matrix, std::int32_t ascent,
                           const TextFont& font) {
    if (!pdev) {
        return 0;
    }
    const std::int32_t m11 = GrScaleFloat(matrix.eM11, kMatrixScale);
    const std::int32_t m22 = GrScaleFloat(matrix.eM22, kMatrixScale);
    const bool mirrored = (m11 > 0 && m22 < 0) || (m11 < 0 && m22 > 0);
    const bool cacheUsable = !IsEudc(font.familyName) && !IsEudc(font.faceName) && !mirrored;
    if (!cacheUsable || font.escapement != 0 || run.vertical) {
        return GrTextGlyphRecords(pdev, run, ascent, font, cacheUsable);
    }
    return GrTextGlyphString(pdev, run, ascent, font);
}

} // namespace gryn::render
