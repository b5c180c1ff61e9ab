// The rendering library driven by the host's print command on the bundled model: colour images,
// downloaded glyphs and long texts, checked by decode.
#include "host_test_support.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using namespace gryn::test::hosttest;

namespace {

// A 24-bit BMP of 16 x 16 pixels in four quadrants of 8 x 8: red top left, green top right, blue
// bottom left, yellow bottom right (colours as 0xRRGGBB).
constexpr std::uint32_t kQuadrants[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

std::string QuadrantBmp() {
    constexpr int kSide = 16;
    constexpr int kRowBytes = kSide * 3; // a multiple of 4
    std::string bmp(54 + kRowBytes * kSide, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    PutLe(bmp, 2, static_cast<std::uint32_t>(bmp.size()), 4);
    PutLe(bmp, 10, 54, 4);
    PutLe(bmp, 14, 40, 4);
    PutLe(bmp, 18, kSide, 4);
    PutLe(bmp, 22, kSide, 4); // bottom-up
    PutLe(bmp, 26, 1, 2);
    PutLe(bmp, 28, 24, 2);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const std::uint32_t rgb = kQuadrants[(y < 8 ? 0 : 2) + (x < 8 ? 0 : 1)];
            const std::size_t at = 54 + static_cast<std::size_t>(kSide - 1 - y) * kRowBytes + x * 3;
            bmp[at] = static_cast<char>(rgb & 0xFF);
            bmp[at + 1] = static_cast<char>((rgb >> 8) & 0xFF);
            bmp[at + 2] = static_cast<char>(rgb >> 16);
        }
    }
    return bmp;
}

// The grey the library makes of a colour (weights 306, 601 and 117 of 1024), as a pixel.
std::uint32_t GreyOf(std::uint32_t rgb) {
    const std::uint32_t grey = (306 * (rgb >> 16) + 601 * ((rgb >> 8) & 0xFF) + 117 * (rgb & 0xFF)) >> 10;
    return grey << 16 | grey << 8 | grey;
}

// A machine with the demo printer installed, and the devmodes and jobs of its tests.
class HostRenderTest : public ::testing::Test, protected DemoMachine {
  protected:
    void SetUp() override { ASSERT_EQ(install.status, 0) << install.out; }
    std::string Machine() const { return printer + " "; }
    std::string Path(const std::string& name) const { return scratch.Root() + "/" + name; }

    // The printer's settings with the assignments made (and stored), written as a job's devmode of
    // 60 x 130 mm of user paper (so the pages drawn stay small).
    void WriteDevmode(const std::string& sets, const std::string& file) {
        HostRun run =
            RunHost("settings " + Machine() + sets + " --devmode-out " + Path(file), {Errors::Joined});
        ASSERT_EQ(run.status, 0) << run.out;
        std::string bytes = ReadFile(Path(file));
        ASSERT_GT(bytes.size(), 84u);
        SetSmallUserPaper(bytes);
        WriteFile(Path(file), bytes);
    }

