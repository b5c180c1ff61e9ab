// The output stream: reservations in the chained buffer, the flush forced above 1 MB, frames in
// pieces of at most 4096 bytes, the job-failed flag of a refused or short write, passthrough's
// dropped first page, template frames and the page records.
#include "gr64/stream/output_stream.h"
#include "gr64/device/render_pdev.h"

#include "platform/winbase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace gryn::render;

namespace {

// What the output library received: every call's size and all bytes in order. Call failAt (1-based)
// is refused (refuse) or written one byte short.
struct Sink {
    std::vector<DWORD> calls;
    std::string bytes;
    std::size_t failAt = 0;
    bool refuse = true;
};

BOOL SinkWrite(void* job, const void* bytes, DWORD count, DWORD* written) {
    auto* sink = static_cast<Sink*>(job);
    sink->calls.push_back(count);
    if (sink->calls.size() == sink->failAt) {
        *written = sink->refuse ? 0 : count - 1;
        return sink->refuse ? FALSE : TRUE;
    }
    sink->bytes.append(static_cast<const char*>(bytes), count);
    *written = count;
    return TRUE;
}

struct Frame {
    int type;
    std::string payload;
};

// The frames of a byte stream; a cut frame fails the test.
std::vector<Frame> Frames(const std::string& bytes) {
    std::vector<Frame> frames;
    std::size_t at = 0;
    while (at < bytes.size()) {
        EXPECT_LE(at + 8, bytes.size());
        if (at + 8 > bytes.size()) {
            break;
        }
        std::uint32_t length = 0;
        std::memcpy(&length, bytes.data() + at + 4, 4);
        EXPECT_EQ(bytes.substr(at + 1, 3), std::string(3, '\0'));
        EXPECT_LE(at + 8 + length, bytes.size());
        frames.push_back({static_cast<unsigned char>(bytes[at]), bytes.substr(at + 8, length)});
        at += 8 + length;
    }
    return frames;
}

std::vector<std::uint32_t> Lengths(const std::vector<Frame>& frames) {
    std::vector<std::uint32_t> lengths;
    for (const Frame& frame : frames) {
        EXPECT_EQ(frame.type, kGrFrameRecords);
        lengths.push_back(static_cast<std::uint32_t>(frame.payload.size()));
    }
    return lengths;
}

class OutputStreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pdev = std::make_unique<RenderPdev>();
        std::memset(pdev.get(), 0, sizeof(RenderPdev));
        pdev->pool = GrCreatePool();
        ASSERT_NE(pdev->pool, nullptr);
        pdev->pageCount = 1;
        stream().owner = pdev.get();
        stream().library = reinterpret_cast<HMODULE>(&sink); // any non-null module
        stream().job = &sink;
        stream().write = SinkWrite;
        GrStreamReset(&stream());
    }
    void TearDown() override { GrDestroyPool(pdev->pool); }

    OutputStream& stream() { return pdev->stream; }
    // Reserves size bytes filled with the byte.
    BYTE* Reserve(std::size_t size, BYTE fill = 0xAB) {
        BYTE* at = GrStreamReserve(&stream(), size);
        if (at) {
            std::memset(at, fill, size);
        }
        return at;
    }

    std::unique_ptr<RenderPdev> pdev;
    Sink sink;
};

TEST_F(OutputStreamTest, PageWithoutDrawingIsOneFrameOfTheTwoPageRecords) {
    // Nothing reserved: the flush writes nothing and keeps the stream as it is.
    EXPECT_EQ(GrStreamFlush(&stream()), 1);
    EXPECT_TRUE(sink.calls.empty());

    ASSERT_NE(GrPageStartRecord(&stream(), 4760, 6814, 600, 1200), nullptr);
    ASSERT_NE(GrPageEndRecord(&stream()), nullptr);
    EXPECT_EQ(GrStreamFlush(&stream()), 1);
    const std::string expected("\xF5\0\0\0\x14\0\0\0"
                               "\x60\0\0\0\x98\x12\0\0\x9E\x1A\0\0\x58\x02\xB0\x04"
                               "\x61\0\0\0",
                               28);
    EXPECT_EQ(sink.bytes, expected);
    // The stream is empty again.
    EXPECT_EQ(stream().reserved, 0u);
    EXPECT_EQ(stream().head, &stream().firstBlock);
    EXPECT_EQ(stream().current, &stream().firstBlock);
    EXPECT_EQ(stream().firstBlock.position, stream().firstData);
}

