// Fonts and strings of the engine: face metrics and names, glyph bitmaps and outlines of a Latin
// and a Japanese face, the font transform, strings laid out horizontally, vertically and turned,
// their enumeration, and text drawn on engine bitmaps.
#include "gdi/gdi.h"
#include "gdi/host.h"
#include "test_bitmap.h"

#include "machine_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace gryn::gdi;

namespace {

// Some checks rest on numbers of this face, such as the cap height of 1493 in 2048 units, so
// another Latin face here would need those numbers measured again.
constexpr char16_t kLatin[] = u"DejaVu Sans";
constexpr char16_t kJapanese[] = u"VL Gothic";

// A font or string of the test, deleted at the end (strings are declared after their font, so
// they go first).
struct FontRef {
    // A refused description leaves fo null without a failure here, so a test that needs the font
    // asserts on fo itself.
    explicit FontRef(const FontDesc& desc) : fo(CreateFont(desc)) {}
    ~FontRef() {
        if (fo) {
            // The engine refuses to delete a font that still has strings, so this expectation also
            // catches a StringRef that outlives its font.
            EXPECT_TRUE(DeleteFont(fo));
        }
    }
    FONTOBJ* fo;
};
struct StringRef {
    StringRef(FONTOBJ* fo, const StringDesc& desc) : so(CreateString(fo, desc)) {}
    ~StringRef() {
        if (so) {
            EXPECT_TRUE(DeleteString(so));
        }
    }
    STROBJ* so;
};

FontDesc Face(const char16_t* face, LONG em, LONG escapement = 0) {
    FontDesc desc;
    desc.face = face;
    desc.emPixels = em;
    desc.escapement = escapement;
    return desc;
}

StringDesc Text(std::u16string text, POINTL origin = {0, 0}) {
    StringDesc desc;
    desc.text = std::move(text);
    desc.origin = origin;
    return desc;
}

// The record keeps its names as byte offsets from its own start, hence the cast to BYTE before the
// addition. The text is read up to its terminating zero.
std::u16string Name(const IFIMETRICS* ifi, PTRDIFF offset) {
    return reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + offset);
}

// Rows are padded to whole bytes and the leftmost pixel is the highest bit. With cx 10 a row takes
// 2 bytes, so pixel (9, 1) is in byte 1 * 2 + 1 = 3 under the mask 0x40. The caller keeps x and y
// inside the bitmap.
bool Bit(const GLYPHBITS* gb, LONG x, LONG y) {
    size_t rowBytes = (static_cast<size_t>(gb->sizlBitmap.cx) + 7) / 8;
    return (gb->aj[static_cast<size_t>(y) * rowBytes + x / 8] & (0x80 >> (x % 8))) != 0;
}

// Goes pixel by pixel rather than byte by byte, so padding bits at the end of a row are not
// counted.
int Bits(const GLYPHBITS* gb) {
    int n = 0;
    for (LONG y = 0; y < gb->sizlBitmap.cy; ++y) {
        for (LONG x = 0; x < gb->sizlBitmap.cx; ++x) {
            n += Bit(gb, x, y);
        }
    }
    return n;
}

// Asks for a single glyph. The result belongs to the font and is not freed here; a failed query is
// recorded as a test failure and gives null as long as the call leaves data alone.
GLYPHDATA* Glyph(FONTOBJ* fo, ULONG mode, HGLYPH hg) {
    void* data = nullptr;
    EXPECT_EQ(FONTOBJ_cGetGlyphs(fo, mode, 1, &hg, &data), 1u);
    return static_cast<GLYPHDATA*>(data);
}

// The font's glyph handle of a character.
HGLYPH GlyphOf(FONTOBJ* fo, char16_t c) {
    // A string of one character does the mapping, and its StringRef deletes it on return, so the
    // lookup does not keep the font from being deleted. The 0 for a failed string is also the
    // handle of the missing glyph.
    StringRef s(fo, Text(std::u16string(1, c)));
    return s.so ? s.so->pgp[0].hg : 0;
}

using gdi_test::Bitmap;

// Each test is bracketed by counts of live fonts, strings and paths. The locals of a test body are
// destroyed before TearDown runs, so a count that differs there means an object was left behind.
class TextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetControls();
        fonts_ = LiveFontCount();
        strings_ = LiveStringCount();
        paths_ = LivePathCount();
    }
    void TearDown() override {
        ResetControls();
        EXPECT_EQ(LiveFontCount(), fonts_);
        EXPECT_EQ(LiveStringCount(), strings_);
        EXPECT_EQ(LivePathCount(), paths_);
    }
    // As a member it exists before SetUp takes the counts and outlasts every font and string a
    // test body declares.
    gryn::test::TempMachine machine_;
    size_t fonts_ = 0;
    size_t strings_ = 0;
    size_t paths_ = 0;
};

TEST_F(TextTest, FacesAreFoundInTheMachinesFontsFolderWithTheirMetrics) {
    struct Case {
        const char16_t* face;
        const char16_t* family; // as the face reports it
        BYTE charSet;
    };
    // The lookup takes a name in other letter case and the Japanese name of the face, and in both
    // cases the metrics report the family name given in the second column.
    for (const Case& c :
         {Case{kLatin, u"DejaVu Sans", ANSI_CHARSET}, Case{u"dejavu SANS", u"DejaVu Sans", ANSI_CHARSET},
          Case{kJapanese, u"VL Gothic", SHIFTJIS_CHARSET},
          Case{u"VL \u30B4\u30B7\u30C3\u30AF", u"VL Gothic", SHIFTJIS_CHARSET}}) {
        SCOPED_TRACE(gryn::test::Utf8(c.face));
        FontDesc desc = Face(c.face, 100);
        FontRef font(desc);
        ASSERT_NE(font.fo, nullptr);
        const IFIMETRICS* ifi = FONTOBJ_pifi(font.fo);
        ASSERT_NE(ifi, nullptr);
        EXPECT_EQ(Name(ifi, ifi->dpwszFamilyName), c.family);
        EXPECT_FALSE(Name(ifi, ifi->dpwszFaceName).empty());
        // The names lie in the same block as the record: behind its fixed part and before cjThis,
        // which counts the whole block. Answers relies on this when it copies cjThis bytes.
        for (PTRDIFF offset :
             {ifi->dpwszFamilyName, ifi->dpwszStyleName, ifi->dpwszFaceName, ifi->dpwszUniqueName}) {
            EXPECT_GE(offset, static_cast<PTRDIFF>(sizeof(IFIMETRICS)));
            EXPECT_LT(offset, static_cast<PTRDIFF>(ifi->cjThis));
        }
        EXPECT_EQ(ifi->jWinCharSet, c.charSet);
        EXPECT_EQ(ifi->usWinWeight, 400);
        EXPECT_GT(ifi->fwdUnitsPerEm, 0);
        EXPECT_GT(ifi->fwdWinAscender, ifi->fwdUnitsPerEm / 2);
        EXPECT_GT(ifi->fwdWinDescender, 0);
        EXPECT_EQ(font.fo->flFontType, FO_TYPE_TRUETYPE);
        EXPECT_EQ(font.fo->sizLogResPpi.cx, 600);
        // A point is 1/72 inch, so the style size is 100 * 72 / 600 = 12.
        EXPECT_EQ(font.fo->ulStyleSize, 12u); // 100 pixels at 600 dpi
        EXPECT_NE(font.fo->iUniq, 0u);
    }
    // An unknown name gets null, not a substitute face. An em of zero and the raster type are
    // refused in the same way.
    EXPECT_EQ(CreateFont(Face(u"No Such Face", 20)), nullptr);
    EXPECT_EQ(CreateFont(Face(kLatin, 0)), nullptr);
    FontDesc raster = Face(kLatin, 20);
    raster.fontType = FO_TYPE_RASTER;
    EXPECT_EQ(CreateFont(raster), nullptr);
}

