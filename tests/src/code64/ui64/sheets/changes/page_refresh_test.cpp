// The refresh of a page's controls: the re-entry guard, the preset selection, tabs, the
// information icons, the focus and the re-attach bits.
#include "change_fixture.h"

#include "sheets/drawing/illustration.h"

#include "settings/core/public/kind_descriptors.h"

#include "ui/commctrl.h"
#include "ui/winpaint.h"

#include <gtest/gtest.h>

namespace gryn::test {
namespace {

// The windows of the page whose user data is the control record under another id: its icons.
std::vector<HWND> IconsOf(HWND pageWindow, const ControlRecord& control) {
    std::vector<HWND> icons;
    for (HWND child = GetWindow(pageWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongPtrW(child, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(&control) &&
            GetDlgCtrlID(child) != control.controlId) {
            icons.push_back(child);
        }
    }
    return icons;
}

class PageRefreshTest : public ChangeTest {
  protected:
    // Installs or removes the duplex unit, which the page form's control needs to be enabled.
    // Gives the tab control n tabs (the first selected).
    static void AddTabs(const ControlRecord& tab, int n) {
        for (int i = 0; i < n; ++i) {
            WCHAR text[] = u"Tab";
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            SendMessageW(tab.window, TCM_INSERTITEMW, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(&item));
        }
        SendMessageW(tab.window, TCM_SETCURSEL, 0, 0);
    }
    void DuplexUnit(bool installed) {
        SetItemValue(context, FieldId::vdmSourceOptionTypeDuplex, installed ? 1 : 0);
    }
};

// A refresh while another runs returns at once and leaves the guard set; so does one while the
// page's controls are not attached yet.
TEST_F(PageRefreshTest, ReentryAndInitialisationAreGuarded) {
    ControlRecord& control = AddControl(2500, 48, u"ComboBox", true);
    control.window = nullptr;
    EnginePageState* state = ContextPageState(context);
    state->refreshBusy = 1;
    RefreshPageControls(context, &page, 1);
    EXPECT_EQ(control.window, nullptr);
    EXPECT_EQ(state->refreshBusy, 1);
    state->refreshBusy = 0;
    state->pageInitPending = 1;
    RefreshPageControls(context, &page, 1);
    EXPECT_EQ(control.window, nullptr);
    state->pageInitPending = 0;
    RefreshPageControls(context, &page, 1);
    EXPECT_EQ(control.window, GetDlgItem(pageWindow, 2500));
    EXPECT_EQ(state->refreshBusy, 0);
    RefreshPageControls(context, nullptr, 1);
}

// A stored preset is deselected by a change of a setting, except on the maintenance page, on the
// save-preset page and for the fields that a preset does not hold.
TEST_F(PageRefreshTest, ChangedSettingDeselectsThePreset) {
    struct Case {
        const char* what;
        std::int16_t pageId;
        FieldId changed;
        bool text;
        bool deselected;
    };
    const Case cases[] = {
        {"copies on a settings page", 1001, FieldId::dmCopies, false, true},
        {"copies on the maintenance page", 1007, FieldId::dmCopies, false, false},
        {"copies on the save-preset page", 1032, FieldId::dmCopies, false, false},
        {"the preset name", 1001, FieldId::wdmPresetName, true, false},
        {"the UI mode", 1001, FieldId::vdmUIModeChange, false, false},
        {"the log code", 1001, FieldId::vdmLogCode, true, false},
        {"the chapter number", 1001, FieldId::wdmChapterNum, false, false},
        {"nothing", 1001, kNoField, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page.pageId = c.pageId;
        SetItemOption(context, FieldId::vdmPresetNo, 119);
        ClearItemChangeBits(context);
        if (c.text) {
            SetFieldText(context, c.changed, u"Changed");
        } else if (c.changed != kNoField) {
            SetItemValue(context, c.changed, 2);
        }
        RefreshPageControls(context, &page, 0);
        EXPECT_EQ(GetItemOption(context, FieldId::vdmPresetNo), c.deselected ? 118u : 119u);
    }
    // No stored preset selected: nothing to deselect.
    page.pageId = 1001;
    SetItemOption(context, FieldId::vdmPresetNo, 118);
    ClearItemChangeBits(context);
    SetItemValue(context, FieldId::dmCopies, 4);
    RefreshPageControls(context, &page, 0);
    EXPECT_EQ(GetItemOption(context, FieldId::vdmPresetNo), 118u);
}

// A control listed under a tab other than the selected one is hidden although its rules show it;
// the tab's own controls are shown.
TEST_F(PageRefreshTest, ControlOnAnUnselectedTabIsHidden) {
    static const std::uint16_t firstTab[] = {2501};
    static const std::uint16_t secondTab[] = {2502};
    static const TabPageEntry entries[] = {{100, 1, firstTab}, {101, 1, secondTab}};
    static const TabPagesDescriptor descriptor{6, 2, entries};
    ControlRecord& tab = AddControl(2600, 104, WC_TABCONTROLW, false, {0, 0, 300, 200});
    tab.descriptor = &descriptor.type;
    AddTabs(tab, 2);
    ControlRecord& first = AddControl(2501, 48, u"ComboBox", true);
    ControlRecord& second = AddControl(2502, 48, u"ComboBox", true, {10, 40, 110, 60});
    DuplexUnit(true);
    RefreshPageControls(context, &page, 1);
    EXPECT_TRUE(GetWindowLongPtrW(first.window, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(first.state & 0x3, 0);
    EXPECT_FALSE(GetWindowLongPtrW(second.window, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(second.state & 0x3, 1);
    EXPECT_EQ((second.state >> 2) & 0x3, 1) << "a hidden control counts as disabled";
}

// A control the rules disable gets one information icon beside it when it has a message (and
// keeps just that one on later refreshes); enabling it removes the icon. The focus leaves the
// control that became disabled for the next enabled window.
TEST_F(PageRefreshTest, DisabledControlGetsOneIconAndLosesTheFocus) {
    ControlRecord& control = AddControl(2500, 48, u"ComboBox", true, {60, 50, 160, 62});
    control.messageStringId = 10019;
    ControlRecord& next = AddControl(2501, 21, u"Button", false, {60, 80, 160, 100});
    DuplexUnit(true);
    RefreshPageControls(context, &page, 1);
    EXPECT_TRUE(IsWindowEnabled(control.window));
    EXPECT_TRUE(IconsOf(pageWindow, control).empty());

    SetFocus(control.window);
    DuplexUnit(false);
    RefreshPageControls(context, &page, 0);
    EXPECT_FALSE(IsWindowEnabled(control.window));
    EXPECT_EQ((control.state >> 2) & 0x3, 1);
    std::vector<HWND> icons = IconsOf(pageWindow, control);
    ASSERT_EQ(icons.size(), 1u);
    RECT rect{};
    GetWindowRect(icons[0], &rect);
    // 20 pixels left of the control, 20 pixels above its bottom (the control is lower than 20).
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 42);
    EXPECT_EQ(rect.right - rect.left, 20);
    EXPECT_EQ(GetWindow(control.window, GW_HWNDNEXT), icons[0]) << "the icon follows the control";
    EXPECT_EQ(GetFocus(), icons[0]) << "the next enabled window takes the focus";
    // The page's picture shows the icon as the information bitmap: every pixel of bitmap 7006
    // but its transparent ones (where the bitmap loads), inside the focus frame along the edge.
    // (The icon finds the context in its page's window, as the page procedure keeps it there.)
    SetWindowLongPtrW(pageWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(context));
    gryn::ui::WindowPicture picture;
    ASSERT_TRUE(gryn::ui::DrawWindowToBitmap(pageWindow, &picture));
    const auto at = [&picture](LONG x, LONG y) { return picture.pixels[y * picture.width + x]; };
    if (HBITMAP info = gryn::ui::LoadItemBitmap(context, 7006)) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, info);
        constexpr COLORREF kTransparent = 0x3300CC;
        int opaque = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const COLORREF c = GetPixel(dc, x, y);
                if (c != kTransparent && x > 0 && y > 0) {
                    ++opaque;
                    EXPECT_EQ(at(rect.left + x, rect.top + y),
                              ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF))
                        << x << "," << y;
                }
            }
        }
        EXPECT_GT(opaque, 0);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(info);
    }

    RefreshPageControls(context, &page, 1);
    EXPECT_EQ(IconsOf(pageWindow, control).size(), 1u);

    DuplexUnit(true);
    RefreshPageControls(context, &page, 0);
    EXPECT_TRUE(IsWindowEnabled(control.window));
    EXPECT_TRUE(IconsOf(pageWindow, control).empty());
    EXPECT_TRUE(IsWindow(next.window));
}

// Without a message a disabled control gets no icon.
TEST_F(PageRefreshTest, DisabledControlWithoutMessageGetsNoIcon) {
    ControlRecord& control = AddControl(2500, 48, u"ComboBox", true);
    DuplexUnit(true);
    RefreshPageControls(context, &page, 1);
    DuplexUnit(false);
    RefreshPageControls(context, &page, 0);
    EXPECT_FALSE(IsWindowEnabled(control.window));
    EXPECT_TRUE(IconsOf(pageWindow, control).empty());
}

// Two controls with the same re-attach bit: the first takes the bit and is attached again, the
// second is not in the same refresh; a bit of its own re-attaches the second.
TEST_F(PageRefreshTest, ReattachBitServesTheFirstControlOnly) {
    ControlRecord& first = AddControl(2500, 21, u"Button", false);
    ControlRecord& second = AddControl(2501, 21, u"Button", false, {10, 40, 110, 60});
    first.flags = 0x00010000;
    second.flags = 0x00010000 | 0x00100000;
    auto attached = [](const ControlRecord* control) {
        int n = 0;
        for (const auto& [message, c] : g_moduleLog.messages) {
            n += message == WM_INITDIALOG && c == control ? 1 : 0;
        }
        return n;
    };
    RaiseChangeFlags(context, 0x00010000);
    g_moduleLog = {};
    RefreshPageControls(context, &page, 0);
    EXPECT_EQ(attached(&first), 1);
    EXPECT_EQ(attached(&second), 0);
    EXPECT_EQ(ChangeFlags(context) & 0x011F0000, 0u);

    RaiseChangeFlags(context, 0x00100000);
    g_moduleLog = {};
    RefreshPageControls(context, &page, 0);
    EXPECT_EQ(attached(&first), 0);
    EXPECT_EQ(attached(&second), 1);
}

// A length shown in display units gets its value shown while hidden; other hidden controls do
// not (the show hook of the modules sees WM_PAINT for the control).
TEST_F(PageRefreshTest, HiddenLengthStillShowsItsValue) {
    ControlRecord& length = AddControl(2500, 63, u"Edit", true);
    length.flags = kControlFlagDisplayUnits;
    ControlRecord& other = AddControl(2501, 63, u"Edit", true, {10, 40, 110, 60});
    const auto painted = [](const ControlRecord* control) {
        int n = 0;
        for (const auto& [message, c] : g_moduleLog.messages) {
            n += message == WM_PAINT && c == control ? 1 : 0;
        }
        return n;
    };
    // Both are hidden through an unselected tab.
    static const std::uint16_t ids[] = {2500, 2501};
    static const TabPageEntry entries[] = {{100, 0, nullptr}, {101, 2, ids}};
    static const TabPagesDescriptor descriptor{6, 2, entries};
    ControlRecord& tab = AddControl(2600, 104, WC_TABCONTROLW, false, {0, 0, 300, 200});
    tab.descriptor = &descriptor.type;
    AddTabs(tab, 2);
    DuplexUnit(true);
    g_moduleLog = {};
    RefreshPageControls(context, &page, 1);
    EXPECT_EQ(length.state & 0x3, 1);
    EXPECT_EQ(other.state & 0x3, 1);
    EXPECT_EQ(painted(&length), 1);
    EXPECT_EQ(painted(&other), 0);
}

} // namespace
} // namespace gryn::test
