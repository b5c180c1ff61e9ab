// A user-interface context on a model with the rules of the value-change tests
// (fixtures/models/value_change_rules.grd): the header and footer page form (vdmHFPageForm) has
// one alert (the character form), one rule that opens the edit page (the alphabet form) and is
// disabled without the duplex unit. The context's pages are one page of the test's own, with a
// window; the feature events and the control messages the modules see are recorded.
#pragma once

#include "machine_fixture.h"
#include "ui_library_policy.h"

#include "sheets/changes/page_refresh.h"
#include "sheets/changes/value_changes.h"
#include "sheets/pages/sub_dialogs.h"

#include "contexts/ui_context.h"
#include "settings/core/context.h"
#include "settings/core/feature_module.h"
#include "settings/core/name_tables.h"
#include "settings/engine/engine_start.h"
#include "settings/engine/ui.h"
#include "settings/model/model_desc.h"
#include "settings/store/modules/feature_modules.h"
#include "names/feature_event_codes.h"
#include "ui/host.h"
#include "ui/winuser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace gryn::ui;

namespace gryn::test {

inline std::string ReadChangeFixture(const std::string& name) {
    std::ifstream in(std::string(GRYN_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the modules saw: feature events, and the window messages of controls (with the control).
struct ModuleLog {
    std::vector<FeatureEvent> events;
    std::vector<std::pair<UINT, const ControlRecord*>> messages;
    std::vector<std::uint64_t> messageParams;
};
inline ModuleLog g_moduleLog;
inline FeatureModule g_savedCustomPaper{};
inline FeatureModule g_savedSummary{};

inline std::int32_t RecordEvent(SettingsContext* context, FeatureEvent event, void* argument, void* data) {
    g_moduleLog.events.push_back(event);
    return g_savedCustomPaper.OnEvent ? g_savedCustomPaper.OnEvent(context, event, argument, data) : 0;
}
inline std::int64_t RecordMessage(SettingsContext*, const PageRecord*, const ControlRecord* control,
                                  std::uint32_t message, std::uint64_t wparam, std::int64_t, void*) {
    g_moduleLog.messages.emplace_back(message, control);
    g_moduleLog.messageParams.push_back(wparam);
    return 0;
}

// What the sub-dialogs opened were asked, and what they answer.
struct OpenedDialog {
    int mode;
    std::int16_t pageId;
    HWND owner;
};
inline std::vector<OpenedDialog> g_opened;
inline INT_PTR g_dialogAnswer = IDOK;
inline INT_PTR RecordOpen(SettingsContext*, int mode, std::int16_t pageId, HWND owner) {
    g_opened.push_back({mode, pageId, owner});
    return g_dialogAnswer;
}

class ChangeTest : public ::testing::Test {
  protected:
    // A data file of its own name: the process keeps each compiled model under its data file's path.
    ChangeTest()
        : machine(TestPrinter{.dataFile = u"VCHANGE1.GRD",
                              .modelAppendix = ReadChangeFixture("models/value_change_rules.grd")}) {}

    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        EngineProcessAttach();
        SelectUiBuild(EngineBuild::Ui);
        const FeatureModule* rows = GetFeatureModules(nullptr);
        g_savedCustomPaper = rows[kModuleCustomPaper];
        g_savedSummary = rows[kModuleSummary];
        SetFeatureModuleHandlers(kModuleCustomPaper, g_savedCustomPaper.OnCommand,
                                 g_savedCustomPaper.OnMessage, RecordEvent);
        SetFeatureModuleHandlers(kModuleSummary, g_savedSummary.OnCommand, RecordMessage,
                                 g_savedSummary.OnEvent);
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        context =
            CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kUserInterface);
        SetFeatureModuleHandlers(kModuleCustomPaper, g_savedCustomPaper.OnCommand,
                                 g_savedCustomPaper.OnMessage, g_savedCustomPaper.OnEvent);
        SetFeatureModuleHandlers(kModuleSummary, g_savedSummary.OnCommand, g_savedSummary.OnMessage,
                                 g_savedSummary.OnEvent);
        ASSERT_NE(context, nullptr);
        g_moduleLog = {};
        g_opened.clear();
        g_dialogAnswer = IDOK;
        SetSubDialogOpenerForTests(RecordOpen);

        node = NodeOfItemDirect(context, FieldId::vdmHFPageForm);
        ASSERT_NE(node, nullptr);
        alert = const_cast<AlertRecord*>(NodeAlertList(node));
        ASSERT_NE(alert, nullptr);
        savedAlert = *alert;

        pageWindow = CreateWindowExW(0, u"#32770", u"Page", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                     nullptr, nullptr, nullptr);
        ASSERT_NE(pageWindow, nullptr);
        ownPages = context->pages;
        context->pages = &vector;
        page = PageRecord{1005, 0, 0x11, "test", 0, controls, 0, pageWindow, 0};
        vector = PageVector{1, &page};
    }
    void TearDown() override {
        if (alert) {
            *alert = savedAlert;
        }
        SetSubDialogOpenerForTests(nullptr);
        if (context) {
            context->pages = ownPages;
            DestroyContextEx(context, ReleaseType::kDestroy);
        }
        gryn::ui::ResetUi();
        EngineProcessDetach();
        ClosePrinter(printer);
        SelectEngineBuild(EngineBuild::Shared);
    }

    // Adds a control to the page: a window of the class at the place, and its record (bound to
    // the page form when bound).
    ControlRecord& AddControl(std::int16_t id, std::uint16_t kind, const char16_t* className, bool bound,
                              RECT place = {10, 10, 110, 30}) {
        ControlRecord& c = controls[page.controlCount++];
        c = ControlRecord{};
        c.controlId = id;
        c.kind = kind;
        if (bound) {
            c.entryId = 1092;
            c.node = node;
            c.field = FindField(context, FieldId::vdmHFPageForm);
        }
        c.window = CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, place.left,
                                   place.top, place.right - place.left, place.bottom - place.top, pageWindow,
                                   reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
        return c;
    }
    // The option of a page form symbol.
    std::uint64_t Form(const char* name) const {
        const SymbolRow* row = FindSymbolByName(context, name);
        return row ? row->value : 0;
    }
    std::uint64_t PageForm() const { return GetItemOption(context, FieldId::vdmHFPageForm); }
    // The deferred alerts posted to the page (taken out of its queue).
    std::vector<MSG> DeferredAlerts() {
        std::vector<MSG> posted;
        MSG msg{};
        while (PeekMessageW(&msg, pageWindow, kDeferredAlertMessage, kDeferredAlertMessage, PM_REMOVE)) {
            posted.push_back(msg);
        }
        return posted;
    }
    int EventsSent(FeatureEvent event) const {
        int n = 0;
        for (FeatureEvent e : g_moduleLog.events) {
            n += e == event ? 1 : 0;
        }
        return n;
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
    UiEntry* node = nullptr;
    AlertRecord* alert = nullptr;
    AlertRecord savedAlert{};
    HWND pageWindow = nullptr;
    PageVector* ownPages = nullptr;
    ControlRecord controls[8]{};
    PageRecord page{};
    PageVector vector{};
};

} // namespace gryn::test