TEST_F(TextTest, NamesEmbeddingIdsAndSimulationsAreAsAsked) {
    FontDesc desc = Face(kLatin, 40);
    // The face is still looked up by desc.face; familyName and faceName only replace what the
    // metrics report.
    desc.familyName = u"EUDC";
    desc.faceName = u"~font.tmp";
    desc.embedding = 4;
    desc.uniq = 77;
    desc.fontType = FO_TYPE_DEVICE;
    FontRef named(desc);
    ASSERT_NE(named.fo, nullptr);
    const IFIMETRICS* ifi = FONTOBJ_pifi(named.fo);
    EXPECT_EQ(Name(ifi, ifi->dpwszFamilyName), u"EUDC");
    EXPECT_EQ(Name(ifi, ifi->dpwszFaceName), u"~font.tmp");
    EXPECT_EQ(ifi->fsType, 4);
    EXPECT_EQ(named.fo->iUniq, 77u);
    EXPECT_EQ(named.fo->flFontType, FO_TYPE_DEVICE);

    // Without a uniq in the description each font gets its own, so two fonts of the same
    // description can still be told apart.
    FontRef plain(Face(kLatin, 40));
    FontRef other(Face(kLatin, 40));
    EXPECT_NE(plain.fo->iUniq, other.fo->iUniq);
    FontDesc boldDesc = Face(kLatin, 40);
    boldDesc.bold = true;
    FontRef bold(boldDesc);
    FontDesc italicDesc = Face(kLatin, 40);
    italicDesc.italic = true;
    FontRef italic(italicDesc);
    EXPECT_EQ(bold.fo->flFontType, FO_TYPE_TRUETYPE | FO_SIM_BOLD);
    EXPECT_EQ(italic.fo->flFontType, FO_TYPE_TRUETYPE | FO_SIM_ITALIC);
    // Bold inks more pixels and advances further; italic leans the upright stem of an "l".
    HGLYPH l = GlyphOf(plain.fo, u'l');
    const GLYPHDATA* p = Glyph(plain.fo, FO_GLYPHBITS, l);
    const GLYPHDATA* b = Glyph(bold.fo, FO_GLYPHBITS, l);
    const GLYPHDATA* i = Glyph(italic.fo, FO_GLYPHBITS, l);
    EXPECT_GT(Bits(b->gdf.pgb), Bits(p->gdf.pgb));
    EXPECT_GT(b->fxD, p->fxD);
    // An upright "l" is only as wide as its stem, so the lean shows directly as bitmap width; the
    // 4 pixels keep mere rounding from passing as a lean.
    EXPECT_GT(i->gdf.pgb->sizlBitmap.cx, p->gdf.pgb->sizlBitmap.cx + 4);
}

TEST_F(TextTest, GlyphBitmapsHaveTheirShapeOnTheBaseline) {
    // "L" of the Latin face: a stem on the left, a foot on the baseline, nothing top right.
    FontRef latin(Face(kLatin, 64));
    const GLYPHDATA* gd = Glyph(latin.fo, FO_GLYPHBITS, GlyphOf(latin.fo, u'L'));
    ASSERT_NE(gd, nullptr);
    const GLYPHBITS* gb = gd->gdf.pgb;
    const LONG cx = gb->sizlBitmap.cx;
    const LONG cy = gb->sizlBitmap.cy;
    // In whole numbers 64 * 1493 / 2048 is 46, so heights from 44 to 48 pass, which leaves room
    // for rounding and hinting.
    EXPECT_NEAR(cy, 64 * 1493 / 2048, 2); // the cap height
    // Coordinates grow downwards and ptlOrigin is the bitmap's top left corner relative to the
    // glyph's origin. A bitmap 47 high with its top at -47 ends at 0, on the baseline.
    EXPECT_NEAR(gb->ptlOrigin.y + cy, 0, 1);
    EXPECT_GT(gb->ptlOrigin.x, 0);
    for (LONG y = 0; y < cy; ++y) {
        // The bitmap is cut tight to the ink, so the stem fills its first column from top to
        // bottom.
        EXPECT_TRUE(Bit(gb, 0, y)) << y;
    }
    for (LONG x = 0; x < cx; ++x) {
        EXPECT_TRUE(Bit(gb, x, cy - 1)) << x;
        // The top row and the middle row both cross the stem alone, so they must match. With the
        // empty right half this fails for a glyph stored upside down or mirrored.
        EXPECT_EQ(Bit(gb, x, 0), Bit(gb, x, cy / 2)) << x;
        if (x >= cx / 2) {
            EXPECT_FALSE(Bit(gb, x, 0)) << x;
        }
    }
    // The ink box and the bitmap describe the same pixels, with the bottom edge exclusive: top
    // plus height is the first row below the ink.
    EXPECT_EQ(gd->rclInk.left, gb->ptlOrigin.x);
    EXPECT_EQ(gd->rclInk.bottom, gb->ptlOrigin.y + cy);
    EXPECT_GT(gd->fxD, gd->fxAB);
    // fxD counts sixteenths of a pixel, and adding 8 before the shift rounds to the nearest pixel:
    // 571 is 35.69 pixels, and (571 + 8) >> 4 gives 36. ptqD keeps whole pixels in its upper 32
    // bits.
    EXPECT_EQ(gd->ptqD.x.QuadPart >> 32, (gd->fxD + 8) >> 4);
    EXPECT_EQ(gd->ptqD.y.QuadPart, 0);

    // U+53E3 of the Japanese face: a square box, its middle empty.
    FontRef japanese(Face(kJapanese, 64));
    gd = Glyph(japanese.fo, FO_GLYPHBITS, GlyphOf(japanese.fo, u'\u53E3'));
    ASSERT_NE(gd, nullptr);
    gb = gd->gdf.pgb;
    EXPECT_GT(gb->sizlBitmap.cx, 32);
    EXPECT_NEAR(gb->sizlBitmap.cx, gb->sizlBitmap.cy, 16);
    EXPECT_LT(gb->ptlOrigin.y, -32);
    // The samples lie one pixel inside the edges, since the outermost row or column need not be
    // inked along the whole stroke.
    EXPECT_TRUE(Bit(gb, gb->sizlBitmap.cx / 2, 1));
    EXPECT_TRUE(Bit(gb, 1, gb->sizlBitmap.cy / 2));
    EXPECT_TRUE(Bit(gb, gb->sizlBitmap.cx - 2, gb->sizlBitmap.cy / 2));
    EXPECT_FALSE(Bit(gb, gb->sizlBitmap.cx / 2, gb->sizlBitmap.cy / 2));

    // A space inks nothing but advances.
    gd = Glyph(latin.fo, FO_GLYPHBITS, GlyphOf(latin.fo, u' '));
    // The bitmap of a space is present but has no size, so loops over its rows and columns simply
    // do nothing.
    EXPECT_EQ(gd->gdf.pgb->sizlBitmap.cx, 0);
    EXPECT_EQ(gd->gdf.pgb->sizlBitmap.cy, 0);
    EXPECT_GT(gd->fxD, 0);
}

