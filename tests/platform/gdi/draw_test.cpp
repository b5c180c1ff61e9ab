// Drawing on engine bitmaps: paths filled with both fill rules and stroked, within clips, with
// solid and pattern brushes and mixes, on 1 and 24 bits per pixel; nearest-neighbour stretching.
#include "gdi/gdi.h"
#include "gdi/host.h"
#include "test_bitmap.h"

#include "platform/winbase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace gryn::gdi;

namespace {

using gdi_test::Bitmap;

// A five-pointed star drawn in one stroke: its centre pentagon is crossed twice.
PathBuilder Star() {
    const double pi = std::acos(-1.0);
    PathBuilder b;
    for (int k = 0; k < 5; ++k) {
        // Starts at the top, since y grows downwards, and turns by 144 degrees each time, which
        // skips one of the five points. Five such steps make 720 degrees, two full turns, and so
        // the centre gets a winding number of 2.
        double a = -pi / 2 + k * 4 * pi / 5;
        // FIX counts sixteenths of a pixel, hence the factor 16 outside the brackets. For k = 0
        // the point is pixel (16, 2), stored as (256, 32).
        FIX x = static_cast<FIX>(std::lround((16 + 14 * std::cos(a)) * 16));
        FIX y = static_cast<FIX>(std::lround((16 + 14 * std::sin(a)) * 16));
        k == 0 ? b.Move(x, y) : b.Line(x, y);
    }
    return b.Close();
}

// A closed rectangle in whole pixels. Filled, it leaves out column r and row b, so Rect(0, 0, 4,
// 4) covers 16 pixels; a cosmetic stroke, however, draws on those two edges too.
PathBuilder Rect(LONG l, LONG t, LONG r, LONG b) {
    return PathBuilder()
        .Move(Fix(l), Fix(t))
        .Line(Fix(r), Fix(t))
        .Line(Fix(r), Fix(b))
        .Line(Fix(l), Fix(b))
        .Close();
}

} // namespace

// Fills the same star under both rules and probes single pixels. The two rules differ at the
// centre alone among these probes: its winding number of 2 is even, so the alternate rule leaves
// it empty, and not zero, so the winding rule fills it.
TEST(GdiDrawTest, StarFilledWithAlternateAndWindingRules) {
    struct Case {
        ULONG format;
        FLONG fl;
        ULONG color;
    };
    PATHOBJ* star = CreatePath(Star());
    // The pairs cover both row orders as well as both depths: the 1-bit bitmap is top-down, the
    // 24-bit one, with no flag, bottom-up. The probes must give the same answers for either.
    for (Case c : {Case{BMF_1BPP, BMF_TOPDOWN, 1}, Case{BMF_24BPP, 0, 0x123456}}) {
        SCOPED_TRACE(c.format);
        BRUSHOBJ* brush = CreateSolidBrush(c.color);
        for (FLONG mode : {FP_ALTERNATEMODE, FP_WINDINGMODE}) {
            // A new bitmap for each rule, since a centre filled under one would hide that the
            // other leaves it empty.
            Bitmap bm(32, 32, c.format, c.fl);
            ASSERT_TRUE(EngFillPath(bm.so(), star, nullptr, brush, nullptr, R2_COPYPEN, mode));
            EXPECT_EQ(bm.At(16, 8), c.color);                                // an arm
            EXPECT_EQ(bm.At(16, 3), c.color);                                // near the top point
            EXPECT_EQ(bm.At(25, 13), c.color);                               // the right arm
            EXPECT_EQ(bm.At(16, 16), mode == FP_WINDINGMODE ? c.color : 0u); // the centre
            EXPECT_EQ(bm.At(16, 14), mode == FP_WINDINGMODE ? c.color : 0u);
            EXPECT_EQ(bm.At(2, 2), 0u);
            EXPECT_EQ(bm.At(16, 1), 0u);
            EXPECT_EQ(bm.At(8, 8), 0u); // between two arms
        }
        DeleteBrush(brush);
    }
    DeletePath(star);
}