TEST_F(OutputStreamTest, ARecordThatReachesTheBlockEndGoesIntoANewBlock) {
    // (sizes reserved in order) -> the record frames of the flush.
    struct Case {
        std::vector<std::size_t> sizes;
        std::vector<std::uint32_t> frames;
    };
    const Case cases[] = {
        // One byte short of the end still fits.
        {{10000, 236, 4}, {10236, 4}},
        // Exactly the rest of the block starts a new block.
        {{10000, 240}, {10000, 240}},
        // A first record too large for the stream's own block: an empty frame before it; its
        // block is sized in whole units and may be filled to the last byte.
        {{20480, 8}, {0, 20480, 8}},
        {{10241, 20479}, {0, 10241, 20479}},
    };
    for (const Case& c : cases) {
        sink = {};
        for (std::size_t size : c.sizes) {
            ASSERT_NE(Reserve(size), nullptr) << size;
        }
        ASSERT_EQ(GrStreamFlush(&stream()), 1);
        EXPECT_EQ(Lengths(Frames(sink.bytes)), c.frames) << c.sizes.size() << " sizes from " << c.sizes[0];
    }
}

TEST_F(OutputStreamTest, BlocksEmptiedByAFlushAreUsedAgain) {
    // A page's worth of standard blocks, then a flush: the next page's records go into the same
    // blocks without taking memory from the pool (an allocation would fail here).
    std::vector<BYTE*> first;
    for (int i = 0; i < 5; ++i) {
        first.push_back(Reserve(10000));
        ASSERT_NE(first.back(), nullptr);
    }
    ASSERT_EQ(GrStreamFlush(&stream()), 1);
    GrynFailGlobalAllocAt(1);
    std::vector<BYTE*> second;
    for (int i = 0; i < 5; ++i) {
        second.push_back(Reserve(10000, 0xCD));
        ASSERT_NE(second.back(), nullptr) << i;
    }
    // A record larger than a standard block still takes a block of its own size.
    EXPECT_EQ(Reserve(3 * kGrStreamBlockBytes), nullptr);
    GrynFailGlobalAllocAt(0);
    std::sort(first.begin() + 1, first.end());
    std::sort(second.begin() + 1, second.end());
    EXPECT_EQ(std::vector<BYTE*>(first.begin() + 1, first.end()),
              std::vector<BYTE*>(second.begin() + 1, second.end()));
    // What the second page wrote is its own, whole.
    sink = {};
    ASSERT_EQ(GrStreamFlush(&stream()), 1);
    const std::vector<Frame> frames = Frames(sink.bytes);
    ASSERT_EQ(frames.size(), 5u);
    for (const Frame& frame : frames) {
        EXPECT_EQ(frame.payload, std::string(10000, '\xCD'));
    }
}

TEST_F(OutputStreamTest, LargeBlocksEmptiedByAFlushServeTheNextLargeRecords) {
    // A page with two records of blocks of their own (61440 and 30720 bytes of room).
    BYTE* larger = Reserve(61440);
    BYTE* smaller = Reserve(30000);
    ASSERT_NE(larger, nullptr);
    ASSERT_NE(smaller, nullptr);
    ASSERT_EQ(GrStreamFlush(&stream()), 1);
    // The next page's large records take the smallest kept block that holds them, without memory
    // from the pool; a record none holds still needs a block of its own.
    GrynFailGlobalAllocAt(1);
    EXPECT_EQ(Reserve(20000, 0x31), smaller);
    EXPECT_EQ(Reserve(70000), nullptr);
    GrynFailGlobalAllocAt(0);
    // The reused block ends where a fresh block of 20480 bytes would, so the records after it
    // fall into blocks as they would after a fresh one.
    ASSERT_NE(Reserve(480, 0x32), nullptr);
    EXPECT_EQ(Reserve(40000, 0x33), larger);
    sink = {};
    ASSERT_EQ(GrStreamFlush(&stream()), 1);
    const std::vector<Frame> frames = Frames(sink.bytes);
    ASSERT_EQ(Lengths(frames), (std::vector<std::uint32_t>{0, 20000, 480, 40000}));
    EXPECT_EQ(frames[1].payload, std::string(20000, '\x31'));
    EXPECT_EQ(frames[2].payload, std::string(480, '\x32'));
    EXPECT_EQ(frames[3].payload, std::string(40000, '\x33'));
}