TEST_F(TextTest, OutlinesAreClosedFiguresThatFillLikeTheBitmap) {
    FontRef font(Face(kLatin, 64));
    struct Case {
        char16_t c;
        // Holes count as figures of their own: "O" has an outer and an inner ring, "8" an outer
        // ring and two holes, "L" a single outline of straight lines.
        size_t figures;
        bool curves;
    };
    // FIX holds sixteenths of a pixel, so Fix(40) - 8 is 640 - 8 = 632, which is 39.5 pixels.
    constexpr FIX kDx = Fix(40) - 8;
    constexpr FIX kDy = Fix(80) - 8;
    for (const Case& c : {Case{u'O', 2, true}, Case{u'L', 1, false}, Case{u'8', 3, true}}) {
        SCOPED_TRACE(static_cast<int>(c.c));
        HGLYPH hg = GlyphOf(font.fo, c.c);
        const GLYPHDATA* outline = Glyph(font.fo, FO_PATHOBJ, hg);
        ASSERT_NE(outline, nullptr);
        PATHOBJ* ppo = outline->gdf.ppo;
        EXPECT_EQ((ppo->fl & PO_BEZIERS) != 0, c.curves);
        // Enumerate: each figure starts with a begin block and ends closed; the points are moved to
        // (40, 80) and filled, to be compared with the glyph's bitmap there (half a pixel less: a
        // bitmap's pixel is the square right and below its coordinates, a fill's pixel is centred
        // on them).
        PathBuilder moved;
        size_t figures = 0;
        // Kept across blocks, because a figure may be spread over several of them: only a begin
        // flag may open it and only an end flag may close it.
        bool open = false;
        PATHDATA pd;
        PATHOBJ_vEnumStart(ppo);
        BOOL more;
        do {
            // The return value tells whether more blocks follow this one. The last block arrives
            // together with FALSE, so it has to be handled before the loop condition is looked at.
            more = PATHOBJ_bEnum(ppo, &pd);
            ULONG i = 0;
            // The first point of a begin block is the start of the figure and not the end of a
            // line, so the segments start at index 1.
            if (pd.flags & PD_BEGINSUBPATH) {
                EXPECT_FALSE(open);
                open = true;
                ++figures;
                moved.Move(pd.pptfx[0].x + kDx, pd.pptfx[0].y + kDy);
                i = 1;
            }
            // A curve takes three points, two controls and its end, and starts where the previous
            // segment stopped. A begin block of 7 points thus holds a start point and the curves
            // at 1 to 3 and 4 to 6.
            for (; i < pd.count; i += (pd.flags & PD_BEZIERS) ? 3 : 1) {
                const POINTFIX* p = pd.pptfx + i;
                if (pd.flags & PD_BEZIERS) {
                    // A block has to hold its curves whole; without this check p[1] and p[2] could
                    // be read past the end of the block.
                    ASSERT_LE(i + 3, pd.count);
                    moved.Bezier(p[0].x + kDx, p[0].y + kDy, p[1].x + kDx, p[1].y + kDy, p[2].x + kDx,
                                 p[2].y + kDy);
                } else {
                    moved.Line(p->x + kDx, p->y + kDy);
                }
            }
            if (pd.flags & PD_ENDSUBPATH) {
                EXPECT_TRUE(open);
                EXPECT_TRUE(pd.flags & PD_CLOSEFIGURE);
                open = false;
                moved.Close();
            }
        } while (more);
        EXPECT_FALSE(open);
        EXPECT_EQ(figures, c.figures);

        const GLYPHBITS* gb = Glyph(font.fo, FO_GLYPHBITS, hg)->gdf.pgb;
        RECTFX bounds;
        PATHOBJ_vGetBounds(ppo, &bounds);
        // The bounds come in sixteenths of a pixel, the bitmap's box in whole hinted pixels, so
        // the edges may differ by a little over a pixel.
        EXPECT_NEAR(bounds.xLeft / 16.0, gb->ptlOrigin.x, 1.5);
        EXPECT_NEAR(bounds.yTop / 16.0, gb->ptlOrigin.y, 1.5);
        EXPECT_NEAR(bounds.xRight / 16.0, gb->ptlOrigin.x + gb->sizlBitmap.cx, 1.5);
        EXPECT_NEAR(bounds.yBottom / 16.0, gb->ptlOrigin.y + gb->sizlBitmap.cy, 1.5);

        Bitmap bitmap(160, 120, BMF_1BPP);
        PATHOBJ* path = CreatePath(moved);
        BRUSHOBJ* one = CreateSolidBrush(1);
        // Under the winding rule a hole stays empty only when its figure runs against the one
        // around it, so this fill also checks that the directions survive the enumeration.
        ASSERT_TRUE(EngFillPath(bitmap.so(), path, nullptr, one, nullptr, R2_COPYPEN, FP_WINDINGMODE));
        int same = 0;
        for (LONG y = 0; y < gb->sizlBitmap.cy; ++y) {
            for (LONG x = 0; x < gb->sizlBitmap.cx; ++x) {
                same += Bit(gb, x, y) && bitmap.At(40 + gb->ptlOrigin.x + x, 80 + gb->ptlOrigin.y + y) == 1;
            }
        }
        // The two limits work together, one against missing ink and the other against surplus ink.
        // A glyph of 500 pixels needs more than 450 of them filled, and fewer than 600 pixels
        // filled in all.
        EXPECT_GT(same, Bits(gb) * 9 / 10);
        EXPECT_LT(bitmap.Count(1), Bits(gb) * 12 / 10); // hinting thins the bitmap's stems
        DeleteBrush(one);
        DeletePath(path);
        // The outline is the font's: neither the host nor the driver deletes it.
        EXPECT_FALSE(DeletePath(ppo));
        EngDeletePath(ppo);
        // Getting the same pointer shows that the path outlived both delete calls and that the
        // font keeps its outline instead of building one for each query.
        EXPECT_EQ(Glyph(font.fo, FO_PATHOBJ, hg)->gdf.ppo, ppo);
    }
    // The space's outline has no figure.
    PATHOBJ* space = Glyph(font.fo, FO_PATHOBJ, GlyphOf(font.fo, u' '))->gdf.ppo;
    EXPECT_EQ(space->cCurves, 0u);
}

