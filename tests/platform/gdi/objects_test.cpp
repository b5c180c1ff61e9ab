// The engine objects of a drawing call: path enumeration in blocks, clip regions and their
// enumeration and paths, brush realisation through the driver, colour translations, transforms,
// and colour profiles and transforms.
#include "gdi/gdi.h"
#include "gdi/host.h"
#include "gdi/icm.h"
#include "platform/winbase.h"
#include "platform/winfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace gryn::gdi;

namespace {

// Zero comes out as "0x0", the text a block without flags has in the expected lists below.
std::string Hex(ULONG value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// Every block of a path's enumeration as "flags:count x,y x,y ..." in whole pixels.
std::vector<std::string> Blocks(PATHOBJ* ppo) {
    std::vector<std::string> out;
    PATHOBJ_vEnumStart(ppo);
    PATHDATA pd;
    BOOL more = TRUE;
    while (more) {
        // The last block arrives together with FALSE, so the result is kept and the block is
        // recorded before the loop tests it. Leaving the loop at once on FALSE would lose the
        // final block.
        more = PATHOBJ_bEnum(ppo, &pd);
        std::string text = Hex(pd.flags) + ":" + std::to_string(pd.count);
        for (ULONG i = 0; i < pd.count; ++i) {
            // Path coordinates are fixed point with 16 units to a pixel, so Fix(-2) is -32 and
            // prints as -2. The division drops any fraction, so only whole-pixel paths are shown
            // exactly.
            text += " " + std::to_string(pd.pptfx[i].x / 16) + "," + std::to_string(pd.pptfx[i].y / 16);
        }
        out.push_back(text);
    }
    return out;
}

std::string RectText(const RECTL& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The clip's rectangles as the driver enumerates them: one a call.
std::vector<std::string> Rects(CLIPOBJ* pco, ULONG direction) {
    std::vector<std::string> out;
    // Starting the enumeration sets the direction and rewinds the clip, so one clip can be listed
    // repeatedly in different orders. The final 0 sets no limit on the count.
    CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, direction, 0);
    ENUMRECTS er;
    BOOL more = TRUE;
    while (more) {
        // ENUMRECTS has room for a single rectangle, and its size is what tells the engine how
        // many to return. As with paths, the last rectangle can come with FALSE, so it is stored
        // before the loop ends.
        more = CLIPOBJ_bEnum(pco, sizeof er, reinterpret_cast<ULONG*>(&er));
        if (er.c == 1) {
            out.push_back(RectText(er.arcl[0]));
        }
    }
    return out;
}

// The first figure mixes lines with two consecutive curves and is closed; the second is one curve
// left open. Together they give 3 lines and 3 curves, with a change of kind inside a figure to
// force a new block. The last curve rises to y = -2, which puts a negative coordinate into the
// bounds.
PathBuilder TwoFigures() {
    PathBuilder b;
    b.Move(Fix(0), Fix(0)).Line(Fix(10), Fix(0)).Line(Fix(10), Fix(10));
    b.Bezier(Fix(11), Fix(11), Fix(12), Fix(12), Fix(13), Fix(13))
        .Bezier(Fix(5), Fix(14), Fix(4), Fix(13), Fix(3), Fix(12));
    b.Line(Fix(0), Fix(10)).Close();
    b.Move(Fix(20), Fix(20)).Bezier(Fix(21), Fix(22), Fix(23), Fix(24), Fix(25), Fix(-2));
    return b;
}

} // namespace

TEST(GdiObjectsTest, PathEnumeratesFiguresInBlocks) {
    // SetPathBlockLimit below names no path, so its effect is not confined to the objects made
    // here. That is why the controls are reset at both ends of the test.
    ResetControls();
    PATHOBJ* path = CreatePath(TwoFigures());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->fl, PO_BEZIERS);
    EXPECT_EQ(path->cCurves, 6u); // 3 lines and 3 curves; start points are not curves
    // The flags are bits: 0x1 begins a figure, 0x2 ends it, 0x8 closes it and 0x10 marks curves.
    // So 0xa is the closing last line, and 0x13 a whole open figure of curves. Points count the
    // figure's start: the first block is the start plus two lines, and the second is two curves of
    // three points each.
    std::vector<std::string> whole = {
        "0x1:3 0,0 10,0 10,10",
        "0x10:6 11,11 12,12 13,13 5,14 4,13 3,12",
        "0xa:1 0,10",
        "0x13:4 20,20 21,22 23,24 25,-2",
    };
    EXPECT_EQ(Blocks(path), whole);
    EXPECT_EQ(Blocks(path), whole); // vEnumStart starts again
    RECTFX bounds{};
    // The bounds cover control points as well as end points: the bottom, 24, comes from the
    // control point 23,24, while the top, -2, is a curve's end.
    PATHOBJ_vGetBounds(path, &bounds);
    EXPECT_EQ(bounds.xLeft, 0);
    EXPECT_EQ(bounds.yTop, Fix(-2));
    EXPECT_EQ(bounds.xRight, Fix(25));
    EXPECT_EQ(bounds.yBottom, Fix(24));
    PATHDATA pd{};
    // Blocks has just run this path to its end without rewinding it, so the next call has nothing
    // left and must set the count to 0.
    EXPECT_FALSE(PATHOBJ_bEnum(path, &pd)); // past the end
    EXPECT_EQ(pd.count, 0u);

