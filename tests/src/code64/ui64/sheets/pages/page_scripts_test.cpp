// The driver's pages bound and worked by a user: the page table bound once per context to the
// fields and the model, and UI scripts that play the user on the demo printer's document sheet,
// read what the controls showed and the devmode that OK wrote.
#include "devmode_fields.h"
#include "ui_services_fixture.h"

#include "lists/named_lists_ui.h"
#include "sheets/changes/value_changes.h"
#include "sheets/entry_points.h"
#include "sheets/pages/page_dialog.h"
#include "settings/core/public/fields.h"
#include "settings/engine/ui.h"
#include "platform/winresource.h"
#include "settings/engine/engine.h"
#include "settings/model/public/rules.h"
#include "ui/host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gryn::test {
namespace {

ControlRecord* Control(SettingsContext* context, std::int16_t pageId, std::int16_t controlId) {
    PageRecord* page = FindPageById(context, pageId);
    return page ? FindControlById(context, page, controlId) : nullptr;
}

class PageScriptTest : public UiServicesTest {
  protected:
    PageScriptTest() = default;
    explicit PageScriptTest(TestPrinter printerOfMachine) : UiServicesTest(std::move(printerOfMachine)) {}

  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        ResetUi();
    }
    void TearDown() override {
        ResetUi();
        UiServicesTest::TearDown();
    }
    // Plays the script on the document sheet: the sheet's answer; the output devmode in *out.
    LONG Play(const std::string& script, DEVMODEW* out, std::vector<BYTE>* input = nullptr) {
        ScriptFailure failure;
        EXPECT_TRUE(SetUiScript(script, &failure)) << failure.line << ": " << failure.message;
        buffer.assign(8192, 0);
        LPWSTR name = const_cast<LPWSTR>(machine.Printer().name.c_str());
        const LONG answer =
            DocumentProperties(nullptr, printer, name, reinterpret_cast<DEVMODEW*>(buffer.data()),
                               input ? reinterpret_cast<DEVMODEW*>(input->data()) : nullptr,
                               kDmPrompt | kDmCopy | (input ? kDmModify : 0));
        EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
        std::memcpy(out, buffer.data(), sizeof *out);
        return answer;
    }
    static std::vector<std::string> Shown() { return UiScriptShown(); }
    // What the show steps saw of the choice of each list: the shown lines without the list's lines.
    static std::vector<std::string> ShownChoices() {
        std::vector<std::string> choices;
        for (const std::string& line : UiScriptShown()) {
            choices.push_back(line.substr(0, line.find(" lines [")));
        }
        return choices;
    }
    // The number of a devmode field in the output devmode of the last play.
    std::int64_t OutputField(FieldId id) const { return DevmodeFieldNumber(buffer, id); }

    std::vector<BYTE> buffer;
};

TEST_F(PageScriptTest, TheTableIsBoundOnceToTheFieldsAndTheModel) {
    ControlRecord* paper = Control(context, 1001, 2017);
    ControlRecord* copies = Control(context, 1001, 2029);
    ControlRecord* spin = Control(context, 1001, 2030);
    ControlRecord* button = Control(context, 1001, 2003);
    ControlRecord* nameOnPage = Control(context, 1001, 2408);
    ControlRecord* nameEntry = Control(context, 1007, 2145);
    ASSERT_TRUE(paper && copies && spin && button && nameOnPage && nameEntry);
    ASSERT_EQ(paper->field, nullptr);

    InitPageControls(context, FindPageById(context, 1001));

    EXPECT_EQ(DescriptorFieldId(paper->field), FieldId::dmPaperSize);
    EXPECT_EQ(paper->node, NodeOfItemDirect(context, FieldId::dmPaperSize));
    EXPECT_NE(paper->node, nullptr);
    // The spin steps the copies its linked edit shows: the edit's UI entry.
    EXPECT_NE(copies->node, nullptr);
    EXPECT_EQ(spin->node, copies->node);
    // A button has no setting.
    EXPECT_EQ(button->field, nullptr);
    EXPECT_EQ(button->node, nullptr);
    // The preset name of the page shows the setting of the maintenance page's name entry.
    EXPECT_NE(nameEntry->field, nullptr);
    EXPECT_EQ(nameOnPage->field, nameEntry->field);
    // The sheet's change tracking starts from here.
    EXPECT_EQ(AnyFieldChanged(context), 0);

    // A later page finds the table bound: a change made meanwhile stays a change, and the
    // bindings stay.
    ASSERT_EQ(SetItemValue(context, FieldId::dmCopies, 3), 1);
    ASSERT_EQ(AnyFieldChanged(context), 1);
    FieldDescriptor* const boundPaper = paper->field;
    InitPageControls(context, FindPageById(context, 1003));
    InitPageControls(context, nullptr);
    EXPECT_EQ(AnyFieldChanged(context), 1);
    EXPECT_EQ(paper->field, boundPaper);
    EXPECT_EQ(nameOnPage->field, nameEntry->field);
}

