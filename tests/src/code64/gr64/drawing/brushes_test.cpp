// Brush realisation: monochrome brushes of 1-bit and two-colour patterns, colour brushes of every
// format (tiled within the pattern's own bits, stretched when 8 or 24 bits and not 8 x 8), hatch
// brushes, bottom-up patterns, refused device states and memory; the pattern route from the
// engine's brush to the brush record; the dither answer; the colour transform's handles.
#include "gr64/drawing/brushes.h"
#include "render_records_fixture.h"
#include "gr64/entry_points.h"
#include "gr64/drawing/graphics_state.h"
#include "gr64/device/render_pdev.h"

#include "gdi/host.h"
#include "gdi/icm.h"
#include "loaded_driver.h"
#include "machine_fixture.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace gryn::render;

namespace gryn::test {
namespace {

// One above BMF_32BPP, so it names none of the six packed formats from 1 to 32 bits. The colour
// case that uses it still expects a successful realisation, with a tile of zeros.
constexpr ULONG kUnknownFormat = 7;

// What one realisation gave: its answer, the block asked of the engine and the brush.
struct Realized {
    BOOL ok = FALSE;
    // Parsed from the engine's call log after the call, so it is the size the driver asked for. It
    // stays 0 when no block was requested.
    ULONG blockBytes = 0;
    // Borrowed from the brush object's pvRbrush. The next Realize on the same brush object clears
    // that pointer, so read a result before realising again.
    const GrRealizedBrush* brush = nullptr;

    // A mono tile is 32 pixels wide at one bit each, so a row is 4 bytes and the 32 rows fill 128
    // bytes.
    std::string MonoRow(int y) const { return Hex(GrBrushBits(brush) + 4 * y, 4); }
    // A colour row is 32 x 3 = 96 bytes, and byte 0 becomes the lowest byte of the result.
    // Pixel(1, 2) therefore reads bytes 195, 196 and 197 of the tile.
    std::uint32_t Pixel(int x, int y) const {
        const BYTE* p = GrBrushBits(brush) + 96 * y + 3 * x;
        return p[0] | p[1] << 8 | static_cast<std::uint32_t>(p[2]) << 16;
    }
};

// Calls DrvRealizeBrush directly with a hand-made target and a brush object the engine knows.
// Patterns and translations made through the helpers go into lists and live until TearDown, so a
// test may keep using the pointers and never frees them itself.
class BrushesTest : public RenderRecordsTest {
  protected:
    void SetUp() override {
        RenderRecordsTest::SetUp();
        // The driver finds its device state through this handle; the other members of the target
        // stay zero.
        target.dhpdev = reinterpret_cast<DHPDEV>(pdev.get());
        // The realisation is stored in a brush object, and the engine gives blocks only for
        // brushes it knows. The colour of this one plays no part in the results.
        holder = gdi::CreateSolidBrush(0);
        // The destination side of the translations Xlate makes. With PAL_BGR blue is the lowest
        // byte, so a palette entry 0x00RRGGBB keeps its value.
        rgb = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
        ASSERT_TRUE(holder && rgb);
    }
    void TearDown() override {
        gdi::ResetControls();
        // Locks are released before the surfaces are deleted, and translations go before the
        // palettes they were made from. The base fixture comes last because it takes down the
        // device state the target points to.
        for (SURFOBJ* so : locked) {
            EngUnlockSurface(so);
        }
        for (HSURF s : surfaces) {
            EngDeleteSurface(s);
        }
        for (XLATEOBJ* x : xlates) {
            gdi::DeleteXlate(x);
        }
        for (HPALETTE p : palettes) {
            EngDeletePalette(p);
        }
        EngDeletePalette(rgb);
        gdi::DeleteBrush(holder);
        RenderRecordsTest::TearDown();
    }

    // A locked engine bitmap of the format whose pixel (x, y) from the top is value(x, y).
    SURFOBJ* Pattern(LONG width, LONG height, ULONG format, const std::function<ULONG(LONG, LONG)>& value,
                     bool topDown = true) {
        // With a zero width and no bits the engine allocates the memory and chooses the row step
        // itself. Without BMF_TOPDOWN the bottom row is stored first.
        HSURF handle = reinterpret_cast<HSURF>(
            EngCreateBitmap(SIZEL{width, height}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr));
        EXPECT_NE(handle, nullptr);
        if (!handle) {
            return nullptr;
        }
        // Recorded before the lock and the fill, so TearDown deletes the surface whatever happens
        // next.
        surfaces.push_back(handle);
        SURFOBJ* so = EngLockSurface(handle);
        locked.push_back(so);
        for (LONG y = 0; y < height; ++y) {
            for (LONG x = 0; x < width; ++x) {
                // The right and bottom edges are exclusive, so this rectangle covers one pixel.
                // Filling through the engine keeps the value function free of pixel packing and
                // storage order: y counts from the top for bottom-up bitmaps too, and the value is
                // a raw pixel in the bitmap's own format.
                RECTL pixel{x, y, x + 1, y + 1};
                EngEraseSurface(so, &pixel, value(x, y));
            }
        }
        return so;
    }
    // The translation of an indexed palette of the colours (0x00RRGGBB) to the device's colours.
    XLATEOBJ* Xlate(std::vector<ULONG> colors) {
        // Entry i of the list is the colour of pixel value i. The list is taken by value because
        // the engine call wants a pointer to writable entries.
        HPALETTE palette =
            EngCreatePalette(PAL_INDEXED, static_cast<ULONG>(colors.size()), colors.data(), 0, 0, 0);
        palettes.push_back(palette);
        xlates.push_back(gdi::CreateXlate(palette, rgb));
        return xlates.back();
    }
    // Realises the pattern (or hatch) into a fresh block of the holder brush.
    Realized Realize(SURFOBJ* pattern, XLATEOBJ* xlate, ULONG hatch = HS_DDI_MAX, BRUSHOBJ* brush = nullptr) {
        // Without an explicit brush the shared holder is used, so consecutive calls in one test
        // overwrite each other's realisation.
        brush = brush ? brush : holder;
        // Cleared first, so a refused call leaves null here and cannot be mistaken for the
        // previous realisation.
        brush->pvRbrush = nullptr;
        gdi::ClearCallLog();
        // Logging covers just the driver call. Patterns are built while the arguments are
        // evaluated, before this point, so their own EngCreateBitmap calls stay out of the log;
        // StretchSide depends on that.
        gdi::EnableCallLog(true);
        Realized r;
        r.ok = DrvRealizeBrush(brush, &target, pattern, nullptr, xlate, hatch);
        gdi::EnableCallLog(false);
        for (const std::string& entry : gdi::CallLog()) {
            const auto at = entry.find(" cj=");
            if (entry.rfind("BRUSHOBJ_pvAllocRbrush", 0) == 0 && at != std::string::npos) {
                // Skips the four characters of " cj=" and reads digits up to the first other
                // character. With several allocations the last one would win.
                r.blockBytes = static_cast<ULONG>(std::stoul(entry.substr(at + 4)));
            }
        }
        r.brush = static_cast<const GrRealizedBrush*>(brush->pvRbrush);
        return r;
    }
    // The side of the temporary square the last realisation stretched into (0: none).
    static LONG StretchSide() {
        // Reads the log the last Realize left behind, so it must be called before the next one
        // clears it. The first EngCreateBitmap entry belongs to the driver, and its cx is the side
        // of the square.
        for (const std::string& entry : gdi::CallLog()) {
            if (entry.rfind("EngCreateBitmap", 0) == 0) {
                return std::stol(entry.substr(entry.find(" cx=") + 4));
            }
        }
        return 0;
    }

