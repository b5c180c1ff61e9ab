// Bitmap files and resources: the header is checked before anything else, and a bitmap that is
// refused draws nothing.
#include "ui_services_fixture.h"

#include "dib_bytes.h"
#include "sheets/drawing/dib_file.h"

#include <gtest/gtest.h>

#include <string>

namespace gryn::test {
namespace {

using gryn::ui::CheckDib;
using gryn::ui::CheckDibFile;
using gryn::ui::DibLayout;
using gryn::ui::LoadDibFile;

// A 2 x 2 picture of 4 bits: row 0 (the bottom) red then green, row 1 blue then white.
DibSpec FourBitPicture() {
    DibSpec spec;
    spec.bits = 4;
    spec.table = std::vector<std::uint32_t>(16, 0);
    spec.table[1] = 0xFF0000;
    spec.table[2] = 0x00FF00;
    spec.table[3] = 0x0000FF;
    spec.table[4] = 0xFFFFFF;
    spec.pixels = {0x12, 0, 0, 0, 0x34, 0, 0, 0};
    return spec;
}

// Each case spoils one thing of a good 8-bit bitmap; every one is refused in both forms.
TEST(DibCheckTest, RefusesEveryHeaderOutOfItsLimits) {
    struct Case {
        const char* what;
        void (*spoil)(DibSpec&);
    };
    const Case cases[] = {
        {"header of 12 bytes", [](DibSpec& s) { s.headerSize = 12; }},
        {"header of 124 bytes", [](DibSpec& s) { s.headerSize = 124; }},
        {"width 0", [](DibSpec& s) { s.width = 0; }},
        {"negative width", [](DibSpec& s) { s.width = -2; }},
        {"width 16385",
         [](DibSpec& s) {
             s.width = 16385;
             s.pixels = {0};
         }},
        {"height 0", [](DibSpec& s) { s.height = 0; }},
        {"height 16385",
         [](DibSpec& s) {
             s.height = 16385;
             s.pixels = {0};
         }},
        {"top-down height -16385",
         [](DibSpec& s) {
             s.height = -16385;
             s.pixels = {0};
         }},
        {"height INT_MIN",
         [](DibSpec& s) {
             s.height = INT32_MIN;
             s.pixels = {0};
         }},
        {"bit count 0", [](DibSpec& s) { s.bits = 0; }},
        {"bit count 2", [](DibSpec& s) { s.bits = 2; }},
        {"bit count 64", [](DibSpec& s) { s.bits = 64; }},
        {"compressed", [](DibSpec& s) { s.compression = 1; }},
        {"257 colours", [](DibSpec& s) { s.coloursUsed = 257; }},
        {"17 colours for 4 bits",
         [](DibSpec& s) {
             s.bits = 4;
             s.coloursUsed = 17;
             s.table.resize(17);
         }},
        {"table cut short", [](DibSpec& s) { s.table.resize(100); }},
        {"pixels one byte short", [](DibSpec& s) { s.pixels = std::vector<std::uint8_t>(7, 0); }},
        // 16384 x 16384 at 32 bits is 1 GiB of pixels: sized in 64 bits and far beyond the data.
        {"huge size",
         [](DibSpec& s) {
             s.width = 16384;
             s.height = 16384;
             s.bits = 32;
             s.table.clear();
             s.pixels = {0};
         }},
    };
    for (const Case& c : cases) {
        DibSpec spec;
        spec.table = std::vector<std::uint32_t>(256, 0);
        c.spoil(spec);
        const std::string resource = DibResource(spec);
        const std::string file = DibFile(spec);
        DibLayout layout;
        EXPECT_FALSE(CheckDib(resource.data(), resource.size(), &layout)) << c.what;
        EXPECT_FALSE(CheckDibFile(file.data(), file.size(), &layout)) << c.what;
    }
}

// The good forms at the limits: every bit count, a top-down bitmap, a short table named by the
// colour count, the largest side; the layout is where the bytes are.
TEST(DibCheckTest, AcceptsGoodBitmapsAndLaysThemOut) {
    for (std::uint16_t bits : {1, 4, 8, 16, 24, 32}) {
        DibSpec spec;
        spec.width = 3;
        spec.bits = bits;
        spec.table = std::vector<std::uint32_t>(bits <= 8 ? (1u << bits) : 0, 0);
        const std::string file = DibFile(spec);
        DibLayout layout;
        ASSERT_TRUE(CheckDibFile(file.data(), file.size(), &layout)) << bits;
        EXPECT_EQ(layout.pixelsAt, 14 + 40 + 4 * spec.table.size()) << bits;
        EXPECT_EQ(layout.pixelBytes, DibRowBytes(3, bits) * 2) << bits;
        EXPECT_EQ(layout.header.biSizeImage, layout.pixelBytes) << bits;
    }
    DibSpec topDown;
    topDown.height = -2;
    topDown.coloursUsed = 2;
    topDown.table = {0, 0xFFFFFF};
    std::string resource = DibResource(topDown);
    DibLayout layout;
    ASSERT_TRUE(CheckDib(resource.data(), resource.size(), &layout));
    EXPECT_EQ(layout.height, 2);
    EXPECT_EQ(layout.colours, 2u);
    EXPECT_EQ(layout.pixelsAt, 48u);
    DibSpec wide;
    wide.width = 16384;
    wide.height = 1;
    wide.bits = 1;
    wide.table = {0, 0xFFFFFF};
    resource = DibResource(wide);
    EXPECT_TRUE(CheckDib(resource.data(), resource.size(), &layout));
    EXPECT_FALSE(CheckDib(resource.data(), resource.size() - 1, &layout));
    EXPECT_FALSE(CheckDib(nullptr, 100, &layout));
    EXPECT_FALSE(CheckDib(resource.data(), 39, &layout));
}

class DibFileTest : public UiServicesTest {
  protected:
    void Put(const std::u16string& path, const std::string& bytes) {
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(path), bytes));
    }
};

