// The entry and slider kinds: fixed-point texts, numeric entries in both display units with their
// range and the field's range, text entries that refuse what their field cannot hold, spins,
// scroll bars, the track bar and the auto-repeat step.
#include "ui_services_fixture.h"

#include "sheets/controls/kind_dispatch.h"
#include "sheets/controls/kinds/entry_kinds.h"

#include "settings/model/model_desc.h"
#include "ui/commctrl.h"
#include "ui/host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

namespace gryn::test {
namespace {

// The text's characters as bytes, for failure messages.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text) {
        out += static_cast<char>(*text);
    }
    return out;
}

// A page of the test's own with one control of each kind under test, each bound to a field of the
// context and to a UI entry of the test (a Numeric or String record).
class EntryKindsTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        pageWindow = CreateWindowExW(0, u"#32770", u"Page", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                     nullptr, nullptr);
        ASSERT_NE(pageWindow, nullptr);
        page = PageRecord{1030, 0, 0, "entries", 0, controls, 0, pageWindow, 0};
        numericNode.typeWord = kUiNumeric;
        numericNode.options = &numeric;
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
    // A control of the page with a window of the class, bound to the field.
    ControlRecord* Add(std::int16_t id, std::uint16_t kind, FieldId field, const char16_t* className,
                       DWORD style = 0) {
        ControlRecord& c = controls[page.controlCount++];
        c = ControlRecord{};
        c.controlId = id;
        c.kind = kind;
        c.field = field == kNoField ? nullptr : FindField(context, field);
        c.window = CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 80, 20, pageWindow,
                                   reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
        return &c;
    }
    std::u16string Text(const ControlRecord* c) {
        WCHAR buffer[1100] = {};
        GetWindowTextW(c->window, buffer, 1100);
        return buffer;
    }
    std::u16string FieldText(FieldId id) {
        WCHAR buffer[1100] = {};
        GetFieldText(context, id, buffer, 1100);
        return buffer;
    }
    std::int32_t Value(FieldId id) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetItemOption(context, id)));
    }
    // The text typed into the entry (the whole text replaced), read as after its EN_CHANGE.
    std::int64_t Type(ControlRecord* c, const std::u16string& typed) {
        SetWindowTextW(c->window, typed.c_str());
        return ReadControlValue(context, &page, c, MAKEWPARAM(c->controlId, EN_CHANGE), 0);
    }
    // Takes the posted messages of the window out; answers the backspaces among them.
    int TakeBackspaces(HWND window) {
        int n = 0;
        MSG msg{};
        while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) {
            n += msg.message == WM_CHAR && msg.wParam == VK_BACK;
        }
        return n;
    }
    std::int64_t Scroll(ControlRecord* c, UINT message, WORD request, std::int16_t thumb = 0) {
        return ControlMessage(context, &page, c, message, MAKEWPARAM(request, static_cast<WORD>(thumb)),
                              reinterpret_cast<LPARAM>(c->window));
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
};

// Digits before the separator, at most the divisor's decimals after it (dropped, not rounded), a
// sign before the first digit, nothing without digits; a number beyond 32 bits saturates.
TEST_F(EntryKindsTest, FixedPointTextsReadAsTheirUnits) {
    struct Case {
        const char16_t* text;
        std::int32_t divisor;
        std::int32_t expected;
    } cases[] = {
        {u"12.5", 100, 1250},
        {u"12.345", 100, 1234},
        {u"-3", 100, -300},
        {u"mm", 100, 0},
        {u"x7.25 in", 10, 72},
        {u"15", 0, 15},
        {u"99999999999", 1, INT32_MAX},
        {u"-99999999999", 1, INT32_MIN},
        {u"30000000", 100, INT32_MAX},
        {u"-2147483648", 1, INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseFixedPointText(c.text, c.divisor, context), c.expected) << Narrow(c.text);
    }
    EXPECT_EQ(ParseFixedPointText(nullptr, 100, context), 0);
    // A decimal-comma language reads the comma as the separator.
    SetItemValue(context, FieldId::vdmLanguageID, 3);
    ASSERT_EQ(IsListedLanguage(context), 1);
    EXPECT_EQ(ParseFixedPointText(u"1,5", 100, context), 150);
    EXPECT_EQ(ParseFixedPointText(u"1.5", 100, context), 100);
}

