// The copy path of images: temporary surfaces, direct records of 1, 4, 8 and 24-bit sources with
// their palettes, the grey ramp, host colour matching, cropped 24-bit images, conversions through
// the engine, the row-by-row fallback, failures that leave no surface behind, and DrvCopyBits.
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

TEST_F(ImagePathsTest, ATemporarySurfaceIsLockedOrLeavesNothingBehind) {
    HSURF handle = reinterpret_cast<HSURF>(1);
    SURFOBJ* temp = GrCreateTempSurface(pdev.get(), &handle, 5, 3, BMF_8BPP);
    ASSERT_NE(temp, nullptr);
    gdi::SurfaceInfo info;
    ASSERT_TRUE(gdi::GetSurfaceInfo(handle, &info));
    EXPECT_EQ(info.format, BMF_8BPP);
    EXPECT_EQ(info.size.cx, 5);
    EXPECT_EQ(info.size.cy, 3);
    EXPECT_EQ(info.hdev, pdev->engineDevice);
    EXPECT_EQ(info.hooks, 0u);
    EXPECT_EQ(info.locks, 1);
    EXPECT_EQ(temp->lDelta, 8);
    EngUnlockSurface(temp);
    EXPECT_TRUE(EngDeleteSurface(handle));
    // The engine refuses the bits, the device is unknown, or the size is empty.
    gdi::SetBitmapByteLimit(1);
    handle = reinterpret_cast<HSURF>(1);
    EXPECT_EQ(GrCreateTempSurface(pdev.get(), &handle, 5, 3, BMF_8BPP), nullptr);
    EXPECT_EQ(handle, nullptr);
    gdi::SetBitmapByteLimit(0);
    HDEV device = pdev->engineDevice;
    pdev->engineDevice = nullptr;
    handle = reinterpret_cast<HSURF>(1);
    EXPECT_EQ(GrCreateTempSurface(pdev.get(), &handle, 5, 3, BMF_8BPP), nullptr);
    EXPECT_EQ(handle, nullptr);
    pdev->engineDevice = device;
    EXPECT_EQ(GrCreateTempSurface(pdev.get(), &handle, 0, 3, BMF_8BPP), nullptr);
    EXPECT_EQ(gdi::LiveSurfaceCount(), surfaces);
}

TEST_F(ImagePathsTest, ASourceOfTheTargetsSizeGoesStraightIntoTheRecordWithItsPalette) {
    struct Case {
        ULONG format;
        LONG width;
        std::size_t entries; // of the translation; 0 for none
        FLONG extra;
        BYTE flags1, flags3;
    };
    const Case cases[] = {
        {BMF_1BPP, 37, 2, 0, 0x00, 0},
        {BMF_4BPP, 9, 16, 0, 0x01, 0},
        {BMF_8BPP, 5, 256, 0, 0x02, 0},
        {BMF_8BPP, 5, 256, XO_HOST_ICM, 0x02, 0x08},
        {BMF_8BPP, 5, 0, 0, 0x22, 0},
        {BMF_24BPP, 3, 0, 0, 0x24, 0},
        {BMF_24BPP, 3, 0, XO_HOST_ICM, 0x24, 0x08},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " " << c.entries << " " << c.extra);
        Bitmap source(c.width, 3, c.format);
        XLATEOBJ* xlate = c.entries || c.extra ? Colors(c.entries ? c.entries : 2, c.extra) : nullptr;
        const Bytes palette = c.entries ? PaletteBytes(xlate) : Bytes{};
        const RECTL target{10, 20, 10 + c.width, 23};
        const POINTL from{0, 0};
        ASSERT_TRUE(GrCopyImage(pdev.get(), xlate, source.so(), &from, &target));
        EXPECT_EQ(Hex(Take()), Hex(ExpectedRecord(At(10, 20, c.width, 3, 0, 0), c.flags1, 0, c.flags3,
                                                  palette, source.Rows(0, 3))));
    }
}