    SURFOBJ target{};
    BRUSHOBJ* holder = nullptr;
    HPALETTE rgb = nullptr;
    std::vector<HSURF> surfaces;
    // Kept apart from the surfaces because a surface can be registered for deletion without being
    // held locked, as the pattern route's draw target is.
    std::vector<SURFOBJ*> locked;
    std::vector<XLATEOBJ*> xlates;
    std::vector<HPALETTE> palettes;
};

// The rows of an 8 x 8 1-bit picture, bit 7 the leftmost pixel.
std::function<ULONG(LONG, LONG)> Rows(std::vector<BYTE> rows) {
    // The row list repeats through the modulo, so Rows({0x0F}) gives eight equal rows. For 0x0F, x
    // = 0 to 3 yield 0 and x = 4 to 7 yield 1. The list is captured by value because the function
    // outlives the argument.
    return [rows](LONG x, LONG y) { return static_cast<ULONG>(rows[y % rows.size()] >> (7 - x % 8)) & 1; };
}

TEST_F(BrushesTest, MonochromeBrushesOfOneBitAndTwoColourPatterns) {
    XLATEOBJ* colors = Xlate({0x112233, 0x445566});
    // A 24-bit picture: the left half colour A (bytes 01 02 03), the right half B, a third colour
    // where asked.
    const auto twoColours = [](ULONG third) {
        // A zero argument means no third colour; otherwise it replaces the single pixel (7, 7),
        // which is enough to leave the two-colour case.
        return [third](LONG x, LONG y) -> ULONG {
            return x == 7 && y == 7 && third ? third : x < 4 ? 0x030201 : 0x0C0B0A;
        };
    };
    struct Case {
        const char* name;
        // Stored as a function so that the bitmap is made inside the loop, under the trace of its
        // own case.
        std::function<SURFOBJ*()> pattern;
        XLATEOBJ* xlate;
        std::uint32_t first, second;
        std::vector<std::pair<int, std::string>> rows; // rows of the 32 x 32 brush
    };
    // Every row but the first is 0xFF: its pixels are translation entry 1, the second colour.
    const std::vector<BYTE> firstRow0F = {0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // A set bit in the brush means firstColor, which is translation entry 0, so the picture's bits
    // come out inverted. Row 0x0F has index 0 in its left four pixels: doubled they are eight set
    // bits, FF, then eight clear ones, 00, and the 16 pixels repeat once. Picture row 0 fills
    // brush rows 0 and 1, and again 16 and 17.
    const std::vector<Case> cases = {
        {"8 x 8, first row 0x0F: its four left pixels doubled, twice across and down",
         [&] { return Pattern(8, 8, BMF_1BPP, Rows(firstRow0F)); },
         colors,
         0x112233,
         0x445566,
         {{0, "FF 00 FF 00"},
          {1, "FF 00 FF 00"},
          {2, "00 00 00 00"},
          {15, "00 00 00 00"},
          {16, "FF 00 FF 00"},
          {17, "FF 00 FF 00"},
          {31, "00 00 00 00"}}},
        {"the same without a translation: black on white",
         [&] { return Pattern(8, 8, BMF_1BPP, Rows(firstRow0F)); },
         nullptr,
         0x000000,
         0xFFFFFF,
         {{0, "FF 00 FF 00"}, {2, "00 00 00 00"}}},
        {"the same picture stored bottom-up",
         [&] { return Pattern(8, 8, BMF_1BPP, Rows(firstRow0F), false); },
         colors,
         0x112233,
         0x445566,
         {{0, "FF 00 FF 00"}, {1, "FF 00 FF 00"}, {2, "00 00 00 00"}, {30, "00 00 00 00"}}},
        // 3 x 3 with one set pixel at the top left: tiled without enlargement, then inverted.
        {"3 x 3 tiled",
         [&] { return Pattern(3, 3, BMF_1BPP, [](LONG x, LONG y) { return x == 0 && y == 0 ? 1u : 0u; }); },
         colors,
         0x112233,
         0x445566,
         {{0, "6D B6 DB 6D"}, {1, "FF FF FF FF"}, {3, "6D B6 DB 6D"}, {30, "6D B6 DB 6D"}}},
        {"3 x 3 tiled, bottom-up",
         [&] {
             // The marked pixel has index 1 and so becomes a clear bit in columns 0, 3, 6 and on:
             // 01101101 is 6D. Row 30 shows it because 30 % 3 is 0. Reading the rows in storage
             // order would move the mark to row 2, where FF is expected.
             return Pattern(
                 3, 3, BMF_1BPP, [](LONG x, LONG y) { return x == 0 && y == 0 ? 1u : 0u; }, false);
         },
         colors,
         0x112233,
         0x445566,
         {{0, "6D B6 DB 6D"}, {1, "FF FF FF FF"}, {2, "FF FF FF FF"}, {30, "6D B6 DB 6D"}}},
        {"24-bit 8 x 8 in two colours",
         [&] { return Pattern(8, 8, BMF_24BPP, twoColours(0)); },
         colors,
         0x030201,
         0x0C0B0A,
         {{0, "FF 00 FF 00"}, {31, "FF 00 FF 00"}}},
        {"24-bit 8 x 8 in one colour",
         [&] { return Pattern(8, 8, BMF_24BPP, [](LONG, LONG) { return 0x030201u; }); },
         nullptr,
         0x030201,
         0x000000,
         {{0, "FF FF FF FF"}, {31, "FF FF FF FF"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Realized r = Realize(c.pattern(), c.xlate);
        ASSERT_TRUE(r.ok);
        ASSERT_NE(r.brush, nullptr);
        // The 128 pattern bytes plus 28 bytes before them; the colour brush below has the same 28
        // in front of its 3072.
        EXPECT_EQ(r.blockBytes, 156u);
        EXPECT_EQ(r.brush->kind, kGrBrushMono);
        EXPECT_EQ(r.brush->bitsPerPixel, 1);
        EXPECT_EQ(r.brush->patternSize, 32);
        EXPECT_EQ(r.brush->patternBytes, 128u);
        EXPECT_EQ(r.brush->firstColor, c.first);
        EXPECT_EQ(r.brush->secondColor, c.second);
        for (const auto& [y, hex] : c.rows) {
            // The first colour met belongs to the set bits, so for the 24-bit picture the left
            // half, 01 02 03, gives FF. In the one-colour picture every bit is set and secondColor
            // stays 0.
            EXPECT_EQ(r.MonoRow(y), hex) << "row " << y;
        }
    }
    // A third colour makes it a colour brush.
    const Realized three = Realize(Pattern(8, 8, BMF_24BPP, twoColours(0x0D0E0F)), nullptr);
    // One odd pixel switches the whole brush to 24 bits: 3072 bytes of tile plus 28 make 3100. The
    // tile repeats the 8 x 8 picture without enlarging it, so (31, 31) is again (7, 7).
    ASSERT_TRUE(three.ok);
    EXPECT_EQ(three.blockBytes, 3100u);
    EXPECT_EQ(three.brush->kind, kGrBrushColor);
    EXPECT_EQ(three.Pixel(7, 7), 0x0D0E0Fu);
    EXPECT_EQ(three.Pixel(31, 31), 0x0D0E0Fu);
}

TEST_F(BrushesTest, OneBitRowsAreReadThroughTheirOwnScanLineStep) {
    // Caller bits with rows 8 bytes apart: each row's first byte differs, the padding is 0x5A.
    std::vector<BYTE> bits(64, 0x5A);
    for (int y = 0; y < 8; ++y) {
        // Row 0 becomes 7F, row 3 EF and row 7 FE, so a row taken from the wrong place shows at
        // once. A step of 4 instead of 8 would read the 0x5A padding as row 1.
        bits[8 * y] = static_cast<BYTE>(0xFF ^ (0x80 >> y)); // pixel y of row y is 0
    }
    // The second argument is the row step in bytes, and a non-null last argument makes the engine
    // use the caller's memory. That fixes the step at 8, where a row of 8 one-bit pixels would
    // need just 4.
    HSURF handle =
        reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 8}, 8, BMF_1BPP, BMF_TOPDOWN, bits.data()));
    ASSERT_NE(handle, nullptr);
    surfaces.push_back(handle);
    locked.push_back(EngLockSurface(handle));
    // Pixel y of row y has index 0 and so gives set bits. Brush row 3 comes from picture row 1,
    // whose pixel 1 covers brush pixels 2 and 3: 0x30. Row 14 comes from picture row 7, pixels 14
    // and 15: 03 in the second byte.
    const Realized r = Realize(locked.back(), nullptr);
    ASSERT_TRUE(r.ok);
    // Row y of the picture sets pixels 2y, 2y + 1 and 16 more on brush rows 2y and 2y + 1.
    EXPECT_EQ(r.MonoRow(0), "C0 00 C0 00");
    EXPECT_EQ(r.MonoRow(3), "30 00 30 00");
    EXPECT_EQ(r.MonoRow(14), "00 03 00 03");
}

// Works on a bare byte array, with no device state or engine. The answer puts byte 0 at the top,
// while a realised brush keeps it lowest: bytes 01 02 03 are 0x010203 here but 0x030201 in the
// brush's firstColor.
TEST(IsTwoColorPatternTest, CountsColoursOfEightByEightTwentyFourBitPixels) {
    struct Case {
        const char* name;
        ULONG format;
        // Lists just the pixels that differ from the common 01 02 03, so an empty list is a
        // picture of one colour.
        std::vector<std::pair<int, std::uint32_t>> pixels; // pixel index -> bytes 0, 1, 2 as 0xAABBCC
        int answer;
        std::uint32_t first, second;
    };
    const std::vector<Case> cases = {
        {"one colour", BMF_24BPP, {}, 1, 0x010203, 0},
        {"two colours", BMF_24BPP, {{5, 0xA0B0C0}, {63, 0xA0B0C0}}, 1, 0x010203, 0xA0B0C0},
        {"three colours", BMF_24BPP, {{5, 0xA0B0C0}, {63, 0x000001}}, 0, 0, 0},
        {"another format", BMF_8BPP, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BYTE pixels[192];
        for (int i = 0; i < 64; ++i) {
            pixels[3 * i] = 0x01;
            pixels[3 * i + 1] = 0x02;
            pixels[3 * i + 2] = 0x03;
        }
        for (const auto& [i, v] : c.pixels) {
            pixels[3 * i] = static_cast<BYTE>(v >> 16);
            pixels[3 * i + 1] = static_cast<BYTE>(v >> 8);
            pixels[3 * i + 2] = static_cast<BYTE>(v);
        }
        // Filled with recognisable values because a one-colour picture must set the second colour
        // to 0, which an untouched output would not show. After a 0 answer the outputs are not
        // examined.
        std::uint32_t colors[2] = {0xDEAD, 0xBEEF};
        ASSERT_EQ(IsTwoColorPattern(pixels, c.format, colors), c.answer);
        if (c.answer) {
            EXPECT_EQ(colors[0], c.first);
            EXPECT_EQ(colors[1], c.second);
        }
    }
    std::uint32_t colors[2];
    // Missing pixels answer 0, the same as a picture with too many colours.
    EXPECT_EQ(IsTwoColorPattern(nullptr, BMF_24BPP, colors), 0);
}

TEST_F(BrushesTest, HatchBrushesAreTheHatchEnlargedFourTimes) {
    struct Case {
        ULONG hatch;
        std::vector<std::pair<int, std::string>> rows;
    };
    std::vector<std::pair<int, std::string>> cross;
    for (int y = 0; y < 32; ++y) {
        // Hatch row 4 is the horizontal line, so it covers brush rows 16 to 19. Hatch column 4 is
        // the vertical one, brush pixels 16 to 19, which is the high half of the third byte: 00 00
        // F0 00.
        cross.emplace_back(y, y >= 16 && y < 20 ? "FF FF FF FF" : "00 00 F0 00");
    }
    const std::vector<Case> cases = {
        {HS_CROSS, cross},
        {HS_HORIZONTAL, {{15, "00 00 00 00"}, {16, "FF FF FF FF"}, {19, "FF FF FF FF"}, {20, "00 00 00 00"}}},
        {HS_VERTICAL, {{0, "00 00 F0 00"}, {31, "00 00 F0 00"}}},
        {HS_FDIAGONAL, {{0, "F0 00 00 00"}, {4, "0F 00 00 00"}, {8, "00 F0 00 00"}, {31, "00 00 00 0F"}}},
        {HS_BDIAGONAL, {{0, "00 00 00 0F"}, {31, "F0 00 00 00"}}},
        {HS_DIAGCROSS, {{0, "F0 00 00 0F"}, {12, "00 0F F0 00"}, {16, "00 0F F0 00"}}},
    };
    XLATEOBJ* colors = Xlate({0xFFFFFF, 0x0000FF}); // entry 0 background, entry 1 the lines
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hatch);
        // A null pattern with a hatch number below HS_DDI_MAX selects the hatch path; HS_DDI_MAX
        // or more without a pattern is refused.
        const Realized r = Realize(nullptr, colors, c.hatch);
        ASSERT_TRUE(r.ok);
        // Larger than the 156 bytes of a pattern brush, although the tile still reports 128 bytes.
        // The requested size therefore cannot be derived from patternBytes for hatches.
        EXPECT_EQ(r.blockBytes, 1052u);
        EXPECT_EQ(r.brush->kind, kGrBrushMono);
        EXPECT_EQ(r.brush->bitsPerPixel, 1);
        EXPECT_EQ(r.brush->patternSize, 32);
        EXPECT_EQ(r.brush->patternBytes, 128u);
        // Set bits are the lines and lines are entry 1, so the two entries appear swapped here
        // compared with a pattern brush. The rule that holds for both is that a set bit is painted
        // in firstColor.
        EXPECT_EQ(r.brush->firstColor, 0x0000FFu);
        EXPECT_EQ(r.brush->secondColor, 0xFFFFFFu);
        for (const auto& [y, hex] : c.rows) {
            // On the forward diagonal hatch row 1 sets column 1, so brush row 4 has pixels 4 to 7:
            // 0F. The diagonal cross meets at hatch rows 3 and 4, columns 3 and 4, which gives 00
            // 0F F0 00 on brush rows 12 and 16.
            EXPECT_EQ(r.MonoRow(y), hex) << "row " << y;
        }
    }
    // Without a translation: black lines on white.
    const Realized plain = Realize(nullptr, nullptr, HS_CROSS);
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.brush->firstColor, 0x000000u);
    EXPECT_EQ(plain.brush->secondColor, 0xFFFFFFu);
    EXPECT_EQ(plain.MonoRow(16), "FF FF FF FF");
}

TEST_F(BrushesTest, ColourBrushesOfEveryFormatStayWithinThePatternsBits) {
    XLATEOBJ* four = Xlate({0x000010, 0x000020, 0x000030, 0x000040});
    // Shifts by two on each row, so a mix-up of rows or columns changes the index. Pixel (31, 31)
    // of an 8 x 8 tile is (7, 7): 7 + 14 = 21, index 1, colour 0x20. Tiled from 3 x 2 it is (1,
    // 1): index 3, colour 0x40.
    const auto index = [](LONG x, LONG y) { return static_cast<ULONG>((x + 2 * y) % 4); };
    struct Case {
        const char* name;
        std::function<SURFOBJ*()> pattern;
        XLATEOBJ* xlate;
        std::vector<std::tuple<int, int, std::uint32_t>> pixels; // brush pixel -> bytes 0, 1, 2 (low first)
    };
    const std::vector<Case> cases = {
        {"4-bit 8 x 8 through the translation",
         [&] { return Pattern(8, 8, BMF_4BPP, index); },
         four,
         {{0, 0, 0x10}, {1, 0, 0x20}, {0, 1, 0x30}, {9, 0, 0x20}, {1, 8, 0x20}, {31, 31, 0x20}}},
        {"8-bit 8 x 8 through the translation",
         [&] { return Pattern(8, 8, BMF_8BPP, index); },
         four,
         {{0, 0, 0x10}, {3, 0, 0x40}, {8, 0, 0x10}, {24, 25, 0x30}}},
        {"8-bit 8 x 8 bottom-up",
         [&] { return Pattern(8, 8, BMF_8BPP, index, false); },
         four,
         {{0, 0, 0x10}, {0, 1, 0x30}, {0, 9, 0x30}}},
        // Each 5-bit field widened as v x 255 / 32: 31 gives 247.
        {"16-bit 8 x 8",
         [&] {
             // The values set one 5-bit field at a time, with blue lowest and red in bits 10 to
             // 14. 0x0401 has 1 in red and in blue, and 1 x 255 / 32 is 7, hence 0x070007.
             return Pattern(8, 8, BMF_16BPP, [](LONG x, LONG) {
                 return x == 0 ? 0x7FFFu : x == 1 ? 0x001Fu : x == 2 ? 0x03E0u : 0x0401u;
             });
         },
         nullptr,
         {{0, 0, 0xF7F7F7}, {1, 0, 0x0000F7}, {2, 0, 0x00F700}, {3, 0, 0x070007}, {8, 8, 0xF7F7F7}}},
        {"24-bit 8 x 8 in three colours, bytes kept",
         [&] {
             // The three colours keep this out of the mono path. The translation is passed on
             // purpose although the expected bytes ignore it. Pixel (9, 0) is column 1 of the next
             // tile, 0x020406, because the repeat is 8 and not 3.
             return Pattern(8, 8, BMF_24BPP,
                            [](LONG x, LONG) { return 0x010203u * static_cast<ULONG>(x % 3 + 1); });
         },
         four,
         {{0, 0, 0x010203}, {1, 0, 0x020406}, {2, 0, 0x030609}, {9, 0, 0x020406}}},
        {"32-bit 8 x 8, the fourth byte dropped",
         [&] {
             // The top byte 0xEE must vanish, while x and y land in separate bytes: brush pixel
             // (11, 13) is pattern pixel (3, 5), giving 0x000305.
             return Pattern(8, 8, BMF_32BPP,
                            [](LONG x, LONG y) { return 0xEE000000u | static_cast<ULONG>(x << 8 | y); });
         },
         nullptr,
         {{0, 0, 0x000000}, {3, 5, 0x000305}, {11, 13, 0x000305}}},
        // Smaller patterns of formats read as they are: tiled from what the bits hold.
        {"4-bit 3 x 2 tiled",
         [&] { return Pattern(3, 2, BMF_4BPP, index); },
         four,
         {{0, 0, 0x10}, {2, 0, 0x30}, {3, 0, 0x10}, {0, 1, 0x30}, {0, 2, 0x10}, {31, 31, 0x40}}},
        {"16-bit 2 x 2 tiled",
         [&] { return Pattern(2, 2, BMF_16BPP, [](LONG x, LONG y) { return x + y == 1 ? 0x7C00u : 0u; }); },
         nullptr,
         {{0, 0, 0}, {1, 0, 0xF70000}, {2, 1, 0xF70000}, {31, 31, 0}}},
        {"32-bit 5 x 1 tiled",
         [&] { return Pattern(5, 1, BMF_32BPP, [](LONG x, LONG) { return static_cast<ULONG>(x + 1); }); },
         nullptr,
         {{0, 0, 1}, {4, 7, 5}, {5, 31, 1}, {31, 0, 2}}},
        {"a format the brush does not read: empty",
         [&] {
             // Static because its address leaves the function. It has no bits at all, which is
             // accepted here since the format is not read; an 8-bit surface without bits is
             // refused.
             static SURFOBJ odd{};
             odd.sizlBitmap = SIZEL{8, 8};
             odd.iBitmapFormat = kUnknownFormat;
             return &odd;
         },
         nullptr,
         {{0, 0, 0}, {31, 31, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Realized r = Realize(c.pattern(), c.xlate);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.blockBytes, 3100u);
        EXPECT_EQ(r.brush->kind, kGrBrushColor);
        EXPECT_EQ(r.brush->bitsPerPixel, 24);
        EXPECT_EQ(r.brush->patternSize, 32);
        EXPECT_EQ(r.brush->patternBytes, 3072u);
        // A colour brush takes its pixels from the tile, and its two colour members hold black and
        // white whatever the pattern contains.
        EXPECT_EQ(r.brush->firstColor, 0u);
        EXPECT_EQ(r.brush->secondColor, 0xFFFFFFu);
        for (const auto& [x, y, color] : c.pixels) {
            EXPECT_EQ(r.Pixel(x, y), color) << x << "," << y;
        }
    }
}

TEST_F(BrushesTest, EightAndTwentyFourBitPatternsOfOtherSizesAreStretchedToASquareAndTiled) {
    std::vector<ULONG> colors;
    for (ULONG i = 0; i < 36; ++i) {
        // Distinct colours with a constant low byte. 36 entries are as many as the largest 8-bit
        // pattern below has pixels, 12 x 3, so each pixel of an 8-bit pattern has a colour of its
        // own.
        colors.push_back(0x010000 * i + 7);
    }
    XLATEOBJ* many = Xlate(colors);
    struct Case {
        LONG width, height;
        ULONG format;
        bool topDown;
        LONG side;
    };
    // Each expected side divides 32, so the square repeats a whole number of times in the brush.
    // It need not cover the pattern: 2 x 7 goes into a square of 4 and 40 x 2 into one of 32.
    const std::vector<Case> cases = {
        {5, 5, BMF_8BPP, true, 16},    {5, 5, BMF_8BPP, false, 16}, {12, 3, BMF_8BPP, true, 32},
        {2, 7, BMF_8BPP, true, 4},     {4, 1, BMF_8BPP, true, 8},   {10, 9, BMF_24BPP, true, 16},
        {40, 2, BMF_24BPP, false, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format
                                        << (c.topDown ? "" : " bottom-up"));
        // For 8 bits the value is the pixel's running number; for 24 bits x and y sit in separate
        // bytes. Both give each pixel its own value, which the corner and colour-set checks rely
        // on.
        const auto value = [&](LONG x, LONG y) {
            return c.format == BMF_8BPP ? static_cast<ULONG>(y * c.width + x) % 36
                                        : 0x100000u + static_cast<ULONG>(y << 8 | x);
        };
        // What the brush should show for a pattern pixel: the palette colour for 8 bits, the raw
        // value for 24 bits.
        const auto color = [&](LONG x, LONG y) {
            return c.format == BMF_8BPP ? colors[value(x, y)] & 0xFFFFFF : value(x, y);
        };
        // Taken before the pattern is made, so the pattern itself accounts for the one extra
        // surface expected afterwards.
        const std::size_t live = gdi::LiveSurfaceCount();
        const Realized r = Realize(Pattern(c.width, c.height, c.format, value, c.topDown),
                                   c.format == BMF_8BPP ? many : nullptr);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.blockBytes, 3100u);
        EXPECT_EQ(StretchSide(), c.side);
        EXPECT_EQ(gdi::LiveSurfaceCount(), live + 1); // the temporary square is gone
        // The corners of the square show the pattern's corners, top row first; the square repeats.
        EXPECT_EQ(r.Pixel(0, 0), color(0, 0));
        // The last pixel of the square must be the pattern's last pixel. This holds for bottom-up
        // patterns as well, so the stretch may not flip them.
        EXPECT_EQ(r.Pixel(c.side - 1, c.side - 1), color(c.width - 1, c.height - 1));
        EXPECT_EQ(r.Pixel(c.side - 1, 0), color(c.width - 1, 0));
        std::set<std::uint32_t> seen;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Checks the repeat over all 1024 pixels, using the first square as reference, and
                // collects the colours on the way.
                ASSERT_EQ(r.Pixel(x, y), r.Pixel(x % c.side, y % c.side)) << x << "," << y;
                seen.insert(r.Pixel(x, y));
            }
        }
        // A square no smaller than the pattern shows every one of its colours.
        if (c.side >= c.width && c.side >= c.height) {
            // Skipped for 2 x 7 and 40 x 2, whose squares are smaller than the pattern on one axis
            // and so cannot hold all its colours.
            std::set<std::uint32_t> all;
            for (LONG y = 0; y < c.height; ++y) {
                for (LONG x = 0; x < c.width; ++x) {
                    all.insert(color(x, y));
                }
            }
            EXPECT_EQ(seen, all);
        }
    }
}

