// Path output: the path records of strokes, fills and stroke-and-fills (one record, or one per
// figure for strokes of closed figures), the state records written before them, the paths handed
// back to the engine (curve limit, pattern pens, refused lines), the calls that write nothing, the
// point buffer of outline glyphs, the rectangle record and the ROP2 table.
#include "gr64/entry_points.h"
#include "gr64/drawing/graphics_state.h"
#include "gr64/device/render_pdev.h"
#include "render_records_fixture.h"

#include "gdi/host.h"
#include "platform/winbase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace gryn::render;

namespace gryn::test {
namespace {

using gdi::Fix;
using gdi::LineAttrs;
using gdi::PathBuilder;

// R2_COPYPEN with an opaque and a transparent background.
constexpr MIX kCopyOpaque = 0x0D0D;
constexpr MIX kCopyTransparent = 0x0B0D;

// A closed rectangle figure.
PathBuilder& Rect(PathBuilder& b, LONG left, LONG top, LONG right, LONG bottom) {
    // Close supplies the fourth side, so the figure holds three lines. The record tests rely on
    // this: a rectangle's line count is 3, not 4.
    return b.Move(Fix(left), Fix(top))
        .Line(Fix(right), Fix(top))
        .Line(Fix(right), Fix(bottom))
        .Line(Fix(left), Fix(bottom))
        .Close();
}

// A closed polyline of `lines` lines (that many curves) zigzagging within 60 x 60 pixels.
PathBuilder Zigzag(ULONG lines) {
    // The x coordinate runs through 0 to 59 and y alternates between 60 and 0, so the points go
    // (1,60), (2,0), (3,60) and the path stays inside the 64 x 64 surface however many lines are
    // asked for. The curve limit test checks that the path's cCurves equals `lines`, so closing
    // the figure must not add to that count.
    PathBuilder b;
    b.Move(0, 0);
    for (ULONG i = 1; i <= lines; ++i) {
        b.Line(Fix(static_cast<LONG>(i % 60)), Fix(static_cast<LONG>(i % 2 ? 60 : 0)));
    }
    return b.Close();
}

// The path records among the records.
std::vector<Bytes> PathRecords(const Bytes& bytes) {
    // Opcode 0x11 is a path with curves and 0x12 a path of lines. The records are moved out of the
    // temporary that Records returns, which the range-for keeps alive for the whole loop.
    std::vector<Bytes> paths;
    for (Bytes& record : Records(bytes)) {
        if (record[0] == 0x11 || record[0] == 0x12) {
            paths.push_back(std::move(record));
        }
    }
    return paths;
}

// The engine's drawing calls in the call log.
std::vector<std::string> EngineDrawing() {
    // The space at the end of the names makes the whole function name match. An entry is cut down
    // to that name plus 1 or 0 for its result, for example "EngFillPath 1", and entries of other
    // functions are dropped.
    std::vector<std::string> calls;
    for (const std::string& entry : gdi::CallLog()) {
        for (const char* name : {"EngFillPath ", "EngStrokePath ", "EngStrokeAndFillPath "}) {
            if (entry.rfind(name, 0) == 0) {
                calls.push_back(entry.substr(0, entry.find(' ')) +
                                (entry.find("result=1") != std::string::npos ? " 1" : " 0"));
            }
        }
    }
    return calls;
}

// What a call is, for the tables.
enum class Call { Stroke, GeometricStroke, Fill, WindingFill, StrokeAndFill, GeometricStrokeAndFill };

LineAttrs LineOf(Call call) {
    // The two fill calls also get a cosmetic line here, but Run does not pass a line to Fill.
    return call == Call::GeometricStroke || call == Call::GeometricStrokeAndFill
               ? LineAttrs::Geometric(1, JOIN_ROUND, ENDCAP_ROUND, 10.0f)
               : LineAttrs::Cosmetic();
}

// A device state on an open page with a 64 x 64 bitmap surface that the engine can draw on.
class PathOutputTest : public RenderRecordsTest {
  protected:
    // The entry points receive a surface and no device state, so the state has to be reachable
    // through the surface's dhpdev before a test calls them. A row of the bitmap is 64 x 3 = 192
    // bytes, already a multiple of 4.
    void SetUp() override {
        RenderRecordsTest::SetUp();
        pdev->headMagic = pdev->tailMagic = kRenderPdevMagic;
        pdev->resolution = 600;
        bitmap =
            reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{64, 64}, 64 * 3, BMF_24BPP, BMF_TOPDOWN, nullptr));
        ASSERT_NE(bitmap, nullptr);
        surface = EngLockSurface(bitmap);
        ASSERT_NE(surface, nullptr);
        surface->dhpdev = reinterpret_cast<DHPDEV>(pdev.get());
        identity = gdi::CreateXform(XFORML{1, 0, 0, 1, 0, 0});
        solid = Solid(0x123456);
        ASSERT_TRUE(identity && solid);
    }
    // The surface is unlocked before it is deleted, and the base class is torn down last because
    // the surface still points at its pdev until then.
    void TearDown() override {
        gdi::ResetControls();
        for (PATHOBJ* path : paths) {
            gdi::DeletePath(path);
        }
        for (BRUSHOBJ* brush : brushes) {
            gdi::DeleteBrush(brush);
        }
        for (CLIPOBJ* clip : clips) {
            gdi::DeleteClip(clip);
        }
        gdi::DeleteXform(identity);
        EngUnlockSurface(surface);
        EngDeleteSurface(bitmap);
        RenderRecordsTest::TearDown();
    }

