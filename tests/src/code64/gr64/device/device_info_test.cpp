// GDIINFO and DEVINFO of a device state: resolution and halftone pattern, colour depth by mode,
// sizes in millimetres or micrometres, dither cell and palette, caller sizes, the character set.
#include "gr64/device/device_info.h"
#include "gr64/device/render_pdev.h"

#include "gdi/host.h"
#include "machine_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace gryn::render;

namespace {

using gryn::test::TempMachine;

// A device state with the settings copy a test gives, and a pool for the palette's entries.
struct TestPdev {
    // Every field not set here stays zero from the memset, so a bare TestPdev is a vector-mode
    // colour state with no journal spooling and no ICM. The sizes agree with each other: 4960 - 2
    // * 100 = 4760 printable pixels, and 4760 / 600 * 25.4 is about 201.5 mm, the 2015 tenths
    // below.
    TestPdev() {
        pdev = std::make_unique<RenderPdev>();
        std::memset(pdev.get(), 0, sizeof(RenderPdev));
        pdev->pool = GrCreatePool();
        pdev->resolution = 600;
        pdev->color = 2;
        pdev->printableWidth = 4760;
        pdev->printableLength = 6814;
        pdev->printableWidthTenthMm = 2015;
        pdev->printableLengthTenthMm = 2884;
        pdev->physicalWidth = 4960;
        pdev->physicalLength = 7014;
        pdev->offsetX = pdev->offsetY = 100;
    }
    // The palette handle is kept in the device state once GrFillDevInfo has run and is null in a
    // test that never fills. It goes before the pool, which holds the palette's entries.
    ~TestPdev() {
        if (pdev->defaultPalette) {
            EngDeletePalette(pdev->defaultPalette);
        }
        GrDestroyPool(pdev->pool);
    }
    std::unique_ptr<RenderPdev> pdev;
};

struct Infos {
    GDIINFO gdi{};
    DEVINFO dev{};
};

// GDIINFO is filled first because its halftone pattern size is an input of DEVINFO, where it
// decides the dither cell.
Infos Fill(RenderPdev* pdev) {
    Infos infos;
    GrFillGdiInfo(pdev, sizeof(GDIINFO), &infos.gdi);
    EXPECT_EQ(GrFillDevInfo(pdev, sizeof(DEVINFO), &infos.dev, infos.gdi.ulHTPatternSize), 1);
    return infos;
}

TEST(DeviceInfoTest, HalftonePatternSizeByTheSmallerResolution) {
    struct Case {
        ULONG x, y;
        int reduce;
        ULONG size;
    };
    // The pairs sit on and just below the steps: 400 still gives 7 while 399 gives 5, and 180
    // gives 5 while 179 gives 3. For 2400 by 1199 the smaller value decides, so the result is 9
    // and not 15. The last row sets the reduce flag, which takes 1200 from 11 down to 9.
    for (const Case& c :
         {Case{2400, 2400, 0, 15}, Case{1800, 2400, 0, 13}, Case{1200, 1200, 0, 11}, Case{2400, 1199, 0, 9},
          Case{900, 900, 0, 9}, Case{600, 600, 0, 7}, Case{400, 400, 0, 7}, Case{399, 399, 0, 5},
          Case{180, 180, 0, 5}, Case{179, 179, 0, 3}, Case{1200, 1200, 1, 9}}) {
        EXPECT_EQ(GrHalftonePatternSize(c.x, c.y, c.reduce), c.size) << c.x << "x" << c.y;
    }
}

TEST(DeviceInfoTest, OneBitRasterAt1200HasTwelveByTwelveDitherAndATwoEntryPalette) {
    TempMachine machine;
    TestPdev t;
    // One bit per pixel needs all of raster mode, process 1 and a colour value of 1; the table in
    // the next test has raster rows that differ in process or colour and get 24 bits.
    t.pdev->resolution = 1200;
    t.pdev->rasterMode = 1;
    t.pdev->colorProcess = 1;
    t.pdev->color = 1;
    const Infos infos = Fill(t.pdev.get());
    EXPECT_EQ(infos.gdi.ulHTPatternSize, 11u);
    EXPECT_EQ(infos.gdi.ulHTOutputFormat, HT_FORMAT_1BPP);
    EXPECT_EQ(infos.gdi.cBitsPixel, 1u);
    EXPECT_EQ(infos.gdi.ulNumColors, 2u);
    EXPECT_EQ(infos.gdi.ulLogPixelsX, 1200u);
    EXPECT_EQ(infos.dev.cxDither, 12);
    EXPECT_EQ(infos.dev.cyDither, 12);
    EXPECT_EQ(infos.dev.iDitherFormat, BMF_1BPP);
    EXPECT_EQ(infos.dev.flGraphicsCaps, 0x430u | GCAPS_DONTJOURNAL | GCAPS_FORCEDITHER);
    gryn::gdi::PaletteInfo palette;
    ASSERT_TRUE(gryn::gdi::GetPaletteInfo(infos.dev.hpalDefault, &palette));
    EXPECT_EQ(palette.mode, PAL_INDEXED);
    EXPECT_EQ(palette.entries, (std::vector<ULONG>{0x000000, 0xFFFFFF}));
    // The device state must hold the same handle it reports, since that copy is the one the
    // destructor deletes.
    EXPECT_EQ(t.pdev->defaultPalette, infos.dev.hpalDefault);
}

TEST(DeviceInfoTest, ColourDepthByMode) {
    struct Case {
        const char* what;
        std::int16_t raster, process;
        std::uint32_t color;
        ULONG bits, planes, colors, registers;
    };
    // Depth is bits times planes, so 8 by 3 and 24 by 1 both describe 24-bit colour. Vector
    // process 1 is the one-bit case here, with 8 colours or 2 depending on the colour setting.
    for (const Case& c : {
             Case{"raster colour", 1, 2, 2, 8, 3, 0xFFFFFF, 0xFFFFFF},
             Case{"raster mono process 0", 1, 0, 1, 8, 3, 0xFFFFFF, 0xFFFFFF},
             Case{"vector process 1 colour", 0, 1, 2, 1, 1, 8, 20},
             Case{"vector process 1 mono", 0, 1, 1, 1, 1, 2, 2},
             Case{"vector process 2", 0, 2, 2, 24, 1, 0xFFFFFF, 0xFFFFFF},
             Case{"vector process 0", 0, 0, 2, 8, 3, 0xFFFFFF, 0xFFFFFF},
         }) {
        SCOPED_TRACE(c.what);
        TempMachine machine;
        TestPdev t;
        t.pdev->rasterMode = c.raster;
        t.pdev->colorProcess = c.process;
        t.pdev->color = c.color;
        const Infos infos = Fill(t.pdev.get());
        EXPECT_EQ(infos.gdi.cBitsPixel, c.bits);
        EXPECT_EQ(infos.gdi.cPlanes, c.planes);
        EXPECT_EQ(infos.gdi.ulNumColors, c.colors);
        EXPECT_EQ(infos.gdi.ulNumPalReg, c.registers);
        // The dither format and the palette stay 24-bit BGR in every row, even where the device
        // itself reports one bit per pixel.
        EXPECT_EQ(infos.dev.iDitherFormat, BMF_24BPP);
        gryn::gdi::PaletteInfo palette;
        ASSERT_TRUE(gryn::gdi::GetPaletteInfo(infos.dev.hpalDefault, &palette));
        EXPECT_EQ(palette.mode, PAL_BGR);
    }
}

TEST(DeviceInfoTest, SizesInMillimetresOnlyWithExtendedPrintArea2) {
    TempMachine machine;
    for (std::int16_t area : {2, 0, 1}) {
        SCOPED_TRACE(area);
        TestPdev t;
        t.pdev->extPrintArea = area;
        const Infos infos = Fill(t.pdev.get());
        // The fields are unsigned but carry a negative number when the size is in micrometres,
        // hence the casts.
        const auto horz = static_cast<LONG>(infos.gdi.ulHorzSize);
        const auto vert = static_cast<LONG>(infos.gdi.ulVertSize);
        // In millimetres the tenths are divided and cut: 2015 / 10 = 201. Otherwise they are
        // scaled to micrometres and negated: 2015 * 100 gives -201500.
        EXPECT_EQ(horz, area == 2 ? 201 : -201500);
        EXPECT_EQ(vert, area == 2 ? 288 : -288400);
        EXPECT_EQ(infos.gdi.ulHorzRes, 4760u);
        // TestPdev leaves the page size at zero, so these values show that filling the records
        // also stores the printable size in the device state.
        EXPECT_EQ(t.pdev->pageWidth, 4760);
        EXPECT_EQ(t.pdev->pageHeight, 6814);
        // The diagonal of 600 by 600 is about 848.5, cut to 848.
        EXPECT_EQ(infos.gdi.ulAspectXY, 848u);
        EXPECT_EQ(infos.gdi.denStyleStep, 24);
        EXPECT_EQ(infos.gdi.ciDevice.MagentaInYellowDye, 10000);
    }
}

TEST(DeviceInfoTest, CallerSizesLargerOrSmallerThanTheRecords) {
    TempMachine machine;
    TestPdev t;
    // Larger: only the record is written.
    std::vector<BYTE> gdi(sizeof(GDIINFO) + 16, 0xEE);
    GrFillGdiInfo(t.pdev.get(), static_cast<ULONG>(gdi.size()), reinterpret_cast<GDIINFO*>(gdi.data()));
    EXPECT_EQ(reinterpret_cast<GDIINFO*>(gdi.data())->ulVersion, 0x500u);
    EXPECT_EQ(gdi.back(), 0xEE);
    EXPECT_EQ(gdi[sizeof(GDIINFO)], 0xEE);
    // Smaller: that many bytes.
    std::vector<BYTE> dev(sizeof(DEVINFO), 0xEE);
    // The pattern size is passed directly; 7 is what 600 dpi gives. Eight bytes cover the
    // capability flags and the four bytes after them, so byte 7 is the last one written and byte 8
    // must keep its fill.
    ASSERT_EQ(GrFillDevInfo(t.pdev.get(), 8, reinterpret_cast<DEVINFO*>(dev.data()), 7), 1);
    EXPECT_EQ(reinterpret_cast<DEVINFO*>(dev.data())->flGraphicsCaps, 0x1Fu | GCAPS_DONTJOURNAL);
    EXPECT_NE(dev[7], 0xEE);
    EXPECT_EQ(dev[8], 0xEE);
    EXPECT_EQ(dev.back(), 0xEE);
}

TEST(DeviceInfoTest, CharacterSetOfTheAnsiCodePage) {
    struct Case {
        const char* codePage;
        BYTE charset;
    };
    // 1258 has no entry in the driver's lookup, as the direct call below shows, and falls back to
    // character set 0.
    for (const Case& c : {Case{"1252", 0}, Case{"932", 128}, Case{"1251", 204}, Case{"1258", 0}}) {
        SCOPED_TRACE(c.codePage);
        TempMachine machine;
        // The code page has to be in place before Fill, which is where the character set is worked
        // out.
        machine.Set("System", "AnsiCodePage", c.codePage);
        TestPdev t;
        t.pdev->hiddenFunc4 = 1; // the vector default font
        const Infos infos = Fill(t.pdev.get());
        EXPECT_EQ(infos.dev.lfDefaultFont.lfCharSet, c.charset);
        // Only the default font follows the code page; the ANSI variable font keeps character set
        // 0 in every case.
        EXPECT_EQ(infos.dev.lfAnsiVarFont.lfCharSet, 0);
        EXPECT_EQ(infos.dev.lfDefaultFont.lfHeight, 87); // (6000 + 300) / 72
        EXPECT_EQ(infos.dev.lfDefaultFont.lfWidth, 43);
        EXPECT_EQ(std::u16string(infos.dev.lfDefaultFont.lfFaceName), u"\u660E\u671D");
    }
    // The pair starts with 7 in both members so that a failed lookup can be seen to leave the
    // character set alone.
    GrCharsetPair pair{7, 7};
    EXPECT_EQ(GrCharsetCodePage(1258, &pair, kGrFindByCodePage), 0);
    EXPECT_EQ(pair.charset, 7u);
    // The same table is searched the other way round: character set 136 is the key and code page
    // 950 is filled in.
    EXPECT_EQ(GrCharsetCodePage(136, &pair, kGrFindByCharset), 1);
    EXPECT_EQ(pair.codePage, 950u);
}

TEST(DeviceInfoTest, IcmAndJournalCapabilities) {
    TempMachine machine;
    TestPdev t;
    t.pdev->emfSpool = 1;
    t.pdev->colorMatching = 1;
    t.pdev->icmType = 1;
    // With spooling on, the journal flag that the plain state carries is absent, and colour
    // matching adds the ICM flag.
    EXPECT_EQ(Fill(t.pdev.get()).dev.flGraphicsCaps, 0x1Fu | GCAPS_ICM);
    t.pdev->forceRaw = 1;
    t.pdev->color = 1;
    // Spooling and colour matching are still set, yet forced raw output together with a colour
    // value of 1 brings the journal flag back and drops ICM. Both settings change at once, so this
    // checks their combined effect.
    EXPECT_EQ(Fill(t.pdev.get()).dev.flGraphicsCaps, 0x1Fu | GCAPS_DONTJOURNAL);
}

} // namespace