TEST_F(ImagePathsTest, AGreyRampTranslationLeavesThePaletteOut) {
    for (ULONG format : {BMF_1BPP, BMF_4BPP, BMF_8BPP}) {
        SCOPED_TRACE(format);
        const ULONG entries = format == BMF_1BPP ? 2 : format == BMF_4BPP ? 16 : 256;
        std::vector<ULONG> ramp(entries);
        for (ULONG i = 0; i < entries; ++i) {
            const ULONG v = i * 255 / (entries - 1);
            ramp[i] = v << 16 | v << 8 | v;
        }
        XLATEOBJ* xlate = Xlate(Palette(ramp));
        EXPECT_TRUE(GrIsGreyRamp(format, xlate));
        Bitmap source(8, 2, format);
        const RECTL target{0, 0, 8, 2};
        const POINTL from{0, 0};
        ASSERT_TRUE(GrCopyImage(pdev.get(), xlate, source.so(), &from, &target));
        const Bytes written = Take();
        EXPECT_EQ(written[2], static_cast<BYTE>(GrImageFormatOf(format).code | kGrImageFlagNoPalette));
        EXPECT_EQ(written.size(), 56u + 2 * GrImageRowBytes(8, GrImageFormatOf(format).code));
        // One entry off the ramp, or another entry count, is not the ramp.
        ramp[1] ^= 1;
        EXPECT_FALSE(GrIsGreyRamp(format, Xlate(Palette(ramp))));
    }
    EXPECT_FALSE(GrIsGreyRamp(BMF_24BPP, Colors(2)));
    EXPECT_FALSE(GrIsGreyRamp(BMF_8BPP, nullptr));
}

TEST_F(ImagePathsTest, ASixteenBitSourceIsConvertedTo24BitsThroughTheTranslation) {
    Bitmap source(2, 1, BMF_16BPP);
    const ULONG pixels[] = {0xF800, 0x001F}; // red, blue
    for (int x = 0; x < 2; ++x) {
        source.Row(0)[2 * x] = static_cast<BYTE>(pixels[x]);
        source.Row(0)[2 * x + 1] = static_cast<BYTE>(pixels[x] >> 8);
    }
    XLATEOBJ* xlate = Xlate(Palette({0xF800, 0x07E0, 0x001F}, PAL_BITFIELDS));
    gdi::EnableCallLog(true);
    const RECTL target{4, 4, 6, 5};
    const POINTL from{0, 0};
    ASSERT_TRUE(GrCopyImage(pdev.get(), xlate, source.so(), &from, &target));
    const std::vector<std::string> log = gdi::CallLog();
    ASSERT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& e) { return e.rfind("EngCopyBits", 0) == 0; }),
              1);
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& e) {
                               return e.rfind("EngCopyBits", 0) == 0 &&
                                      e.find("dest=0,0,2,1 source=0,0 xlate=1 result=1") != std::string::npos;
                           }),
              log.end());
    EXPECT_EQ(Hex(Take()),
              Hex(ExpectedRecord(At(4, 4, 2, 1, 0, 0), 0x24, 0, 0, {}, {0, 0, 0xFF, 0xFF, 0, 0, 0, 0})));
}

TEST_F(ImagePathsTest, ATwentyFourBitSourceOfAnotherSizeIsCroppedWithoutASurface) {
    pdev->rasterMode = 1; // the cropped record carries no raster bit
    Bitmap source(4, 3, BMF_24BPP, 0);
    gdi::EnableCallLog(true);
    const RECTL target{12, 22, 10, 20}; // right and bottom before left and top
    const POINTL from{1, 1};
    ASSERT_TRUE(GrCopyImage(pdev.get(), nullptr, source.so(), &from, &target));
    for (const std::string& entry : gdi::CallLog()) {
        EXPECT_EQ(entry.rfind("EngCreateBitmap", 0), std::string::npos) << entry;
    }
    EXPECT_EQ(Hex(Take()),
              Hex(ExpectedRecord(At(10, 20, 2, 2, 0, 0), 0x24, 0, 0, {}, source.Rows(1, 2, 3, 6))));
    // A source too small for the rectangle from the point is not cropped.
    const POINTL late{3, 1};
    EXPECT_EQ(GrWriteCroppedImage24(pdev.get(), source.so(), &late, &target), nullptr);
    const POINTL before{-1, 0};
    EXPECT_EQ(GrWriteCroppedImage24(pdev.get(), source.so(), &before, &target), nullptr);
    EXPECT_TRUE(Take().empty());
}

