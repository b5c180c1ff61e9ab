// Modal dialogs from templates with the UI script as their user: the messages a dialog procedure
// gets and in what order, the buttons a click changes, message boxes inside a dialog, and the
// script's failures with their lines.
#include "machine_fixture.h"

#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "platform/winresource.h"
#include "ui/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gryn::test::TempMachine;

// Log shared by ChoiceProcedure and the tests. Run does not clear it, so a test that opens several
// dialogs clears it itself before a run whose events it compares.
std::vector<std::string> events;
HWND owner = nullptr;
// When false, ChoiceProcedure ignores IDCANCEL, which shows whether the modal loop can end without
// the procedure's help.
bool endOnCancel = true;

// Ends on OK with a result that tells the buttons' states (check box, then the radio buttons);
// the check box asks a question first.
INT_PTR ChoiceProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFONT:
        events.push_back("setfont");
        return FALSE;
    case WM_INITDIALOG:
        // lParam is the last argument of the call that made the dialog (42 from Run), and wParam
        // is the control about to get the focus.
        events.push_back("init " + std::to_string(lParam) +
                         (IsWindowVisible(dialog) ? " visible" : " hidden") + " first " +
                         std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(wParam))));
        // The posted message and the timer get into the log only if something dispatches them, so
        // they show that the modal loop pumps the queue. The timer also needs 500 ms of machine
        // clock, which a script gives with wait or hold.
        PostMessageW(dialog, WM_APP, 0, 0);
        SetTimer(dialog, 5, 500, nullptr);
        return TRUE;
    case WM_APP:
        events.push_back("posted");
        return TRUE;
    case WM_TIMER:
        events.push_back("timer " + std::to_string(wParam));
        // Killed at its first tick, so it is logged once even if the clock runs past a second
        // interval.
        KillTimer(dialog, wParam);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        events.push_back("command " + std::to_string(id) + " code " + std::to_string(HIWORD(wParam)) +
                         (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, id) ? "" : " from elsewhere"));
        // The button has already changed state when its command arrives, so ticking the box asks
        // and unticking does not. MessageBoxW returns inside this call with the script's next
        // answer step: "no" gives "box 7" (IDNO).
        if (id == 10 && IsDlgButtonChecked(dialog, 10)) {
            events.push_back("box " + std::to_string(MessageBoxW(dialog, u"Sure?", u"Q", MB_YESNO)));
        }
        if (id == IDOK) {
            // Read before EndDialog, while the modal loop still keeps the owner disabled.
            events.push_back(std::string("owner ") + (IsWindowEnabled(owner) ? "enabled" : "disabled"));
            // BST_CHECKED is 1, so the check box adds 100 and the radio buttons 1, 2 and 4. Boxes
            // 10 and 12 checked give 1000 + 100 + 2 = 1102.
            EndDialog(dialog, 1000 + IsDlgButtonChecked(dialog, 10) * 100 +
                                  IsDlgButtonChecked(dialog, 11) * 1 + IsDlgButtonChecked(dialog, 12) * 2 +
                                  IsDlgButtonChecked(dialog, 13) * 4);
        }
        if (id == IDCANCEL && endOnCancel) {
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Gives each test a reset window system, a stopped clock, the library with the dialog templates
// and an enabled owner window.
class DialogBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gryn::ui::ResetUi();
        events.clear();
        endOnCancel = true;
        // The clock stands at 1000 ms and moves when a script step advances it, so timer events
        // and elapsed times come out exact.
        machine_.Set("Clock", "TickCount", "1000");
        const std::u16string folder = gryn::machine::DriverFolder();
        ASSERT_TRUE(machine_.CopyLibrary("GrynTestDialogs.so", folder));
        // The library is copied as a .so but loaded under its .DLL name.
        module_ = LoadLibraryW((folder + u"GrynTestDialogs.DLL").c_str());
        ASSERT_NE(module_, nullptr);
        owner = gryn::ui::CreateApplicationWindow(u"App");
    }
    void TearDown() override {
        gryn::ui::ResetUi();
        FreeLibrary(module_);
    }
    INT_PTR Run(const std::string& script) {
        gryn::ui::ScriptFailure error;
        // The whole script has to be set beforehand, because DialogBoxParamW returns only once the
        // dialog has ended. The result is what EndDialog was given, or IDCANCEL when the loop gave
        // up.
        EXPECT_TRUE(gryn::ui::SetUiScript(script, &error)) << error.line << ": " << error.message;
        return DialogBoxParamW(module_, MAKEINTRESOURCEW(100), owner, &ChoiceProcedure, 42);
    }
    TempMachine machine_;
    HMODULE module_ = nullptr;
};