    // Small blocks: runs are cut, curves stay whole, the start point rides with the first block.
    SetPathBlockLimit(2);
    PATHOBJ* small = CreatePath(TwoFigures());
    // With a limit of 2 the opening run of three points splits into 2 and 1, and the second piece
    // has no flags because the figure has already begun. A curve's three points exceed the limit
    // but are kept together, and the last figure has four because its start point is added to the
    // curve.
    EXPECT_EQ(Blocks(small), (std::vector<std::string>{
                                 "0x1:2 0,0 10,0",
                                 "0x0:1 10,10",
                                 "0x10:3 11,11 12,12 13,13",
                                 "0x10:3 5,14 4,13 3,12",
                                 "0xa:1 0,10",
                                 "0x13:4 20,20 21,22 23,24 25,-2",
                             }));

    // A line after Close starts a new figure at the closed one's start; a line first is refused.
    PATHOBJ* reopened =
        CreatePath(PathBuilder().Move(Fix(1), Fix(1)).Line(Fix(4), Fix(1)).Close().Line(Fix(1), Fix(5)));
    // 0xb is begin, end and close together. The second figure begins at 1,1, the start of the
    // closed one and not its last point 4,1, and its flags 0x3 show that it stays open.
    EXPECT_EQ(Blocks(reopened), (std::vector<std::string>{"0xb:2 1,1 4,1", "0x3:2 1,1 1,5"}));
    EXPECT_EQ(CreatePath(PathBuilder().Line(Fix(1), Fix(1))), nullptr);

    for (PATHOBJ* p : {path, small, reopened}) {
        EXPECT_TRUE(DeletePath(p));
    }
    EXPECT_FALSE(DeletePath(path));
    EXPECT_FALSE(PATHOBJ_bEnum(path, &pd)); // a deleted path answers nothing
    ResetControls();
}