// Strokes lines of each kind and probes pixels on and beside them. Cosmetic lines are one pixel
// wide and measure their dashes in pixels, while geometric lines have a width of their own that
// the transform can scale.
TEST(GdiDrawTest, StrokesCosmeticAndGeometric) {
    BRUSHOBJ* pen = CreateSolidBrush(0xFF0000);
    Bitmap bm(24, 16, BMF_24BPP);
    PATHOBJ* box = CreatePath(Rect(2, 2, 12, 8));
    LineAttrs cosmetic = LineAttrs::Cosmetic();
    ASSERT_TRUE(EngStrokePath(bm.so(), box, nullptr, nullptr, pen, nullptr, cosmetic.get(), R2_COPYPEN));
    // One point on each side of the box and one on a corner. The points of the next loop lie
    // directly beside these sides, or inside the box, and prove that the line is no wider than a
    // pixel.
    for (POINTL p : {POINTL{7, 2}, POINTL{12, 5}, POINTL{7, 8}, POINTL{2, 5}, POINTL{2, 2}}) {
        EXPECT_EQ(bm.At(p.x, p.y), 0xFF0000u) << p.x << "," << p.y;
    }
    for (POINTL p : {POINTL{7, 5}, POINTL{7, 1}, POINTL{7, 3}, POINTL{11, 5}, POINTL{13, 5}}) {
        EXPECT_EQ(bm.At(p.x, p.y), 0u) << p.x << "," << p.y;
    }

    // A geometric line 4 wide with butt ends, and the same width doubled by the transform.
    PATHOBJ* line = CreatePath(PathBuilder().Move(Fix(4), Fix(10)).Line(Fix(20), Fix(10)));
    // Centred on y = 10, a width of 4 reaches from 8 to 12. The butt ends stop at x = 4 and x =
    // 20; square ends would add 2 on either side and set the pixels at x = 2 and x = 21 that are
    // checked to be clear.
    LineAttrs wide = LineAttrs::Geometric(4.0f, JOIN_MITER, ENDCAP_BUTT, 10.0f);
    Bitmap geo(24, 24, BMF_1BPP);
    BRUSHOBJ* one = CreateSolidBrush(1);
    ASSERT_TRUE(EngStrokePath(geo.so(), line, nullptr, nullptr, one, nullptr, wide.get(), R2_COPYPEN));
    for (LONG y : {9, 10, 11}) {
        EXPECT_EQ(geo.At(10, y), 1u) << y;
    }
    for (POINTL p : {POINTL{10, 6}, POINTL{10, 13}, POINTL{2, 10}, POINTL{21, 10}}) {
        EXPECT_EQ(geo.At(p.x, p.y), 0u) << p.x << "," << p.y;
    }
    // The transform acts on the pen and not on the path, which is already in device coordinates.
    // The line stays at y = 10 while its width grows to 8, from 6 to 14, so rows 7 and 13 are set
    // and row 4 is not.
    XFORMOBJ* twice = CreateXform(XFORML{2, 0, 0, 2, 0, 0});
    Bitmap scaled(24, 24, BMF_1BPP);
    ASSERT_TRUE(EngStrokePath(scaled.so(), line, nullptr, twice, one, nullptr, wide.get(), R2_COPYPEN));
    EXPECT_EQ(scaled.At(10, 7), 1u);
    EXPECT_EQ(scaled.At(10, 13), 1u);
    EXPECT_EQ(scaled.At(10, 4), 0u);

    // Alternate pixels of a cosmetic line.
    Bitmap dots(16, 2, BMF_1BPP);
    PATHOBJ* row = CreatePath(PathBuilder().Move(Fix(0), Fix(0)).Line(Fix(10), Fix(0)));
    // No dash lengths are given: the flag alone asks for every other pixel, beginning with the
    // first.
    LineAttrs alternate = LineAttrs::Cosmetic({}, LA_ALTERNATE);
    ASSERT_TRUE(EngStrokePath(dots.so(), row, nullptr, nullptr, one, nullptr, alternate.get(), R2_COPYPEN));
    for (LONG x = 0; x < 10; ++x) {
        EXPECT_EQ(dots.At(x, 0), x % 2 == 0 ? 1u : 0u) << x;
    }

    // Styled cosmetic lines: dash and gap lengths in pixels, or a gap first.
    struct Styled {
        FLONG fl;
        const char* pixels;
    };
    // With lengths 3 and 2 the line goes 3 on, 2 off, 3 on, 2 off, 2 on. LA_STARTGAP keeps the
    // lengths in the same order but makes the first one a gap: 3 off, 2 on, 3 off, 2 on, 2 off.
    for (Styled c : {Styled{0, "111001110011"}, Styled{LA_STARTGAP, "000110001100"}}) {
        Bitmap styled(16, 2, BMF_1BPP);
        PATHOBJ* dashRow = CreatePath(PathBuilder().Move(Fix(0), Fix(0)).Line(Fix(12), Fix(0)));
        LineAttrs style = LineAttrs::Cosmetic({3, 2}, c.fl);
        ASSERT_TRUE(
            EngStrokePath(styled.so(), dashRow, nullptr, nullptr, one, nullptr, style.get(), R2_COPYPEN));
        std::string seen;
        for (LONG x = 0; x < 12; ++x) {
            seen += styled.At(x, 0) ? '1' : '0';
        }
        EXPECT_EQ(seen, c.pixels) << c.fl;
        DeletePath(dashRow);
    }

    // Stroke and fill: the outline over the inside.
    Bitmap both(16, 12, BMF_24BPP);
    BRUSHOBJ* fill = CreateSolidBrush(0x00FF00);
    ASSERT_TRUE(EngStrokeAndFillPath(both.so(), box, nullptr, nullptr, pen, cosmetic.get(), fill, nullptr,
                                     R2_COPYPEN, FP_ALTERNATEMODE));
    EXPECT_EQ(both.At(7, 5), 0x00FF00u);
    // Row 2 belongs to the filled area as well, so red here shows that the outline is drawn after
    // the fill. Column 12 lies just outside the fill and is reached by the stroke alone.
    EXPECT_EQ(both.At(7, 2), 0xFF0000u);
    EXPECT_EQ(both.At(12, 5), 0xFF0000u);
    EXPECT_EQ(both.At(0, 0), 0u);

    for (PATHOBJ* p : {box, line, row}) {
        DeletePath(p);
    }
    for (BRUSHOBJ* b : {pen, one, fill}) {
        DeleteBrush(b);
    }
    DeleteXform(twice);
}

