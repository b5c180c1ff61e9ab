// Property sheets and the common printer UI stand-in: the notifications a page gets and their
// order, the answers that keep a page or the sheet, the pages' lives, and the common UI's
// callback protocol.
#include "machine_fixture.h"

#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "platform/winresource.h"
#include "ui/host.h"
#include "ui/prsht.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

using gryn::test::TempMachine;

// The page procedure and callbacks are plain function pointers that cannot reach the fixture, so
// they log here at file scope. Tests compare the whole log, so a missing, extra or misplaced
// notification fails them; a test that runs several sheets must clear it between exact
// comparisons.
std::vector<std::string> events;
// A page's answer to a notification, by "template:code name" (PSNRET_* or TRUE); 0 when absent.
std::map<std::string, LONG_PTR> answers;
// Sender of the latest notification, kept so that a test can ask about the sheet's window after
// the sheet has closed.
HWND sheetSeen = nullptr;
// The fixture's module_ again, for SheetCallback, which has no access to the fixture.
HMODULE dialogsModule = nullptr;

// The names form both the log entries and the keys of answers, so changing one means changing the
// expectations too. A code not listed still logs as "other", which makes an unexpected
// notification visible.
std::string CodeName(UINT code) {
    switch (code) {
    case PSN_SETACTIVE:
        return "setactive";
    case PSN_KILLACTIVE:
        return "killactive";
    case PSN_APPLY:
        return "apply";
    case PSN_RESET:
        return "reset";
    default:
        return "other";
    }
}

// The template id of a page's record (its lParam holds it).
std::string PageName(HWND page) {
    // DWLP_USER is filled in WM_INITDIALOG; a message that arrives earlier finds zero there and is
    // logged under "?".
    auto* record = reinterpret_cast<PROPSHEETPAGEW*>(GetWindowLongPtrW(page, DWLP_USER));
    return record ? std::to_string(record->lParam) : "?";
}

// Serves all the numbered test pages. It tells them apart only by the lParam of their record,
// which MakePage and SheetCallback set to the template id.
INT_PTR PageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* record = reinterpret_cast<PROPSHEETPAGEW*>(lParam);
        // WM_INITDIALOG is the one message that brings the page's record, so its address is stored
        // for PageName. The record has to outlive the window, since WM_DESTROY still reads it.
        SetWindowLongPtrW(page, DWLP_USER, lParam);
        events.push_back(std::to_string(record->lParam) + " init");
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* notify = reinterpret_cast<const PSHNOTIFY*>(lParam);
        sheetSeen = notify->hdr.hwndFrom;
        const std::string name = PageName(page) + " " + CodeName(notify->hdr.code);
        // For PSN_APPLY a nonzero lParam means OK and zero means Apply. The suffix goes into the
        // log only: the lookup below uses the bare name, so an answer under "201 apply" serves
        // both buttons.
        events.push_back(name + (notify->hdr.code == PSN_APPLY ? (notify->lParam ? " ok" : " now") : ""));
        auto answer = answers.find(name);
        // The TRUE returned below only says that the message was handled; the sheet reads the real
        // answer from DWLP_MSGRESULT. Writing 0 when no answer is listed keeps an earlier one from
        // being read again.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, answer == answers.end() ? 0 : answer->second);
        return TRUE;
    }
    case WM_COMMAND:
        // Every page's button marks the page changed.
        if (HIWORD(wParam) == BN_CLICKED) {
            events.push_back(PageName(page) + " changed");
            // The page's parent is the sheet. This message is what enables Apply, so a script has
            // to click a page's button before its apply step.
            SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        }
        return TRUE;
    case WM_DESTROY:
        events.push_back(PageName(page) + " destroyed");
        return FALSE;
    default:
        return FALSE;
    }
}

// Names the page from its record, not its window, because at release the window is gone or, for a
// page never shown, was never made. Any message but PSPCB_RELEASE logs as "create"; the nonzero
// return lets the creation go on.
UINT PageCallback(HWND, UINT message, PROPSHEETPAGEW* record) {
    events.push_back(std::to_string(record->lParam) + (message == PSPCB_RELEASE ? " release" : " create"));
    return 1;
}

class PropertySheetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears what an earlier test left in the UI and in the page log. The common UI's own
        // globals, callbackScript and reasons, are set afresh for each case by the test that uses
        // them.
        gryn::ui::ResetUi();
        events.clear();
        answers.clear();
        sheetSeen = nullptr;
        const std::u16string folder = gryn::machine::DriverFolder();
        ASSERT_TRUE(machine_.CopyLibrary("GrynTestDialogs.so", folder));
        // Put in the system folder so that the common UI test can load compstui.dll by its bare
        // name.
        ASSERT_TRUE(machine_.CopyLibrary("compstui.so", u"C:\\Windows\\system32\\"));
        module_ = LoadLibraryW((folder + u"GrynTestDialogs.DLL").c_str());
        ASSERT_NE(module_, nullptr);
        dialogsModule = module_;
        // The application window stays open for the whole test, which is why the tests expect a
        // live window count of 1, not 0, once a sheet has ended.
        owner_ = gryn::ui::CreateApplicationWindow(u"App");
    }
    void TearDown() override {
        // The UI is reset while the module that holds the page templates is still loaded.
        gryn::ui::ResetUi();
        FreeLibrary(module_);
    }
    // Returns a handle the caller must either pass to a sheet, which releases it, or destroy. The
    // record is a local, so the page depends on the copy taken at creation. The size is a
    // parameter for the tests of the smallest accepted record.
    HPROPSHEETPAGE MakePage(int templateId, DWORD size = PROPSHEETPAGEW_V3_SIZE) {
        PROPSHEETPAGEW page{};
        page.dwSize = size;
        page.dwFlags = PSP_HASHELP | PSP_USECALLBACK;
        page.hInstance = module_;
        page.pszTemplate = MAKEINTRESOURCEW(static_cast<WORD>(templateId));
        page.pfnDlgProc = &PageProcedure;
        page.lParam = templateId;
        page.pfnCallback = &PageCallback;
        return CreatePropertySheetPageW(&page);
    }
    // Runs one sheet of pages 200, 201 and 202 from start to end and returns 1 for OK or 0 for
    // Cancel. The pages are made anew each time because a sheet releases its pages when it ends.
    INT_PTR Run(const std::string& script, DWORD flags = PSH_PROPTITLE) {
        gryn::ui::ScriptFailure error;
        // The script has to be in place first: PropertySheetW is modal here and returns only when
        // the sheet has closed, so there is no later moment to feed it steps.
        EXPECT_TRUE(gryn::ui::SetUiScript(script, &error)) << error.message;
        HPROPSHEETPAGE pages[] = {MakePage(200), MakePage(201), MakePage(202)};
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        header.dwFlags = flags;
        header.hwndParent = owner_;
        header.pszCaption = u"Printer";
        header.nPages = 3;
        header.phpage = pages;
        return PropertySheetW(&header);
    }
    TempMachine machine_;
    HMODULE module_ = nullptr;
    HWND owner_ = nullptr;
};

TEST_F(PropertySheetTest, NotificationsInTheOrderOfTheRealSheet) {
    // A page is made when first shown, so 201 is created only after 200 has agreed to be left, and
    // 202 gets nothing but its release. Apply and OK both send killactive to the shown page first,
    // then apply to each page made, in sheet order and not in the order shown.
    EXPECT_EQ(Run("page 201\nclick 301\napply\npage 200\nok\n"), 1);
    EXPECT_EQ(gryn::ui::UiScriptFailure().line, 0) << gryn::ui::UiScriptFailure().message;
    EXPECT_EQ(events, (std::vector<std::string>{
                          "200 create",     "200 init",      "200 setactive", // the first page, made
                          "200 killactive", "201 create",    "201 init",      "201 setactive", // page 201
                          "201 changed",                                      // Apply enabled
                          "201 killactive", "200 apply now", "201 apply now", // Apply
                          "201 killactive", "200 setactive",                  // back to 200
                          "200 killactive", "200 apply ok",  "201 apply ok",  // OK
                          "200 destroyed",  "201 destroyed",                  // page 202 was never made
                          "200 release",    "201 release",   "202 release"}));
    EXPECT_NE(sheetSeen, nullptr);
    EXPECT_FALSE(IsWindow(sheetSeen)) << "the sheet is gone";
    // A modal sheet disables its owner while it is up, so the owner must be usable again here.
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_EQ(gryn::ui::LiveWindowCount(), 1u);
}