TEST_F(BrushesTest, AFailedStretchTilesThePatternAsItIs) {
    SURFOBJ* pattern = Pattern(5, 5, BMF_8BPP, [](LONG x, LONG y) { return static_cast<ULONG>(y * 5 + x); });
    // Maps index i to colour i, so a brush pixel directly names the pattern pixel it came from.
    XLATEOBJ* identity = Xlate([] {
        std::vector<ULONG> c;
        for (ULONG i = 0; i < 25; ++i) {
            c.push_back(i);
        }
        return c;
    }());
    BYTE out[3072];
    EXPECT_EQ(GrScalePatternToTile(pdev.get(), pattern, identity, out), 1);
    // An 8 x 8 pattern needs no stretching and answers 0, the same value as a failure; the caller
    // then tiles the pattern directly.
    EXPECT_EQ(GrScalePatternToTile(pdev.get(), Pattern(8, 8, BMF_8BPP, [](LONG, LONG) { return 0u; }),
                                   nullptr, out),
              0);
    EXPECT_EQ(GrScalePatternToTile(nullptr, pattern, nullptr, out), 0);
    const std::size_t live = gdi::LiveSurfaceCount();
    // Set after the pattern exists, so it stops just the temporary square: even at one byte a
    // pixel, 16 x 16 takes 256 bytes.
    gdi::SetBitmapByteLimit(100); // no room for the 16 x 16 square
    EXPECT_EQ(GrScalePatternToTile(pdev.get(), pattern, identity, out), 0);
    const Realized r = Realize(pattern, identity);
    // Lifted before the first ASSERT, since a failed one leaves the test at once.
    gdi::SetBitmapByteLimit(0);
    ASSERT_TRUE(r.ok);
    // No extra surface this time, because the pattern was already counted in live.
    EXPECT_EQ(gdi::LiveSurfaceCount(), live);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {4, 0}, {5, 0}, {7, 6}, {31, 31}}) {
        // The repeat is now 5 instead of 16: (5, 0) is back at index 0, and (7, 6) is pattern
        // pixel (2, 1), index 7.
        EXPECT_EQ(r.Pixel(x, y), static_cast<std::uint32_t>((y % 5) * 5 + x % 5)) << x << "," << y;
    }
}