TEST_F(TextTest, GlyphQueriesRefuseWhatTheyCannotAnswer) {
    FontRef font(Face(kLatin, 20));
    HGLYPH hg = GlyphOf(font.fo, u'A');
    HGLYPH pastEnd = 100000;
    // Both handles are valid, so it is the count of 2 that is refused: the engine answers for one
    // glyph per call.
    HGLYPH two[2] = {hg, hg};
    void* data = nullptr;
    EXPECT_EQ(FONTOBJ_cGetGlyphs(font.fo, FO_HGLYPHS, 1, &hg, &data), 0u);
    EXPECT_EQ(FONTOBJ_cGetGlyphs(font.fo, FO_GLYPHBITS, 2, two, &data), 0u);
    EXPECT_EQ(FONTOBJ_cGetGlyphs(font.fo, FO_GLYPHBITS, 1, &pastEnd, &data), 0u);
    EXPECT_EQ(FONTOBJ_cGetGlyphs(font.fo, FO_PATHOBJ, 1, &pastEnd, &data), 0u);
    EXPECT_EQ(FONTOBJ_cGetGlyphs(font.fo, FO_GLYPHBITS, 1, nullptr, &data), 0u);
    EXPECT_EQ(FONTOBJ_cGetGlyphs(font.fo, FO_GLYPHBITS, 1, &hg, nullptr), 0u);
    // An object the engine did not create. The calls have to recognise this and answer with 0,
    // null or false instead of reading an engine font behind it.
    FONTOBJ stranger{};
    EXPECT_EQ(FONTOBJ_cGetGlyphs(&stranger, FO_GLYPHBITS, 1, &hg, &data), 0u);
    EXPECT_EQ(FONTOBJ_pifi(&stranger), nullptr);
    EXPECT_EQ(FONTOBJ_pxoGetXform(&stranger), nullptr);
    // Placed after all the refused queries, this shows that none of them wrote to the output
    // pointer.
    EXPECT_EQ(data, nullptr);
    EXPECT_FALSE(DeleteFont(&stranger));
    // The font's transform is the font's; a font with strings stays.
    EXPECT_FALSE(DeleteXform(FONTOBJ_pxoGetXform(font.fo)));
    // Declared after the font, the string is destroyed first, so the deletion refused below
    // succeeds when the FontRef goes.
    StringRef s(font.fo, Text(u"A"));
    EXPECT_FALSE(DeleteFont(font.fo));
    EXPECT_NE(FONTOBJ_pifi(font.fo), nullptr);
}

TEST_F(TextTest, TheFontTransformScalesTheEmAndTurnsItByTheEscapement) {
    struct Case {
        // In tenths of a degree, counterclockwise: 300 is 30 degrees, with cosine 0.866 and sine
        // 0.5.
        LONG escapement;
        ULONG complexity;
        double cosine;
        double sine;
    };
    for (const Case& c : {Case{0, GX_SCALE, 1, 0}, Case{900, GX_GENERAL, 0, 1},
                          Case{300, GX_GENERAL, 0.866025, 0.5}, Case{2700, GX_GENERAL, 0, -1}}) {
        SCOPED_TRACE(c.escapement);
        FontRef font(Face(kLatin, 50, c.escapement));
        ASSERT_NE(font.fo, nullptr);
        // Pixels per font unit. A face of 2048 units per em gives 50 / 2048, about 0.0244.
        const double s = 50.0 / FONTOBJ_pifi(font.fo)->fwdUnitsPerEm;
        XFORML m;
        ASSERT_EQ(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(font.fo), &m), c.complexity);
        // A point along the baseline, (1, 0), maps to (eM11, eM12). At 900 that is (0, -s), and
        // since y grows downwards the text runs up; this is why the sine is negative in eM12 and
        // positive in eM21.
        EXPECT_NEAR(m.eM11, s * c.cosine, 1e-6);
        EXPECT_NEAR(m.eM12, -s * c.sine, 1e-6);
        EXPECT_NEAR(m.eM21, s * c.sine, 1e-6);
        EXPECT_NEAR(m.eM22, s * c.cosine, 1e-6);
    }
}

TEST_F(TextTest, StringsGoAlongTheBaselineAtTheFontsAdvances) {
    FontRef font(Face(kLatin, 40));
    StringRef s(font.fo, Text(u"Hi, A", {100, 200}));
    ASSERT_NE(s.so, nullptr);
    EXPECT_EQ(s.so->cGlyphs, 5u);
    EXPECT_EQ(s.so->flAccel, SO_HORIZONTAL);
    EXPECT_EQ(s.so->ulCharInc, 0u);
    EXPECT_EQ(std::u16string(s.so->pwszOrg), u"Hi, A");
    ASSERT_NE(s.so->pgp, nullptr);
    // Follows the pen through the string. Each position is the one before plus that glyph's
    // whole-pixel advance, so advances of 30 and 11 would give 100, 130 and 141. The last value is
    // the right edge checked below.
    LONG x = 100;
    for (ULONG i = 0; i < 5; ++i) {
        const GLYPHPOS& gp = s.so->pgp[i];
        EXPECT_EQ(gp.ptl.x, x) << i;
        EXPECT_EQ(gp.ptl.y, 200);
        EXPECT_EQ(gp.hg, GlyphOf(font.fo, u"Hi, A"[i]));
        // The addresses are compared, not the pixels: a string's glyph and a direct query lead to
        // the same bitmap held by the font.
        EXPECT_EQ(gp.pgdf->pgb, Glyph(font.fo, FO_GLYPHBITS, gp.hg)->gdf.pgb);
        x += static_cast<LONG>(Glyph(font.fo, FO_GLYPHBITS, gp.hg)->ptqD.x.QuadPart >> 32);
    }
    // The background: from the origin to the end of the last advance, the font's cell high.
    const IFIMETRICS* ifi = FONTOBJ_pifi(font.fo);
    EXPECT_EQ(s.so->rclBkGround.left, 100);
    EXPECT_EQ(s.so->rclBkGround.right, x);
    // Ascent and descent are in font units, so they are scaled by 40 pixels per em; one pixel is
    // left for rounding.
    EXPECT_NEAR(s.so->rclBkGround.top, 200 - 40.0 * ifi->fwdWinAscender / ifi->fwdUnitsPerEm, 1);
    EXPECT_NEAR(s.so->rclBkGround.bottom, 200 + 40.0 * ifi->fwdWinDescender / ifi->fwdUnitsPerEm, 1);

    // The whole string in one batch, then nothing; a restart gives it again.
    ULONG count = 0;
    GLYPHPOS* batch = nullptr;
    // FALSE means that no batch follows, not that the call failed, so the count has to be read
    // even then. Failure is DDI_ERROR, as the calls with a null count and a foreign string show.
    EXPECT_EQ(STROBJ_bEnum(s.so, &count, &batch), FALSE);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(batch, s.so->pgp);
    EXPECT_EQ(STROBJ_bEnum(s.so, &count, &batch), FALSE);
    EXPECT_EQ(count, 0u);
    STROBJ_vEnumStart(s.so);
    EXPECT_EQ(STROBJ_bEnum(s.so, &count, &batch), FALSE);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(STROBJ_bEnum(s.so, nullptr, &batch), static_cast<BOOL>(DDI_ERROR));
    STROBJ stranger{};
    EXPECT_EQ(STROBJ_bEnum(&stranger, &count, &batch), static_cast<BOOL>(DDI_ERROR));
    EXPECT_FALSE(DeleteString(&stranger));
}