// Answers that keep the page or the sheet, and Cancel's reset to every page made.
TEST_F(PropertySheetTest, AnswersThatKeepThePageOrTheSheet) {
    const std::vector<std::string> start{"200 create", "200 init", "200 setactive"};
    const std::vector<std::string> to201{"200 killactive", "201 create", "201 init", "201 setactive"};
    const std::vector<std::string> release{"200 release", "201 release", "202 release"};
    // Strings the shared stretches of the log together, so that each case spells out only what is
    // special to it.
    const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
    // In the first case 200 refuses both the page change and OK, so 201 is never made and gets no
    // reset. In the second, 200 accepts and 201 refuses, so 201 is activated; 200 gets no second
    // killactive, having had one before the applies. In the third, 200 refuses first, so 201 is
    // not asked and stays shown without a new setactive.
    const struct {
        const char* name;
        std::map<std::string, LONG_PTR> answers;
        const char* script;
        std::vector<std::string> events;
    } cases[] = {
        {"a page that keeps the focus is not left, not even for OK",
         {{"200 killactive", TRUE}},
         "page 201\nok\ncancel\n",
         join({start, {"200 killactive", "200 killactive", "200 reset", "200 destroyed"}, release})},
        {"an invalid apply shows the page that refused",
         {{"201 apply", PSNRET_INVALID}},
         "page 201\npage 200\nok\ncancel\n",
         join({start,
               to201,
               {"201 killactive", "200 setactive"},
               {"200 killactive", "200 apply ok", "201 apply ok", "201 setactive"},
               {"200 reset", "201 reset", "200 destroyed", "201 destroyed"},
               release})},
        {"an invalid apply that keeps the page shown",
         {{"200 apply", PSNRET_INVALID_NOCHANGEPAGE}},
         "page 201\nok\ncancel\n",
         join({start,
               to201,
               {"201 killactive", "200 apply ok"},
               {"200 reset", "201 reset", "200 destroyed", "201 destroyed"},
               release})},
    };
    for (const auto& c : cases) {
        events.clear();
        // Replaces the whole map, so no answer from the case before survives.
        answers = c.answers;
        // Every script ends in cancel, because the refused OK leaves the sheet open; hence 0 each
        // time.
        EXPECT_EQ(Run(c.script), 0) << c.name;
        EXPECT_EQ(gryn::ui::UiScriptFailure().line, 0) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
    }
}

TEST_F(PropertySheetTest, ApplyStepsTheUserCouldNotTake) {
    // Apply starts disabled; without Apply (PSH_NOAPPLYNOW) there is none. Both end as Cancel.
    EXPECT_EQ(Run("apply\nok\n"), 0);
    EXPECT_EQ(gryn::ui::UiScriptFailure().line, 1);
    EXPECT_EQ(gryn::ui::UiScriptFailure().message, "apply: Apply is disabled");
    EXPECT_NE(std::find(events.begin(), events.end(), "200 reset"), events.end());
    // The click succeeds, so the failure reported is that of the apply step: the button is
    // missing, not merely disabled.
    EXPECT_EQ(Run("click 300\napply\n", PSH_NOAPPLYNOW), 0);
    EXPECT_EQ(gryn::ui::UiScriptFailure().message, "apply: the sheet has no Apply button");
    EXPECT_EQ(Run("page 203\n"), 0);
    EXPECT_EQ(gryn::ui::UiScriptFailure().message, "page: the sheet has no page 203");
    // Control 301 is on page 201, while the sheet opens on page 200.
    EXPECT_EQ(Run("click 301\n"), 0) << "a control of a page not shown";
    EXPECT_EQ(gryn::ui::UiScriptFailure().message, "click: control 301 is not there");
    EXPECT_EQ(Run("answer ok\n"), 0);
    EXPECT_EQ(gryn::ui::UiScriptFailure().message, "answer: no message box is up");
}