TEST_F(ImagePathsTest, ATwentyFourBitPartThatTheWriterTurnsGreyIsConvertedNotCropped) {
    // The cropped writer keeps colours: where the record writer would turn the image grey, the part
    // goes through a temporary surface and comes out as grey rows of the same pixels (raster bit
    // included); where it would not, it stays the cropped 24-bit record.
    pdev->rasterMode = 1;
    Bitmap source(4, 3, BMF_24BPP, 0);
    const RECTL target{10, 20, 12, 22};
    const POINTL from{1, 1};
    Bytes greyRows;
    for (LONG y = 1; y < 3; ++y) {
        for (LONG x = 1; x < 3; ++x) {
            const BYTE* p = source.Row(y) + 3 * x;
            greyRows.push_back(static_cast<BYTE>((306 * p[2] + 601 * p[1] + 117 * p[0]) >> 10));
        }
        greyRows.resize(greyRows.size() + 2, 0);
    }
    struct Case {
        const char* name;
        std::uint32_t color, machineType, printMethod;
        FLONG xlate; // a translation with these flags, or none for 0
        bool grey;
    };
    const Case cases[] = {
        {"monochrome", 1, 1, 0, 0, true},
        {"monochrome machine", 2, 0, 0, 0, true},
        {"colour", 2, 1, 0, 0, false},
        {"printed through the host", 1, 1, 5, 0, false},
        {"host colour matching", 1, 1, 0, XO_HOST_ICM, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pdev->color = c.color;
        pdev->machineColorType = c.machineType;
        pdev->printMethod = c.printMethod;
        XLATEOBJ* xlate = c.xlate ? Colors(2, c.xlate) : nullptr;
        ASSERT_TRUE(GrCopyImage(pdev.get(), xlate, source.so(), &from, &target));
        EXPECT_EQ(Hex(Take()),
                  Hex(c.grey
                          ? ExpectedRecord(At(10, 20, 2, 2, 0, 0), 0x32, 0, 0x04, {}, greyRows)
                          : ExpectedRecord(At(10, 20, 2, 2, 0, 0), 0x24, 0, 0, {}, source.Rows(1, 2, 3, 6))));
    }
}

TEST_F(ImagePathsTest, AnIndexedSourceOfAnotherSizeIsCopiedIntoASurfaceOfWhatRemains) {
    Bitmap source(4, 3, BMF_8BPP);
    XLATEOBJ* xlate = Colors(256);
    gdi::EnableCallLog(true);
    const RECTL target{0, 0, 3, 3};
    const POINTL from{2, 1};
    ASSERT_TRUE(GrCopyImage(pdev.get(), xlate, source.so(), &from, &target));
    const std::vector<std::string> log = gdi::CallLog();
    // The indices are copied as they are; the palette travels in the record.
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& e) {
                               return e.rfind("EngCopyBits", 0) == 0 &&
                                      e.find("dest=0,0,2,2 source=2,1 xlate=0 result=1") != std::string::npos;
                           }),
              log.end());
    EXPECT_EQ(Hex(Take()), Hex(ExpectedRecord(At(0, 0, 2, 2, 0, 0), 0x02, 0, 0, PaletteBytes(xlate),
                                              source.Rows(1, 2, 2, 2))));
}

TEST_F(ImagePathsTest, ABottomUpSourceIsWrittenTopRowFirst) {
    Bitmap source(5, 3, BMF_8BPP, 0);
    const RECTL target{0, 0, 5, 3};
    const POINTL from{0, 0};
    ASSERT_TRUE(GrCopyImage(pdev.get(), nullptr, source.so(), &from, &target));
    EXPECT_EQ(Hex(Take()), Hex(ExpectedRecord(At(0, 0, 5, 3, 0, 0), 0x22, 0, 0, {}, source.Rows(0, 3))));
}

