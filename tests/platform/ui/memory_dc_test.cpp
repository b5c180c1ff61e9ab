// Off-screen drawing: memory contexts and their bitmaps, the objects selected into them, the
// raster operations of BitBlt and PatBlt, text in a turned font, character widths, arcs and
// outline paths of text.
#include "machine_fixture.h"

#include "ui/host.h"
#include "ui/windc.h"

#include <gtest/gtest.h>

namespace {

using gryn::test::TempMachine;

class MemoryDcTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gryn::ui::ResetUi();
        dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
        bitmap = CreateCompatibleBitmap(dc, 80, 80);
        ASSERT_NE(bitmap, nullptr);
        old = SelectObject(dc, bitmap);
        ASSERT_NE(old, nullptr);
    }
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        gryn::ui::ResetUi();
    }
    RECT Bounds(COLORREF colour) const {
        RECT bounds{80, 80, 0, 0};
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 80; ++x) {
                if (GetPixel(dc, x, y) == colour) {
                    bounds = RECT{std::min<LONG>(bounds.left, x), std::min<LONG>(bounds.top, y),
                                  std::max<LONG>(bounds.right, x + 1), std::max<LONG>(bounds.bottom, y + 1)};
                }
            }
        }
        return bounds;
    }
    HGDIOBJ Font(LONG height, LONG escapement) {
        LOGFONTW font{};
        font.lfHeight = height;
        font.lfEscapement = escapement;
        font.lfWeight = FW_NORMAL;
        const char16_t face[] = u"DejaVu Sans";
        std::copy(std::begin(face), std::end(face), font.lfFaceName);
        return CreateFontIndirectW(&font);
    }

    TempMachine machine_;
    HDC dc = nullptr;
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

TEST_F(MemoryDcTest, BitmapsAndContextsAreObjectsOfTheirOwn) {
    EXPECT_EQ(GetObjectType(bitmap), OBJ_BITMAP);
    BITMAP description{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof description, &description), static_cast<int>(sizeof description));
    EXPECT_EQ(description.bmWidth, 80);
    EXPECT_EQ(description.bmBitsPixel, 32);
    EXPECT_EQ(GetPixel(dc, 0, 0), 0xFFFFFFu) << "a new bitmap is white";
    EXPECT_EQ(GetPixel(dc, 80, 0), CLR_INVALID);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 0, 5), nullptr);
    // A deleted bitmap leaves its contexts drawing nowhere; a deleted context is gone.
    HDC other = CreateCompatibleDC(dc);
    HGDIOBJ small = CreateCompatibleBitmap(other, 4, 4);
    HGDIOBJ first = SelectObject(other, small);
    EXPECT_TRUE(DeleteObject(small));
    EXPECT_EQ(GetPixel(other, 0, 0), CLR_INVALID);
    SelectObject(other, first);
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_FALSE(DeleteDC(other));
    EXPECT_EQ(SelectObject(other, first), nullptr);
}

// Every ternary operation the previews compose with, on a destination of 0x0F0F0F under a source
// of 0x333333 and a brush of 0x555555.
TEST_F(MemoryDcTest, RasterOperations) {
    struct Case {
        const char* name;
        DWORD rop;
        COLORREF expected;
    };
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, 0x333333},
        {"SRCAND", SRCAND, 0x030303},
        {"SRCPAINT", SRCPAINT, 0x3F3F3F},
        {"SRCINVERT", SRCINVERT, 0x3C3C3C},
        {"DSTINVERT", DSTINVERT, 0xF0F0F0},
        {"PATCOPY", PATCOPY, 0x555555},
        {"pattern AND dest", 0x00A000C9, 0x050505},
        {"pattern OR dest", 0x00FA0089, 0x5F5F5F},
        {"BLACKNESS", BLACKNESS, 0},
        {"WHITENESS", WHITENESS, 0xFFFFFF},
    };
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ sourceBitmap = CreateCompatibleBitmap(source, 8, 8);
    HGDIOBJ oldSource = SelectObject(source, sourceBitmap);
    HBRUSH sourceBrush = CreateSolidBrush(0x333333);
    const RECT all{0, 0, 8, 8};
    FillRect(source, &all, sourceBrush);
    HBRUSH destination = CreateSolidBrush(0x0F0F0F);
    HBRUSH pattern = CreateSolidBrush(0x555555);
    HGDIOBJ oldBrush = SelectObject(dc, pattern);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillRect(dc, &all, destination);
        const bool readsSource =
            c.rop == SRCCOPY || c.rop == SRCAND || c.rop == SRCPAINT || c.rop == SRCINVERT;
        EXPECT_TRUE(readsSource ? BitBlt(dc, 2, 2, 4, 4, source, 0, 0, c.rop)
                                : PatBlt(dc, 2, 2, 4, 4, c.rop));
        EXPECT_EQ(GetPixel(dc, 2, 2), c.expected);
        EXPECT_EQ(GetPixel(dc, 5, 5), c.expected);
        EXPECT_EQ(GetPixel(dc, 6, 6), 0x0F0F0Fu) << "outside the block";
    }
    EXPECT_FALSE(PatBlt(dc, 0, 0, 1, 1, SRCCOPY)) << "PatBlt has no source";
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    // A block reaching past the bitmap is cut to it.
    EXPECT_TRUE(PatBlt(dc, 78, 78, 10, 10, BLACKNESS));
    EXPECT_EQ(GetPixel(dc, 79, 79), 0u);
    SelectObject(dc, oldBrush);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(sourceBrush), destination, pattern}) {
        DeleteObject(o);
    }
    SelectObject(source, oldSource);
    DeleteObject(sourceBitmap);
    DeleteDC(source);
}

