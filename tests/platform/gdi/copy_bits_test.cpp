// Copies between engine bitmaps: format conversion through a translation, clipping to both
// bitmaps and to a clip, overlapping copies within one bitmap, refusals and the call log.
#include "gdi/gdi.h"
#include "gdi/host.h"
#include "test_bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gryn::gdi;

namespace {

using gdi_test::Bitmap;

// Copies small bitmaps with EngCopyBits and compares the resulting rows as text. The fixture makes
// palettes and translations for the tests and keeps every handle it makes, so that a test can
// create them inline and leave their release to TearDown. The tests cover conversion between
// formats, the limits set by both bitmaps and a clip, copies that overlap within one bitmap, and
// calls that must fail. The controls are reset before and after each test, so the log of one
// cannot reach the next.
class CopyBitsTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetControls(); }
    void TearDown() override {
        // Translations go first, while the palettes they were created from still exist.
        for (XLATEOBJ* x : xlates) {
            DeleteXlate(x);
        }
        for (HPALETTE p : palettes) {
            EngDeletePalette(p);
        }
        ResetControls();
    }
    HPALETTE Palette(ULONG mode, std::vector<ULONG> entries = {}) {
        // A bitfields palette has no colour entries: the vector then holds the red, green and blue
        // masks and must have three elements. In the other modes its size is the colour count,
        // which is 0 for PAL_BGR.
        HPALETTE p =
            mode == PAL_BITFIELDS
                ? EngCreatePalette(mode, 0, nullptr, entries[0], entries[1], entries[2])
                : EngCreatePalette(mode, static_cast<ULONG>(entries.size()), entries.data(), 0, 0, 0);
        palettes.push_back(p);
        return p;
    }
    XLATEOBJ* Xlate(HPALETTE from, HPALETTE to) {
        xlates.push_back(CreateXlate(from, to));
        return xlates.back();
    }
    std::vector<HPALETTE> palettes;
    std::vector<XLATEOBJ*> xlates;
};

TEST_F(CopyBitsTest, ConvertsEachFormatThroughTheTranslation) {
    HPALETTE bgr = Palette(PAL_BGR);
    HPALETTE mono = Palette(PAL_INDEXED, {0x000000, 0xFFFFFF});
    HPALETTE sixteen = Palette(PAL_INDEXED, {0x000000, 0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF,
                                             0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112,
                                             0x131415, 0x161718, 0x191A1B, 0xFF0000});
    std::vector<ULONG> grey(256);
    for (ULONG i = 0; i < 256; ++i) {
        // Entry i is the grey with all three channels equal to i, so in the conversions to and
        // from 8 bits an index reads like its own colour: 0x7F7F7F becomes 7f.
        grey[i] = i << 16 | i << 8 | i;
    }
    HPALETTE ramp = Palette(PAL_INDEXED, grey);
    HPALETTE rgb565 = Palette(PAL_BITFIELDS, {0xF800, 0x07E0, 0x001F});
    struct Case {
        ULONG format;
        HPALETTE palette;
        ULONG first, second; // two source pixels
        ULONG dstFormat;
        HPALETTE dstPalette;
        std::string row; // the destination's first row: the two pixels, then the untouched one
    };
    const Case cases[] = {
        {BMF_1BPP, mono, 1, 0, BMF_24BPP, bgr, "ffffff 0 555555"},
        {BMF_4BPP, sixteen, 15, 1, BMF_24BPP, bgr, "ff0000 112233 555555"},
        {BMF_8BPP, ramp, 0x80, 0xFF, BMF_24BPP, bgr, "808080 ffffff 555555"},
        {BMF_16BPP, rgb565, 0xF800, 0x001F, BMF_24BPP, bgr, "ff0000 ff 555555"},
        {BMF_24BPP, bgr, 0x123456, 0xABCDEF, BMF_32BPP, bgr, "123456 abcdef 555555"},
        {BMF_32BPP, bgr, 0x00123456, 0x00FEDCBA, BMF_24BPP, bgr, "123456 fedcba 555555"},
        {BMF_24BPP, bgr, 0xFFFFFF, 0x000000, BMF_1BPP, mono, "1 0 1"},
        {BMF_24BPP, bgr, 0x7F7F7F, 0x010101, BMF_8BPP, ramp, "7f 1 55"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " to " << c.dstFormat);
        Bitmap src(2, 1, c.format);
        src.Put(0, 0, c.first);
        src.Put(1, 0, c.second);
        Bitmap dst(3, 1, c.dstFormat);
        // The background differs by format because it has to fit the pixel. The third pixel lies
        // outside the rectangle and must still show it, so on 1 bit per pixel the fill is 1 and
        // the expected row ends in 1.
        dst.Fill(c.dstFormat == BMF_1BPP ? 1 : c.dstFormat == BMF_8BPP ? 0x55 : 0x555555);
        RECTL rect{0, 0, 2, 1};
        POINTL from{0, 0};
        ASSERT_TRUE(EngCopyBits(dst.so(), src.so(), nullptr, Xlate(c.palette, c.dstPalette), &rect, &from));
        EXPECT_EQ(dst.Row(0), c.row);
    }
}

