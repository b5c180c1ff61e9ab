// The graphics-state records of the display list: the bytes of each record, each written once
// per change and again after a page start, brush and colour faults, failed reservations that leave
// the cache as it was, the clip step (rectangles, several rectangles, paths) and span lists.
#include "gr64/drawing/graphics_state.h"
#include "gr64/drawing/page_drawing.h"
#include "gr64/device/render_pdev.h"
#include "render_records_fixture.h"

#include "gdi/host.h"
#include "platform/winbase.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace gryn::render;

namespace gryn::test {
namespace {

using gdi::Fix;

// The graphics-state tests' device state.
class GraphicsStateTest : public RenderRecordsTest {};

// Value initialisation leaves the third colour, its presence flag, the host-managed flag and rop2
// at zero, so a test that needs one of them sets it afterwards. The defaults describe a plain
// fill, for which the colour record carries the first colour alone.
ColorState Colors(std::uint32_t first, std::uint16_t background = kGrBackgroundTransparent,
                  std::uint32_t second = 0xFFFFFF, std::uint16_t kind = kGrDrawFill) {
    ColorState state{};
    state.backgroundMode = background;
    state.firstColor = first;
    state.secondColor = second;
    state.kind = kind;
    return state;
}

// A realized brush with its pattern bytes behind it.
struct Brush {
    explicit Brush(std::uint16_t kind, std::uint16_t size = 0, std::uint16_t bitsPerPixel = 1,
                   std::size_t patternBytes = 0)
        : block(sizeof(GrRealizedBrush) + patternBytes) {
        // The vector zeroes the whole block first, so header fields not set here, such as
        // hostManaged, start at 0.
        auto* brush = get();
        brush->kind = kind;
        brush->patternSize = size;
        brush->bitsPerPixel = bitsPerPixel;
        brush->patternBytes = static_cast<std::uint32_t>(patternBytes);
        // Pattern byte i holds i + 1 cut to eight bits, so a shifted or short copy shows up in the
        // record. With 700 bytes the last one is 700 & 0xFF, which is 0xBC.
        for (std::size_t i = 0; i < patternBytes; ++i) {
            block[sizeof(GrRealizedBrush) + i] = static_cast<BYTE>(i + 1);
        }
    }
    // The pointer leads into the vector's own storage, so it holds only while this Brush is alive
    // and its block is not resized.
    GrRealizedBrush* get() { return reinterpret_cast<GrRealizedBrush*>(block.data()); }
    std::vector<BYTE> block;
};

// Records are padded with zeros to a multiple of four bytes. In a colour record the second byte is
// the total length: one colour needs 4 + 3 = 7 bytes and gives 08, two need 10 and give 0C, three
// need 13 and give 10. Colours go out low byte first, so 0x112233 becomes 33 22 11.
TEST_F(GraphicsStateTest, EachStateRecordHasItsLayout) {
    struct Case {
        const char* name;
        std::function<int(RenderPdev*)> call;
        std::string bytes;
    };
    ColorState opaque = Colors(0x112233, kGrBackgroundOpaque, 0xAABBCC);
    // The flag byte grows with the state: 0x01 for a single colour, 0x08 more when the background
    // is opaque, 0x10 more for the third colour, and 0xC0 for text and host-managed together,
    // which adds up to 0xD9.
    ColorState all = Colors(0x112233, kGrBackgroundOpaque, 0xAABBCC, kGrDrawText);
    all.hasThirdColor = 1;
    all.thirdColor = 0x445566;
    all.hostManaged = 1;
    Brush solid(kGrBrushSolid);
    solid.get()->hostManaged = 1;
    // The mono record is a six-byte head, with edge 0x10 and data length 0x0020, then the 32
    // pattern bytes. That makes 38, so two zero bytes follow to reach 40.
    Brush mono(kGrBrushMono, 16, 1, 32);
    const std::string monoBits =
        "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C "
        "1D 1E 1F 20";
    // The call still succeeds for this brush: the record keeps the pattern kind 0x80 but has edge
    // 0 and length 0, and none of the 50 bytes are copied.
    Brush odd(kGrBrushMono, 20, 1, 50); // an edge the device does not take: no pattern data
    const std::vector<Case> cases = {
        {"rop", [](RenderPdev* p) { return GrSetRop(p, 0x66); }, "31 66 00 00"},
        {"rop pattern copy", [](RenderPdev* p) { return GrSetRop(p, 0xF0); }, "31 CC 00 00"},
        {"background", [](RenderPdev* p) { return GrSetBackground(p, 2); }, "32 02 00 00"},
        {"colour",
         [](RenderPdev* p) {
             ColorState s = Colors(0x112233);
             return GrSetColor(p, &s);
         },
         "30 08 01 00 33 22 11 00"},
        {"colour opaque", [&](RenderPdev* p) { return GrSetColor(p, &opaque); },
         "30 0C 09 00 33 22 11 CC BB AA 00 00"},
        {"colour three, text, host", [&](RenderPdev* p) { return GrSetColor(p, &all); },
         "30 10 D9 00 33 22 11 CC BB AA 66 55 44 00 00 00"},
        {"solid brush", [&](RenderPdev* p) { return GrSetBrush(p, solid.get()); }, "40 40 00 01 00 00 00 00"},
        {"mono brush", [&](RenderPdev* p) { return GrSetBrush(p, mono.get()); },
         "40 80 10 01 20 00 " + monoBits + " 00 00"},
        {"mono brush of another size", [&](RenderPdev* p) { return GrSetBrush(p, odd.get()); },
         "40 80 00 01 00 00 00 00"},
        {"clip rectangle",
         [](RenderPdev* p) {
             // The bottom edge works out to 400, written as 90 01 00 00, and the right edge 300 as
             // 2C 01 00 00. The length field 0x18 covers the eight-byte head and four 32-bit
             // edges.
             CLIPOBJ* clip = gdi::CreateRectClip({RECTL{1, 2, 300, -4 + 404}});
             const int r = GrSetClip(p, clip);
             gdi::DeleteClip(clip);
             return r;
         },
         "10 00 05 00 18 00 00 00 01 00 00 00 02 00 00 00 2C 01 00 00 90 01 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page start makes the cache forget earlier values, so a case writes its record
        // whatever the cases before it have set.
        NewPage();
        EXPECT_EQ(c.call(pdev.get()), 1);
        EXPECT_EQ(Hex(Take()), c.bytes);
    }
}

TEST_F(GraphicsStateTest, AColourPatternOf24BitsCarriesItsBytesWithinItsOwnSize) {
    // A 16 x 16 pattern of 24 bits has 768 bytes; a brush that holds fewer is read within them
    // and the rest written as zeros.
    Brush color(kGrBrushColor, 16, 24, 700);
    // The head announces the full 768 bytes (00 03) although the brush holds 700. Six head bytes
    // and 768 data bytes make 774, padded to 776.
    ASSERT_EQ(GrSetBrush(pdev.get(), color.get()), 1);
    const Bytes record = Take();
    ASSERT_EQ(record.size(), 776u);
    EXPECT_EQ(Hex(Bytes(record.begin(), record.begin() + 8)), "40 81 10 01 00 03 01 02");
    EXPECT_EQ(record[6 + 699], static_cast<BYTE>(700));
    // The 70 zeros are the 68 pattern bytes the brush lacks and the two bytes of padding.
    EXPECT_EQ(Bytes(record.begin() + 6 + 700, record.end()), Bytes(70, 0));
}

TEST_F(GraphicsStateTest, StateRecordsAreWrittenOncePerChangeAndAgainOnANewPage) {
    Brush solid(kGrBrushSolid);
    Brush pattern(kGrBrushMono, 16, 1, 32);
    ColorState fill = Colors(0x0000FF);
    // The setters run in a fixed order, so the opcodes come out as brush 0x40, background 0x32,
    // rop 0x31 and colour 0x30, with a gap where the cache suppressed a record. All four calls
    // must return 1 even when nothing is written.
    const auto draw = [&](GrRealizedBrush* brush, ULONG rop, ColorState* state) {
        EXPECT_EQ(GrSetBrush(pdev.get(), brush), 1);
        EXPECT_EQ(GrSetBackground(pdev.get(), state->backgroundMode), 1);
        EXPECT_EQ(GrSetRop(pdev.get(), rop), 1);
        EXPECT_EQ(GrSetColor(pdev.get(), state), 1);
        return Opcodes(Take());
    };
    EXPECT_EQ(draw(solid.get(), 0xF0, &fill), (std::vector<int>{0x40, 0x32, 0x31, 0x30}));
    // The same solid brush, mix and colour: nothing.
    EXPECT_EQ(draw(solid.get(), 0xF0, &fill), (std::vector<int>{}));
    // 0xCC after 0xF0 writes the same byte again: the cache keeps the value passed in.
    EXPECT_EQ(draw(solid.get(), 0xCC, &fill), (std::vector<int>{0x31}));
    // Only the host-managed flag: nothing; the drawing kind: a colour record with the text flag.
    fill.hostManaged = 1;
    EXPECT_EQ(draw(solid.get(), 0xCC, &fill), (std::vector<int>{}));
    ColorState text = fill;
    text.kind = kGrDrawText;
    // Setting the text state directly also puts it in the cache, which is why the draws below,
    // using the same state, show no 0x30. The flags 0xC1 include the host-managed bit that was set
    // on fill without causing a record of its own.
    ASSERT_EQ(GrSetColor(pdev.get(), &text), 1);
    EXPECT_EQ(Hex(Take()), "30 08 C1 00 FF 00 00 00");
    // A pattern brush goes out on every call; the solid brush after it once, with no pattern.
    EXPECT_EQ(draw(pattern.get(), 0xCC, &text), (std::vector<int>{0x40}));
    EXPECT_EQ(draw(pattern.get(), 0xCC, &text), (std::vector<int>{0x40}));
    // The pattern brush has replaced the solid one in the cache, so the solid brush must be sent
    // again even though its own contents have not changed.
    ASSERT_EQ(GrSetBrush(pdev.get(), solid.get()), 1);
    EXPECT_EQ(Hex(Take()), "40 00 00 01 00 00 00 00");
    EXPECT_EQ(draw(solid.get(), 0xCC, &text), (std::vector<int>{}));
    // A third colour counts only when present.
    text.thirdColor = 0x123456;
    EXPECT_EQ(draw(solid.get(), 0xCC, &text), (std::vector<int>{}));
    text.hasThirdColor = 1;
    EXPECT_EQ(draw(solid.get(), 0xCC, &text), (std::vector<int>{0x30}));
    // A new page writes each again.
    NewPage();
    EXPECT_EQ(draw(solid.get(), 0xCC, &text), (std::vector<int>{0x40, 0x32, 0x31, 0x30}));
}

TEST_F(GraphicsStateTest, BadBrushesAndStatesFailWithoutARecord) {
    Brush unknownKind(1);
    // Edge 16 and 256 bytes are consistent for eight bits per pixel, so the depth is the only
    // thing left to reject.
    Brush eightBits(kGrBrushColor, 16, 8, 256);
    EXPECT_EQ(GrSetBrush(pdev.get(), nullptr), 0);
    EXPECT_EQ(GrSetBrush(pdev.get(), unknownKind.get()), 0);
    EXPECT_EQ(GrSetBrush(pdev.get(), eightBits.get()), 0);
    EXPECT_EQ(GrSetColor(pdev.get(), nullptr), 0);
    EXPECT_TRUE(Take().empty());
}

TEST_F(GraphicsStateTest, AFailedReservationLeavesTheCacheSoTheNextCallWritesAgain) {
    Brush solid(kGrBrushSolid);
    ColorState fill = Colors(0x102030);
    LineState line{};
    line.width = 1;
    line.dashScale = 1;
    line.dashMask = 0xFFFFFFFF;
    const std::vector<std::function<int()>> calls = {
        [&] { return GrSetRop(pdev.get(), 0xCC); },          [&] { return GrSetBackground(pdev.get(), 1); },
        [&] { return GrSetBrush(pdev.get(), solid.get()); }, [&] { return GrSetColor(pdev.get(), &fill); },
        [&] { return GrSetLineAttrs(pdev.get(), &line); },
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        NewPage();
        // The fault makes the setter return 0 with no bytes in the stream. It is disarmed before
        // the retry, which passes the same value: had the cache been updated before the
        // reservation, the retry would find no change and write nothing, and the device would keep
        // the old state.
        FailNextReservation();
        EXPECT_EQ(calls[i](), 0);
        GrynFailGlobalAllocAt(0);
        EXPECT_TRUE(Take().empty());
        EXPECT_EQ(calls[i](), 1);
        EXPECT_FALSE(Take().empty());
    }
}

TEST(GraphicsStateHelpersTest, MixSplitAndColourExchange) {
    struct Case {
        MIX mix;
        int withThird;
        std::uint16_t rop2, background, third;
    };
    // The low byte of the mix is the rop2, so 0x0B0D gives 13. The next byte chooses the
    // background mode: 0x0B gives 1 and 0x0D gives 2. The last case passes 2 for the third-colour
    // argument and still expects 0, so only the value 1 sets the flag.
    for (const Case& c : {Case{0x0B0D, 0, 13, 1, 0}, Case{0x0D0D, 1, 13, 2, 1}, Case{0x0B07, 2, 7, 1, 0}}) {
        ColorState state{};
        EXPECT_EQ(GrSplitMix(nullptr, c.mix, &state, c.withThird), 1);
        EXPECT_EQ(state.rop2, c.rop2);
        EXPECT_EQ(state.backgroundMode, c.background);
        EXPECT_EQ(state.hasThirdColor, c.third);
    }
    // The top byte 0xAA is dropped, not carried over, so the result is a bare 24-bit colour.
    EXPECT_EQ(GrSwapRedBlue(0xAA112233), 0x332211u);
    ColorState state = Colors(0x010203, 1, 0x040506);
    GrSwapColorState(&state);
    EXPECT_EQ(state.firstColor, 0x030201u);
    EXPECT_EQ(state.secondColor, 0x060504u);
    EXPECT_EQ(state.thirdColor, 0u);
}

TEST_F(GraphicsStateTest, TheDrawBrushOfASolidBrushIsTheDeviceStatesSlot) {
    BRUSHOBJ* solid = gdi::CreateSolidBrush(0x123456, BR_HOST_ICM);
    ASSERT_NE(solid, nullptr);
    const POINTL origin{300, 7};
    // For a solid brush the result points at a member of the device state, so the caller must not
    // free it. The origin (300, 7) is passed to show that it is ignored here: originX stays 0.
    // BR_HOST_ICM on the engine's brush becomes hostManaged.
    GrRealizedBrush* brush = GrGetDrawBrush(pdev.get(), nullptr, solid, &origin);
    ASSERT_EQ(brush, &pdev->solidBrush);
    EXPECT_EQ(brush->kind, kGrBrushSolid);
    EXPECT_EQ(brush->firstColor, 0x123456u);
    EXPECT_EQ(brush->secondColor, 0xFFFFFFu);
    EXPECT_EQ(brush->originX, 0);
    EXPECT_EQ(brush->hostManaged, 1u);
    EXPECT_EQ(GrGetDrawBrush(pdev.get(), nullptr, nullptr, &origin), nullptr);
    gdi::DeleteBrush(solid);
}

// ---- Clip ----

class ClipTest : public GraphicsStateTest {
  protected:
    // Clips go before the paths they were made from, and both before the base fixture takes down
    // the device state.
    void TearDown() override {
        for (CLIPOBJ* clip : clips) {
            gdi::DeleteClip(clip);
        }
        for (PATHOBJ* path : paths) {
            gdi::DeletePath(path);
        }
        GraphicsStateTest::TearDown();
    }
    // The fixture keeps the clip until TearDown, so a test must not delete it itself.
    CLIPOBJ* Rects(const std::vector<RECTL>& rects) {
        clips.push_back(gdi::CreateRectClip(rects));
        return clips.back();
    }
    PATHOBJ* Path(const gdi::PathBuilder& figures) {
        paths.push_back(gdi::CreatePath(figures));
        return paths.back();
    }
    // Two objects are registered, the path and the clip made from it, and TearDown releases both.
    CLIPOBJ* PathClip(const gdi::PathBuilder& figures) {
        clips.push_back(gdi::CreatePathClip(Path(figures), FP_ALTERNATEMODE));
        return clips.back();
    }
    std::vector<CLIPOBJ*> clips;
    std::vector<PATHOBJ*> paths;
};

TEST_F(ClipTest, TheSameRectangleIsWrittenOnceAndAgainAfterAReset) {
    CLIPOBJ* rect = Rects({RECTL{10, 10, 50, 60}});
    CLIPOBJ* same = Rects({RECTL{10, 10, 50, 60}}); // another clip object, the same rectangle
    CLIPOBJ* other = Rects({RECTL{0, 0, 5, 5}});
    ASSERT_TRUE(rect && same && other);
    struct Step {
        CLIPOBJ* clip;
        bool active;
        std::vector<int> records;
    };
    // The cache compares coordinates, not object addresses, so the second clip object writes
    // nothing. A reset (0x37) forgets the rectangle, so the same one must be written again after
    // it, and a second reset in a row has nothing left to undo.
    const std::vector<Step> steps = {
        {nullptr, false, {}}, // no clip was set: nothing to reset
        {rect, true, {0x10}}, {same, true, {}},     {nullptr, false, {0x37}},
        {nullptr, false, {}}, {same, true, {0x10}}, {other, true, {0x10}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const int result = GrSetClip(pdev.get(), steps[i].clip);
        // The result has three meanings: 0 for no clip, -1 for failure, and another value when a
        // clip is in effect.
        EXPECT_EQ(result != 0 && result != -1, steps[i].active);
        EXPECT_EQ(Opcodes(Take()), steps[i].records);
    }
    // The page start forgets the rectangle but not that a clip is in effect: the next page's
    // first unclipped drawing resets it, a clipped one writes it again.
    NewPage();
    EXPECT_EQ(GrSetClip(pdev.get(), nullptr), 0);
    EXPECT_EQ(Opcodes(Take()), (std::vector<int>{0x37}));
    NewPage();
    EXPECT_NE(GrSetClip(pdev.get(), other), -1);
    EXPECT_EQ(Opcodes(Take()), (std::vector<int>{0x10}));
    NewPage();
    EXPECT_NE(GrSetClip(pdev.get(), other), -1);
    EXPECT_EQ(Opcodes(Take()), (std::vector<int>{0x10}));
}

TEST_F(ClipTest, APathClipIsAPathRecordOfTheClipMode) {
    // A triangle and a square: one record of two closed subpaths, flags 5 | 0x08 | 0x10.
    CLIPOBJ* clip = PathClip(gdi::PathBuilder()
                                 .Move(Fix(0), Fix(0))
                                 .Line(Fix(8), Fix(0))
                                 .Line(Fix(0), Fix(8))
                                 .Close()
                                 .Move(Fix(20), Fix(20))
                                 .Line(Fix(30), Fix(20))
                                 .Line(Fix(30), Fix(30))
                                 .Line(Fix(20), Fix(30))
                                 .Close());
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->iDComplexity, DC_COMPLEX);
    // The count is taken after the test's own path exists, so any difference after the call comes
    // from paths made inside GrSetClip.
    const std::size_t livePaths = gdi::LivePathCount();
    EXPECT_NE(GrSetClip(pdev.get(), clip), -1);
    EXPECT_EQ(gdi::LivePathCount(), livePaths); // the engine's path of the clip was deleted
    const Bytes record = Take();
    ASSERT_GE(record.size(), 28u);
    // The head holds the length 0x70, the bounds (0, 0) to (30, 30) in whole pixels, and at offset
    // 24 the value 22, which is 3 * 5 lines + 3 * 2 subpaths + 1.
    EXPECT_EQ(Hex(Bytes(record.begin(), record.begin() + 28)),
              "12 00 1D 00 70 00 00 00 00 00 00 00 00 00 00 00 1E 00 00 00 1E 00 00 00 16 00 00 00");
    // Subpaths: 2 segments from (0, 0), then 3 segments from (20, 20); 28.4 points.
    EXPECT_EQ(Le32(record, 28), 2u);
    EXPECT_EQ(Le32(record, 32), 0u);
    EXPECT_EQ(Le32(record, 40), 0u); // a line point
    EXPECT_EQ(Le32(record, 44), static_cast<std::uint32_t>(Fix(8)));
    EXPECT_EQ(Le32(record, 64), 3u);
    EXPECT_EQ(Le32(record, 68), static_cast<std::uint32_t>(Fix(20)));
    EXPECT_EQ(record.size(), 28u + 2 * 12 + 5 * 12);
    // The same clip again: nothing; after a page start: again.
    EXPECT_NE(GrSetClip(pdev.get(), clip), -1);
    EXPECT_TRUE(Take().empty());
    NewPage();
    EXPECT_NE(GrSetClip(pdev.get(), clip), -1);
    EXPECT_EQ(Opcodes(Take()), (std::vector<int>{0x12}));
}

TEST_F(ClipTest, ARegionOfSeveralRectanglesIsWrittenAsTheirPath) {
    CLIPOBJ* clip = Rects({RECTL{0, 0, 10, 10}, RECTL{20, 20, 30, 25}});
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->iDComplexity, DC_COMPLEX);
    EXPECT_NE(GrSetClip(pdev.get(), clip), -1);
    const Bytes record = Take();
    ASSERT_EQ(Opcodes(record), (std::vector<int>{0x12}));
    EXPECT_EQ(record[2], 5 | 0x08 | 0x10);
    // Six lines and two subpaths give 18 + 6 + 1 = 25, the same sum as for a path clip.
    EXPECT_EQ(Le32(record, 24), 3u * 6 + 3 * 2 + 1); // two figures of a start and three lines
}

TEST_F(ClipTest, AClipThatCannotBeWrittenFailsTheDrawing) {
    // Drawing unclipped would be wrong output: the rectangle, the path and the reset fail with -1
    // and leave the cache as it was.
    CLIPOBJ* rect = Rects({RECTL{1, 1, 9, 9}});
    CLIPOBJ* path = PathClip(gdi::PathBuilder().Move(0, 0).Line(Fix(4), 0).Line(0, Fix(4)).Close());
    ASSERT_TRUE(rect && path);
    for (CLIPOBJ* clip : {rect, path}) {
        FailNextReservation();
        EXPECT_EQ(GrSetClip(pdev.get(), clip), -1);
        GrynFailGlobalAllocAt(0);
        EXPECT_TRUE(Take().empty());
        // The retry with the same clip has to write its record, which shows that the failed call
        // did not store the clip as current.
        EXPECT_NE(GrSetClip(pdev.get(), clip), -1);
        EXPECT_FALSE(Take().empty());
    }
    // The path clip is still in effect here, so a null clip needs a reset record. When that fails,
    // the cache must go on saying that a clip is set, or the next unclipped call would skip the
    // reset and draw inside the old path.
    FailNextReservation();
    EXPECT_EQ(GrSetClip(pdev.get(), nullptr), -1);
    GrynFailGlobalAllocAt(0);
    EXPECT_EQ(GrSetClip(pdev.get(), nullptr), 0);
    EXPECT_EQ(Opcodes(Take()), (std::vector<int>{0x37}));
    // A device state without a clip cache cannot clip.
    GrFreeClipCache(pdev.get(), pdev->clipCache);
    EXPECT_EQ(GrSetClip(pdev.get(), rect), -1);
}

TEST_F(ClipTest, APathRecordIsSizedFromThePathNotFromItsCurveCount) {
    // An engine's curve count that is too small (here 0) cannot make the record pass its
    // reservation: the record holds every point, and the next record follows it.
    PATHOBJ* path = Path(gdi::PathBuilder()
                             .Move(0, 0)
                             .Line(Fix(5), 0)
                             .Line(Fix(5), Fix(5))
                             .Bezier(Fix(4), Fix(6), Fix(1), Fix(6), 0, Fix(5))
                             .Close());
    ASSERT_NE(path, nullptr);
    // The count is overwritten after the path was built, so it contradicts the one curve the path
    // really has.
    path->cCurves = 0;
    const BYTE* record = GrWritePath(pdev.get(), path, 2);
    ASSERT_NE(record, nullptr);
    // A second record straight after the path shows that the path's length is right, since the
    // opcodes are found by stepping from length to length.
    ASSERT_EQ(GrSetRop(pdev.get(), 0xCC), 1);
    const Bytes bytes = Take();
    EXPECT_EQ(bytes[0], 0x11);
    EXPECT_EQ(bytes[2], 2 | 0x08);
    // The sum is 92 bytes: the 28-byte head, 12 for the subpath, 12 for each of the two lines, and
    // 28 for the curve, whose type is followed by three points instead of one.
    EXPECT_EQ(Le32(bytes, 4), 28u + 12 + 2 * 12 + 28);
    EXPECT_EQ(Le32(bytes, 24), 3u * 2 + 7 + 3);
    EXPECT_EQ(Opcodes(bytes), (std::vector<int>{0x11, 0x31}));
}

// ---- Span lists ----

struct SpanRecord {
    int flags;
    RECTL target;
    // A span is a row, its first column and its last column. The last column is inclusive, so a
    // rectangle from 0 to 4 gives 0 and 3.
    std::vector<std::array<LONG, 3>> spans;
};

// Reads span records back from the raw stream, stepping by the length field at offset 4. The head
// is 24 bytes: opcode, flags, length and target rectangle.
std::vector<SpanRecord> Spans(const Bytes& bytes) {
    std::vector<SpanRecord> records;
    for (std::size_t at = 0; at + 24 <= bytes.size();) {
        EXPECT_EQ(bytes[at], 0x13);
        const std::uint32_t length = Le32(bytes, at + 4);
        SpanRecord r{bytes[at + 2],
                     {static_cast<LONG>(Le32(bytes, at + 8)), static_cast<LONG>(Le32(bytes, at + 12)),
                      static_cast<LONG>(Le32(bytes, at + 16)), static_cast<LONG>(Le32(bytes, at + 20))},
                     {}};
        const bool wide = (r.flags & 0x10) != 0;
        const std::size_t spanBytes = wide ? 12 : 6;
        // Stopping when a whole span no longer fits skips the padding: three narrow spans end at
        // 42 in a record of 44 bytes, and the two left over are not read as a span.
        for (std::size_t s = at + 24; s + spanBytes <= at + length; s += spanBytes) {
            std::array<LONG, 3> span{};
            for (int f = 0; f < 3; ++f) {
                // Narrow fields are joined low byte first and then cast to 16 bits signed, so a
                // negative coordinate keeps its sign when widened to LONG.
                span[f] = wide ? static_cast<LONG>(Le32(bytes, s + 4 * f))
                               : static_cast<std::int16_t>(bytes[s + 2 * f] | bytes[s + 2 * f + 1] << 8);
            }
            r.spans.push_back(span);
        }
        records.push_back(r);
        at += length;
    }
    return records;
}

TEST_F(ClipTest, SpanListsEnumerateTheRegionsRectangles) {
    CLIPOBJ* clip = Rects({RECTL{0, 0, 4, 2}, RECTL{10, 5, 12, 6}});
    ASSERT_NE(clip, nullptr);
    const RECTL target{0, 0, 100, 100};
    ASSERT_NE(GrWriteClipSpans(&pdev->stream, clip, &target), nullptr);
    const Bytes bytes = Take();
    EXPECT_EQ(bytes.size(), 24u + 3 * 6 + 2); // padded to 4
    const std::vector<SpanRecord> records = Spans(bytes);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].flags, 0x0A);
    EXPECT_EQ(records[0].target.right, 100);
    // A rectangle becomes one span per row: rows 0 and 1 for the first, and row 5 for the second,
    // whose columns 10 to 12 end at 11.
    EXPECT_EQ(records[0].spans, (std::vector<std::array<LONG, 3>>{{0, 0, 3}, {1, 0, 3}, {5, 10, 11}}));
}

