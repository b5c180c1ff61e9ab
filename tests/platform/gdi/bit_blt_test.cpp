// Bit-block transfers on engine bitmaps: the ROP3 truth table on every format, masks that pick
// the ROP3 of each pixel, pattern brushes from their origin, source colours through the
// translation, clipping, a transfer within one bitmap, refusals and the call log.
#include "gdi/gdi.h"
#include "gdi/host.h"
#include "test_bitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace gryn::gdi;

namespace {

using gdi_test::Bitmap;

class BitBltTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetControls(); }
    void TearDown() override { ResetControls(); }
    // Every pixel of the bitmap set to the value.
    static void Paint(Bitmap& b, ULONG value) { b.Fill(value); }
    static BOOL Blt(Bitmap& dst, Bitmap* src, Bitmap* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL rect,
                    POINTL from, POINTL maskFrom, BRUSHOBJ* brush, POINTL origin, ROP4 rop4) {
        return EngBitBlt(dst.so(), src ? src->so() : nullptr, mask ? mask->so() : nullptr, clip, xlate, &rect,
                         &from, &maskFrom, brush, &origin, rop4);
    }
};

TEST_F(BitBltTest, Rop3CombinesPatternSourceAndDestinationOnEveryFormat) {
    // Destination, source and brush bits of each format (cut to its bits per pixel).
    const ULONG d = 0xF0F0F0F0, s = 0xCCCCCCCC, p = 0xAAAAAAAA;
    struct Rop {
        ULONG rop3;
        std::function<ULONG(ULONG, ULONG, ULONG)> result; // of p, s, d
    };
    const Rop rops[] = {
        {0x00, [](ULONG, ULONG, ULONG) { return 0u; }},
        {0xFF, [](ULONG, ULONG, ULONG) { return ~0u; }},
        {0xCC, [](ULONG, ULONG s, ULONG) { return s; }},
        {0x33, [](ULONG, ULONG s, ULONG) { return ~s; }},
        {0xAA, [](ULONG, ULONG, ULONG d) { return d; }},
        {0x55, [](ULONG, ULONG, ULONG d) { return ~d; }},
        {0xF0, [](ULONG p, ULONG, ULONG) { return p; }},
        {0x66, [](ULONG, ULONG s, ULONG d) { return s ^ d; }},
        {0x88, [](ULONG, ULONG s, ULONG d) { return s & d; }},
        {0xEE, [](ULONG, ULONG s, ULONG d) { return s | d; }},
        {0x5A, [](ULONG p, ULONG, ULONG d) { return p ^ d; }},
        {0xB8, [](ULONG p, ULONG s, ULONG d) { return (s & d) | (~s & p); }},
        {0x96, [](ULONG p, ULONG s, ULONG d) { return p ^ s ^ d; }},
    };
    const std::pair<ULONG, ULONG> formats[] = {{BMF_1BPP, 0x1},       {BMF_4BPP, 0xF},
                                               {BMF_8BPP, 0xFF},      {BMF_16BPP, 0xFFFF},
                                               {BMF_24BPP, 0xFFFFFF}, {BMF_32BPP, 0xFFFFFFFF}};
    for (const auto& [format, bits] : formats) {
        for (ULONG bit = 0; bit < (bits == 1 ? 8u : 1u); ++bit) {
            // The 1-bit format goes through each bit of the three values in turn.
            auto cut = [&](ULONG v) { return bits == 1 ? (v >> bit) & 1 : v & bits; };
            for (const Rop& rop : rops) {
                SCOPED_TRACE(testing::Message()
                             << "format " << format << " bit " << bit << " rop3 " << std::hex << rop.rop3);
                Bitmap dst(3, 1, format);
                Bitmap src(3, 1, format);
                Paint(dst, cut(d));
                Paint(src, cut(s));
                BRUSHOBJ* brush = CreateSolidBrush(cut(p));
                ASSERT_TRUE(Blt(dst, &src, nullptr, nullptr, nullptr, RECTL{0, 0, 2, 1}, POINTL{0, 0},
                                POINTL{0, 0}, brush, POINTL{0, 0}, rop.rop3 << 8 | rop.rop3));
                EXPECT_EQ(dst.At(0, 0), rop.result(cut(p), cut(s), cut(d)) & bits);
                EXPECT_EQ(dst.At(2, 0), cut(d)); // outside the rectangle
                DeleteBrush(brush);
            }
        }
    }
}

