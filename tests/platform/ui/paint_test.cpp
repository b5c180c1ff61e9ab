// Painting: the update region and when WM_PAINT comes, BeginPaint and GetDC over the pictures of
// windows, children painting over their parents, and a dialog drawn from its template with its
// controls in their states, as pixels and as a PNG file.
#include "machine_fixture.h"

#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winmodule.h"
#include "platform/winresource.h"
#include "ui/host.h"
#include "ui/prsht.h"
#include "ui/winpaint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using gryn::test::TempMachine;

std::vector<std::string> events;
// The colour each window of the test class fills its whole client area with on WM_PAINT
// (0x00BBGGRR; -1: paints nothing), and whether it calls BeginPaint at all.
std::map<HWND, long long> fills;
bool beginPaint = true;

std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

LRESULT TestProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        if (!beginPaint) {
            events.push_back("paint without BeginPaint");
            return 0;
        }
        PAINTSTRUCT paint;
        HDC hdc = BeginPaint(hwnd, &paint);
        events.push_back("paint " + std::to_string(GetDlgCtrlID(hwnd)) + " " + Text(paint.rcPaint) +
                         (paint.fErase ? " erase" : ""));
        if (fills.count(hwnd) && fills[hwnd] >= 0) {
            HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(fills[hwnd]));
            RECT client;
            GetClientRect(hwnd, &client);
            FillRect(hdc, &client, brush);
            DeleteObject(brush);
        }
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        events.push_back("erase " + std::to_string(GetDlgCtrlID(hwnd)));
        return 0;
    case WM_APP:
        events.push_back("posted " + std::to_string(wParam));
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Reads every message the thread has, as a message loop does.
void Pump() {
    MSG msg;
    for (int i = 0; i < 100 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        DispatchMessageW(&msg);
    }
}

// 0x00BBGGRR as the pictures' pixels (0x00RRGGBB).
std::uint32_t Pixel(COLORREF color) {
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

class PaintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gryn::ui::ResetUi();
        events.clear();
        fills.clear();
        beginPaint = true;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &TestProcedure;
        wc.lpszClassName = u"PaintTest";
        ASSERT_NE(RegisterClassExW(&wc), 0);
    }
    void TearDown() override { gryn::ui::ResetUi(); }
    HWND Make(DWORD style, RECT r, HWND parent = nullptr, int id = 0) {
        return CreateWindowExW(0, u"PaintTest", u"", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               parent, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr,
                               nullptr);
    }
    TempMachine machine_;
};