TEST_F(BrushesTest, RefusedDeviceStatesMemoryAndPatterns) {
    SURFOBJ* mono = Pattern(8, 8, BMF_1BPP, Rows({0x0F}));
    SURFOBJ* color = Pattern(8, 8, BMF_8BPP, [](LONG x, LONG) { return static_cast<ULONG>(x); });
    // Rows that would reach past the bits, or a step shorter than a row.
    SURFOBJ past = *color;
    // Eight rows of 8 bytes need 64, so one byte is missing. These are copies of the surface
    // description; the locked original stays intact for the memory case below.
    past.cjBits = 63;
    SURFOBJ shortStep = *color;
    // A row of eight 8-bit pixels takes 8 bytes, so with a step of 7 the rows would overlap.
    shortStep.lDelta = 7;
    SURFOBJ noBits = *color;
    noBits.pvBits = nullptr;
    BRUSHOBJ foreign{}; // a brush the engine does not know: no block for it
    foreign.iSolidColor = BRUSHOBJ_PATTERN;
    struct Case {
        const char* name;
        std::function<BOOL()> call;
        // 87 is ERROR_INVALID_PARAMETER and 8 is ERROR_NOT_ENOUGH_MEMORY. 0 means the call refuses
        // without setting an error.
        DWORD error;
    };
    // Copies the valid state and spoils just the tail marker, so the refusal shows that the head
    // marker alone is not enough.
    RenderPdev damaged = *pdev;
    damaged.tailMagic = 0;
    SURFOBJ damagedTarget{};
    damagedTarget.dhpdev = reinterpret_cast<DHPDEV>(&damaged);
    const std::vector<Case> cases = {
        {"damaged device state",
         [&] { return DrvRealizeBrush(holder, &damagedTarget, mono, nullptr, nullptr, HS_DDI_MAX); }, 87},
        {"no target", [&] { return DrvRealizeBrush(holder, nullptr, mono, nullptr, nullptr, HS_DDI_MAX); },
         87},
        {"no brush", [&] { return DrvRealizeBrush(nullptr, &target, mono, nullptr, nullptr, HS_DDI_MAX); },
         0},
        {"no pattern",
         [&] { return DrvRealizeBrush(holder, &target, nullptr, nullptr, nullptr, HS_DDI_MAX + 3); }, 0},
        {"rows past the bits",
         [&] { return DrvRealizeBrush(holder, &target, &past, nullptr, nullptr, HS_DDI_MAX); }, 0},
        {"a short step",
         [&] { return DrvRealizeBrush(holder, &target, &shortStep, nullptr, nullptr, HS_DDI_MAX); }, 0},
        {"no bits", [&] { return DrvRealizeBrush(holder, &target, &noBits, nullptr, nullptr, HS_DDI_MAX); },
         0},
        {"no memory for a mono brush",
         [&] { return DrvRealizeBrush(&foreign, &target, mono, nullptr, nullptr, HS_DDI_MAX); }, 8},
        {"no memory for a colour brush",
         [&] { return DrvRealizeBrush(&foreign, &target, color, nullptr, nullptr, HS_DDI_MAX); }, 8},
        {"no memory for a hatch brush",
         [&] { return DrvRealizeBrush(&foreign, &target, nullptr, nullptr, nullptr, HS_CROSS); }, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        holder->pvRbrush = nullptr;
        // The last error survives successful calls, so it is zeroed to keep one case's code from
        // passing for the next one's.
        SetLastError(0);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(GetLastError(), c.error);
        // A refusal must leave no block behind in either brush object, or the engine would take it
        // for a finished realisation.
        EXPECT_EQ(holder->pvRbrush, nullptr);
        EXPECT_EQ(foreign.pvRbrush, nullptr);
    }
}

TEST_F(BrushesTest, DitherAlwaysAnswersHalftoneAndWritesNothing) {
    RenderPdev damaged = *pdev;
    // Spoils the head marker this time. Unlike brush realisation, the dither call gives its usual
    // answer for a damaged state and even for a null one.
    damaged.headMagic = 0;
    for (ULONG rgbColor : {0x000000u, 0xFFFFFFu, 0x123456u, 0xFF000000u}) {
        for (DHPDEV device :
             {reinterpret_cast<DHPDEV>(pdev.get()), reinterpret_cast<DHPDEV>(&damaged), DHPDEV{}}) {
            // The marker in the first word shows whether the call wrote a dither pattern there.
            ULONG out[8] = {0xA5A5A5A5, 0xA5A5A5A5};
            EXPECT_EQ(DrvDitherColor(device, 0, rgbColor, out), DCR_HALFTONE);
            EXPECT_EQ(out[0], 0xA5A5A5A5u);
        }
    }
}

// ---- The pattern route through the loaded library ----

// The library as the engine loads it, its table given to the engine device of the test's device
// state, so the engine realises brushes through the library's own DrvRealizeBrush.
class PatternRouteTest : public BrushesTest {
  protected:
    // The order matters: the driver must fill the table before the engine device can take it, and
    // the device needs both the functions and the state handle before a surface tied to it is used
    // for drawing.
    void SetUp() override {
        BrushesTest::SetUp();
        ASSERT_EQ(machine.Error(), "");
        module = LoadLibraryW((machine.DriverFolder() + u"PRNDV100.DLL").c_str());
        ASSERT_NE(module, nullptr);
        using EnableDriverFn = BOOL (*)(ULONG, ULONG, DRVENABLEDATA*);
        auto enable = reinterpret_cast<EnableDriverFn>(GetProcAddress(module, "DrvEnableDriver"));
        ASSERT_NE(enable, nullptr);
        ASSERT_TRUE(enable(DDI_DRIVER_VERSION_NT5_01, sizeof(table), &table));
        ASSERT_TRUE(gdi::SetDeviceDriverFunctions(pdev->engineDevice, &table));
        // The engine hands this value back to the driver as its device handle, so the loaded
        // library works on the same state that the test's own copy of the code uses.
        ASSERT_TRUE(gdi::SetDevicePdev(pdev->engineDevice, reinterpret_cast<DHPDEV>(pdev.get())));
        drawTarget =
            reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{64, 64}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
        ASSERT_NE(drawTarget, nullptr);
        // Registered for deletion but not as locked, because Record holds the lock just while it
        // asks for the brush.
        surfaces.push_back(drawTarget);
        // Ties the bitmap to the device, which is how the engine finds the driver's realisation
        // function. The zero means that no drawing calls are hooked.
        ASSERT_TRUE(EngAssociateSurface(drawTarget, pdev->engineDevice, 0));
    }
    void TearDown() override {
        // Brushes go before the pattern surfaces and translations they were created from, which
        // the base class deletes. The library is unloaded last, since the engine device was given
        // pointers to its functions.
        for (BRUSHOBJ* b : brushes) {
            gdi::DeleteBrush(b);
        }
        BrushesTest::TearDown();
        if (module) {
            FreeLibrary(module);
        }
    }
    // The brush record GrSetBrush writes for the engine's brush.
    Bytes Record(BRUSHOBJ* brush, const POINTL& origin) {
        // The fixture takes the brush over first, so it is deleted even when the steps below fail.
        brushes.push_back(brush);
        SURFOBJ* so = EngLockSurface(drawTarget);
        GrRealizedBrush* drawBrush = GrGetDrawBrush(pdev.get(), so, brush, &origin);
        EngUnlockSurface(so);
        EXPECT_NE(drawBrush, nullptr);
        if (!drawBrush || !GrSetBrush(pdev.get(), drawBrush)) {
            // An empty result makes the caller's size assertion fail, so the bytes are not
            // indexed.
            return {};
        }
        // The origin is kept modulo 256: x = 300 becomes 44.
        EXPECT_EQ(drawBrush->originX, origin.x & 0xFF);
        EXPECT_EQ(drawBrush->originY, origin.y & 0xFF);
        return Take();
    }

    PrinterMachine machine{[] {
        TestPrinter printer;
        printer.wholeDriver = true;
        return printer;
    }()};
    HMODULE module = nullptr;
    DRVENABLEDATA table{};
    HSURF drawTarget = nullptr;
    std::vector<BRUSHOBJ*> brushes;
};

TEST_F(PatternRouteTest, EngineBrushesBecomeBrushRecordsOfTheRealizedPattern) {
    // A hatch brush as the engine makes it: the library's hatch table, lines in the foreground.
    Bytes hatch =
        Record(gdi::CreateHatchBrush(drawTarget, HS_CROSS, 0x0000FF, 0xFFFFFF, BR_HOST_ICM), {300, 7});
    // Six leading bytes, the 128 tile bytes and two more. Bytes 4 and 5 hold the tile length, low
    // byte first: 80 00 is 128 here, and 00 0C is 3072 in the colour record.
    ASSERT_EQ(hatch.size(), 136u);
    EXPECT_EQ(Hex(Bytes(hatch.begin(), hatch.begin() + 6)), "40 C0 20 01 80 00");
    // Tile row 16 starts 4 x 16 = 64 bytes after the six leading ones and lies in the horizontal
    // line of the cross; row 0 shows just the vertical one.
    EXPECT_EQ(Hex(hatch.data() + 6 + 4 * 16, 4), "FF FF FF FF");
    EXPECT_EQ(Hex(hatch.data() + 6, 4), "00 00 F0 00");
    // A 1-bit pattern brush: its 8 x 8 picture enlarged, the same record layout.
    HSURF picture = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 8}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
    surfaces.push_back(picture);
    SURFOBJ* so = EngLockSurface(picture);
    static_cast<BYTE*>(so->pvScan0)[0] = 0x0F;
    for (int y = 1; y < 8; ++y) {
        // Rows are reached through lDelta because the engine chose the step, which can be longer
        // than the single byte a row uses.
        static_cast<BYTE*>(so->pvScan0)[y * so->lDelta] = 0xFF;
    }
    EngUnlockSurface(so);
    Bytes mono =
        Record(gdi::CreatePatternBrush(drawTarget, picture, Xlate({0x112233, 0x445566}), HS_DDI_MAX), {0, 0});
    ASSERT_EQ(mono.size(), 136u);
    EXPECT_EQ(Hex(Bytes(mono.begin(), mono.begin() + 6)), "40 80 20 01 80 00");
    // Two rows at once: picture row 0 doubled gives brush rows 0 and 1 the same four bytes.
    EXPECT_EQ(Hex(mono.data() + 6, 8), "FF 00 FF 00 FF 00 FF 00");
    // An 8-bit 5 x 5 pattern: stretched by the engine for the library (the pattern is not locked
    // by the caller), a 24-bit record of 3072 bytes.
    HSURF colour = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{5, 5}, 0, BMF_8BPP, 0, nullptr));
    surfaces.push_back(colour);
    so = EngLockSurface(colour);
    RECTL all{0, 0, 5, 5};
    // The whole picture has index 1, so stretching cannot change a pixel and both ends of the tile
    // must read 0C 0B 0A, the colour 0x0A0B0C low byte first.
    EngEraseSurface(so, &all, 1);
    EngUnlockSurface(so);
    Bytes colourRecord =
        Record(gdi::CreatePatternBrush(drawTarget, colour, Xlate({0x000000, 0x0A0B0C}), HS_DDI_MAX), {1, 2});
    ASSERT_EQ(colourRecord.size(), 3080u);
    EXPECT_EQ(Hex(Bytes(colourRecord.begin(), colourRecord.begin() + 9)), "40 81 20 01 00 0C 0C 0B 0A");
    // 3069 is 3072 - 3, the last pixel of the tile.
    EXPECT_EQ(Hex(colourRecord.data() + 6 + 3069, 3), "0C 0B 0A");
}