    // The fixture keeps the path and deletes it in TearDown, so a test must not delete it. The
    // same holds for the brushes and clips made by the helpers below.
    PATHOBJ* Path(const PathBuilder& figures) {
        paths.push_back(gdi::CreatePath(figures));
        EXPECT_NE(paths.back(), nullptr);
        return paths.back();
    }
    BRUSHOBJ* Solid(ULONG color) {
        brushes.push_back(gdi::CreateSolidBrush(color));
        return brushes.back();
    }
    // A pattern brush: the test engine has no driver to realise it with.
    BRUSHOBJ* Hatch() {
        brushes.push_back(gdi::CreateHatchBrush(bitmap, HS_HORIZONTAL, 0, 0xFFFFFF));
        EXPECT_NE(brushes.back(), nullptr);
        return brushes.back();
    }
    CLIPOBJ* Clip(RECTL rect) {
        clips.push_back(gdi::CreateRectClip({rect}));
        return clips.back();
    }

    // The line is taken by value, so the pointer from line.get() stays valid until the driver
    // returns and a change made through it cannot reach the caller's copy. The null argument
    // between the pen and the line is the brush origin.
    BOOL Stroke(PATHOBJ* path, LineAttrs line, BRUSHOBJ* pen = nullptr, CLIPOBJ* clip = nullptr,
                MIX mix = kCopyOpaque) {
        return DrvStrokePath(surface, path, clip, identity, pen ? pen : solid, nullptr, line.get(), mix);
    }
    BOOL Fill(PATHOBJ* path, FLONG options, BRUSHOBJ* brush = nullptr, CLIPOBJ* clip = nullptr,
              MIX mix = kCopyOpaque) {
        return DrvFillPath(surface, path, clip, brush ? brush : solid, nullptr, mix, options);
    }
    BOOL StrokeAndFill(PATHOBJ* path, FLONG options, LineAttrs line, BRUSHOBJ* pen = nullptr,
                       BRUSHOBJ* fill = nullptr, CLIPOBJ* clip = nullptr, MIX mix = kCopyOpaque) {
        return DrvStrokeAndFillPath(surface, path, clip, identity, pen ? pen : solid, line.get(),
                                    fill ? fill : solid, nullptr, mix, options);
    }

    // Both stroke-and-fill calls use the alternate fill mode, so their single record has mode 3.
    // Winding stroke-and-fill, mode 4, is tested by calling StrokeAndFill directly.
    BOOL Run(Call call, PATHOBJ* path) {
        switch (call) {
        case Call::Stroke:
        case Call::GeometricStroke:
            return Stroke(path, LineOf(call));
        case Call::Fill:
            return Fill(path, FP_ALTERNATEMODE);
        case Call::WindingFill:
            return Fill(path, FP_WINDINGMODE);
        case Call::StrokeAndFill:
        case Call::GeometricStrokeAndFill:
            return StrokeAndFill(path, FP_ALTERNATEMODE, LineOf(call));
        }
        return FALSE;
    }

    HSURF bitmap = nullptr;
    SURFOBJ* surface = nullptr;
    XFORMOBJ* identity = nullptr;
    BRUSHOBJ* solid = nullptr;
    std::vector<PATHOBJ*> paths;
    std::vector<BRUSHOBJ*> brushes;
    std::vector<CLIPOBJ*> clips;
};

// The expected fields of one record: opcode at byte 0, flags at byte 2, length in bytes at byte 4
// and the word count at byte 24. The low three bits of the flags are the mode: 0 stroke, 1
// alternate fill, 2 winding fill, 3 stroke with alternate fill, 4 stroke with winding fill. In
// these cases 0x08 goes with closed figures and 0x10 with more than one subpath.
struct PathRecord {
    int opcode, flags;
    std::uint32_t length, words;
};

