// The path of a user's change: the rule's alert decides whether the value stays, a numeric
// entry's alert waits for the page's queue, the dependent rules open a sub-dialog once, and the
// change bits of the fields.
#include "change_fixture.h"

#include "settings/core/public/engine_log.h"

#include <gtest/gtest.h>

namespace gryn::test {
namespace {

constexpr std::int16_t kControlId = 2500;

// The decision of the value-change path for the page form's alert: by the alert's buttons and
// icon, the user's answer and whether the control is a numeric entry, the value is kept or put
// back, the path answers 0 or 1, the alert is deferred or shown at once, and a refusal tells the
// modules (feature event 42).
TEST_F(ChangeTest, AlertDecidesWhetherTheValueStays) {
    struct Case {
        const char* what;
        std::uint16_t buttons;
        std::uint16_t icon;
        int answer; // the user's answer to a box shown now
        std::uint16_t kind;
        bool kept;
        std::int64_t result;
        bool deferred;
        bool refusalEvent;
    };
    const Case cases[] = {
        {"OK and Cancel answered OK", MB_OKCANCEL, MB_ICONQUESTION, IDOK, 48, true, 0, false, false},
        {"OK and Cancel answered Cancel", MB_OKCANCEL, MB_ICONQUESTION, IDCANCEL, 48, false, 1, false, true},
        {"OK only, information", MB_OK, MB_ICONINFORMATION, IDOK, 48, true, 0, false, false},
        {"OK only, warning, answered OK", MB_OK, MB_ICONWARNING, IDOK, 48, false, 1, false, true},
        {"OK only, stop", MB_OK, MB_ICONERROR, IDOK, 48, false, 1, false, true},
        {"numeric entry, OK only, warning", MB_OK, MB_ICONWARNING, 0, 63, false, 1, true, true},
        {"numeric entry, OK and Cancel", MB_OKCANCEL, MB_ICONWARNING, 0, 63, true, 0, true, false},
        {"numeric entry, OK only, information", MB_OK, MB_ICONINFORMATION, 0, 63, true, 0, true, false},
    };
    ControlRecord& control = AddControl(kControlId, 48, u"ComboBox", true);
    const std::uint64_t numbers = Form("IDS_HF_PAGE_FORM_NUMONLY");
    const std::uint64_t character = Form("IDS_HF_PAGE_FORM_CHAR");
    ASSERT_NE(numbers, character);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetItemOption(context, FieldId::vdmHFPageForm, numbers);
        alert->buttons = static_cast<std::int16_t>(c.buttons);
        alert->icon = static_cast<std::int16_t>(c.icon);
        control.kind = c.kind;
        const std::size_t boxesBefore = RecordedMessageBoxes().size();
        if (!c.deferred) {
            QueueMessageBoxAnswer(c.answer);
        }
        g_moduleLog = {};

        EXPECT_EQ(SetItemFromControl(context, &page, &control, static_cast<std::uint32_t>(character)),
                  c.result);
        EXPECT_EQ(PageForm(), c.kept ? character : numbers);

        const std::vector<MSG> deferred = DeferredAlerts();
        std::vector<MessageBoxRecord> boxes = RecordedMessageBoxes();
        boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(boxesBefore));
        if (c.deferred) {
            ASSERT_EQ(deferred.size(), 1u);
            EXPECT_EQ(deferred[0].wParam, static_cast<WPARAM>(kControlId));
            EXPECT_EQ(deferred[0].lParam, reinterpret_cast<LPARAM>(alert));
            EXPECT_TRUE(boxes.empty());
            // The page shows it when it reads its queue, and gives the control the focus.
            QueueMessageBoxAnswer(IDOK);
            EXPECT_EQ(ShowDeferredRuleAlert(context, &page, deferred[0].wParam, deferred[0].lParam), 1);
            EXPECT_EQ(RecordedMessageBoxes().size(), boxesBefore + 1);
            EXPECT_EQ(GetFocus(), control.window);
            SetFocus(nullptr);
        } else {
            EXPECT_TRUE(deferred.empty());
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].owner, pageWindow);
            EXPECT_EQ(boxes[0].style, static_cast<UINT>(c.buttons | c.icon));
            EXPECT_EQ(boxes[0].caption, std::u16string(machine.Printer().name));
        }
        EXPECT_EQ(EventsSent(FeatureEvent::kCustomSizeClamp), c.refusalEvent ? 1 : 0);
        // A refusal asks the modules to put the focus back, naming the alert's message.
        bool focusRequest = false;
        for (std::size_t i = 0; i < g_moduleLog.messages.size(); ++i) {
            if (g_moduleLog.messages[i].first == kFocusRequestMessage) {
                focusRequest = true;
                EXPECT_EQ(g_moduleLog.messages[i].second, &control);
                EXPECT_EQ(g_moduleLog.messageParams[i], alert->messageId);
            }
        }
        EXPECT_EQ(focusRequest, c.result == 1);
    }
}