TEST(GdiObjectsTest, RectangleClipIsARegionEnumeratedInOrder) {
    ResetControls();
    // This count is compared again after the region's path is deleted, to show that the path was
    // really released.
    size_t paths = LivePathCount();
    // The first two rectangles overlap, and the last has no width, so it adds neither area nor
    // bounds. The union is cut into bands at each change of shape: rows 0 to 5 hold 0-10 and
    // 30-40, rows 5 to 10 hold 0-20, and rows 10 to 15 hold 5-20. That makes four rectangles
    // again, though not the four given.
    CLIPOBJ* clip = CreateRectClip({{0, 0, 10, 10}, {5, 5, 20, 15}, {30, 0, 40, 5}, {50, 50, 50, 60}});
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->iDComplexity, DC_COMPLEX);
    EXPECT_EQ(clip->iFComplexity, FC_RECT4);
    EXPECT_EQ(clip->iMode, TC_RECTANGLES);
    EXPECT_EQ(RectText(clip->rclBounds), "0,0,40,15");
    // A driver takes a zero iUniq to mean that the clip must not be cached, so a real clip needs
    // another value.
    EXPECT_NE(clip->iUniq, 0u);
    EXPECT_EQ(CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0), 4u);
    // The region has four rectangles, and a limit of 3 is exceeded. The answer is then 0xFFFFFFFF
    // and not a count cut down to the limit.
    EXPECT_EQ(CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 3), 0xFFFFFFFFu);
    EXPECT_EQ(Rects(clip, CD_ANY),
              (std::vector<std::string>{"0,0,10,5", "30,0,40,5", "0,5,20,10", "5,10,20,15"}));
    // The opposite direction turns round both the bands and the rectangles within a band, so the
    // list is the exact reverse of the one above.
    EXPECT_EQ(Rects(clip, CD_LEFTUP),
              (std::vector<std::string>{"5,10,20,15", "0,5,20,10", "30,0,40,5", "0,0,10,5"}));

    // Several rectangles a call, as many as the buffer holds.
    struct {
        ULONG c;
        RECTL arcl[3];
    } many;
    // The local struct has the layout of ENUMRECTS, a count followed by rectangles, but with three
    // places. Four rectangles therefore arrive as 3 with TRUE and then 1 with FALSE.
    CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
    EXPECT_TRUE(CLIPOBJ_bEnum(clip, sizeof many, reinterpret_cast<ULONG*>(&many)));
    EXPECT_EQ(many.c, 3u);
    EXPECT_FALSE(CLIPOBJ_bEnum(clip, sizeof many, reinterpret_cast<ULONG*>(&many)));
    EXPECT_EQ(many.c, 1u);
    EXPECT_EQ(RectText(many.arcl[0]), "5,10,20,15");

    // The region as a path of closed rectangles, the driver's to delete.
    EnableCallLog(true);
    PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
    ASSERT_NE(path, nullptr);
    // The second figure is the region's second rectangle, its corners starting at the top left and
    // running along the top edge first. Flags 0xb make each rectangle a complete closed figure in
    // one block.
    EXPECT_EQ(Blocks(path)[1], "0xb:4 30,0 40,0 40,5 30,5");
    EXPECT_FALSE(DeletePath(path)); // not the host's
    EngDeletePath(path);
    EngDeletePath(path); // a second delete does nothing
    std::vector<std::string> log = CallLog();
    // Three entries are expected: the request and the two EngDeletePath calls. The host's own
    // DeletePath, refused above, leaves no entry.
    ASSERT_EQ(log.size(), 3u);
    // rfind with position 0 can match only at the start, so this is a prefix test. The handle
    // after it differs from run to run and is left out.
    EXPECT_EQ(log[0].rfind("CLIPOBJ_ppoGetPath clip=h", 0), 0u);
    // The 7 skips "result=", leaving the name given to the path, which runs to the end of the
    // entry.
    std::string pathName = log[0].substr(log[0].find("result=") + 7);
    EXPECT_EQ(log[1], "EngDeletePath path=" + pathName + " result=1");
    // Once deleted, the path has no name any more, so the second call is logged with null and
    // result 0.
    EXPECT_EQ(log[2], "EngDeletePath path=null result=0");
    EXPECT_EQ(LivePathCount(), paths);

    // One rectangle is DC_RECT; a trivial clip has no path; no rectangle makes no clip.
    CLIPOBJ* one = CreateRectClip({{2, 3, 4, 5}, {2, 3, 4, 4}});
    EXPECT_EQ(one->iDComplexity, DC_RECT);
    EXPECT_EQ(RectText(one->rclBounds), "2,3,4,5");
    EXPECT_NE(one->iUniq, clip->iUniq);
    CLIPOBJ* trivial = CreateTrivialClip(RECTL{0, 0, 8, 8});
    EXPECT_EQ(trivial->iDComplexity, DC_TRIVIAL);
    // A trivial clip still enumerates its bounds as one rectangle, although it has no path to
    // give.
    EXPECT_EQ(Rects(trivial, CD_ANY), (std::vector<std::string>{"0,0,8,8"}));
    EXPECT_EQ(CLIPOBJ_ppoGetPath(trivial), nullptr);
    EXPECT_EQ(CreateRectClip({{5, 5, 5, 9}}), nullptr);
    for (CLIPOBJ* p : {clip, one, trivial}) {
        EXPECT_TRUE(DeleteClip(p));
    }
    // A deleted clip gives the same answer as an exceeded limit, so this value alone does not tell
    // a caller which of the two happened.
    EXPECT_EQ(CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0), 0xFFFFFFFFu);
    ResetControls();
}

TEST(GdiObjectsTest, PathClipFollowsTheFillRule) {
    // Two overlapping rectangles drawn the same way round: the alternate rule leaves their
    // overlap out, the winding rule keeps it.
    PATHOBJ* path = CreatePath(PathBuilder()
                                   .Move(Fix(0), Fix(0))
                                   .Line(Fix(6), Fix(0))
                                   .Line(Fix(6), Fix(4))
                                   .Line(Fix(0), Fix(4))
                                   .Close()
                                   .Move(Fix(2), Fix(2))
                                   .Line(Fix(8), Fix(2))
                                   .Line(Fix(8), Fix(6))
                                   .Line(Fix(2), Fix(6))
                                   .Close());
    CLIPOBJ* alternate = CreatePathClip(path, FP_ALTERNATEMODE);
    CLIPOBJ* winding = CreatePathClip(path, FP_WINDINGMODE);
    ASSERT_NE(alternate, nullptr);
    EXPECT_EQ(alternate->iDComplexity, DC_COMPLEX);
    EXPECT_EQ(alternate->iMode, TC_PATHOBJ);
    EXPECT_EQ(RectText(alternate->rclBounds), "0,0,8,6");
    // In rows 2 to 4 the figures span 0-6 and 2-8. The alternate rule drops 2-6, which lies in
    // both, and leaves 0-2 and 6-8. The winding rule counts 2 there, not zero, and keeps one span
    // 0-8. The rows above and below hold a single figure and agree.
    EXPECT_EQ(Rects(alternate, CD_ANY),
              (std::vector<std::string>{"0,0,6,2", "0,2,2,4", "6,2,8,4", "2,4,8,6"}));
    EXPECT_EQ(Rects(winding, CD_ANY), (std::vector<std::string>{"0,0,6,2", "0,2,8,4", "2,4,8,6"}));
    PATHOBJ* again = CLIPOBJ_ppoGetPath(alternate);
    // A clip made from a path gives back that path's figures, flags included, and not the banded
    // rectangles its enumeration shows.
    EXPECT_EQ(Blocks(again), Blocks(path));
    EngDeletePath(again);
    DeleteClip(alternate);
    DeleteClip(winding);
    DeletePath(path);
}