// ---- Colour transforms ----

// A profile the colour management system accepts: its size (big-endian) and "acsp" at 36.
Bytes Profile() {
    // 132 bytes are the 128-byte ICC header and an empty tag count. The size fits in one byte, so
    // setting the last byte of the big-endian field is enough.
    Bytes profile(132, 0);
    profile[3] = 132;
    std::memcpy(profile.data() + 36, "acsp", 4);
    return profile;
}

// Counts open profiles and live transforms against the numbers at the start of the test, so
// handles that were there before do not disturb it. A leak or a double release in a test shows up
// as a changed count in TearDown.
class ColorTransformTest : public RenderRecordsTest {
  protected:
    void SetUp() override {
        RenderRecordsTest::SetUp();
        profiles = gdi::LiveProfileCount();
        transforms = gdi::LiveTransformCount();
        // Without this signature the system refuses the colour space; the failure test uses that
        // by passing a zeroed one.
        space.lcsSignature = LCS_SIGNATURE;
        space.lcsCSType = LCS_sRGB;
    }
    void TearDown() override {
        // Frees what the test left in the device state, before the counts are compared and before
        // the base fixture destroys that state. A test that damages the markers must restore them
        // first.
        GrFreeColorTransform(pdev.get());
        EXPECT_EQ(gdi::LiveProfileCount(), profiles);
        EXPECT_EQ(gdi::LiveTransformCount(), transforms);
        RenderRecordsTest::TearDown();
    }
    HANDLE Create(Bytes& profile, LOGCOLORSPACEW* colorSpace = nullptr) {
        // Zeros are enough for the source profile, as creation still succeeds. The profile the
        // tests vary is the destination one, and a successful create holds one profile and one
        // transform.
        Bytes source(132, 0);
        return DrvIcmCreateColorTransform(handle(), colorSpace ? colorSpace : &space, source.data(),
                                          static_cast<ULONG>(source.size()), profile.data(),
                                          static_cast<ULONG>(profile.size()), nullptr, 0, 0);
    }
    DHPDEV handle() { return reinterpret_cast<DHPDEV>(pdev.get()); }
    // Open profiles and live transforms beyond those at the start.
    std::pair<std::size_t, std::size_t> Live() const {
        return {gdi::LiveProfileCount() - profiles, gdi::LiveTransformCount() - transforms};
    }