TEST_F(OutputStreamTest, FlushIsForcedOnlyAboveOneMegabyte) {
    // 1048576 bytes reserved: the next record that needs a block does not flush.
    ASSERT_NE(Reserve(1048576), nullptr);
    ASSERT_NE(Reserve(1054720 - 1048576), nullptr); // the rest of the record's block
    EXPECT_TRUE(sink.calls.empty());
    ASSERT_EQ(GrStreamFlush(&stream()), 1);
    EXPECT_EQ(Lengths(Frames(sink.bytes)), (std::vector<std::uint32_t>{0, 1048576, 6144}));

    // 1048577 bytes: it flushes first, and the record goes into a new block behind the emptied
    // first block, so the next flush writes an empty frame before it.
    sink = {};
    ASSERT_NE(Reserve(1048577, 0x11), nullptr);
    BYTE* forcing = Reserve(1054720 - 1048577, 0x22);
    ASSERT_NE(forcing, nullptr);
    EXPECT_EQ(Lengths(Frames(sink.bytes)), (std::vector<std::uint32_t>{0, 1048577}));
    EXPECT_EQ(stream().reserved, 6143u);
    EXPECT_EQ(stream().head, &stream().firstBlock);
    EXPECT_EQ(stream().firstBlock.next, stream().current);
    sink = {};
    ASSERT_EQ(GrStreamFlush(&stream()), 1);
    const std::vector<Frame> frames = Frames(sink.bytes);
    ASSERT_EQ(Lengths(frames), (std::vector<std::uint32_t>{0, 6143}));
    EXPECT_EQ(frames[1].payload, std::string(6143, '\x22'));
}

TEST_F(OutputStreamTest, AFailedForcedFlushFailsTheReservationAndTheJob) {
    ASSERT_NE(Reserve(1048577), nullptr);
    sink.failAt = 3; // the header of the second frame
    EXPECT_EQ(GrStreamReserve(&stream(), 6143), nullptr);
    EXPECT_TRUE(pdev->stateFlags & kPdevJobFailed);
    // The records are gone; the stream takes new ones, and the flag stays after writes succeed.
    EXPECT_EQ(stream().reserved, 0u);
    sink.failAt = 0;
    ASSERT_NE(Reserve(8), nullptr);
    EXPECT_EQ(GrStreamFlush(&stream()), 1);
    EXPECT_TRUE(pdev->stateFlags & kPdevJobFailed);

    // A reservation beyond the largest record is refused without touching the stream.
    EXPECT_EQ(GrStreamReserve(&stream(), kGrMaxReservation + 1), nullptr);
    EXPECT_EQ(GrStreamReserve(&stream(), 0), nullptr);
    EXPECT_EQ(stream().reserved, 0u);
}

TEST_F(OutputStreamTest, WritesGoInPiecesOfAtMost4096Bytes) {
    const std::string payload(10000, 'x');
    ASSERT_EQ(GrStreamWriteFrameHeader(&stream(), kGrFrameJobText, 10000), 1);
    ASSERT_EQ(GrStreamWrite(&stream(), payload.data(), payload.size()), 1);
    EXPECT_EQ(sink.calls, (std::vector<DWORD>{8, 4096, 4096, 1808}));
    const std::vector<Frame> frames = Frames(sink.bytes);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].type, kGrFrameJobText);
    EXPECT_EQ(frames[0].payload, payload);
}