TEST_F(ClipTest, SpanListsSplitAt2000SpansAndWidenForLargeTargets) {
    struct Case {
        LONG rows;
        RECTL target;
        std::vector<int> flags;
        std::vector<std::size_t> counts;
    };
    // Flag 0x02 marks the first record of a list, 0x04 a continuation and 0x08 the last, so a list
    // that fits in one record has 0x0A. With 2001 rows the second record holds a single span and
    // has 0x0C. A target edge of 0x8000 is past the signed 16-bit maximum of 32767, so 0x10 is
    // added and the fields become 32 bits wide.
    for (const Case& c :
         {Case{2000, {0, 0, 10, 3000}, {0x0A}, {2000}}, Case{2001, {0, 0, 10, 3000}, {0x02, 0x0C}, {2000, 1}},
          Case{4001, {0, 0, 10, 5000}, {0x02, 0x04, 0x0C}, {2000, 2000, 1}},
          Case{3, {0, 0, 0x8000, 10}, {0x1A}, {3}}}) {
        SCOPED_TRACE(c.rows);
        CLIPOBJ* clip = Rects({RECTL{2, 0, 7, c.rows}});
        ASSERT_NE(clip, nullptr);
        // The result points at the last record written, not the first, so its flag byte must match
        // the final entry of the expected list.
        const BYTE* last = GrWriteClipSpans(&pdev->stream, clip, &c.target);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last[2], c.flags.back());
        std::vector<int> flags;
        std::vector<std::size_t> counts;
        // The row counter runs on across records, so a row lost or repeated at a split would fail
        // the comparison.
        LONG row = 0;
        for (const SpanRecord& r : Spans(Take())) {
            flags.push_back(r.flags);
            counts.push_back(r.spans.size());
            for (const auto& span : r.spans) {
                EXPECT_EQ(span, (std::array<LONG, 3>{row++, 2, 6}));
            }
        }
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(counts, c.counts);
    }
}

