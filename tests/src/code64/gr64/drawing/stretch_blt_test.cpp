// DrvStretchBlt and DrvStretchBltROP: whole, mirrored, reduced and halved sources, raster pages
// and halftoning, the engine's stretch into a smaller surface, masks, and the direct writer's rows
// and palettes.
#include "gr64/entry_points.h"
#include "gr64/drawing/image_paths.h"
#include "image_paths_fixture.h"
#include "image_record_bytes.h"
#include "gr64/drawing/image_records.h"
#include "gr64/drawing/page_drawing.h"
#include "gr64/device/render_pdev.h"
#include "render_records_fixture.h"
#include "gr64/device/surface.h"

#include "gdi/host.h"
#include "platform/winbase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace gryn::render;

namespace gryn::test {
namespace {

// DrvStretchBlt and DrvStretchBltROP onto the device surface.
using StretchBltTest = CopyBitsTest;

// The image record at the end of the bytes, and the ROP bytes of the ROP records before it.
struct Written {
    std::vector<int> ops;
    Bytes lastImage;
};
Written Read(const Bytes& bytes) {
    Written w;
    for (std::size_t at = 0; at + 4 <= bytes.size();) {
        const std::size_t length =
            bytes[at] == kGrRecordImage ? Le32(bytes, at + 4) : RecordLength(bytes, at);
        if (length == 0 || length > bytes.size() - at) {
            ADD_FAILURE() << "record of length " << length << " at " << at;
            break;
        }
        w.ops.push_back(bytes[at] == kGrRecordRop ? 0x3100 | bytes[at + 1] : bytes[at]);
        if (bytes[at] == kGrRecordImage) {
            w.lastImage.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                               bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        }
        at += length;
    }
    return w;
}

TEST_F(StretchBltTest, WholeSourcesGoStraightInMirroredOnesAreConverted) {
    Bitmap source(4, 2, BMF_8BPP);
    GrImage enlarged = At(10, 20, 8, 4, 0, 0);
    enlarged.width = 4;
    enlarged.rows = 2;
    RECTL whole{0, 0, 4, 2};
    RECTL larger{10, 20, 18, 24};
    ASSERT_TRUE(DrvStretchBlt(target, source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &larger,
                              &whole, nullptr, COLORONCOLOR));
    Written w = Read(Take());
    EXPECT_EQ(w.ops, (std::vector<int>{0x31CC, 0x20}));
    EXPECT_EQ(Hex(w.lastImage), Hex(ExpectedRecord(enlarged, 0x22, 0, 0, {}, source.Rows(0, 2))))
        << "the device enlarges the source's 4 x 2 pixels";
    // Mirrored: the engine writes the source backwards into a surface of its size.
    RECTL mirrored{18, 20, 10, 24};
    ASSERT_TRUE(DrvStretchBlt(target, source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &mirrored,
                              &whole, nullptr, COLORONCOLOR));
    w = Read(Take());
    ASSERT_EQ(w.ops, (std::vector<int>{0x20}));
    Bytes reversed = source.Rows(0, 2);
    std::reverse(reversed.begin(), reversed.begin() + 4);
    std::reverse(reversed.begin() + 4, reversed.begin() + 8);
    EXPECT_EQ(Hex(w.lastImage), Hex(ExpectedRecord(enlarged, 0x22, 0, 0, {}, reversed)));
    // A mask gives the masked source copy: the mask between ROP 0xEE and 0x88, then the colours.
    Bitmap mask(4, 2, BMF_1BPP);
    ASSERT_TRUE(DrvStretchBlt(target, source.so(), mask.so(), nullptr, nullptr, nullptr, nullptr, &larger,
                              &whole, nullptr, COLORONCOLOR));
    EXPECT_EQ(Read(Take()).ops, (std::vector<int>{0x31EE, 0x20, 0x3188, 0x20}));
}

TEST_F(StretchBltTest, AReductionOfASourceCopyIsTheEngines) {
    pdev->reduction = 1;
    Bitmap source(40, 30, BMF_24BPP);
    RECTL whole{0, 0, 40, 30};
    RECTL smaller{0, 0, 4, 3};
    ASSERT_TRUE(DrvStretchBlt(target, source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &smaller,
                              &whole, nullptr, COLORONCOLOR));
    Written w = Read(Take());
    ASSERT_FALSE(w.lastImage.empty());
    EXPECT_EQ(Le32(w.lastImage, 32), 4u); // width
    EXPECT_EQ(Le32(w.lastImage, 36), 3u); // rows
    // Onto a larger target the device enlarges the whole source.
    RECTL larger{0, 0, 80, 60};
    ASSERT_TRUE(DrvStretchBlt(target, source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &larger,
                              &whole, nullptr, COLORONCOLOR));
    w = Read(Take());
    EXPECT_EQ(Le32(w.lastImage, 32), 40u);
    EXPECT_EQ(Le32(w.lastImage, 36), 30u);
    EXPECT_EQ(Le32(w.lastImage, 48), 80u); // destination width
}

TEST_F(StretchBltTest, AHalvedDirectImageHasTheHeaderOfItsBytes) {
    // No 24-bit surface of the source's size, but a one-row one: the 32-bit source is written from
    // its rows; onto a smaller target it is halved, and the header says so before the rows.
    Bitmap source(8, 4, BMF_32BPP);
    gdi::SetBitmapByteLimit(32);
    RECTL whole{0, 0, 8, 4};
    RECTL smaller{0, 0, 4, 2};
    ASSERT_TRUE(DrvStretchBlt(target, source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &smaller,
                              &whole, nullptr, COLORONCOLOR));
    gdi::SetBitmapByteLimit(0);
    const Written w = Read(Take());
    ASSERT_EQ(w.lastImage.size(), 56u + 12 * 2);
    EXPECT_EQ(w.lastImage[1], 0x02); // flags 2: halved
    EXPECT_EQ(w.lastImage[2], 0x24);
    EXPECT_EQ(Le32(w.lastImage, 4), w.lastImage.size());
    EXPECT_EQ(Le32(w.lastImage, 32), 4u);
    EXPECT_EQ(Le32(w.lastImage, 36), 2u);
    // Every second pixel of every second row, its three colour bytes.
    Bytes expected;
    for (LONG y = 0; y < 4; y += 2) {
        for (int x = 0; x < 8; x += 2) {
            expected.insert(expected.end(), source.Row(y) + 4 * x, source.Row(y) + 4 * x + 3);
        }
    }
    EXPECT_EQ(Hex(Bytes(w.lastImage.begin() + 56, w.lastImage.end())), Hex(expected));
    // Without even the one-row surface nothing can be written: the stretch fails.
    gdi::SetBitmapByteLimit(1);
    EXPECT_FALSE(DrvStretchBlt(target, source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &smaller,
                               &whole, nullptr, COLORONCOLOR));
    gdi::SetBitmapByteLimit(0);
    EXPECT_TRUE(Read(Take()).lastImage.empty());
}

TEST_F(StretchBltTest, RasterPagesHalftoneMonochromeJobsAndTheRopVariantWritesRecords) {
    Bitmap band(4, 1, BMF_24BPP);
    ASSERT_TRUE(EngAssociateSurface(band.so()->hsurf, pdev->engineDevice, 0));
    SURFOBJ* bandSo = EngLockSurface(band.so()->hsurf);
    Bitmap source(2, 1, BMF_24BPP);
    RECTL whole{0, 0, 2, 1};
    RECTL rect{0, 0, 4, 1};
    pdev->rasterMode = 1;
    pdev->colorProcess = 1;
    pdev->color = 1;
    gdi::EnableCallLog(true);
    gdi::ClearCallLog();
    ASSERT_TRUE(DrvStretchBlt(bandSo, source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &rect, &whole,
                              nullptr, COLORONCOLOR));
    const std::vector<std::string> log = gdi::CallLog();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(" mode=4 "), std::string::npos) << log.back();
    EXPECT_TRUE(Take().empty());
    EngUnlockSurface(bandSo);
    // The ROP variant writes its records whatever the mode.
    BRUSHOBJ* brush = gdi::CreateSolidBrush(0x123456);
    ASSERT_TRUE(DrvStretchBltROP(target, source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &rect,
                                 &whole, nullptr, COLORONCOLOR, brush, 0xCCCC));
    const Written w = Read(Take());
    EXPECT_EQ(w.ops, (std::vector<int>{0x32, 0x40, 0x30, 0x31CC, 0x20}));
    EXPECT_FALSE(DrvStretchBltROP(target, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &rect, &whole,
                                  nullptr, COLORONCOLOR, brush, 0xCCCC));
    gdi::DeleteBrush(brush);
}

// A monochrome job of colour process 1 that asks for the engine's halftone leaves a stretch to the
// engine: HALFTONE, the standard colour adjustment when the caller gives none, and no record. A
// colour job, another colour process or the setting off keep the device's own image record.
TEST_F(StretchBltTest, TheHalftoneSettingLeavesMonochromeStretchesToTheEngine) {
    Bitmap page(8, 2, BMF_24BPP); // a bitmap of the device state, for the engine to draw into
    ASSERT_TRUE(EngAssociateSurface(page.so()->hsurf, pdev->engineDevice, 0));
    SURFOBJ* pageSo = EngLockSurface(page.so()->hsurf);
    Bitmap source(4, 1, BMF_24BPP);
    RECTL whole{0, 0, 4, 1};
    RECTL doubled{0, 0, 8, 2};
    gdi::EnableCallLog(true);
    struct Case {
        std::int16_t hidden30, colorProcess, color;
        bool halftone;
    };
    for (const Case& c :
         {Case{1, 1, 1, true}, Case{0, 1, 1, false}, Case{1, 0, 1, false}, Case{1, 1, 2, false}}) {
        SCOPED_TRACE(testing::Message() << c.hidden30 << " " << c.colorProcess << " " << c.color);
        pdev->hiddenFunc30 = c.hidden30;
        pdev->colorProcess = c.colorProcess;
        pdev->color = c.color;
        gdi::ClearCallLog();
        ASSERT_TRUE(DrvStretchBlt(pageSo, source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &doubled,
                                  &whole, nullptr, COLORONCOLOR));
        const std::vector<std::string> log = gdi::CallLog();
        const bool engine =
            !log.empty() && log.back().rfind("EngStretchBlt dst=", 0) == 0 &&
            log.back().find(" dest=0,0,8,2 source=0,0,4,1 mode=4 "
                            "adjust=24,0,0,10000,10000,10000,0,10000,0,0,0,0 result=1") != std::string::npos;
        EXPECT_EQ(engine, c.halftone) << (log.empty() ? "" : log.back());
        const Written w = Read(Take());
        EXPECT_EQ(w.lastImage.empty(), c.halftone);
    }
    // The engine drew the source, each pixel twice in both directions.
    for (LONG y = 0; y < 2; ++y) {
        for (LONG x = 0; x < 8; ++x) {
            EXPECT_EQ(Hex(page.Row(y) + 3 * x, 3), Hex(source.Row(0) + 3 * (x / 2), 3)) << x << "," << y;
        }
    }
    // The caller's own adjustment goes to the engine as it is.
    pdev->hiddenFunc30 = pdev->colorProcess = pdev->color = 1;
    COLORADJUSTMENT own{};
    own.caSize = sizeof own;
    own.caRedGamma = own.caGreenGamma = own.caBlueGamma = 20000;
    own.caReferenceWhite = 9000;
    own.caContrast = -20;
    gdi::ClearCallLog();
    ASSERT_TRUE(DrvStretchBlt(pageSo, source.so(), nullptr, nullptr, nullptr, &own, nullptr, &doubled, &whole,
                              nullptr, COLORONCOLOR));
    const std::vector<std::string> log = gdi::CallLog();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find(" mode=4 adjust=24,0,0,20000,20000,20000,0,9000,-20,0,0,0 "), std::string::npos)
        << log.back();
    EXPECT_TRUE(Take().empty());
    EngUnlockSurface(pageSo);
}