// A length shows its 1200-dpi field in tenths of millimetres or hundredths of inches and reads a
// typed length back into dots; switching the unit rewrites the text.
TEST_F(EntryKindsTest, LengthEntryShowsAndReadsBothDisplayUnits) {
    ControlRecord* entry = Add(2700, 63, FieldId::wdmFreeSizeWidth, u"Edit");
    entry->flags = kControlFlagDisplayUnits;
    SetItemValue(context, FieldId::vdmDspUnit, 0);
    SetItemOption(context, FieldId::wdmFreeSizeWidth, 2400); // two inches
    ShowNumericEntry(context, &page, entry);
    EXPECT_EQ(Text(entry), u"50.8");
    EXPECT_EQ(Type(entry, u"25.4"), 1);
    EXPECT_EQ(Value(FieldId::wdmFreeSizeWidth), 1200);
    // The same text again changes nothing.
    EXPECT_EQ(Type(entry, u"25.4"), 0);

    SetItemValue(context, FieldId::vdmDspUnit, 1);
    ShowNumericEntry(context, &page, entry);
    EXPECT_EQ(Text(entry), u"1.00");
    EXPECT_EQ(Type(entry, u"1.5"), 1);
    EXPECT_EQ(Value(FieldId::wdmFreeSizeWidth), 1800);
    ShowNumericEntry(context, &page, entry);
    EXPECT_EQ(Text(entry), u"1.50");
}

// A length whose dots would not fit the field is undone by a backspace and never written: the
// integer part beyond the 31-bit dot range (one more than 1789569 is fine in millimetres, not in
// inches), a negative length, and a length beyond a 16-bit field.
TEST_F(EntryKindsTest, LengthThatDoesNotFitItsFieldIsUndone) {
    ControlRecord* entry = Add(2700, 63, FieldId::wdmFreeSizeWidth, u"Edit");
    entry->flags = kControlFlagDisplayUnits;
    SetItemValue(context, FieldId::vdmDspUnit, 0);
    EXPECT_EQ(Type(entry, u"1789570"), 1);
    EXPECT_EQ(TakeBackspaces(entry->window), 0);
    const std::int32_t inMillimetres = Value(FieldId::wdmFreeSizeWidth);
    EXPECT_GT(inMillimetres, 0);

    SetItemValue(context, FieldId::vdmDspUnit, 1);
    EXPECT_EQ(Type(entry, u"1789570"), 0);
    EXPECT_EQ(TakeBackspaces(entry->window), 1);
    EXPECT_EQ(Type(entry, u"-2"), 0);
    EXPECT_EQ(TakeBackspaces(entry->window), 1);
    EXPECT_EQ(Type(entry, u"99999999999999"), 0);
    EXPECT_EQ(TakeBackspaces(entry->window), 1);
    EXPECT_EQ(Value(FieldId::wdmFreeSizeWidth), inMillimetres);

    // A signed 16-bit field holds at most 32767 dots (693.5 mm).
    ControlRecord* shortEntry = Add(2701, 63, FieldId::vdmBrightness, u"Edit");
    shortEntry->flags = kControlFlagDisplayUnits;
    SetItemValue(context, FieldId::vdmDspUnit, 0);
    EXPECT_EQ(Type(shortEntry, u"600"), 1);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 28346);
    EXPECT_EQ(Type(shortEntry, u"700"), 0);
    EXPECT_EQ(TakeBackspaces(shortEntry->window), 1);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 28346);
}

