// Strings of downloaded glyphs written into a device state's output stream once their glyphs are
// on the device: each string looks its glyphs up in the glyph cache and goes as one record of
// steps. The stream sends its blocks on as they fill (to no output library: the bytes are
// dropped), as it does during a page; the "Alone" variant gives each record back at once, so
// that it times the text code without the stream's block allocations. Items are glyphs.
#include "gr64/text/glyph_cache.h"
#include "gr64/text/glyph_text.h"
#include "gr64/device/pdev_pool.h"
#include "gr64/device/render_pdev.h"

#include "render_bench_device.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace gryn::render;

namespace {

// A line of text: `count` glyphs of 16 x 24 pixels from a 64-letter alphabet, 14 pixels apart.
struct Line {
    explicit Line(std::size_t count) : rows(64, std::vector<BYTE>(2 * 24)), bitmaps(64), glyphs(count) {
        for (std::size_t c = 0; c < rows.size(); ++c) {
            for (std::size_t i = 0; i < rows[c].size(); ++i) {
                rows[c][i] = static_cast<BYTE>((i * 7 + c * 13) % 5 == 0 ? 0 : 0x3C + c);
            }
            bitmaps[c] = GrGlyphBitmap{rows[c].data(), rows[c].size(), 16, 24, POINTL{0, -20}};
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t c = (i * 37) % bitmaps.size();
            glyphs[i] =
                GrTextGlyph{POINTL{static_cast<LONG>(100 + 14 * i), 500},
                            static_cast<std::uint16_t>(0x40 + c), static_cast<std::uint32_t>(i), &bitmaps[c]};
        }
    }
    GrGlyphRun Run() const {
        return GrGlyphRun{glyphs.data(), glyphs.size(), RECTL{100, 470, 2000, 510}, 42, 0, false,
                          true,          false};
    }
    std::vector<std::vector<BYTE>> rows;
    std::vector<GrGlyphBitmap> bitmaps;
    std::vector<GrTextGlyph> glyphs;
};

void WriteCachedStrings(benchmark::State& state, bool giveBack) {
    BenchDevice device;
    RenderPdev* pdev = device.pdev.get();
    const Line line(static_cast<std::size_t>(state.range(0)));
    const GrGlyphRun run = line.Run();
    TextFont font{};
    font.textMode = kGrTextModeDownloaded;
    font.glyphIndexMarker = kGrMarkerCodes;
    const XFORML identity{1, 0, 0, 1, 0, 0};
    // The page's first string downloads the glyphs.
    if (!pdev->pool || !GrTextDownloadedGlyphs(pdev, run, identity, 20, font)) {
        state.SkipWithError("no device state or glyphs not downloaded");
        return;
    }
    for (auto _ : state) {
        BYTE* mark = pdev->stream.current->position;
        const int written = GrTextDownloadedGlyphs(pdev, run, identity, 20, font);
        benchmark::DoNotOptimize(written);
        if (!written) {
            state.SkipWithError("string not written");
            break;
        }
        if (giveBack) {
            GrStreamTrim(&pdev->stream, mark);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CachedGlyphStrings(benchmark::State& state) {
    WriteCachedStrings(state, false);
}
void BM_CachedGlyphStringsAlone(benchmark::State& state) {
    WriteCachedStrings(state, true);
}

BENCHMARK(BM_CachedGlyphStrings)->Arg(8)->Arg(40)->Arg(200);
BENCHMARK(BM_CachedGlyphStringsAlone)->Arg(40);

} // namespace
