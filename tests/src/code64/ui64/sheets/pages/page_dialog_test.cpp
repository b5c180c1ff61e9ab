// The page procedure's sub-dialogs, apply and extra buttons on a model with rules of the tests'
// own (fixtures/models/page_dialog_rules.grd): Letter as the output paper opens the sort
// sub-dialog, and the preset page's own rules refuse an apply while the output paper is A5.
#include "devmode_fields.h"
#include "machine_fixture.h"
#include "ui_library_policy.h"

#include "contexts/ui_context.h"
#include "sheets/entry_points.h"
#include "sheets/pages/page_dialog.h"
#include "sheets/pages/sub_dialogs.h"
#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/feature_module.h"
#include "settings/core/image.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/files.h"
#include "settings/core/public/locale.h"
#include "settings/engine/engine.h"
#include "settings/engine/engine_start.h"
#include "settings/engine/ui.h"
#include "settings/store/public/named_lists.h"
#include "settings/store/modules/feature_modules.h"
#include "names/feature_event_codes.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winresource.h"
#include "ui/host.h"
#include "ui/prsht.h"
#include "ui/winpaint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace gryn::ui;

namespace gryn::test {
namespace {

// What the feature modules saw: events and commands, in order.
std::vector<FeatureEvent> g_events;
std::vector<std::uint16_t> g_commands;
FeatureModule g_savedTextChecks{};
FeatureModule g_savedPresets{};
// The windows a PSM_CHANGED named, and the buttons pressed, sent to the stand-in sheet.
std::vector<HWND> g_changed;
std::vector<WPARAM> g_pressed;

std::int32_t RecordEvent(SettingsContext* context, FeatureEvent event, void* argument, void* data) {
    g_events.push_back(event);
    return g_savedTextChecks.OnEvent ? g_savedTextChecks.OnEvent(context, event, argument, data) : 0;
}
std::int32_t RecordCommand(SettingsContext* context, std::uint16_t command, void* data) {
    g_commands.push_back(command);
    return g_savedPresets.OnCommand ? g_savedPresets.OnCommand(context, command, data) : 0;
}

LRESULT SheetStandIn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == PSM_CHANGED) {
        g_changed.push_back(reinterpret_cast<HWND>(wParam));
        return TRUE;
    }
    if (message == PSM_PRESSBUTTON) {
        g_pressed.push_back(wParam);
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int CountOf(FeatureEvent event) {
    return static_cast<int>(std::count(g_events.begin(), g_events.end(), event));
}

class PageDialogTest : public ::testing::Test {
  protected:
    // A data file of its own name: the process keeps each compiled model under its data file's path.
    PageDialogTest()
        : machine(TestPrinter{.dataFile = u"VPAGEDLG.GRD",
                              .modelAppendix = ReadModelFixture("page_dialog_rules.grd")}) {}

    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        ResetUi();
        EngineProcessAttach();
        SelectUiBuild(EngineBuild::Ui);
        const FeatureModule* rows = GetFeatureModules(nullptr);
        g_savedTextChecks = rows[kModuleTextChecks];
        g_savedPresets = rows[kModulePresets];
        // Every context made from here on (the sheets' too) tells the test what the modules saw.
        SetFeatureModuleHandlers(kModuleTextChecks, g_savedTextChecks.OnCommand, g_savedTextChecks.OnMessage,
                                 RecordEvent);
        SetFeatureModuleHandlers(kModulePresets, RecordCommand, g_savedPresets.OnMessage,
                                 g_savedPresets.OnEvent);
        g_events.clear();
        g_commands.clear();
        g_changed.clear();
        g_pressed.clear();
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        context =
            CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kUserInterface);
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override {
        ResetUi();
        SetFeatureModuleHandlers(kModuleTextChecks, g_savedTextChecks.OnCommand, g_savedTextChecks.OnMessage,
                                 g_savedTextChecks.OnEvent);
        SetFeatureModuleHandlers(kModulePresets, g_savedPresets.OnCommand, g_savedPresets.OnMessage,
                                 g_savedPresets.OnEvent);
        DestroyContextEx(context, ReleaseType::kDestroy);
        EngineProcessDetach();
        ClosePrinter(printer);
        SelectEngineBuild(EngineBuild::Shared);
    }

    // Plays the script on the document sheet: the sheet's answer; the output devmode's bytes in
    // `output`.
    LONG Play(const std::string& script) {
        ScriptFailure failure;
        EXPECT_TRUE(SetUiScript(script, &failure)) << failure.line << ": " << failure.message;
        output.assign(8192, 0);
        LPWSTR name = const_cast<LPWSTR>(machine.Printer().name.c_str());
        const LONG answer = DocumentProperties(
            nullptr, printer, name, reinterpret_cast<DEVMODEW*>(output.data()), nullptr, kDmPrompt | kDmCopy);
        EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
        return answer;
    }
    std::int64_t OutputField(FieldId id) const { return DevmodeFieldNumber(output, id); }

    // The page (the preset page unless another is named) made as a page of a stand-in sheet (a window that
    // records PSM_CHANGED), its relayout run.
    HWND MakePresetPage(std::int16_t pageId = 1001) {
        WNDCLASSEXW sheetClass{};
        sheetClass.cbSize = sizeof sheetClass;
        sheetClass.lpfnWndProc = SheetStandIn;
        sheetClass.lpszClassName = u"PageDialogTestSheet";
        RegisterClassExW(&sheetClass);
        sheet = CreateWindowExW(0, u"PageDialogTestSheet", u"Sheet", WS_POPUP | WS_VISIBLE, 0, 0, 700, 600,
                                nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(sheet, nullptr);
        SetContextCurrentPageId(context, static_cast<std::uint16_t>(pageId));
        HWND page = CreateDialogParamW(ResDllLoad(context), MAKEINTRESOURCEW(pageId), sheet, PageDialogProc,
                                       reinterpret_cast<LPARAM>(context));
        RunQueue();
        return page;
    }
    static void RunQueue() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
    }
    // The settings image; the places of the font tables, which hold handles of the context's font
    // blocks (a copy of a table gets a handle of its own), are left out.
    std::vector<BYTE> Image() const {
        const SettingsImage* image = GetSettingsImage(context);
        std::vector<BYTE> bytes(image->bytes, image->bytes + sizeof image->bytes);
        for (FieldId handle : {FieldId::vdmFontTable, FieldId::vdmDeviceFont, FieldId::vdmOptionFont,
                               FieldId::vdmInstOptionFont}) {
            const FieldDescriptor* d = FindField(context, handle);
            std::fill_n(bytes.begin() + kDevmodeSize + d->offset, 4, BYTE{0});
        }
        return bytes;
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
    HWND sheet = nullptr;
    std::vector<BYTE> output;
};

// The sort sub-dialog of the preset page: Cancel leaves every setting as it was (event 34, no
// change told to the sheet), OK keeps the change (event 35, PSM_CHANGED for the owner page, the
// owner page current again and refreshed).
TEST_F(PageDialogTest, ASubDialogsCancelPutsTheSettingsBackAndItsOkKeepsThem) {
    HWND page = MakePresetPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(IsWindowEnabled(page)) << "the relayout enables the page";
    const std::uint64_t standard = GetItemOption(context, FieldId::vdmSortType);
    const std::vector<BYTE> before = Image();

    ScriptFailure failure;
    ASSERT_TRUE(SetUiScript("dialog 1014\ncheck 2186 on\nshow 2186\ncancel\n", &failure));
    EXPECT_EQ(OpenPageSubDialog(context, 4, 1014, page), IDCANCEL);
    EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
    EXPECT_EQ(UiScriptShown(), (std::vector<std::string>{"2186: Button \"Option 2\" checked"}));
    EXPECT_TRUE(Image() == before) << "every byte of the settings as before";

    EXPECT_EQ(CountOf(FeatureEvent::kSubDialogCancelled), 1);
    EXPECT_EQ(CountOf(FeatureEvent::kSubDialogAccepted), 0);
    EXPECT_TRUE(g_changed.empty());
    EXPECT_EQ(ContextCurrentPageId(context), 1001);

    ASSERT_TRUE(SetUiScript("dialog 1014\ncheck 2186 on\nok\n", &failure));
    EXPECT_EQ(OpenPageSubDialog(context, 4, 1014, page), IDOK);
    EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
    EXPECT_NE(GetItemOption(context, FieldId::vdmSortType), standard);
    EXPECT_EQ(CountOf(FeatureEvent::kSubDialogAccepted), 1);
    EXPECT_EQ(g_changed, (std::vector<HWND>{page}));
    EXPECT_EQ(ContextCurrentPageId(context), 1001);
    EXPECT_EQ(FindPageById(context, 1014)->window, nullptr) << "the sub-dialog's windows are forgotten";
    EXPECT_EQ(FindPageById(context, 1014)->modalMark, 0u);

    // A page that is not in the table opens nothing and changes nothing.
    const std::vector<BYTE> now = Image();
    EXPECT_EQ(OpenPageSubDialog(context, 4, 999, page), 0);
    EXPECT_TRUE(Image() == now);
    DestroyWindow(sheet);
}

// On the sheet, the user's choice of Letter as the output paper opens the sort sub-dialog: cancelling it
// writes the same devmode as leaving it alone; its OK writes the sort chosen in it.
TEST_F(PageDialogTest, TheSubDialogARuleOpensOnTheSheet) {
    // (A4 first: the sheet's OK keeps Letter for the next sheet.)
    const std::string open = "page 1001\nselect 2023 A4\nselect 2023 Letter\ndialog 1014\n";
    ASSERT_EQ(Play(open + "cancel\nok\n"), IDOK);
    const std::vector<BYTE> untouched = output;
    const std::int64_t standard = OutputField(FieldId::vdmSortType);
    ResetUi();
    ASSERT_EQ(Play(open + "check 2186 on\ncancel\nok\n"), IDOK);
    EXPECT_TRUE(output == untouched) << "a cancelled sub-dialog leaves no trace in the devmode";
    ResetUi();
    ASSERT_EQ(Play(open + "check 2186 on\nok\nok\n"), IDOK);
    EXPECT_NE(OutputField(FieldId::vdmSortType), standard);
}

// PSN_APPLY: the page's own rules refuse (the sheet stays on the page, the alert shown); an
// accepted apply runs the document apply work once, on the first page, though every page made
// is applied.
TEST_F(PageDialogTest, AnApplyTheRulesRefuseKeepsTheSheetAndAnAcceptedOneWorksOnce) {
    ASSERT_EQ(Play("page 1001\nselect 2023 A5\nok\nanswer ok\nshow 2023\nselect 2023 A4\npage 1002\npage "
                   "1003\nok\n"),
              IDOK);
    const std::vector<MessageBoxRecord> boxes = RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style & MB_ICONMASK, MB_ICONWARNING);
    ASSERT_EQ(UiScriptShown().size(), 1u);
    EXPECT_EQ(UiScriptShown()[0].rfind("2023: ComboBox selected \"A5\"", 0), 0u) << "still on the page";
    EXPECT_EQ(std::count(g_commands.begin(), g_commands.end(), 326), 1);
    EXPECT_EQ(CountOf(FeatureEvent::kDocumentSheetsApplied), 1);

    // Cancel applies nothing.
    ResetUi();
    g_commands.clear();
    ASSERT_EQ(Play("page 1001\npage 1002\ncancel\n"), IDCANCEL);
    EXPECT_EQ(std::count(g_commands.begin(), g_commands.end(), 326), 0);
}

// A page whose controls stick out of its client area is scaled to fit; the page's other windows
// are shown and the page enabled.
TEST_F(PageDialogTest, TheRelayoutFitsTheControlsIntoThePage) {
    HWND page = MakePresetPage();
    ASSERT_NE(page, nullptr);
    RECT client{};
    GetClientRect(page, &client);
    HWND far = GetDlgItem(page, 2013);
    ASSERT_NE(far, nullptr);
    // Fits already: nothing moves.
    RECT before{};
    GetWindowRect(far, &before);
    RelayoutPage(context, page);
    RECT same{};
    GetWindowRect(far, &same);
    EXPECT_EQ(std::memcmp(&before, &same, sizeof before), 0);

    // A control moved beyond the right edge brings every control in, by the same factor.
    SetWindowPos(far, nullptr, client.right, 10, 40, 20, SWP_NOZORDER);
    RelayoutPage(context, page);
    RECT frame{};
    RECT moved{};
    GetWindowRect(page, &frame);
    GetWindowRect(far, &moved);
    EXPECT_LE(moved.right - frame.left, client.right - 3);
    EXPECT_TRUE(IsWindowEnabled(page));
    ShowWindow(page, SW_SHOW);
    std::string why;
    EXPECT_TRUE(DrawWindowToPng(page, ::testing::TempDir() + "relayout-1001.png", &why)) << why;
    DestroyWindow(sheet);
}

// The overwrite button (22222) checks the name first: an empty name, the factory preset's name
// and another preset's name the user does not want overwritten stop it with nothing saved; a new
// name with no preset selected is saved as a new preset, and the sheet's OK is pressed.
TEST_F(PageDialogTest, TheOverwriteButtonChecksTheNameBeforeItSaves) {
    HWND page = MakePresetPage(1003);
    ASSERT_NE(page, nullptr);
    const std::u16string section = PrinterNameOf(context);
    const std::u16string ini = ContextIniPath(context);
    const auto text = [&](std::uint32_t id) {
        WCHAR buffer[260] = {};
        ResLoadString(context, id, buffer, 260, 0);
        return std::u16string(buffer);
    };
    const struct {
        const char16_t* name;
        std::uint64_t presetOption;
        std::uint32_t message; // 0: none shown
        UINT buttons;
        int presets; // the presets listed afterwards
        bool okPressed;
    } cases[] = {
        {u"", 119, 10031, MB_OK, 2, false},
        {u"Factory", 118, 10024, MB_OK, 2, false},
        {u"Mine", 118, 10032, MB_YESNO, 2, false},
        {u"Brand new", 118, 0, 0, 3, true},
    };
    // The settings INI's folder is made by the first use of the sheets.
    CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        g_pressed.clear();
        const std::size_t shown = RecordedMessageBoxes().size();
        ASSERT_TRUE(IniWriteString(section.c_str(), u"Count", u"2", ini.c_str()));
        IniWriteString(section.c_str(), u"PresetList0Name", u"Factory", ini.c_str());
        IniWriteString(section.c_str(), u"PresetList1Name", u"Mine", ini.c_str());
        ASSERT_EQ(SetItemOption(context, FieldId::vdmPresetNo, c.presetOption), 1);
        ASSERT_NE(SetFieldText(context, FieldId::wdmPresetName, c.name), nullptr);
        if (c.buttons == MB_YESNO) {
            QueueMessageBoxAnswer(IDNO);
        }
        SendMessageW(page, WM_COMMAND, 22222, 0);
        RunQueue();
        std::vector<MessageBoxRecord> boxes = RecordedMessageBoxes();
        boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(shown));
        ASSERT_EQ(boxes.size(), c.message == 0 ? 0u : 1u);
        if (c.message != 0) {
            EXPECT_EQ(boxes[0].text, text(c.message));
            EXPECT_EQ(boxes[0].style & (MB_ICONMASK | MB_TYPEMASK), MB_ICONWARNING | c.buttons);
            EXPECT_EQ(boxes[0].caption, machine.Printer().name);
        }
        EXPECT_EQ(PresetCount(context), c.presets);
        EXPECT_EQ(g_pressed, c.okPressed ? std::vector<WPARAM>{PSBTN_OK} : std::vector<WPARAM>{});
    }
    // The new preset is the one selected.
    EXPECT_EQ(GetItemOption(context, FieldId::vdmPresetNo), 121u);
    DestroyWindow(sheet);
}

TEST_F(PageDialogTest, WithoutAContextNothingHappens) {
    EXPECT_EQ(OpenPageSubDialog(nullptr, 4, 1014, nullptr), -1);
    RelayoutPage(nullptr, nullptr);
    EXPECT_TRUE(DrawPreviewPicture(context, nullptr, nullptr, nullptr, nullptr).empty());
    EXPECT_EQ(PageDialogProc(nullptr, WM_NOTIFY, 0, 0), FALSE);
}

} // namespace
} // namespace gryn::test
