// Device-independent bits into bitmap objects and onto memory contexts, stretched transfers, the
// display's context and palettes.
#include "ui/host.h"
#include "ui/winbitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A BITMAPINFO of the header and colour table (0x00RRGGBB entries), as one block.
std::vector<BYTE> Info(LONG cx, LONG cy, WORD bits, const std::vector<std::uint32_t>& table) {
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 4 * std::max<std::size_t>(table.size(), 1), 0);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = cx;
    header.biHeight = cy;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biClrUsed = static_cast<DWORD>(table.size());
    std::memcpy(block.data(), &header, sizeof header);
    if (!table.empty()) {
        std::memcpy(block.data() + sizeof header, table.data(), 4 * table.size());
    }
    return block;
}
const BITMAPINFO* AsInfo(const std::vector<BYTE>& block) {
    return reinterpret_cast<const BITMAPINFO*>(block.data());
}

class BitmapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gryn::ui::ResetUi();
        dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
    }
    void TearDown() override {
        DeleteDC(dc);
        GrynSetDisplayColours(0);
        gryn::ui::ResetUi();
    }
    // Selects the bitmap into the context; Release puts the first one back and deletes them.
    void Select(HBITMAP bitmap) {
        ASSERT_NE(bitmap, nullptr);
        owned.push_back(bitmap);
        HGDIOBJ was = SelectObject(dc, bitmap);
        ASSERT_NE(was, nullptr);
        if (!old) {
            old = was;
        }
    }
    void Release() {
        if (old) {
            SelectObject(dc, old);
        }
        for (HBITMAP bitmap : owned) {
            EXPECT_TRUE(DeleteObject(bitmap));
        }
    }
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    std::vector<HBITMAP> owned;
};

// An 8-bit bottom-up picture (rows padded to 4 bytes) and a 24-bit top-down one come out with the
// same pixels, read back through the bitmap object selected into a memory context.
TEST_F(BitmapTest, CreateDIBitmapDecodesBottomUpAndTopDownBits) {
    const auto eight = Info(3, 2, 8, {0xFF0000, 0x00FF00, 0x0000FF});
    // Bottom row first: blue green red, then red green blue on top.
    const BYTE eightBits[] = {2, 1, 0, 0, 0, 1, 2, 0};
    auto twentyFour = Info(3, -2, 24, {});
    // Top row first; each pixel blue, green, red.
    const BYTE twentyFourBits[] = {0,    0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0,    0, 0, 0,
                                   0xFF, 0, 0,    0, 0xFF, 0, 0,    0, 0xFF, 0, 0, 0};
    struct Case {
        const std::vector<BYTE>* info;
        const BYTE* bits;
    };
    for (const Case& c : {Case{&eight, eightBits}, Case{&twentyFour, twentyFourBits}}) {
        const BITMAPINFO* info = AsInfo(*c.info);
        HBITMAP bitmap = CreateDIBitmap(nullptr, &info->bmiHeader, CBM_INIT, c.bits, info, DIB_RGB_COLORS);
        ASSERT_NE(bitmap, nullptr);
        BITMAP description{};
        ASSERT_EQ(GetObjectW(bitmap, sizeof description, &description), static_cast<int>(sizeof description));
        EXPECT_EQ(description.bmWidth, 3);
        EXPECT_EQ(description.bmHeight, 2);
        HGDIOBJ was = SelectObject(dc, bitmap);
        ASSERT_NE(was, nullptr);
        // COLORREF is 0x00BBGGRR.
        EXPECT_EQ(GetPixel(dc, 0, 0), 0x0000FFu);
        EXPECT_EQ(GetPixel(dc, 1, 0), 0x00FF00u);
        EXPECT_EQ(GetPixel(dc, 2, 0), 0xFF0000u);
        EXPECT_EQ(GetPixel(dc, 0, 1), 0xFF0000u);
        EXPECT_EQ(GetPixel(dc, 2, 1), 0x0000FFu);
        EXPECT_EQ(GetPixel(dc, 3, 0), CLR_INVALID);
        SelectObject(dc, was);
        EXPECT_TRUE(DeleteObject(bitmap));
    }
}