// A good file becomes a bitmap of its size and colours (bottom-up rows); a refused one gives no
// bitmap and 0 x 0, whatever its header claims.
TEST_F(DibFileTest, LoadsGoodFilesAndRefusesBadOnes) {
    Put(u"C:\\four.bmp", DibFile(FourBitPicture()));
    LONG width = -1;
    LONG height = -1;
    HBITMAP bitmap = LoadDibFile(u"C:\\four.bmp", &width, &height);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 0, 1), 0x0000FFu) << "bottom-left red";
    EXPECT_EQ(GetPixel(dc, 1, 1), 0x00FF00u);
    EXPECT_EQ(GetPixel(dc, 0, 0), 0xFF0000u) << "top-left blue";
    EXPECT_EQ(GetPixel(dc, 1, 0), 0xFFFFFFu);
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(bitmap));

    DibSpec shortPixels = FourBitPicture();
    shortPixels.pixels.resize(7);
    DibSpec tooWide = FourBitPicture();
    tooWide.width = 20000;
    DibSpec badBits = FourBitPicture();
    badBits.bits = 3;
    Put(u"C:\\short.bmp", DibFile(shortPixels));
    Put(u"C:\\wide.bmp", DibFile(tooWide));
    Put(u"C:\\bits.bmp", DibFile(badBits));
    Put(u"C:\\tiny.bmp", std::string("BM", 2));
    for (const char16_t* path :
         {u"C:\\short.bmp", u"C:\\wide.bmp", u"C:\\bits.bmp", u"C:\\tiny.bmp", u"C:\\none.bmp"}) {
        width = height = -1;
        EXPECT_EQ(LoadDibFile(path, &width, &height), nullptr);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
    }
    EXPECT_EQ(LoadDibFile(nullptr, &width, &height), nullptr);
}

} // namespace
} // namespace gryn::test
