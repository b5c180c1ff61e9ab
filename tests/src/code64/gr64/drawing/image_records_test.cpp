// The image record writers: the record's bytes from each writer for each format, palettes, the
// 1-bit row shift, grey rows, pieces of at most 1 MB, whole records for host printing, bottom-up
// sources, the raster-mode bit, and unfinished records taken back out of the stream.
#include "image_record_bytes.h"
#include "gr64/drawing/image_records.h"
#include "gr64/stream/output_stream.h"
#include "gr64/device/render_pdev.h"
#include "render_records_fixture.h"

#include "platform/winbase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace gryn::render;

namespace gryn::test {
namespace {

using Writer = BYTE* (*)(OutputStream*, const GrImage&);
struct NamedWriter {
    const char* name;
    Writer write;
    bool rasterBit; // sets flags 3 bit 2 in raster mode
};
const NamedWriter kWriters[] = {{"main", GrWriteImageRecord, true},
                                {"whole", GrWriteImageRecordWhole, true},
                                {"by row", GrWriteImageRecordByRow, false}};

// A palette of the entries' 3 bytes each.
Bytes PaletteOf(std::size_t entries) {
    Bytes palette(3 * entries);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = static_cast<BYTE>(0xC0 ^ i);
    }
    return palette;
}

// The frames a flush hands to the output library, collected in memory.
BOOL Collect(void* job, const void* bytes, DWORD count, DWORD* written) {
    auto* collected = static_cast<Bytes*>(job);
    const auto* at = static_cast<const BYTE*>(bytes);
    collected->insert(collected->end(), at, at + count);
    *written = count;
    return TRUE;
}

// A colour job in vector mode, a stream with stale bytes behind its write position.
class ImageRecordsTest : public RenderRecordsTest {
  protected:
    void SetUp() override {
        RenderRecordsTest::SetUp();
        pdev->color = 2;
        pdev->machineColorType = 1;
        Dirty();
    }
    // Fills the stream's free bytes with stale data, so that padding not written shows.
    void Dirty() {
        BYTE* at = GrStreamReserve(&pdev->stream, 4096);
        ASSERT_NE(at, nullptr);
        std::memset(at, 0xEE, 4096);
        ASSERT_TRUE(GrStreamTakeBack(&pdev->stream, at));
    }
    // Sends the stream's records to memory; the lengths of the non-empty frames and their bytes.
    void CollectFrames() {
        pdev->stream.library = reinterpret_cast<HMODULE>(1);
        pdev->stream.write = Collect;
        pdev->stream.job = &collected;
    }
    std::vector<std::size_t> Frames(Bytes* data) {
        EXPECT_TRUE(GrStreamFlush(&pdev->stream));
        std::vector<std::size_t> lengths;
        for (std::size_t at = 0; at + 8 <= collected.size();) {
            EXPECT_EQ(collected[at], kGrFrameRecords);
            const std::size_t length = Le32(collected, at + 4);
            if (length != 0) {
                lengths.push_back(length);
            }
            data->insert(data->end(), collected.begin() + static_cast<std::ptrdiff_t>(at + 8),
                         collected.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
            at += 8 + length;
        }
        return lengths;
    }

    Bytes collected;
};

GrImage Image(std::uint32_t width, std::uint32_t rows, std::uint32_t flags, const Bytes& pixels,
              const Bytes* palette = nullptr) {
    return GrImage{
        100,  200, 30, 40, 5, 6, width, rows, flags, pixels.data(), palette ? palette->data() : nullptr,
        false};
}

TEST_F(ImageRecordsTest, EveryWriterLaysTheRecordOutByItsFormat) {
    struct Case {
        const char* name;
        std::uint32_t width, flags;
        std::size_t rowBytes, paletteEntries;
        BYTE flags1, flags2, flags3;
    };
    const Case cases[] = {
        {"1 bit", 37, 0, 8, 2, 0x00, 0, 0},
        {"4 bits", 9, 1, 8, 16, 0x01, 0, 0},
        {"8 bits, markers", 5, 0x20802, 8, 256, 0x02, 0x02, 0x08},
        {"8 bits, grey ramp", 5, 2, 8, 0, 0x22, 0, 0},
        {"1 bit, no palette", 33, 0, 8, 0, 0x20, 0, 0},
        {"24 bits", 3, 4, 12, 0, 0x24, 0, 0},
        {"blt marker", 3, 0x84, 12, 0, 0xA4, 0, 0},
    };
    for (const Case& c : cases) {
        for (const NamedWriter& w : kWriters) {
            for (std::int16_t raster : {0, 1}) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << w.name << ", raster " << raster);
                pdev->rasterMode = raster;
                const Bytes rows = PatternRows(c.rowBytes, 3);
                const Bytes palette = PaletteOf(c.paletteEntries);
                const GrImage image = Image(c.width, 3, c.flags, rows, c.paletteEntries ? &palette : nullptr);
                BYTE* record = w.write(&pdev->stream, image);
                ASSERT_NE(record, nullptr);
                const Bytes written = Take();
                ASSERT_FALSE(written.empty());
                EXPECT_EQ(record[0], kGrRecordImage);
                const BYTE flags3 =
                    static_cast<BYTE>(c.flags3 | (raster && w.rasterBit ? kGrImageFlagRaster : 0));
                EXPECT_EQ(Hex(written),
                          Hex(ExpectedRecord(image, c.flags1, c.flags2, flags3, palette, rows)));
                Dirty();
            }
        }
    }
}