TEST_F(ImagePathsTest, ARecordThePieceWriterCannotFinishIsWrittenRowByRow) {
    pdev->rasterMode = 1;
    Bitmap source(1000, 100, BMF_8BPP);
    const RECTL target{0, 0, 1000, 100};
    const POINTL from{0, 0};
    GrynFailGlobalAllocAt(1); // the block of the rows' one piece
    ASSERT_TRUE(GrCopyImage(pdev.get(), nullptr, source.so(), &from, &target));
    const Bytes written = Take();
    ASSERT_EQ(written.size(), 56u + 1000 * 100);
    EXPECT_EQ(written[3], 0); // no raster bit: the row-by-row writer wrote it
    EXPECT_TRUE(written == ExpectedRecord(At(0, 0, 1000, 100, 0, 0), 0x22, 0, 0, {}, source.Rows(0, 100)));
}

TEST_F(ImagePathsTest, AJobThatFailedOnTheRecordGetsNoSecondRecord) {
    // The fourth piece is refused after a flush sent the header out (the third piece is written
    // into the first piece's emptied block): the job fails, and the row-by-row writer does not add
    // a record behind the broken one. The image is not on the page: the copy fails.
    Bitmap source(1000, 4000, BMF_8BPP);
    const RECTL target{0, 0, 1000, 4000};
    const POINTL from{0, 0};
    GrynFailGlobalAllocAt(3);
    EXPECT_FALSE(GrCopyImage(pdev.get(), nullptr, source.so(), &from, &target));
    EXPECT_NE(pdev->stateFlags & kPdevJobFailed, 0u);
    // The stream holds the broken record's third piece (1048 rows of 1000 bytes) and nothing
    // behind it.
    EXPECT_EQ(Take().size(), 1048000u);
}

TEST_F(ImagePathsTest, FailuresAnswerFalseAndLeaveNoSurface) {
    Bitmap indexed(4, 3, BMF_8BPP);
    Bitmap wide(4, 3, BMF_16BPP);
    XLATEOBJ* xlate = Colors(256);
    const RECTL small{0, 0, 2, 2};
    const RECTL whole{0, 0, 4, 3};
    const POINTL origin{0, 0};
    const POINTL outside{-1, 0};
    // No surface for a conversion.
    gdi::SetBitmapByteLimit(1);
    EXPECT_FALSE(GrCopyImage(pdev.get(), xlate, wide.so(), &origin, &whole));
    gdi::SetBitmapByteLimit(0);
    // No memory for the palette, with and without a temporary surface.
    GrynFailGlobalAllocAt(1);
    EXPECT_FALSE(GrCopyImage(pdev.get(), xlate, indexed.so(), &origin, &small));
    GrynFailGlobalAllocAt(1);
    EXPECT_FALSE(GrCopyImage(pdev.get(), xlate, indexed.so(), &origin, &whole));
    GrynFailGlobalAllocAt(0);
    // A point outside the source, a point past it, missing arguments.
    EXPECT_FALSE(GrCopyImage(pdev.get(), xlate, indexed.so(), &outside, &small));
    const POINTL past{4, 0};
    EXPECT_FALSE(GrCopyImage(pdev.get(), xlate, indexed.so(), &past, &small));
    EXPECT_FALSE(GrCopyImage(pdev.get(), xlate, nullptr, &origin, &small));
    EXPECT_FALSE(GrCopyImage(pdev.get(), xlate, indexed.so(), nullptr, &small));
    EXPECT_FALSE(GrCopyImage(pdev.get(), xlate, indexed.so(), &origin, nullptr));
    EXPECT_FALSE(GrCopyImage(nullptr, xlate, indexed.so(), &origin, &small));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(gdi::LiveSurfaceCount(), surfaces + 2);
}

