// The kind dispatch of the pages' controls: the kind table, attach, forwarding of messages and
// commands, stepping an option, links by control id and the rule-dialog guard.
#include "ui_services_fixture.h"

#include "sheets/controls/kind_dispatch.h"

#include "settings/core/feature_module.h"
#include "settings/core/ui_page_table.h"
#include "settings/model/model_desc.h"
#include "settings/store/modules/feature_modules.h"
#include "ui/host.h"
#include "ui/prsht.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace gryn::test {
namespace {

// What the test's feature module answers to a window message, and the messages it saw.
std::int64_t g_moduleAnswer = 0;
std::vector<UINT> g_moduleMessages;

std::int64_t TestModuleMessage(SettingsContext*, const PageRecord*, const ControlRecord*,
                               std::uint32_t message, std::uint64_t, std::int64_t, void*) {
    g_moduleMessages.push_back(message);
    return g_moduleAnswer;
}

// A context whose feature modules include the test's message handler, with two pages of its own:
// page 1002 and page 1003 both hold the preview control 2039 (as the sheets' pages do).
class KindDispatchTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        const FeatureModule* rows = GetFeatureModules(nullptr);
        saved = rows[kModuleSummary];
        SetFeatureModuleHandlers(kModuleSummary, saved.OnCommand, TestModuleMessage, saved.OnEvent);
        own =
            CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kUserInterface);
        SetFeatureModuleHandlers(kModuleSummary, saved.OnCommand, saved.OnMessage, saved.OnEvent);
        ASSERT_NE(own, nullptr);
        g_moduleAnswer = 0;
        g_moduleMessages.clear();

        first[0] = Control(2001, 50);
        first[1] = Control(2039, 2);
        first[2] = Control(2550, 21);
        second[0] = Control(2039, 2);
        second[1] = Control(2080, 48);
        second[1].linked = 2039;
        second[2] = Control(2081, 2);
        second[2].linked = 2550;
        pages[0] = PageRecord{1002, 0, 0x11, "first", 0, first, 3, nullptr, 0};
        pages[1] = PageRecord{1003, 0, 0x11, "second", 0, second, 3, nullptr, 0};
        vector = PageVector{2, pages};
        ownPages = own->pages;
        own->pages = &vector;

        pageWindow = CreateWindowExW(0, u"#32770", u"Page", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                     nullptr, nullptr);
        ASSERT_NE(pageWindow, nullptr);
        pages[1].window = pageWindow;
    }
    void TearDown() override {
        own->pages = ownPages;
        DestroyContextEx(own, ReleaseType::kDestroy);
        gryn::ui::ResetUi();
        UiServicesTest::TearDown();
    }
    static ControlRecord Control(std::int16_t id, std::uint16_t kind) {
        ControlRecord c{};
        c.controlId = id;
        c.kind = kind;
        return c;
    }
    HWND Child(const char16_t* className, int id) {
        return CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, pageWindow,
                               reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
    }
    // The WM_PAINT messages posted to the page and waiting in its queue (taken out).
    int PaintsPosted() {
        int n = 0;
        MSG msg{};
        while (PeekMessageW(&msg, pageWindow, WM_PAINT, WM_PAINT, PM_REMOVE)) {
            ++n;
        }
        return n;
    }

    FeatureModule saved{};
    SettingsContext* own = nullptr;
    PageVector* ownPages = nullptr;
    ControlRecord first[3]{};
    ControlRecord second[3]{};
    PageRecord pages[2]{};
    PageVector vector{};
    HWND pageWindow = nullptr;
};

// Every kind the page and control table uses binds to a row with a window procedure; the table's
// 34 rows have distinct kinds; the kind's high bits are not compared.
TEST_F(KindDispatchTest, EveryKindOfTheControlTableHasARow) {
    ASSERT_EQ(ControlKindRowCount(), 34);
    std::set<std::uint32_t> kinds;
    for (int i = 0; i < ControlKindRowCount(); ++i) {
        kinds.insert(ControlKindRow(i)->kind);
    }
    EXPECT_EQ(kinds.size(), 34u);
    EXPECT_EQ(ControlKindRow(34), nullptr);
    const UiControlRow* rows = UiControlRows();
    for (int i = 0; i < kUiControlCount; ++i) {
        const ControlKindHandlers* row = FindControlKindHandlers(rows[i].kind);
        ASSERT_NE(row, nullptr) << "control " << rows[i].controlId << " of page " << rows[i].pageId;
        EXPECT_NE(row->windowProc, nullptr);
    }
    EXPECT_EQ(FindControlKindHandlers(0x10015), FindControlKindHandlers(21));
    EXPECT_EQ(FindControlKindHandlers(7), nullptr);
    EXPECT_EQ(FindControlKindHandlers(2)->advance, &AdvanceOption);
}

