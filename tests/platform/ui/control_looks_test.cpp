// The plain look of the standard controls: the test library's dialog 120 holds one control of
// each kind in a known state, drawn to a picture; each control is checked where its state shows
// (the selected line, the thumb at its position, the owner-drawn items in their rectangles, the
// text inside the box, the disabled and hidden ones, the information mark).
#include "machine_fixture.h"

#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winmodule.h"
#include "platform/winresource.h"
#include "ui/commctrl.h"
#include "ui/host.h"
#include "ui/winpaint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// 0x00BBGGRR as the pictures' pixels (0x00RRGGBB).
std::uint32_t Pixel(COLORREF color) {
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

constexpr COLORREF kItemColours[] = {0x0000C000, 0x00C0C000, 0x00C000C0};
constexpr COLORREF kSelectedItem = 0x000000FF;
constexpr COLORREF kComboField = 0x00FF0000;
constexpr UINT kOwnerLine = 14;

struct Drawn {
    UINT type;
    int item;
    RECT rect;
};
std::vector<Drawn> drawn;

// The parent of the owner-drawn list and combo: lines of 14 pixels, each filled with a colour of
// its own (the selected line red, the combo's field blue) over the rectangle it is given.
INT_PTR LooksProcedure(HWND, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_MEASUREITEM) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kOwnerLine;
        return TRUE;
    }
    if (message != WM_DRAWITEM) {
        return message == WM_INITDIALOG;
    }
    const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    const int item = static_cast<int>(draw->itemID);
    drawn.push_back(Drawn{draw->CtlType, item, draw->rcItem});
    const COLORREF colour = draw->CtlType == ODT_COMBOBOX      ? kComboField
                            : (draw->itemState & ODS_SELECTED) ? kSelectedItem
                                                               : kItemColours[item % 3];
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(draw->hDC, &draw->rcItem, brush);
    DeleteObject(brush);
    return TRUE;
}

class ControlLooksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gryn::ui::ResetUi();
        drawn.clear();
        const std::u16string folder = gryn::machine::DriverFolder();
        ASSERT_TRUE(machine_.CopyLibrary("GrynTestDialogs.so", folder));
        module_ = LoadLibraryW((folder + u"GrynTestDialogs.DLL").c_str());
        ASSERT_NE(module_, nullptr);
        dialog_ = CreateDialogParamW(module_, MAKEINTRESOURCEW(120), nullptr, &LooksProcedure, 0);
        ASSERT_NE(dialog_, nullptr) << GetLastError();
    }
    void TearDown() override {
        DestroyWindow(dialog_);
        gryn::ui::ResetUi();
        FreeLibrary(module_);
    }
    LRESULT Send(int id, UINT message, WPARAM wParam, LPARAM lParam) {
        return SendDlgItemMessageW(dialog_, id, message, wParam, lParam);
    }
    // The control's rectangle in the dialog's picture.
    RECT Place(int id) {
        RECT r{};
        GetWindowRect(GetDlgItem(dialog_, id), &r);
        return r;
    }
    void Draw() { ASSERT_TRUE(gryn::ui::DrawWindowToBitmap(dialog_, &picture_)); }
    std::uint32_t At(LONG x, LONG y) const { return picture_.pixels[y * picture_.width + x]; }
    // The colours found in a part of the picture.
    std::set<std::uint32_t> Colours(RECT box) const {
        std::set<std::uint32_t> found;
        for (LONG y = box.top; y < box.bottom; ++y) {
            for (LONG x = box.left; x < box.right; ++x) {
                found.insert(At(x, y));
            }
        }
        return found;
    }
    // The lists' lines, the second one selected.
    void FillLists() {
        for (const char16_t* line : {u"Letter", u"Legal", u"A4", u"A5", u"Executive", u"Tabloid"}) {
            Send(40, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        }
        Send(40, LB_SETCURSEL, 1, 0);
        for (const char16_t* line : {u"one", u"two", u"three", u"four"}) {
            Send(41, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        }
        Send(41, LB_SETCURSEL, 1, 0);
    }
    // The horizontal scroll bar at 75 of 0..100, the vertical one at 0 of 0..10, the track bar
    // at 5 of 0..10 with a tic every 2.
    void SetPositions() {
        Send(50, SBM_SETRANGE, 0, 100);
        Send(50, SBM_SETPOS, 75, 0);
        Send(51, SBM_SETRANGE, 0, 10);
        Send(52, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
        Send(52, TBM_SETPOS, TRUE, 5);
        Send(52, TBM_SETTICFREQ, 2, 0);
    }
    HTREEITEM AddItem(HTREEITEM parent, const char16_t* text) {
        TVINSERTSTRUCTW insert{};
        insert.hParent = parent ? parent : TVI_ROOT;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<LPWSTR>(text);
        return reinterpret_cast<HTREEITEM>(Send(56, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    }

    gryn::test::TempMachine machine_;
    HMODULE module_ = nullptr;
    HWND dialog_ = nullptr;
    gryn::ui::WindowPicture picture_;
    const std::uint32_t face_ = Pixel(GetSysColor(COLOR_BTNFACE));
    const std::uint32_t white_ = Pixel(GetSysColor(COLOR_WINDOW));
    const std::uint32_t black_ = Pixel(GetSysColor(COLOR_WINDOWTEXT));
    const std::uint32_t grey_ = Pixel(GetSysColor(COLOR_GRAYTEXT));
    const std::uint32_t highlight_ = Pixel(GetSysColor(COLOR_HIGHLIGHT));
};

TEST_F(ControlLooksTest, EditsShowTheirTextInsideTheBoxPasswordsAsStarsAndReadOnlyOrDisabledOnTheFace) {
    Draw();
    const RECT plain = Place(30);
    EXPECT_EQ(At(plain.left, plain.top), Pixel(GetSysColor(COLOR_BTNSHADOW))) << "the box's frame";
    EXPECT_EQ(At(plain.right - 3, plain.bottom - 3), white_);
    const auto text = Colours({plain.left + 2, plain.top + 2, plain.right - 1, plain.bottom - 1});
    EXPECT_TRUE(text.count(black_)) << "the text inside the box";
    EXPECT_EQ(Colours({plain.right, plain.top, plain.right + 4, plain.bottom}),
              std::set<std::uint32_t>{face_});

    const RECT readOnly = Place(32);
    EXPECT_EQ(At(readOnly.right - 3, readOnly.bottom - 3), face_);
    EXPECT_TRUE(Colours(readOnly).count(black_));
    const RECT disabled = Place(33);
    EXPECT_EQ(At(disabled.right - 3, disabled.bottom - 3), face_);
    const auto greyText =
        Colours({disabled.left + 2, disabled.top + 2, disabled.right - 1, disabled.bottom - 1});
    EXPECT_TRUE(greyText.count(grey_));
    EXPECT_FALSE(greyText.count(black_));

    // The password edit looks as an edit whose text is a '*' a character.
    const RECT password = Place(31);
    ASSERT_EQ(password.right - password.left, plain.right - plain.left);
    const auto crop = [this](RECT r) {
        std::vector<std::uint32_t> pixels;
        for (LONG y = r.top; y < r.bottom; ++y) {
            for (LONG x = r.left; x < r.right; ++x) {
                pixels.push_back(At(x, y));
            }
        }
        return pixels;
    };
    const auto secret = crop(password);
    SetDlgItemTextW(dialog_, 30, u"******");
    Draw();
    EXPECT_EQ(crop(plain), secret);
    SetDlgItemTextW(dialog_, 30, u"secret");
    Draw();
    EXPECT_NE(crop(plain), secret);
}

TEST_F(ControlLooksTest,
       ListsHighlightTheSelectedLineCutTheLinesPastTheBoxAndGiveOwnerDrawnLinesTheirRectangles) {
    FillLists();
    Draw();

    // Lines of 16 pixels inside a two-pixel edge: the second one highlighted to the box's end,
    // with its text in the highlight's text colour; the others white with black text.
    const RECT list = Place(40);
    const LONG line = list.top + 2;
    EXPECT_EQ(At(list.right - 3, line + 16 + 8), highlight_);
    EXPECT_EQ(At(list.right - 3, line + 8), white_);
    EXPECT_TRUE(Colours({list.left + 2, line + 16, list.right - 1, line + 32})
                    .count(Pixel(GetSysColor(COLOR_HIGHLIGHTTEXT))));
    EXPECT_TRUE(Colours({list.left + 2, line, list.right - 1, line + 16}).count(black_));
    EXPECT_EQ(Colours({list.left, list.bottom, list.right, list.bottom + 4}), std::set<std::uint32_t>{face_})
        << "nothing drawn past the box";

    // The owner-drawn list asks for the lines it shows, each in its rectangle: 14 pixels from the
    // inside's top, the last one cut at the box's bottom; the line past it is not asked for.
    const RECT owner = Place(41);
    const LONG inside = owner.bottom - owner.top - 1;
    std::vector<std::string> asked;
    for (const Drawn& d : drawn) {
        if (d.type == ODT_LISTBOX) {
            asked.push_back(std::to_string(d.item) + ":" + std::to_string(d.rect.left) + "," +
                            std::to_string(d.rect.top) + "-" + std::to_string(d.rect.right) + "," +
                            std::to_string(d.rect.bottom));
        }
    }
    const LONG right = owner.right - owner.left - 1;
    ASSERT_GE(inside, 2 + 2 * 14 + 1);
    std::vector<std::string> expected;
    for (int i = 0; 2 + i * 14 < inside; ++i) {
        expected.push_back(std::to_string(i) + ":2," + std::to_string(2 + i * 14) + "-" +
                           std::to_string(right) + "," +
                           std::to_string(std::min<LONG>(2 + (i + 1) * 14, inside)));
    }
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(At(owner.left + 5, owner.top + 2 + 5), Pixel(kItemColours[0]));
    EXPECT_EQ(At(owner.left + 5, owner.top + 2 + 14 + 5), Pixel(kSelectedItem));
}

TEST_F(ControlLooksTest, ACombosSelectedLineShowsInItsClosedBoxBesideTheArrow) {
    Send(42, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Letter"));
    Send(42, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A4"));
    Send(43, CB_ADDSTRING, 0, 7);
    Draw();
    const RECT combo = Place(42);
    const RECT field{combo.left + 2, combo.top + 2, combo.right - 18, combo.top + 21};
    EXPECT_EQ(Colours(field), std::set<std::uint32_t>{white_}) << "no line selected";
    // (Its window reaches over the next combo, as a drop-down list's room does.)
    EXPECT_EQ(Colours({combo.left, combo.top + 23, combo.right, Place(43).top}),
              std::set<std::uint32_t>{face_})
        << "the list is not drawn open";
    EXPECT_TRUE(Colours({combo.right - 17, combo.top + 2, combo.right - 1, combo.top + 21})
                    .count(Pixel(GetSysColor(COLOR_BTNTEXT))))
        << "the arrow";
    Send(42, CB_SETCURSEL, 1, 0);
    Send(43, CB_SETCURSEL, 0, 0);
    Draw();
    EXPECT_TRUE(Colours(field).count(black_));

    // The owner-drawn combo's field is its parent's, left of the arrow button.
    const RECT owner = Place(43);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().type, static_cast<UINT>(ODT_COMBOBOX));
    EXPECT_EQ(drawn.back().item, 0);
    EXPECT_EQ(drawn.back().rect.left, 2);
    EXPECT_EQ(drawn.back().rect.top, 2);
    EXPECT_EQ(drawn.back().rect.right, owner.right - owner.left - 1 - 16);
    EXPECT_EQ(At(owner.left + 5, owner.top + 5), Pixel(kComboField));
    EXPECT_NE(At(owner.right - 3, owner.top + 5), Pixel(kComboField));
}

TEST_F(ControlLooksTest, ThumbsStandWhereTheirPositionsPutThem) {
    SetPositions();
    Draw();
    const std::uint32_t trough = Pixel(GetSysColor(COLOR_3DLIGHT));

    // The horizontal bar: arrow buttons as long as it is thick, the thumb as long too, three
    // quarters along the room left between them.
    const RECT bar = Place(50);
    const LONG thick = bar.bottom - bar.top;
    const LONG room = bar.right - bar.left - 3 * thick;
    const LONG thumb = bar.left + thick + room * 75 / 100;
    const LONG middle = bar.top + thick / 2;
    EXPECT_EQ(At(thumb + thick / 2, middle), face_);
    EXPECT_EQ(At(thumb - 2, middle), trough);
    EXPECT_EQ(At(thumb + thick + 1, middle), trough);
    EXPECT_EQ(At(bar.left + thick + room / 4, middle), trough);
    // The vertical one at 0: its thumb right under its top button.
    const RECT vertical = Place(51);
    const LONG width = vertical.right - vertical.left;
    EXPECT_EQ(At(vertical.left + width / 2, vertical.top + width + width / 2), face_);
    EXPECT_EQ(At(vertical.left + width / 2, vertical.top + 2 * width + 2), trough);

    // The track bar: its thumb in the middle, tics under the channel at 0, 2, ... 10 and not
    // between.
    const RECT track = Place(52);
    const LONG start = track.left + 7;
    const LONG length = track.right - track.left - 14;
    const LONG thumbLength = std::min<LONG>(20, track.bottom - track.top - 6);
    const LONG tics = track.top + 3 + thumbLength + 2;
    for (int value = 0; value <= 10; ++value) {
        EXPECT_EQ(At(start + length * value / 10, tics), value % 2 == 0 ? black_ : face_) << value;
    }
    const LONG centre = start + length / 2;
    EXPECT_EQ(At(centre, track.top + 8), face_) << "the thumb";
    EXPECT_EQ(At(centre - 9, track.top + 3 + thumbLength / 2), white_) << "the channel";
}

TEST_F(ControlLooksTest, UpDownsTabsAndTreesShowTheirStates) {
    // The up-downs: an arrow in each half, stacked or side by side.
    Draw();
    const std::uint32_t arrow = Pixel(GetSysColor(COLOR_BTNTEXT));
    const RECT upDown = Place(53);
    const LONG half = (upDown.top + upDown.bottom) / 2;
    EXPECT_TRUE(Colours({upDown.left, upDown.top, upDown.right, half}).count(arrow));
    EXPECT_TRUE(Colours({upDown.left, half, upDown.right, upDown.bottom}).count(arrow));
    const RECT across = Place(54);
    const LONG mid = (across.left + across.right) / 2;
    EXPECT_TRUE(Colours({across.left, across.top, mid, across.bottom}).count(arrow));
    EXPECT_TRUE(Colours({mid, across.top, across.right, across.bottom}).count(arrow));

    // The tabs: the selected (second) one raised to the control's top, the first one below it.
    for (const char16_t* label : {u"General", u"Paper", u"Quality"}) {
        TCITEMW tab{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(label), 0, 0, 0};
        Send(55, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&tab));
    }
    Send(55, TCM_SETCURSEL, 1, 0);
    // The tree: Printer (open: Paper, Graphics (open: Resolution)), Options (closed: Hidden);
    // Graphics selected.
    HTREEITEM printer = AddItem(nullptr, u"Printer");
    AddItem(printer, u"Paper");
    HTREEITEM graphics = AddItem(printer, u"Graphics");
    AddItem(graphics, u"Resolution");
    HTREEITEM options = AddItem(nullptr, u"Options");
    AddItem(options, u"Hidden");
    Send(56, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(printer));
    Send(56, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(graphics));
    Send(56, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(graphics));
    Draw();

    const RECT tabs = Place(55);
    const std::uint32_t shadow = Pixel(GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(At(tabs.left + 4, tabs.top), face_) << "the first tab is not raised";
    EXPECT_EQ(At(tabs.left + 4, tabs.top + 2), shadow) << "its top";
    EXPECT_TRUE(Colours({tabs.left + 30, tabs.top, tabs.right, tabs.top + 1}).count(shadow))
        << "the raised one";
    EXPECT_TRUE(Colours({tabs.left, tabs.top + 2, tabs.right, tabs.top + 20}).count(black_)) << "the labels";

    // Lines of 16 pixels: Graphics (the third) highlighted from its indent, nothing highlighted
    // at the root's indent; five lines shown (Hidden is under a closed item).
    const RECT tree = Place(56);
    const auto line = [&tree](int i, LONG from) {
        return RECT{tree.left + from, tree.top + 2 + 16 * i, tree.right - 1, tree.top + 2 + 16 * (i + 1)};
    };
    EXPECT_TRUE(Colours(line(2, 16 + 16)).count(highlight_));
    EXPECT_FALSE(
        Colours({tree.left + 2, tree.top + 2 + 32, tree.left + 16 + 14, tree.top + 2 + 48}).count(highlight_))
        << "left of Graphics' indent";
    for (int i : {0, 1, 3, 4}) {
        EXPECT_FALSE(Colours(line(i, 2)).count(highlight_)) << i;
        EXPECT_TRUE(Colours(line(i, 2)).count(black_)) << i;
    }
    RECT last = line(5, 2);
    last.bottom = tree.bottom - 1;
    EXPECT_EQ(Colours(last), std::set<std::uint32_t>{white_}) << "Hidden is not shown";

    // A checked box, and the hidden button not drawn.
    CheckDlgButton(dialog_, 20, BST_CHECKED);
    Draw();
    const RECT check = Place(20);
    EXPECT_TRUE(Colours({check.left + 2, check.top + 2, check.left + 11, check.bottom - 2}).count(arrow));
    EXPECT_EQ(Colours(Place(21)), std::set<std::uint32_t>{face_});

    // The whole dialog in its states, to look at.
    FillLists();
    SetPositions();
    Send(42, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Letter"));
    Send(42, CB_SETCURSEL, 0, 0);
    const std::filesystem::path out = std::filesystem::path(GRYN_TEST_OUTPUT_DIR) / "control_looks_120.png";
    std::filesystem::create_directories(out.parent_path());
    ASSERT_TRUE(gryn::ui::DrawWindowToPng(dialog_, out.string()));
}

// Disabled, every class is greyed: its texts, arrows, marks and tics lose their black and a
// selection its highlight; hidden, a control leaves nothing of itself in the picture.
TEST_F(ControlLooksTest, DisabledControlsAreGreyedAndHiddenOnesAreNotDrawn) {
    FillLists();
    SetPositions();
    for (const char16_t* label : {u"General", u"Paper"}) {
        TCITEMW tab{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(label), 0, 0, 0};
        Send(55, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&tab));
    }
    HTREEITEM printer = AddItem(nullptr, u"Printer");
    AddItem(printer, u"Paper");
    Send(56, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(printer));
    Send(56, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(printer));
    Send(42, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Letter"));
    Send(42, CB_SETCURSEL, 0, 0);
    CheckDlgButton(dialog_, 20, BST_CHECKED);
    CheckDlgButton(dialog_, 63, BST_CHECKED);

    // The combo's window holds the room of its list: its closed box is what it shows.
    const auto shown = [this](int id) {
        RECT r = Place(id);
        if (id == 42) {
            r.bottom = r.top + 23;
        }
        return r;
    };
    const struct {
        int id;
        bool selects; // shows a highlighted selection while enabled
    } cases[] = {{20, false}, {30, false}, {40, true},  {42, false}, {50, false},
                 {51, false}, {52, false}, {53, false}, {54, false}, {55, false},
                 {56, true},  {60, false}, {61, false}, {62, false}, {63, false}};
    for (const auto& c : cases) {
        Draw();
        const auto enabled = Colours(shown(c.id));
        EXPECT_TRUE(enabled.count(black_)) << c.id;
        EXPECT_EQ(enabled.count(highlight_) != 0, c.selects) << c.id;
        EnableWindow(GetDlgItem(dialog_, c.id), FALSE);
        Draw();
        const auto disabled = Colours(shown(c.id));
        EXPECT_FALSE(disabled.count(black_)) << c.id;
        EXPECT_FALSE(disabled.count(highlight_)) << c.id;
        EnableWindow(GetDlgItem(dialog_, c.id), TRUE);
    }

    // The whole dialog disabled, to look at.
    for (HWND child = GetWindow(dialog_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        EnableWindow(child, FALSE);
    }
    const std::filesystem::path out =
        std::filesystem::path(GRYN_TEST_OUTPUT_DIR) / "control_looks_120_disabled.png";
    std::filesystem::create_directories(out.parent_path());
    ASSERT_TRUE(gryn::ui::DrawWindowToPng(dialog_, out.string()));

    // Every control hidden: the dialog is its face alone.
    for (HWND child = GetWindow(dialog_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        ShowWindow(child, SW_HIDE);
    }
    Draw();
    EXPECT_EQ(Colours({0, 0, picture_.width, picture_.height}), std::set<std::uint32_t>{face_});
}

// The information icon that the pages put beside a locked or explained control (a framed bitmap
// static of 20 by 20 pixels with no picture yet) shows a white "i" on a blue disc in its frame;
// a static that holds its picture, or has no frame, keeps the placeholder.
TEST_F(ControlLooksTest, AFramedPictureStaticWithoutItsPictureShowsTheInformationMark) {
    // Right of the push button (the dialog's picture and its client area share their origin).
    const RECT push = Place(61);
    const LONG left = push.right + 10;
    const LONG top = push.top;
    const auto make = [&](DWORD style, LONG at) {
        return CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE | SS_BITMAP | style, at, top, 20, 20,
                               dialog_, nullptr, nullptr, nullptr);
    };
    HWND icon = make(WS_BORDER, left);
    HWND plain = make(0, left + 30);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(plain, nullptr);
    Draw();
    const std::uint32_t white = Pixel(GetSysColor(COLOR_HIGHLIGHTTEXT));
    EXPECT_EQ(At(left, top), Pixel(GetSysColor(COLOR_WINDOWFRAME))) << "the frame";
    EXPECT_EQ(At(left + 19, top + 19), Pixel(GetSysColor(COLOR_WINDOWFRAME)));
    EXPECT_EQ(At(left + 1, top + 1), face_) << "outside the disc";
    EXPECT_EQ(At(left + 5, top + 10), highlight_) << "the disc";
    EXPECT_EQ(At(left + 14, top + 10), highlight_);
    EXPECT_EQ(At(left + 10, top + 6), white) << "the dot";
    EXPECT_EQ(At(left + 10, top + 7), highlight_) << "between dot and stem";
    EXPECT_EQ(At(left + 9, top + 12), white) << "the stem";
    EXPECT_EQ(At(left + 12, top + 12), highlight_);
    EXPECT_FALSE(Colours({left + 30 + 1, top + 1, left + 30 + 19, top + 19}).count(highlight_))
        << "a picture static without a frame";

    // (The static keeps the handle it is given without reading it.)
    SendMessageW(icon, STM_SETIMAGE, IMAGE_BITMAP, 0x1234);
    Draw();
    EXPECT_FALSE(Colours({left, top, left + 20, top + 20}).count(highlight_)) << "it holds its picture";
}

} // namespace
