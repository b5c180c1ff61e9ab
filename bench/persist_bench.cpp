// Persistent settings of a context on a printer of the bundled model: loading every area, saving
// the INI areas, saving area 2 to printer data with and without the saved-image comparison, and a
// save that rewrites one value in each store.
#include "demo_machine.h"

#include "platform/machine.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/engine_start.h"
#include "settings/core/field_dictionary.h"
#include "settings/store/persist/persistent_settings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A temporary machine with one printer on the bundled model, run as its administrator, with a
// context whose settings are all stored once. Made once for the process.
struct BenchMachine {
    BenchMachine() : demo(gryn::demo::DemoPrinter{.name = u"Bench Printer"}) {
        gryn::machine::SetProcessIdentity(u"admin", true);
        CreateDirectoryW(u"C:\\_gryn", nullptr);
        printer = demo.Open();
        EngineProcessAttach();
        // The registry store compares a hive written within the last two seconds byte by byte on
        // every read; let the freshly installed machine settle first, as a real one has.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        context =
            CreateContextEx(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kDuz, 0, nullptr);
        SavePersistentSettingsAll(printer, context);
        SavePersistentSettings(printer, context, PersistArea::kDevice, PersistFlags::kNoCompare);
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    ~BenchMachine() {
        DestroyContextEx(context, ReleaseType::kDestroy);
        EngineProcessDetach();
        ClosePrinter(printer);
        gryn::machine::ClearProcessIdentity();
    }
    gryn::demo::DemoMachine demo;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

void BM_LoadAllPersistentSettings(benchmark::State& state) {
    BenchMachine& m = Machine();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            LoadPersistentSettings(m.printer, m.context, PersistArea::kAll, PersistFlags::kNone, nullptr));
    }
}
BENCHMARK(BM_LoadAllPersistentSettings)->Unit(benchmark::kMicrosecond);

void BM_SavePersistentSettingsAll(benchmark::State& state) {
    BenchMachine& m = Machine();
    for (auto _ : state) {
        if (!SavePersistentSettingsAll(m.printer, m.context)) {
            state.SkipWithError("save failed");
            return;
        }
    }
}
BENCHMARK(BM_SavePersistentSettingsAll)->Unit(benchmark::kMicrosecond);

void BM_SaveArea2Unchanged(benchmark::State& state) {
    BenchMachine& m = Machine();
    CopySavedFontTables(m.context);
    for (auto _ : state) {
        if (!SavePersistentSettings(m.printer, m.context, PersistArea::kDevice, PersistFlags::kNone)) {
            state.SkipWithError("save failed");
            return;
        }
    }
}
BENCHMARK(BM_SaveArea2Unchanged)->Unit(benchmark::kMicrosecond);

void BM_SaveArea2Whole(benchmark::State& state) {
    BenchMachine& m = Machine();
    for (auto _ : state) {
        if (!SavePersistentSettings(m.printer, m.context, PersistArea::kDevice, PersistFlags::kNoCompare)) {
            state.SkipWithError("save failed");
            return;
        }
    }
}
BENCHMARK(BM_SaveArea2Whole)->Unit(benchmark::kMicrosecond);

// A save after the user changed one setting of each store: one INI line and one printer data
// value are rewritten, the rest is compared and skipped.
void BM_SaveOneChangePerStore(benchmark::State& state) {
    BenchMachine& m = Machine();
    std::uint32_t turn = 0;
    for (auto _ : state) {
        ++turn;
        SetItemValue(m.context, FieldId::vdmFrontFunc, turn); // settings INI
        SetItemValue(m.context, FieldId::vdmLogging, turn);   // printer data
        if (!SavePersistentSettingsAll(m.printer, m.context) ||
            !SavePersistentSettings(m.printer, m.context, PersistArea::kDevice, PersistFlags::kNoCompare)) {
            state.SkipWithError("save failed");
            return;
        }
    }
}
BENCHMARK(BM_SaveOneChangePerStore)->Unit(benchmark::kMicrosecond);

} // namespace
