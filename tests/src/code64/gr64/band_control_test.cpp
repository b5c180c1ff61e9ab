// The band loop of a raster page, compiled into the test program over stand-ins of the calls it
// makes (the page start and end and the band image; the device-state check and the clip and ROP
// records are the library's own), so that each band's image, the origins handed out and a band
// whose image is refused are seen.
#include "entry_points.h"
#include "page_drawing.h"
#include "render_pdev.h"

#include "gdi/gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// What the stand-ins saw and answer.
struct Calls {
    std::vector<RECTL> images;
    std::vector<POINTL> imageOrigins;
    BOOL imageAnswer = TRUE;
    int startPages = 0;
    int sendPages = 0;
    bool whiteAtImage = true; // every band image was taken from a bitmap made white before it
} g_calls;

} // namespace

extern "C" BOOL DrvStartPage(SURFOBJ*) {
    ++g_calls.startPages;
    return TRUE;
}
extern "C" BOOL DrvSendPage(SURFOBJ*) {
    ++g_calls.sendPages;
    return TRUE;
}
BOOL GrCopyImage(RenderPdev*, XLATEOBJ* translation, SURFOBJ* source, const POINTL* sourcePoint,
                 const RECTL* target) {
    EXPECT_EQ(translation, nullptr);
    g_calls.images.push_back(*target);
    g_calls.imageOrigins.push_back(*sourcePoint);
    // The test draws a black first byte into every band before it is finished.
    const auto* bits = static_cast<const BYTE*>(source->pvBits);
    g_calls.whiteAtImage = g_calls.whiteAtImage && bits[0] == 0x00 && bits[1] == 0xFF;
    return g_calls.imageAnswer;
}

namespace {

class BandControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_calls = Calls{};
        pdev = std::make_unique<RenderPdev>();
        std::memset(pdev.get(), 0, sizeof(RenderPdev));
        pdev->headMagic = pdev->tailMagic = kRenderPdevMagic;
        pdev->rasterMode = 1;
        pdev->pool = GrCreatePool();
        ASSERT_NE(pdev->pool, nullptr);
        pdev->stream.owner = pdev.get();
        GrStreamReset(&pdev->stream);
        ASSERT_TRUE(GrAllocClipCache(pdev.get()));
    }
    void TearDown() override {
        if (band) {
            EngUnlockSurface(band);
        }
        if (pdev->surface) {
            EngDeleteSurface(pdev->surface);
        }
        GrDestroyPool(pdev->pool);
    }
    // The records reserved in the stream so far.
    std::vector<BYTE> Records() const {
        const GrStreamBlock& block = pdev->stream.firstBlock;
        const BYTE* start = pdev->stream.firstData;
        return std::vector<BYTE>(start, static_cast<const BYTE*>(block.position));
    }
    // A 1-bit band bitmap of the band height over a page of the height.
    void MakeBand(LONG bandHeight, LONG pageHeight) {
        pdev->pageWidth = 64;
        pdev->pageHeight = pageHeight;
        HBITMAP bitmap = EngCreateBitmap(SIZEL{64, bandHeight}, 8, BMF_1BPP, BMF_TOPDOWN, nullptr);
        ASSERT_NE(bitmap, nullptr);
        pdev->surface = reinterpret_cast<HSURF>(bitmap);
        band = EngLockSurface(pdev->surface);
        ASSERT_NE(band, nullptr);
        band->dhpdev = reinterpret_cast<DHPDEV>(pdev.get());
    }
    void Draw() { static_cast<BYTE*>(band->pvBits)[0] = 0x00; }

    // Runs the band loop over a page; the origins the driver handed out, (-1, -1) last.
    std::vector<POINTL> RunPage() {
        std::vector<POINTL> origins;
        POINTL origin{7, 7};
        EXPECT_TRUE(DrvStartBanding(band, &origin));
        origins.push_back(origin);
        for (int guard = 0; guard < 16 && origin.y != -1; ++guard) {
            Draw();
            EXPECT_TRUE(DrvNextBand(band, &origin));
            origins.push_back(origin);
        }
        return origins;
    }

    std::unique_ptr<RenderPdev> pdev;
    SURFOBJ* band = nullptr;
};

std::vector<LONG> Tops(const std::vector<POINTL>& origins) {
    std::vector<LONG> tops;
    for (const POINTL& p : origins) {
        EXPECT_EQ(p.x, p.y == -1 ? -1 : 0);
        tops.push_back(p.y);
    }
    return tops;
}

TEST_F(BandControlTest, BandsCoverThePageAndEndAtItsBottom) {
    // A page of bands down to one that reaches past its bottom, one that ends at its bottom, and
    // a page that is a single band: no band is handed out that starts at or below the page's end.
    struct Case {
        LONG band, page;
        std::vector<LONG> tops;
        std::vector<LONG> imageBottoms;
    };
    for (const Case& c : {Case{32, 80, {0, 32, 64, -1}, {32, 64, 80}}, Case{32, 64, {0, 32, -1}, {32, 64}},
                          Case{40, 40, {0, -1}, {40}}}) {
        SCOPED_TRACE(testing::Message() << c.band << " " << c.page);
        TearDown();
        SetUp();
        MakeBand(c.band, c.page);
        EXPECT_EQ(Tops(RunPage()), c.tops);
        std::vector<LONG> bottoms;
        for (const RECTL& r : g_calls.images) {
            EXPECT_EQ(r.left, 0);
            EXPECT_EQ(r.right, 64);
            bottoms.push_back(r.bottom);
        }
        EXPECT_EQ(bottoms, c.imageBottoms);
        ASSERT_EQ(g_calls.imageOrigins.size(), g_calls.images.size());
        for (std::size_t i = 0; i < g_calls.images.size(); ++i) {
            EXPECT_EQ(g_calls.imageOrigins[i].y, g_calls.images[i].top);
        }
        EXPECT_TRUE(g_calls.whiteAtImage);
        // The band images are copied: source copy is set once, and no clip is in effect.
        EXPECT_EQ(Records(), (std::vector<BYTE>{0x31, 0xCC, 0, 0}));
        EXPECT_EQ(g_calls.sendPages, 1);
        EXPECT_EQ(g_calls.startPages, 0);
    }
}

TEST_F(BandControlTest, ABandWhoseImageIsRefusedFailsThePage) {
    MakeBand(32, 96);
    POINTL origin{};
    ASSERT_TRUE(DrvStartBanding(band, &origin));
    Draw();
    ASSERT_TRUE(DrvNextBand(band, &origin));
    EXPECT_EQ(origin.y, 32);
    g_calls.imageAnswer = FALSE;
    Draw();
    EXPECT_FALSE(DrvNextBand(band, &origin));
    EXPECT_EQ(g_calls.sendPages, 0);
    EXPECT_EQ(pdev->bandY, 32);
}

TEST_F(BandControlTest, ASpooledPageIsStartedByItsFirstBand) {
    MakeBand(32, 32);
    pdev->emfSpool = 1;
    POINTL origin{};
    ASSERT_TRUE(DrvStartBanding(band, &origin));
    EXPECT_EQ(g_calls.startPages, 1);
    // A page the engine started itself is not started again.
    pdev->pageStarted = 1;
    ASSERT_TRUE(DrvStartBanding(band, &origin));
    EXPECT_EQ(g_calls.startPages, 1);
    // An invalid device state is refused.
    pdev->headMagic = 0;
    EXPECT_FALSE(DrvStartBanding(band, &origin));
    EXPECT_FALSE(DrvNextBand(band, &origin));
    pdev->headMagic = kRenderPdevMagic;
}

} // namespace