    LOGCOLORSPACEW space{};
    std::size_t profiles = 0, transforms = 0;
};

using Counts = std::pair<std::size_t, std::size_t>;

TEST_F(ColorTransformTest, CreateAndDeleteFreeEachHandleOnce) {
    Bytes good = Profile();
    HANDLE transform = Create(good);
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(Live(), Counts(1, 1));
    EXPECT_EQ(pdev->colorTransform[kGrIcmTransformSlot], transform);
    EXPECT_NE(pdev->colorTransform[kGrIcmProfileSlot], nullptr);
    // Deleting the transform releases the profile as well and clears both slots, so a later delete
    // with the same handle value finds nothing to match.
    EXPECT_TRUE(DrvIcmDeleteColorTransform(handle(), transform));
    EXPECT_EQ(Live(), Counts(0, 0));
    EXPECT_EQ(pdev->colorTransform[kGrIcmTransformSlot], nullptr);
    EXPECT_EQ(pdev->colorTransform[kGrIcmProfileSlot], nullptr);
    // A second delete frees nothing (the sanitizer build and the engine's handle check see it).
    gdi::EnableCallLog(true);
    EXPECT_TRUE(DrvIcmDeleteColorTransform(handle(), transform));
    // An empty log shows that the repeated delete made no logged engine call, although it still
    // answers TRUE.
    EXPECT_TRUE(gdi::CallLog().empty());
    gdi::EnableCallLog(false);
}