TEST_F(TextTest, StringsEnumerateInBatchesWhenTheyHaveNoPositionArray) {
    FontRef font(Face(kLatin, 20));
    StringDesc desc = Text(u"abcde", {5, 30});
    // A batch size leaves pgp null, so the positions can be had only by enumeration. Five glyphs
    // in twos come as 2, 2 and 1.
    desc.batch = 2;
    StringRef s(font.fo, desc);
    ASSERT_NE(s.so, nullptr);
    EXPECT_EQ(s.so->pgp, nullptr);
    std::vector<ULONG> counts;
    std::vector<GLYPHPOS> all;
    STROBJ_vEnumStart(s.so);
    BOOL more;
    do {
        ULONG count = 0;
        GLYPHPOS* batch = nullptr;
        more = STROBJ_bEnum(s.so, &count, &batch);
        counts.push_back(count);
        // Copied out at once, so the checks below do not depend on an earlier batch staying valid
        // after the next call.
        all.insert(all.end(), batch, batch + count);
    } while (more == TRUE);
    EXPECT_EQ(counts, (std::vector<ULONG>{2, 2, 1}));
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].ptl.x, 5);
    for (size_t i = 1; i < all.size(); ++i) {
        EXPECT_GT(all[i].ptl.x, all[i - 1].ptl.x);
        EXPECT_EQ(all[i].ptl.y, 30);
    }
}

TEST_F(TextTest, FixedPitchGivenPositionsAndGlyphIndices) {
    FontRef font(Face(kLatin, 30));
    // Narrow and wide letters are mixed, so equal steps can come only from the pitch and not from
    // the advances.
    StringDesc fixed = Text(u"iWi", {10, 50});
    fixed.fixedPitch = 25;
    StringRef f(font.fo, fixed);
    ASSERT_NE(f.so, nullptr);
    EXPECT_EQ(f.so->flAccel, SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL);
    EXPECT_EQ(f.so->ulCharInc, 25u);
    for (ULONG i = 0; i < 3; ++i) {
        EXPECT_EQ(f.so->pgp[i].ptl.x, 10 + 25 * static_cast<LONG>(i));
    }
    EXPECT_EQ(f.so->rclBkGround.left, 10);
    // Three cells of 25 pixels from 10 end at 10 + 75 = 85, whatever the width of the last glyph.
    EXPECT_EQ(f.so->rclBkGround.right, 85);

    StringDesc reversed = fixed;
    reversed.reversed = true;
    StringRef r(font.fo, reversed);
    EXPECT_EQ(r.so->flAccel, SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL | SO_REVERSED);
    // A reversed string runs to the left of its origin, so the third glyph stands two pitches
    // before it, at -40.
    EXPECT_EQ(r.so->pgp[2].ptl.x, 10 - 50);

    StringDesc given = Text(u"ab");
    // The two points differ in y, and with positions given by the caller no flag promises a common
    // baseline. The given background is likewise taken as it is, not computed from the glyphs.
    given.positions = {{3, 40}, {30, 44}};
    given.hasBackground = true;
    given.background = RECTL{1, 2, 3, 4};
    StringRef g(font.fo, given);
    EXPECT_EQ(g.so->flAccel, 0u);
    EXPECT_EQ(g.so->pgp[1].ptl.x, 30);
    EXPECT_EQ(g.so->pgp[1].ptl.y, 44);
    EXPECT_EQ(g.so->rclBkGround.right, 3);

    HGLYPH a = GlyphOf(font.fo, u'a');
    StringDesc indices;
    // With glyphIndices each text unit is a glyph handle and skips the character mapping; pwszOrg
    // then returns the indices themselves.
    indices.text = {static_cast<char16_t>(a), static_cast<char16_t>(a)};
    indices.glyphIndices = true;
    StringRef i(font.fo, indices);
    ASSERT_NE(i.so, nullptr);
    EXPECT_EQ(i.so->flAccel, SO_GLYPHINDEX_TEXTOUT | SO_HORIZONTAL);
    EXPECT_EQ(i.so->pgp[1].hg, a);
    EXPECT_EQ(i.so->pwszOrg[0], static_cast<WCHAR>(a));

    // A character the face lacks takes its missing glyph.
    StringRef missing(font.fo, Text(u"\uE000"));
    EXPECT_EQ(missing.so->pgp[0].hg, 0u);

    StringDesc badPositions = Text(u"abc");
    badPositions.positions = {{0, 0}};
    StringDesc badIndex;
    badIndex.text = u"\uFFFF";
    badIndex.glyphIndices = true;
    StringDesc badPitch = Text(u"a");
    badPitch.fixedPitch = -1;
    // Refused in turn: an empty text, one position for three characters, an index past the face's
    // last glyph, and a negative pitch.
    for (const StringDesc& bad : {Text(u""), badPositions, badIndex, badPitch}) {
        EXPECT_EQ(CreateString(font.fo, bad), nullptr);
    }
    FONTOBJ stranger{};
    EXPECT_EQ(CreateString(&stranger, Text(u"a")), nullptr);
}