// A number typed beyond its field's range is kept at the range's end instead of wrapping into
// another value: while typing and when the entry loses the focus.
TEST_F(EntryKindsTest, TypedNumbersSaturateAtTheFieldsRange) {
    ControlRecord* signedEntry = Add(2263, 63, FieldId::vdmBrightness, u"Edit");
    ControlRecord* unsignedEntry = Add(2264, 63, FieldId::vdmScaleH, u"Edit");
    numeric.number1 = 1;
    numeric.minimum = 0;
    numeric.maximum = 100;
    signedEntry->node = &numericNode;
    struct Case {
        ControlRecord* entry;
        FieldId field;
        const char16_t* typed;
        std::int32_t expected;
    } cases[] = {
        {signedEntry, FieldId::vdmBrightness, u"70000", 32767},
        {signedEntry, FieldId::vdmBrightness, u"-70000", -32768},
        {signedEntry, FieldId::vdmBrightness, u"99999999999", 32767},
        {signedEntry, FieldId::vdmBrightness, u"-12", -12},
        {unsignedEntry, FieldId::vdmScaleH, u"-5", 0},
        {unsignedEntry, FieldId::vdmScaleH, u"99999", 65535},
        {unsignedEntry, FieldId::vdmScaleH, u"250", 250},
    };
    for (const Case& c : cases) {
        Type(c.entry, c.typed);
        EXPECT_EQ(Value(c.field), c.expected) << Narrow(c.typed);
    }
    SetWindowTextW(signedEntry->window, u"123456");
    EXPECT_EQ(NumericEntryMessage(context, &page, signedEntry, WM_KILLFOCUS, 0, 0), 0);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 32767);
    EXPECT_EQ(FieldChangeBits(signedEntry->field), 1u);
}

// A number with a divisor and a unit string: shown with its decimals, read back in the field's
// units; the limit takes the record's characters.
TEST_F(EntryKindsTest, NumberWithDivisorShowsItsDecimals) {
    ControlRecord* entry = Add(2266, 63, FieldId::vdmBrightness, u"Edit");
    numeric.number1 = 10;
    numeric.number6 = 5;
    numeric.minimum = -500;
    numeric.maximum = 500;
    entry->node = &numericNode;
    InitNumericEntry(context, &page, entry);
    EXPECT_EQ(SendMessageW(entry->window, EM_GETLIMITTEXT, 0, 0), 5);
    SetItemOption(context, FieldId::vdmBrightness, static_cast<std::uint32_t>(-125));
    ShowNumericEntry(context, &page, entry);
    EXPECT_EQ(Text(entry), u"-12.5");
    EXPECT_EQ(Type(entry, u"3.75"), 1);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 37);
}

// A text longer than its field is refused whole: the field keeps its value, the last key is
// undone, and nothing is cut into another value (8-bit and UTF-16 fields).
TEST_F(EntryKindsTest, TextLongerThanItsFieldIsRefused) {
    // The record allows more characters than the 9-byte field holds.
    text.length = 20;
    ControlRecord* entry = Add(2241, 61, FieldId::vdmUserID, u"Edit");
    entry->node = &stringNode;
    InitTextEntry(context, &page, entry);
    EXPECT_EQ(SendMessageW(entry->window, EM_GETLIMITTEXT, 0, 0), 20);
    EXPECT_EQ(Type(entry, u"ABCDEFGH"), 1);
    EXPECT_EQ(FieldText(FieldId::vdmUserID), u"ABCDEFGH");

    // A key typed at the start: the text no longer fits and is not cut into "XABCDEFG".
    SendMessageW(entry->window, EM_SETSEL, 0, 0);
    SendMessageW(entry->window, WM_CHAR, u'X', 0);
    ASSERT_EQ(Text(entry), u"XABCDEFGH");
    EXPECT_EQ(ReadControlValue(context, &page, entry, MAKEWPARAM(2241, EN_CHANGE), 0), 0);
    EXPECT_EQ(FieldText(FieldId::vdmUserID), u"ABCDEFGH");
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, entry->window, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
    DispatchMessageW(&msg);
    EXPECT_EQ(Text(entry), u"ABCDEFGH");

    // A UTF-16 field of 64 bytes holds 31 characters.
    ControlRecord* form = Add(2242, 62, FieldId::dmFormName, u"Edit");
    const std::u16string fits(31, u'f');
    EXPECT_EQ(Type(form, fits), 1);
    EXPECT_EQ(Type(form, fits + u"g"), 0);
    EXPECT_EQ(TakeBackspaces(form->window), 1);
    EXPECT_EQ(FieldText(FieldId::dmFormName), fits);

    // The limit without a record is what the field holds.
    InitTextEntry(context, &page, form);
    EXPECT_EQ(SendMessageW(form->window, EM_GETLIMITTEXT, 0, 0), 31);
}