namespace {
// One record for each call into the driver function. The pointers are borrowed from the engine, so
// a test may read through them only while the brush and surfaces behind them still exist.
struct RealizeCall {
    BRUSHOBJ* brush;
    SURFOBJ* target;
    SURFOBJ* pattern;
    SURFOBJ* mask;
    XLATEOBJ* xlate;
    ULONG hatch;
    int patternLocks; // the pattern's locks during the call
};
// The driver entry has a fixed signature with no place for a test's own data, so calls and the
// failure switch pass through these globals. A test that uses them has to clear the list first.
std::vector<RealizeCall> g_realizeCalls;
bool g_realizeFails = false;

BOOL TestRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlo,
                      ULONG hatch) {
    SurfaceInfo info;
    // The lock count is read here because it matters during the call; by the time the test looks,
    // the lock is gone. If the surface can't be looked up, -1 is recorded, which no expected count
    // matches.
    const int locks = GetSurfaceInfo(pattern->hsurf, &info) ? info.locks : -1;
    g_realizeCalls.push_back({pbo, target, pattern, mask, xlo, hatch, locks});
    auto* block = static_cast<BYTE*>(BRUSHOBJ_pvAllocRbrush(pbo, 156));
    if (!block) {
        return FALSE;
    }
    block[0] = 2;
    // The last of the 156 bytes is marked, so reading it back shows that the block reached the
    // caller at its full size.
    block[155] = 0x5A;
    // The refusal comes after the block has been allocated, so the engine also has to drop an
    // allocated block and not hand it out.
    return g_realizeFails ? FALSE : TRUE;
}
} // namespace