TEST_F(OutputStreamTest, RefusedOrShortWriteFailsTheJobAtOnce) {
    for (const bool refuse : {true, false}) {
        sink = {};
        sink.failAt = 2;
        sink.refuse = refuse;
        pdev->stateFlags = 0;
        const std::string payload(10000, 'y');
        EXPECT_EQ(GrStreamWrite(&stream(), payload.data(), payload.size()), 0) << refuse;
        EXPECT_EQ(sink.calls.size(), 2u) << "no piece after the failed one";
        EXPECT_EQ(pdev->stateFlags, kPdevJobFailed);
    }
}

TEST_F(OutputStreamTest, WithoutAWriteFunctionEveryWriteSucceedsUnsent) {
    for (const bool noLibrary : {true, false}) {
        if (noLibrary) {
            stream().library = nullptr;
        } else {
            stream().write = nullptr;
        }
        ASSERT_NE(GrPageEndRecord(&stream()), nullptr);
        EXPECT_EQ(GrStreamFlush(&stream()), 1);
        EXPECT_EQ(GrStreamWrite(&stream(), "abc", 3), 1);
        EXPECT_TRUE(sink.calls.empty());
        EXPECT_EQ(pdev->stateFlags, 0u);
    }
}

TEST_F(OutputStreamTest, PassthroughDropsOnlyTheFirstPagesRecords) {
    pdev->passthrough = 1;
    ASSERT_NE(Reserve(20000), nullptr);
    EXPECT_EQ(GrStreamFlush(&stream()), 1);
    EXPECT_TRUE(sink.calls.empty());
    EXPECT_EQ(stream().reserved, 0u);
    EXPECT_EQ(stream().firstBlock.next, nullptr);

    pdev->pageCount = 2;
    ASSERT_NE(GrPageEndRecord(&stream()), nullptr);
    EXPECT_EQ(GrStreamFlush(&stream()), 1);
    EXPECT_EQ(Lengths(Frames(sink.bytes)), (std::vector<std::uint32_t>{4}));
}

TEST_F(OutputStreamTest, TrimGivesBackTheTailUpToAFourByteBoundary) {
    BYTE* record = Reserve(64);
    ASSERT_NE(record, nullptr);
    GrStreamTrim(&stream(), record + 5);
    EXPECT_EQ(stream().current->position, record + 8);
    EXPECT_EQ(stream().reserved, 64u);
    // An end outside the block's used bytes is ignored.
    GrStreamTrim(&stream(), record + 100);
    GrStreamTrim(&stream(), record - 1);
    EXPECT_EQ(stream().current->position, record + 8);
    BYTE* next = Reserve(4);
    EXPECT_EQ(next, record + 8);
}

// A template expansion of the tests: "JOB" plus its pass flags; fails the pass failPass (0 or 1;
// 2 none).
int g_failPass = 2;
int Expand(SettingsContext*, int write, BYTE* buffer, std::uint32_t capacity) {
    if (write == g_failPass) {
        return -1;
    }
    if (write) {
        if (capacity < 5) {
            return -1;
        }
        std::memcpy(buffer, "@JOB\n", 5);
    }
    return 5;
}

TEST_F(OutputStreamTest, TemplateBlockIsOneFrameOrNothing) {
    g_failPass = 2;
    ASSERT_EQ(GrTemplateBlock(&stream(), nullptr, kGrFramePageStart, Expand), 1);
    EXPECT_EQ(sink.bytes, std::string("\xF4\0\0\0\x05\0\0\0@JOB\n", 13));
    for (const int pass : {0, 1}) {
        sink = {};
        g_failPass = pass;
        EXPECT_EQ(GrTemplateBlock(&stream(), nullptr, kGrFrameJobText, Expand), 0) << pass;
        EXPECT_TRUE(sink.calls.empty()) << pass;
    }
    g_failPass = 2;
    sink = {};
    sink.failAt = 1;
    EXPECT_EQ(GrTemplateBlock(&stream(), nullptr, kGrFramePageEnd, Expand), 0);
    EXPECT_TRUE(pdev->stateFlags & kPdevJobFailed);
}

} // namespace