TEST_F(BitBltTest, MaskPicksTheRopOfEachPixelAndPatternsTileFromTheOrigin) {
    // The mask from its point: its 1 bits take the source (foreground ROP3 0xCC), its 0 bits keep
    // the page (background 0xAA).
    Bitmap dst(4, 1, BMF_8BPP);
    Bitmap src(4, 1, BMF_8BPP);
    Bitmap mask(5, 1, BMF_1BPP);
    Paint(dst, 0x11);
    Paint(src, 0x77);
    mask.Put(1, 0, 1); // mask pixels 1 and 3 are set: with the mask point (1, 0), targets 0 and 2
    mask.Put(3, 0, 1);
    ASSERT_TRUE(Blt(dst, &src, &mask, nullptr, nullptr, RECTL{0, 0, 4, 1}, POINTL{0, 0}, POINTL{1, 0},
                    nullptr, POINTL{0, 0}, 0xAACC));
    EXPECT_EQ(dst.Row(0), "77 11 77 11");
    // The other way round: the page where the mask is set.
    Paint(dst, 0x11);
    ASSERT_TRUE(Blt(dst, &src, &mask, nullptr, nullptr, RECTL{0, 0, 4, 1}, POINTL{0, 0}, POINTL{1, 0},
                    nullptr, POINTL{0, 0}, 0xCCAA));
    EXPECT_EQ(dst.Row(0), "11 77 11 77");

    // A pattern brush of 2 x 1 pixels, through its translation, from the brush origin (1, 0).
    Bitmap pattern(2, 1, BMF_1BPP);
    pattern.Put(0, 0, 1);
    HPALETTE mono = EngCreatePalette(PAL_INDEXED, 2, std::vector<ULONG>{0x000000, 0xFFFFFF}.data(), 0, 0, 0);
    HPALETTE grey = EngCreatePalette(
        PAL_INDEXED, 256,
        [] {
            static std::vector<ULONG> ramp(256);
            for (ULONG i = 0; i < 256; ++i) {
                ramp[i] = i << 16 | i << 8 | i;
            }
            return ramp.data();
        }(),
        0, 0, 0);
    XLATEOBJ* xlate = CreateXlate(mono, grey);
    BRUSHOBJ* brush = CreatePatternBrush(dst.hsurf(), pattern.hsurf(), xlate, HS_DDI_MAX);
    ASSERT_NE(brush, nullptr);
    ASSERT_TRUE(Blt(dst, nullptr, nullptr, nullptr, nullptr, RECTL{0, 0, 4, 1}, POINTL{0, 0}, POINTL{0, 0},
                    brush, POINTL{1, 0}, 0xF0F0));
    EXPECT_EQ(dst.Row(0), "0 ff 0 ff");
    DeleteBrush(brush);
    DeleteXlate(xlate);
    EngDeletePalette(mono);
    EngDeletePalette(grey);
}

TEST_F(BitBltTest, SourceColoursGoThroughTheTranslationWithinClipAndBitmaps) {
    HPALETTE four = EngCreatePalette(
        PAL_INDEXED, 4, std::vector<ULONG>{0x000000, 0xFF0000, 0x00FF00, 0x0000FF}.data(), 0, 0, 0);
    HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    XLATEOBJ* xlate = CreateXlate(four, bgr);
    Bitmap src(3, 1, BMF_8BPP);
    src.Put(0, 0, 1);
    src.Put(1, 0, 2);
    src.Put(2, 0, 3);
    Bitmap dst(5, 2, BMF_24BPP);
    Paint(dst, 0x555555);
    // The rectangle runs past the source's last pixel and the clip leaves out the top row.
    CLIPOBJ* clip = CreateRectClip({RECTL{0, 1, 5, 2}});
    ASSERT_TRUE(Blt(dst, &src, nullptr, clip, xlate, RECTL{1, 0, 5, 2}, POINTL{0, -1}, POINTL{0, 0}, nullptr,
                    POINTL{0, 0}, 0xCCCC));
    EXPECT_EQ(dst.Row(0), "555555 555555 555555 555555 555555");
    EXPECT_EQ(dst.Row(1), "555555 ff0000 ff00 ff 555555");
    DeleteClip(clip);
    DeleteXlate(xlate);
    EngDeletePalette(four);
    EngDeletePalette(bgr);

    // Within one bitmap the source is read as it was: a shift right by one copies, not smears.
    Bitmap line(4, 1, BMF_8BPP);
    for (LONG x = 0; x < 4; ++x) {
        line.Put(x, 0, static_cast<ULONG>(x + 1));
    }
    ASSERT_TRUE(Blt(line, &line, nullptr, nullptr, nullptr, RECTL{1, 0, 4, 1}, POINTL{0, 0}, POINTL{0, 0},
                    nullptr, POINTL{0, 0}, 0xCCCC));
    EXPECT_EQ(line.Row(0), "1 1 2 3");
}