TEST_F(BitmapTest, CreateDIBitmapRefusesHeadersOutOfItsLimits) {
    const BYTE bits[64] = {};
    struct Case {
        const char* what;
        void (*spoil)(BITMAPINFOHEADER&);
    };
    const Case cases[] = {
        {"12-byte header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
        {"width 0", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"width 16385", [](BITMAPINFOHEADER& h) { h.biWidth = 16385; }},
        {"height -16385", [](BITMAPINFOHEADER& h) { h.biHeight = -16385; }},
        {"2 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 2; }},
        {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = 1; }},
        {"257 colours", [](BITMAPINFOHEADER& h) { h.biClrUsed = 257; }},
    };
    for (const Case& c : cases) {
        auto block = Info(2, 2, 8, {0, 0xFFFFFF});
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
        c.spoil(*header);
        EXPECT_EQ(CreateDIBitmap(nullptr, header, CBM_INIT, bits, AsInfo(block), DIB_RGB_COLORS), nullptr)
            << c.what;
        EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, bits, AsInfo(block), DIB_RGB_COLORS), 0)
            << c.what;
    }
    const auto good = Info(2, 2, 8, {0, 0xFFFFFF});
    EXPECT_EQ(CreateDIBitmap(nullptr, &AsInfo(good)->bmiHeader, CBM_INIT, bits, nullptr, DIB_RGB_COLORS),
              nullptr);
}

// The bits' rectangle lands at the place asked in the memory context's bitmap, cut to the bitmap.
TEST_F(BitmapTest, SetDIBitsToDeviceDrawsIntoTheSelectedBitmap) {
    Select(CreateCompatibleBitmap(dc, 4, 4));
    const auto info = Info(2, 2, 1, {0x000000, 0xFF0000});
    // Bottom row: set, clear; top row: clear, set (each row padded to 4 bytes).
    const BYTE bits[] = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
    EXPECT_EQ(SetDIBitsToDevice(dc, 1, 1, 2, 2, 0, 0, 0, 2, bits, AsInfo(info), DIB_RGB_COLORS), 2);
    EXPECT_EQ(GetPixel(dc, 1, 1), 0x000000u);
    EXPECT_EQ(GetPixel(dc, 2, 1), 0x0000FFu);
    EXPECT_EQ(GetPixel(dc, 1, 2), 0x0000FFu);
    EXPECT_EQ(GetPixel(dc, 2, 2), 0x000000u);
    EXPECT_EQ(GetPixel(dc, 0, 0), 0xFFFFFFu);
    // Partly off the bitmap: what lies on it is drawn, nothing else is touched.
    EXPECT_EQ(SetDIBitsToDevice(dc, 3, 3, 2, 2, 0, 0, 0, 2, bits, AsInfo(info), DIB_RGB_COLORS), 2);
    EXPECT_EQ(GetPixel(dc, 3, 3), 0x000000u);
    EXPECT_EQ(SetDIBitsToDevice(nullptr, 0, 0, 2, 2, 0, 0, 0, 2, bits, AsInfo(info), DIB_RGB_COLORS), 0);
    Release();
}

