// Every page of the sheets opens with each of its controls bound: the control's record knows its
// window, the window its record, and a kind with a window procedure has replaced the control's
// own. The document and device sheets run through the common UI with a script that shows each
// page; the other pages (the sub-dialogs) are created from their templates.
#include "ui_services_fixture.h"

#include "contexts/environment_ui.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/entry_points.h"
#include "sheets/pages/page_binding.h"
#include "sheets/sheet_pages.h"
#include "platform/winresource.h"
#include "ui/host.h"
#include "ui/prsht.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

namespace gryn::test {
namespace {

// What the checks found: the pages checked, and every control that was not bound as it should.
struct AttachFindings {
    std::set<int> pagesChecked;
    std::vector<std::string> faults;
};
AttachFindings g_findings;

// The controls whose set-up a feature module of the library answers for (the preset choices of the
// document pages, the user-size list, the stamp list, the font choices of the stamp, margin
// and copy-guard dialogs, the font substitution lists, the chapter lists, the tray choices of
// the cover, mark sheet, back cover, reverse cover and chapter dialogs, and the tray table of the
// options page): the page engine leaves them alone, so no kind's procedure replaces theirs.
const std::set<std::pair<int, int>> kTakenByModules = {
    {1002, 2036}, {1003, 2078}, {1004, 2095}, {1005, 2109}, {1017, 2364}, {1042, 2713},
    {1003, 2089}, {1022, 2314}, {1024, 2647}, {4017, 2948}, {1009, 2384}, {1009, 2385},
    {4004, 2384}, {4004, 2385}, {1042, 2813}, {1044, 2800}, {1044, 2771}, {1030, 2440},
    {1031, 2443}, {1043, 2752}, {4014, 2846}, {1011, 2166},
};

// Checks every control of the page record bound to the dialog window.
void CheckPage(const PageRecord* page, HWND window) {
    g_findings.pagesChecked.insert(page->pageId);
    if (page->window != window) {
        g_findings.faults.push_back("page " + std::to_string(page->pageId) + ": record without its window");
    }
    for (int i = 0; i < page->controlCount; ++i) {
        const ControlRecord& control = page->controls[i];
        const std::string where = "page " + std::to_string(page->pageId) + " control " +
                                  std::to_string(control.controlId) + " kind " + std::to_string(control.kind);
        HWND item = GetDlgItem(window, control.controlId);
        if (!item || control.window != item) {
            g_findings.faults.push_back(where + ": no window bound");
            continue;
        }
        if (kTakenByModules.count({page->pageId, control.controlId}) != 0) {
            if (control.previousProc) {
                g_findings.faults.push_back(where + ": a control a module set up was attached");
            }
            continue;
        }
        const ControlKindHandlers* row = FindControlKindHandlers(control.kind);
        if (!row) {
            g_findings.faults.push_back(where + ": no handler row");
            continue;
        }
        if (!row->windowProc) {
            continue;
        }
        if (GetWindowLongPtrW(item, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(row->windowProc)) {
            g_findings.faults.push_back(where + ": the kind's window procedure is not the control's");
        }
        if (GetWindowLongPtrW(item, GWLP_USERDATA) != reinterpret_cast<LONG_PTR>(&control)) {
            g_findings.faults.push_back(where + ": the window does not name its record");
        }
        if (!control.previousProc ||
            control.previousProc == reinterpret_cast<ControlWindowProc>(row->windowProc)) {
            g_findings.faults.push_back(where + ": the control's own procedure is not kept");
        }
    }
}

// The timer of the script's waits: checks the page the sheet shows.
void CheckShownPage(HWND, UINT, UINT_PTR, DWORD) {
    // The sheet is the one top-level dialog up while the script waits.
    HWND sheet = FindWindowW(u"#32770", nullptr);
    HWND shown = sheet ? reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) : nullptr;
    if (!shown) {
        g_findings.faults.push_back("timer: no page shown");
        return;
    }
    auto* context = reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(shown, GWLP_USERDATA));
    for (int i = 0; i < ContextPageCount(context); ++i) {
        const PageRecord* page = ContextPageAt(context, i);
        if (PageWindowOf(page) == shown) {
            CheckPage(page, shown);
            return;
        }
    }
    g_findings.faults.push_back("timer: the page shown has no record");
}

// A script that shows each page in turn and lets the timer check it, then cancels.
std::string ShowEachPage(const std::vector<std::uint16_t>& pages) {
    std::ostringstream script;
    for (std::uint16_t id : pages) {
        script << "page " << id << "\nwait 20\n";
    }
    script << "cancel\n";
    return script.str();
}

class PageAttachTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        ResetUi();
        g_findings = AttachFindings{};
    }
    void TearDown() override {
        ResetUi();
        UiServicesTest::TearDown();
    }
    LPWSTR Name() { return const_cast<LPWSTR>(machine.Printer().name.c_str()); }
    std::vector<std::uint16_t> SheetPages(std::uint16_t kind) {
        return ChooseSheetPages(SheetPageTable(), kind, nullptr);
    }
    void PlayScript(const std::string& text) {
        ScriptFailure failure;
        ASSERT_TRUE(SetUiScript(text, &failure)) << failure.line << ": " << failure.message;
    }
};

