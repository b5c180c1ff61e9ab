// The choice kinds of the pages' controls: value texts, clickable labels, push buttons, check
// boxes, radio buttons, the tab control, the control tree and the control under a point.
#include "ui_services_fixture.h"

#include "sheets/controls/kind_dispatch.h"
#include "sheets/controls/kinds/button_kinds.h"
#include "sheets/controls/kinds/choice_kinds.h"
#include "sheets/controls/kinds/tab_tree_kinds.h"

#include "settings/core/name_tables.h"
#include "settings/model/model_desc.h"
#include "ui/commctrl.h"
#include "ui/host.h"
#include "ui/winpaint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gryn::test {
namespace {

// String ids of the UI resource library: "Tray 1", "Tray 2", "%d copies", and a message with a
// text placeholder.
constexpr std::uint16_t kTray1 = 2;
constexpr std::uint16_t kTray2 = 3;
constexpr std::uint16_t kCopiesText = 13690;
constexpr std::uint16_t kTextPlaceholder = 10023;

// A context with a page of its own (page 1002, its controls set by each test) and the page's
// window, and a UI entry whose options the tests set (each option may be refused by its rule).
class ControlKindsTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        own =
            CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kUserInterface);
        ASSERT_NE(own, nullptr);
        pageWindow = CreateWindowExW(0, u"#32770", u"Page", WS_POPUP | WS_VISIBLE, 100, 50, 400, 300, nullptr,
                                     nullptr, nullptr, nullptr);
        ASSERT_NE(pageWindow, nullptr);
        pages[0] = PageRecord{1002, 0, 0x11, "VPD_IDD_TEST", 0, controls, 0, pageWindow, 0};
        pages[1] = PageRecord{1003, 0, 0x11, "VPD_IDD_OTHER", 0, nullptr, 0, nullptr, 0};
        vector = PageVector{2, pages};
        ownPages = own->pages;
        own->pages = &vector;
        copies = FindField(own, FieldId::dmCopies);
        ASSERT_NE(copies, nullptr);
    }
    void TearDown() override {
        own->pages = ownPages;
        DestroyContextEx(own, ReleaseType::kDestroy);
        gryn::ui::ResetUi();
        UiServicesTest::TearDown();
    }
    // Control n of the page (the page counts up to it).
    ControlRecord& Add(int n, std::int16_t id, std::uint16_t kind, const char16_t* className = nullptr,
                       DWORD style = 0, RECT at = {0, 0, 40, 20}) {
        controls[n] = ControlRecord{};
        controls[n].controlId = id;
        controls[n].kind = kind;
        if (className) {
            controls[n].window =
                CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | style, at.left, at.top,
                                at.right - at.left, at.bottom - at.top, pageWindow,
                                reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
        }
        pages[0].controlCount = static_cast<std::int16_t>(std::max<int>(pages[0].controlCount, n + 1));
        return controls[n];
    }
    // The entry's options in order; the refused ones get a rule that disables them.
    void SetOptions(std::vector<std::uint16_t> values, std::vector<std::uint16_t> refused = {},
                    std::uint16_t type = kUiPickOne) {
        const std::size_t n = values.size();
        for (std::size_t i = 0; i < n; ++i) {
            options[i] = UiOption{};
            options[i].value = values[i];
            options[i].next = i + 1 < n ? &options[i + 1] : nullptr;
            items[i] = ItemRecord{};
            items[i].optionValue = static_cast<std::int16_t>(values[i]);
            items[i].next = i + 1 < n ? &items[i + 1] : nullptr;
            items[i].disabledJudge = reinterpret_cast<std::uint64_t>(kAllowed);
            for (std::uint16_t r : refused) {
                if (r == values[i]) {
                    items[i].disabledJudge = reinterpret_cast<std::uint64_t>(kRefused);
                }
            }
        }
        header = ExclusiveRecord{};
        header.itemList = reinterpret_cast<std::uint64_t>(&items[0]);
        entry = UiEntry{};
        entry.rules = &header;
        entry.options = n ? &options[0] : nullptr;
        entry.typeWord = type;
    }
    std::u16string Text(HWND window) {
        WCHAR text[1100] = {};
        GetWindowTextW(window, text, 1100);
        return text;
    }
    static bool Checked(const ControlRecord& c) {
        return SendMessageW(c.window, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    static void Check(const ControlRecord& c, bool on) {
        SendMessageW(c.window, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    std::uint64_t Value(const ControlRecord& c) { return GetFieldOption(own, c.field); }

    static constexpr JudgeCell kRefused[] = {{kCellConstant, 1}, {kCellOperator, kOpEnd}};
    static constexpr JudgeCell kAllowed[] = {{kCellConstant, 0}, {kCellOperator, kOpEnd}};
    SettingsContext* own = nullptr;
    PageVector* ownPages = nullptr;
    ControlRecord controls[8]{};
    PageRecord pages[2]{};
    PageVector vector{};
    HWND pageWindow = nullptr;
    FieldDescriptor* copies = nullptr;
    UiOption options[6]{};
    ItemRecord items[6]{};
    ExclusiveRecord header{};
    UiEntry entry{};
};

// A value text shows the last allowed option whose string is not empty, formatted with the
// field's value; a text placeholder of the string is shown as it stands.
TEST_F(ControlKindsTest, ValueTextShowsTheLastAllowedOptionFormatted) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> options;
        std::vector<std::uint16_t> refused;
        std::u16string shown;
    };
    const Case cases[] = {
        {"two options: the second's formatted text", {kTray1, kCopiesText}, {}, u"3 copies"},
        {"the last one wins", {kCopiesText, kTray2}, {}, u"Tray 2"},
        {"a refused option is not shown", {kTray1, kCopiesText}, {kCopiesText}, u"Tray 1"},
        {"the list ends at value 0", {kTray1, 0, kCopiesText}, {}, u"Tray 1"},
        {"a text placeholder stays",
         {kTextPlaceholder},
         {},
         u"The settings file %s was made for another printer, driver version or language and was not "
         u"loaded."},
    };
    for (std::uint16_t kind : {1, 4, 21, 44, 83, 102}) {
        for (const Case& c : cases) {
            ControlRecord& text = Add(0, 2300, kind, u"Static");
            SetWindowTextW(text.window, u"before");
            text.node = &entry;
            text.field = copies;
            SetOptions(c.options, c.refused);
            ASSERT_EQ(SetFieldOption(own, copies, 3), 1);
            ShowControlValue(own, &pages[0], &text);
            EXPECT_EQ(Text(text.window), c.shown) << c.what << ", kind " << kind;
        }
    }
    // Without options, an entry or a field the text stays.
    ControlRecord& text = Add(0, 2300, 1, u"Static");
    SetWindowTextW(text.window, u"before");
    text.field = copies;
    EXPECT_EQ(ShowValueText(own, &pages[0], &text), 0);
    SetOptions({});
    text.node = &entry;
    EXPECT_EQ(ShowValueText(own, &pages[0], &text), 0);
    SetOptions({kTray1});
    text.field = nullptr;
    EXPECT_EQ(ShowValueText(own, &pages[0], &text), 0);
    EXPECT_EQ(Text(text.window), u"before");
}

// Only integer conversions take the value, the first one only; everything else stays as it is.
TEST_F(ControlKindsTest, ValueTextFormats) {
    struct Case {
        const char16_t* format;
        std::int32_t value;
        std::u16string text;
    };
    const Case cases[] = {
        {u"%d copies", 3, u"3 copies"},
        {u"%05d|%-4d|%+d", 42, u"00042|%-4d|%+d"},
        {u"%x %X %o %u", 255, u"ff %X %o %u"},
        {u"%ld sheets", -7, u"-7 sheets"},
        {u"100%% at %d", 5, u"100% at 5"},
        {u"%s %n %p %d", 9, u"%s %n %p 9"},
        {u"%*d %d", 4, u"%*d 4"},
        {u"trailing %", 1, u"trailing %"},
        {u"%.3d", 5, u"005"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatValueText(c.format, c.value), c.text) << std::string(c.format, c.format + 3);
    }
    // A huge width is capped; the text never passes 1024 characters.
    EXPECT_EQ(FormatValueText(u"%999999999d", 1).size(), 64u);
    const std::u16string longFormat(3000, u'a');
    EXPECT_EQ(FormatValueText(longFormat.c_str(), 1).size(), 1024u);
    EXPECT_EQ(FormatValueText(nullptr, 1), u"");
}

// A click on a label (kind 2) whose field holds the last allowed option wraps to the first allowed
// one; its show handler invalidates the window without erasing.
TEST_F(ControlKindsTest, LabelClickWrapsAndShowInvalidates) {
    ControlRecord& label = Add(0, 2310, 2, u"Static");
    label.node = &entry;
    label.field = copies;
    SetOptions({11, 12, 13, 14}, {11, 14});
    ASSERT_EQ(SetFieldOption(own, copies, 13), 1);
    const ControlKindHandlers* row = FindControlKindHandlers(2);
    EXPECT_EQ(row->advance(own, &pages[0], &label, WM_LBUTTONDOWN, 0, 0), 1);
    EXPECT_EQ(Value(label), 12u);
    ValidateRect(label.window, nullptr);
    ShowControlValue(own, &pages[0], &label);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(label.window, &update, FALSE));
}