// A path clip is kept to the area it is made for, whatever the path's size, and comes out banded as
// a rectangle clip does: a square far larger than the surface is the surface, and a diamond of
// 2000 rows, each of its own width, is 2000 bands from the top (a path of a million pixels each way
// took minutes to make before). Without an area the clip is kept to 16000 pixels each way.
TEST(GdiObjectsTest, PathClipIsKeptToItsArea) {
    // At 16 units to a pixel this is 16,000,000, which still fits a 32-bit fixed-point coordinate.
    const LONG far = 1000000;
    PATHOBJ* huge = CreatePath(PathBuilder()
                                   .Move(Fix(-far), Fix(-far))
                                   .Line(Fix(far), Fix(-far))
                                   .Line(Fix(far), Fix(far))
                                   .Line(Fix(-far), Fix(far))
                                   .Close());
    const RECTL surface{0, 0, 4000, 3000};
    CLIPOBJ* page = CreatePathClip(huge, FP_WINDINGMODE, &surface);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(RectText(page->rclBounds), "0,0,4000,3000");
    EXPECT_EQ(Rects(page, CD_ANY), (std::vector<std::string>{"0,0,4000,3000"}));

    PATHOBJ* diamond = CreatePath(PathBuilder()
                                      .Move(Fix(1000), Fix(0))
                                      .Line(Fix(2000), Fix(1000))
                                      .Line(Fix(1000), Fix(2000))
                                      .Line(Fix(0), Fix(1000))
                                      .Close());
    // This area contains the whole diamond and starts at negative coordinates, so nothing is cut
    // off and the bands show the shape alone.
    const RECTL wide{-10, -10, 4000, 3000};
    CLIPOBJ* rows = CreatePathClip(diamond, FP_ALTERNATEMODE, &wide);
    ASSERT_NE(rows, nullptr);
    const std::vector<std::string> bands = Rects(rows, CD_RIGHTDOWN);
    // The bound is a little under 2000, which leaves room for rows at the tips that come out empty
    // and for equal neighbours that are joined.
    ASSERT_GE(bands.size(), 1990u);
    int lastTop = -1;
    for (const std::string& band : bands) {
        int l = 0, t = 0, r = 0, b = 0;
        ASSERT_EQ(std::sscanf(band.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4);
        // A convex shape has one span in a row, so each rectangle must start strictly lower than
        // the one before; two with the same top would mean a row was split.
        EXPECT_GT(t, lastTop) << band;
        EXPECT_LT(l, r) << band;
        lastTop = t;
    }
    // The diamond is symmetric about row 1000, so the middle of the list is its widest part, where
    // the left edge is at x = 0.
    EXPECT_EQ(bands[bands.size() / 2].substr(0, 2), "0,") << "the widest row reaches the left corner";

    CLIPOBJ* unbounded = CreatePathClip(huge, FP_WINDINGMODE);
    ASSERT_NE(unbounded, nullptr);
    EXPECT_EQ(RectText(unbounded->rclBounds), "-16000,-16000,16000,16000");
    for (CLIPOBJ* clip : {page, rows, unbounded}) {
        DeleteClip(clip);
    }
    DeletePath(huge);
    DeletePath(diamond);
}

TEST(GdiObjectsTest, PatternBrushIsRealisedOnceByTheDriver) {
    ResetControls();
    // The list is global, and the checks below rely on exact counts and indices from 0.
    g_realizeCalls.clear();
    HDEV hdev = CreateDevice();
    // The driver table stores each entry as a plain PFN, so the function's real type is lost in
    // the cast. The index beside it tells the engine which signature to call it with, and the two
    // must match.
    DRVFN fn{INDEX_DrvRealizeBrush, reinterpret_cast<PFN>(reinterpret_cast<void*>(&TestRealizeBrush))};
    DRVENABLEDATA data{DDI_DRIVER_VERSION_NT5, 1, &fn};
    ASSERT_TRUE(SetDeviceDriverFunctions(hdev, &data));
    HSURF target =
        reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{16, 16}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
    HSURF pattern = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{8, 8}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
    // The brush is created with a target surface and no device, so this link is how the engine
    // gets from brush to driver function.
    ASSERT_TRUE(EngAssociateSurface(target, hdev, 0));
    ULONG mono[2] = {0x000000, 0xFFFFFF};
    HPALETTE monoPal = EngCreatePalette(PAL_INDEXED, 2, mono, 0, 0, 0);
    HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    XLATEOBJ* xlate = CreateXlate(monoPal, rgb);

    BRUSHOBJ* brush = CreatePatternBrush(target, pattern, xlate, HS_DDI_MAX, BR_HOST_ICM);
    ASSERT_NE(brush, nullptr);
    // A solid colour of 0xFFFFFFFF marks a brush that is not solid, which tells a driver to ask
    // for its realisation.
    EXPECT_EQ(brush->iSolidColor, 0xFFFFFFFFu);
    EXPECT_EQ(brush->flColorType, BR_HOST_ICM);
    EXPECT_EQ(brush->pvRbrush, nullptr);
    EnableCallLog(true);
    // The first request calls the driver and keeps the block in pvRbrush. The second returns the
    // same pointer without another call, so only one record is expected.
    void* first = BRUSHOBJ_pvGetRbrush(brush);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush), first);
    EXPECT_EQ(brush->pvRbrush, first);
    EXPECT_EQ(static_cast<BYTE*>(first)[155], 0x5A);
    ASSERT_EQ(g_realizeCalls.size(), 1u);
    // Locking gives the same SURFOBJ that the driver received, so the pointers can be compared.
    // Both locks have to be released before the lock count is checked for 0 below.
    SURFOBJ* targetSo = EngLockSurface(target);
    SURFOBJ* patternSo = EngLockSurface(pattern);
    EXPECT_EQ(g_realizeCalls[0].brush, brush);
    EXPECT_EQ(g_realizeCalls[0].target, targetSo);
    EXPECT_EQ(g_realizeCalls[0].pattern, patternSo);
    EXPECT_EQ(g_realizeCalls[0].mask, nullptr);
    EXPECT_EQ(g_realizeCalls[0].xlate, xlate);
    EXPECT_EQ(g_realizeCalls[0].hatch, HS_DDI_MAX);
    EngUnlockSurface(targetSo);
    EngUnlockSurface(patternSo);
    // The pattern is locked for the driver during the call only, so it can stretch it.
    EXPECT_EQ(g_realizeCalls[0].patternLocks, 1);
    SurfaceInfo patternInfo;
    ASSERT_TRUE(GetSurfaceInfo(pattern, &patternInfo));
    EXPECT_EQ(patternInfo.locks, 0);
    std::vector<std::string> log = CallLog();
    ASSERT_GE(log.size(), 4u);
    // The brush's name is the text after "brush=" up to the next space. It is taken from the log
    // itself, and the following entries must then repeat it.
    std::string name = log[0].substr(log[0].find("brush=") + 6,
                                     log[0].find(' ', log[0].find("brush=")) - log[0].find("brush=") - 6);
    EXPECT_EQ(log[0], "DrvRealizeBrush brush=" + name + " target=" + HandleName(target) +
                          " pattern=" + HandleName(pattern) + " hatch=6");
    // The allocation stands between the driver call and the first pvGetRbrush entry, because it
    // happens inside the realisation and a request is logged with its result once it is finished.
    // The second request finds the block ready and adds only its own line.
    EXPECT_EQ(log[1], "BRUSHOBJ_pvAllocRbrush brush=" + name + " cj=156 result=1");
    EXPECT_EQ(log[2], "BRUSHOBJ_pvGetRbrush brush=" + name + " result=1");
    EXPECT_EQ(log[3], "BRUSHOBJ_pvGetRbrush brush=" + name + " result=1");

    // A refused realisation gives nothing and is asked again; a solid brush is never realised.
    g_realizeFails = true;
    BRUSHOBJ* hatch = CreatePatternBrush(target, pattern, xlate, HS_CROSS);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(hatch), nullptr);
    EXPECT_EQ(hatch->pvRbrush, nullptr);
    g_realizeFails = false;
    EXPECT_NE(BRUSHOBJ_pvGetRbrush(hatch), nullptr);
    // One call came from the first brush and two from this one, the refused and the accepted.
    EXPECT_EQ(g_realizeCalls.size(), 3u);
    EXPECT_EQ(g_realizeCalls[2].hatch, HS_CROSS);
    BRUSHOBJ* solid = CreateSolidBrush(0x123456);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(solid), nullptr);
    EXPECT_EQ(g_realizeCalls.size(), 3u);
    // The engine's hatch brush hands the driver its picture and a table of background and
    // foreground.
    BRUSHOBJ* engineHatch = CreateHatchBrush(target, HS_FDIAGONAL, 0x00FF00, 0xFFFFFF);
    EXPECT_NE(BRUSHOBJ_pvGetRbrush(engineHatch), nullptr);
    ASSERT_EQ(g_realizeCalls.size(), 4u);
    const RealizeCall& call = g_realizeCalls[3];
    EXPECT_EQ(call.hatch, HS_FDIAGONAL);
    EXPECT_EQ(call.pattern->iBitmapFormat, BMF_1BPP);
    EXPECT_EQ(call.pattern->sizlBitmap.cx, 8);
    // Adding lDelta to pvScan0 reaches the second row. 0x40 is binary 01000000, the second pixel
    // from the left, as a diagonal falling to the right needs.
    EXPECT_EQ(static_cast<const BYTE*>(call.pattern->pvScan0)[call.pattern->lDelta], 0x40);
    ASSERT_EQ(call.xlate->cEntries, 2u);
    // The brush takes its foreground first, but the table is indexed by pattern bit: 0 gives the
    // background, white, and 1 the foreground, green.
    EXPECT_EQ(call.xlate->pulXlate[0], 0xFFFFFFu);
    EXPECT_EQ(call.xlate->pulXlate[1], 0x00FF00u);
    EXPECT_TRUE(DeleteBrush(engineHatch));
    // A device without the entry: nothing.
    HDEV plain = CreateDevice();
    HSURF other = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{4, 4}, 0, BMF_1BPP, 0, nullptr));
    EngAssociateSurface(other, plain, 0);
    // The pattern is usable and the target has a device, but that device was given no function
    // table, so the request returns null and the record count stays at 4.
    BRUSHOBJ* unrealisable = CreatePatternBrush(other, pattern, nullptr, HS_DDI_MAX);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(unrealisable), nullptr);
    EXPECT_EQ(g_realizeCalls.size(), 4u);
    EXPECT_EQ(BRUSHOBJ_pvAllocRbrush(nullptr, 4), nullptr);
    EXPECT_EQ(CreatePatternBrush(target, nullptr, nullptr, HS_DDI_MAX), nullptr);

    // The engine's hatch brush is already deleted, so exactly the four brushes in the loop account
    // for the drop.
    size_t brushes = LiveBrushCount();
    for (BRUSHOBJ* p : {brush, hatch, solid, unrealisable}) {
        EXPECT_TRUE(DeleteBrush(p));
    }
    EXPECT_EQ(LiveBrushCount(), brushes - 4);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(brush), nullptr);
    DeleteXlate(xlate);
    EngDeletePalette(monoPal);
    EngDeletePalette(rgb);
    for (HSURF s : {target, pattern, other}) {
        EngDeleteSurface(s);
    }
    DeleteDevice(hdev);
    DeleteDevice(plain);
    ResetControls();
}

