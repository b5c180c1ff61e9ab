// One change of a control on the busiest page of the document sheet, as a user makes it: a click
// on an orientation button goes through the page's command, the value change under the rules, and
// the refresh of the page's controls.
#include "demo_machine.h"

#include "contexts/ui_context.h"
#include "contexts/ui_context_steps.h"
#include "sheets/pages/page_dialog.h"

#include "platform/winresource.h"
#include "platform/winspool.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/locale.h"
#include "settings/engine/engine.h"
#include "settings/engine/engine_start.h"
#include "settings/engine/ui.h"
#include "ui/host.h"
#include "ui/winuser.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

// The document sheet's page with the most controls, and its two orientation buttons.
constexpr std::int16_t kBusiestPage = 1002;
constexpr std::array<std::int16_t, 2> kOrientationButtons = {2026, 2027};

// The policy the user-interface library attaches with (without its devmode merge, which the bench
// does not reach).
constexpr EnginePolicy kUiPolicy{
    .library = "PRNDV130", .build = EngineBuild::Ui, .contextSteps = gryn::ui::kUiContextSteps};

// Reads every message the thread has, as the sheet's message loop does between two clicks.
void Pump() {
    MSG msg{};
    for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        DispatchMessageW(&msg);
    }
}

void BM_ChangeWithRefresh(benchmark::State& state) {
    gryn::demo::DemoMachine machine(gryn::demo::DemoPrinter{.name = u"Bench Printer"});
    if (!machine.Error().empty()) {
        state.SkipWithError(machine.Error().c_str());
        return;
    }
    HANDLE printer = machine.Open();
    EngineProcessAttach();
    SelectEnginePolicy(kUiPolicy);
    SettingsContext* context =
        printer ? gryn::ui::CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull,
                                              ContextKind::kUserInterface)
                : nullptr;
    HMODULE resources = context ? ResDllLoad(context) : nullptr;
    HWND window = nullptr;
    if (resources) {
        SetContextCurrentPageId(context, kBusiestPage);
        window = CreateDialogParamW(resources, MAKEINTRESOURCEW(kBusiestPage), nullptr,
                                    gryn::ui::PageDialogProc, reinterpret_cast<LPARAM>(context));
    }
    PageRecord* page = context ? FindPageById(context, kBusiestPage) : nullptr;
    std::array<HWND, 2> buttons{};
    for (std::size_t i = 0; page && window && i < buttons.size(); ++i) {
        ControlRecord* control = FindControlById(context, page, kOrientationButtons[i]);
        buttons[i] = control ? control->window : nullptr;
    }
    if (!buttons[0] || !buttons[1]) {
        state.SkipWithError("the page or its orientation buttons could not be made");
    } else {
        ShowWindow(window, SW_SHOW);
        Pump();
        std::size_t next = 1;
        std::uint64_t last = GetItemOption(context, FieldId::dmOrientation);
        std::int64_t unchanged = 0;
        for (auto _ : state) {
            SendMessageW(buttons[next], BM_CLICK, 0, 0);
            state.PauseTiming();
            Pump();
            // Each click must move the orientation, or the bench timed nothing.
            const std::uint64_t now = GetItemOption(context, FieldId::dmOrientation);
            unchanged += now == last;
            last = now;
            next ^= 1;
            state.ResumeTiming();
        }
        if (unchanged != 0) {
            state.SkipWithError("a click did not change the orientation");
        }
        state.SetLabel(std::to_string(page->controlCount) + " controls");
    }
    if (window) {
        DestroyWindow(window);
    }
    if (context) {
        DestroyContextEx(context, ReleaseType::kDestroy);
    }
    EngineProcessDetach();
    if (printer) {
        ClosePrinter(printer);
    }
    gryn::ui::ResetUi();
}
BENCHMARK(BM_ChangeWithRefresh)->Unit(benchmark::kMicrosecond);

} // namespace