// The option icon of a single choice without a link is the current value's; with a link, or for a
// multiple choice, every allowed option's; a single choice stops at its first.
TEST_F(ControlKindsTest, OptionIconChoosesTheOptions) {
    ControlRecord& icon = Add(0, 2320, 3, u"Static");
    icon.node = &entry;
    icon.field = copies;
    SetOptions({11, 12, 13}, {13});
    ASSERT_EQ(SetFieldOption(own, copies, 12), 1);
    EXPECT_EQ(ShowOptionIcon(own, &pages[0], &icon), 1);
    ASSERT_EQ(SetFieldOption(own, copies, 13), 1);
    EXPECT_EQ(ShowOptionIcon(own, &pages[0], &icon), 0);
    icon.linked = 2039;
    EXPECT_EQ(ShowOptionIcon(own, &pages[0], &icon), 1);
    SetOptions({11, 12, 13}, {13}, kUiPickMany);
    EXPECT_EQ(ShowOptionIcon(own, &pages[0], &icon), 2);
    icon.node = nullptr;
    EXPECT_EQ(ShowOptionIcon(own, &pages[0], &icon), 0);
}

// The check box shows its field, reads the user's check into it through the value change only
// when they disagree, and its advance negates the field.
TEST_F(ControlKindsTest, CheckBoxReadsAndWritesItsField) {
    ControlRecord& box = Add(0, 2330, 22, u"Button", BS_CHECKBOX);
    box.field = FindField(own, FieldId::dmCollate);
    ASSERT_NE(box.field, nullptr);
    ASSERT_EQ(SetFieldOption(own, box.field, 1), 1);
    ShowControlValue(own, &pages[0], &box);
    EXPECT_TRUE(Checked(box));
    ASSERT_EQ(SetFieldOption(own, box.field, 0), 1);
    ShowControlValue(own, &pages[0], &box);
    EXPECT_FALSE(Checked(box));

    // The user checks it: the command reads it, the page is repainted.
    Check(box, true);
    EXPECT_EQ(ControlCommand(own, &pages[0], &box, MAKEWPARAM(2330, BN_CLICKED), 0), 1);
    EXPECT_EQ(Value(box), 1u);
    EXPECT_EQ(ReadControlValue(own, &pages[0], &box, MAKEWPARAM(2330, BN_CLICKED), 0), 0);
    Check(box, false);
    EXPECT_EQ(ReadControlValue(own, &pages[0], &box, 0, 0), 1);
    EXPECT_EQ(Value(box), 0u);
    // A value that is neither 0 nor 1 is left to the show.
    ASSERT_EQ(SetFieldOption(own, box.field, 2), 1);
    EXPECT_EQ(ReadControlValue(own, &pages[0], &box, 0, 0), 0);
    EXPECT_EQ(Value(box), 2u);

    const ControlKindHandlers* row = FindControlKindHandlers(22);
    EXPECT_EQ(row->advance(own, &pages[0], &box, WM_LBUTTONDOWN, 0, 0), 1);
    EXPECT_EQ(Value(box), 0u);
    EXPECT_EQ(row->advance(own, &pages[0], &box, WM_LBUTTONDOWN, 0, 0), 1);
    EXPECT_EQ(Value(box), 1u);
    box.field = nullptr;
    EXPECT_EQ(row->advance(own, &pages[0], &box, WM_LBUTTONDOWN, 0, 0), 0);
    EXPECT_EQ(ReadCheckBox(own, &pages[0], &box, 0, 0), 0);
}