// A page made from its template with the page procedure: bound, and refreshed by its relayout, a deferred
// alert shown for a control of the page only, and the windows forgotten when the page goes.
TEST_F(PageScriptTest, APageDialogBindsShowsAlertsAndForgets) {
    const HMODULE resources = ResDllLoad(context);
    ASSERT_NE(resources, nullptr);
    SetContextCurrentPageId(context, 1001);
    HWND window = CreateDialogParamW(resources, MAKEINTRESOURCEW(1001), nullptr, PageDialogProc,
                                     reinterpret_cast<LPARAM>(context));
    ASSERT_NE(window, nullptr);
    // The page lays itself out (and refreshes) once its queue runs.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&msg);
    }
    PageRecord* page = FindPageById(context, 1001);
    ControlRecord* paper = Control(context, 1001, 2017);
    ASSERT_EQ(page->window, window);
    ASSERT_NE(paper->window, nullptr);
    EXPECT_NE(paper->node, nullptr);
    // The refresh showed the paper size.
    EXPECT_GE(SendMessageW(paper->window, CB_GETCURSEL, 0, 0), 0);

    const AlertRecord* alert = NodeAlertList(paper->node);
    ASSERT_NE(alert, nullptr);
    // (A dialog answers a message with its result slot: what the box showed is what counts.)
    SendMessageW(window, kDeferredAlertMessage, 4242, reinterpret_cast<LPARAM>(alert));
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    SendMessageW(window, kDeferredAlertMessage, 2017, reinterpret_cast<LPARAM>(alert));
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(GetFocus(), paper->window);

    DestroyWindow(window);
    EXPECT_EQ(page->window, nullptr);
    EXPECT_EQ(paper->window, nullptr);
}

// The colour balance page's brightness bar paints its own track bitmap: the page answers the
// bar's colour request with the stock null brush; the plain saturation bar's request is the
// dialog's default answer.
TEST_F(PageScriptTest, APaintedBarsColourRequestIsAnsweredWithTheNullBrush) {
    const HMODULE resources = ResDllLoad(context);
    ASSERT_NE(resources, nullptr);
    SetContextCurrentPageId(context, 1038);
    HWND window = CreateDialogParamW(resources, MAKEINTRESOURCEW(1038), nullptr, PageDialogProc,
                                     reinterpret_cast<LPARAM>(context));
    ASSERT_NE(window, nullptr);
    ControlRecord* brightness = Control(context, 1038, 2264);
    ControlRecord* saturation = Control(context, 1038, 2270);
    ASSERT_TRUE(brightness && brightness->window && saturation && saturation->window);

    EXPECT_EQ(SendMessageW(window, WM_CTLCOLORSCROLLBAR, 0, reinterpret_cast<LPARAM>(brightness->window)),
              reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(SendMessageW(window, WM_CTLCOLORSCROLLBAR, 0, reinterpret_cast<LPARAM>(saturation->window)), 0);
    DestroyWindow(window);
}

TEST_F(PageScriptTest, NothingIsBoundWithoutAContext) {
    InitPageControls(nullptr, nullptr);
    EXPECT_EQ(PageDialogProc(nullptr, WM_COMMAND, 2017, 0), FALSE);
}

// The paper tray 2 refuses (A5) moves the source tray to tray 1: both combo boxes show the change
// after the page's refresh, and OK writes both into the devmode.
TEST_F(PageScriptTest, APaperThatTheTrayRefusesMovesTheTray) {
    DEVMODEW direct{};
    ASSERT_EQ(Play("page 1001\nselect 2007 Tray 1\nok\n", &direct), IDOK);
    ResetUi();

    DEVMODEW out{};
    ASSERT_EQ(
        Play("page 1001\nselect 2007 Tray 2\nshow 2007\nselect 2017 A5\nshow 2017\nshow 2007\nok\n", &out),
        IDOK);
    const std::vector<std::string> expected = {"2007: ComboBox selected \"Tray 2\" data 3",
                                               "2017: ComboBox selected \"A5\" data 42",
                                               "2007: ComboBox selected \"Tray 1\" data 2"};
    EXPECT_EQ(ShownChoices(), expected);
    // Tray 2, which refuses A5, is no longer offered.
    ASSERT_EQ(Shown().size(), 3u);
    EXPECT_NE(Shown()[0].find("\"Tray 2\" data 3,"), std::string::npos);
    EXPECT_EQ(Shown()[2].find("\"Tray 2\""), std::string::npos);
    EXPECT_EQ(out.u1.s1.dmPaperSize, 11); // A5
    EXPECT_EQ(out.u1.s1.dmDefaultSource, direct.u1.s1.dmDefaultSource);
    EXPECT_NE(out.u1.s1.dmDefaultSource, 0);
}

// The shift margin typed in millimetres and in inches is one length: the edit shows it in the
// display unit of the settings, and OK writes it as 1200-dpi dots.
TEST_F(PageScriptTest, ANumericEntryInBothDisplayUnits) {
    DEVMODEW out{};
    ASSERT_EQ(Play("page 1003\nshow 2470\ntype 2470 12.7\nshow 2470\nok\n", &out), IDOK);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"2470: Edit \"0.0\"", "2470: Edit \"12.7\""}));
    EXPECT_EQ(OutputField(FieldId::vdmDspUnit), 0);
    EXPECT_EQ(OutputField(FieldId::vdmShiftMarginX), 600);

    // The same settings in inches: the margin reads 0.50; a whole inch is typed.
    std::vector<BYTE> input = buffer;
    DevmodeFieldPlace unit{};
    ASSERT_EQ(GetDevmodeFieldPlace(FieldId::vdmDspUnit, &unit), 1);
    input[unit.offset] = 1;
    ResetUi();
    ASSERT_EQ(Play("page 1003\nshow 2470\ntype 2470 1.00\nshow 2470\nok\n", &out, &input), IDOK);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"2470: Edit \"0.50\"", "2470: Edit \"1.00\""}));
    EXPECT_EQ(OutputField(FieldId::vdmDspUnit), 1);
    EXPECT_EQ(OutputField(FieldId::vdmShiftMarginX), 1200);
}

