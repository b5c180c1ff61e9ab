// The page pictures' canvas and PNG file: pages drawn in bands, with runs of equal rows of every
// length around the compressed block of runs, rows grown to the left and right, read back through
// cairo pixel by pixel.
#include "host_test_support.h"
#include "page_canvas.h"
#include "page_png_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace gryn::test::hosttest;

namespace {

// Rows top to bottom - 1 painted from column left to right - 1 in one colour.
struct Band {
    std::int32_t top, bottom, left, right;
    std::uint32_t colour;
};

struct PageCase {
    const char* name;
    std::int32_t width, height;
    std::vector<Band> bands; // painted in order, later over earlier
};

std::string PicturePath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("gryn-page-png-" + std::to_string(::getpid()) + "-" + name + ".png"))
        .string();
}

TEST(PagePngFileTest, PagesReadBackPixelForPixel) {
    const std::vector<PageCase> cases = {
        {"blank", 7, 200, {}},
        {"one column", 1, 130, {{3, 4, 0, 1, 0x102030}, {70, 130, 0, 1, 0x000000}}},
        // The first row drawn; after each drawn row and the white row below it, runs of 63, 64,
        // 65, 1 and 127 white rows equal to the row above.
        {"runs between rows",
         40,
         330,
         {{0, 1, 5, 9, 0xFF0000},
          {65, 66, 0, 40, 0x00FF00},
          {131, 132, 39, 40, 0x0000FF},
          {198, 199, 1, 2, 0x808080},
          {201, 202, 10, 30, 0x123456}}},
        // A band of one colour, rows equal to the row above that are not white, to the last row.
        {"coloured band", 300, 180, {{10, 180, 20, 280, 0x2040E0}, {90, 91, 0, 300, 0xFFFFFF}}},
        // Rows grown to the left and right past their steps, the pixels held before kept.
        {"rows grown",
         700,
         6,
         {{1, 5, 300, 310, 0xAA0000},
          {2, 4, 5, 6, 0x00AA00},
          {3, 5, 690, 700, 0x0000AA},
          {1, 2, 0, 700, 0xFFFFFF},
          {4, 5, 255, 257, 0x000001}}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        host::PageCanvas canvas(c.width, c.height);
        std::vector<std::uint32_t> expected(static_cast<std::size_t>(c.width) * c.height, 0xFFFFFF);
        for (const Band& band : c.bands) {
            for (std::int32_t y = band.top; y < band.bottom; ++y) {
                std::uint32_t* span = canvas.Span(y, band.left, band.right);
                for (std::int32_t x = band.left; x < band.right; ++x) {
                    span[x - band.left] = band.colour;
                    expected[static_cast<std::size_t>(y) * c.width + x] = band.colour;
                }
            }
        }
        const std::string path = PicturePath(c.name);
        std::string error;
        ASSERT_TRUE(host::WritePagePng(path, canvas, &error)) << error;
        const Picture picture = ReadPng(path);
        std::filesystem::remove(path);
        ASSERT_EQ(picture.width, c.width);
        ASSERT_EQ(picture.height, c.height);
        for (std::int32_t y = 0; y < c.height; ++y) {
            for (std::int32_t x = 0; x < c.width; ++x) {
                ASSERT_EQ(picture.At(x, y), expected[static_cast<std::size_t>(y) * c.width + x])
                    << "pixel " << x << ", " << y;
            }
        }
    }
}

TEST(PagePngFileTest, AFileThatCannotBeMadeFailsNamingIt) {
    const host::PageCanvas canvas(4, 4);
    const std::string path = PicturePath("missing") + "/no/page-1.png";
    std::string error;
    EXPECT_FALSE(host::WritePagePng(path, canvas, &error));
    EXPECT_NE(error.find("cannot write " + path), std::string::npos) << error;
}

} // namespace