// Losing the focus trims the spaces (in the field and on screen) unless the control keeps them;
// a multi-line entry keeps line breaks as backslash-n; a password record masks the entry.
TEST_F(EntryKindsTest, TextEntryTrimsKeepsLineBreaksAndMasksPasswords) {
    ControlRecord* entry = Add(2241, 61, FieldId::vdmUserID, u"Edit");
    Type(entry, u"  word  ");
    EXPECT_EQ(ReadControlValue(context, &page, entry, MAKEWPARAM(2241, EN_KILLFOCUS), 0), 0);
    EXPECT_EQ(FieldText(FieldId::vdmUserID), u"word");
    EXPECT_EQ(Text(entry), u"word");
    entry->flags = kControlFlagKeepSpaces;
    Type(entry, u" w ");
    ReadControlValue(context, &page, entry, MAKEWPARAM(2241, EN_KILLFOCUS), 0);
    EXPECT_EQ(FieldText(FieldId::vdmUserID), u" w ");

    ControlRecord* lines = Add(2242, 61, FieldId::vdmUserID, u"Edit", ES_MULTILINE);
    SetFieldText(context, FindField(context, FieldId::vdmUserID), u"a\\nb");
    ShowTextEntry(context, &page, lines);
    EXPECT_EQ(Text(lines), u"a\r\nb");
    Type(lines, u"c\r\nd");
    EXPECT_EQ(FieldText(FieldId::vdmUserID), u"c\\nd");

    text.length = 8;
    text.displayFlags = kStringDisplayPassword;
    entry->node = &stringNode;
    InitTextEntry(context, &page, entry);
    EXPECT_EQ(SendMessageW(entry->window, EM_GETPASSWORDCHAR, 0, 0), u'*');
}

// A spin steps within its range (the record's, else -100 to 100): line steps of 1, page steps only
// with a track bitmap, the thumb's signed position; a disabled spin does nothing.
TEST_F(EntryKindsTest, SpinStepsWithinItsRange) {
    ControlRecord* spin = Add(2290, 23, FieldId::vdmBrightness, u"ScrollBar", SBS_VERT);
    numeric.minimum = -10;
    numeric.maximum = 10;
    spin->node = &numericNode;
    SetItemOption(context, FieldId::vdmBrightness, 9);
    InitSpin(context, &page, spin);
    EXPECT_EQ(SendMessageW(spin->window, SBM_GETPOS, 0, 0), 9);
    EXPECT_EQ(Scroll(spin, WM_VSCROLL, SB_LINEUP), 1);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 10);
    Scroll(spin, WM_VSCROLL, SB_LINEUP);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 10);
    Scroll(spin, WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 10);
    const ScrollStepsDescriptor steps{3, 1, 5, 77};
    spin->descriptor = &steps.type;
    Scroll(spin, WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 5);
    Scroll(spin, WM_VSCROLL, SB_THUMBPOSITION, -30);
    EXPECT_EQ(Value(FieldId::vdmBrightness), -10);
    Scroll(spin, WM_VSCROLL, SB_THUMBTRACK, -3);
    EXPECT_EQ(Value(FieldId::vdmBrightness), -3);
    spin->state = 0x4;
    EXPECT_EQ(Scroll(spin, WM_VSCROLL, SB_LINEUP), 0);
    EXPECT_EQ(Value(FieldId::vdmBrightness), -3);

    ControlRecord* plain = Add(2291, 81, FieldId::vdmScaleH, u"ScrollBar", SBS_VERT);
    InitSpin(context, &page, plain);
    int low = 0;
    int high = 0;
    SendMessageW(plain->window, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low),
                 reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, -100);
    EXPECT_EQ(high, 100);
}

