// What the kinds' painters share: the page device context, text measuring, framed buttons, the
// owner-drawn item sizes and the context help of a control.
#include "ui_services_fixture.h"

#include "sheets/controls/control_drawing.h"
#include "sheets/controls/kind_dispatch.h"

#include "contexts/environment_ui.h"
#include "ui/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gryn::test {
namespace {

// A page window of the context's one page, with a button and a group box.
class ControlDrawingTest : public UiServicesTest {
  protected:
    // The base fixture runs first because its context is changed here. The page is built by hand
    // and lent to that context, so the lookups under test find these two controls.
    void SetUp() override {
        UiServicesTest::SetUp();
        gryn::ui::ResetUi();
        pageWindow = CreateWindowExW(0, u"#32770", u"Page", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                     nullptr, nullptr, nullptr);
        ASSERT_NE(pageWindow, nullptr);
        // Both windows are of class "Button", so what tells the button (21) from the group box (4)
        // is the kind in the record.
        controls[0] = Control(2550, 21, 30011, Child(u"Button", 2550));
        controls[1] = Control(2558, 4, 30012, Child(u"Button", 2558));
        // The 2 is the number of entries in controls and has to follow that array's size.
        page = PageRecord{1001, 0, 0x1, "page", 20101, controls, 2, pageWindow, 0};
        vector = PageVector{1, &page};
        // The context's own pages are kept so that TearDown can put them back; vector is a member
        // of the fixture and must not stay in the context after it.
        ownPages = context->pages;
        context->pages = &vector;
    }
    void TearDown() override {
        context->pages = ownPages;
        gryn::ui::ResetUi();
        UiServicesTest::TearDown();
    }
    static ControlRecord Control(std::int16_t id, std::uint16_t kind, std::uint16_t help, HWND window) {
        // Zeroing leaves state at 0, which counts as shown; ControlHelp later sets 2 to hide a
        // control.
        ControlRecord c{};
        c.controlId = id;
        c.kind = kind;
        c.helpId = help;
        c.window = window;
        return c;
    }
    HWND Child(const char16_t* className, int id) {
        // For a WS_CHILD window the menu argument carries the control id. The 60 by 24 size is the
        // one the frame cases use as their rectangle.
        return CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 24, pageWindow,
                               reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    }