TEST_F(ColorTransformTest, FailedCreationsAndReplacedTransforms) {
    Bytes good = Profile();
    Bytes bad(40, 0x11);
    // A bad profile: nothing returned, nothing held; the delete closes nothing and answers TRUE.
    EXPECT_EQ(Create(bad), nullptr);
    EXPECT_EQ(Live(), Counts(0, 0));
    EXPECT_TRUE(DrvIcmDeleteColorTransform(handle(), nullptr));
    EXPECT_EQ(Live(), Counts(0, 0));
    // A colour space the system refuses: no transform, the profile held until the delete.
    LOGCOLORSPACEW unsignedSpace{};
    // The profile is opened before the transform is made, so this failure leaves (1, 0) and not
    // (0, 0). A delete with a null handle then releases it.
    EXPECT_EQ(Create(good, &unsignedSpace), nullptr);
    EXPECT_EQ(Live(), Counts(1, 0));
    EXPECT_TRUE(DrvIcmDeleteColorTransform(handle(), nullptr));
    EXPECT_EQ(Live(), Counts(0, 0));
    // A second create frees the first transform; a delete of the replaced one frees nothing.
    HANDLE first = Create(good);
    // The device state has room for one pair, so the second create must release the first;
    // otherwise the counts would be (2, 2).
    HANDLE second = Create(good);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Live(), Counts(1, 1));
    // Answers TRUE for a handle that is no longer the stored one, but must leave the current pair
    // alone.
    EXPECT_TRUE(DrvIcmDeleteColorTransform(handle(), first));
    EXPECT_EQ(Live(), Counts(1, 1));
    EXPECT_TRUE(DrvIcmDeleteColorTransform(handle(), second));
    EXPECT_EQ(Live(), Counts(0, 0));
    // A damaged device state.
    ASSERT_NE(Create(good), nullptr);
    // Damaged while a pair is held: create and delete are both refused with 87, and neither may
    // touch the handles already there.
    pdev->headMagic = 0;
    SetLastError(0);
    EXPECT_EQ(Create(good), nullptr);
    EXPECT_EQ(GetLastError(), 87u);
    SetLastError(0);
    EXPECT_FALSE(DrvIcmDeleteColorTransform(handle(), nullptr));
    EXPECT_EQ(GetLastError(), 87u);
    // Restored so that the free in TearDown meets a valid state and can release the pair.
    pdev->headMagic = kRenderPdevMagic;
    EXPECT_EQ(Live(), Counts(1, 1)); // freed at tear-down
}