TEST_F(PageAttachTest, EveryPageOfBothSheetsOpensWithItsControlsBound) {
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, CheckShownPage);
    ASSERT_NE(timer, 0u);

    const std::vector<std::uint16_t> documentPages = SheetPages(kPageOfDocumentSheets);
    PlayScript(ShowEachPage(documentPages));
    std::vector<BYTE> out(1236, 0);
    EXPECT_EQ(DocumentProperties(nullptr, printer, Name(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                                 kDmPrompt | kDmCopy),
              IDCANCEL);
    EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;

    AsAdministrator(true);
    // A change of the machine's settings reloads them and starts its clock again, so the timer is
    // set anew on that clock (else its next tick may lie after the device sheet's first waits).
    ASSERT_EQ(SetTimer(nullptr, timer, 10, CheckShownPage), timer);
    // The first device sheet of a printer tells that its default settings are set up now.
    QueueMessageBoxAnswer(IDOK);
    const std::vector<std::uint16_t> devicePages = SheetPages(kPageOfDeviceSheets);
    PlayScript(ShowEachPage(devicePages));
    PrinterPropertiesBody(nullptr, printer);
    EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
    KillTimer(nullptr, timer);

    std::set<int> expected(documentPages.begin(), documentPages.end());
    expected.insert(devicePages.begin(), devicePages.end());
    EXPECT_EQ(g_findings.pagesChecked, expected);
    EXPECT_TRUE(g_findings.faults.empty())
        << g_findings.faults.size() << " faults, first: " << g_findings.faults[0];
}

// A sub-dialog page created from its template, bound as the page engine binds it.
struct SubDialogStart {
    SettingsContext* context;
    std::int16_t pageId;
};

INT_PTR BindingDialogProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* start = reinterpret_cast<const SubDialogStart*>(lParam);
        BindPageControls(start->context, start->pageId, window);
        return TRUE;
    }
    return FALSE;
}

TEST_F(PageAttachTest, EveryOtherPageOpensFromItsTemplateWithItsControlsBound) {
    std::set<int> sheetPages;
    for (const SheetPage& page : SheetPageTable()) {
        sheetPages.insert(page.templateId);
    }
    const HMODULE resources = ResDllLoad(context);
    ASSERT_NE(resources, nullptr);
    int opened = 0;
    for (int i = 0; i < ContextPageCount(context); ++i) {
        PageRecord* page = ContextPageAt(context, i);
        if (sheetPages.count(page->pageId) != 0) {
            continue;
        }
        SCOPED_TRACE(page->pageId);
        SubDialogStart start{context, page->pageId};
        HWND window = CreateDialogParamW(resources, MAKEINTRESOURCEW(static_cast<WORD>(page->pageId)),
                                         nullptr, BindingDialogProc, reinterpret_cast<LPARAM>(&start));
        ASSERT_NE(window, nullptr);
        CheckPage(page, window);
        DestroyWindow(window);
        UnbindPageControls(page);
        EXPECT_EQ(page->window, nullptr);
        ++opened;
    }
    EXPECT_EQ(opened + static_cast<int>(sheetPages.size()), ContextPageCount(context));
    EXPECT_TRUE(g_findings.faults.empty())
        << g_findings.faults.size() << " faults, first: " << g_findings.faults[0];
}

TEST_F(PageAttachTest, APageOpenedAgainIsBoundAfresh) {
    const HMODULE resources = ResDllLoad(context);
    ASSERT_NE(resources, nullptr);
    PageRecord* page = FindPageById(context, 1001);
    ASSERT_NE(page, nullptr);
    SubDialogStart start{context, 1001};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        HWND window = CreateDialogParamW(resources, MAKEINTRESOURCEW(1001), nullptr, BindingDialogProc,
                                         reinterpret_cast<LPARAM>(&start));
        ASSERT_NE(window, nullptr);
        g_findings = AttachFindings{};
        CheckPage(page, window);
        EXPECT_TRUE(g_findings.faults.empty()) << g_findings.faults[0];
        DestroyWindow(window);
        UnbindPageControls(page);
    }
}

} // namespace
} // namespace gryn::test