    HWND pageWindow = nullptr;
    ControlRecord controls[2]{};
    PageRecord page{};
    PageVector vector{};
    PageVector* ownPages = nullptr;
};

// While a painting context is set every painter gets it, and releasing leaves it alone.
TEST_F(ControlDrawingTest, PageDcIsThePaintingContextWhileOneIsSet) {
    HDC own = GetPageDC(context, controls[0].window);
    ASSERT_NE(own, nullptr);
    // This context is taken from the page window, not the control, so getting it back below can
    // only come from paintDc.
    HDC other = GetDC(pageWindow);
    ContextPageState(context)->paintDc = other;
    EXPECT_EQ(GetPageDC(context, controls[0].window), other);
    ReleasePageDC(context, controls[0].window, other);
    // GetTextColor returns CLR_INVALID for a dead context, so it serves here as a probe that the
    // handle is still alive.
    EXPECT_NE(GetTextColor(other), CLR_INVALID);
    // The painting context has to be cleared first, or the release of the control's own context
    // would be skipped like the one above.
    ContextPageState(context)->paintDc = nullptr;
    ReleasePageDC(context, controls[0].window, own);
    EXPECT_EQ(GetTextColor(own), CLR_INVALID);
    EXPECT_EQ(ReleaseDC(pageWindow, other), 1);
    EXPECT_EQ(GetPageDC(context, nullptr), nullptr);
}

// A text's size, the average character width for none, and the caption width of a framed button:
// none for 0xFFFF, "..." for 0.
TEST_F(ControlDrawingTest, TextExtentAndCaptionWidths) {
    HDC dc = GetDC(controls[0].window);
    SIZE one{};
    SIZE two{};
    SIZE average{};
    ASSERT_EQ(TextExtent(dc, u"W", &one), 1);
    ASSERT_EQ(TextExtent(dc, u"WW", &two), 1);
    ASSERT_EQ(TextExtent(dc, nullptr, &average), 1);
    EXPECT_GT(one.cx, 0);
    EXPECT_EQ(two.cx, 2 * one.cx);
    EXPECT_EQ(average.cy, one.cy);
    EXPECT_GT(average.cx, 0);
    // The average may equal the width of "W" but not exceed it.
    EXPECT_LT(average.cx, one.cx + 1);
    // A failed measurement returns 0 and also clears the size, which still held the width of "W"
    // from above.
    EXPECT_EQ(TextExtent(nullptr, u"W", &one), 0);
    EXPECT_EQ(one.cx, 0);

    SIZE dots{};
    TextExtent(dc, u"...", &dots);
    struct Case {
        std::uint16_t label;
        std::uint32_t style;
        int pressed;
        int focused;
        int width;
        RECT after;
    };
    // The rectangle comes back as the space left for the caption. Focus takes 1 from each side,
    // giving {1, 1, 59, 23}; the arrow style takes 4 left and right and 2 top and bottom, so 60 -
    // 4 = 56 and 24 - 2 = 22.
    const Case cases[] = {
        {0xFFFF, kFrame3D, 0, 0, 0, {0, 0, 60, 24}},
        {0, kFrame3D, 1, 0, dots.cx, {0, 0, 60, 24}},
        {0, kFrame3D, 0, 1, dots.cx, {1, 1, 59, 23}},
        {0xFFFF, kFrameArrows | 0x10 | 0x80, 0, 0, 0, {4, 2, 56, 22}},
    };
    for (const Case& c : cases) {
        // The label id travels in the context and not as an argument, so it is set before each
        // call.
        SetContextControlLabelStringId(context, c.label);
        // The call shrinks the rectangle in place, so each case starts from a fresh one.
        RECT rect{0, 0, 60, 24};
        EXPECT_EQ(DrawControlFrame(context, &page, &controls[0], controls[0].window, dc, &rect, c.style,
                                   c.pressed, c.focused),
                  c.width)
            << c.label;
        EXPECT_EQ(rect.left, c.after.left);
        EXPECT_EQ(rect.top, c.after.top);
        EXPECT_EQ(rect.right, c.after.right);
        EXPECT_EQ(rect.bottom, c.after.bottom);
    }
    RECT rect{0, 0, 60, 24};
    EXPECT_EQ(DrawControlFrame(context, &page, &controls[0], nullptr, dc, &rect, kFrame3D, 0, 0), 0);
    EXPECT_EQ(
        DrawControlFrame(context, &page, &controls[0], controls[0].window, nullptr, &rect, kFrame3D, 0, 0),
        0);
    FillFrameRect(dc, &rect, 0x0000FF);
    // A null rectangle must be tolerated; there is no result to compare.
    FillFrameRect(dc, nullptr, 0x0000FF);
    ReleaseDC(controls[0].window, dc);
}

// The frame of an owner-drawn button as a window painting it shows: two rings of the 3D colours,
// swapped when pressed.
SettingsContext* g_frameContext = nullptr;
// A window procedure has a fixed signature, so the test hands it the context and the pressed state
// through globals.
int g_framePressed = 0;

LRESULT FramedButtonProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    RECT rect;
    GetClientRect(hwnd, &rect);
    // Page and control are null here: the plain 3D frame is drawn from the window, the device
    // context and the rectangle.
    DrawControlFrame(g_frameContext, nullptr, nullptr, hwnd, hdc, &rect, kFrame3D, g_framePressed, 0);
    EndPaint(hwnd, &paint);
    return 0;
}