// A value no rule concerns stays without a box; a validation (set 0) writes nothing and still
// asks the rules; a control without a UI entry is only written.
TEST_F(ChangeTest, WithoutAFiringRuleTheValueIsOnlyWritten) {
    ControlRecord& control = AddControl(kControlId, 48, u"ComboBox", true);
    const std::uint64_t numbers = Form("IDS_HF_PAGE_FORM_NUMONLY");
    const std::uint64_t character = Form("IDS_HF_PAGE_FORM_CHAR");
    SetItemOption(context, FieldId::vdmHFPageForm, character);
    EXPECT_EQ(SetItemFromControl(context, &page, &control, static_cast<std::uint32_t>(numbers)), 0);
    EXPECT_EQ(PageForm(), numbers);
    EXPECT_TRUE(RecordedMessageBoxes().empty());

    // Validation of the current value (the character form) with a warning: refused, nothing
    // written back since nothing was written.
    SetItemOption(context, FieldId::vdmHFPageForm, character);
    alert->icon = MB_ICONWARNING;
    QueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(ControlValueChanged(context, &page, &control, 0, 0), 1);
    EXPECT_EQ(PageForm(), character);
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u);

    ControlRecord plain = control;
    plain.node = nullptr;
    SetItemOption(context, FieldId::vdmHFPageForm, numbers);
    EXPECT_EQ(SetItemFromControl(context, &page, &plain, static_cast<std::uint32_t>(character)), 0);
    EXPECT_EQ(PageForm(), character);
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(ControlValueChanged(context, nullptr, &control, 0, 1), 0);
}

// A rule that moves the preset option makes the preset follow: the preset is selected, the
// option written again, the page's preset list selects its line and the page is refreshed in full.
// An option that names no stored preset becomes "no preset".
std::uint64_t g_presetByRule = 0;
std::int32_t MovePresetOnRule(SettingsContext* context, FeatureEvent event, void* argument, void* data) {
    if (event == FeatureEvent::kCustomSizeRule && g_presetByRule != 0) {
        SetItemOption(context, FieldId::vdmPresetNo, g_presetByRule);
    }
    return RecordEvent(context, event, argument, data);
}