TEST_F(TextTest, VerticalStringsStackDownwardsAndTurnedFontsTurnTheirGlyphs) {
    FontRef japanese(Face(kJapanese, 48));
    StringDesc vertical = Text(u"\u53E3\u53E3\u53E3", {100, 100});
    vertical.vertical = true;
    StringRef v(japanese.fo, vertical);
    ASSERT_NE(v.so, nullptr);
    EXPECT_EQ(v.so->flAccel, SO_VERTICAL);
    // Taken from the first pair and then demanded of every glyph, so the test fixes even spacing
    // without knowing the face's exact advance.
    const LONG step = v.so->pgp[1].ptl.y - v.so->pgp[0].ptl.y;
    EXPECT_GT(step, 40);
    EXPECT_LT(step, 72);
    for (ULONG i = 0; i < 3; ++i) {
        EXPECT_EQ(v.so->pgp[i].ptl.x, 100);
        EXPECT_EQ(v.so->pgp[i].ptl.y, 100 + step * static_cast<LONG>(i));
    }
    // The box covers the whole column: it begins more than 30 pixels above the first position and
    // ends below the last one, at 100 + 2 * step.
    EXPECT_LT(v.so->rclBkGround.top, 100 - 30);
    EXPECT_GT(v.so->rclBkGround.bottom, 100 + 2 * step);

    // Turned by 90 degrees, "l" lies on its side left of its origin, and the string goes up.
    FontRef upright(Face(kLatin, 48));
    FontRef turned(Face(kLatin, 48, 900));
    const GLYPHBITS* standing = Glyph(upright.fo, FO_GLYPHBITS, GlyphOf(upright.fo, u'l'))->gdf.pgb;
    const GLYPHDATA* lying = Glyph(turned.fo, FO_GLYPHBITS, GlyphOf(turned.fo, u'l'));
    const GLYPHBITS* gb = lying->gdf.pgb;
    // A quarter turn takes (x, y) to (y, -x), so width and height change places and the old top
    // becomes the left edge. A stem 5 wide and 36 high with its top at -36 turns into one 36 wide
    // and 5 high starting at x -36.
    EXPECT_NEAR(gb->sizlBitmap.cx, standing->sizlBitmap.cy, 1);
    EXPECT_NEAR(gb->sizlBitmap.cy, standing->sizlBitmap.cx, 1);
    EXPECT_NEAR(gb->ptlOrigin.x, standing->ptlOrigin.y, 1);
    EXPECT_LE(gb->ptlOrigin.y + gb->sizlBitmap.cy, 0);
    EXPECT_EQ(lying->ptqD.x.QuadPart >> 32, 0);
    EXPECT_LT(lying->ptqD.y.QuadPart, 0);
    StringRef up(turned.fo, Text(u"ll", {200, 300}));
    // The string runs straight up, yet it carries neither the horizontal nor the vertical flag;
    // the latter stands for strings stacked downwards.
    EXPECT_EQ(up.so->flAccel, 0u);
    EXPECT_EQ(up.so->pgp[1].ptl.x, 200);
    EXPECT_EQ(up.so->pgp[1].ptl.y, 300 + static_cast<LONG>(lying->ptqD.y.QuadPart >> 32));
    EXPECT_LT(up.so->rclBkGround.left, 200 - 40);
    EXPECT_EQ(up.so->rclBkGround.bottom, 300);

    // At 30 degrees the second glyph goes up and right along the baseline.
    FontRef slanting(Face(kLatin, 48, 300));
    StringRef along(slanting.fo, Text(u"HH", {0, 0}));
    const POINTL p = along.so->pgp[1].ptl;
    EXPECT_GT(p.x, 0);
    EXPECT_LT(p.y, 0);
    // y is negated because it grows downwards. Positions are whole pixels and cannot hold the
    // angle exactly, hence the 2 degrees.
    EXPECT_NEAR(std::atan2(-p.y, p.x) * 180 / 3.14159265358979, 30.0, 2.0);
}

// Draws "Hill" at (20, 60) in red on white, with a grey opaque rectangle, within the clip.
void DrawHill(const Bitmap& bitmap, FONTOBJ* fo, STROBJ* so, CLIPOBJ* clip) {
    BRUSHOBJ* red = CreateSolidBrush(0xFF0000);
    BRUSHOBJ* grey = CreateSolidBrush(0xC0C0C0);
    RECTL all{0, 0, bitmap.cx(), bitmap.cy()};
    ASSERT_TRUE(EngEraseSurface(bitmap.so(), &all, 0xFFFFFF));
    RECTL opaque = so->rclBkGround;
    // The low byte of the mix is for the glyphs and the high byte for the background, so both the
    // red and the grey are plainly copied.
    EXPECT_TRUE(EngTextOut(bitmap.so(), so, fo, clip, nullptr, &opaque, red, grey, nullptr,
                           R2_COPYPEN | (R2_COPYPEN << 8)));
    DeleteBrush(red);
    DeleteBrush(grey);
}

TEST_F(TextTest, EngTextOutDrawsTheGlyphBitmapsOverTheOpaqueRectangle) {
    FontRef font(Face(kLatin, 40));
    StringRef s(font.fo, Text(u"Hill", {20, 60}));
    Bitmap bitmap(160, 90, BMF_24BPP);
    DrawHill(bitmap, font.fo, s.so, nullptr);
    // Red exactly where a glyph bitmap has a bit, grey elsewhere in the background box, white
    // outside it.
    std::vector<bool> expected(160 * 90, false);
    int bits = 0;
    for (ULONG i = 0; i < s.so->cGlyphs; ++i) {
        const GLYPHPOS& gp = s.so->pgp[i];
        const GLYPHBITS* gb = gp.pgdf->pgb;
        bits += Bits(gb);
        for (LONG y = 0; y < gb->sizlBitmap.cy; ++y) {
            for (LONG x = 0; x < gb->sizlBitmap.cx; ++x) {
                if (Bit(gb, x, y)) {
                    // The position, the bitmap's offset and the pixel add up to a surface
                    // coordinate. A glyph at (20, 60) with its offset at (3, -30) has its first
                    // pixel at 30 * 160 + 23 = 4823.
                    expected[(gp.ptl.y + gb->ptlOrigin.y + y) * 160 + gp.ptl.x + gb->ptlOrigin.x + x] = true;
                }
            }
        }
    }
    // Keeps the comparison from passing on glyphs that are nearly empty.
    EXPECT_GT(bits, 300);
    const RECTL& box = s.so->rclBkGround;
    for (LONG y = 0; y < 90; ++y) {
        for (LONG x = 0; x < 160; ++x) {
            bool inBox = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            // Ink is looked up before the box, because the glyphs are drawn over the opaque
            // rectangle. The assertion stops at the first wrong pixel instead of reporting up to
            // 14400 of them.
            ULONG want = expected[y * 160 + x] ? 0xFF0000 : inBox ? 0xC0C0C0 : 0xFFFFFF;
            ASSERT_EQ(bitmap.At(x, y), want) << x << "," << y;
        }
    }

    // Within a clip of the left half, the left half is the same and the right half untouched.
    CLIPOBJ* clip = CreateRectClip({RECTL{0, 0, 45, 90}});
    Bitmap clipped(160, 90, BMF_24BPP);
    DrawHill(clipped, font.fo, s.so, clip);
    for (LONG y = 0; y < 90; ++y) {
        for (LONG x = 0; x < 160; ++x) {
            ASSERT_EQ(clipped.At(x, y), x < 45 ? bitmap.At(x, y) : 0xFFFFFFu) << x << "," << y;
        }
    }
    DeleteClip(clip);
}