// Scaling up and down takes the nearest source pixel; the operation combines as BitBlt's does.
TEST_F(BitmapTest, StretchBltScalesToTheNearestPixel) {
    HDC source = CreateCompatibleDC(nullptr);
    ASSERT_NE(source, nullptr);
    HBITMAP picture = CreateCompatibleBitmap(source, 2, 2);
    HGDIOBJ sourceOld = SelectObject(source, picture);
    ASSERT_NE(sourceOld, nullptr);
    const COLORREF colours[2][2] = {{0x0000FF, 0x00FF00}, {0xFF0000, 0x000000}};
    // Colour the pixels through SetDIBitsToDevice from a 24-bit top-down block.
    const auto info = Info(2, -2, 24, {});
    // Rows of blue, green, red bytes, each padded to 8 bytes.
    const BYTE bits[] = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(SetDIBitsToDevice(source, 0, 0, 2, 2, 0, 0, 0, 2, bits, AsInfo(info), DIB_RGB_COLORS), 2);
    ASSERT_EQ(GetPixel(source, 0, 0), colours[0][0]);
    ASSERT_EQ(GetPixel(source, 1, 1), colours[1][1]);

    Select(CreateCompatibleBitmap(dc, 6, 6));
    ASSERT_TRUE(StretchBlt(dc, 1, 1, 4, 4, source, 0, 0, 2, 2, SRCCOPY));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(GetPixel(dc, 1 + x, 1 + y), colours[y / 2][x / 2]) << x << "," << y;
        }
    }
    EXPECT_EQ(GetPixel(dc, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(dc, 5, 5), 0xFFFFFFu);
    // Down again, inverted onto what is there: white ^ colour.
    ASSERT_TRUE(StretchBlt(source, 0, 0, 2, 2, dc, 1, 1, 4, 4, SRCINVERT));
    EXPECT_EQ(GetPixel(source, 0, 0), 0u);
    EXPECT_EQ(GetPixel(source, 1, 0), 0u);
    // Without a source the operation alone is done.
    ASSERT_TRUE(StretchBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, 5, 5, BLACKNESS));
    EXPECT_EQ(GetPixel(dc, 0, 0), 0u);
    EXPECT_FALSE(StretchBlt(dc, 0, 0, 2, 2, source, 0, 0, -2, 2, SRCCOPY));
    EXPECT_FALSE(StretchBlt(dc, 0, 0, 2, 2, nullptr, 0, 0, 1, 1, SRCCOPY));

    SelectObject(source, sourceOld);
    EXPECT_TRUE(DeleteObject(picture));
    EXPECT_TRUE(DeleteDC(source));
    Release();
}

TEST_F(BitmapTest, TheDisplaysContextIsAMemoryContext) {
    HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(display, nullptr);
    EXPECT_NE(GetPixel(display, 0, 0), CLR_INVALID);
    HBITMAP bitmap = CreateCompatibleBitmap(display, 3, 3);
    HGDIOBJ was = SelectObject(display, bitmap);
    EXPECT_NE(was, nullptr);
    EXPECT_EQ(GetPixel(display, 2, 2), 0xFFFFFFu);
    SelectObject(display, was);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(display));
    EXPECT_FALSE(DeleteDC(display));
    EXPECT_EQ(CreateDCW(u"PRINTER", nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateDCW(nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(BitmapTest, PalettesAreSelectedRealizedAndDeleted) {
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
    LOGPALETTE empty{0x300, 0, {}};
    EXPECT_EQ(CreatePalette(&empty), nullptr);
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = 3;
    HPALETTE palette = CreatePalette(logical);
    ASSERT_NE(palette, nullptr);
    HPALETTE standard = SelectPalette(dc, palette, FALSE);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(RealizePalette(dc), 3u);
    EXPECT_EQ(SelectPalette(dc, standard, FALSE), palette);
    EXPECT_EQ(RealizePalette(dc), 0u);
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_FALSE(DeleteObject(palette));
    EXPECT_EQ(SelectPalette(dc, palette, FALSE), nullptr);
    // The default palette outlives a deletion.
    EXPECT_TRUE(DeleteObject(standard));
    EXPECT_EQ(SelectPalette(dc, standard, FALSE), standard);

    EXPECT_EQ(GetNearestColor(dc, 0x7F7F7F), 0x7F7F7Fu);
    GrynSetDisplayColours(16);
    EXPECT_EQ(GetNearestColor(dc, 0x7F7F7F), 0x808080u);
    EXPECT_EQ(GetNearestColor(dc, 0x0000F0), 0x0000FFu);
    EXPECT_EQ(GetNearestColor(nullptr, 0), CLR_INVALID);
}

} // namespace