TEST_F(CopyBitsTest, ABitmapGoesOntoThePageAsSourceCopy) {
    Bitmap source(5, 2, BMF_8BPP);
    RECTL rect{1, 2, 6, 4};
    POINTL from{0, 0};
    ASSERT_TRUE(DrvCopyBits(target, source.so(), nullptr, nullptr, &rect, &from));
    Bytes expected = {kGrRecordRop, 0xCC, 0, 0};
    const Bytes image = ExpectedRecord(At(1, 2, 5, 2, 0, 0), 0x22, 0, 0, {}, source.Rows(0, 2));
    expected.insert(expected.end(), image.begin(), image.end());
    EXPECT_EQ(Hex(Take()), Hex(expected));
    // The device state draws nothing, or its job failed.
    pdev->hiddenFunc18 = 1;
    EXPECT_TRUE(DrvCopyBits(target, source.so(), nullptr, nullptr, &rect, &from));
    pdev->hiddenFunc18 = 0;
    pdev->stateFlags |= kPdevJobFailed;
    EXPECT_FALSE(DrvCopyBits(target, source.so(), nullptr, nullptr, &rect, &from));
    pdev->stateFlags = 0;
    pdev->headMagic = 0;
    EXPECT_FALSE(DrvCopyBits(target, source.so(), nullptr, nullptr, &rect, &from));
    pdev->headMagic = kRenderPdevMagic;
    EXPECT_TRUE(Take().empty());
    // A bitmap target is not the driver's to draw; missing arguments are refused.
    Bitmap other(5, 2, BMF_8BPP);
    EXPECT_FALSE(DrvCopyBits(other.so(), source.so(), nullptr, nullptr, &rect, &from));
    EXPECT_FALSE(DrvCopyBits(target, nullptr, nullptr, nullptr, &rect, &from));
    EXPECT_FALSE(DrvCopyBits(target, source.so(), nullptr, nullptr, nullptr, &from));
    EXPECT_TRUE(Take().empty());
}

TEST_F(CopyBitsTest, ACopyFromTheDeviceSurfaceErasesTheTarget) {
    Bitmap bitmap(4, 2, BMF_24BPP);
    const Bytes before = bitmap.Rows(0, 2);
    RECTL rect{1, 0, 3, 1};
    POINTL from{0, 0};
    ASSERT_TRUE(DrvCopyBits(bitmap.so(), target, nullptr, nullptr, &rect, &from));
    Bytes expected = before;
    std::fill(expected.begin() + 3, expected.begin() + 9, 0xFF);
    EXPECT_EQ(Hex(bitmap.Rows(0, 2)), Hex(expected));
    EXPECT_TRUE(Take().empty());
}

// The opcodes of the records, image records (0x20) among them.
std::vector<int> Ops(const Bytes& bytes) {
    std::vector<int> ops;
    for (std::size_t at = 0; at + 4 <= bytes.size();) {
        const std::size_t length =
            bytes[at] == kGrRecordImage ? Le32(bytes, at + 4) : RecordLength(bytes, at);
        if (length == 0 || length > bytes.size() - at) {
            ADD_FAILURE() << "record of length " << length << " at " << at;
            break;
        }
        ops.push_back(bytes[at]);
        at += length;
    }
    return ops;
}

// DrvBitBlt onto the device surface of the test's device state.
using BitBltTest = CopyBitsTest;

