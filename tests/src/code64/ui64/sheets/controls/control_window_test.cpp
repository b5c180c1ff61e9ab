// The controls' window procedure on a page of the test's own: held buttons that repeat on the
// machine clock, arrow keys on numeric entries, the typing and paste filters of text entries in a
// double-byte code page, the delayed tip, and the information icon's message.
#include "ui_services_fixture.h"

#include "sheets/controls/control_window.h"
#include "sheets/controls/kind_dispatch.h"

#include "platform/machine.h"
#include "settings/core/hook_list.h"
#include "settings/store/modules/module_custom_paper.h"
#include "settings/core/public/display_units.h"
#include "settings/core/public/kind_descriptors.h"
#include "settings/model/model_desc.h"
#include "ui/host.h"
#include "ui/wininput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gryn::test {
namespace {

// The page window's procedure: its timer goes to the tip logic, as the page dialog's does.
LRESULT TestPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        PageTipTimer(reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(window, GWLP_USERDATA)), window);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class ControlWindowTest : public UiServicesTest {
  protected:
    void SetUp() override {
        machine.Set("Clock", "TickCount", "1000");
        UiServicesTest::SetUp();
        WNDCLASSEXW pageClass{};
        pageClass.cbSize = sizeof pageClass;
        pageClass.lpfnWndProc = &TestPageProc;
        pageClass.lpszClassName = u"ControlWindowTestPage";
        RegisterClassExW(&pageClass);
        pageWindow = CreateWindowExW(0, u"ControlWindowTestPage", u"Page", WS_POPUP | WS_VISIBLE, 100, 50,
                                     400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(pageWindow, nullptr);
        SetWindowLongPtrW(pageWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(context));
        page = PageRecord{1030, 0, 0, "controls", 0, controls, 0, pageWindow, 0};
        numericNode.typeWord = kUiNumeric;
        numericNode.options = &numeric;
        numeric.minimum = 0;
        numeric.maximum = 100;
        stringNode.typeWord = kUiString;
        stringNode.options = &text;
        ownPages = context->pages;
        vector = PageVector{1, &page};
        context->pages = &vector;
    }
    void TearDown() override {
        context->pages = ownPages;
        gryn::ui::ResetUi();
        UiServicesTest::TearDown();
    }
    // A control of the page at (x, y), 80 by 20, subclassed with the controls' procedure.
    ControlRecord* Add(std::int16_t id, std::uint16_t kind, FieldId field, const char16_t* className, int x,
                       int y, DWORD style = 0) {
        ControlRecord& c = controls[page.controlCount++];
        c = ControlRecord{};
        c.controlId = id;
        c.kind = kind;
        c.field = field == kNoField ? nullptr : FindField(context, field);
        c.window = CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | style, x, y, 80, 20, pageWindow,
                                   reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
        c.previousProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(c.window, GWLP_WNDPROC));
        SetWindowLongPtrW(c.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlSubclassProc));
        SetWindowLongPtrW(c.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&c));
        return &c;
    }
    // Runs the thread's messages until none is left (a held press runs the clock to its release).
    static void Pump() {
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    std::int32_t Value(FieldId id) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetItemOption(context, id)));
    }
    // A repeating button stepping the numeric entry 2272 (vdmBrightness, 0 to 100) by 1.
    ControlRecord* RepeatingButton() {
        ControlRecord* target = Add(2272, 63, FieldId::vdmBrightness, u"Edit", 10, 10);
        target->node = &numericNode;
        ControlRecord* button = Add(2503, 21, kNoField, u"Button", 100, 10);
        button->descriptor = &repeat.type;
        SetItemOption(context, FieldId::vdmBrightness, 0);
        return button;
    }

    HWND pageWindow = nullptr;
    ControlRecord controls[8]{};
    PageRecord page{};
    PageVector vector{};
    PageVector* ownPages = nullptr;
    NumericValueRecord numeric{};
    StringValueRecord text{};
    UiEntry numericNode{};
    UiEntry stringNode{};
    const AutoRepeatTarget targets[1] = {{2272, 1}};
    const AutoRepeatDescriptor repeat{kind_descriptor::kAutoRepeat, 1, targets};
};