TEST(GdiObjectsTest, TranslationBetweenPalettes) {
    ULONG colors[4] = {0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF}; // black, white, red, blue
    HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 4, colors, 0, 0, 0);
    ULONG bw[2] = {0x000000, 0xFFFFFF};
    HPALETTE mono = EngCreatePalette(PAL_INDEXED, 2, bw, 0, 0, 0);
    HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    HPALETTE r565 = EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xF800, 0x07E0, 0x001F);

    XLATEOBJ* toRgb = CreateXlate(indexed, rgb, XO_HOST_ICM);
    ASSERT_NE(toRgb, nullptr);
    EXPECT_EQ(toRgb->flXlate, XO_TABLE | XO_HOST_ICM);
    EXPECT_EQ(toRgb->iSrcType, PAL_INDEXED);
    EXPECT_EQ(toRgb->iDstType, PAL_RGB);
    ASSERT_EQ(toRgb->cEntries, 4u);
    // Palette entries hold red in the high byte, while a PAL_RGB pixel holds it in the low one. So
    // red 0xFF0000 becomes 0x0000FF and blue the reverse; black and white look the same either
    // way.
    EXPECT_EQ(std::vector<ULONG>(toRgb->pulXlate, toRgb->pulXlate + 4),
              (std::vector<ULONG>{0x000000, 0xFFFFFF, 0x0000FF, 0xFF0000}));
    EXPECT_EQ(XLATEOBJ_iXlate(toRgb, 2), 0x0000FFu);
    EXPECT_EQ(XLATEOBJ_iXlate(toRgb, 4), 0u); // past the table
    // With no buffer and a count of 0 the call answers how many entries there are; with a buffer,
    // the count passed limits how many are copied.
    EXPECT_EQ(XLATEOBJ_cGetPalette(toRgb, XO_SRCPALETTE, 0, nullptr), 4u);
    ULONG got[3] = {};
    EXPECT_EQ(XLATEOBJ_cGetPalette(toRgb, XO_SRCPALETTE, 3, got), 3u);
    EXPECT_EQ(got[2], 0xFF0000u);
    EXPECT_EQ(XLATEOBJ_cGetPalette(toRgb, XO_DESTPALETTE, 3, got), 0u); // RGB has no entries

    XLATEOBJ* toMono = CreateXlate(indexed, mono);
    // Colours absent from the target go to the nearest entry. Red and blue each differ from black
    // in one channel and from white in two, so both become index 0.
    EXPECT_EQ(std::vector<ULONG>(toMono->pulXlate, toMono->pulXlate + 4), (std::vector<ULONG>{0, 1, 0, 0}));
    XLATEOBJ* same = CreateXlate(indexed, indexed);
    EXPECT_EQ(same->flXlate, XO_TRIVIAL);
    EXPECT_EQ(XLATEOBJ_iXlate(same, 3), 3u);
    XLATEOBJ* swap = CreateXlate(rgb, bgr);
    // Direct colours have no table to hold, so the flags are neither table nor trivial and each
    // colour is converted when asked.
    EXPECT_EQ(swap->flXlate, 0u);
    EXPECT_EQ(XLATEOBJ_iXlate(swap, 0x0000FF), 0xFF0000u);
    XLATEOBJ* to565 = CreateXlate(bgr, r565);
    // In PAL_BGR red is the high byte, and full red fills the top five bits of a 5-6-5 pixel,
    // 0xF800.
    EXPECT_EQ(XLATEOBJ_iXlate(to565, 0xFF0000), 0xF800u);
    EXPECT_EQ(XLATEOBJ_iXlate(to565, 0xFFFFFF), 0xFFFFu);
    // For a bit-field palette the entries are its three colour masks, in the order red, green,
    // blue, so index 1 holds the green mask.
    EXPECT_EQ(XLATEOBJ_cGetPalette(to565, XO_DESTPALETTE, 3, got), 3u);
    EXPECT_EQ(got[1], 0x07E0u);
    // Without a translation object the colour comes back unchanged.
    EXPECT_EQ(XLATEOBJ_iXlate(nullptr, 7), 7u);
    EXPECT_EQ(CreateXlate(indexed, nullptr), nullptr);

    for (XLATEOBJ* x : {toRgb, toMono, same, swap, to565}) {
        EXPECT_TRUE(DeleteXlate(x));
    }
    EXPECT_EQ(XLATEOBJ_cGetPalette(toRgb, XO_SRCPALETTE, 0, nullptr), 0u);
    for (HPALETTE p : {indexed, mono, rgb, bgr, r565}) {
        EngDeletePalette(p);
    }
}