// The copies' spin held on an arrow steps once at the press, then again on the machine clock (first
// after 400 ms, then every 100 ms) until it is let go; the down arrow steps back; OK writes the count.
// The clock is fixed, so only the hold moves it: time the steps take on a busy machine is no part of
// the hold.
TEST_F(PageScriptTest, AHeldSpinArrowRepeatsOnTheClock) {
    machine.Set("Clock", "TickCount", "1000");
    DEVMODEW out{};
    ASSERT_EQ(Play("page 1001\nhold 2030 399 4 2\nshow 2029\nhold 2030 1050 4 2\nshow 2029\n"
                   "hold 2030 550 4 18\nshow 2029\nok\n",
                   &out),
              IDOK);
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"2029: Edit \"2\"", "2029: Edit \"10\"", "2029: Edit \"7\""}));
    EXPECT_EQ(OutputField(FieldId::dmCopies), 7);
}

// The pointer over the preset list (a list whose icons a click chooses) shows the hand of the UI
// resource library; over the copies entry it goes back to the cursor the hand replaced.
TEST_F(PageScriptTest, TheHandShowsOverWhatAClickChooses) {
    DEVMODEW out{};
    Play("page 1001\ncursor\npoint 2001\ncursor\npoint 2001 5 5\ncursor\npoint 2029\ncursor\n"
         "point 2001\ncursor\ncancel\n",
         &out);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"cursor: 32512", "cursor: 8000", "cursor: 8000",
                                                 "cursor: 32512", "cursor: 8000"}));
}

// The demo model's paper rules refuse nothing with an alert (their alerts are notices); a model
// whose rules refuse A5 as the output paper (an alert with the warning icon) shows that the choice
// is put back.
class RefusedPaperTest : public PageScriptTest {
  protected:
    // A data file of its own name: the process keeps each compiled model under its data file's path.
    RefusedPaperTest()
        : PageScriptTest(TestPrinter{.dataFile = u"VREFUSE1.GRD",
                                     .modelAppendix = ReadModelFixture("paper_refusal.grd")}) {}
};

TEST_F(RefusedPaperTest, APaperTheRulesRefuseIsPutBackWithTheAlertShown) {
    DEVMODEW out{};
    ASSERT_EQ(Play("page 1001\nselect 2023 A4\nok\n", &out), IDOK);
    const std::int64_t a4 = OutputField(FieldId::vdmOutPaperSize);
    ResetUi();

    ASSERT_EQ(Play("page 1001\nselect 2023 A4\nselect 2023 A5\nanswer ok\nshow 2023\nok\n", &out), IDOK);
    EXPECT_EQ(ShownChoices(), (std::vector<std::string>{"2023: ComboBox selected \"A4\" data 41"}));
    const std::vector<MessageBoxRecord> boxes = RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(boxes[0].caption, machine.Printer().name);
    EXPECT_EQ(OutputField(FieldId::vdmOutPaperSize), a4);
}

} // namespace
} // namespace gryn::test