// A positive height is the cell's; A + B + C of each character make its advance; a font turned
// by 90 degrees draws the text upwards from the top left of its cell.
TEST_F(MemoryDcTest, TextInATurnedFont) {
    HGDIOBJ upright = Font(20, 0);
    HGDIOBJ before = SelectObject(dc, upright);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"HHH", 3, &size));
    EXPECT_EQ(size.cy, 20);
    ABC abc[2]{};
    ASSERT_TRUE(GetCharABCWidthsW(dc, u'H', u'I', abc));
    EXPECT_GT(abc[0].abcB, 0u);
    SIZE one{};
    GetTextExtentPoint32W(dc, u"H", 1, &one);
    EXPECT_EQ(abc[0].abcA + static_cast<LONG>(abc[0].abcB) + abc[0].abcC, one.cx);
    SetTextColor(dc, 0x0000FF);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    ASSERT_TRUE(TextOutW(dc, 10, 10, u"HHH", 3));
    const RECT flat = Bounds(0x0000FF);
    EXPECT_GT(flat.right - flat.left, flat.bottom - flat.top);
    EXPECT_GE(flat.top, 10);
    PatBlt(dc, 0, 0, 80, 80, WHITENESS);
    HGDIOBJ turned = Font(20, 900);
    SelectObject(dc, turned);
    ASSERT_TRUE(TextOutW(dc, 10, 70, u"HHH", 3));
    const RECT standing = Bounds(0x0000FF);
    EXPECT_LT(standing.right - standing.left, standing.bottom - standing.top);
    EXPECT_GE(standing.left, 10) << "the cell lies right of the start";
    EXPECT_LE(standing.bottom, 71) << "and the text runs upwards";
    SelectObject(dc, before);
    DeleteObject(upright);
    DeleteObject(turned);
}

// The outline path of a text draws fewer pixels than the text, within the same bounds; an arc
// whose start and end are the same ray is the whole ellipse.
TEST_F(MemoryDcTest, OutlinePathsAndArcs) {
    HGDIOBJ font = Font(40, 0);
    HGDIOBJ before = SelectObject(dc, font);
    SetTextColor(dc, 0xFF0000);
    TextOutW(dc, 5, 5, u"O", 1);
    const RECT filled = Bounds(0xFF0000);
    int filledCount = 0;
    int outlineCount = 0;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 80; ++x) {
            filledCount += GetPixel(dc, x, y) == 0xFF0000 ? 1 : 0;
        }
    }
    PatBlt(dc, 0, 0, 80, 80, WHITENESS);
    HGDIOBJ pen = CreatePen(PS_SOLID, 1, 0x00FF00);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    EXPECT_FALSE(EndPath(dc)) << "no path begun";
    ASSERT_TRUE(BeginPath(dc));
    TextOutW(dc, 5, 5, u"O", 1);
    EXPECT_EQ(Bounds(0xFF0000).right, 0) << "nothing is drawn inside the bracket";
    ASSERT_TRUE(EndPath(dc));
    ASSERT_TRUE(StrokePath(dc));
    EXPECT_FALSE(StrokePath(dc)) << "the path is used up";
    const RECT outline = Bounds(0x00FF00);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 80; ++x) {
            outlineCount += GetPixel(dc, x, y) == 0x00FF00 ? 1 : 0;
        }
    }
    EXPECT_GT(outlineCount, 0);
    EXPECT_LT(outlineCount, filledCount);
    EXPECT_NEAR(outline.left, filled.left, 1);
    EXPECT_NEAR(outline.bottom, filled.bottom, 1);
    PatBlt(dc, 0, 0, 80, 80, WHITENESS);
    ASSERT_TRUE(Arc(dc, 10, 10, 51, 31, 51, 20, 51, 20));
    const RECT ellipse = Bounds(0x00FF00);
    EXPECT_EQ(ellipse.left, 10);
    EXPECT_EQ(ellipse.top, 10);
    EXPECT_EQ(ellipse.right, 51);
    EXPECT_EQ(ellipse.bottom, 31);
    // A quarter arc from the right to the top stays in the top right quarter.
    PatBlt(dc, 0, 0, 80, 80, WHITENESS);
    ASSERT_TRUE(Arc(dc, 10, 10, 51, 51, 60, 30, 30, 0));
    const RECT quarter = Bounds(0x00FF00);
    EXPECT_GE(quarter.left, 29);
    EXPECT_LE(quarter.bottom, 32);
    SelectObject(dc, oldPen);
    SelectObject(dc, before);
    DeleteObject(pen);
    DeleteObject(font);
}

} // namespace