TEST_F(ColorTransformTest, AResetHandsTheHandlesToTheNewDeviceState) {
    Bytes good = Profile();
    RenderPdev fresh{};
    HANDLE kept = Create(good);
    ASSERT_NE(kept, nullptr);
    // The new device state had a transform of its own: freed, so none leaks.
    fresh.headMagic = fresh.tailMagic = kRenderPdevMagic;
    // Create works on the fixture's state, so the slots are swapped out, filled again and swapped
    // back. Afterwards the old state holds the kept pair and the fresh one a pair of its own,
    // hence (2, 2).
    std::swap(fresh.colorTransform, pdev->colorTransform);
    ASSERT_NE(Create(good), nullptr);
    std::swap(fresh.colorTransform, pdev->colorTransform);
    EXPECT_EQ(Live(), Counts(2, 2));
    // The first argument receives and the second gives. The receiver's own pair is freed before
    // the kept one moves over, and the giver's slots are cleared so that both states never own the
    // same handles.
    GrTakeColorTransform(&fresh, pdev.get());
    EXPECT_EQ(Live(), Counts(1, 1));
    EXPECT_EQ(fresh.colorTransform[kGrIcmTransformSlot], kept);
    EXPECT_EQ(pdev->colorTransform[kGrIcmTransformSlot], nullptr);
    EXPECT_EQ(pdev->colorTransform[kGrIcmProfileSlot], nullptr);
    // The old state frees nothing; the new one deletes the transform it took.
    GrFreeColorTransform(pdev.get());
    EXPECT_EQ(Live(), Counts(1, 1));
    // The fresh state is a local that TearDown does not know, so its pair has to be deleted
    // through it here.
    EXPECT_TRUE(DrvIcmDeleteColorTransform(reinterpret_cast<DHPDEV>(&fresh), kept));
    EXPECT_EQ(Live(), Counts(0, 0));
    GrTakeColorTransform(&fresh, &fresh); // itself: nothing
    EXPECT_EQ(Live(), Counts(0, 0));
}

} // namespace
} // namespace gryn::test