// A horizontal bar steps by 1 and 10 (or the descriptor's steps), one to either end, within its
// range; a track bar writes its position.
TEST_F(EntryKindsTest, ScrollBarAndTrackBarStepWithinRange) {
    ControlRecord* bar = Add(2270, 82, FieldId::vdmBrightness, u"ScrollBar");
    numeric.minimum = 0;
    numeric.maximum = 50;
    bar->node = &numericNode;
    SetItemOption(context, FieldId::vdmBrightness, 45);
    EXPECT_EQ(InitScrollBar(context, &page, bar), 1);
    ShowScrollBarValue(context, &page, bar);
    EXPECT_EQ(Scroll(bar, WM_HSCROLL, SB_LINERIGHT), 1);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 46);
    Scroll(bar, WM_HSCROLL, SB_PAGERIGHT);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 50);
    Scroll(bar, WM_HSCROLL, SB_PAGELEFT);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 40);
    Scroll(bar, WM_HSCROLL, SB_LEFT);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 39);
    const ScrollStepsDescriptor steps{3, 4, 20, 9};
    bar->descriptor = &steps.type;
    Scroll(bar, WM_HSCROLL, SB_LINELEFT);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 35);
    Scroll(bar, WM_HSCROLL, SB_PAGELEFT);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 15);
    Scroll(bar, WM_HSCROLL, SB_THUMBPOSITION, -7);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 0);
    // Another bar's message is not this bar's.
    EXPECT_EQ(ControlMessage(context, &page, bar, WM_HSCROLL, SB_LINERIGHT, 0), 0);

    ControlRecord* track = Add(2271, 85, FieldId::vdmScaleH, u"msctls_trackbar32");
    SetItemOption(context, FieldId::vdmScaleH, 120);
    EXPECT_EQ(InitTrackBar(context, &page, track), 1);
    EXPECT_EQ(SendMessageW(track->window, TBM_GETRANGEMAX, 0, 0), 200);
    EXPECT_EQ(SendMessageW(track->window, TBM_GETPOS, 0, 0), 120);
    SendMessageW(track->window, TBM_SETPOS, TRUE, 64);
    EXPECT_EQ(ControlMessage(context, &page, track, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(track->window)),
              1);
    EXPECT_EQ(Value(FieldId::vdmScaleH), 64);
}

// A painted bar that the colour-matching module runs mirrored shows the maximum minus the value,
// and its left arrow raises the value; a press on an arrow box makes the pressed-arrow window,
// one on the track none.
TEST_F(EntryKindsTest, MirroredPaintedBarRunsTheOtherWay) {
    ControlRecord* bar = Add(3032, 84, FieldId::vdmBrightness, u"ScrollBar");
    ControlRecord* plain = Add(2273, 84, FieldId::vdmScaleH, u"ScrollBar");
    numeric.minimum = 0;
    numeric.maximum = 100;
    bar->node = &numericNode;
    ASSERT_EQ(AskMirroredScrollBar(context, bar), 1);
    ASSERT_EQ(AskMirroredScrollBar(context, plain), 0);
    SetItemOption(context, FieldId::vdmBrightness, 30);
    EXPECT_EQ(InitScrollBar(context, &page, bar), 1);
    ShowPaintedScrollBar(context, &page, bar);
    EXPECT_EQ(SendMessageW(bar->window, SBM_GETPOS, 0, 0), 70);
    EXPECT_EQ(Scroll(bar, WM_HSCROLL, SB_LINELEFT), 1);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 31);
    Scroll(bar, WM_HSCROLL, SB_PAGERIGHT);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 21);

    // Without a module the bar runs as its plain kind-82 sibling.
    SetItemOption(context, FieldId::vdmScaleH, 30);
    InitScrollBar(context, &page, plain);
    ShowPaintedScrollBar(context, &page, plain);
    EXPECT_EQ(SendMessageW(plain->window, SBM_GETPOS, 0, 0), 30);
    Scroll(plain, WM_HSCROLL, SB_LINELEFT);
    EXPECT_EQ(Value(FieldId::vdmScaleH), 29);

    // The bar is 80 pixels wide with 16-pixel arrows.
    EXPECT_EQ(PressScrollBarArrow(context, bar, MAKELPARAM(40, 5)), nullptr);
    HWND pressed = PressScrollBarArrow(context, bar, MAKELPARAM(3, 5));
    ASSERT_NE(pressed, nullptr);
    RECT rect{};
    GetWindowRect(pressed, &rect);
    EXPECT_EQ(rect.right - rect.left, 16);
    EXPECT_TRUE(IsWindowVisible(pressed));
    DestroyWindow(pressed);
    EXPECT_EQ(PressScrollBarArrow(context, Add(2280, 82, kNoField, u"ScrollBar"), MAKELPARAM(3, 5)), nullptr);
}