// The record of an image that the engine stretched into the first of the smaller surfaces it could
// have: the pixels the engine drew there (a mirrored target draws backwards), their size, the
// reduced mark in flags 2 and the palette of the source.
TEST_F(StretchBltTest, WithoutAFullSurfaceTheEngineStretchesIntoASmallerOne) {
    Bitmap source(40, 20, BMF_4BPP);
    XLATEOBJ* xlate = Colors(16);
    RECTL part{2, 2, 38, 18}; // 36 x 16: the full 4-bit surface takes 20 x 16 bytes
    struct Case {
        std::size_t limit;
        RECTL target;
        LONG width, rows; // of the surface that could be had
    };
    const Case cases[] = {
        {100, {10, 20, 46, 36}, 18, 8}, // a half (12 x 8 bytes)
        {50, {10, 20, 46, 36}, 12, 5},  // a third (8 x 5 bytes)
        {12, {10, 20, 46, 36}, 7, 3},   // a fifth (4 x 3 bytes)
        {100, {46, 20, 10, 36}, 18, 8}, // mirrored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " " << c.target.left);
        // What the engine draws into a surface of that size from the part.
        Bitmap expected(c.width, c.rows, BMF_4BPP);
        for (LONG y = 0; y < c.rows; ++y) {
            std::memset(expected.Row(y), 0, static_cast<std::size_t>(std::abs(expected.so()->lDelta)));
        }
        RECTL into{0, 0, c.width, c.rows};
        if (c.target.right < c.target.left) {
            std::swap(into.left, into.right);
        }
        ASSERT_TRUE(EngStretchBlt(expected.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                  &into, &part, nullptr, COLORONCOLOR));
        RECTL dest = c.target;
        gdi::SetBitmapByteLimit(c.limit);
        ASSERT_TRUE(DrvStretchBlt(target, source.so(), nullptr, nullptr, xlate, nullptr, nullptr, &dest,
                                  &part, nullptr, COLORONCOLOR));
        gdi::SetBitmapByteLimit(0);
        GrImage image = At(10, 20, 36, 16, 0, 0);
        image.width = static_cast<std::uint32_t>(c.width);
        image.rows = static_cast<std::uint32_t>(c.rows);
        EXPECT_EQ(Hex(Read(Take()).lastImage),
                  Hex(ExpectedRecord(image, 0x01, 0x02, 0, PaletteBytes(xlate), expected.Rows(0, c.rows))));
    }
    // Not even a fifth: nothing is written and the stretch fails.
    RECTL dest{10, 20, 46, 36};
    gdi::SetBitmapByteLimit(11);
    EXPECT_FALSE(DrvStretchBlt(target, source.so(), nullptr, nullptr, xlate, nullptr, nullptr, &dest, &part,
                               nullptr, COLORONCOLOR));
    gdi::SetBitmapByteLimit(0);
    EXPECT_TRUE(Read(Take()).lastImage.empty());
}

