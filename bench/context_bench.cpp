// Settings contexts on a printer of the bundled model: create one from a loaded model, take a
// parked one, and evaluate one item's rules.
#include "demo_machine.h"

#include "platform/machine.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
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
    BenchMachine() : demo(gryn::demo::DemoPrinter{.name = u"Bench Printer"}) {
        printer = demo.Open();
        EngineProcessAttach();
        // The registry store compares a hive written within the last two seconds byte by byte on
        // every read (so two writes within one clock tick are never mistaken for one); let the
        // freshly installed machine settle first, as a real one has.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    ~BenchMachine() {
        EngineProcessDetach();
        ClosePrinter(printer);
    }
    gryn::demo::DemoMachine demo;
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