TEST_F(TextTest, EngTextOutOnOneBitBitmapsWithExtraRectanglesAndMixes) {
    FontRef font(Face(kJapanese, 32));
    StringRef s(font.fo, Text(u"\u65E5\u672C", {4, 40}));
    Bitmap bitmap(80, 60, BMF_1BPP);
    BRUSHOBJ* one = CreateSolidBrush(1);
    int bits = Bits(s.so->pgp[0].pgdf->pgb) + Bits(s.so->pgp[1].pgdf->pgb);
    // The empty rectangle ends the list, as the call is given no count.
    RECTL extra[2] = {RECTL{4, 50, 60, 52}, RECTL{0, 0, 0, 0}};
    EXPECT_TRUE(
        EngTextOut(bitmap.so(), s.so, font.fo, nullptr, extra, nullptr, one, nullptr, nullptr, R2_COPYPEN));
    // The extra rectangle is 56 by 2 pixels, which adds 112. The sum holds only because it lies
    // below the glyphs and the glyphs do not overlap, so no pixel is counted twice.
    EXPECT_EQ(bitmap.Count(1), bits + 56 * 2);
    for (LONG x = 4; x < 60; ++x) {
        EXPECT_EQ(bitmap.At(x, 51), 1u);
    }
    // Drawn again with XOR, everything goes.
    EXPECT_TRUE(
        EngTextOut(bitmap.so(), s.so, font.fo, nullptr, extra, nullptr, one, nullptr, nullptr, R2_XORPEN));
    // XOR clears exactly the pixels that are set, so a count of zero shows that both draws covered
    // the same ones.
    EXPECT_EQ(bitmap.Count(1), 0);

    // Switched on only now, so the two draws above are not in the log and its entries can be
    // counted from zero.
    EnableCallLog(true);
    EXPECT_FALSE(EngTextOut(bitmap.so(), s.so, font.fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            R2_COPYPEN));
    STROBJ stranger{};
    EXPECT_FALSE(EngTextOut(bitmap.so(), &stranger, font.fo, nullptr, nullptr, nullptr, one, nullptr, nullptr,
                            R2_COPYPEN));
    EXPECT_TRUE(
        EngTextOut(bitmap.so(), s.so, font.fo, nullptr, nullptr, nullptr, one, nullptr, nullptr, R2_COPYPEN));
    ULONG count = 0;
    GLYPHPOS* batch = nullptr;
    // This call and the glyph query below are services a driver calls, not drawing calls. They are
    // made to show that they add no entry: the log stays at three.
    STROBJ_bEnum(s.so, &count, &batch);
    void* data = nullptr;
    HGLYPH hg = s.so->pgp[0].hg;
    FONTOBJ_cGetGlyphs(font.fo, FO_GLYPHBITS, 1, &hg, &data);
    std::vector<std::string> log = CallLog();
    ASSERT_EQ(log.size(), 3u);
    // Finding the text at position 0 with the search limited to 0 is a test for a prefix.
    EXPECT_EQ(log[0].rfind("EngTextOut surf=h", 0), 0u) << log[0];
    EXPECT_NE(log[0].find(" result=0"), std::string::npos);
    EXPECT_NE(log[1].find(" str=null"), std::string::npos);
    // 0xd is R2_COPYPEN, with nothing in the high byte because no background mix was passed.
    EXPECT_NE(log[2].find(" opaque=0 mix=0xd result=1"), std::string::npos) << log[2];
    DeleteBrush(one);
}

// What a font answers, copied out: its metrics record and the bitmap glyphs of a few characters.
struct FontAnswers {
    // Copies are needed because the memory belongs to the font, and the answers are compared after
    // that font is gone.
    std::vector<BYTE> ifi;
    std::vector<std::vector<BYTE>> glyphs; // GLYPHDATA's advance, then the GLYPHBITS

    bool operator==(const FontAnswers&) const = default;
};

FontAnswers Answers(FONTOBJ* fo, const std::u16string& chars) {
    FontAnswers answers;
    const auto* ifi = reinterpret_cast<const BYTE*>(FONTOBJ_pifi(fo));
    answers.ifi.assign(ifi, ifi + FONTOBJ_pifi(fo)->cjThis);
    for (char16_t c : chars) {
        const GLYPHDATA* gd = Glyph(fo, FO_GLYPHBITS, GlyphOf(fo, c));
        const GLYPHBITS* gb = gd->gdf.pgb;
        // The division comes before the multiplication since each row is padded by itself: 10 by
        // 20 pixels take 2 * 20 = 40 bytes.
        const size_t bytes = (static_cast<size_t>(gb->sizlBitmap.cx) + 7) / 8 * gb->sizlBitmap.cy;
        // Only the advance is taken from GLYPHDATA, because the structure also holds pointers,
        // which differ from font to font.
        std::vector<BYTE> glyph(reinterpret_cast<const BYTE*>(&gd->fxD),
                                reinterpret_cast<const BYTE*>(&gd->fxD) + sizeof gd->fxD);
        // From the start of the header to the end of the last row, so size and origin are compared
        // along with the pixels.
        glyph.insert(glyph.end(), reinterpret_cast<const BYTE*>(gb), gb->aj + bytes);
        answers.glyphs.push_back(std::move(glyph));
    }
    return answers;
}

// Fonts made again and again, of one face at several sizes alive together and of more
// realisations than the engine keeps, answer what a font made alone answers.
TEST_F(TextTest, FontsMadeManyTimesKeepAnsweringTheSameMetricsAndGlyphs) {
    struct Case {
        const char16_t* face;
        LONG em;
        LONG escapement;
        bool bold;
        std::u16string chars;
    };
    // The next three differ from the first in one property each, size, turn or weight, so an
    // answer mixed up between two fonts of the face shows.
    const std::vector<Case> cases = {{kLatin, 40, 0, false, u"Lg@"},
                                     {kLatin, 90, 0, false, u"Lg@"},
                                     {kLatin, 40, 900, false, u"Lg@"},
                                     {kLatin, 40, 0, true, u"Lg@"},
                                     {kJapanese, 40, 0, false, u"\u53E3A"}};
    auto desc = [](const Case& c) {
        FontDesc d = Face(c.face, c.em, c.escapement);
        d.bold = c.bold;
        return d;
    };
    // Each font here is deleted before the next is made, which gives answers that no other font of
    // this test can have disturbed.
    std::vector<FontAnswers> alone;
    for (const Case& c : cases) {
        FontRef font(desc(c));
        ASSERT_NE(font.fo, nullptr);
        alone.push_back(Answers(font.fo, c.chars));
    }
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Held by pointer because a FontRef deletes its font when destroyed; a vector that copied
        // them while growing would delete fonts still in use.
        std::vector<std::unique_ptr<FontRef>> live;
        for (const Case& c : cases) {
            live.push_back(std::make_unique<FontRef>(desc(c)));
            ASSERT_NE(live.back()->fo, nullptr);
        }
        // Asked in turn, last made first, so each font's glyphs follow another font's.
        for (size_t i = cases.size(); i-- > 0;) {
            EXPECT_TRUE(Answers(live[i]->fo, cases[i].chars) == alone[i]) << i;
        }
    }
    // Many sizes alive at once: the first font made still answers after all the others.
    std::vector<std::unique_ptr<FontRef>> sizes;
    // Forty sizes, 20 to 59, where index k holds em 20 + k. That makes sizes[20] the 40-pixel font
    // recorded as alone[0].
    for (LONG em = 20; em < 60; ++em) {
        sizes.push_back(std::make_unique<FontRef>(Face(kLatin, em)));
        ASSERT_NE(sizes.back()->fo, nullptr);
    }
    FontRef forty(Face(kLatin, 40));
    // The temporary font lives to the end of the full expression, so it is still there while
    // Answers copies from it.
    EXPECT_TRUE(Answers(sizes.front()->fo, u"Lg@") == Answers(FontRef(Face(kLatin, 20)).fo, u"Lg@"));
    EXPECT_TRUE(Answers(sizes[20]->fo, u"Lg@") == alone[0]);
    EXPECT_TRUE(Answers(forty.fo, u"Lg@") == alone[0]);
}