TEST(GdiObjectsTest, TransformComplexity) {
    struct Case {
        XFORML m;
        ULONG complexity;
    };
    // Each matrix departs from the identity in one way: a shift, an unequal scale, and a quarter
    // turn whose diagonal is zero.
    const Case cases[] = {
        {{1, 0, 0, 1, 0, 0}, GX_IDENTITY},
        {{1, 0, 0, 1, 5, 0}, GX_OFFSET},
        {{1, 0, 0, 2, 0, 0}, GX_SCALE},
        {{0, 1, -1, 0, 0, 0}, GX_GENERAL},
    };
    for (const Case& c : cases) {
        XFORMOBJ* xo = CreateXform(c.m);
        XFORML m{};
        EXPECT_EQ(XFORMOBJ_iGetXform(xo, &m), c.complexity);
        EXPECT_EQ(m.eM22, c.m.eM22);
        // The matrix pointer is optional; the complexity is returned either way.
        EXPECT_EQ(XFORMOBJ_iGetXform(xo, nullptr), c.complexity);
        EXPECT_TRUE(DeleteXform(xo));
        EXPECT_EQ(XFORMOBJ_iGetXform(xo, &m), DDI_ERROR);
    }
}

TEST(GdiObjectsTest, ColourProfilesAndTransformsAreFreedOnce) {
    ResetControls();
    std::vector<BYTE> data(200, 0);
    // 200 fits in one byte, so the big-endian size field is 0, 0, 0, 200 and only its last byte
    // needs setting. Bytes 36 to 39 hold the signature that marks an ICC profile.
    data[3] = 200; // the header's size, big-endian
    std::memcpy(data.data() + 36, "acsp", 4);
    PROFILE profile{PROFILE_MEMBUFFER, data.data(), static_cast<DWORD>(data.size())};
    size_t profiles = LiveProfileCount();
    size_t transforms = LiveTransformCount();
    EnableCallLog(true);
    HPROFILE hp = OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(hp, nullptr);
    LOGCOLORSPACEW lcs{};
    lcs.lcsSignature = LCS_SIGNATURE;
    lcs.lcsCSType = LCS_sRGB;
    HTRANSFORM ht = CreateColorTransformW(&lcs, hp, nullptr, BEST_MODE);
    ASSERT_NE(ht, nullptr);
    EXPECT_EQ(LiveProfileCount(), profiles + 1);
    EXPECT_EQ(LiveTransformCount(), transforms + 1);
    EXPECT_TRUE(DeleteColorTransform(ht));
    EXPECT_TRUE(CloseColorProfile(hp));
    // Both handles are used again after being freed. Each call must fail without touching the live
    // counts, and it is still logged, with result 0.
    EXPECT_FALSE(DeleteColorTransform(ht));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseColorProfile(hp));
    EXPECT_EQ(CreateColorTransformW(&lcs, hp, nullptr, BEST_MODE), nullptr); // closed profile
    // Failed calls are expected in the log in the same order as successful ones, so the list
    // follows the seven calls above one by one.
    std::vector<std::string> expected = {
        "OpenColorProfileW type=2 size=200 result=" + HandleName(hp),
        "CreateColorTransformW profile=" + HandleName(hp) + " target=null flags=0x3 result=" + HandleName(ht),
        "DeleteColorTransform transform=" + HandleName(ht) + " result=1",
        "CloseColorProfile profile=" + HandleName(hp) + " result=1",
        "DeleteColorTransform transform=" + HandleName(ht) + " result=0",
        "CloseColorProfile profile=" + HandleName(hp) + " result=0",
        "CreateColorTransformW profile=" + HandleName(hp) + " target=null flags=0x3 result=null",
    };
    EXPECT_EQ(CallLog(), expected);

    // Data that is not a profile, or is cut short, opens nothing.
    struct Bad {
        size_t size;
        size_t signatureAt;
    };
    // The first case has its signature four bytes too late. The second, 127 bytes, is one short of
    // the 128-byte ICC header. The third has a whole header, but its size field says 200 while
    // only 150 bytes are offered.
    for (Bad bad : {Bad{200, 40}, Bad{127, 36}, Bad{150, 36}}) {
        // The buffer holds at least 200 bytes even when the case is shorter; only the size passed
        // in the PROFILE is cut.
        std::vector<BYTE> bytes(std::max<size_t>(bad.size, 200), 0);
        bytes[3] = 200;
        std::memcpy(bytes.data() + bad.signatureAt, "acsp", 4);
        PROFILE p{PROFILE_MEMBUFFER, bytes.data(), static_cast<DWORD>(bad.size)};
        EXPECT_EQ(OpenColorProfileW(&p, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PROFILE);
    }
    // The profile opened next is good, so the refusal comes from the colour space's missing
    // signature alone.
    lcs.lcsSignature = 0;
    HPROFILE again = OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_EQ(CreateColorTransformW(&lcs, again, nullptr, BEST_MODE), nullptr);
    EXPECT_TRUE(CloseColorProfile(again));
    EXPECT_EQ(LiveProfileCount(), profiles);
    EXPECT_EQ(LiveTransformCount(), transforms);
    ResetControls();
}