TEST_F(ChangeTest, RuleThatMovesThePresetMakesTheListFollow) {
    // A context whose modules move the preset when the entry's dependent rules run.
    context->pages = ownPages;
    DestroyContextEx(context, ReleaseType::kDestroy);
    SetFeatureModuleHandlers(kModuleCustomPaper, g_savedCustomPaper.OnCommand, g_savedCustomPaper.OnMessage,
                             MovePresetOnRule);
    context =
        CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kUserInterface);
    SetFeatureModuleHandlers(kModuleCustomPaper, g_savedCustomPaper.OnCommand, g_savedCustomPaper.OnMessage,
                             g_savedCustomPaper.OnEvent);
    ASSERT_NE(context, nullptr);
    ownPages = context->pages;
    context->pages = &vector;
    node = NodeOfItemDirect(context, FieldId::vdmHFPageForm);

    ControlRecord& control = AddControl(2500, 48, u"ComboBox", true);
    ControlRecord& list = AddControl(2001, 50, u"ListBox", false, {10, 40, 110, 120});
    for (const char16_t* line : {u"Factory", u"First", u"Second"}) {
        SendMessageW(list.window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    SendMessageW(list.window, LB_SETCURSEL, 0, 0);
    const std::uint32_t numbers = static_cast<std::uint32_t>(Form("IDS_HF_PAGE_FORM_NUMONLY"));
    struct Case {
        const char* what;
        std::uint64_t moved;
        std::uint64_t option;
        LRESULT line;
    };
    const Case cases[] = {
        {"to stored preset 2", 121, 121, 2},
        {"to no preset", 118, 118, -1},
        {"below the presets", 100, 118, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetItemOption(context, FieldId::vdmPresetNo, 119);
        SendMessageW(list.window, LB_SETCURSEL, 0, 0);
        control.window = nullptr;
        g_presetByRule = c.moved;
        EXPECT_EQ(SetItemFromControl(context, &page, &control, numbers), 0);
        EXPECT_EQ(GetItemOption(context, FieldId::vdmPresetNo), c.option);
        EXPECT_EQ(SendMessageW(list.window, LB_GETCURSEL, 0, 0), c.line);
        EXPECT_EQ(control.window, GetDlgItem(pageWindow, 2500)) << "the page was refreshed in full";
    }
    g_presetByRule = 0;
}

// An alert whose message does not exist shows nothing; the refused change is put back without a
// word to the user, and the engine's log keeps a line about it.
TEST_F(ChangeTest, AlertWithoutMessageRefusesSilentlyAndIsLogged) {
    ControlRecord& control = AddControl(kControlId, 48, u"ComboBox", true);
    const std::uint64_t numbers = Form("IDS_HF_PAGE_FORM_NUMONLY");
    SetItemOption(context, FieldId::vdmHFPageForm, numbers);
    alert->messageId = 999;
    alert->icon = MB_ICONWARNING;
    EXPECT_EQ(ShowRuleAlert(context, alert, pageWindow), 0);
    ClearEngineLog();

    EXPECT_EQ(SetItemFromControl(context, &page, &control,
                                 static_cast<std::uint32_t>(Form("IDS_HF_PAGE_FORM_CHAR"))),
              1);
    EXPECT_EQ(PageForm(), numbers);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    const std::vector<std::string> log = EngineLogLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("2500"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("999"), std::string::npos) << log[0];
}

// The dependent rule of the alphabet form opens the edit page as a modal sub-dialog owned by the
// page, once: while that dialog is pending the entry's dependent rules do not run again, not even
// the notice of the action word. A Cancel of the dialog refreshes the page in full.
TEST_F(ChangeTest, DependentRuleOpensItsSubDialogOnce) {
    ControlRecord& control = AddControl(kControlId, 48, u"ComboBox", true);
    const std::uint32_t alphabet = static_cast<std::uint32_t>(Form("IDS_HF_PAGE_FORM_ALPHABET"));
    EXPECT_EQ(ApplyDependentRules(context, &page, node, 0), 0) << "the numbers form opens nothing";
    EXPECT_TRUE(g_opened.empty());
    EXPECT_EQ(EventsSent(FeatureEvent::kCustomSizeRule), 1);

    EXPECT_EQ(SetItemFromControl(context, &page, &control, alphabet), 0);
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0].mode, 4);
    EXPECT_EQ(g_opened[0].pageId, 1003);
    EXPECT_EQ(g_opened[0].owner, pageWindow);
    const EnginePageState* state = ContextPageState(context);
    EXPECT_EQ(state->ruleDialogPending, 1);
    EXPECT_EQ(state->ruleDialogNode, node);

    g_moduleLog = {};
    EXPECT_EQ(ApplyDependentRules(context, &page, node, 0), 0);
    EXPECT_EQ(g_opened.size(), 1u);
    EXPECT_TRUE(g_moduleLog.events.empty());

    // Another entry's rules still run.
    EXPECT_EQ(ApplyDependentRules(context, &page, NodeOfItemDirect(context, FieldId::dmCopies), 0), 0);
    EXPECT_EQ(EventsSent(FeatureEvent::kCustomSizeRule), 1);

    // Cancel of the dialog: the page is refreshed in full (a control's window fetched anew shows it).
    ContextPageState(context)->ruleDialogPending = 0;
    g_dialogAnswer = IDCANCEL;
    control.window = nullptr;
    EXPECT_EQ(ApplyDependentRules(context, &page, node, 0), 1);
    EXPECT_EQ(control.window, GetDlgItem(pageWindow, kControlId));
    EXPECT_EQ(ApplyDependentRules(nullptr, &page, node, 0), 0);
    EXPECT_EQ(ApplyDependentRules(context, &page, nullptr, 0), 0);
}

// EvaluateChoiceRules shows the alert that fires and answers the user's answer, never putting
// the value back; 0 when no rule fires.
TEST_F(ChangeTest, EvaluateChoiceRulesAnswersTheAlert) {
    SetItemOption(context, FieldId::vdmHFPageForm, Form("IDS_HF_PAGE_FORM_NUMONLY"));
    EXPECT_EQ(EvaluateChoiceRules(context, &page, node), 0);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    SetItemOption(context, FieldId::vdmHFPageForm, Form("IDS_HF_PAGE_FORM_CHAR"));
    alert->buttons = MB_OKCANCEL;
    QueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(EvaluateChoiceRules(context, &page, node), IDCANCEL);
    EXPECT_EQ(PageForm(), Form("IDS_HF_PAGE_FORM_CHAR"));
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_TRUE(g_opened.empty());
    EXPECT_EQ(EvaluateChoiceRules(context, &page, nullptr), 0);
}

// The change bits: any field written counts until they are cleared.
TEST_F(ChangeTest, ChangeBitsOfTheFields) {
    EXPECT_GT(ClearItemChangeBits(context), 0);
    EXPECT_EQ(AnyFieldChanged(context), 0);
    SetItemValue(context, FieldId::dmCopies, 3);
    EXPECT_EQ(AnyFieldChanged(context), 1);
    ClearItemChangeBits(context);
    EXPECT_EQ(AnyFieldChanged(context), 0);
    EXPECT_EQ(AnyFieldChanged(nullptr), 0);
    EXPECT_EQ(ClearItemChangeBits(nullptr), 0);
}

} // namespace
} // namespace gryn::test