TEST_F(BitBltTest, FillsOfTheRopWithoutASourceBecomeRectangles) {
    RECTL rect{1, 2, 6, 4};
    POINTL from{0, 0};
    Bitmap source(5, 2, BMF_8BPP);
    // The page left as it is: nothing.
    EXPECT_TRUE(DrvBitBlt(target, source.so(), nullptr, nullptr, nullptr, &rect, &from, nullptr, nullptr,
                          nullptr, 0xAAAA));
    EXPECT_TRUE(Take().empty());
    // Black with a source: the solid slot, filled black, and a rectangle; no image.
    ASSERT_TRUE(DrvBitBlt(target, source.so(), nullptr, nullptr, nullptr, &rect, &from, nullptr, nullptr,
                          nullptr, 0x0000));
    Bytes records = Take();
    EXPECT_EQ(Ops(records), (std::vector<int>{0x40, 0x30, 0x32, 0x31, 0x10}));
    EXPECT_EQ(pdev->solidBrush.firstColor, 0u);
    EXPECT_EQ(pdev->solidBrush.secondColor, 0xFFFFFFu);
    const std::size_t rectAt = records.size() - 40;
    EXPECT_EQ(
        Hex(Bytes(records.begin() + static_cast<std::ptrdiff_t>(rectAt), records.end())),
        "10 00 01 00 28 00 00 00 01 00 00 00 02 00 00 00 06 00 00 00 04 00 00 00 01 00 00 00 02 00 00 00 "
        "06 00 00 00 04 00 00 00");
    // A pattern ROP with a solid brush: the brush, its colour, then the rectangle; the records the
    // page already holds are not repeated.
    BRUSHOBJ* red = gdi::CreateSolidBrush(0x0000FF);
    ASSERT_TRUE(
        DrvBitBlt(target, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, red, &from, 0xF0F0));
    EXPECT_EQ(Ops(Take()), (std::vector<int>{0x30, 0x31, 0x10}));
    ASSERT_TRUE(
        DrvBitBlt(target, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, red, &from, 0xF0F0));
    EXPECT_EQ(Ops(Take()), (std::vector<int>{0x10}));
    // Without a brush the pattern fill is refused and writes nothing.
    EXPECT_FALSE(DrvBitBlt(target, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr,
                           &from, 0xF0F0));
    EXPECT_TRUE(Take().empty());
    gdi::DeleteBrush(red);
}

TEST_F(BitBltTest, SourceCopiesBecomeImagesWithTheBltMarker) {
    Bitmap source(5, 2, BMF_8BPP);
    RECTL rect{1, 2, 6, 4};
    POINTL from{0, 0};
    ASSERT_TRUE(DrvBitBlt(target, source.so(), nullptr, nullptr, nullptr, &rect, &from, nullptr, nullptr,
                          nullptr, 0xCCCC));
    const Bytes records = Take();
    EXPECT_EQ(Ops(records), (std::vector<int>{0x32, 0x31, 0x30, 0x20}));
    const Bytes image = ExpectedRecord(At(1, 2, 5, 2, 0, 0), 0xA2, 0, 0, {}, source.Rows(0, 2));
    ASSERT_GE(records.size(), image.size());
    EXPECT_EQ(Hex(Bytes(records.end() - static_cast<std::ptrdiff_t>(image.size()), records.end())),
              Hex(image));

    // A part of the source from a point: the engine copies it into a surface of the target's size.
    RECTL part{0, 0, 2, 1};
    POINTL inside{3, 1};
    ASSERT_TRUE(DrvBitBlt(target, source.so(), nullptr, nullptr, nullptr, &part, &inside, nullptr, nullptr,
                          nullptr, 0xCCCC));
    const Bytes copied = ExpectedRecord(At(0, 0, 2, 1, 0, 0), 0xA2, 0, 0, {}, source.Rows(1, 1, 3, 2));
    EXPECT_EQ(Hex(Take()), Hex(copied));
}

TEST_F(BitBltTest, AMaskedCopyWritesTheMaskThenTheColours) {
    Bitmap source(8, 1, BMF_24BPP);
    Bitmap mask(8, 1, BMF_1BPP);
    mask.Row(0)[0] = 0xA5;
    RECTL rect{0, 0, 8, 1};
    POINTL from{0, 0};
    ASSERT_TRUE(DrvBitBlt(target, source.so(), mask.so(), nullptr, nullptr, &rect, &from, &from, nullptr,
                          nullptr, 0xAACC));
    const Bytes records = Take();
    ASSERT_EQ(Ops(records), (std::vector<int>{0x32, 0x31, 0x30, 0x31, 0x20, 0x31, 0x20}));
    // The ROP records: the image's 0xCC, then 0xEE around the mask and 0x88 for the colours; the
    // mask image holds the mask's bits as they are.
    std::vector<int> rops;
    Bytes maskImage;
    for (std::size_t at = 0; at < records.size();) {
        const std::size_t length =
            records[at] == kGrRecordImage ? Le32(records, at + 4) : RecordLength(records, at);
        if (records[at] == kGrRecordRop) {
            rops.push_back(records[at + 1]);
        }
        if (records[at] == kGrRecordImage && maskImage.empty()) {
            maskImage.assign(records.begin() + static_cast<std::ptrdiff_t>(at),
                             records.begin() + static_cast<std::ptrdiff_t>(at + length));
        }
        at += length;
    }
    EXPECT_EQ(rops, (std::vector<int>{0xCC, 0xEE, 0x88}));
    ASSERT_EQ(maskImage.size(), 60u);
    EXPECT_EQ(maskImage[2], 0x20); // flags 1: a 1-bit image without a palette, no blt marker
    EXPECT_EQ(maskImage[56], 0xA5);
}