TEST_F(PropertySheetTest, PagesAndSheetsThatDoNotMake) {
    EXPECT_EQ(CreatePropertySheetPageW(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // One byte below the V1 size is refused, and exactly the V1 size is accepted on the next line.
    EXPECT_EQ(MakePage(200, PROPSHEETPAGEW_V1_SIZE - 1), nullptr);
    HPROPSHEETPAGE page = MakePage(200, PROPSHEETPAGEW_V1_SIZE);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(DestroyPropertySheetPage(page));
    // A page destroyed without being shown logs a release and no create. The single entry also
    // shows that the refused record above never reached the callback.
    EXPECT_EQ(events, std::vector<std::string>{"200 release"});
    EXPECT_FALSE(DestroyPropertySheetPage(page)) << "already gone";
    EXPECT_FALSE(DestroyPropertySheetPage(nullptr));

    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    EXPECT_EQ(PropertySheetW(nullptr), -1);
    // Only dwSize is set, so nPages is 0.
    EXPECT_EQ(PropertySheetW(&header), -1) << "no pages";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // A handle that is no page: -1, and the good pages are released all the same.
    events.clear();
    // The second entry is the address of real memory that is not a page, so the sheet has to
    // recognise its own handles and not just test for null.
    HPROPSHEETPAGE pages[] = {MakePage(201), reinterpret_cast<HPROPSHEETPAGE>(&header)};
    header.nPages = 2;
    header.phpage = pages;
    EXPECT_EQ(PropertySheetW(&header), -1);
    // The sheet takes over the pages even when it fails, so a caller must not destroy them
    // afterwards.
    EXPECT_EQ(events, std::vector<std::string>{"201 release"});

    // A first page whose template is missing.
    events.clear();
    // The missing template does not show at creation, only when the sheet makes its first page.
    // The callback has then already seen create, so release must follow, with no init or destroyed
    // between them.
    HPROPSHEETPAGE missing[] = {MakePage(299)};
    header.nPages = 1;
    header.phpage = missing;
    EXPECT_EQ(PropertySheetW(&header), -1);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
    EXPECT_EQ(events, (std::vector<std::string>{"299 create", "299 release"}));
    EXPECT_EQ(gryn::ui::LiveWindowCount(), 1u);
}

// A caller's record with its own data after it: the page's copy carries it to WM_INITDIALOG.
struct PageWithData {
    // Must stay the first member: the address of the page is also the address of the whole record,
    // which TagProcedure relies on when it casts back.
    PROPSHEETPAGEW page;
    char tag[8];
};
std::string initTag;
INT_PTR TagProcedure(HWND, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // The cast holds only for pages whose dwSize covered the tag; with a plain record this
        // would read past the copy.
        initTag = reinterpret_cast<PageWithData*>(lParam)->tag;
    }
    return FALSE;
}

TEST_F(PropertySheetTest, ThePageCopyCarriesTheCallersDataAfterTheRecord) {
    PageWithData record{};
    // The size of the whole struct, not of the page alone, is what makes the copy include the tag.
    record.page.dwSize = sizeof record;
    record.page.hInstance = module_;
    record.page.pszTemplate = MAKEINTRESOURCEW(200);
    record.page.pfnDlgProc = &TagProcedure;
    std::snprintf(record.tag, sizeof record.tag, "mine");
    HPROPSHEETPAGE page = CreatePropertySheetPageW(&record.page);
    // Changes the caller's record after the page was made. Had the page kept a pointer instead of
    // a copy, initTag would come out as "later".
    std::snprintf(record.tag, sizeof record.tag, "later");
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.nPages = 1;
    header.phpage = &page;
    gryn::ui::SetUiScript("ok\n", nullptr);
    EXPECT_EQ(PropertySheetW(&header), 1);
    EXPECT_EQ(initTag, "mine");
}

// ---- The common printer UI ----

// The pages the callback adds unless a case says otherwise.
constexpr int kTemplatePages[] = {200, 201};

// Settings that steer SheetCallback through one run. The defaults give a run that succeeds, so a
// case names only the member it changes.
struct CallbackScript {
    LONG initAnswer = 1;
    LONG headerAnswer = 1;
    // With this default no icon is asked for; 0 adds a PROPSHEETUI_REASON_GET_ICON call after the
    // header.
    ULONG_PTR iconId = 64082;
    // A span does not own its ids, so it must point at storage that outlives the run, as
    // kTemplatePages does.
    std::span<const int> pages = kTemplatePages;
    LONG_PTR resultInInit = -1; // >= 0: CPSFUNC_SET_RESULT during INIT
};
CallbackScript callbackScript;
std::vector<std::string> reasons;
// Written only when the header is asked for, so it keeps its old value through a run that fails in
// INIT.
HWND headerOwner = nullptr;

// Plays the printer driver's side of the protocol: it adds pages in INIT, fills in the header,
// takes the result and settles it in DESTROY. Each call adds one entry to reasons, and some cases
// append a number to it.
LONG SheetCallback(PROPSHEETUI_INFO* info, LPARAM lParam) {
    static const char* const kNames[] = {"init", "header", "destroy", "setresult", "icon"};
    // The names stand in the order of the reason values 0 to 4, so the order of this array must
    // not change.
    reasons.push_back(info->Reason < 5 ? kNames[info->Reason] : "?");
    EXPECT_EQ(info->cbSize, sizeof(PROPSHEETUI_INFO));
    // lParamInit repeats the caller's value in every call, while lParam holds it only in INIT and
    // means something else for each other reason.
    EXPECT_EQ(info->lParamInit, 0x5150);
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        EXPECT_EQ(lParam, 0x5150);
        info->UserData = 77;
        for (int id : callbackScript.pages) {
            PROPSHEETPAGEW page{};
            page.dwSize = PROPSHEETPAGEW_V3_SIZE;
            page.dwFlags = PSP_USECALLBACK;
            page.hInstance = dialogsModule;
            page.pszTemplate = MAKEINTRESOURCEW(static_cast<WORD>(id));
            page.pfnDlgProc = &PageProcedure;
            page.lParam = id;
            page.pfnCallback = &PageCallback;
            HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
            // Once added, the page belongs to the sheet: nothing here destroys it, and the test
            // counts its release.
            EXPECT_NE(info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                            reinterpret_cast<LONG_PTR>(handle), 0),
                      0);
        }
        EXPECT_EQ(info->pfnComPropSheet(reinterpret_cast<HANDLE>(0x99), CPSFUNC_ADD_HPROPSHEETPAGE, 1, 0), 0)
            << "a handle that is no sheet";
        if (callbackScript.resultInInit >= 0) {
            // A result set this early is kept for later: the case that uses it expects "setresult
            // 1" after the header, even though the user cancels.
            info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, 0, callbackScript.resultInInit);
        }
        return callbackScript.initAnswer;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        EXPECT_EQ(info->UserData, 77u) << "kept between calls";
        auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
        headerOwner = header->hWndParent;
        header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
        // The literal has static storage, so the pointer stays good after the callback returns;
        // the cast is needed only because pTitle is not const.
        header->pTitle = const_cast<LPWSTR>(u"Demo");
        header->IconID = callbackScript.iconId;
        return callbackScript.headerAnswer;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
        // Storing the value in info->Result carries it on to DESTROY, which builds the final
        // result from it.
        info->Result = reinterpret_cast<SETRESULT_INFO*>(lParam)->Result;
        reasons.back() += " " + std::to_string(info->Result);
        return 1;
    case PROPSHEETUI_REASON_DESTROY:
        reasons.back() += " " + std::to_string(lParam);
        if (lParam) {
            // lParam is 1 after OK and 0 after Cancel or a failure. OK gives 40 + 1 = 41, a value
            // that can only come from here; Cancel leaves the result as SET_RESULT stored it.
            info->Result = 40 + info->Result; // what the caller gets is what DESTROY leaves
        }
        return 1;
    case PROPSHEETUI_REASON_GET_ICON:
        return -1;
    default:
        return 1;
    }
}