// Two radio buttons of one field: each is checked exactly when the field holds its id, reads its
// id into the field when its check and the field disagree, and its advance selects it.
TEST_F(ControlKindsTest, RadioButtonsShareAField) {
    ControlRecord& first = Add(0, 2341, 41, u"Button", BS_RADIOBUTTON);
    ControlRecord& second = Add(1, 2342, 41, u"Button", BS_RADIOBUTTON);
    first.field = second.field = copies;
    ASSERT_EQ(SetFieldOption(own, copies, 0x10000 + 2342), 1); // only the low 16 bits are compared
    ShowControlValue(own, &pages[0], &first);
    ShowControlValue(own, &pages[0], &second);
    EXPECT_FALSE(Checked(first));
    EXPECT_TRUE(Checked(second));

    ASSERT_EQ(SetFieldOption(own, copies, 2342), 1);
    Check(first, true);
    Check(second, false);
    EXPECT_EQ(ReadControlValue(own, &pages[0], &first, MAKEWPARAM(2341, BN_CLICKED), 0), 1);
    EXPECT_EQ(Value(first), 2341u);
    // The other button, unchecked while the field is not its id, agrees.
    EXPECT_EQ(ReadControlValue(own, &pages[0], &second, MAKEWPARAM(2342, BN_CLICKED), 0), 0);
    EXPECT_EQ(ReadControlValue(own, &pages[0], &first, MAKEWPARAM(2341, BN_CLICKED), 0), 0);

    EXPECT_EQ(FindControlKindHandlers(41)->advance(own, &pages[0], &second, WM_LBUTTONDOWN, 0, 0), 1);
    EXPECT_EQ(Value(second), 2342u);
    first.field = nullptr;
    EXPECT_EQ(SelectRadio(own, &pages[0], &first, 0, 0, 0), 0);
}