// Draws shapes larger than their clip and counts the pixels that come through, for a clip of
// several rectangles, of one rectangle and of a path.
TEST(GdiDrawTest, ClipsAreHonoured) {
    PATHOBJ* all = CreatePath(Rect(0, 0, 16, 16));
    BRUSHOBJ* one = CreateSolidBrush(1);
    Bitmap rects(16, 16, BMF_1BPP);
    CLIPOBJ* clip = CreateRectClip({{1, 1, 4, 4}, {10, 10, 12, 13}});
    ASSERT_TRUE(EngFillPath(rects.so(), all, clip, one, nullptr, R2_COPYPEN, FP_ALTERNATEMODE));
    // 3 x 3 pixels from the first rectangle and 2 x 3 from the second. Right and bottom edges are
    // exclusive, which is why (4, 4) and (12, 12) stay clear below.
    EXPECT_EQ(rects.Count(), 9 + 6);
    EXPECT_EQ(rects.At(1, 1), 1u);
    EXPECT_EQ(rects.At(11, 12), 1u);
    EXPECT_EQ(rects.At(4, 4), 0u);
    EXPECT_EQ(rects.At(12, 12), 0u);

    // A one-rectangle clip and a stroke.
    CLIPOBJ* left = CreateRectClip({{0, 0, 5, 16}});
    Bitmap stroked(16, 16, BMF_1BPP);
    PATHOBJ* line = CreatePath(PathBuilder().Move(Fix(0), Fix(3)).Line(Fix(15), Fix(3)));
    LineAttrs cosmetic = LineAttrs::Cosmetic();
    ASSERT_TRUE(EngStrokePath(stroked.so(), line, left, nullptr, one, nullptr, cosmetic.get(), R2_COPYPEN));
    // The line runs along row 3 from column 0 to 15, and the clip lets columns 0 to 4 through.
    EXPECT_EQ(stroked.Count(), 5);

    // A path clip of two overlapping rectangles with the alternate rule: not their overlap.
    PATHOBJ* twoRects = CreatePath(PathBuilder()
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
    CLIPOBJ* pathClip = CreatePathClip(twoRects, FP_ALTERNATEMODE);
    Bitmap clipped(16, 16, BMF_24BPP);
    BRUSHOBJ* grey = CreateSolidBrush(0x808080);
    // The fill asks for the winding rule while the clip was made with the alternate rule. The hole
    // at (3, 3) can therefore come only from the clip's own rule, which the mode of the drawing
    // must not replace.
    ASSERT_TRUE(EngFillPath(clipped.so(), all, pathClip, grey, nullptr, R2_COPYPEN, FP_WINDINGMODE));
    EXPECT_EQ(clipped.At(1, 1), 0x808080u);
    EXPECT_EQ(clipped.At(7, 5), 0x808080u);
    EXPECT_EQ(clipped.At(3, 3), 0u);
    EXPECT_EQ(clipped.At(9, 9), 0u);
    EXPECT_EQ(clipped.Count(), 32); // 40 pixels of the union less the 8 of the overlap

    for (CLIPOBJ* c : {clip, left, pathClip}) {
        DeleteClip(c);
    }
    for (PATHOBJ* p : {all, line, twoRects}) {
        DeletePath(p);
    }
    DeleteBrush(one);
    DeleteBrush(grey);
}

// Checks where the colour of each pixel comes from, a tiled pattern, a hatch or a mix with the
// page, and then that calls with unusable arguments fail without drawing. The target bitmap is
// carried through the test: the XOR part relies on the checker drawn at its start.
TEST(GdiDrawTest, PatternBrushesMixesAndBadArguments) {
    ResetControls();
    // A 2 x 2 checker pattern through a translation, tiled from the brush origin.
    Bitmap pattern(2, 2, BMF_1BPP);
    RECTL a{0, 0, 1, 1};
    RECTL b{1, 1, 2, 2};
    // Erasing with 1 sets the pixels (0, 0) and (1, 1); the other two keep their 0, which makes
    // the checker.
    EngEraseSurface(pattern.so(), &a, 1);
    EngEraseSurface(pattern.so(), &b, 1);
    ULONG mono[2] = {0x000000, 0xFFFFFF};
    HPALETTE monoPal = EngCreatePalette(PAL_INDEXED, 2, mono, 0, 0, 0);
    HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    XLATEOBJ* xlate = CreateXlate(monoPal, bgr);
    Bitmap target(8, 8, BMF_24BPP);
    // HS_DDI_MAX is the first number past the hatch styles, so it marks a brush that has a bitmap
    // and no hatch.
    BRUSHOBJ* checker = CreatePatternBrush(target.hsurf(), pattern.hsurf(), xlate, HS_DDI_MAX);
    PATHOBJ* square = CreatePath(Rect(0, 0, 4, 4));
    EnableCallLog(true);
    ASSERT_TRUE(EngFillPath(target.so(), square, nullptr, checker, nullptr, R2_COPYPEN, FP_ALTERNATEMODE));
    std::string entry = CallLog().back();
    // The handle of the path is not known to the test, so the entry is matched in two pieces
    // around it: rfind with position 0 tests the beginning, and find looks for the rest. mix=0xd
    // is R2_COPYPEN and options=0x1 is FP_ALTERNATEMODE.
    EXPECT_EQ(entry.rfind("EngFillPath surf=" + HandleName(target.hsurf()) + " path=h", 0), 0u) << entry;
    EXPECT_NE(entry.find(" clip=null mix=0xd options=0x1 result=1"), std::string::npos) << entry;
    EXPECT_EQ(target.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(target.At(1, 0), 0u);
    EXPECT_EQ(target.At(3, 3), 0xFFFFFFu);
    // The pattern's pixel (0, 0) now lands on target (1, 0). Target (0, 0) takes pattern column
    // -1, which wraps round to column 1 and is black.
    POINTL origin{1, 0};
    Bitmap shifted(8, 8, BMF_24BPP);
    ASSERT_TRUE(EngFillPath(shifted.so(), square, nullptr, checker, &origin, R2_COPYPEN, FP_ALTERNATEMODE));
    EXPECT_EQ(shifted.At(0, 0), 0u);
    EXPECT_EQ(shifted.At(1, 0), 0xFFFFFFu);

    // A hatch brush of the engine's own picture: 1 bits the foreground.
    Bitmap hatched(8, 8, BMF_24BPP);
    // Counted before the brush is made, because a hatch brush brings a surface of its own for its
    // picture. Deleting the brush must bring the count back to this value.
    size_t surfaces = LiveSurfaceCount();
    BRUSHOBJ* cross = CreateHatchBrush(target.hsurf(), HS_CROSS, 0x0000FF, 0xFFFF00);
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(LiveSurfaceCount(), surfaces + 1);
    PATHOBJ* all = CreatePath(Rect(0, 0, 8, 8));
    ASSERT_TRUE(EngFillPath(hatched.so(), all, nullptr, cross, nullptr, R2_COPYPEN, FP_ALTERNATEMODE));
    // The cross has its lines on row 4 and column 4 of the 8 x 8 picture; the pixels off both
    // lines get the background colour.
    EXPECT_EQ(hatched.At(4, 0), 0x0000FFu);
    EXPECT_EQ(hatched.At(0, 4), 0x0000FFu);
    EXPECT_EQ(hatched.At(0, 0), 0xFFFF00u);
    EXPECT_EQ(hatched.At(5, 6), 0xFFFF00u);
    EXPECT_TRUE(DeleteBrush(cross));
    EXPECT_EQ(LiveSurfaceCount(), surfaces);
    // A number past the last hatch style is refused, and the refusal must not leave a picture
    // surface behind.
    EXPECT_EQ(CreateHatchBrush(target.hsurf(), HS_DDI_MAX, 0, 1), nullptr);
    EXPECT_EQ(LiveSurfaceCount(), surfaces);
    DeletePath(all);

    // XOR twice gives the bitmap back.
    BRUSHOBJ* solid = CreateSolidBrush(0x0F0F0F);
    // Starts from the checker drawn above: 0xFFFFFF ^ 0x0F0F0F gives 0xF0F0F0 and 0 ^ 0x0F0F0F
    // gives 0x0F0F0F. The same fill once more restores both.
    ASSERT_TRUE(EngFillPath(target.so(), square, nullptr, solid, nullptr, R2_XORPEN, FP_WINDINGMODE));
    EXPECT_EQ(target.At(0, 0), 0xF0F0F0u);
    EXPECT_EQ(target.At(1, 0), 0x0F0F0Fu);
    ASSERT_TRUE(EngFillPath(target.so(), square, nullptr, solid, nullptr, R2_XORPEN, FP_WINDINGMODE));
    EXPECT_EQ(target.At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(target.At(1, 0), 0u);

    // Bad arguments fail and draw nothing.
    LineAttrs cosmetic = LineAttrs::Cosmetic();
    // A zeroed object that the engine did not make. It is passed below as a surface and, through a
    // cast, as a path, and must be refused as either.
    SURFOBJ unknown{};
    HSURF device = EngCreateDeviceSurface(nullptr, SIZEL{8, 8}, BMF_24BPP);
    SURFOBJ* deviceSo = EngLockSurface(device);
    EXPECT_FALSE(EngFillPath(&unknown, square, nullptr, solid, nullptr, R2_COPYPEN, FP_ALTERNATEMODE));
    EXPECT_FALSE(EngFillPath(deviceSo, square, nullptr, solid, nullptr, R2_COPYPEN, FP_ALTERNATEMODE));
    EXPECT_FALSE(EngFillPath(target.so(), square, nullptr, nullptr, nullptr, R2_COPYPEN, FP_ALTERNATEMODE));
    EXPECT_FALSE(EngFillPath(target.so(), reinterpret_cast<PATHOBJ*>(&unknown), nullptr, solid, nullptr,
                             R2_COPYPEN, FP_ALTERNATEMODE));
    EXPECT_FALSE(EngStrokePath(target.so(), square, nullptr, nullptr, solid, nullptr, nullptr, R2_COPYPEN));
    // A matrix of zeros squeezes the pen to nothing and has no inverse, so a geometric line cannot
    // be stroked through it.
    XFORMOBJ* flat = CreateXform(XFORML{0, 0, 0, 0, 0, 0});
    LineAttrs wide = LineAttrs::Geometric(3.0f, JOIN_ROUND, ENDCAP_ROUND, 10.0f);
    EXPECT_FALSE(EngStrokePath(target.so(), square, nullptr, flat, solid, nullptr, wide.get(), R2_COPYPEN));
    // The target already has pixels from the fills above; a fresh bitmap lets a count of 0 prove
    // that nothing was drawn.
    Bitmap untouched(8, 8, BMF_24BPP);
    EXPECT_FALSE(EngStrokeAndFillPath(untouched.so(), square, nullptr, nullptr, nullptr, cosmetic.get(),
                                      solid, nullptr, R2_COPYPEN, FP_ALTERNATEMODE));
    EXPECT_FALSE(EngStrokeAndFillPath(untouched.so(), square, nullptr, flat, solid, wide.get(), solid,
                                      nullptr, R2_COPYPEN, FP_ALTERNATEMODE));
    EXPECT_EQ(untouched.Count(), 0); // no fill without a pen that can be drawn
    // A device surface is no engine bitmap with pixels to tile from, so it cannot serve as a
    // pattern.
    EXPECT_EQ(CreatePatternBrush(target.hsurf(), device, nullptr, HS_DDI_MAX), nullptr);
    EngUnlockSurface(deviceSo);
    EngDeleteSurface(device);

    DeleteXform(flat);
    DeletePath(square);
    DeleteBrush(checker);
    DeleteBrush(solid);
    DeleteXlate(xlate);
    EngDeletePalette(monoPal);
    EngDeletePalette(bgr);
    ResetControls();
}

namespace {

// The driver of the device-surface tests: its DrvFillPath paints the rectangles of the path it is
// handed (closed figures of four points, as the engine hands them) on a page of the test's, in the
// brush's colour; or, told to, hands the path back to the engine.
struct TestDriver {
    // Borrowed from the running test, which has to set it before it draws on the device surface.
    Bitmap* page = nullptr;
    // When set, TestFillPath passes its arguments to EngFillPath on the same device surface and
    // returns that result.
    bool handBack = false;
    int calls = 0;
};
// Global because the driver's table holds a plain function pointer, with no room for a context.
// The tests that draw on a device surface assign it anew before drawing, which also sets the call
// count back to 0.
TestDriver g_driver;

// Reduces each figure of the path to its bounding rectangle and erases that on the page, not on
// the device surface. The clip is ignored on purpose of the check: the clipped cases match a
// bitmap only if the engine's rectangles are already cut to the clip. A figure without exactly
// four points fails the call, and with it the drawing.
BOOL TestFillPath(SURFOBJ* so, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* origin, MIX mix, FLONG fl) {
    ++g_driver.calls;
    if (g_driver.handBack) {
        return EngFillPath(so, ppo, pco, pbo, origin, mix, fl);
    }
    PATHOBJ_vEnumStart(ppo);
    PATHDATA pd{};
    BOOL more = TRUE;
    while (more) {
        // The result says whether more figures follow, and the last figure arrives together with
        // FALSE. The data therefore has to be used before the loop looks at the result.
        more = PATHOBJ_bEnum(ppo, &pd);
        if (pd.count != 4) {
            return FALSE;
        }
        // Both corners start at the first point and the others widen the rectangle, so the order
        // of the four points does not matter. Dividing by 16 turns FIX into pixels: 80 becomes 5.
        RECTL r{pd.pptfx[0].x / 16, pd.pptfx[0].y / 16, pd.pptfx[0].x / 16, pd.pptfx[0].y / 16};
        for (ULONG i = 1; i < 4; ++i) {
            r.left = std::min(r.left, pd.pptfx[i].x / 16);
            r.top = std::min(r.top, pd.pptfx[i].y / 16);
            r.right = std::max(r.right, pd.pptfx[i].x / 16);
            r.bottom = std::max(r.bottom, pd.pptfx[i].y / 16);
        }
        EngEraseSurface(g_driver.page->so(), &r, pbo->iSolidColor);
    }
    return TRUE;
}

// A device surface of a device whose driver fills paths with TestFillPath.
struct DeviceSurface {
    // Sets up the device completely before anything can be drawn: the driver's functions, then the
    // surface, its association with the device, and last the lock that yields the SURFOBJ.
    DeviceSurface(LONG cx, LONG cy) {
        device = CreateDevice();
        DRVFN fn{INDEX_DrvFillPath, reinterpret_cast<PFN>(reinterpret_cast<void*>(&TestFillPath))};
        DRVENABLEDATA data{DDI_DRIVER_VERSION_NT5, 1, &fn};
        SetDeviceDriverFunctions(device, &data);
        hsurf = EngCreateDeviceSurface(nullptr, SIZEL{cx, cy}, BMF_24BPP);
        // HOOK_STROKEPATH is set although the driver's table has no stroke function. Strokes have
        // to reach it through DrvFillPath as well.
        EngAssociateSurface(hsurf, device, HOOK_FILLPATH | HOOK_STROKEPATH);
        so = EngLockSurface(hsurf);
    }
    ~DeviceSurface() {
        // The reverse of the constructor: the lock is given up before the surface is deleted, and
        // the surface before its device.
        EngUnlockSurface(so);
        EngDeleteSurface(hsurf);
        DeleteDevice(device);
    }
    // The object owns its handles, and a copy would release them a second time.
    DeviceSurface(const DeviceSurface&) = delete;
    DeviceSurface& operator=(const DeviceSurface&) = delete;
    HDEV device = nullptr;
    HSURF hsurf = nullptr;
    SURFOBJ* so = nullptr;
};

} // namespace

// On a device surface the engine hands what it draws to the driver's DrvFillPath as the rectangles
// of the pixels covered, so the driver's page gets exactly the pixels the engine draws on a bitmap:
// fills, cosmetic and geometric strokes with dashes of every length (shorter than a pixel, huge),
// and stroke and fill, also through a clip. A driver that hands the rectangles back to the engine
// gets no second hand-over, and the drawing fails. (Before, every drawing on a device surface
// failed, so a dashed pen the driver handed back failed the print.)
TEST(GdiDrawTest, DeviceSurfacesGetThePixelsThroughTheDriversFill) {
    enum Kind { Fill, Stroke, StrokeAndFill };
    struct Case {
        const char* name;
        Kind kind;
        LineAttrs line;
    };
    // The dash lengths go to extremes: a period of 0.002 is far below a pixel, and a first dash of
    // 1e6 is much longer than the page.
    const Case cases[] = {
        {"fill", Fill, LineAttrs::Cosmetic()},
        {"cosmetic dashes", Stroke, LineAttrs::Cosmetic({3, 2})},
        {"geometric solid", Stroke, LineAttrs::Geometric(5.0f, JOIN_MITER, ENDCAP_SQUARE, 10.0f)},
        {"geometric dashes", Stroke,
         LineAttrs::Geometric(4.0f, JOIN_ROUND, ENDCAP_ROUND, 10.0f, {6.0f, 3.0f})},
        {"tiny dashes", Stroke, LineAttrs::Geometric(3.0f, JOIN_BEVEL, ENDCAP_BUTT, 10.0f, {0.001f, 0.001f})},
        {"huge dashes", Stroke,
         LineAttrs::Geometric(3.0f, JOIN_ROUND, ENDCAP_BUTT, 10.0f, {1e6f, 2.0f, 0.5f})},
        {"stroke and fill", StrokeAndFill,
         LineAttrs::Geometric(2.0f, JOIN_ROUND, ENDCAP_ROUND, 10.0f, {5.0f, 5.0f})},
    };
    // The closed figure with its curve lies on the page. The second figure is a line from 100000
    // pixels left of it to 100000 right, so most of the path lies outside the surface.
    PATHOBJ* path = CreatePath(PathBuilder()
                                   .Move(Fix(5), Fix(5))
                                   .Line(Fix(60), Fix(12))
                                   .Bezier(Fix(70), Fix(30), Fix(40), Fix(50), Fix(20), Fix(40))
                                   .Close()
                                   .Move(Fix(-100000), Fix(30))
                                   .Line(Fix(100000), Fix(35)));
    BRUSHOBJ* pen = CreateSolidBrush(0xFF0000);
    BRUSHOBJ* brush = CreateSolidBrush(0x00FF00);
    // Between the two rectangles columns 50 and 51 stay uncovered, so a clip treated as its
    // bounding box would give different pixels.
    CLIPOBJ* clip = CreateRectClip({{0, 0, 50, 64}, {52, 10, 80, 20}});
    for (const Case& c : cases) {
        for (CLIPOBJ* pco : {static_cast<CLIPOBJ*>(nullptr), clip}) {
            SCOPED_TRACE(std::string(c.name) + (pco ? " clipped" : ""));
            Bitmap expected(80, 64, BMF_24BPP);
            Bitmap page(80, 64, BMF_24BPP);
            DeviceSurface device(80, 64);
            g_driver = {&page, false, 0};
            LineAttrs line = c.line;
            // The bitmap and the device surface are drawn on through the same calls, so the
            // surface is the one thing that differs between the two pictures.
            auto draw = [&](SURFOBJ* so) {
                switch (c.kind) {
                case Fill:
                    return EngFillPath(so, path, pco, brush, nullptr, R2_COPYPEN, FP_WINDINGMODE);
                case Stroke:
                    return EngStrokePath(so, path, pco, nullptr, pen, nullptr, line.get(), R2_COPYPEN);
                case StrokeAndFill:
                    return EngStrokeAndFillPath(so, path, pco, nullptr, pen, line.get(), brush, nullptr,
                                                R2_COPYPEN, FP_ALTERNATEMODE);
                }
                return FALSE;
            };
            ASSERT_TRUE(draw(expected.so()));
            ASSERT_TRUE(draw(device.so));
            EXPECT_GT(g_driver.calls, 0);
            // Counts the pixels that are not black, since two empty pictures would also compare
            // equal.
            int drawn = 0;
            for (LONG y = 0; y < 64; ++y) {
                for (LONG x = 0; x < 80; ++x) {
                    ASSERT_EQ(page.At(x, y), expected.At(x, y)) << x << "," << y;
                    drawn += expected.At(x, y) != 0 ? 1 : 0;
                }
            }
            EXPECT_GT(drawn, 50);
            // From here TestFillPath calls back into EngFillPath on the device surface, and the
            // same drawing that has just succeeded must now fail.
            g_driver.handBack = true;
            EXPECT_FALSE(draw(device.so));
        }
    }
    DeleteClip(clip);
    DeleteBrush(pen);
    DeleteBrush(brush);
    DeletePath(path);
    ResetControls();
}

// A stroke and fill whose fill covers no pixel of a device surface (a wide line just above it) still
// hands the driver the pixels of its stroke that reach onto the surface, as on a bitmap.
TEST(GdiDrawTest, ADeviceGetsTheStrokeOfAStrokeAndFillWhoseFillMissesIt) {
    // The line lies at y = -4 and its pen is 10 wide, so the stroke reaches from -9 to 1 and
    // touches row 0. A single straight line encloses nothing, which leaves the fill without
    // pixels.
    PATHOBJ* path = CreatePath(PathBuilder().Move(Fix(10), Fix(-4)).Line(Fix(70), Fix(-4)));
    BRUSHOBJ* pen = CreateSolidBrush(0xFF0000);
    BRUSHOBJ* brush = CreateSolidBrush(0x00FF00);
    LineAttrs line = LineAttrs::Geometric(10.0f, JOIN_ROUND, ENDCAP_BUTT, 10.0f);
    Bitmap expected(80, 64, BMF_24BPP);
    Bitmap page(80, 64, BMF_24BPP);
    DeviceSurface device(80, 64);
    g_driver = {&page, false, 0};
    for (SURFOBJ* so : {expected.so(), device.so}) {
        ASSERT_TRUE(EngStrokeAndFillPath(so, path, nullptr, nullptr, pen, line.get(), brush, nullptr,
                                         R2_COPYPEN, FP_ALTERNATEMODE));
    }
    // Makes sure that there is something to compare: with both pictures empty the loop below would
    // pass as well.
    EXPECT_NE(expected.At(40, 0), 0u) << "the stroke reaches the top row";
    for (LONG y = 0; y < 64; ++y) {
        for (LONG x = 0; x < 80; ++x) {
            ASSERT_EQ(page.At(x, y), expected.At(x, y)) << x << "," << y;
        }
    }
    DeleteBrush(pen);
    DeleteBrush(brush);
    DeletePath(path);
    ResetControls();
}

// A dashed stroke whose dashes along its path (or inside the drawing) pass the engine's limit is
// refused with ERROR_NOT_ENOUGH_MEMORY before anything is drawn, where cairo would walk or keep
// hundreds of millions of dashes; the same path solid, or dashed in periods shorter than a pixel
// (drawn solid), is drawn.
TEST(GdiDrawTest, DashesBeyondTheLimitAreRefused) {
    // 200 lines of some 2000000 pixels each. With a period of 10 that makes about 200000 periods a
    // line and 40 million altogether, nearly all of them outside the 400-pixel bitmap.
    PathBuilder long_;
    for (int i = 0; i < 200; ++i) {
        long_.Move(Fix(-1000000), Fix(i % 40)).Line(Fix(1000000), Fix(39 - i % 40));
    }
    // The other way to too many dashes: 2000 lines that stay on the bitmap. A period of 2 gives
    // about 200 periods a line, 400000 in all, while dashes of 150 and 100 give fewer than two a
    // line.
    PathBuilder dense;
    for (int i = 0; i < 2000; ++i) {
        dense.Move(Fix(0), Fix(i % 40)).Line(Fix(400), Fix(39 - i % 40));
    }
    const struct {
        const char* name;
        PathBuilder path;
        std::vector<FLOATL> dashes;
        bool drawn;
    } cases[] = {
        {"long, dashed", long_, {5.0f, 5.0f}, false},
        {"long, solid", long_, {}, true},
        {"long, dashes under a pixel", long_, {0.2f, 0.2f}, true},
        {"dense, dashed", dense, {1.0f, 1.0f}, false},
        {"dense, few dashes", dense, {150.0f, 100.0f}, true},
    };
    BRUSHOBJ* one = CreateSolidBrush(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PATHOBJ* path = CreatePath(c.path);
        LineAttrs line = LineAttrs::Geometric(2.0f, JOIN_ROUND, ENDCAP_ROUND, 10.0f, c.dashes);
        Bitmap bm(400, 40, BMF_1BPP);
        // Cleared so that the error checked below must come from this stroke and not from an
        // earlier case.
        SetLastError(0);
        EXPECT_EQ(EngStrokePath(bm.so(), path, nullptr, nullptr, one, nullptr, line.get(), R2_COPYPEN) !=
                      FALSE,
                  c.drawn);
        int count = 0;
        // The lines cross the middle of the bitmap, going from row i % 40 to row 39 - i % 40, so a
        // stroke that was drawn leaves pixels in row 20 and a refused one leaves none.
        for (LONG x = 0; x < 400; ++x) {
            count += bm.At(x, 20) != 0 ? 1 : 0;
        }
        EXPECT_EQ(count > 0, c.drawn);
        if (!c.drawn) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
            Bitmap both(400, 40, BMF_1BPP);
            EXPECT_FALSE(EngStrokeAndFillPath(both.so(), path, nullptr, nullptr, one, line.get(), one,
                                              nullptr, R2_COPYPEN, FP_ALTERNATEMODE));
            EXPECT_EQ(both.At(200, 20), 0u) << "no fill without the stroke";
        }
        DeletePath(path);
    }
    DeleteBrush(one);
}

// Stretches a 2 x 2 bitmap of four different colours and reads the corners, which shows directly
// where each source pixel went, and then an uneven width, where the rounding shows.
TEST(GdiDrawTest, StretchBltScalesByNearestNeighbour) {
    ULONG colors[4] = {0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF};
    HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 4, colors, 0, 0, 0);
    HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    XLATEOBJ* xlate = CreateXlate(indexed, bgr);
    Bitmap src(2, 2, BMF_8BPP, 0); // bottom-up
    for (LONG i = 0; i < 4; ++i) {
        // Pixel i gets index i: black and white in the top row, red and blue in the bottom row.
        // The erase colour is the raw index, and the translation turns it into a colour during the
        // stretch.
        RECTL r{i % 2, i / 2, i % 2 + 1, i / 2 + 1};
        EngEraseSurface(src.so(), &r, static_cast<ULONG>(i));
    }
    RECTL whole{0, 0, 2, 2};
    struct Case {
        RECTL dest;
        CLIPOBJ* clip;
        ULONG at00, at30, at03, at33;
    };
    CLIPOBJ* corner = CreateRectClip({{0, 0, 2, 2}});
    // A destination whose left and right, or top and bottom, are swapped mirrors the picture. With
    // left 4 and right 0, the top left corner shows white, the source's top right pixel.
    const Case cases[] = {
        {{0, 0, 4, 4}, nullptr, 0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF},
        {{4, 0, 0, 4}, nullptr, 0xFFFFFF, 0x000000, 0x0000FF, 0xFF0000}, // mirrored across
        {{0, 4, 4, 0}, nullptr, 0xFF0000, 0x0000FF, 0x000000, 0xFFFFFF}, // mirrored down
        {{0, 0, 4, 4}, corner, 0x000000, 0x888888, 0x888888, 0x888888},
    };
    for (const Case& c : cases) {
        Bitmap dst(4, 4, BMF_24BPP);
        RECTL fillAll{0, 0, 4, 4};
        // A grey that none of the four source colours matches, so the pixels that the clip leaves
        // out can be told from drawn ones.
        EngEraseSurface(dst.so(), &fillAll, 0x888888);
        RECTL dest = c.dest;
        ASSERT_TRUE(EngStretchBlt(dst.so(), src.so(), nullptr, c.clip, xlate, nullptr, nullptr, &dest, &whole,
                                  nullptr, COLORONCOLOR));
        EXPECT_EQ(dst.At(0, 0), c.at00);
        EXPECT_EQ(dst.At(3, 0), c.at30);
        EXPECT_EQ(dst.At(0, 3), c.at03);
        EXPECT_EQ(dst.At(3, 3), c.at33);
        // Still within the first 2 x 2 block in each case, and also within the corner clip.
        EXPECT_EQ(dst.At(1, 1), c.at00); // each source pixel is 2 x 2
    }
    // Five pixels to sixteen: every source column is used, in order.
    Bitmap row(5, 1, BMF_8BPP);
    for (LONG x = 0; x < 5; ++x) {
        RECTL r{x, 0, x + 1, 1};
        EngEraseSurface(row.so(), &r, static_cast<ULONG>(x + 1));
    }
    Bitmap wide(16, 1, BMF_8BPP);
    RECTL from{0, 0, 5, 1};
    RECTL to{0, 0, 16, 1};
    ASSERT_TRUE(EngStretchBlt(wide.so(), row.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &to, &from,
                              nullptr, COLORONCOLOR));
    std::string seen;
    for (LONG x = 0; x < 16; ++x) {
        seen += std::to_string(wide.At(x, 0));
    }
    // The steps match sampling at pixel centres, (x + 0.5) * 5 / 16 rounded down. Target 3 gives
    // 1.09, the second source pixel, and target 9 gives 2.97, still the third, which is why the 3
    // appears four times. Sampling at the left edge, x * 5 / 16, would give a fourth 1 instead.
    EXPECT_EQ(seen, "1112223333444555");
    EXPECT_FALSE(EngStretchBlt(wide.so(), row.so(), row.so(), nullptr, nullptr, nullptr, nullptr, &to, &from,
                               nullptr, COLORONCOLOR)); // a mask must be of one bit
    EXPECT_FALSE(EngStretchBlt(wide.so(), row.so(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               &from, nullptr, COLORONCOLOR));
    DeleteClip(corner);
    DeleteXlate(xlate);
    EngDeletePalette(indexed);
    EngDeletePalette(bgr);
}