TEST_F(BitBltTest, RefusesWhatTheRopNeedsButLacksAndLogsTheCall) {
    Bitmap dst(2, 2, BMF_8BPP);
    Bitmap src(2, 2, BMF_8BPP);
    Bitmap wideMask(2, 2, BMF_8BPP);
    BRUSHOBJ* brush = CreateSolidBrush(7);
    RECTL rect{0, 0, 2, 2};
    POINTL zero{0, 0};
    EXPECT_FALSE(EngBitBlt(dst.so(), nullptr, nullptr, nullptr, nullptr, &rect, &zero, nullptr, nullptr,
                           nullptr,
                           0xCCCC)); // no source
    EXPECT_FALSE(EngBitBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr,
                           nullptr, 0xCCCC)); // no source point
    EXPECT_FALSE(EngBitBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, &rect, &zero, &zero, nullptr,
                           nullptr,
                           0xAACC)); // no mask
    EXPECT_FALSE(EngBitBlt(dst.so(), src.so(), wideMask.so(), nullptr, nullptr, &rect, &zero, &zero, nullptr,
                           nullptr, 0xAACC)); // a mask of more than one bit
    EXPECT_FALSE(EngBitBlt(dst.so(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr,
                           nullptr, 0xF0F0)); // no brush
    EXPECT_FALSE(EngBitBlt(dst.so(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, brush,
                           nullptr, 0xF0F0)); // no rectangle
    HSURF device = EngCreateDeviceSurface(nullptr, SIZEL{2, 2}, BMF_24BPP);
    SURFOBJ* deviceSo = EngLockSurface(device);
    EXPECT_FALSE(EngBitBlt(deviceSo, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, brush,
                           nullptr, 0xF0F0));
    EngUnlockSurface(deviceSo);
    EngDeleteSurface(device);
    EXPECT_EQ(dst.Count(), 0);
    // A ROP that reads only the page needs nothing else.
    EnableCallLog(true);
    ClearCallLog();
    EXPECT_TRUE(EngBitBlt(dst.so(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr,
                          nullptr, 0x5555));
    EXPECT_EQ(dst.Count(0xFF), 4);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{
                             "EngBitBlt dst=" + HandleName(dst.hsurf()) + " src=" + HandleName(nullptr) +
                             " mask=" + HandleName(nullptr) + " dest=0,0,2,2 rop4=0x5555 result=1"}));
    DeleteBrush(brush);
}

} // namespace

namespace {

TEST(StretchBltTest, MasksMirrorsAndRopsWithTheStretch) {
    ResetControls();
    // A source of four pixels stretched onto eight, mirrored, through a mask of four bits that
    // stretches with it: the mask's set bits copy, the others keep the page.
    Bitmap src(4, 1, BMF_8BPP);
    for (LONG x = 0; x < 4; ++x) {
        src.Put(x, 0, static_cast<ULONG>(x + 1));
    }
    Bitmap mask(5, 1, BMF_1BPP);
    mask.Put(1, 0, 1); // from the mask point (1, 0): source pixels 0 and 2
    mask.Put(3, 0, 1);
    Bitmap dst(8, 1, BMF_8BPP);
    dst.Fill(9);
    RECTL mirrored{8, 0, 0, 1};
    RECTL whole{0, 0, 4, 1};
    POINTL maskPoint{1, 0};
    EnableCallLog(true);
    ClearCallLog();
    ASSERT_TRUE(EngStretchBlt(dst.so(), src.so(), mask.so(), nullptr, nullptr, nullptr, nullptr, &mirrored,
                              &whole, &maskPoint, HALFTONE));
    EXPECT_EQ(dst.Row(0), "9 9 3 3 9 9 1 1");
    // Halftone is drawn colour-on-colour; the log names the mode asked for.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"EngStretchBlt dst=" + HandleName(dst.hsurf()) +
                                                   " src=" + HandleName(src.hsurf()) +
                                                   " dest=8,0,0,1 source=0,0,4,1 mode=4 result=1"}));
    // With a ROP4: the inverted source where the mask is set, the brush elsewhere.
    BRUSHOBJ* brush = CreateSolidBrush(0x40);
    ASSERT_TRUE(EngStretchBltROP(dst.so(), src.so(), mask.so(), nullptr, nullptr, nullptr, nullptr, &mirrored,
                                 &whole, &maskPoint, COLORONCOLOR, brush, 0xF033));
    EXPECT_EQ(dst.Row(0), "40 40 fc fc 40 40 fe fe");
    // A ROP4 that needs a mask or a brush it is not given is refused.
    EXPECT_FALSE(EngStretchBltROP(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &mirrored,
                                  &whole, nullptr, COLORONCOLOR, brush, 0xF033));
    EXPECT_FALSE(EngStretchBltROP(dst.so(), src.so(), mask.so(), nullptr, nullptr, nullptr, nullptr,
                                  &mirrored, &whole, &maskPoint, COLORONCOLOR, nullptr, 0xF033));
    DeleteBrush(brush);
    ResetControls();
}

} // namespace