TEST_F(DialogBoxTest, ModalLoopRunsMessagesThenTheScriptUntilEndDialog) {
    // "answer no" follows "click 10" directly because the message box opens inside that click.
    // Clicking 12 after 11 moves the radio choice, so only 12 counts in the result.
    const INT_PTR result = Run("# the user\n"
                               "dialog 100\n"
                               "wait 500\n"
                               "click 10\n"
                               "answer no\n"
                               "click 11\n"
                               "click 12\n"
                               "ok\n");
    EXPECT_EQ(result, 1102) << "checked box, second radio button only";
    // WM_SETFONT comes before WM_INITDIALOG, and the dialog is still hidden during both. The
    // posted message is handled before the first step that clicks.
    EXPECT_EQ(events, (std::vector<std::string>{"setfont", "init 42 hidden first 1", "posted", "timer 5",
                                                "command 10 code 0", "box 7", "command 11 code 0",
                                                "command 12 code 0", "command 1 code 0", "owner disabled"}));
    EXPECT_EQ(gryn::ui::UiScriptFailure().line, 0);
    EXPECT_TRUE(IsWindowEnabled(owner)) << "enabled again after the loop";
    // The one window left is the owner made in SetUp.
    EXPECT_EQ(gryn::ui::LiveWindowCount(), 1u) << "the dialog and its controls are destroyed";
    const auto boxes = gryn::ui::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Sure?");
    EXPECT_EQ(boxes[0].answer, IDNO);
}

// A step the user could not take fails the script at its line; the loop ends as Cancel, even
// for a dialog that does not end itself on Cancel.
TEST_F(DialogBoxTest, StepsTheUserCouldNotTakeFailTheScriptAtTheirLine) {
    const struct {
        const char* step;
        const char* message;
    } cases[] = {
        {"click 14", "click: control 14 is hidden"},
        {"click 15", "click: control 15 is disabled"},
        {"click 99", "click: control 99 is not there"},
        {"apply", "apply: a dialog has no Apply button"},
        {"page 200", "page: a dialog has no pages"},
        {"answer yes", "answer: no message box is up"},
        {"dialog 101", "dialog: dialog 100 is open, not 101"},
    };
    // Both passes must give the same result, whether the procedure ends the dialog on Cancel or
    // leaves that to the loop.
    for (bool ends : {true, false}) {
        for (const auto& c : cases) {
            events.clear();
            endOnCancel = ends;
            EXPECT_EQ(Run(std::string("click 10\nanswer yes\n\n") + c.step + "\nok\n"), IDCANCEL) << c.step;
            const auto failure = gryn::ui::UiScriptFailure();
            EXPECT_EQ(failure.line, 4) << c.step;
            EXPECT_EQ(failure.message, c.message);
            EXPECT_EQ(gryn::ui::UiScriptStepsLeft(), 0u) << "the rest is dropped";
            EXPECT_EQ(events.back(), "command 2 code 0") << "the dialog saw Cancel";
        }
    }
    // A box's answer it has no button for.
    EXPECT_EQ(Run("click 10\nanswer cancel\n"), IDCANCEL);
    // "cancel" reads as button 2, which an MB_YESNO box does not have. endOnCancel is still false
    // from the last pass above, so here too the loop ends the dialog itself.
    EXPECT_EQ(gryn::ui::UiScriptFailure().line, 2);
    EXPECT_EQ(gryn::ui::UiScriptFailure().message, "answer: the message box has no button 2");

    // Out of steps: Cancel, and no failure.
    EXPECT_EQ(Run("click 11\n"), IDCANCEL);
    // The 0 also shows that the failure of the script before does not linger.
    EXPECT_EQ(gryn::ui::UiScriptFailure().line, 0);
}

