// Settings contexts on a printer of the bundled model: create one from a loaded model, take a
// parked one, and evaluate one item's rules.
#include "platform/machine.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/engine.h"
#include "settings/engine/engine_start.h"
#include "settings/model/rule_eval.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A temporary machine with one printer on the bundled model, made once for the process.
struct BenchMachine {
    BenchMachine() {
        std::string tmpl = (fs::temp_directory_path() / "gryn-bench-XXXXXX").string();
        root = ::mkdtemp(tmpl.data());
        gryn::machine::Create(root);
        ::setenv("GRYN_MACHINE", root.c_str(), 1);
        gryn::machine::Reload();
        std::string driver = gryn::machine::HostPath(gryn::machine::DriverFolder());
        fs::create_directories(driver);
        fs::copy_file(std::string(GRYN_MODELS_DIR) + "/PRNDV171.GRD", driver + "/PRNDV171.GRD");
        gryn::machine::PrinterSetup setup;
        setup.printerName = u"Bench Printer";
        setup.driverName = u"KESMO tallix Pro Q710 GRYN";
        setup.driverFile = u"PRNDV100.DLL";
        setup.dataFile = u"PRNDV171.GRD";
        gryn::machine::InstallPrinter(setup);
        OpenPrinterW(u"Bench Printer", &printer, nullptr);
        EngineProcessAttach();
        // The registry store compares a hive written within the last two seconds byte by byte on
        // every read (so two writes within one clock tick are never mistaken for one); let the
        // freshly installed machine settle first, as a real one has.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    ~BenchMachine() {
        EngineProcessDetach();
        ClosePrinter(printer);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string root;
    HANDLE printer = nullptr;
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

void BM_CreateContextFromLoadedModel(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    DestroyContextEx(CreateContextEx(printer, printer, nullptr, 1, kKindDuz, 0, nullptr), kReleaseDestroy);
    for (auto _ : state) {
        SettingsContext* context = CreateContextEx(printer, printer, nullptr, 1, kKindDuz, 0, nullptr);
        if (!context) {
            state.SkipWithError("no context");
            return;
        }
        DestroyContextEx(context, kReleaseDestroy);
    }
}
BENCHMARK(BM_CreateContextFromLoadedModel)->Unit(benchmark::kMicrosecond);

void BM_TakeParkedContext(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    SettingsContext* context = CreateContextEx(printer, printer, nullptr, 0, kKindDuz, 0, nullptr);
    for (auto _ : state) {
        DestroyContextEx(context, kReleasePark);
        context = CreateContextEx(printer, printer, nullptr, 0, kKindDuz, 0, nullptr);
        if (!context) {
            state.SkipWithError("no context");
            return;
        }
    }
    DestroyContextEx(context, kReleaseDestroy);
}
BENCHMARK(BM_TakeParkedContext)->Unit(benchmark::kMicrosecond);

void BM_EvaluateItemRules(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    SettingsContext* context = CreateContextEx(printer, printer, nullptr, 1, kKindDuz, 0, nullptr);
    // The staple item: disabled and hidden Judges and its options' Item list.
    const UiEntry* node = context ? LookupFieldNode(121, context) : nullptr;
    if (!node) {
        state.SkipWithError("the model has no staple item");
        DestroyContextEx(context, kReleaseDestroy);
        return;
    }
    for (auto _ : state) {
        int answer = IsOptionDisabled(node, 0, context) + IsOptionHidden(node, 0, context);
        benchmark::DoNotOptimize(answer);
    }
    DestroyContextEx(context, kReleaseDestroy);
}
BENCHMARK(BM_EvaluateItemRules);

} // namespace

namespace {
void BM_SpoolerPrinterInfo(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    for (auto _ : state) {
        DWORD needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        benchmark::DoNotOptimize(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
    }
}
BENCHMARK(BM_SpoolerPrinterInfo)->Unit(benchmark::kMicrosecond);
} // namespace

namespace {
// One change by name through the engine's face: find the item and the option by name, then set
// it through the rules with everything the change carries (alternating between two orientations
// so that every set is a change).
void BM_FaceSetItemByName(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    EngineContext* context = EngineCreateContext(printer, EngineContextOptions{});
    const EngineItem* item = context ? EngineFindItem(context, "dmOrientation") : nullptr;
    std::int64_t options[2] = {};
    if (!item || !EngineFindOption(context, item, "1", &options[0]) ||
        !EngineFindOption(context, item, "2", &options[1])) {
        state.SkipWithError("no orientation item");
        EngineReleaseContext(context);
        return;
    }
    if (EngineSetItem(context, item, options[1]) != EngineSetResult::Set ||
        EngineSetItem(context, item, options[0]) != EngineSetResult::Set) {
        state.SkipWithError("the orientation cannot be set");
        EngineReleaseContext(context);
        return;
    }
    int turn = 1;
    for (auto _ : state) {
        const EngineItem* found = EngineFindItem(context, "dmOrientation");
        benchmark::DoNotOptimize(EngineSetItem(context, found, options[turn]));
        turn ^= 1;
    }
    EngineReleaseContext(context);
}
BENCHMARK(BM_FaceSetItemByName)->Unit(benchmark::kMicrosecond);
} // namespace