    // Prints the script with the devmode into the job; the host's output.
    HostRun Print(const std::string& devmode, const std::string& script, const std::string& job) {
        return RunHost("print " + Machine() + "--devmode " + Path(devmode) + " --out " + Path(job) + " " +
                           Path(script),
                       {Errors::Joined});
    }
};

// A 24-bit image (copied and stretched) on the demo printer, a colour printer: with colour chosen it
// keeps its colours, as 24-bit image records in vector mode and as 24-bit bands in raster mode;
// with monochrome chosen it goes as 8-bit grey, every band of a raster page included. The page
// (2870 rows) ends in a band shorter than the band bitmap, which holds a second copy of the image:
// it is written from a part of the bitmap, and in colour stays a 24-bit record without the raster
// bit. Records listed and pages drawn.
TEST_F(HostRenderTest, ColourImagesKeepTheirColoursUnlessMonochromeIsChosen) {
    constexpr int kLowTop = 2500; // of the copy in the page's last band
    WriteFile(Path("quadrants.bmp"), QuadrantBmp());
    const std::string low = "image quadrants.bmp 100 " + std::to_string(kLowTop) + "\n";
    WriteFile(Path("image.txt"), "document colour\npage\n"
                                 "image quadrants.bmp 100 100\n"
                                 "stretch quadrants.bmp 200 100 264 164\n" +
                                     low + "endpage\nenddocument\n");
    // Each assignment is stored: the jobs' devmodes in turn.
    WriteDevmode("", "colour.dm");
    WriteDevmode("--set VPD_IDC_USER_OTHERS_CHOICE_IMAGE=1", "colour_raster.dm");
    WriteDevmode("--set VPD_IDC_PRESET_CHOICE_COLOR=IDS_MONO", "mono_raster.dm");
    WriteDevmode("--set VPD_IDC_USER_OTHERS_CHOICE_IMAGE=0", "mono.dm");
    const struct {
        const char* devmode;
        bool colour;
        bool raster;
        const char* record; // of each image, or of the first band
        const char* last;   // the last image record: the low copy, or the page's last band
    } cases[] = {
        {"colour.dm", true, false, "0x20 image 24-bit (100, 100)-(116, 116)",
         "0x20 image 24-bit (100, 2500)-"},
        {"mono.dm", false, false, "0x20 image 8-bit grey (100, 100)-(116, 116)",
         "0x20 image 8-bit grey (100, 2500)-"},
        {"colour_raster.dm", true, true, "0x20 image 24-bit raster (0, 0)-", "0x20 image 24-bit (0, "},
        {"mono_raster.dm", false, true, "0x20 image 8-bit grey raster (0, 0)-",
         "0x20 image 8-bit grey raster (0, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.devmode);
        const std::string job = std::string(c.devmode) + ".prn";
        HostRun printed = Print(c.devmode, "image.txt", job);
        ASSERT_EQ(printed.status, 0) << printed.out;
        HostRun decoded = RunHost("decode --check --records " + Path(job), {Errors::Joined});
        EXPECT_EQ(decoded.status, 0) << decoded.out;
        EXPECT_NE(decoded.out.find(c.record), std::string::npos) << decoded.out;
        const std::size_t firstImage = decoded.out.find("0x20 image");
        ASSERT_NE(firstImage, std::string::npos) << decoded.out;
        EXPECT_EQ(decoded.out.find("grey", firstImage) == std::string::npos, c.colour) << decoded.out;
        EXPECT_EQ(decoded.out.find("image 24-bit") == std::string::npos, !c.colour) << decoded.out;
        const std::size_t lastImage = decoded.out.rfind("0x20 image");
        EXPECT_EQ(decoded.out.compare(lastImage, std::strlen(c.last), c.last), 0) << decoded.out;
        if (c.raster) {
            // The last band begins above the low copy.
            const int lastTop = std::atoi(decoded.out.c_str() + lastImage + std::strlen(c.last));
            EXPECT_GT(lastTop, 0) << decoded.out;
            EXPECT_LT(lastTop, kLowTop) << decoded.out;
        }

        const std::string pages = Path(std::string(c.devmode) + "_pages");
        HostRun drawn = RunHost("decode --png " + pages + " " + Path(job), {Errors::Joined});
        ASSERT_EQ(drawn.status, 0) << drawn.out;
        const Picture page = ReadPng(pages + "/page-1.png");
        ASSERT_GT(page.width, 264);
        ASSERT_GT(page.height, kLowTop + 16);
        // The middle of each quadrant of the copies (4 pixels in) and of the stretch (16 in).
        for (int q = 0; q < 4; ++q) {
            const std::uint32_t expected = c.colour ? kQuadrants[q] : GreyOf(kQuadrants[q]);
            const int dx = q % 2;
            const int dy = q / 2;
            EXPECT_EQ(page.At(104 + 8 * dx, 104 + 8 * dy), expected) << "copy, quadrant " << q;
            EXPECT_EQ(page.At(216 + 32 * dx, 116 + 32 * dy), expected) << "stretch, quadrant " << q;
            EXPECT_EQ(page.At(104 + 8 * dx, kLowTop + 4 + 8 * dy), expected) << "low copy, quadrant " << q;
        }
    }
}

// Text as downloaded glyphs is the model's item VPD_IDC_USER_OTHERS_CHOICE_TTF: off by default, the
// text goes as device characters (a font record and a string); set, as a downloaded font, glyph
// downloads and a glyph string.
TEST_F(HostRenderTest, TextAsBitmapsIsAnItemOfTheModel) {
    HostRun listed = RunHost("settings " + Machine(), {Errors::Joined});
    ASSERT_EQ(listed.status, 0) << listed.out;
    EXPECT_NE(
        listed.out.find("VPD_IDC_USER_OTHERS_CHOICE_TTF\tvdmQualityFuncTextBitmap\tBoolean\t0\t0\tenabled\n"),
        std::string::npos)
        << listed.out;
    WriteFile(Path("text.txt"),
              "document text\npage\ntext \"DejaVu Sans\" 20 100 100 : AB\nendpage\nenddocument\n");
    WriteDevmode("", "characters.dm");
    WriteDevmode("--set VPD_IDC_USER_OTHERS_CHOICE_TTF=1", "glyphs.dm");
    const struct {
        const char* devmode;
        std::vector<std::string> records;
        const char* absent;
    } cases[] = {
        {"characters.dm", {"0x50 font ", "0x52 string "}, "0x56 download-font"},
        {"glyphs.dm",
         {"0x56 download-font ", "0x54 glyph-download codes code 0x0041",
          "0x54 glyph-download codes code 0x0042", "0x55 glyph-string codes "},
         "0x52 string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.devmode);
        const std::string job = std::string(c.devmode) + ".prn";
        HostRun printed = Print(c.devmode, "text.txt", job);
        ASSERT_EQ(printed.status, 0) << printed.out;
        HostRun decoded = RunHost("decode --check --records " + Path(job), {Errors::Joined});
        EXPECT_EQ(decoded.status, 0) << decoded.out;
        for (const std::string& record : c.records) {
            EXPECT_NE(decoded.out.find(record), std::string::npos) << record << "\n" << decoded.out;
        }
        EXPECT_EQ(decoded.out.find(c.absent), std::string::npos) << decoded.out;
    }
}

// Text of glyphs without a bitmap (control characters, non-characters, zero-width characters, a
// byte-order mark, a line separator; the space glyph of a glyph-index string) printed as downloaded
// glyphs: those glyphs have nothing to download, and the glyph strings that name them pass decode
// --check; the page draws the glyphs that have bitmaps.
TEST_F(HostRenderTest, GlyphStringsNamingEmptyGlyphsPassTheCheck) {
    WriteFile(Path("text.txt"), "document empty glyphs\npage\n"
                                "text \"DejaVu Sans\" 20 100 100 : A\tB\x01"
                                "C\x7f"
                                "D\xef\xbf\xbf"
                                "E\xef\xb7\x90"
                                "F\n"
                                "text \"DejaVu Sans\" 20 100 140 : \xe2\x80\x8b"
                                "G\xef\xbb\xbf"
                                "H\xe2\x80\xa8"
                                "I\xc2\x85"
                                "J\n"
                                "text \"DejaVu Sans\" 20 100 180 : \xe2\x80\x8b\n"
                                "text \"DejaVu Sans\" 20 100 220 glyphs : 36 3 37 3 36\n"
                                "endpage\nenddocument\n");
    WriteDevmode("--set VPD_IDC_USER_OTHERS_CHOICE_TTF=1", "glyphs.dm");
    HostRun printed = Print("glyphs.dm", "text.txt", "glyphs.prn");
    ASSERT_EQ(printed.status, 0) << printed.out;
    HostRun decoded = RunHost("decode --check --records " + Path("glyphs.prn"), {Errors::Joined});
    EXPECT_EQ(decoded.status, 0) << decoded.out;
    // The zero-width space alone is a string of one glyph that nothing defines.
    EXPECT_NE(decoded.out.find("0x55 glyph-string codes box (100, 161)-"), std::string::npos) << decoded.out;
    EXPECT_EQ(decoded.out.find("0x54 glyph-download codes code 0x200B"), std::string::npos) << decoded.out;
    const std::string pages = Path("pages");
    HostRun drawn = RunHost("decode --png " + pages + " " + Path("glyphs.prn"), {Errors::Joined});
    ASSERT_EQ(drawn.status, 0) << drawn.out;
    const Picture page = ReadPng(pages + "/page-1.png");
    ASSERT_GT(page.height, 230);
    // Each line's glyphs are drawn in black on its band of the page.
    for (int baseline : {100, 140, 220}) {
        int black = 0;
        for (int y = baseline - 20; y < baseline + 5; ++y) {
            for (int x = 95; x < 300 && x < page.width; ++x) {
                black += page.At(x, y) == 0 ? 1 : 0;
            }
        }
        EXPECT_GT(black, 100) << "the line at " << baseline;
    }
}

// A text of as many characters as the engine lays out in one string (65535) prints, as device
// characters and as downloaded glyphs, into a job that passes decode --check; a longer one (as text
// or as glyph indices) fails the print at its line, naming the limit.
TEST_F(HostRenderTest, TextsUpToTheEnginesLimitPrintLongerOnesFailNamingIt) {
    auto script = [](const std::string& options, const std::string& text) {
        return "document long\npage\ntext \"DejaVu Sans\" 2 10 100 " + options + ": " + text +
               "\nendpage\nenddocument\n";
    };
    auto letters = [](std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text.push_back(static_cast<char>('a' + i % 26));
        }
        return text;
    };
    std::string indices;
    for (std::size_t i = 0; i < 65536; ++i) {
        indices += "36 ";
    }
    WriteFile(Path("limit.txt"), script("", letters(65535)));
    WriteFile(Path("long.txt"), script("", letters(100000)));
    WriteFile(Path("long_indices.txt"), script("glyphs ", indices));
    WriteDevmode("", "characters.dm");
    WriteDevmode("--set VPD_IDC_USER_OTHERS_CHOICE_TTF=1", "glyphs.dm");
    for (const char* devmode : {"characters.dm", "glyphs.dm"}) {
        SCOPED_TRACE(devmode);
        HostRun printed = Print(devmode, "limit.txt", "limit.prn");
        ASSERT_EQ(printed.status, 0) << printed.out;
        HostRun checked = RunHost("decode --check " + Path("limit.prn"), {Errors::Joined});
        EXPECT_EQ(checked.status, 0) << checked.out;
        const struct {
            const char* script;
            const char* error;
        } refused[] = {
            {"long.txt",
             "line 3: the text has 100000 characters, more than the engine lays out in one string "
             "(65535)"},
            {"long_indices.txt",
             "line 3: the text has 65536 glyph indices, more than the engine lays out in one "
             "string (65535)"},
        };
        for (const auto& r : refused) {
            HostRun failed = Print(devmode, r.script, "long.prn");
            EXPECT_NE(failed.status, 0) << r.script;
            EXPECT_NE(failed.out.find(r.error), std::string::npos) << failed.out;
        }
    }
}

} // namespace