TEST_F(PaintTest, PaintComesAfterThePostedMessagesOnceForInvalidationsThatAccumulate) {
    HWND w = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 80});
    ASSERT_NE(w, nullptr);
    Pump();
    EXPECT_EQ(events, (std::vector<std::string>{"erase 0", "paint 0 0,0-100,80 erase"}))
        << "a new window paints";
    events.clear();

    const RECT first{10, 10, 30, 20};
    const RECT second{20, 15, 50, 40};
    PostMessageW(w, WM_APP, 1, 0);
    EXPECT_TRUE(InvalidateRect(w, &first, FALSE));
    EXPECT_TRUE(InvalidateRect(w, &second, FALSE));
    PostMessageW(w, WM_APP, 2, 0);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
    EXPECT_EQ(Text(update), "10,10-50,40");

    // WM_PAINT is not taken from a queue: peeking it leaves it due.
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, w);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    Pump();
    EXPECT_EQ(events, (std::vector<std::string>{"posted 1", "posted 2", "paint 0 10,10-50,40"}))
        << "one paint of the bounds, without an erase";
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE)) << "BeginPaint validated";
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));

    // An erase asked by one invalidation stays asked; ValidateRect takes it all away.
    InvalidateRect(w, &first, TRUE);
    InvalidateRect(w, &second, FALSE);
    EXPECT_TRUE(ValidateRect(w, nullptr));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    InvalidateRect(w, &first, TRUE);
    InvalidateRect(w, &second, FALSE);
    events.clear();
    Pump();
    EXPECT_EQ(events, (std::vector<std::string>{"erase 0", "paint 0 10,10-50,40 erase"}));

    // UpdateWindow paints at once, and only what needs it.
    events.clear();
    InvalidateRect(w, nullptr, FALSE);
    EXPECT_TRUE(UpdateWindow(w));
    EXPECT_TRUE(UpdateWindow(w));
    EXPECT_EQ(events, (std::vector<std::string>{"paint 0 0,0-100,80"}));

    // A rectangle outside the window adds nothing; refused: no window.
    const RECT outside{200, 200, 300, 300};
    InvalidateRect(w, &outside, TRUE);
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
    EXPECT_FALSE(InvalidateRect(nullptr, nullptr, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    PAINTSTRUCT paint;
    EXPECT_EQ(BeginPaint(reinterpret_cast<HWND>(0x77), &paint), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(BeginPaint(w, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(PaintTest, HiddenWindowsDoNotPaintAndAProcedureThatDoesNotValidateIsNotAskedAgain) {
    HWND parent = Make(WS_POPUP, {0, 0, 100, 100});
    HWND child = Make(WS_CHILD | WS_VISIBLE, {10, 10, 50, 50}, parent, 7);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "the parent is hidden, so is its child";
    EXPECT_TRUE(UpdateWindow(child));
    EXPECT_TRUE(events.empty());

    ShowWindow(parent, SW_SHOW);
    Pump();
    EXPECT_EQ(events, (std::vector<std::string>{"erase 0", "paint 0 0,0-100,100 erase", "erase 7",
                                                "paint 7 0,0-40,40 erase"}))
        << "the parent first, then its child over it";

    // Hiding the child leaves its place on the parent to paint; showing it paints it again.
    events.clear();
    ShowWindow(child, SW_HIDE);
    Pump();
    EXPECT_EQ(events, (std::vector<std::string>{"erase 0", "paint 0 10,10-50,50 erase"}));
    events.clear();
    ShowWindow(child, SW_SHOW);
    Pump();
    EXPECT_EQ(events, (std::vector<std::string>{"erase 7", "paint 7 0,0-40,40 erase"}));

    // Invalidating a part of the parent takes in the part of the child under it.
    events.clear();
    const RECT corner{0, 0, 20, 20};
    InvalidateRect(parent, &corner, FALSE);
    Pump();
    EXPECT_EQ(events, (std::vector<std::string>{"paint 0 0,0-20,20", "paint 7 0,0-10,10"}));

    events.clear();
    beginPaint = false;
    InvalidateRect(child, nullptr, FALSE);
    Pump();
    EXPECT_EQ(events, (std::vector<std::string>{"paint without BeginPaint"}));
}

TEST_F(PaintTest, ChildrenPaintOverTheirParentAndGetDcDrawsAtOnce) {
    HWND parent = Make(WS_POPUP | WS_VISIBLE, {5, 5, 105, 85});
    HWND child = Make(WS_CHILD | WS_VISIBLE, {20, 10, 60, 50}, parent, 3);
    HWND hidden = Make(WS_CHILD, {0, 0, 100, 80}, parent, 4);
    fills[parent] = 0x0000FF; // red
    fills[child] = 0xFF0000;  // blue
    fills[hidden] = 0x00FF00;
    RECT r{};
    ASSERT_TRUE(GetWindowRect(child, &r));
    EXPECT_EQ(Text(r), "25,15-65,55");
    ASSERT_TRUE(GetClientRect(child, &r));
    EXPECT_EQ(Text(r), "0,0-40,40");

    gryn::ui::WindowPicture picture;
    ASSERT_TRUE(gryn::ui::DrawWindowToBitmap(parent, &picture));
    ASSERT_EQ(picture.width, 100);
    ASSERT_EQ(picture.height, 80);
    const auto at = [&picture](int x, int y) { return picture.pixels[y * picture.width + x]; };
    EXPECT_EQ(at(0, 0), 0xFF0000u);
    EXPECT_EQ(at(20, 10), 0x0000FFu) << "the child over its parent";
    EXPECT_EQ(at(59, 49), 0x0000FFu);
    EXPECT_EQ(at(60, 50), 0xFF0000u);
    EXPECT_EQ(at(99, 79), 0xFF0000u) << "the hidden child drew nothing";

    // The child's picture is its part of its parent's.
    ASSERT_TRUE(gryn::ui::DrawWindowToBitmap(child, &picture));
    EXPECT_EQ(picture.width, 40);
    EXPECT_EQ(picture.pixels.front(), 0x0000FFu);

    // GetDC draws at once, clipped to the window; on a hidden window it draws nothing. The
    // parent's painting does not cover a part it no longer fills.
    fills[parent] = -1;
    HDC hdc = GetDC(child);
    ASSERT_NE(hdc, nullptr);
    const RECT beyond{-20, -10, 10, 10};
    EXPECT_EQ(FillRect(hdc, &beyond, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)), 1);
    EXPECT_EQ(ReleaseDC(child, hdc), 1);
    EXPECT_EQ(ReleaseDC(child, hdc), 0) << "released already";
    hdc = GetDC(hidden);
    const RECT all{0, 0, 100, 80};
    EXPECT_EQ(FillRect(hdc, &all, GetSysColorBrush(COLOR_WINDOW)), 1);
    ReleaseDC(hidden, hdc);
    fills[child] = -1;
    ASSERT_TRUE(gryn::ui::DrawWindowToBitmap(parent, &picture));
    EXPECT_EQ(at(20, 10), 0xFFFFFFu);
    EXPECT_EQ(at(29, 19), 0xFFFFFFu);
    EXPECT_EQ(at(30, 20), 0x0000FFu) << "only what the context was given";
    EXPECT_EQ(at(19, 9), 0xFF0000u) << "not outside the child";

    std::string error;
    EXPECT_FALSE(gryn::ui::DrawWindowToBitmap(hidden, &picture, &error));
    EXPECT_EQ(error, "the window is hidden");
    EXPECT_EQ(GetDC(nullptr), nullptr);
    EXPECT_EQ(FillRect(reinterpret_cast<HDC>(0x55), &all, GetSysColorBrush(COLOR_WINDOW)), 0);
}

// The stock null brush is a brush that paints nothing and outlives its deletion.
TEST_F(PaintTest, TheStockNullBrushPaintsNothingAndStays) {
    HBRUSH hollow = GetStockObject(NULL_BRUSH);
    ASSERT_NE(hollow, nullptr);
    EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), hollow);
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GetObjectType(hollow), OBJ_BRUSH);
    LOGBRUSH brush{};
    ASSERT_EQ(GetObjectW(hollow, sizeof brush, &brush), static_cast<int>(sizeof brush));
    EXPECT_EQ(brush.lbStyle, BS_NULL);

    // A window painted red keeps its red under a fill with the null brush.
    HWND window = Make(WS_POPUP | WS_VISIBLE, {0, 0, 20, 20});
    fills[window] = 0x0000FF;
    gryn::ui::WindowPicture picture;
    ASSERT_TRUE(gryn::ui::DrawWindowToBitmap(window, &picture));
    HDC hdc = GetDC(window);
    const RECT all{0, 0, 20, 20};
    EXPECT_EQ(FillRect(hdc, &all, hollow), 1);
    ReleaseDC(window, hdc);
    fills[window] = -1;
    ASSERT_TRUE(gryn::ui::DrawWindowToBitmap(window, &picture));
    EXPECT_EQ(picture.pixels[0], 0xFF0000u) << "the red stays under the null brush";

    EXPECT_EQ(DeleteObject(hollow), TRUE);
    EXPECT_EQ(GetObjectType(hollow), OBJ_BRUSH);
}

TEST_F(PaintTest, DrawTextDrawsOneLineInTheTextColourWithoutKeyMarksAndCutWithAnEllipsis) {
    HWND window = Make(WS_POPUP | WS_VISIBLE, {0, 0, 200, 60});
    fills[window] = -1;
    HDC hdc = GetDC(window);
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(SetTextColor(hdc, 0x0000FF), 0u) << "black at first";
    EXPECT_EQ(SetTextColor(hdc, 0x0000FF), 0x0000FFu);

    // Measures: "&&" is one '&', a single '&' is not drawn; with DT_NOPREFIX both are.
    const auto width = [hdc](const char16_t* text, int count, UINT format) {
        RECT r{5, 7, 5, 7};
        const int height = DrawTextW(hdc, text, count, &r, format | DT_CALCRECT);
        EXPECT_EQ(r.bottom, 7 + height);
        return r.right - 5;
    };
    EXPECT_EQ(width(u"A&&B", -1, 0), width(u"A&B", -1, DT_NOPREFIX));
    EXPECT_EQ(width(u"&ABC", 2, 0), width(u"A", -1, 0));
    EXPECT_GT(width(u"&A", -1, DT_NOPREFIX), width(u"A", -1, 0));

    // A long text in a narrow box: drawn in the text colour, within the box, as its start and "...".
    const std::u16string text = u"Paper of a very long name indeed";
    const RECT all{0, 0, 200, 60};
    FillRect(hdc, &all, GetSysColorBrush(COLOR_WINDOW));
    RECT box{0, 0, 80, 20};
    const UINT line = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    EXPECT_GT(DrawTextW(hdc, text.c_str(), -1, &box, line | DT_END_ELLIPSIS), 0);
    gryn::ui::WindowPicture picture;
    const auto block = [&picture](int left, int top, int right, int bottom) {
        std::vector<std::uint32_t> pixels;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                pixels.push_back(picture.pixels[y * picture.width + x]);
            }
        }
        return pixels;
    };
    ASSERT_TRUE(gryn::ui::DrawWindowToBitmap(window, &picture));
    const auto red = [](const std::vector<std::uint32_t>& pixels) {
        return std::count(pixels.begin(), pixels.end(), 0xFF0000u);
    };
    EXPECT_GT(red(block(0, 0, 80, 20)), 0);
    EXPECT_EQ(red(block(80, 0, 200, 20)), 0);
    const std::vector<std::uint32_t> cut = block(0, 0, 80, 20);
    std::size_t kept = text.size();
    for (std::size_t n = text.size(); n-- > 0 && kept == text.size();) {
        const RECT clear{0, 30, 200, 50};
        FillRect(hdc, &clear, GetSysColorBrush(COLOR_WINDOW));
        RECT other{0, 30, 80, 50};
        DrawTextW(hdc, (text.substr(0, n) + u"...").c_str(), -1, &other, line);
        ASSERT_TRUE(gryn::ui::DrawWindowToBitmap(window, &picture));
        if (block(0, 30, 80, 50) == cut) {
            kept = n;
        }
    }
    EXPECT_LT(kept, text.size()) << "drawn as a start of the text and \"...\"";
    EXPECT_GT(kept, 0u);

    EXPECT_EQ(DrawTextW(hdc, nullptr, -1, &box, 0), 0);
    EXPECT_EQ(DrawTextW(hdc, u"A", -1, nullptr, 0), 0);
    ReleaseDC(window, hdc);
    EXPECT_EQ(DrawTextW(hdc, u"A", -1, &box, 0), 0) << "released";
    EXPECT_EQ(SetTextColor(hdc, 0), CLR_INVALID);
}