// A masked stretch (the source where the mask is clear, the page where it is set) draws its
// colours into a surface erased to white: the pixels of the page stay white, so that ROP 0x88
// keeps the page there. So too when the target is mirrored, and when no 24-bit surface of the
// full size can be had and a smaller one takes the image.
TEST_F(StretchBltTest, AMaskedStretchLeavesThePixelsOutsideTheMaskWhite) {
    struct Case {
        ULONG format;
        std::size_t limit; // 20: the 1-bit mask (8 bytes) and a half 24-bit surface (12), not more
        bool mirrored;
        LONG width; // pixels a row of the record
    };
    const Case cases[] = {
        {BMF_8BPP, 0, false, 8},  {BMF_8BPP, 0, true, 8},  {BMF_8BPP, 20, false, 4},
        {BMF_4BPP, 20, false, 4}, {BMF_8BPP, 20, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.limit << " " << c.mirrored);
        Bitmap source(8, 2, c.format);
        XLATEOBJ* xlate = Colors(c.format == BMF_8BPP ? 256 : 16);
        Bitmap mask(8, 2, BMF_1BPP);
        for (LONG y = 0; y < 2; ++y) {
            std::memset(mask.Row(y), 0, 4);
            mask.Row(y)[0] = 0xCC; // the pixel pairs 0 and 2 of four: the page's
        }
        RECTL whole{0, 0, 8, 2};
        RECTL rect = c.mirrored ? RECTL{8, 0, 0, 2} : RECTL{0, 0, 8, 2};
        POINTL maskPoint{0, 0};
        gdi::SetBitmapByteLimit(c.limit);
        ASSERT_TRUE(DrvStretchBlt(target, source.so(), mask.so(), nullptr, xlate, nullptr, nullptr, &rect,
                                  &whole, &maskPoint, COLORONCOLOR));
        gdi::SetBitmapByteLimit(0);
        const Written w = Read(Take());
        ASSERT_GE(w.ops.size(), 4u);
        EXPECT_EQ(std::vector<int>(w.ops.end() - 4, w.ops.end()),
                  (std::vector<int>{0x31EE, 0x20, 0x3188, 0x20}));
        const LONG rows = c.width == 8 ? 2 : 1;
        const std::size_t rowBytes = (3 * static_cast<std::size_t>(c.width) + 3) & ~std::size_t{3};
        ASSERT_EQ(w.lastImage.size(), 56 + rowBytes * static_cast<std::size_t>(rows));
        EXPECT_EQ(w.lastImage[1], c.width == 8 ? 0 : 0x02); // reduced or not
        EXPECT_EQ(w.lastImage[2], 0x24);                    // 24 bits, no palette
        for (LONG y = 0; y < rows; ++y) {
            for (LONG x = 0; x < c.width; ++x) {
                LONG pair = x * (8 / c.width) / 2;
                pair = c.mirrored ? 3 - pair : pair;
                const std::size_t at =
                    56 + rowBytes * static_cast<std::size_t>(y) + 3 * static_cast<std::size_t>(x);
                const std::string pixel = Hex(w.lastImage.data() + at, 3);
                if (pair % 2 == 0) {
                    EXPECT_EQ(pixel, "FF FF FF") << x << "," << y << ": the page's";
                } else {
                    EXPECT_NE(pixel, "FF FF FF") << x << "," << y << ": the source's";
                }
            }
        }
    }
}