TEST_F(PropertySheetTest, CommonPrinterUiRunsTheCallbackProtocol) {
    HMODULE compstui = LoadLibraryW(u"compstui.dll");
    ASSERT_NE(compstui, nullptr) << GetLastError();
    auto common =
        reinterpret_cast<PFNCOMMONPROPERTYSHEETUIW>(GetProcAddress(compstui, "CommonPropertySheetUIW"));
    ASSERT_NE(common, nullptr);

    // A failing INIT gets no DESTROY call, while a failure after INIT, in the header or for want
    // of pages, gets "destroy 0". In those three cases the answer is -1 and the caller's result
    // keeps its 99.
    const struct {
        const char* name;
        CallbackScript callback;
        const char* script;
        LONG answer;
        DWORD result; // 99: left alone
        std::vector<std::string> reasons;
    } cases[] = {
        {"OK", {}, "page 201\nok\n", CPSUI_OK, 41, {"init", "header", "setresult 1", "destroy 1"}},
        {"Cancel", {}, "cancel\n", CPSUI_CANCEL, 0, {"init", "header", "setresult 0", "destroy 0"}},
        {"Cancel after a result was set",
         {.resultInInit = 1},
         "cancel\n",
         CPSUI_CANCEL,
         1,
         {"init", "header", "setresult 1", "destroy 0"}},
        {"no icon named: asked for one",
         {.iconId = 0},
         "ok\n",
         CPSUI_OK,
         41,
         {"init", "header", "icon", "setresult 1", "destroy 1"}},
        {"INIT fails", {.initAnswer = -1}, "ok\n", -1, 99, {"init"}},
        {"the header fails", {.headerAnswer = 0}, "ok\n", -1, 99, {"init", "header", "destroy 0"}},
        {"no pages", {.pages = {}}, "ok\n", -1, 99, {"init", "header", "destroy 0"}},
    };
    for (const auto& c : cases) {
        callbackScript = c.callback;
        reasons.clear();
        events.clear();
        gryn::ui::SetUiScript(c.script, nullptr);
        DWORD result = 99;
        EXPECT_EQ(common(owner_, &SheetCallback, 0x5150, &result), c.answer) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(reasons, c.reasons) << c.name;
        EXPECT_EQ(gryn::ui::UiScriptFailure().line, 0) << c.name;
        // When INIT fails there is one reason and no header call, so the value is compared with
        // itself and the check passes trivially.
        EXPECT_EQ(headerOwner, c.reasons.size() > 1 ? owner_ : headerOwner);
        // Every page added is released, shown or not.
        const auto released = std::count_if(events.begin(), events.end(),
                                            [](const std::string& e) { return e.ends_with(" release"); });
        // This holds for the failing cases too: after a failed INIT the two pages already added
        // must still be released.
        EXPECT_EQ(released, static_cast<long>(c.callback.pages.size())) << c.name;
        EXPECT_EQ(gryn::ui::LiveWindowCount(), 1u) << c.name;
    }
    // Without a callback there is nothing to run, and the null result pointer must do no harm.
    EXPECT_EQ(common(owner_, nullptr, 0, nullptr), -1);
    FreeLibrary(compstui);
}

} // namespace