TEST_F(PaintTest, StaticTextWrapsGroupBoxesFrameAndKeyMarksAreNotShown) {
    HWND frame = CreateWindowExW(0, u"#32770", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    const auto child = [frame](const char16_t* cls, const char16_t* text, DWORD style, RECT r) {
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, frame, nullptr, nullptr, nullptr);
    };
    child(u"Button", u"&Apply", BS_PUSHBUTTON, {0, 0, 80, 24});
    child(u"Button", u"Apply", BS_PUSHBUTTON, {100, 0, 180, 24});
    child(u"Static", u"&Apply", 0x80 /* SS_NOPREFIX */, {200, 0, 280, 24});
    child(u"Static", u"one two three four five six", 0, {0, 40, 60, 120});
    child(u"Static", u"one two three four five six", 0xC /* SS_LEFTNOWORDWRAP */, {100, 40, 160, 120});
    child(u"Button", u"Group", BS_GROUPBOX, {200, 40, 280, 120});

    gryn::ui::WindowPicture picture;
    ASSERT_TRUE(gryn::ui::DrawWindowToBitmap(frame, &picture));
    const auto at = [&picture](int x, int y) { return picture.pixels[y * picture.width + x]; };
    const auto block = [&](int left, int top, int right, int bottom) {
        std::vector<std::uint32_t> pixels;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                pixels.push_back(at(x, y));
            }
        }
        return pixels;
    };
    const auto inked = [&](int left, int top, int right, int bottom) {
        const auto pixels = block(left, top, right, bottom);
        return std::count(pixels.begin(), pixels.end(), Pixel(GetSysColor(COLOR_BTNTEXT)));
    };
    EXPECT_EQ(block(0, 0, 80, 24), block(100, 0, 180, 24)) << "\"&Apply\" shows as \"Apply\"";
    EXPECT_GT(inked(200, 0, 280, 24), inked(100, 0, 180, 24)) << "SS_NOPREFIX shows the &";

    // Three lines of a wrapped text ("one two", "three four", "five six"); one line cut at the
    // edge without wrapping.
    const LONG line = 13;
    EXPECT_GT(inked(0, 40 + 2 * line, 60, 40 + 3 * line), 0);
    EXPECT_EQ(inked(0, 40 + 3 * line, 60, 120), 0);
    EXPECT_GT(inked(100, 40, 160, 40 + line), 0);
    EXPECT_EQ(inked(100, 40 + line, 160, 120), 0);

    // The group box's frame from the middle of its text line down; its inside left alone.
    EXPECT_EQ(at(200, 100), Pixel(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(at(279, 119), Pixel(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(at(240, 80), Pixel(GetSysColor(COLOR_BTNFACE)));
    EXPECT_GT(inked(200, 40, 280, 40 + line), 0) << "its text";
}

// The test library's dialog 100: nine controls 80 x 12 dialog units, at x 10 and y 10 + 14 i.
class DialogPaintTest : public PaintTest {
  protected:
    void SetUp() override {
        PaintTest::SetUp();
        const std::u16string folder = gryn::machine::DriverFolder();
        ASSERT_TRUE(machine_.CopyLibrary("GrynTestDialogs.so", folder));
        module_ = LoadLibraryW((folder + u"GrynTestDialogs.DLL").c_str());
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        PaintTest::TearDown();
        FreeLibrary(module_);
    }
    HMODULE module_ = nullptr;
};

TEST_F(DialogPaintTest, ADialogDrawnShowsEachControlWhereItsTemplatePutsItInItsState) {
    HWND dialog = CreateDialogParamW(module_, MAKEINTRESOURCEW(100), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    CheckDlgButton(dialog, 10, BST_CHECKED);
    CheckDlgButton(dialog, 12, BST_CHECKED);

    // Dialog units: 6 pixels across and 13 down for 4 and 8 units.
    RECT r{};
    ASSERT_TRUE(GetWindowRect(dialog, &r));
    EXPECT_EQ(Text(r), "0,0-300,195");
    ASSERT_TRUE(GetWindowRect(GetDlgItem(dialog, 12), &r));
    EXPECT_EQ(Text(r), "15,107-135,127");
    RECT units{10, 10, 90, 22};
    ASSERT_TRUE(MapDialogRect(dialog, &units));
    EXPECT_EQ(Text(units), "15,16-135,36");
    EXPECT_FALSE(MapDialogRect(GetDlgItem(dialog, 12), &units)) << "not a dialog";

    gryn::ui::WindowPicture picture;
    ASSERT_TRUE(gryn::ui::DrawWindowToBitmap(dialog, &picture));
    ASSERT_EQ(picture.width, 300);
    ASSERT_EQ(picture.height, 195);
    const auto at = [&picture](int x, int y) { return picture.pixels[y * picture.width + x]; };
    // The colours found in a part of the picture.
    const auto colours = [&](RECT box) {
        std::set<std::uint32_t> found;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                found.insert(at(x, y));
            }
        }
        return found;
    };
    const std::uint32_t face = Pixel(GetSysColor(COLOR_BTNFACE));
    const std::uint32_t white = Pixel(GetSysColor(COLOR_WINDOW));
    const std::uint32_t black = Pixel(GetSysColor(COLOR_BTNTEXT));
    const std::uint32_t grey = Pixel(GetSysColor(COLOR_GRAYTEXT));
    EXPECT_EQ(colours({140, 0, 300, 195}), std::set<std::uint32_t>{face}) << "the dialog's background";

    // OK (y 16) is the default button: a two-pixel dark frame; Cancel (y 39) a one-pixel one.
    EXPECT_EQ(at(15, 16), Pixel(GetSysColor(COLOR_WINDOWFRAME)));
    EXPECT_EQ(at(16, 17), Pixel(GetSysColor(COLOR_WINDOWFRAME)));
    EXPECT_EQ(at(15, 39), Pixel(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(at(16, 40), face);
    EXPECT_TRUE(colours({17, 18, 133, 34}).count(black)) << "OK's text";
    EXPECT_EQ(at(14, 16), face) << "nothing left of the controls";

    // The check box (y 62, box 15..28 x 65..78) ticked; the radio buttons (circles at y 85, 107,
    // 130) with the second one's dot.
    EXPECT_EQ(at(15, 65), Pixel(GetSysColor(COLOR_3DDKSHADOW)));
    EXPECT_TRUE(colours({17, 67, 26, 76}).count(black)) << "the tick";
    EXPECT_EQ(colours({19, 89, 24, 100}), std::set<std::uint32_t>{white}) << "One: not checked";
    EXPECT_EQ(colours({20, 115, 23, 118}), std::set<std::uint32_t>{black}) << "Two: its dot";
    EXPECT_EQ(colours({19, 134, 24, 145}), std::set<std::uint32_t>{white}) << "Three: not checked";
    EXPECT_TRUE(colours({30, 62, 135, 82}).count(black)) << "the check box's text";

    // The hidden button (y 153) is not drawn; the disabled one (y 176) has grey text only.
    EXPECT_EQ(colours({15, 153, 135, 173}), std::set<std::uint32_t>{face});
    const auto disabled = colours({17, 178, 133, 194});
    EXPECT_TRUE(disabled.count(grey));
    EXPECT_FALSE(disabled.count(black));

    // Unchecking repaints the box without its tick.
    CheckDlgButton(dialog, 10, BST_UNCHECKED);
    ASSERT_TRUE(gryn::ui::DrawWindowToBitmap(dialog, &picture));
    EXPECT_EQ(colours({17, 67, 26, 76}), std::set<std::uint32_t>{white});

    const std::filesystem::path out = std::filesystem::path(GRYN_TEST_OUTPUT_DIR) / "paint_dialog_100.png";
    std::filesystem::create_directories(out.parent_path());
    CheckDlgButton(dialog, 10, BST_CHECKED);
    ASSERT_TRUE(gryn::ui::DrawWindowToPng(dialog, out.string()));
    DestroyWindow(dialog);
}

// The PNG's width and height from its header; 0, 0 for a file that is no PNG.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0) {
        return {0, 0};
    }
    const auto word = [&bytes](std::size_t at) {
        return static_cast<std::uint32_t>(
            static_cast<unsigned char>(bytes[at]) << 24 | static_cast<unsigned char>(bytes[at + 1]) << 16 |
            static_cast<unsigned char>(bytes[at + 2]) << 8 | static_cast<unsigned char>(bytes[at + 3]));
    };
    return {word(16), word(20)};
}

TEST_F(DialogPaintTest, TheScriptsPngStatementDrawsTheDialogShown) {
    const std::string folder = machine_.Host(u"C:\\");
    const std::string file = folder + "/choice dialog.png";
    gryn::ui::ScriptFailure error;
    ASSERT_TRUE(gryn::ui::SetUiScript("click 10\npng " + file + "  \nok\n", &error)) << error.message;
    HWND owner = gryn::ui::CreateApplicationWindow(u"App");
    EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(100), owner, nullptr, 0), IDCANCEL)
        << "no procedure: the dialog never ends itself";
    EXPECT_EQ(gryn::ui::UiScriptFailure().line, 0) << gryn::ui::UiScriptFailure().message;
    EXPECT_EQ(PngSize(file), std::make_pair(300u, 195u));

    // A file that cannot be written fails the script at its line; a statement without a name
    // does not read.
    ASSERT_TRUE(gryn::ui::SetUiScript("png " + folder + "/no/such/folder/x.png\n", &error));
    DialogBoxParamW(module_, MAKEINTRESOURCEW(100), owner, nullptr, 0);
    EXPECT_EQ(gryn::ui::UiScriptFailure().line, 1);
    EXPECT_EQ(gryn::ui::UiScriptFailure().message.rfind("png: cannot write ", 0), 0u)
        << gryn::ui::UiScriptFailure().message;
    EXPECT_FALSE(gryn::ui::SetUiScript("ok\npng   \n", &error));
    EXPECT_EQ(error.line, 2);
    EXPECT_EQ(error.message, "png needs a file name");
}