TEST_F(ControlDrawingTest, FramedButtonRings) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &FramedButtonProcedure;
    wc.lpszClassName = u"FramedButton";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND button = CreateWindowExW(0, u"FramedButton", u"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 20, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    g_frameContext = context;
    SetContextControlLabelStringId(context, 0xFFFF);
    // GetSysColor gives 0x00BBGGRR while the picture's pixels are 0x00RRGGBB, so red and blue
    // change places: 0x112233 becomes 0x332211.
    auto grey = [](int index) {
        const DWORD c = GetSysColor(index);
        return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    };
    for (int pressed : {0, 1}) {
        g_framePressed = pressed;
        gryn::ui::WindowPicture picture;
        ASSERT_TRUE(gryn::ui::DrawWindowToBitmap(button, &picture));
        auto at = [&picture](int x, int y) {
            // Pixels are stored row by row from the top: in the 40 wide picture (39, 19) is index
            // 19 * 40 + 39 = 799, the last one.
            return picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
        };
        // The corners (0, 0) and (39, 19) sample the outer ring, (1, 1) and (38, 18) the inner
        // one. The middle keeps the face colour in both states.
        EXPECT_EQ(at(0, 0), grey(pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT)) << pressed;
        EXPECT_EQ(at(39, 19), grey(pressed ? COLOR_BTNFACE : COLOR_3DDKSHADOW)) << pressed;
        EXPECT_EQ(at(1, 1), grey(pressed ? COLOR_3DDKSHADOW : COLOR_BTNFACE)) << pressed;
        EXPECT_EQ(at(38, 18), grey(pressed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW)) << pressed;
        EXPECT_EQ(at(20, 10), grey(COLOR_BTNFACE)) << pressed;
    }
    g_frameContext = nullptr;
}

// The first row of a control's item size wins; a control without one has none.
TEST_F(ControlDrawingTest, OwnerDrawItemSizes) {
    const OwnerDrawItemSize* first = FindOwnerDrawItemSize(1121);
    ASSERT_NE(first, nullptr);
    // A row of size 0 by 0 is still a row, so callers must tell it from the null result of a
    // control without one.
    EXPECT_EQ(first->width, 0);
    EXPECT_EQ(first->height, 0);
    EXPECT_EQ(FindOwnerDrawItemSize(2550), nullptr);
    EXPECT_EQ(FindOwnerDrawItemSize(0), nullptr);
}

// Help for a shown control goes to the help file with its ids; a group box's context menu asks
// for the page window; a control not shown, or windows of no page, get none.
TEST_F(ControlDrawingTest, ControlHelp) {
    const std::u16string file(GetHelpFilePath(context));
    ShowControlHelp(context, pageWindow, controls[0].window, WM_HELP);
    // Of the six calls three are recorded. This one is for the group box, so its help call carries
    // the page window instead of the control's.
    ShowControlHelp(context, pageWindow, controls[1].window, WM_CONTEXTMENU);
    ShowControlHelp(context, pageWindow, controls[0].window, WM_CONTEXTMENU);
    // State 2 hides the control, so the same request that was answered first now adds nothing.
    controls[0].state = 2;
    ShowControlHelp(context, pageWindow, controls[0].window, WM_HELP);
    // The first window is a control's and belongs to no page record, so the lookup ends there.
    ShowControlHelp(context, controls[0].window, controls[1].window, WM_HELP);
    ShowControlHelp(context, pageWindow, nullptr, WM_HELP);
    const std::vector<gryn::ui::HelpCall> calls = gryn::ui::RecordedHelpCalls();
    // The size is asserted because the lines below index the calls.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].window, controls[0].window);
    EXPECT_EQ(calls[0].file, file);
    EXPECT_EQ(calls[0].command, HELP_WM_HELP);
    // The pair is the control id followed by its help id, both from the record set up for the
    // button.
    EXPECT_EQ(calls[0].pairs, (std::vector<DWORD>{2550, 30011}));
    EXPECT_EQ(calls[1].window, pageWindow);
    EXPECT_EQ(calls[1].command, HELP_CONTEXTMENU);
    EXPECT_EQ(calls[1].pairs, (std::vector<DWORD>{2558, 30012}));
    EXPECT_EQ(calls[2].window, controls[0].window);
}

} // namespace
} // namespace gryn::test