TEST_F(CopyBitsTest, CopiesOnlyWhereBothBitmapsAndTheClipReach) {
    Bitmap src(4, 4, BMF_8BPP, 0); // bottom-up
    for (LONG y = 0; y < 4; ++y) {
        for (LONG x = 0; x < 4; ++x) {
            // The value tells where a pixel came from: the high digit is the row and the low digit
            // the column plus one. A copy from (1, 1) therefore starts with 12.
            src.Put(x, y, static_cast<ULONG>(0x10 * y + x + 1));
        }
    }
    struct Case {
        RECTL dest;
        POINTL from;
        CLIPOBJ* clip;
        std::vector<std::string> rows;
    };
    // The clip is in destination coordinates and leaves out column 0, so in the last case the rows
    // start with an untouched 0 and go on with the source's second column.
    CLIPOBJ* clip = CreateRectClip({{1, 0, 3, 3}});
    const Case cases[] = {
        // Without a translation, the indices as they are.
        {{0, 0, 3, 3}, {1, 1}, nullptr, {"12 13 14", "22 23 24", "32 33 34"}},
        // Past the source's right and bottom edges: only the part within it.
        {{0, 0, 3, 3}, {2, 2}, nullptr, {"23 24 0", "33 34 0", "0 0 0"}},
        // A negative source point, and a destination partly outside the bitmap.
        {{-1, 0, 2, 2}, {-1, -1}, nullptr, {"0 0 0", "1 2 0", "0 0 0"}},
        {{0, 0, 3, 3}, {0, 0}, clip, {"0 2 3", "0 12 13", "0 22 23"}},
    };
    for (const Case& c : cases) {
        Bitmap dst(3, 3, BMF_8BPP);
        RECTL dest = c.dest;
        POINTL from = c.from;
        ASSERT_TRUE(EngCopyBits(dst.so(), src.so(), c.clip, nullptr, &dest, &from));
        EXPECT_EQ((std::vector<std::string>{dst.Row(0), dst.Row(1), dst.Row(2)}), c.rows);
    }
    DeleteClip(clip);
}

TEST_F(CopyBitsTest, OverlappingCopiesWithinOneBitmapKeepTheSource) {
    // At 4 bits per pixel two pixels share a byte, so a shift by one column cannot be done by
    // moving whole bytes.
    for (ULONG format : {BMF_8BPP, BMF_4BPP}) {
        Bitmap b(4, 3, format);
        for (LONG y = 0; y < 3; ++y) {
            for (LONG x = 0; x < 4; ++x) {
                b.Put(x, y, static_cast<ULONG>(4 * y + x));
            }
        }
        RECTL down{1, 1, 4, 3}; // one right and one down
        POINTL from{0, 0};
        // Rows copied from the top down would spoil this: row 1 would be overwritten with 0 1 2
        // before row 2 reads it, and row 2 would end as 8 4 0 1 instead of 8 4 5 6.
        ASSERT_TRUE(EngCopyBits(b.so(), b.so(), nullptr, nullptr, &down, &from));
        EXPECT_EQ(b.Row(1), "4 0 1 2");
        EXPECT_EQ(b.Row(2), "8 4 5 6");
        // The opposite direction: going from right to left would carry the last pixel along the
        // row, where the expected result is 1 2 3 3.
        RECTL left{0, 0, 3, 1}; // one left on the same row
        from = POINTL{1, 0};
        ASSERT_TRUE(EngCopyBits(b.so(), b.so(), nullptr, nullptr, &left, &from));
        EXPECT_EQ(b.Row(0), "1 2 3 3");
    }
}

TEST_F(CopyBitsTest, RefusesWhatItCannotCopyAndLogsEachCall) {
    Bitmap src(2, 2, BMF_24BPP);
    Bitmap dst(2, 2, BMF_24BPP);
    HSURF device = EngCreateDeviceSurface(nullptr, SIZEL{2, 2}, BMF_24BPP);
    SURFOBJ* deviceSo = EngLockSurface(device);
    RECTL rect{0, 0, 2, 2};
    POINTL from{0, 0};
    // A zeroed object that CreateXlate did not make; the copy has to refuse it.
    XLATEOBJ unknown{};
    EnableCallLog(true);
    EXPECT_FALSE(EngCopyBits(deviceSo, src.so(), nullptr, nullptr, &rect, &from));
    EXPECT_FALSE(EngCopyBits(dst.so(), src.so(), nullptr, nullptr, nullptr, &from));
    EXPECT_FALSE(EngCopyBits(dst.so(), src.so(), nullptr, nullptr, &rect, nullptr));
    EXPECT_FALSE(EngCopyBits(dst.so(), src.so(), nullptr, &unknown, &rect, &from));
    RECTL far{0, 0, 2, 2};
    POINTL distant{0x7FFFFFF0, 0};
    // The width, 2 + 0x7FFFFFF0 = 0x7FFFFFF2, still fits a LONG, but the source's right edge,
    // 0x7FFFFFF0 + 0x7FFFFFF2, does not. The call must fail rather than work with a wrapped
    // coordinate.
    far.left = -0x7FFFFFF0;
    EXPECT_FALSE(EngCopyBits(dst.so(), src.so(), nullptr, nullptr, &far, &distant));
    // The log has been on during the refusals, so it is emptied to leave the one successful call
    // to compare.
    ClearCallLog();
    EXPECT_TRUE(EngCopyBits(dst.so(), src.so(), nullptr, nullptr, &rect, &from));
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"EngCopyBits dst=" + HandleName(dst.so()->hsurf) +
                                                   " src=" + HandleName(src.so()->hsurf) +
                                                   " dest=0,0,2,2 source=0,0 xlate=0 result=1"}));
    EngUnlockSurface(deviceSo);
    EngDeleteSurface(device);
}

} // namespace