TEST_F(DialogBoxTest, ScriptsThatDoNotReadAreRefusedWithTheirLine) {
    // Two good steps are put in place first, so that the count at the end can tell whether a
    // refused script replaced them.
    ASSERT_TRUE(gryn::ui::SetUiScript("ok\nok\n", nullptr));
    // The first text has a good step before the bad one and is refused whole. 0x100000000 is one
    // more than 32 bits hold.
    const struct {
        const char* text;
        int line;
        const char* message;
    } cases[] = {
        {"ok\npress 3\n", 2, "unknown statement 'press'"},
        {"click\n", 1, "click needs a number"},
        {"\n\nwait soon\n", 3, "wait needs a number, not 'soon'"},
        {"ok now\n", 1, "'now' after ok"},
        {"answer maybe\n", 1, "answer needs a number, not 'maybe'"},
        {"click 0x100000000\n", 1, "click needs a number, not '0x100000000'"},
    };
    for (const auto& c : cases) {
        gryn::ui::ScriptFailure error;
        EXPECT_FALSE(gryn::ui::SetUiScript(c.text, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.message, c.message);
    }
    EXPECT_EQ(gryn::ui::UiScriptStepsLeft(), 2u) << "a refused script leaves the last one";
    // Numbers may be hexadecimal (0x0B is 11), and an answer may be a number instead of a word. A
    // count of 2, not 4, shows that a new script replaces the old one.
    ASSERT_TRUE(gryn::ui::SetUiScript("click 0x0B\nanswer 6\n", nullptr));
    EXPECT_EQ(gryn::ui::UiScriptStepsLeft(), 2u);
}

TEST_F(DialogBoxTest, ButtonsAndItemsOfAModelessDialog) {
    // No modal loop runs here, so the test plays the user by sending messages straight to the
    // controls.
    HWND dialog = CreateDialogParamW(module_, MAKEINTRESOURCEW(100), owner, &ChoiceProcedure, 7);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsWindowVisible(dialog)) << "a WS_VISIBLE template is shown after WM_INITDIALOG";
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK)) << "WM_INITDIALOG answered TRUE: the first tab stop";
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&ChoiceProcedure));
    // Button 13 is checked first so that the click on 11 has something to clear.
    EXPECT_TRUE(CheckDlgButton(dialog, 13, BST_CHECKED));
    SendDlgItemMessageW(dialog, 11, BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 11), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 13), BST_UNCHECKED) << "the other radio button of the group";
    // The click on OK makes ChoiceProcedure call EndDialog. The window survives it, which is why
    // the checks below can go on using the dialog.
    SendDlgItemMessageW(dialog, 1, BM_CLICK, 0, 0);
    EXPECT_TRUE(IsWindow(dialog)) << "EndDialog of a modeless dialog only hides it";
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_FALSE(CheckDlgButton(dialog, 77, BST_CHECKED));

    // GetDlgItemInt returns 0 both for the number 0 and for text it cannot read; only this flag
    // tells them apart.
    BOOL read = FALSE;
    EXPECT_EQ(GetDlgItemInt(dialog, 16, &read, FALSE), 42u);
    EXPECT_TRUE(read);
    EXPECT_TRUE(SetDlgItemInt(dialog, 16, static_cast<UINT>(-15), TRUE));
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog, 16, &read, TRUE)), -15);
    EXPECT_EQ(GetDlgItemInt(dialog, 16, &read, FALSE), 0u);
    EXPECT_FALSE(read) << "a sign is no unsigned number";
    // Larger than 4294967295, the greatest 32-bit unsigned value.
    SetDlgItemTextW(dialog, 16, u"99999999999");
    EXPECT_EQ(GetDlgItemInt(dialog, 16, &read, FALSE), 0u);
    EXPECT_FALSE(read);

    // The dialog procedure's answers: DWLP_MSGRESULT when it answers TRUE.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 55);
    // ChoiceProcedure itself returns just TRUE for WM_APP; the 55 comes from the slot. The next
    // message finds 55 still there, but an answer of FALSE leaves it unused.
    EXPECT_EQ(SendMessageW(dialog, WM_APP, 0, 0), 55);
    EXPECT_EQ(SendMessageW(dialog, WM_APP + 1, 0, 0), 0) << "answered FALSE: the default handling";
    // -1 means that no dialog was made, a value ChoiceProcedure never passes to EndDialog.
    EXPECT_EQ(DialogBoxParamW(module_, MAKEINTRESOURCEW(101), owner, &ChoiceProcedure, 0), -1);
    EXPECT_FALSE(EndDialog(owner, 1)) << "not a dialog";
}

} // namespace

// `hold` keeps the mouse down on a button while the machine clock runs (the timers of the thread
// fall due meanwhile) and clicks it on release; `paste` pastes the text at the edit's caret.
TEST_F(DialogBoxTest, HoldRunsTheClockAndPastePastesAtTheCaret) {
    const ULONGLONG start = GetTickCount64();
    // Only radio button 11 ends up checked, so the result is 1000 + 1.
    EXPECT_EQ(Run("hold 11 1200\n"
                  "paste 16 x\xC3\xA9\n"
                  "show 16\n"
                  "ok\n"),
              1001);
    EXPECT_EQ(GetTickCount64() - start, 1200u);
    // The timer falls due at 500 ms, during the hold, so it is logged before the click that comes
    // with the release. Codes 256 and 768 are EN_SETFOCUS and EN_CHANGE: the paste first moves the
    // focus to the edit, then changes its text.
    EXPECT_EQ(events,
              (std::vector<std::string>{"setfont", "init 42 hidden first 1", "posted", "timer 5",
                                        "command 11 code 0", "command 16 code 256", "command 16 code 768",
                                        "command 1 code 0", "owner disabled"}));
    // The text went in before the "42" already there. The literal is split because a hex escape
    // takes all hex digits after it, so \xA9 followed by 42 would be read as one number.
    EXPECT_EQ(gryn::ui::UiScriptShown(), std::vector<std::string>{"16: Edit \"x\xC3\xA9"
                                                                  "42\""});

    gryn::ui::ScriptFailure error;
    EXPECT_FALSE(gryn::ui::SetUiScript("hold 11 long\n", &error));
    EXPECT_EQ(error.message, "hold needs the milliseconds after the control, then X and Y or nothing");
}
