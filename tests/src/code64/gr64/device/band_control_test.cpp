// The band loop of a raster page, compiled into the test program over stand-ins of the calls it
// makes (the device-state check, the page start and end; the clip, ROP and image records are the
// library's own), so that each band's image record, the origins handed out and a band whose image
// is refused are seen.
#include "gr64/entry_points.h"
#include "gr64/drawing/image_records.h"
#include "gr64/drawing/page_drawing.h"
#include "gr64/device/render_pdev.h"

#include "gdi/gdi.h"
#include "gdi/host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace gryn::render;

namespace {

// What the stand-ins saw.
struct Calls {
    int startPages = 0;
    int sendPages = 0;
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

namespace {

class BandControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_calls = Calls{};
        gryn::gdi::ResetControls();
        pdev = std::make_unique<RenderPdev>();
        std::memset(pdev.get(), 0, sizeof(RenderPdev));
        pdev->headMagic = pdev->tailMagic = kRenderPdevMagic;
        pdev->rasterMode = 1;
        pdev->engineDevice = gryn::gdi::CreateDevice();
        surfacesAtStart = gryn::gdi::LiveSurfaceCount();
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
        gryn::gdi::DeleteDevice(pdev->engineDevice);
        gryn::gdi::ResetControls();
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

    // The image records in the stream: destination rectangle, source origin, first two bytes.
    struct Image {
        RECTL target;
        POINTL source;
        BYTE first[2];
    };
    std::vector<Image> Images() const {
        const std::vector<BYTE> bytes = Records();
        auto le32 = [&](std::size_t at) {
            return static_cast<LONG>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     static_cast<std::uint32_t>(bytes[at + 3]) << 24);
        };
        std::vector<Image> images;
        for (std::size_t at = 0; at < bytes.size();) {
            if (bytes[at] != kGrRecordImage) {
                at += 4;
                continue;
            }
            images.push_back(Image{RECTL{le32(at + 8), le32(at + 12), le32(at + 16), le32(at + 20)},
                                   POINTL{le32(at + 24), le32(at + 28)},
                                   {bytes[at + 56], bytes[at + 57]}});
            at += static_cast<std::size_t>(le32(at + 4));
        }
        return images;
    }
    // The state records in the stream (every record but the images).
    std::vector<BYTE> StateRecords() const {
        const std::vector<BYTE> bytes = Records();
        std::vector<BYTE> state;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t length =
                bytes[at] == kGrRecordImage ? bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 : 4;
            if (bytes[at] != kGrRecordImage) {
                state.insert(state.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
            }
            at += length;
        }
        return state;
    }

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
    std::size_t surfacesAtStart = 0;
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
        for (const Image& image : Images()) {
            EXPECT_EQ(image.target.left, 0);
            EXPECT_EQ(image.target.right, 64);
            bottoms.push_back(image.target.bottom);
            // A whole band is written from the band bitmap with the band's origin; the band cut
            // at the page's bottom goes through a temporary surface, so its origin is 0.
            const bool whole = image.target.bottom - image.target.top == c.band;
            EXPECT_EQ(image.source.x, 0);
            EXPECT_EQ(image.source.y, whole ? image.target.top : 0);
            // Every band image was taken from a bitmap made white before the test drew into it.
            EXPECT_EQ(image.first[0], 0x00);
            EXPECT_EQ(image.first[1], 0xFF);
        }
        EXPECT_EQ(bottoms, c.imageBottoms);
        // The band images are copied: source copy is set once, and no clip is in effect.
        EXPECT_EQ(StateRecords(), (std::vector<BYTE>{0x31, 0xCC, 0, 0}));
        EXPECT_EQ(g_calls.sendPages, 1);
        EXPECT_EQ(g_calls.startPages, 0);
        EXPECT_EQ(gryn::gdi::LiveSurfaceCount(), surfacesAtStart + 1); // the band alone
    }
}

TEST_F(BandControlTest, ABandWhoseImageIsRefusedFailsThePage) {
    // The band cut at the page's bottom needs a temporary surface, which the engine refuses.
    MakeBand(32, 80);
    POINTL origin{};
    ASSERT_TRUE(DrvStartBanding(band, &origin));
    for (LONG top : {32, 64}) {
        Draw();
        ASSERT_TRUE(DrvNextBand(band, &origin));
        EXPECT_EQ(origin.y, top);
    }
    gryn::gdi::SetBitmapByteLimit(1);
    Draw();
    EXPECT_FALSE(DrvNextBand(band, &origin));
    EXPECT_EQ(g_calls.sendPages, 0);
    EXPECT_EQ(pdev->bandY, 64);
    EXPECT_EQ(Images().size(), 2u);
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