// A painted bar with a track bitmap paints its track itself: its colour request leaves the stock
// null brush in the page's result. A bar without a bitmap, a plain bar and another window's
// request are not its to answer.
TEST_F(EntryKindsTest, APaintedBarWithATrackBitmapAnswersTheNullBrush) {
    ControlRecord* painted = Add(2264, 84, FieldId::vdmBrightness, u"ScrollBar");
    ControlRecord* bare = Add(2273, 84, FieldId::vdmScaleH, u"ScrollBar");
    ControlRecord* plain = Add(2270, 82, FieldId::vdmScaleV, u"ScrollBar");
    const ScrollStepsDescriptor withBitmap{3, 1, 10, 9};
    const ScrollStepsDescriptor withoutBitmap{3, 1, 10, 0};
    painted->descriptor = &withBitmap.type;
    bare->descriptor = &withoutBitmap.type;
    plain->descriptor = &withBitmap.type;
    const auto ask = [&](ControlRecord* control, HWND bar) {
        SetWindowLongPtrW(pageWindow, DWLP_MSGRESULT, 0);
        return ControlMessage(context, &page, control, WM_CTLCOLORSCROLLBAR, 0,
                              reinterpret_cast<LPARAM>(bar));
    };

    EXPECT_EQ(ask(painted, painted->window), 1);
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(GetWindowLongPtrW(pageWindow, DWLP_MSGRESULT)),
              GetStockObject(NULL_BRUSH));
    EXPECT_EQ(ask(painted, bare->window), 0);
    EXPECT_EQ(ask(bare, bare->window), 0);
    EXPECT_EQ(ask(plain, plain->window), 0);
    EXPECT_EQ(GetWindowLongPtrW(pageWindow, DWLP_MSGRESULT), 0);
}

// The context and bar a painted bar's window paints with, as the pages' window procedure does.
SettingsContext* g_paintContext = nullptr;
ControlRecord* g_paintBar = nullptr;
int g_paintMirrored = 0;
WNDPROC g_barClassProc = nullptr;
LRESULT PaintedBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) {
        return CallWindowProcW(g_barClassProc, window, message, wParam, lParam);
    }
    PAINTSTRUCT ps{};
    ContextPageState(g_paintContext)->paintDc = BeginPaint(window, &ps);
    PaintScrollBar(g_paintContext, nullptr, g_paintBar, g_paintMirrored);
    ContextPageState(g_paintContext)->paintDc = nullptr;
    EndPaint(window, &ps);
    return 0;
}