// After a 28-byte header a subpath takes 4 bytes for its segment count and 8 for its start point.
// A line then takes 12 bytes (a type word and one point) and a curve 28 (a type word and three
// points). The ellipse is therefore 28 + 12 + 4 x 28 = 152 bytes.
TEST_F(PathOutputTest, EachCallWritesThePathRecordsOfItsMode) {
    PathBuilder twoRects;
    Rect(twoRects, 0, 0, 10, 10);
    Rect(twoRects, 20, 20, 30, 30);
    PathBuilder ellipse;
    ellipse.Move(Fix(10), 0)
        .Bezier(Fix(16), 0, Fix(20), Fix(4), Fix(20), Fix(10))
        .Bezier(Fix(20), Fix(16), Fix(16), Fix(20), Fix(10), Fix(20))
        .Bezier(Fix(4), Fix(20), 0, Fix(16), 0, Fix(10))
        .Bezier(0, Fix(4), Fix(4), 0, Fix(10), 0)
        .Close();
    // A closed curved figure, then a closed polygon: the curve opcode stays on for the polygon.
    PathBuilder curveThenPolygon;
    curveThenPolygon.Move(0, 0).Bezier(Fix(4), 0, Fix(8), Fix(4), Fix(8), Fix(8)).Close();
    Rect(curveThenPolygon, 20, 20, 30, 30);
    // In the reverse order the rectangle comes before any curve, so its own stroke record keeps
    // opcode 0x12 and the figure after it gets 0x11.
    PathBuilder polygonThenCurve;
    Rect(polygonThenCurve, 20, 20, 30, 30);
    polygonThenCurve.Move(0, 0).Bezier(Fix(4), 0, Fix(8), Fix(4), Fix(8), Fix(8)).Close();
    struct Case {
        const char* name;
        PathBuilder figures;
        Call call;
        std::vector<PathRecord> records;
    };
    // The word count is 3 per line, 7 per curve and 3 per subpath, and the cases with two subpaths
    // expect one more. The open polyline has three lines in two subpaths: 3 x 3 + 3 x 2 + 1 = 16.
    // Strokes of closed figures are split into one record per figure, while fills,
    // stroke-and-fills and this open stroke stay in one record.
    const std::vector<Case> cases = {
        // A start point and three lines: 28 + 4 + 8 + 3 x 12 bytes, 3 x 3 + 3 words.
        {"closed polygon, winding fill",
         PathBuilder().Move(0, 0).Line(Fix(10), 0).Line(Fix(10), Fix(10)).Line(0, Fix(10)).Close(),
         Call::WindingFill,
         {{0x12, 2 | 0x08, 76, 12}}},
        {"ellipse stroke", ellipse, Call::Stroke, {{0x11, 0x08, 28 + 12 + 4 * 28, 4 * 7 + 3}}},
        {"two closed rectangles, stroke",
         twoRects,
         Call::Stroke,
         {{0x12, 0x08, 76, 12}, {0x12, 0x08, 76, 12}}},
        {"two closed rectangles, fill",
         twoRects,
         Call::Fill,
         {{0x12, 1 | 0x18, 28 + 2 * 48, 3 * 6 + 3 * 2 + 1}}},
        {"two closed rectangles, stroke and fill",
         twoRects,
         Call::StrokeAndFill,
         {{0x12, 3 | 0x18, 28 + 2 * 48, 3 * 6 + 3 * 2 + 1}}},
        {"two closed rectangles, geometric stroke and fill",
         twoRects,
         Call::GeometricStrokeAndFill,
         {{0x12, 3 | 0x18, 28 + 2 * 48, 3 * 6 + 3 * 2 + 1}}},
        {"open polyline of two subpaths, stroke",
         PathBuilder()
             .Move(0, 0)
             .Line(Fix(5), 0)
             .Line(Fix(5), Fix(5))
             .Move(Fix(10), Fix(10))
             .Line(Fix(20), Fix(10)),
         Call::Stroke,
         {{0x12, 0x10, 28 + 12 + 24 + 12 + 12, 3 * 3 + 3 * 2 + 1}}},
        {"curve then polygon, stroke",
         curveThenPolygon,
         Call::Stroke,
         {{0x11, 0x08, 28 + 12 + 28, 7 + 3}, {0x11, 0x08, 76, 12}}},
        {"polygon then curve, stroke",
         polygonThenCurve,
         Call::Stroke,
         {{0x12, 0x08, 76, 12}, {0x11, 0x08, 28 + 12 + 28, 7 + 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewPage();
        PATHOBJ* path = Path(c.figures);
        ASSERT_EQ(Run(c.call, path), TRUE);
        const std::vector<Bytes> records = PathRecords(Take());
        // This has to stop the test on a mismatch, because the loop below indexes both lists with
        // the same counter.
        ASSERT_EQ(records.size(), c.records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(records[i][0], c.records[i].opcode);
            EXPECT_EQ(records[i][2], c.records[i].flags);
            EXPECT_EQ(Le32(records[i], 4), c.records[i].length);
            EXPECT_EQ(records[i].size(), c.records[i].length);
            EXPECT_EQ(Le32(records[i], 24), c.records[i].words);
        }
    }
}

// A stroke split into one record per figure still gives the bounds of the whole path in each of
// them, while the segment count and the points belong to the single figure.
TEST_F(PathOutputTest, EveryStrokeRecordOfAFigureCarriesTheWholePathsBounds) {
    PathBuilder twoRects;
    Rect(twoRects, 1, 2, 10, 10);
    Rect(twoRects, 20, 20, 30, 31);
    ASSERT_EQ(Stroke(Path(twoRects), LineAttrs::Cosmetic()), TRUE);
    const std::vector<Bytes> records = PathRecords(Take());
    ASSERT_EQ(records.size(), 2u);
    for (const Bytes& record : records) {
        // Bytes 8 to 23 are left, top, right and bottom in whole pixels: 1, 2, 30 and 31. The
        // first rectangle ends at 10, so its own bounds would give 0A here. The points from byte
        // 32 on are in sixteenths of a pixel instead.
        EXPECT_EQ(Hex(Bytes(record.begin() + 8, record.begin() + 24)),
                  "01 00 00 00 02 00 00 00 1E 00 00 00 1F 00 00 00");
        EXPECT_EQ(Le32(record, 28), 3u); // the figure's own three lines
    }
    // The start point's x tells which figure a record holds: 16 for the rectangle at 1 and 320 for
    // the one at 20. The records must follow the order of the figures.
    EXPECT_EQ(Le32(records[0], 32), static_cast<std::uint32_t>(Fix(1)));
    EXPECT_EQ(Le32(records[1], 32), static_cast<std::uint32_t>(Fix(20)));
}

TEST_F(PathOutputTest, TheStateRecordsComeBeforeThePathInEachCallsOrder) {
    PathBuilder rect;
    Rect(rect, 0, 0, 10, 10);
    PATHOBJ* path = Path(rect);
    CLIPOBJ* clip = Clip(RECTL{0, 0, 32, 32});
    struct Case {
        const char* name;
        std::function<BOOL()> call;
        std::vector<int> records;
        int colorFlags;
    };
    // The opcodes are listed in the order they must appear, and the path's own opcode must stay
    // last because the repeated call below is compared with records.back(). A fill writes its
    // colour (0x30) before the background and ROP, while both calls with a stroke write it after
    // the clip (0x10).
    const std::vector<Case> cases = {
        {"fill: brush, colour, background, ROP, clip",
         [&] { return Fill(path, FP_ALTERNATEMODE, nullptr, clip); },
         {0x40, 0x30, 0x32, 0x31, 0x10, 0x12},
         0x01 | 0x08},
        {"stroke: line, brush, background, ROP, clip, colour",
         [&] { return Stroke(path, LineAttrs::Cosmetic(), nullptr, clip); },
         {0x33, 0x34, 0x35, 0x36, 0x40, 0x32, 0x31, 0x10, 0x30, 0x12},
         0x01 | 0x08},
        {"stroke and fill: line, brush, background, ROP, clip, colour with a third colour",
         [&] {
             return StrokeAndFill(path, FP_WINDINGMODE, LineAttrs::Cosmetic(), Solid(0xABCDEF), nullptr,
                                  clip);
         },
         {0x33, 0x34, 0x35, 0x36, 0x40, 0x32, 0x31, 0x10, 0x30, 0x12},
         0x01 | 0x08 | 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page makes the state records due again. Without it the second and third cases
        // would miss those that an earlier case had already written.
        NewPage();
        ASSERT_EQ(c.call(), TRUE);
        const std::vector<Bytes> records = Records(Take());
        std::vector<int> opcodes;
        for (const Bytes& record : records) {
            opcodes.push_back(record[0]);
            if (record[0] == 0x31) {
                EXPECT_EQ(record[1], 0xCC); // R2_COPYPEN
            } else if (record[0] == 0x32) {
                // 2 is OPAQUE, which comes from the high byte 0x0D of the mix. The low byte 0x0D
                // gives the ROP 0xCC in record 0x31.
                EXPECT_EQ(record[1], 2);
            } else if (record[0] == 0x30) {
                EXPECT_EQ(record[2], c.colorFlags);
            }
        }
        EXPECT_EQ(opcodes, c.records);
        // The same call again on the page: only the path.
        ASSERT_EQ(c.call(), TRUE);
        // State that has not changed is not written again. The third case creates a new pen brush
        // on each call, so an equal colour has to count as unchanged even when the brush object is
        // a different one.
        EXPECT_EQ(Opcodes(Take()), std::vector<int>{c.records.back()});
    }
    // The stroke and fill's colours: the fill's first and second, the pen's as the third.
    NewPage();
    ASSERT_EQ(StrokeAndFill(path, FP_WINDINGMODE, LineAttrs::Cosmetic(), Solid(0xABCDEF)), TRUE);
    for (const Bytes& record : Records(Take())) {
        if (record[0] == 0x30) {
            // The flags byte 0x19 is 0x01 | 0x08 | 0x10, the last bit standing for the third
            // colour. The colours follow with their highest byte first: 12 34 56 for the fill, FF
            // FF FF as its second colour and AB CD EF for the pen.
            EXPECT_EQ(Hex(record), "30 10 19 00 12 34 56 FF FF FF AB CD EF 00 00 00");
        } else if (record[0] == 0x12) {
            EXPECT_EQ(record[2], 4 | 0x08);
        }
    }
}

// The limit lies between 5000 and 5001 curves, and lines count as curves here. Fills and geometric
// strokes above it go to the engine, while a cosmetic stroke is still written. A cosmetic
// stroke-and-fill is therefore shared: the engine fills and the device gets a record of mode 0. A
// geometric one goes to the engine as a whole.
TEST_F(PathOutputTest, PathsAboveTheCurveLimitGoToTheEngineWhereTheDeviceCannotTakeThem) {
    pdev->curveLimitSwitch = 1;
    struct Case {
        Call call;
        ULONG curves;
        std::vector<std::string> engine;
        std::vector<int> modes; // of the path records written
    };
    const std::vector<Case> cases = {
        {Call::Fill, 5000, {}, {1}},
        {Call::Fill, 5001, {"EngFillPath 1"}, {}},
        {Call::Stroke, 5001, {}, {0}},
        {Call::GeometricStroke, 5000, {}, {0}},
        {Call::GeometricStroke, 5001, {"EngStrokePath 1"}, {}},
        {Call::StrokeAndFill, 5000, {}, {3}},
        {Call::StrokeAndFill, 5001, {"EngFillPath 1"}, {0}},
        {Call::GeometricStrokeAndFill, 5001, {"EngStrokeAndFillPath 1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.call)) + " " + std::to_string(c.curves));
        PATHOBJ* path = Path(Zigzag(c.curves));
        ASSERT_EQ(path->cCurves, c.curves);
        // The log is cleared after the path has been built and is on only around the call, so it
        // holds what this one call caused.
        gdi::ClearCallLog();
        gdi::EnableCallLog(true);
        // The result is TRUE even when the engine does the drawing, because the driver called the
        // engine itself and the path is done.
        EXPECT_EQ(Run(c.call, path), TRUE);
        gdi::EnableCallLog(false);
        EXPECT_EQ(EngineDrawing(), c.engine);
        std::vector<int> modes;
        for (const Bytes& record : PathRecords(Take())) {
            // The mask leaves the mode and drops the flag 0x08 that the closed figure sets.
            modes.push_back(record[2] & 0x07);
        }
        EXPECT_EQ(modes, c.modes);
    }
    // Without the setting every path is written.
    pdev->curveLimitSwitch = 0;
    EXPECT_EQ(Run(Call::GeometricStroke, Path(Zigzag(5001))), TRUE);
    EXPECT_EQ(PathRecords(Take()).size(), 1u);
}

// Two ways to write nothing. FALSE leaves the path undrawn by the driver, for a pen or line it
// cannot handle or for a failed job. TRUE, with hiddenFunc18 set, reports the path as done, so the
// engine does not draw it either. In both cases the driver must not call an engine drawing
// function itself.
TEST_F(PathOutputTest, CallsThatDrawNothing) {
    PathBuilder rect;
    Rect(rect, 0, 0, 10, 10);
    PATHOBJ* path = Path(rect);
    BRUSHOBJ* hatch = Hatch();
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::function<BOOL()> call;
        BOOL result;
    };
    const auto none = [] {};
    const auto skipPaths = [this] { pdev->hiddenFunc18 = 1; };
    const auto failedJob = [this] { pdev->stateFlags |= kPdevJobFailed; };
    const std::vector<Case> cases = {
        {"pattern pen", none, [&] { return Stroke(path, LineAttrs::Cosmetic(), hatch); }, FALSE},
        {"geometric styled line wider than a pixel", none,
         [&] {
             return Stroke(path, LineAttrs::Geometric(3, JOIN_ROUND, ENDCAP_ROUND, 10.0f, {2.0f, 2.0f}));
         },
         FALSE},
        {"stroke and fill of a geometric line the device cannot draw", none,
         [&] {
             return StrokeAndFill(path, FP_ALTERNATEMODE,
                                  LineAttrs::Geometric(3, JOIN_ROUND, ENDCAP_ROUND, 10.0f, {2.0f, 2.0f}));
         },
         FALSE},
        {"no paths: stroke", skipPaths, [&] { return Stroke(path, LineAttrs::Cosmetic()); }, TRUE},
        {"no paths: fill", skipPaths, [&] { return Fill(path, FP_ALTERNATEMODE); }, TRUE},
        {"no paths: stroke and fill", skipPaths,
         [&] { return StrokeAndFill(path, FP_ALTERNATEMODE, LineAttrs::Cosmetic()); }, TRUE},
        {"failed job: stroke", failedJob, [&] { return Stroke(path, LineAttrs::Cosmetic()); }, FALSE},
        {"failed job: fill", failedJob, [&] { return Fill(path, FP_ALTERNATEMODE); }, FALSE},
        {"failed job: stroke and fill", failedJob,
         [&] { return StrokeAndFill(path, FP_ALTERNATEMODE, LineAttrs::Cosmetic()); }, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setUp functions change the shared device state and do not restore it, so both fields
        // are cleared before the next case.
        pdev->hiddenFunc18 = 0;
        pdev->stateFlags = 0;
        c.setUp();
        gdi::ClearCallLog();
        gdi::EnableCallLog(true);
        EXPECT_EQ(c.call(), c.result);
        gdi::EnableCallLog(false);
        EXPECT_TRUE(Take().empty());
        EXPECT_TRUE(EngineDrawing().empty());
    }
}

TEST_F(PathOutputTest, AFillThatFailedIsNotFollowedByAStroke) {
    PathBuilder rect;
    Rect(rect, 0, 0, 10, 10);
    PATHOBJ* path = Path(rect);
    LineAttrs line = LineAttrs::Cosmetic();
    // The engine cannot realise the fill's pattern: the fill is an error, and nothing is stroked.
    SetLastError(0);
    EXPECT_EQ(GrFillThenStroke(surface, path, nullptr, identity, solid, line.get(), Hatch(), nullptr,
                               kCopyOpaque, FP_ALTERNATEMODE),
              FALSE);
    // 8 is ERROR_NOT_ENOUGH_MEMORY. The last error was set to 0 before the call, so this value
    // must come from the failed fill.
    EXPECT_EQ(GetLastError(), 8u);
    EXPECT_TRUE(PathRecords(Take()).empty());
    // The same through the entry point: when the fill's pattern fails, the stroke must not be
    // written on its own.
    EXPECT_EQ(StrokeAndFill(path, FP_ALTERNATEMODE, LineAttrs::Cosmetic(), nullptr, Hatch()), FALSE);
    EXPECT_TRUE(PathRecords(Take()).empty());
    // Both drawn.
    EXPECT_EQ(GrFillThenStroke(surface, path, nullptr, identity, solid, line.get(), solid, nullptr,
                               kCopyOpaque, FP_WINDINGMODE),
              TRUE);
    std::vector<int> modes;
    for (const Bytes& record : PathRecords(Take())) {
        modes.push_back(record[2] & 0x07);
    }
    // A winding fill followed by a stroke gives two records, modes 2 and 0, and not the single
    // record of mode 4. The fill comes first, so the line lies on top of it.
    EXPECT_EQ(modes, (std::vector<int>{2, 0}));
}

TEST_F(PathOutputTest, AStrokeRefusedAfterAWrittenFillIsLeftToTheEngineAlone) {
    PathBuilder rect;
    Rect(rect, 0, 0, 10, 10);
    PATHOBJ* path = Path(rect);
    LineAttrs line = LineAttrs::Cosmetic();
    BRUSHOBJ* hatch = Hatch();
    // The pattern is now in the pen and the fill is solid. The fill has already been written when
    // the stroke is refused, so FALSE here does not mean that nothing was drawn.
    EXPECT_EQ(GrFillThenStroke(surface, path, nullptr, identity, hatch, line.get(), solid, nullptr,
                               kCopyOpaque, FP_ALTERNATEMODE),
              FALSE);
    // Take also consumes this record, so the count after the next call covers that call alone.
    EXPECT_EQ(PathRecords(Take()).size(), 1u); // the fill
    // The entry point answers for the whole call: the fill is in the display list, the engine
    // draws only the stroke, and the engine is told the path was drawn, so it fills nothing again.
    gdi::ClearCallLog();
    gdi::EnableCallLog(true);
    EXPECT_EQ(StrokeAndFill(path, FP_ALTERNATEMODE, LineAttrs::Cosmetic(), hatch), TRUE);
    gdi::EnableCallLog(false);
    EXPECT_EQ(EngineDrawing(), (std::vector<std::string>{"EngStrokePath 1"}));
    const std::vector<Bytes> records = PathRecords(Take());
    ASSERT_EQ(records.size(), 1u);
    // Mode 1 is an alternate fill without a stroke, with 0x08 for the closed rectangle. The stroke
    // does not appear among the device's records.
    EXPECT_EQ(records[0][2], 1 | 0x08);
}

// A clip whose record cannot be reserved fails the call before the path is written, since the path
// would otherwise be drawn with the clip of an earlier call. The clip must also not be remembered
// as written, which the second attempt checks.
TEST_F(PathOutputTest, AClipThatCannotBeWrittenFailsTheCall) {
    PathBuilder rect;
    Rect(rect, 0, 0, 10, 10);
    PATHOBJ* path = Path(rect);
    const std::vector<std::function<BOOL(CLIPOBJ*)>> calls = {
        [&](CLIPOBJ* clip) { return Fill(path, FP_ALTERNATEMODE, nullptr, clip); },
        [&](CLIPOBJ* clip) { return Stroke(path, LineAttrs::Cosmetic(), nullptr, clip); },
        [&](CLIPOBJ* clip) {
            return StrokeAndFill(path, FP_ALTERNATEMODE, LineAttrs::Cosmetic(), nullptr, nullptr, clip);
        },
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        NewPage();
        // This call without a clip puts the line, brush, colour and ROP state on the page. What
        // remains for the calls below is the clip and the path, so the failed reservation is the
        // clip's.
        ASSERT_EQ(calls[i](nullptr), TRUE); // the state records of the call
        Take();
        // The height grows with the index, 8, 9 and 10, so no two calls share the same clip
        // rectangle.
        CLIPOBJ* clip = Clip(RECTL{0, 0, 8, static_cast<LONG>(8 + i)});
        FailNextReservation();
        EXPECT_EQ(calls[i](clip), FALSE);
        // This switches the simulated allocation failure off again, so that the retry can succeed.
        GrynFailGlobalAllocAt(0);
        EXPECT_TRUE(Take().empty());
        EXPECT_EQ(calls[i](clip), TRUE);
        // The clip record has to appear on the retry. If the failed attempt had stored the clip as
        // current, only 0x12 would be written.
        EXPECT_EQ(Opcodes(Take()), (std::vector<int>{0x10, 0x12}));
    }
}

TEST_F(PathOutputTest, RecordsThatCannotBeReservedLeaveNothing) {
    PathBuilder twoRects;
    Rect(twoRects, 0, 0, 10, 10);
    Rect(twoRects, 20, 20, 30, 30);
    PATHOBJ* path = Path(twoRects);
    // The stroke mode writes one record per closed figure and the fill mode one record for the
    // whole path, so both ways of writing are tested with a failed reservation.
    for (BYTE mode : {kGrModeStroke, kGrModeFillAlternate}) {
        GrStreamReset(&pdev->stream); // an empty block to fill
        // Take counts from this position, so it has to go back to 0 together with the stream.
        taken = 0;
        FailNextReservation();
        EXPECT_EQ(GrWritePath(pdev.get(), path, mode), nullptr);
        GrynFailGlobalAllocAt(0);
        EXPECT_TRUE(Take().empty());
    }
    // The same path succeeds after the failures, which shows that they left nothing behind in the
    // path or the stream. Two closed figures give two stroke records.
    ASSERT_NE(GrWritePath(pdev.get(), path, kGrModeStroke), nullptr);
    EXPECT_EQ(Opcodes(Take()), (std::vector<int>{0x12, 0x12}));
    // A missing device or path is refused with a null result.
    EXPECT_EQ(GrWritePath(nullptr, path, kGrModeStroke), nullptr);
    EXPECT_EQ(GrWritePathPerSubpath(pdev.get(), nullptr, kGrModeStroke), nullptr);
}

// The engine may hand over a path in several pieces, and a figure can be split between them.
// Segment counts, lengths and the closed flag must then come out as if the path had arrived at
// once, so the output for small block limits is compared byte for byte with the unlimited one.
TEST_F(PathOutputTest, SmallEngineBlocksGiveTheSameRecords) {
    const auto figures = [] {
        PathBuilder b;
        // The first figure mixes lines and curves, a closed rectangle follows, and the last figure
        // stays open, so block borders fall inside different kinds of figures.
        b.Move(0, 0).Line(Fix(5), 0).Line(Fix(5), Fix(5)).Line(Fix(3), Fix(7)).Line(0, Fix(5));
        b.Bezier(Fix(1), Fix(1), Fix(2), Fix(2), Fix(3), Fix(3))
            .Bezier(Fix(4), Fix(4), Fix(5), Fix(5), 0, 0)
            .Close();
        Rect(b, 20, 20, 30, 30);
        // The chain returns a reference to the local builder, but the lambda's return type is
        // deduced as a value, so the builder is copied before it goes out of scope.
        return b.Move(Fix(40), Fix(40)).Line(Fix(50), Fix(40)).Line(Fix(50), Fix(50));
    }();
    const auto records = [&](ULONG blockLimit) {
        gdi::SetPathBlockLimit(blockLimit);
        PATHOBJ* path = Path(figures);
        std::vector<Bytes> out;
        for (BYTE mode : {kGrModeStroke, kGrModeFillWinding}) {
            EXPECT_NE(GrWritePath(pdev.get(), path, mode), nullptr);
            out.push_back(Take());
        }
        // The buffer is larger than the path needs and is cut to the returned length, so the
        // unused 0xEE bytes do not take part in the comparison.
        Bytes points(1024, 0xEE);
        const ULONG length = GrWritePathPoints(pdev.get(), path, nullptr, points.data(), points.size(), 3, 4);
        EXPECT_NE(length, 0u);
        points.resize(length);
        out.push_back(points);
        return out;
    };
    // A limit of 0 gives the reference output, with the engine's blocks left at their normal size.
    const std::vector<Bytes> whole = records(0);
    // Here the stroke is split into three records, the open last figure included. The curve in the
    // first figure keeps the opcode at 0x11 for the two figures of lines after it.
    EXPECT_EQ(Opcodes(whole[0]), (std::vector<int>{0x11, 0x11, 0x11}));
    EXPECT_EQ(records(2), whole);
    EXPECT_EQ(records(1), whole);
}

TEST_F(PathOutputTest, ThePointBufferHoldsTheOffsetSubpathsWithinItsLength) {
    PathBuilder triangle;
    triangle.Move(Fix(1), Fix(2)).Line(Fix(3), Fix(4)).Line(Fix(1), Fix(6)).Close();
    PathBuilder open;
    open.Move(0, 0).Bezier(1, 2, 3, 4, 5, 6).Move(Fix(9), 0).Line(Fix(9), Fix(9));
    PATHOBJ* closedPath = Path(triangle);
    PATHOBJ* openPath = Path(open);
    struct Case {
        const char* name;
        PATHOBJ* path;
        std::size_t bufferBytes;
        LONG dx, dy;
        ULONG length; // 0: refused
        BOOL closed;
        std::string bytes;
    };
    // The offset is in sixteenths of a pixel, like the points. The triangle's start (1,2) is
    // (16,32), and with (100,-50) it becomes (116,-18), written as 74 00 00 00 EE FF FF FF. The
    // length is 4 + 4 + 8 + 2 x 12 = 40 bytes. The first word is counted as in the path records: 2
    // x 3 + 3 = 9 for the triangle and 7 + 3 + 2 x 3 + 1 = 17 for the open path.
    const std::vector<Case> cases = {
        {"closed triangle, offset", closedPath, 40, 100, -50, 40, TRUE,
         "09 00 00 00 02 00 00 00 74 00 00 00 EE FF FF FF 00 00 00 00 94 00 00 00 0E 00 00 00 00 00 00 00 "
         "74 00 00 00 2E 00 00 00"},
        {"closed triangle, one byte short", closedPath, 39, 100, -50, 0, FALSE, ""},
        {"closed triangle, no room for the count", closedPath, 3, 0, 0, 0, FALSE, ""},
        {"open curve and line", openPath, 4 + 12 + 28 + 12 + 12, 0, 0, 68, FALSE,
         "11 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 "
         "04 00 00 00 05 00 00 00 06 00 00 00 01 00 00 00 90 00 00 00 00 00 00 00 00 00 00 00 90 00 00 00 "
         "90 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The function is told a length 8 bytes below the real size, so a write past the end lands
        // in the guard bytes. They are checked for the refused cases as well.
        Bytes buffer(c.bufferBytes + 8, 0xEE); // 8 guard bytes behind the buffer
        // 7 is neither TRUE nor FALSE, so the check below fails if a successful call leaves the
        // value unset.
        BOOL closed = 7;
        const ULONG length =
            GrWritePathPoints(pdev.get(), c.path, &closed, buffer.data(), c.bufferBytes, c.dx, c.dy);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(Hex(Bytes(buffer.end() - 8, buffer.end())), "EE EE EE EE EE EE EE EE");
        if (c.length != 0) {
            EXPECT_EQ(closed, c.closed);
            EXPECT_EQ(Hex(Bytes(buffer.begin(), buffer.begin() + length)), c.bytes);
        }
    }
    // An engine block of no points (an empty path) is refused; as are missing arguments.
    Bytes buffer(64);
    EXPECT_EQ(GrWritePathPoints(pdev.get(), Path(PathBuilder()), nullptr, buffer.data(), buffer.size(), 0, 0),
              0u);
    EXPECT_EQ(GrWritePathPoints(pdev.get(), closedPath, nullptr, nullptr, 64, 0, 0), 0u);
    EXPECT_EQ(GrWritePathPoints(nullptr, closedPath, nullptr, buffer.data(), buffer.size(), 0, 0), 0u);
}

// Mode 1 takes two rectangles and is refused without the second. Modes 5 and 6 write just the
// first, even when a second is passed, as the mode 6 case shows. The length is 8 bytes plus 16 per
// rectangle: 40 (0x28) for two and 24 (0x18) for one.
TEST_F(PathOutputTest, RectangleRecords) {
    // A negative value and one above 16 bits show that the coordinates are written as full signed
    // 32-bit numbers, low byte first: -2 is FE FF FF FF and 0x12345 is 45 23 01 00.
    const RECTL rect{1, -2, 300, 0x12345};
    const RECTL second{5, 6, 7, 8};
    struct Case {
        BYTE mode;
        const RECTL* second;
        std::string bytes; // empty: refused
    };
    const std::string first = "01 00 00 00 FE FF FF FF 2C 01 00 00 45 23 01 00";
    const std::vector<Case> cases = {
        {1, &second, "10 00 01 00 28 00 00 00 " + first + " 05 00 00 00 06 00 00 00 07 00 00 00 08 00 00 00"},
        {1, &rect, "10 00 01 00 28 00 00 00 " + first + " " + first},
        {5, nullptr, "10 00 05 00 18 00 00 00 " + first},
        {6, &second, "10 00 06 00 18 00 00 00 " + first},
        {1, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        const BYTE* record = GrWriteRectRecord(&pdev->stream, &rect, c.second, c.mode);
        // A refused call must return null and also leave the stream as it was, which the
        // comparison with the empty string checks.
        EXPECT_EQ(record != nullptr, !c.bytes.empty());
        EXPECT_EQ(Hex(Take()), c.bytes);
    }
    EXPECT_EQ(GrWriteRectRecord(&pdev->stream, nullptr, &second, 1), nullptr);
    FailNextReservation();
    // A reservation that fails also gives null, the same result as for a missing rectangle.
    EXPECT_EQ(GrWriteRectRecord(&pdev->stream, &rect, &second, 1), nullptr);
}

TEST(PathOutputRop, Rop2ToRop3Table) {
    // The index is the ROP2 code. Codes 1 to 16 have entries of their own, such as 13 (R2_COPYPEN)
    // giving 0xCC, while 0 and 17 lie outside that range and fall back to 0xCC as well.
    const std::vector<BYTE> table = {0xCC, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                     0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x00, 0xCC};
    for (ULONG rop2 = 0; rop2 < table.size(); ++rop2) {
        EXPECT_EQ(GrRop2ToRop3(rop2), table[rop2]) << rop2;
    }
    EXPECT_EQ(GrRop2ToRop3(0xFF), 0xCC);
    // In a MIX the high byte is the background's ROP2, here 0x0B. It must be ignored, so 0x0B01
    // gives the same result as 1.
    EXPECT_EQ(GrRop2ToRop3(0x0B01), 0xFF); // the low byte only
}

} // namespace
} // namespace gryn::test