// The rows of an 8 or 24-bit source written straight into the record: the rectangle's part of each
// row, the 8-bit palette from the translation (its missing entries 0) unless there is none or it
// is the grey ramp.
TEST_F(StretchBltTest, TheDirectWriterTakesTheRowsAndThePaletteOfItsForm) {
    Bitmap indexed(6, 4, BMF_8BPP);
    Bitmap rgb(6, 4, BMF_24BPP);
    XLATEOBJ* full = Colors(256);
    XLATEOBJ* short16 = Colors(16);
    Bytes shortPalette = PaletteBytes(short16);
    shortPalette.resize(768, 0);
    const RECTL part{1, 1, 4, 3};
    const RECTL dest{20, 10, 10, 5}; // written at its smaller edges, its absolute size
    struct Case {
        const char* name;
        const Bitmap& source;
        XLATEOBJ* xlate;
        bool greyRamp;
        BYTE flags1;
        Bytes palette;
        std::size_t bytesPerPixel;
    };
    const Case cases[] = {
        {"8-bit palette", indexed, full, false, 0x02, PaletteBytes(full), 1},
        {"8-bit, short table", indexed, short16, false, 0x02, shortPalette, 1},
        {"8-bit grey ramp", indexed, full, true, 0x22, {}, 1},
        {"8-bit, no translation", indexed, nullptr, false, 0x22, {}, 1},
        {"24-bit", rgb, full, false, 0x24, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECTL from = part;
        RECTL to = dest;
        ASSERT_NE(GrWriteStretchedImageDirect(pdev.get(), c.source.so(), &from, &to, c.xlate, nullptr,
                                              nullptr, c.greyRamp),
                  nullptr);
        GrImage image = At(10, 5, 10, 5, 0, 0);
        image.width = 3;
        image.rows = 2;
        EXPECT_EQ(Hex(Take()),
                  Hex(ExpectedRecord(image, c.flags1, 0, 0, c.palette,
                                     c.source.Rows(1, 2, c.bytesPerPixel, 3 * c.bytesPerPixel))));
    }
    // A rectangle beyond the source, or another format: nothing.
    Bitmap four(6, 4, BMF_4BPP);
    for (const RECTL& beyond : {RECTL{4, 0, 7, 2}, RECTL{0, 3, 2, 5}, RECTL{-1, 0, 2, 2}}) {
        RECTL from = beyond;
        RECTL to = dest;
        EXPECT_EQ(
            GrWriteStretchedImageDirect(pdev.get(), indexed.so(), &from, &to, full, nullptr, nullptr, false),
            nullptr);
    }
    RECTL from = part;
    RECTL to = dest;
    EXPECT_EQ(
        GrWriteStretchedImageDirect(pdev.get(), four.so(), &from, &to, nullptr, nullptr, nullptr, false),
        nullptr);
    EXPECT_TRUE(Take().empty());

    // The stretch path hands it the grey ramp it finds in the translation.
    std::vector<ULONG> ramp(256);
    for (ULONG i = 0; i < 256; ++i) {
        ramp[i] = i << 16 | i << 8 | i;
    }
    for (XLATEOBJ* xlate : {Xlate(Palette(ramp)), full}) {
        RECTL source = part;
        RECTL page{10, 5, 20, 10};
        gdi::SetBitmapByteLimit(1);
        ASSERT_TRUE(DrvStretchBlt(target, indexed.so(), nullptr, nullptr, xlate, nullptr, nullptr, &page,
                                  &source, nullptr, COLORONCOLOR));
        gdi::SetBitmapByteLimit(0);
        const Written w = Read(Take());
        ASSERT_FALSE(w.lastImage.empty());
        EXPECT_EQ(w.lastImage[2], xlate == full ? 0x02 : 0x22);
        EXPECT_EQ(w.lastImage.size(), (xlate == full ? 824u : 56u) + 2 * 4);
    }
}

} // namespace
} // namespace gryn::test
