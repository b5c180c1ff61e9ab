// The drawing calls of device contexts: pen, brush and text colours, lines without their end
// point, outlined rectangles and polygons, text measured and drawn in the dialogs' font.
#include "machine_fixture.h"

#include "ui/host.h"
#include "ui/winpaint.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using gryn::test::TempMachine;

// What the test window paints on WM_PAINT, on a white client area.
std::function<void(HDC)> g_painter;

// Runs the painter between BeginPaint and EndPaint, after a white fill, so a pixel no painter
// touched reads back as kWhite. With no painter set, the client area is just white.
LRESULT DrawingProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    RECT client;
    GetClientRect(hwnd, &client);
    // A system colour index plus one may stand in for a brush handle; the one added keeps index 0
    // apart from a null handle.
    FillRect(hdc, &client, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    if (g_painter) {
        g_painter(hdc);
    }
    EndPaint(hwnd, &paint);
    return 0;
}

class PaintGdiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gryn::ui::ResetUi();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &DrawingProcedure;
        wc.lpszClassName = u"PaintGdiTest";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        // Visible, because DrawWindowToBitmap refuses a hidden window; the 100 by 60 size is the
        // one the text test's box repeats.
        window = CreateWindowExW(0, u"PaintGdiTest", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // The painter may hold references to locals of the test body that has just ended, so it is
        // dropped before the windows are reset.
        g_painter = nullptr;
        gryn::ui::ResetUi();
    }
    // The window painted by the painter; pixels 0x00RRGGBB.
    gryn::ui::WindowPicture Paint(std::function<void(HDC)> painter) {
        g_painter = std::move(painter);
        gryn::ui::WindowPicture picture;
        // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function that
        // yields a value.
        EXPECT_TRUE(gryn::ui::DrawWindowToBitmap(window, &picture));
        return picture;
    }
    static std::uint32_t At(const gryn::ui::WindowPicture& p, int x, int y) {
        // Rows lie one after another from the top: in a picture 100 wide, (10, 5) is pixel 510.
        // The point must lie inside the picture.
        return p.pixels[static_cast<std::size_t>(y * p.width + x)];
    }

    TempMachine machine_;
    HWND window = nullptr;
};

constexpr std::uint32_t kWhite = 0xFFFFFF;
// Pixels hold red in the high byte and COLORREF in the low one, so a pen set to 0x0000FF is found
// as kRed.
constexpr std::uint32_t kRed = 0xFF0000;   // as a pixel
constexpr std::uint32_t kGreen = 0x00FF00; // as a pixel
constexpr std::uint32_t kBlue = 0x0000FF;  // as a pixel

TEST_F(PaintGdiTest, LinesRectanglesAndPolygonsUseThePenAndBrush) {
    const gryn::ui::WindowPicture picture = Paint([](HDC hdc) {
        EXPECT_EQ(SetDCPenColor(hdc, 0x0000FF), 0u) << "black at first";
        EXPECT_EQ(SetDCBrushColor(hdc, 0x00FF00), 0xFFFFFFu) << "white at first";
        Rectangle(hdc, 10, 10, 30, 30);
        // Only what follows is blue: the rectangle keeps its red outline, while the brush stays
        // green for the polygon.
        SetDCPenColor(hdc, 0xFF0000);
        POINT old{};
        MoveToEx(hdc, 40, 5, nullptr);
        LineTo(hdc, 60, 5);
        // LineTo moved the current position to (60, 5) although it left that pixel undrawn.
        MoveToEx(hdc, 70, 20, &old);
        EXPECT_EQ(old.x, 60);
        // Drawn upwards, the line covers y 20 down to 11 and leaves out 10.
        LineTo(hdc, 70, 10);
        const POINT triangle[3] = {{40, 40}, {60, 40}, {50, 55}};
        EXPECT_TRUE(Polygon(hdc, triangle, 3));
        EXPECT_FALSE(Polygon(hdc, triangle, 1));
    });
    EXPECT_EQ(At(picture, 10, 10), kRed) << "outline";
    EXPECT_EQ(At(picture, 29, 29), kRed);
    EXPECT_EQ(At(picture, 20, 20), kGreen) << "fill";
    EXPECT_EQ(At(picture, 30, 30), kWhite) << "right and bottom left out";
    EXPECT_EQ(At(picture, 40, 5), kBlue);
    EXPECT_EQ(At(picture, 59, 5), kBlue);
    EXPECT_EQ(At(picture, 60, 5), kWhite) << "the end point left out";
    EXPECT_EQ(At(picture, 70, 11), kBlue);
    EXPECT_EQ(At(picture, 70, 10), kWhite);
    EXPECT_EQ(At(picture, 50, 45), kGreen) << "inside the polygon";
}

TEST_F(PaintGdiTest, TextIsMeasuredAndDrawnInTheTextColour) {
    SIZE one{};
    SIZE two{};
    RECT calc{5, 5, 5, 5};
    const gryn::ui::WindowPicture picture = Paint([&](HDC hdc) {
        EXPECT_EQ(GetTextColor(hdc), 0u);
        EXPECT_EQ(SetTextColor(hdc, 0x0000FF), 0u);
        // A count of 1 measures the first M alone, and -1 measures up to the terminator.
        EXPECT_TRUE(GetTextExtentPoint32W(hdc, u"MM", 1, &one));
        EXPECT_TRUE(GetTextExtentPoint32W(hdc, u"MM", -1, &two));
        // DT_CALCRECT resizes the rectangle without drawing, so the red pixels counted below come
        // from the second call.
        EXPECT_GT(DrawTextW(hdc, u"MM", -1, &calc, DT_CALCRECT), 0);
        RECT box{0, 0, 100, 60};
        DrawTextW(hdc, u"MMMM", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    });
    EXPECT_GT(one.cx, 0);
    EXPECT_EQ(two.cx, 2 * one.cx);
    EXPECT_EQ(calc.right - calc.left, two.cx);
    EXPECT_EQ(calc.bottom - calc.top, two.cy);
    int red = 0;
    for (std::uint32_t pixel : picture.pixels) {
        red += pixel == kRed ? 1 : 0;
    }
    EXPECT_GT(red, 0) << "the text drawn in red";
    EXPECT_EQ(At(picture, 2, 2), kWhite);
    // 0x55 is no context's handle, so both calls must report failure.
    EXPECT_EQ(SetTextColor(reinterpret_cast<HDC>(0x55), 0), CLR_INVALID);
    EXPECT_FALSE(LineTo(reinterpret_cast<HDC>(0x55), 1, 1));
}

} // namespace