// The painted bar's arrow boxes carry a minus on the left and a plus on the right, swapped when
// mirrored; a bar whose minimum equals its maximum is not painted.
TEST_F(EntryKindsTest, PaintedBarDrawsItsSignsAndNothingForAnEmptyRange) {
    ControlRecord* bar = Add(3032, 84, FieldId::vdmBrightness, u"ScrollBar");
    g_barClassProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(bar->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintedBarProc)));
    ShowWindow(pageWindow, SW_SHOW);
    g_paintContext = context;
    g_paintBar = bar;
    const std::uint32_t face = GetSysColor(COLOR_BTNFACE);
    const std::uint32_t faceRgb = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
    // An empty range paints no face of an arrow box or thumb.
    SendMessageW(bar->window, SBM_SETRANGE, 5, 5);
    gryn::ui::WindowPicture empty;
    ASSERT_TRUE(gryn::ui::DrawWindowToBitmap(bar->window, &empty));
    EXPECT_EQ(std::count(empty.pixels.begin(), empty.pixels.end(), faceRgb), 0);

    SendMessageW(bar->window, SBM_SETRANGE, 0, 100);
    // Black where the plus's bar runs through the box (x 8, y 6), else the face.
    const auto signAt = [&](int x) {
        gryn::ui::WindowPicture picture;
        EXPECT_TRUE(gryn::ui::DrawWindowToBitmap(bar->window, &picture));
        return picture.width == 80 ? picture.pixels[6 * picture.width + x] : 0xFFFFFFFFu;
    };
    g_paintMirrored = 0;
    EXPECT_EQ(signAt(8), faceRgb);
    EXPECT_EQ(signAt(72), 0u);
    g_paintMirrored = 1;
    EXPECT_EQ(signAt(8), 0u);
    EXPECT_EQ(signAt(72), faceRgb);
}

// An auto-repeat button moves each target by its step within the target's record range; targets
// without a field or record are passed over.
TEST_F(EntryKindsTest, AutoRepeatStepKeepsTargetsWithinTheirRange) {
    ControlRecord* up = Add(2503, 21, kNoField, u"Button");
    ControlRecord* red = Add(2272, 63, FieldId::vdmBrightness, u"Edit");
    ControlRecord* green = Add(2274, 63, FieldId::vdmScaleH, u"Edit");
    Add(2276, 63, FieldId::vdmContrast, u"Edit");
    numeric.minimum = 0;
    numeric.maximum = 100;
    red->node = &numericNode;
    green->node = &numericNode;
    const AutoRepeatTarget targets[] = {{2272, 3}, {2274, -30}, {2276, 5}, {9999, 1}};
    const AutoRepeatDescriptor repeat{5, 4, targets};
    up->descriptor = &repeat.type;
    SetItemOption(context, FieldId::vdmBrightness, 98);
    SetItemOption(context, FieldId::vdmScaleH, 20);
    SetItemOption(context, FieldId::vdmContrast, 7);
    EXPECT_EQ(AutoRepeatStep(context, &page, up), 1);
    EXPECT_EQ(Value(FieldId::vdmBrightness), 100);
    EXPECT_EQ(Value(FieldId::vdmScaleH), 0);
    EXPECT_EQ(Value(FieldId::vdmContrast), 7);
}

// The kind table routes the entry and slider kinds to these handlers.
TEST_F(EntryKindsTest, KindTableRowsNameTheHandlers) {
    EXPECT_EQ(FindControlKindHandlers(61)->read, &ReadTextEntry);
    EXPECT_EQ(FindControlKindHandlers(62)->init, &InitTextEntry);
    EXPECT_EQ(FindControlKindHandlers(63)->message, &NumericEntryMessage);
    EXPECT_EQ(FindControlKindHandlers(23)->message, &SpinMessage);
    EXPECT_EQ(FindControlKindHandlers(81)->show, &ShowSpinValue);
    EXPECT_EQ(FindControlKindHandlers(82)->show, &ShowScrollBarValue);
    EXPECT_EQ(FindControlKindHandlers(84)->show, &ShowPaintedScrollBar);
    EXPECT_EQ(FindControlKindHandlers(85)->init, &InitTrackBar);
}

} // namespace
} // namespace gryn::test