// A masked copy of an indexed source is drawn into a 24-bit bitmap erased to white: the pixels the
// mask leaves out stay white (so the page keeps its colour under ROP 0x88), whatever colour the
// source's palette gives its last index.
TEST_F(BitBltTest, AMaskedCopyOfAnIndexedSourceLeavesThePixelsOutsideTheMaskWhite) {
    Bitmap source(4, 1, BMF_8BPP);
    for (int i = 0; i < 4; ++i) {
        source.Row(0)[i] = static_cast<BYTE>(i + 1);
    }
    Bitmap mask(4, 1, BMF_1BPP);
    mask.Row(0)[0] = 0xA0; // pixels 0 and 2
    RECTL rect{0, 0, 4, 1};
    POINTL from{0, 0};
    ASSERT_TRUE(DrvBitBlt(target, source.so(), mask.so(), nullptr, nullptr, &rect, &from, &from, nullptr,
                          nullptr, 0xAACC));
    const Bytes records = Take();
    Bytes colours;
    for (std::size_t at = 0; at < records.size();) {
        const std::size_t length =
            records[at] == kGrRecordImage ? Le32(records, at + 4) : RecordLength(records, at);
        if (records[at] == kGrRecordImage) {
            colours.assign(records.begin() + static_cast<std::ptrdiff_t>(at),
                           records.begin() + static_cast<std::ptrdiff_t>(at + length));
        }
        at += length;
    }
    ASSERT_EQ(colours.size(), 56u + 12u);
    EXPECT_EQ(colours[2], 0xA4); // a 24-bit image with the blt marker, no palette
    EXPECT_EQ(Hex(Bytes(colours.begin() + 56, colours.end())), "01 00 00 FF FF FF 03 00 00 FF FF FF");
}

TEST_F(BitBltTest, ARasterPageIsTheEnginesAndFailuresAnswerAsTheyShould) {
    // The band bitmap of a raster page: the engine draws into it, no record is written.
    Bitmap band(4, 1, BMF_8BPP);
    ASSERT_TRUE(EngAssociateSurface(band.so()->hsurf, pdev->engineDevice, 0));
    SURFOBJ* bandSo = EngLockSurface(band.so()->hsurf);
    pdev->rasterMode = 1;
    RECTL rect{0, 0, 4, 1};
    ASSERT_TRUE(DrvBitBlt(bandSo, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr,
                          nullptr, 0xFFFF));
    EXPECT_EQ(Hex(band.Rows(0, 1)), "FF FF FF FF");
    EXPECT_TRUE(Take().empty());
    EngUnlockSurface(bandSo);
    pdev->rasterMode = 0;

    Bitmap source(4, 1, BMF_8BPP);
    POINTL from{0, 0};
    pdev->hiddenFunc18 = 1;
    EXPECT_TRUE(DrvBitBlt(target, source.so(), nullptr, nullptr, nullptr, &rect, &from, nullptr, nullptr,
                          nullptr, 0xCCCC));
    pdev->hiddenFunc18 = 0;
    pdev->stateFlags |= kPdevJobFailed;
    EXPECT_FALSE(DrvBitBlt(target, source.so(), nullptr, nullptr, nullptr, &rect, &from, nullptr, nullptr,
                           nullptr, 0xCCCC));
    pdev->stateFlags = 0;
    pdev->headMagic = 0;
    SetLastError(0);
    EXPECT_FALSE(DrvBitBlt(target, source.so(), nullptr, nullptr, nullptr, &rect, &from, nullptr, nullptr,
                           nullptr, 0xCCCC));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    pdev->headMagic = kRenderPdevMagic;
    // A source copy without a source point is refused after its state records.
    EXPECT_FALSE(DrvBitBlt(target, source.so(), nullptr, nullptr, nullptr, &rect, nullptr, nullptr, nullptr,
                           nullptr, 0xCCCC));
    Ops(Take());
}