// Attaching keeps the class's procedure once, makes the record the window's user data, and a
// second attach (or one whose record forgot the procedure) never stores the kind's own procedure.
TEST_F(KindDispatchTest, AttachSubclassesAWindowOnce) {
    ControlRecord& button = first[2];
    button.window = Child(u"Button", 2550);
    const auto classProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(button.window, GWLP_WNDPROC));
    ASSERT_NE(classProc, nullptr);
    const WNDPROC kindProc = FindControlKindHandlers(21)->windowProc;

    // The push button's init handler answers 1.
    EXPECT_EQ(AttachPageControl(own, &pages[0], &button), 1);
    EXPECT_EQ(button.previousProc, classProc);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(button.window, GWLP_WNDPROC)), kindProc);
    EXPECT_EQ(GetWindowLongPtrW(button.window, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&button));
    EXPECT_EQ(g_moduleMessages, std::vector<UINT>{WM_INITDIALOG});

    AttachPageControl(own, &pages[0], &button);
    EXPECT_EQ(button.previousProc, classProc);
    // The class still answers through the kind's procedure.
    SendMessageW(button.window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Go"));
    WCHAR text[8] = {};
    EXPECT_EQ(GetWindowTextW(button.window, text, 8), 2);

    button.previousProc = nullptr;
    AttachPageControl(own, &pages[0], &button);
    EXPECT_NE(button.previousProc, kindProc);
    EXPECT_EQ(GetWindowTextW(button.window, text, 8), 2);
}

// A feature module that takes the control at its attach leaves the window alone.
TEST_F(KindDispatchTest, AttachLeavesAControlTheModulesTook) {
    ControlRecord& button = first[2];
    button.window = Child(u"Button", 2550);
    const LONG_PTR classProc = GetWindowLongPtrW(button.window, GWLP_WNDPROC);
    g_moduleAnswer = 1;
    EXPECT_EQ(AttachPageControl(own, &pages[0], &button), 0);
    EXPECT_EQ(button.previousProc, nullptr);
    EXPECT_EQ(GetWindowLongPtrW(button.window, GWLP_WNDPROC), classProc);
    ControlRecord unknown = Control(2551, 7);
    g_moduleAnswer = 0;
    EXPECT_EQ(AttachPageControl(own, &pages[0], &unknown), 0);
    EXPECT_EQ(AttachPageControl(own, &pages[0], nullptr), 0);
}