// A held button steps at once, then on each 100 ms tick after the first three; a click steps once.
TEST_F(ControlWindowTest, HeldButtonRepeatsOnTheClockAfterThreeSkippedTicks) {
    ControlRecord* button = RepeatingButton();
    const LPARAM centre = MAKELPARAM(40, 10);
    struct Case {
        DWORD held;
        std::int32_t steps;
    } cases[] = {{0, 1}, {300, 1}, {399, 1}, {400, 2}, {1000, 8}};
    for (const Case& c : cases) {
        SetItemOption(context, FieldId::vdmBrightness, 0);
        SendMessageW(button->window, WM_LBUTTONDOWN, MK_LBUTTON, centre);
        ASSERT_TRUE(HoldWindow(button->window, WM_LBUTTONUP, 0, centre, c.held));
        Pump();
        EXPECT_EQ(Value(FieldId::vdmBrightness), c.steps) << "held " << c.held << " ms";
    }
    // The script's click: press and release at once.
    SetItemOption(context, FieldId::vdmBrightness, 0);
    SendMessageW(button->window, BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(Value(FieldId::vdmBrightness), 1);
    // Nothing keeps running: no timer is left on the button.
    gryn::machine::AdvanceTickCount(1000);
    Pump();
    EXPECT_EQ(Value(FieldId::vdmBrightness), 1);
}

// Moving the mouse off a button held with the mouse stops the steps; a space key ignores the mouse.
TEST_F(ControlWindowTest, SpaceKeyRepeatIgnoresTheMouse) {
    ControlRecord* button = RepeatingButton();
    const LPARAM away = MAKELPARAM(300, 250); // page client coordinates, over no control
    SendMessageW(button->window, WM_KEYDOWN, VK_SPACE, 0);
    PostMessageW(pageWindow, WM_MOUSEMOVE, 0, away);
    ASSERT_TRUE(HoldWindow(button->window, WM_KEYUP, VK_SPACE, 0, 600));
    Pump();
    EXPECT_EQ(Value(FieldId::vdmBrightness), 4);

    SetItemOption(context, FieldId::vdmBrightness, 0);
    SendMessageW(button->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
    PostMessageW(pageWindow, WM_MOUSEMOVE, MK_LBUTTON, away);
    ASSERT_TRUE(HoldWindow(button->window, WM_LBUTTONUP, 0, MAKELPARAM(40, 10), 600));
    Pump();
    EXPECT_EQ(Value(FieldId::vdmBrightness), 1) << "only the step of the press";
}

// Up and down arrows step a numeric entry within its range; at the end of the range nothing
// happens; a step that would pass the end stops at it.
TEST_F(ControlWindowTest, ArrowKeysStepNumericEntriesWithinTheirRange) {
    ControlRecord* entry = Add(2272, 63, FieldId::vdmBrightness, u"Edit", 10, 10);
    entry->node = &numericNode;
    struct Case {
        std::int32_t value;
        WPARAM key;
        std::int32_t expected;
    } cases[] = {
        {100, VK_UP, 100}, {99, VK_UP, 100}, {50, VK_DOWN, 49}, {0, VK_DOWN, 0}, {1, VK_DOWN, 0},
    };
    for (const Case& c : cases) {
        SetItemOption(context, FieldId::vdmBrightness, static_cast<std::uint32_t>(c.value));
        EXPECT_EQ(SendMessageW(entry->window, WM_KEYDOWN, c.key, 0), 0);
        EXPECT_EQ(Value(FieldId::vdmBrightness), c.expected) << c.value;
    }
    // A length steps by one display unit: one below the maximum jumps to the maximum.
    entry->flags |= kControlFlagDisplayUnits;
    const std::int32_t step = FromDisplayUnit(context, FieldId::vdmBrightness, 1);
    ASSERT_GE(step, 2);
    SetItemOption(context, FieldId::vdmBrightness, 99);
    SendMessageW(entry->window, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 100);
    SetItemOption(context, FieldId::vdmBrightness, 100 - step);
    SendMessageW(entry->window, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 100 - 2 * step);
    // The entry's own flag leaves the arrows to the edit.
    entry->flags = 0x00200000u;
    SetItemOption(context, FieldId::vdmBrightness, 50);
    SendMessageW(entry->window, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 50);
}

// The modules hear of every arrow-key step (event 55 with the new value); a value already at the
// end of its range steps nowhere and nothing is sent.
std::vector<std::int32_t> g_stepEvents;
std::int32_t CountStepEvents(SettingsContext*, FeatureEvent event, void* argument, void*) {
    if (event == FeatureEvent::kCustomSizeSpinDots && argument) {
        g_stepEvents.push_back(static_cast<CustomSizeDotsEvent*>(argument)->dots);
    }
    return 0;
}

TEST_F(ControlWindowTest, ArrowKeysTellTheModulesOfEachStepOnly) {
    ControlRecord* entry = Add(2272, 63, FieldId::vdmBrightness, u"Edit", 10, 10);
    entry->node = &numericNode;
    FeatureModule row{0, nullptr, nullptr, nullptr, &CountStepEvents};
    HookList listening{&row, 1, false, {}};
    HookList* own = context->work->hookList;
    context->work->hookList = &listening;
    struct Case {
        std::int32_t value;
        WPARAM key;
        std::vector<std::int32_t> sent;
    } cases[] = {
        {100, VK_UP, {}}, {99, VK_UP, {100}}, {0, VK_DOWN, {}}, {1, VK_DOWN, {0}}, {50, VK_DOWN, {49}},
    };
    for (const Case& c : cases) {
        g_stepEvents.clear();
        SetItemOption(context, FieldId::vdmBrightness, static_cast<std::uint32_t>(c.value));
        SendMessageW(entry->window, WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(g_stepEvents, c.sent) << c.value;
    }
    context->work->hookList = own;
}

// A numeric entry takes digits, backspace and the language's decimal separator only.
TEST_F(ControlWindowTest, NumericEntryTakesDigitsAndItsSeparator) {
    ControlRecord* entry = Add(2272, 63, FieldId::vdmBrightness, u"Edit", 10, 10);
    entry->node = &numericNode;
    for (char16_t c : std::u16string(u"1a.,-2")) {
        SendMessageW(entry->window, WM_CHAR, c, 0);
    }
    WCHAR shown[16] = {};
    GetWindowTextW(entry->window, shown, 16);
    EXPECT_EQ(std::u16string(shown), u"1.2");
    EXPECT_EQ(IsNumericEntryChar(context, u'0' + 0x100), 1) << "only the low 8 bits count";
    SetItemValue(context, FieldId::vdmLanguageID, 3);
    ASSERT_EQ(IsListedLanguage(context), 1);
    EXPECT_EQ(IsNumericEntryChar(context, u','), 1);
    EXPECT_EQ(IsNumericEntryChar(context, u'.'), 0);
}

// In a double-byte code page a text entry counts bytes: with one byte left a double-byte
// character is refused and a single-byte one taken; a paste into a full entry is refused unless
// it replaces a selection.
TEST_F(ControlWindowTest, TextEntryCountsBytesOfTheCodePage) {
    machine.Set("System", "AnsiCodePage", "932");
    ControlRecord* entry = Add(2241, 61, FieldId::vdmUserID, u"Edit", 10, 10);
    entry->node = &stringNode;
    const int room = static_cast<int>(FieldSizeOf(entry->field)) - 1;
    ASSERT_GE(room, 4);
    const auto shown = [&] {
        WCHAR buffer[1100] = {};
        GetWindowTextW(entry->window, buffer, 1100);
        return std::u16string(buffer);
    };
    // One byte left: a two-byte kanji (4 bytes as two) is refused, a letter is taken.
    const std::u16string almost(static_cast<std::size_t>(room - 1), u'a');
    SetWindowTextW(entry->window, almost.c_str());
    SendMessageW(entry->window, EM_SETSEL, static_cast<WPARAM>(almost.size()),
                 static_cast<LPARAM>(almost.size()));
    SendMessageW(entry->window, WM_CHAR, 0x65E5, 0);
    EXPECT_EQ(shown(), almost);
    SendMessageW(entry->window, WM_CHAR, u'b', 0);
    EXPECT_EQ(shown(), almost + u"b");
    // Full: typing is refused, backspace is not; a double-byte character replacing two letters fits.
    SendMessageW(entry->window, WM_CHAR, u'c', 0);
    EXPECT_EQ(shown(), almost + u"b");
    SendMessageW(entry->window, EM_SETSEL, 0, 2);
    SendMessageW(entry->window, WM_CHAR, 0x65E5, 0);
    EXPECT_EQ(shown().substr(0, 1), u"\u65E5");

    // The paste: refused while the entry is full and nothing is selected, passed on over a
    // selection.
    const std::u16string full(static_cast<std::size_t>(room), u'a');
    SetWindowTextW(entry->window, full.c_str());
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    auto* block = static_cast<char16_t*>(GlobalAlloc(0, 3 * sizeof(char16_t)));
    block[0] = u'X';
    block[1] = u'Y';
    block[2] = 0;
    ASSERT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    ASSERT_TRUE(CloseClipboard());
    SendMessageW(entry->window, EM_SETSEL, static_cast<WPARAM>(room), static_cast<LPARAM>(room));
    SendMessageW(entry->window, WM_PASTE, 0, 0);
    EXPECT_EQ(shown(), full);
    SendMessageW(entry->window, EM_SETSEL, 0, 2);
    SendMessageW(entry->window, WM_PASTE, 0, 0);
    EXPECT_EQ(shown(), u"XY" + full.substr(2));

    // Letters and digits only: the record's flag swallows the rest.
    text.characterKinds = 0x0002;
    SetWindowTextW(entry->window, u"");
    for (char16_t c : std::u16string(u"a-1_B")) {
        SendMessageW(entry->window, WM_CHAR, c, 0);
    }
    EXPECT_EQ(shown(), u"a1B");
}

// A tip is made on the hot test and shown a second later only while the pointer is still over its
// control; asking again for the same control and key does not restart the wait.
TEST_F(ControlWindowTest, TipShowsAfterASecondWhileThePointerStays) {
    ControlRecord* label = Add(2290, 1, kNoField, u"Static", 10, 10);
    label->tipStringId = 1; // a string of the resource library (its text does not matter)
    ControlRecord* other = Add(2291, 22, kNoField, u"Button", 10, 100);
    SetFocus(other->window);
    EnginePageState* state = ContextPageState(context);
    RECT rect{};
    GetWindowRect(label->window, &rect);
    const auto hover = [&] {
        SetCursorPos(rect.left + 5, rect.top + 5);
        return SendMessageW(label->window, WM_NCHITTEST, 0, MAKELPARAM(rect.left + 5, rect.top + 5));
    };
    if (ResLoadString(context, 1, state->workText, 100, 1) == 0) {
        GTEST_SKIP() << "the resource library has no string 1";
    }

    EXPECT_EQ(hover(), HTCLIENT) << "a static answers so that it gets mouse messages";
    ASSERT_NE(state->tipWindow, nullptr);
    EXPECT_NE(state->tipTimer, 0u);
    EXPECT_FALSE(IsWindowVisible(state->tipWindow));
    HWND tip = state->tipWindow;
    gryn::machine::AdvanceTickCount(600);
    hover(); // the same control and key: the timer keeps running
    EXPECT_EQ(state->tipWindow, tip);
    gryn::machine::AdvanceTickCount(399);
    Pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    gryn::machine::AdvanceTickCount(1);
    Pump();
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(state->tipTimer, 0u);
    // An update without a control removes the shown tip.
    UpdatePopupTip(context, nullptr, pageWindow, 0, 0);
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_EQ(state->tipWindow, nullptr);

    // The pointer leaves before the second is over: the tip stays hidden.
    hover();
    tip = state->tipWindow;
    ASSERT_NE(tip, nullptr);
    SetCursorPos(rect.left - 50, rect.top - 40);
    gryn::machine::AdvanceTickCount(1000);
    Pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(state->tipTimer, 0u);
}

// A pending tip survives an update without a control; a control without a tip string shows none.
TEST_F(ControlWindowTest, PendingTipSurvivesUpdatesWithoutAControl) {
    ControlRecord* label = Add(2290, 1, kNoField, u"Static", 10, 10);
    label->tipStringId = 1;
    ControlRecord* plain = Add(2291, 1, kNoField, u"Static", 10, 100);
    EnginePageState* state = ContextPageState(context);
    if (ResLoadString(context, 1, state->workText, 100, 1) == 0) {
        GTEST_SKIP() << "the resource library has no string 1";
    }
    UpdatePopupTip(context, label, pageWindow, 10, 34);
    HWND tip = state->tipWindow;
    ASSERT_NE(tip, nullptr);
    UpdatePopupTip(context, nullptr, pageWindow, 0, 0);
    EXPECT_EQ(state->tipWindow, tip);
    EXPECT_NE(state->tipTimer, 0u);
    UpdatePopupTip(context, plain, pageWindow, 10, 124);
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_EQ(state->tipWindow, nullptr);
    EXPECT_EQ(state->tipTimer, 0u);
}

// The information icon's click explains its control in a box captioned with the printer name.
TEST_F(ControlWindowTest, InfoIconClickShowsTheControlsMessage) {
    ControlRecord* control = Add(2290, 22, kNoField, u"Button", 40, 10);
    control->messageStringId = 1;
    HWND icon = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | SS_BITMAP,
                                10, 10, 20, 20, pageWindow, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(icon, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&InfoIconProc));
    SetWindowLongPtrW(icon, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    WCHAR expected[1100] = {};
    ResLoadString(context, 1, expected, 1100, 1);

    QueueMessageBoxAnswer(IDOK);
    SendMessageW(icon, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    QueueMessageBoxAnswer(IDOK);
    SendMessageW(icon, WM_KEYUP, VK_SPACE, 0);
    SendMessageW(icon, WM_KEYUP, VK_DOWN, 0); // another key explains nothing
    const auto boxes = RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const MessageBoxRecord& box : boxes) {
        EXPECT_EQ(box.owner, control->window);
        EXPECT_EQ(box.caption, std::u16string(machine.Printer().name));
        EXPECT_EQ(box.text, std::u16string(expected));
        EXPECT_EQ(box.style & MB_ICONMASK, MB_ICONINFORMATION);
    }
    // Over the icon the hand shows and the mouse is captured.
    EnginePageState* state = ContextPageState(context);
    state->handCursor = reinterpret_cast<HANDLE>(0x8000);
    state->grabCursor = reinterpret_cast<HANDLE>(0x8001);
    RECT rect{};
    GetWindowRect(icon, &rect);
    EXPECT_EQ(SendMessageW(icon, WM_NCHITTEST, 0, MAKELPARAM(rect.left + 3, rect.top + 3)), HTCLIENT);
    EXPECT_EQ(GetCursor(), state->handCursor);
    EXPECT_EQ(GetCapture(), icon);
    SendMessageW(icon, WM_MOUSEMOVE, 0, MAKELPARAM(50, 50));
    EXPECT_EQ(GetCapture(), nullptr);
    state->handCursor = nullptr;
    state->grabCursor = nullptr;
}

// A window without a control record answers 0 and calls nothing else; without a context the
// class's own handling runs.
TEST_F(ControlWindowTest, WindowsWithoutRecordOrContextFallBack) {
    HWND bare =
        CreateWindowExW(0, u"Edit", u"keep", WS_CHILD, 0, 0, 10, 10, pageWindow, nullptr, nullptr, nullptr);
    EXPECT_EQ(ControlSubclassProc(bare, WM_GETTEXTLENGTH, 0, 0), 0);
    ControlRecord* entry = Add(2272, 63, FieldId::vdmBrightness, u"Edit", 10, 10);
    SetWindowLongPtrW(pageWindow, GWLP_USERDATA, 0);
    SendMessageW(entry->window, WM_CHAR, u'x', 0);
    WCHAR shown[8] = {};
    GetWindowTextW(entry->window, shown, 8);
    EXPECT_EQ(std::u16string(shown), u"x") << "no filter without a context";
}

} // namespace
} // namespace gryn::test