// A path clip of more curves than the device takes, on a device state that limits them: a fill
// goes out as the clip region's spans (after the clip in effect is reset), not as a clip and a
// rectangle; the engine's copy of the path is deleted either way.
TEST_F(BitBltTest, AFillClippedByTooManyCurvesIsWrittenAsSpans) {
    // A 10 x 4 rectangle whose top edge runs back and forth `extra` times.
    const auto clipOf = [&](ULONG extra) {
        gdi::PathBuilder b;
        b.Move(0, 0);
        for (ULONG i = 0; i < extra; ++i) {
            b.Line(i % 2 ? 0 : 10 * 16, 0);
        }
        b.Line(10 * 16, 4 * 16).Line(0, 4 * 16).Close();
        PATHOBJ* path = gdi::CreatePath(b);
        return std::pair{path, gdi::CreatePathClip(path, FP_ALTERNATEMODE)};
    };
    RECTL rect{0, 0, 20, 20};
    RECTL inside{1, 1, 2, 2};
    CLIPOBJ* rectClip = gdi::CreateRectClip({inside});
    const std::size_t paths = gdi::LivePathCount();
    struct Case {
        ULONG extra; // curves: extra + 2
        std::uint8_t limitSwitch;
        std::vector<int> ops; // after the rectangle clip of the fill before
    };
    const Case cases[] = {
        {4999, 1, {0x37, 0x13}},
        {4997, 1, {0x12, 0x10}},
        {4999, 0, {0x12, 0x10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.extra << " " << int{c.limitSwitch});
        auto [path, clip] = clipOf(c.extra);
        ASSERT_EQ(path->cCurves, c.extra + 2);
        pdev->curveLimitSwitch = c.limitSwitch;
        ASSERT_TRUE(DrvBitBlt(target, nullptr, nullptr, rectClip, nullptr, &rect, nullptr, nullptr, nullptr,
                              nullptr, 0x0000));
        Take();
        ASSERT_TRUE(DrvBitBlt(target, nullptr, nullptr, clip, nullptr, &rect, nullptr, nullptr, nullptr,
                              nullptr, 0x0000));
        const Bytes records = Take();
        EXPECT_EQ(Ops(records), c.ops);
        EXPECT_EQ(gdi::LivePathCount(), paths + 1); // the test's own path
        if (c.ops.back() == 0x13) {
            // The region's rows, each as its first and last pixel, at the fill's rectangle.
            std::vector<std::array<LONG, 3>> expected;
            CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0);
            for (bool more = true; more;) {
                ENUMRECTS rects{};
                more = CLIPOBJ_bEnum(clip, sizeof rects, reinterpret_cast<ULONG*>(&rects)) != FALSE;
                for (LONG y = rects.arcl[0].top; rects.c >= 1 && y < rects.arcl[0].bottom; ++y) {
                    expected.push_back({y, rects.arcl[0].left, rects.arcl[0].right - 1});
                }
            }
            ASSERT_FALSE(expected.empty());
            const Bytes spans = Records(records).back();
            EXPECT_EQ(spans[2], 0x0A); // first and last record of the list, narrow spans
            EXPECT_EQ(Hex(Bytes(spans.begin() + 8, spans.begin() + 24)),
                      "00 00 00 00 00 00 00 00 14 00 00 00 14 00 00 00");
            std::vector<std::array<LONG, 3>> written;
            for (std::size_t at = 24; at + 6 <= spans.size(); at += 6) {
                written.push_back({spans[at] | spans[at + 1] << 8, spans[at + 2] | spans[at + 3] << 8,
                                   spans[at + 4] | spans[at + 5] << 8});
            }
            EXPECT_EQ(written, expected);
        }
        gdi::DeleteClip(clip);
        gdi::DeletePath(path);
    }
    gdi::DeleteClip(rectClip);
}

} // namespace
} // namespace gryn::test