// Push buttons: the label of the label table (a button with its own text keeps it), the two-line
// caption, the owner-drawn face and the window procedure that waits for its record.
TEST_F(ControlKindsTest, PushButtons) {
    ControlRecord& own1 = Add(0, 2037, 21, u"Button");
    SetWindowTextW(own1.window, u"Own");
    EXPECT_EQ(AttachPageControl(own, &pages[0], &own1), 1);
    EXPECT_EQ(Text(own1.window), u"Own");
    EXPECT_EQ(ContextControlLabelStringId(own), 0);

    const TwoLineCaptionDescriptor caption{kTwoLineCaptionDescriptor, kTray1, kTray2, 1};
    ControlRecord& two = Add(1, 2350, 24, u"Button", BS_OWNERDRAW, RECT{10, 10, 130, 60});
    two.descriptor = &caption.type;
    EXPECT_EQ(AttachPageControl(own, &pages[0], &two), 1);
    EXPECT_EQ(Text(two.window), u"Tray 1 Tray 2");
    EXPECT_EQ(ReadControlValue(own, &pages[0], &two, MAKEWPARAM(2350, BN_CLICKED), 0), 1);

    MEASUREITEMSTRUCT measure{};
    EXPECT_EQ(ControlMessage(own, &pages[0], &two, WM_MEASUREITEM, 2350, reinterpret_cast<LPARAM>(&measure)),
              1);
    EXPECT_EQ(measure.itemWidth, 120u);
    EXPECT_EQ(measure.itemHeight, 50u);

    HDC dc = GetDC(two.window);
    for (bool enabled : {true, false}) {
        EnableWindow(two.window, enabled);
        for (const std::uint16_t* descriptor : std::vector<const std::uint16_t*>{&caption.type, nullptr}) {
            two.descriptor = descriptor;
            DRAWITEMSTRUCT draw{ODT_BUTTON,      2350, 0, ODA_DRAWENTIRE, ODS_FOCUS, two.window, dc,
                                {0, 0, 120, 50}, 0};
            EXPECT_EQ(
                ControlMessage(own, &pages[0], &two, WM_DRAWITEM, 2350, reinterpret_cast<LPARAM>(&draw)), 1);
            draw.itemAction = 0;
            EXPECT_EQ(
                ControlMessage(own, &pages[0], &two, WM_DRAWITEM, 2350, reinterpret_cast<LPARAM>(&draw)), 0);
        }
    }
    ReleaseDC(two.window, dc);
    EXPECT_EQ(ContextControlLabelStringId(own), 0);
    EXPECT_EQ(ControlMessage(own, &pages[0], &two, WM_DRAWITEM, 2350, 0), 0);
    EXPECT_EQ(ControlMessage(own, &pages[0], &two, WM_TIMER, 0, 0), 0);

    // Before the record is the window's user data the procedure answers nothing; after, the
    // class's own handling answers.
    HWND loose =
        CreateWindowExW(0, u"Button", u"x", WS_CHILD, 0, 0, 10, 10, pageWindow, nullptr, nullptr, nullptr);
    EXPECT_EQ(ButtonWindowProc(loose, WM_GETTEXTLENGTH, 0, 0), 0);
    EXPECT_EQ(SendMessageW(two.window, WM_GETTEXTLENGTH, 0, 0), 13);
}