TEST_F(ImageRecordsTest, AOneBitImageWithAPaletteBeginsAt62AndEndsInTwoZeros) {
    const Bytes rows = PatternRows(8, 4);
    const Bytes palette = PaletteOf(2);
    for (const NamedWriter& w : kWriters) {
        SCOPED_TRACE(w.name);
        ASSERT_NE(w.write(&pdev->stream, Image(64, 4, 0, rows, &palette)), nullptr);
        const Bytes written = Take();
        ASSERT_EQ(written.size(), 64u + 8 * 4);
        EXPECT_EQ(Le32(written, 4), 64u + 8 * 4);
        EXPECT_TRUE(std::equal(rows.begin(), rows.end(), written.begin() + 62));
        EXPECT_EQ(written[94], 0);
        EXPECT_EQ(written[95], 0);
        Dirty();
    }
}

TEST_F(ImageRecordsTest, TwentyFourBitsBecomeGreyOnAMonochromeJobOnly) {
    // Three pixels a row of blue, green and red bytes.
    const Bytes rows = {10,  20,  30,  200, 100, 50, 0, 0, 255, 0xEE, 0xEE, 0xEE, // pad bytes
                        255, 255, 255, 1,   2,   3,  9, 9, 9,   0xEE, 0xEE, 0xEE};
    auto grey = [&](std::size_t at) {
        return static_cast<BYTE>((306 * rows[at + 2] + 601 * rows[at + 1] + 117 * rows[at]) >> 10);
    };
    const Bytes greyRows = {grey(0), grey(3), grey(6), 0, grey(12), grey(15), grey(18), 0};
    struct Case {
        const char* name;
        std::uint32_t color, machineType, printMethod, flags;
        Writer write;
        bool grey;
        BYTE flags1, flags2;
    };
    const Case cases[] = {
        {"monochrome", 1, 1, 0, 4, GrWriteImageRecord, true, 0x32, 0},
        {"monochrome machine", 2, 0, 0, 4, GrWriteImageRecord, true, 0x32, 0},
        {"colour", 2, 1, 0, 4, GrWriteImageRecord, false, 0x24, 0},
        {"blt marker", 1, 1, 0, 0x84, GrWriteImageRecord, false, 0xA4, 0},
        {"reduced", 1, 1, 0, 0x20004, GrWriteImageRecord, false, 0x24, 0x02},
        {"host colour matching", 1, 1, 0, 0x804, GrWriteImageRecord, false, 0x24, 0},
        {"print method 5", 1, 1, 5, 4, GrWriteImageRecord, false, 0x24, 0},
        {"by row", 1, 1, 0, 4, GrWriteImageRecordByRow, false, 0x24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pdev->color = c.color;
        pdev->machineColorType = c.machineType;
        pdev->printMethod = c.printMethod;
        const GrImage image = Image(3, 2, c.flags, rows);
        ASSERT_NE(c.write(&pdev->stream, image), nullptr);
        const BYTE flags3 = static_cast<BYTE>(c.flags >> 8);
        EXPECT_EQ(Hex(Take()),
                  Hex(ExpectedRecord(image, c.flags1, c.flags2, flags3, {}, c.grey ? greyRows : rows)));
        Dirty();
    }
}

TEST_F(ImageRecordsTest, GreyRowsOfEveryWidthEndWithTheirTailAndZeroPadding) {
    // Widths from 1 to past two of the widest vector steps: every length of a row's tail behind
    // the vector steps, and every number of pad bytes.
    pdev->color = 1;
    for (std::uint32_t width = 1; width <= 140; ++width) {
        SCOPED_TRACE(width);
        const std::uint32_t sourceRowBytes = (3 * width + 3) & ~3u;
        Bytes rows(std::size_t{2} * sourceRowBytes, 0xEE);
        for (std::uint32_t row = 0; row < 2; ++row) {
            for (std::uint32_t i = 0; i < 3 * width; ++i) {
                rows[row * sourceRowBytes + i] = static_cast<BYTE>((i + width) * 167 + row * 59);
            }
        }
        const std::uint32_t greyRowBytes = (width + 3) & ~3u;
        Bytes greyRows(std::size_t{2} * greyRowBytes, 0);
        for (std::uint32_t row = 0; row < 2; ++row) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const BYTE* pixel = &rows[row * sourceRowBytes + 3 * x];
                greyRows[row * greyRowBytes + x] =
                    static_cast<BYTE>((306 * pixel[2] + 601 * pixel[1] + 117 * pixel[0]) >> 10);
            }
        }
        const GrImage image = Image(width, 2, kGrImageFormat24Bit, rows);
        ASSERT_NE(GrWriteImageRecord(&pdev->stream, image), nullptr);
        EXPECT_EQ(Hex(Take()), Hex(ExpectedRecord(image, 0x32, 0, 0, {}, greyRows)));
        Dirty();
    }
}