// What a sheet's page saw of itself when its button was clicked: its picture and the sheet's
// rectangle.
gryn::ui::WindowPicture pagePicture;
RECT sheetRect{};

INT_PTR PictureTakingPage(HWND page, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        gryn::ui::DrawWindowToBitmap(page, &pagePicture);
        GetWindowRect(GetParent(page), &sheetRect);
        return TRUE;
    }
    return FALSE;
}

TEST_F(DialogPaintTest, ASheetHoldsItsPagesAndThePngStatementDrawsThePageShown) {
    PROPSHEETPAGEW record{};
    record.dwSize = sizeof record;
    record.hInstance = module_;
    record.pfnDlgProc = &PictureTakingPage;
    HPROPSHEETPAGE pages[2];
    for (int i = 0; i < 2; ++i) {
        record.pszTemplate = MAKEINTRESOURCEW(static_cast<WORD>(200 + i));
        pages[i] = CreatePropertySheetPageW(&record);
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.hwndParent = gryn::ui::CreateApplicationWindow(u"App");
    header.nPages = 2;
    header.phpage = pages;
    const std::filesystem::path out =
        std::filesystem::path(GRYN_TEST_OUTPUT_DIR) / "paint_sheet_page_201.png";
    std::filesystem::create_directories(out.parent_path());
    const std::string file = out.string();
    gryn::ui::ScriptFailure error;
    ASSERT_TRUE(gryn::ui::SetUiScript("page 201\nclick 301\npng " + file + "\nok\n", &error));
    PropertySheetW(&header);
    EXPECT_EQ(gryn::ui::UiScriptFailure().line, 0) << gryn::ui::UiScriptFailure().message;

    // The page (200 x 120 units) inside the sheet, with room for the buttons under it.
    EXPECT_EQ(PngSize(file), std::make_pair(300u, 195u));
    ASSERT_EQ(pagePicture.width, 300);
    ASSERT_EQ(pagePicture.height, 195);
    EXPECT_GE(sheetRect.right - sheetRect.left, 300 + 14);
    EXPECT_GE(sheetRect.bottom - sheetRect.top, 195 + 14 + 23);
    // Its button (10, 10 units) in the page's picture.
    EXPECT_EQ(pagePicture.pixels[16 * 300 + 15], Pixel(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(pagePicture.pixels[16 * 300 + 14], Pixel(GetSysColor(COLOR_BTNFACE)));
}

} // namespace