// Each sheet is recorded: its title, its pages, those shown in the order first shown and its
// result; a page picture asked for is either written under its page id or its reason kept.
TEST_F(PropertySheetTest, SheetsAreRecordedWithThePagesShown) {
    const std::string folder = machine_.Root() + "/pictures";
    // create_directories returns true only if it made something, so this also proves that the
    // folder did not exist before.
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    gryn::ui::SetPagePictureFolder(folder);
    // Page 200 is shown on opening, then 202, 200 and 202 again. Repeat visits add nothing, so
    // shown is 200, 202, and 201 appears only among the sheet's pages.
    EXPECT_EQ(Run("page 202\npage 200\npage 202\nok\n"), 1);
    // Without PSH_PROPTITLE the title stays "Printer", with no " Properties" after it.
    EXPECT_EQ(Run("cancel\n", 0), 0);
    const std::vector<gryn::ui::SheetRecord> sheets = gryn::ui::RecordedSheets();
    // Stops the test here if the count is wrong, because the lines below index both records.
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].title, u"Printer Properties");
    EXPECT_EQ(sheets[0].pages, (std::vector<int>{200, 201, 202}));
    EXPECT_EQ(sheets[0].shown, (std::vector<int>{200, 202}));
    EXPECT_EQ(sheets[0].result, 1);
    EXPECT_EQ(sheets[1].title, u"Printer");
    EXPECT_EQ(sheets[1].shown, (std::vector<int>{200}));
    EXPECT_EQ(sheets[1].result, 0);
    EXPECT_EQ(sheets[0].pictures,
              (std::vector<std::string>{folder + "/page-200.png", folder + "/page-202.png"}));
    EXPECT_EQ(sheets[0].pictureError, "");
    for (const std::string& picture : sheets[0].pictures) {
        EXPECT_TRUE(std::filesystem::exists(picture)) << picture;
    }
    gryn::ui::ResetUi();
    EXPECT_TRUE(gryn::ui::RecordedSheets().empty());
}

// The png statement takes the rest of its line as the file (spaces included) and needs one.
TEST_F(PropertySheetTest, PngTakesTheRestOfTheLine) {
    gryn::ui::ScriptFailure error;
    EXPECT_TRUE(gryn::ui::SetUiScript("png  my page.png  \nok\n", &error)) << error.message;
    // Two steps, png and ok, so the space in the name did not split it. No sheet is run, so both
    // are still waiting.
    EXPECT_EQ(gryn::ui::UiScriptStepsLeft(), 2u);
    EXPECT_FALSE(gryn::ui::SetUiScript("ok\npng\n", &error));
    EXPECT_EQ(error.line, 2);
    EXPECT_EQ(error.message, "png needs a file name");
}