// The folder is read once and again when its files change: a face removed is no longer found and
// a face added is, also when the folder's earlier listing was old enough to be trusted.
TEST_F(TextTest, FacesAddedToOrRemovedFromTheFontsFolderAreSeen) {
    namespace fs = std::filesystem;
    const fs::path folder = FontsFolder();
    const fs::path file = folder / "VL-PGothic-Regular.ttf";
    // The folder holds links to the font files, so removing one leaves the font itself alone, and
    // the remembered target is enough to put it back.
    const fs::path target = fs::read_symlink(file);
    ASSERT_FALSE(target.empty());
    // Adding or removing a file sets the folder's time to now, so this has to run after the change
    // to make it look an hour old.
    auto age = [&] { fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1)); };
    auto found = [](const char16_t* face) {
        // The font is deleted as soon as it is made, so the probe leaves nothing alive for
        // TearDown to count.
        FONTOBJ* fo = CreateFont(Face(face, 30));
        return fo && DeleteFont(fo);
    };
    EXPECT_TRUE(found(u"VL PGothic"));
    fs::remove(file);
    age();
    EXPECT_FALSE(found(u"VL PGothic"));
    EXPECT_TRUE(found(kJapanese));
    fs::create_symlink(target, file);
    // Asked right after the change, while the folder's time is still fresh; the next call asks
    // again with the time set back and the files as they were.
    EXPECT_TRUE(found(u"VL PGothic"));
    age();
    EXPECT_TRUE(found(u"VL PGothic"));
    fs::remove(file);
    age();
    EXPECT_FALSE(found(u"VL PGothic"));
    fs::create_symlink(target, file);
    age();
    EXPECT_TRUE(found(u"VL PGothic"));
}

// The folder's faces are known by the names their files hold: a face in a collection is found
// under its family, and files that hold no face (text, an empty file, a font cut short, a
// collection whose faces lie past its end) are passed over without harm to the others.
TEST_F(TextTest, FacesOfCollectionsAreFoundAndFilesOfNoFaceArePassedOver) {
    namespace fs = std::filesystem;
    const fs::path folder = FontsFolder();
    const fs::path single = folder / "VL-PGothic-Regular.ttf";
    std::string font;
    {
        // Has to come before the link is removed below, since the collection is built from these
        // bytes.
        std::ifstream in(fs::read_symlink(single), std::ios::binary);
        font.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The table count at bytes 4 and 5 and the table directory from byte 12 are read further down,
    // so a shorter file must stop the test here.
    ASSERT_GT(font.size(), 12u);
    // Font files store numbers with the highest byte first: 0x00010000 is written as 00 01 00 00.
    auto be32 = [](std::string& bytes, size_t at, std::uint32_t value) {
        for (int k = 0; k < 4; ++k) {
            bytes[at + k] = static_cast<char>(value >> (24 - 8 * k));
        }
    };
    auto read32 = [](const std::string& bytes, size_t at) {
        std::uint32_t value = 0;
        for (int k = 0; k < 4; ++k) {
            // char may be signed, and a byte such as 0xFF would then set all the higher bits of
            // the value; the cast prevents that.
            value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
        }
        return value;
    };
    // A collection of two faces, both the font's: its header (tag, version, count, two offsets),
    // then the font with the offsets of its tables moved past the header.
    const std::uint32_t header = 20;
    std::string collection(header, '\0');
    collection.replace(0, 4, "ttcf");
    be32(collection, 4, 0x00010000);
    be32(collection, 8, 2);
    // Both offsets lead to the same font right behind the header, so the collection counts two
    // faces with a single body.
    be32(collection, 12, header);
    be32(collection, 16, header);
    std::string moved = font;
    const size_t tables = static_cast<unsigned char>(font[4]) << 8 | static_cast<unsigned char>(font[5]);
    for (size_t i = 0; i < tables; ++i) {
        // Directory records are 16 bytes long, start at byte 12 and hold the table's offset at
        // their byte 8. Offsets count from the start of the file, so a table at 300 is found at
        // 320 once the header stands before it.
        be32(moved, 12 + i * 16 + 8, read32(font, 12 + i * 16 + 8) + header);
    }
    collection += moved;
    auto write = [&](const char* name, const std::string& bytes) {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before a font is looked up.
        std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    auto found = [](const char16_t* face) {
        FONTOBJ* fo = CreateFont(Face(face, 30));
        return fo && DeleteFont(fo);
    };
    // With the single file gone, the collection is the only one of the files written here that can
    // supply VL PGothic.
    fs::remove(single);
    write("collection.ttc", collection);
    write("notes.txt", "not a font");
    write("empty.ttf", "");
    write("cut.ttf", font.substr(0, 400));
    std::string pastEnd = collection.substr(0, header);
    // The file ends after its 20 header bytes, so the first offset points just at its end and the
    // second far beyond. Adding 16 to 0x7FFFFFF0 already exceeds a signed 32-bit number, so a
    // bounds check must not overflow.
    be32(pastEnd, 16, 0x7FFFFFF0);
    write("past-end.ttc", pastEnd);
    // Comes after the last write, because each new file would set the folder's time to now again.
    fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_TRUE(found(u"VL PGothic"));
    EXPECT_TRUE(found(u"VL P\u30B4\u30B7\u30C3\u30AF"));
    EXPECT_TRUE(found(kLatin));
    EXPECT_TRUE(found(kJapanese));
    EXPECT_FALSE(found(u"No Such Face"));
}

} // namespace