TEST_F(ClipTest, SpanListsWithoutMemoryGiveNull) {
    CLIPOBJ* clip = Rects({RECTL{0, 0, 4, 4}});
    const RECTL target{0, 0, 4, 4};
    // The fault is armed after the clip has been created, so that it hits the writer's first
    // allocation and not the setup.
    GrynFailGlobalAllocAt(1); // the span buffer
    EXPECT_EQ(GrWriteClipSpans(&pdev->stream, clip, &target), nullptr);
    GrynFailGlobalAllocAt(0);
    EXPECT_EQ(GrWriteClipSpans(nullptr, clip, &target), nullptr);
    EXPECT_TRUE(Take().empty());
}

TEST_F(ClipTest, ThePathLimitHoldsOnlyWhenTheDeviceStateAsksForIt) {
    // This PATHOBJ is filled in by hand with only its flags and curve count and has no figures
    // behind it, so the check must not enumerate it. The limit is inclusive: 5000 passes with the
    // switch on and 5001 does not, while with the switch off 5001 passes as well.
    PATHOBJ path{0, 5000};
    EXPECT_EQ(GrPathWithinLimit(pdev.get(), &path), 1);
    pdev->curveLimitSwitch = 1;
    EXPECT_EQ(GrPathWithinLimit(pdev.get(), &path), 1);
    path.cCurves = 5001;
    EXPECT_EQ(GrPathWithinLimit(pdev.get(), &path), 0);
    pdev->curveLimitSwitch = 0;
    EXPECT_EQ(GrPathWithinLimit(pdev.get(), &path), 1);
}

} // namespace
} // namespace gryn::test