// The tab control shows the controls of the chosen tab page and hides the other page's; only its
// own selection change switches them.
TEST_F(ControlKindsTest, TabsShowTheirPageAndHideTheOthers) {
    const std::uint16_t firstIds[] = {2361, 2362};
    const std::uint16_t secondIds[] = {2363};
    const TabPageEntry tabPages[] = {{kTray1, 2, firstIds}, {kTray2, 1, secondIds}};
    const TabPagesDescriptor descriptor{kTabPagesDescriptor, 2, tabPages};
    ControlRecord& tab = Add(0, 2360, 104, WC_TABCONTROLW, 0, RECT{0, 0, 200, 150});
    tab.descriptor = &descriptor.type;
    HWND a = Add(1, 2361, 1, u"Static").window;
    HWND b = Add(2, 2362, 1, u"Static").window;
    HWND c = Add(3, 2363, 1, u"Static").window;
    auto shown = [&] {
        return std::vector<bool>{IsWindowVisible(a) != 0, IsWindowVisible(b) != 0, IsWindowVisible(c) != 0};
    };

    EXPECT_EQ(AttachPageControl(own, &pages[0], &tab), 2);
    EXPECT_EQ(SendMessageW(tab.window, TCM_GETITEMCOUNT, 0, 0), 2);
    WCHAR label[32] = {};
    TCITEMW item{TCIF_TEXT | TCIF_PARAM, 0, 0, label, 32, 0, 0};
    SendMessageW(tab.window, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::u16string(label), u"Tray 2");
    EXPECT_EQ(item.lParam, reinterpret_cast<LPARAM>(own));
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, false}));

    // Another window's selection change is not the tab's.
    SendMessageW(tab.window, TCM_SETCURSEL, 1, 0);
    NMHDR other{pageWindow, 2360, TCN_SELCHANGE};
    EXPECT_EQ(ControlMessage(own, &pages[0], &tab, WM_NOTIFY, 2360, reinterpret_cast<LPARAM>(&other)), 0);
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, false}));
    NMHDR change{tab.window, 2360, TCN_SELCHANGE};
    EXPECT_EQ(ControlMessage(own, &pages[0], &tab, WM_NOTIFY, 2360, reinterpret_cast<LPARAM>(&change)), 0);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));

    EXPECT_EQ(ShowTabControls(&pages[0], &tab, 7), 0);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    const std::uint16_t refusal[] = {4, 1, 0, 0};
    tab.descriptor = refusal;
    EXPECT_EQ(ShowTabControls(&pages[0], &tab, 0), 4);
    tab.descriptor = nullptr;
    EXPECT_EQ(ShowTabControls(&pages[0], &tab, 0), 0);
    EXPECT_EQ(ShowTabControls(&pages[0], nullptr, 0), 0);
}