// Forwarding: the preset list's right button and a control the rules hide are not forwarded; the
// modules answer first; an answer repaints the page unless painting is already under way.
TEST_F(KindDispatchTest, ForwardControlMessageCases) {
    struct Case {
        const char* what;
        std::int16_t controlId;
        std::uint16_t kind;
        std::uint16_t state;
        UINT message;
        std::int64_t moduleAnswer;
        std::int64_t answer;
        bool modulesAsked;
        int paints;
    };
    const Case cases[] = {
        {"right button on the preset list", 2001, 50, 0, WM_RBUTTONDOWN, 5, 0, false, 0},
        {"left button on the preset list", 2001, 50, 0, WM_LBUTTONDOWN, 5, 5, true, 1},
        {"right button elsewhere", 2039, 2, 0, WM_RBUTTONDOWN, 5, 5, true, 1},
        {"hidden by the rules", 2039, 2, 1, WM_LBUTTONDOWN, 5, 0, false, 0},
        {"hidden by other means", 2039, 2, 2, WM_LBUTTONDOWN, 5, 5, true, 1},
        {"disabled but shown", 2039, 2, 4, WM_LBUTTONDOWN, 5, 5, true, 1},
        {"owner drawing", 2039, 2, 0, WM_DRAWITEM, 5, 5, true, 0},
        {"list colours", 2039, 2, 0, WM_CTLCOLORLISTBOX, 5, 5, true, 0},
        {"bar colours", 2039, 2, 0, WM_CTLCOLORSCROLLBAR, 5, 5, true, 0},
        {"nobody answers", 2039, 2, 0, WM_LBUTTONDOWN, 0, 0, true, 0},
        {"painted scroll bar", 2039, 84, 0, WM_LBUTTONDOWN, 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        ControlRecord control = Control(c.controlId, c.kind);
        control.state = c.state;
        g_moduleAnswer = c.moduleAnswer;
        g_moduleMessages.clear();
        EXPECT_EQ(ForwardControlMessage(own, &pages[1], &control, c.message, 0, 0), c.answer) << c.what;
        EXPECT_EQ(!g_moduleMessages.empty(), c.modulesAsked) << c.what;
        EXPECT_EQ(PaintsPosted(), c.paints) << c.what;
    }
    EXPECT_EQ(ForwardControlMessage(own, &pages[1], nullptr, WM_LBUTTONDOWN, 0, 0), 0);
}

// A command: the modules first; the control's own command is read; an answer repaints the page.
TEST_F(KindDispatchTest, ControlCommandAsksTheModulesFirst) {
    ControlRecord& list = second[1];
    g_moduleAnswer = 3;
    EXPECT_EQ(ControlCommand(own, &pages[1], &list, MAKEWPARAM(2080, CBN_SELCHANGE), 0), 3);
    EXPECT_EQ(g_moduleMessages, std::vector<UINT>{WM_COMMAND});
    EXPECT_EQ(PaintsPosted(), 1);
    g_moduleAnswer = 0;
    EXPECT_EQ(ControlCommand(own, &pages[1], &list, MAKEWPARAM(2080, CBN_SELCHANGE), 0), 0);
    EXPECT_EQ(PaintsPosted(), 0);
    g_moduleAnswer = 1;
    g_moduleMessages.clear();
    EXPECT_EQ(ShowControlValue(own, &pages[1], &list), 0);
    EXPECT_EQ(g_moduleMessages, std::vector<UINT>{WM_PAINT});
}

// A link by control id resolves on the linking control's page first, then on every page.
TEST_F(KindDispatchTest, LinksResolveOnTheLinkingPageFirst) {
    EXPECT_EQ(FindLinkedControl(own, &pages[1], &second[1]), &second[0]);
    EXPECT_EQ(FindLinkedControl(own, nullptr, &second[1]), &second[0]);
    EXPECT_EQ(FindLinkedControl(own, nullptr, &second[2]), &first[2]);
    EXPECT_EQ(FindLinkedControl(own, nullptr, &first[0]), nullptr);
    ControlRecord group = Control(2090, 2);
    group.linked = 474; // an entry id of a group: no control has it
    EXPECT_EQ(FindLinkedControl(own, &pages[1], &group), nullptr);
}

// The combo line with the data is selected; no line: the line count; no control: 0.
TEST_F(KindDispatchTest, SelectComboByItemData) {
    ControlRecord& combo = second[1];
    combo.window = Child(u"ComboBox", 2080);
    for (LONG_PTR data : {10, 20, 30}) {
        const LRESULT line = SendMessageW(combo.window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"x"));
        SendMessageW(combo.window, CB_SETITEMDATA, static_cast<WPARAM>(line), data);
    }
    EXPECT_EQ(SelectComboByItemData(own, &pages[1], 2080, 20), 0);
    EXPECT_EQ(SendMessageW(combo.window, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SelectComboByItemData(own, &pages[1], 2080, 99), 3);
    EXPECT_EQ(SendMessageW(combo.window, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SelectComboByItemData(own, &pages[1], 2999, 20), 0);
}

// The rule-dialog guard is cleared by force, by the sheet's apply and reset, and by the dialog's
// closing commands only.
TEST_F(KindDispatchTest, ResetApplyStateCases) {
    NMHDR apply{pageWindow, 0, PSN_APPLY};
    NMHDR reset{pageWindow, 0, PSN_RESET};
    NMHDR other{pageWindow, 0, PSN_SETACTIVE};
    struct Case {
        const char* what;
        UINT message;
        WPARAM w;
        const NMHDR* header;
        int force;
        bool cleared;
    };
    const Case cases[] = {
        {"force", WM_TIMER, 0, nullptr, 1, true},
        {"apply", WM_NOTIFY, 0, &apply, 0, true},
        {"reset", WM_NOTIFY, 0, &reset, 0, true},
        {"other notification", WM_NOTIFY, 0, &other, 0, false},
        {"OK", WM_COMMAND, IDOK, nullptr, 0, true},
        {"Close", WM_COMMAND, MAKEWPARAM(IDCLOSE, BN_CLICKED), nullptr, 0, true},
        {"Help", WM_COMMAND, IDHELP, nullptr, 0, false},
        {"a control's command", WM_COMMAND, 2080, nullptr, 0, false},
    };
    const UiEntry* node = reinterpret_cast<const UiEntry*>(&vector);
    for (const Case& c : cases) {
        EnginePageState* state = ContextPageState(own);
        state->ruleDialogPending = 1;
        state->ruleDialogNode = node;
        ResetApplyState(own, c.message, c.w, reinterpret_cast<LPARAM>(c.header), c.force);
        EXPECT_EQ(state->ruleDialogPending, c.cleared ? 0 : 1) << c.what;
        EXPECT_EQ(state->ruleDialogNode, c.cleared ? nullptr : node) << c.what;
    }
    ResetApplyState(nullptr, WM_COMMAND, IDOK, 0, 1);
}

TEST_F(KindDispatchTest, SmallHelpers) {
    EXPECT_EQ(PageHiWord(0x12345678), 0x1234);
    EXPECT_EQ(SameValue(3, 3), 1);
    EXPECT_EQ(SameValue(3, 4), 0);
    const std::uint16_t descriptor[] = {4, 1, 0, 0};
    ControlRecord control = Control(2009, 48);
    EXPECT_EQ(GetKindDescriptor(&control, 4), nullptr);
    control.descriptor = descriptor;
    EXPECT_EQ(GetKindDescriptor(&control, 4), descriptor);
    EXPECT_EQ(GetKindDescriptor(&control, 5), nullptr);
}

// A picture's entry with four options 11-14 whose rules refuse the options the test names: the
// picture steps to the next allowed option, wrapping to the first.
class AdvanceOptionTest : public KindDispatchTest {
  protected:
    void SetUp() override {
        KindDispatchTest::SetUp();
        for (int i = 0; i < 4; ++i) {
            options[i].value = static_cast<std::uint64_t>(11 + i);
            options[i].next = i < 3 ? &options[i + 1] : nullptr;
            items[i].optionValue = static_cast<std::int16_t>(11 + i);
            items[i].next = i < 3 ? &items[i + 1] : nullptr;
        }
        header.itemList = reinterpret_cast<std::uint64_t>(&items[0]);
        entry.rules = &header;
        entry.options = &options[0];
        entry.typeWord = kUiPickOne;
        picture = Control(2025, 2);
        picture.node = &entry;
        picture.field = FindField(own, FieldId::dmCopies);
        ASSERT_NE(picture.field, nullptr);
    }
    // Refuses the options of the values (the others allowed).
    void Refuse(std::initializer_list<int> values) {
        for (ItemRecord& item : items) {
            item.disabledJudge = reinterpret_cast<std::uint64_t>(kAllowed);
            for (int v : values) {
                if (item.optionValue == v) {
                    item.disabledJudge = reinterpret_cast<std::uint64_t>(kRefused);
                }
            }
        }
    }
    std::uint64_t Current() { return GetFieldOption(own, picture.field); }

    static constexpr JudgeCell kRefused[] = {{kCellConstant, 1}, {kCellOperator, kOpEnd}};
    static constexpr JudgeCell kAllowed[] = {{kCellConstant, 0}, {kCellOperator, kOpEnd}};
    UiOption options[4]{};
    ItemRecord items[4]{};
    ExclusiveRecord header{};
    UiEntry entry{};
    ControlRecord picture{};
};

TEST_F(AdvanceOptionTest, Cases) {
    struct Case {
        const char* what;
        std::initializer_list<int> refused;
        std::uint64_t current;
        std::int64_t answer;
        std::uint64_t after;
    };
    const Case cases[] = {
        {"next allowed after the current", {12}, 11, 1, 13},
        {"the last allowed wraps to the first allowed", {12, 14}, 13, 1, 11},
        {"the wrap skips refused options at the start", {11, 12}, 14, 1, 13},
        {"the last option wraps", {}, 14, 1, 11},
        {"a value that is no option", {}, 99, 0, 99},
        {"no other option allowed", {11, 12, 14}, 13, 0, 13},
        {"every option refused", {11, 12, 13, 14}, 12, 0, 12},
    };
    for (const Case& c : cases) {
        Refuse(c.refused);
        ASSERT_EQ(SetFieldOption(own, picture.field, c.current), 1) << c.what;
        EXPECT_EQ(AdvanceOption(own, &pages[0], &picture, 0, 0, 0), c.answer) << c.what;
        EXPECT_EQ(Current(), c.after) << c.what;
    }
    picture.node = nullptr;
    EXPECT_EQ(AdvanceOption(own, &pages[0], &picture, 0, 0, 0), 0);
}

} // namespace
} // namespace gryn::test