TEST_F(ImageRecordsTest, EveryColourTurnsIntoItsWeightedGrey) {
    // Every 24-bit colour once, in rows long enough for the grey loop's widest steps.
    constexpr std::uint32_t kSide = 4096;
    Bytes rows(std::size_t{3} * kSide * kSide);
    for (std::uint32_t i = 0; i < kSide * kSide; ++i) {
        rows[3 * std::size_t{i}] = static_cast<BYTE>(i);
        rows[3 * std::size_t{i} + 1] = static_cast<BYTE>(i >> 8);
        rows[3 * std::size_t{i} + 2] = static_cast<BYTE>(i >> 16);
    }
    pdev->color = 1;
    CollectFrames();
    ASSERT_NE(GrWriteImageRecord(&pdev->stream, Image(kSide, kSide, kGrImageFormat24Bit, rows)), nullptr);
    Bytes data;
    Frames(&data);
    ASSERT_EQ(data.size(), kGrImageHeaderBytes + std::size_t{kSide} * kSide);
    std::size_t wrong = 0;
    for (std::uint32_t i = 0; i < kSide * kSide; ++i) {
        const std::uint32_t blue = i & 0xFF, green = (i >> 8) & 0xFF, red = i >> 16;
        const auto grey = static_cast<BYTE>((306 * red + 601 * green + 117 * blue) >> 10);
        if (data[kGrImageHeaderBytes + i] != grey && wrong++ == 0) {
            ADD_FAILURE() << "colour " << std::hex << i << ": grey " << int{data[kGrImageHeaderBytes + i]}
                          << ", expected " << int{grey};
        }
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(ImageRecordsTest, RowsGoInPiecesOfAtMostOneMegabyte) {
    // 1000 bytes a row: a header and pieces of 1048 rows; a row of 2 MB: a piece a row.
    struct Case {
        std::uint32_t width, rows;
        std::vector<std::size_t> frames;
    };
    const Case cases[] = {
        {1000, 5000, {56, 1048000, 1048000, 1048000, 1048000, 808000}},
        {0x200000, 3, {56, 0x200000, 0x200000, 0x200000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        collected.clear();
        CollectFrames();
        const Bytes rows = PatternRows(c.width, c.rows);
        const GrImage image = Image(c.width, c.rows, 2, rows);
        ASSERT_NE(GrWriteImageRecord(&pdev->stream, image), nullptr);
        Bytes data;
        EXPECT_EQ(Frames(&data), c.frames);
        EXPECT_TRUE(data == ExpectedRecord(image, 0x22, 0, 0, {}, rows));
        taken = 0;
    }
}

TEST_F(ImageRecordsTest, PrintingThroughTheHostWritesTheRecordInOneBlock) {
    const Bytes rows = PatternRows(3000, 100);
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        pdev->color = 1; // monochrome, yet no grey
        pdev->printMethod = mode == 0 ? 5 : 0;
        pdev->printMethod7 = mode == 1;
        pdev->apiUse = mode == 2;
        pdev->preview = mode == 3;
        const GrImage image = Image(1000, 100, 4, rows);
        BYTE* record = GrWriteImageRecord(&pdev->stream, image);
        ASSERT_NE(record, nullptr);
        // The record lies in the current block, header and rows together.
        GrStreamBlock* block = pdev->stream.current;
        EXPECT_GE(record, block->Data());
        EXPECT_EQ(block->position - record, 56 + 300000);
        EXPECT_TRUE(Take() == ExpectedRecord(image, 0x24, 0, 0, {}, rows));
    }
}

TEST_F(ImageRecordsTest, ABottomUpSourceIsWrittenTopRowFirst) {
    const Bytes memory = PatternRows(8, 3); // the bottom row first in memory
    Bytes topFirst;
    for (int r = 2; r >= 0; --r) {
        topFirst.insert(topFirst.end(), memory.begin() + 8 * r, memory.begin() + 8 * r + 8);
    }
    const Bytes palette = PaletteOf(2);
    for (const NamedWriter& w : kWriters) {
        SCOPED_TRACE(w.name);
        GrImage image = Image(40, 3, 0, memory, &palette);
        image.pixels = memory.data() + 16;
        image.bottomUp = true;
        ASSERT_NE(w.write(&pdev->stream, image), nullptr);
        EXPECT_EQ(Hex(Take()), Hex(ExpectedRecord(image, 0x00, 0, 0, palette, topFirst)));
    }
}

TEST_F(ImageRecordsTest, AnUnfinishedRecordIsTakenBackWhole) {
    const Bytes rows = PatternRows(1000, 3000);
    const GrImage image = Image(1000, 3000, 2, rows);
    const Bytes small = PatternRows(4000, 10);
    struct Case {
        const char* name;
        Writer write;
        const GrImage image;
        DWORD failingAllocation;
    };
    const Case cases[] = {
        // The second piece's block, after the first took a block of its own.
        {"main", GrWriteImageRecord, image, 2},
        // The third row's block: two rows fit behind the header in the first block.
        {"by row", GrWriteImageRecordByRow, Image(4000, 10, 2, small), 1},
        {"whole", GrWriteImageRecordWhole, Image(4000, 10, 2, small), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty stream, so that no flush comes between the record's reservations, and no kept
        // block, so that the failing allocation is the record's.
        ASSERT_TRUE(GrStreamFlush(&pdev->stream));
        ForgetKeptBlocks();
        taken = 0;
        GrynFailGlobalAllocAt(c.failingAllocation);
        EXPECT_EQ(c.write(&pdev->stream, c.image), nullptr);
        GrynFailGlobalAllocAt(0);
        EXPECT_TRUE(Take().empty());
        EXPECT_EQ(pdev->stream.current, &pdev->stream.firstBlock);
        EXPECT_EQ(pdev->stateFlags & kPdevJobFailed, 0u);
        // The stream goes on from where the record began.
        const GrImage next = Image(1, 1, 2, small);
        ASSERT_NE(GrWriteImageRecordByRow(&pdev->stream, next), nullptr);
        EXPECT_EQ(Hex(Take()),
                  Hex(ExpectedRecord(next, 0x22, 0, 0, {}, Bytes(small.begin(), small.begin() + 4))));
    }
    // Nothing is reserved for an image without pixels in a row.
    for (const NamedWriter& w : kWriters) {
        EXPECT_EQ(w.write(&pdev->stream, Image(0, 10, 2, small)), nullptr);
        EXPECT_EQ(w.write(&pdev->stream, GrImage{}), nullptr) << w.name;
        EXPECT_EQ(w.write(nullptr, Image(1, 1, 2, small)), nullptr);
    }
    EXPECT_TRUE(Take().empty());
}

TEST_F(ImageRecordsTest, TakingBackARecordFreesTheBlocksBehindIt) {
    ASSERT_TRUE(GrStreamFlush(&pdev->stream));
    taken = 0;
    BYTE* kept = GrStreamReserve(&pdev->stream, 8);
    ASSERT_NE(kept, nullptr);
    std::memset(kept, 0x11, 8);
    BYTE* record = GrStreamReserve(&pdev->stream, 16);
    ASSERT_NE(GrStreamReserve(&pdev->stream, 50000), nullptr); // a block of its own
    ASSERT_NE(pdev->stream.current, &pdev->stream.firstBlock);
    EXPECT_FALSE(GrStreamTakeBack(&pdev->stream, kept + 4096)); // not a reserved byte
    EXPECT_TRUE(GrStreamTakeBack(&pdev->stream, record));
    EXPECT_EQ(pdev->stream.current, &pdev->stream.firstBlock);
    EXPECT_EQ(pdev->stream.firstBlock.next, nullptr);
    EXPECT_EQ(Hex(Take()), "11 11 11 11 11 11 11 11");
}

TEST_F(ImageRecordsTest, ARecordThatAFlushSplitFailsTheJob) {
    // The fourth piece's block is refused after the flush that the third piece's size forced (the
    // third piece is written into the first piece's emptied block): the header has left the
    // stream, so the record can only fail the job.
    const Bytes rows = PatternRows(1000, 4000);
    ASSERT_TRUE(GrStreamFlush(&pdev->stream));
    GrynFailGlobalAllocAt(3);
    EXPECT_EQ(GrWriteImageRecord(&pdev->stream, Image(1000, 4000, 2, rows)), nullptr);
    EXPECT_NE(pdev->stateFlags & kPdevJobFailed, 0u);
}

} // namespace
} // namespace gryn::test