// The control tree lists every page with its controls: the entry's name and the field's value,
// "none" for an entry id that names no model entry; a second fill replaces the items.
TEST_F(ControlKindsTest, ControlTreeListsThePagesControls) {
    const ModelEntryTable* table = GetModelEntryTable();
    const ModelEntry* copiesEntry = nullptr;
    for (int i = 0; i < table->count && !copiesEntry; ++i) {
        if (table->rows[i].fieldId == FieldId::dmCopies) {
            copiesEntry = &table->rows[i];
        }
    }
    ASSERT_NE(copiesEntry, nullptr);
    const std::string name = copiesEntry->name.Text();
    const std::u16string wide(name.begin(), name.end());

    ControlRecord& tree = Add(0, 2370, 105, WC_TREEVIEWW);
    ControlRecord& valued = Add(1, 2371, 63);
    valued.entryId = copiesEntry->entryId;
    valued.field = copies;
    ControlRecord& unnamed = Add(2, 2372, 1);
    unnamed.entryId = 0x7FFF;
    ControlRecord& fieldless = Add(3, 2373, 1);
    fieldless.entryId = copiesEntry->entryId;
    ASSERT_EQ(SetFieldOption(own, copies, 7), 1);

    auto texts = [&](HTREEITEM parent) {
        std::vector<std::u16string> found;
        HTREEITEM at = reinterpret_cast<HTREEITEM>(SendMessageW(
            tree.window, TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT, reinterpret_cast<LPARAM>(parent)));
        for (; at; at = reinterpret_cast<HTREEITEM>(
                       SendMessageW(tree.window, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(at)))) {
            WCHAR text[200] = {};
            TVITEMW item{};
            item.mask = TVIF_TEXT | TVIF_PARAM;
            item.hItem = at;
            item.pszText = text;
            item.cchTextMax = 200;
            SendMessageW(tree.window, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            EXPECT_EQ(item.lParam, reinterpret_cast<LPARAM>(own));
            found.push_back(text);
        }
        return found;
    };
    for (int fill = 0; fill < 2; ++fill) {
        EXPECT_EQ(AttachPageControl(own, &pages[0], &tree), 6);
        EXPECT_EQ(SendMessageW(tree.window, TVM_GETCOUNT, 0, 0), 6);
        EXPECT_EQ(texts(nullptr), (std::vector<std::u16string>{u"VPD_IDD_TEST", u"VPD_IDD_OTHER"}));
        const auto first =
            reinterpret_cast<HTREEITEM>(SendMessageW(tree.window, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        EXPECT_EQ(texts(first),
                  (std::vector<std::u16string>{u"none", wide + u"\uFF1A7", u"none", wide + u"\uFF1A0"}));
    }
    EXPECT_EQ(ControlMessage(own, &pages[0], &tree, WM_NOTIFY, 0, 0), 0);
}

// The control under a point: the last shown control whose window holds it, edges right and
// bottom left out.
TEST_F(ControlKindsTest, ControlAtPoint) {
    // The page window stands at (100, 50) on the screen.
    ControlRecord& back = Add(0, 2381, 4, u"Static", 0, RECT{0, 0, 100, 100});
    ControlRecord& front = Add(1, 2382, 1, u"Static", 0, RECT{10, 10, 50, 50});
    ControlRecord& hidden = Add(2, 2383, 1, u"Static", 0, RECT{10, 10, 50, 50});
    hidden.state = 1;
    Add(3, 2384, 1); // no window
    struct Case {
        int x, y;
        ControlRecord* control;
    };
    const Case cases[] = {
        {120, 70, &front}, {110, 60, &front}, {149, 99, &front},  {150, 70, &back},
        {120, 100, &back}, {100, 50, &back},  {200, 70, nullptr}, {99, 50, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ControlAtPoint(&pages[0], c.x, c.y), c.control) << c.x << "," << c.y;
    }
    front.state = 4; // disabled but shown
    EXPECT_EQ(ControlAtPoint(&pages[0], 120, 70), &front);
    front.state = 2;
    EXPECT_EQ(ControlAtPoint(&pages[0], 120, 70), &back);
    EXPECT_EQ(ControlAtPoint(nullptr, 120, 70), nullptr);
}

} // namespace
} // namespace gryn::test
