// Settings contexts on a printer of the bundled model: create one from a loaded model, take a
// parked one, and evaluate one item's rules.
#include "demo_machine.h"

#include "platform/machine.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/engine.h"
#include "settings/engine/engine_start.h"
#include "settings/model/rule_eval.h"

#include <benchmark/benchmark.h>

#include "model_generator.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The models of the benchmarks: the bundled one and, where the model generator is built,
// generated descriptions of about 60 KB, 170 KB, 420 KB and 1 MB. A benchmark over them takes the
// model's index as its argument.
struct BenchModel {
    const char* label;
    std::size_t bytes; // size asked of the generator; 0 for the bundled model
};
constexpr BenchModel kBenchModels[] = {
    {"bundled", 0}, {"gen60K", 60000}, {"gen170K", 170000}, {"gen420K", 420000}, {"gen1M", 1000000}};
constexpr std::size_t kBenchModelCount = std::size(kBenchModels);

// A temporary machine with one printer per model, made once for the process.
struct BenchMachine {
    BenchMachine() : demo(gryn::demo::DemoPrinter{.name = u"Bench Printer"}) {
        printers[0] = demo.Open();
        std::string driver = gryn::machine::HostPath(gryn::machine::DriverFolder());
        for (std::size_t i = 1; i < kBenchModelCount; ++i) {
            const std::string file = std::string("GEN") + std::to_string(i) + ".GRD";
            std::ofstream(driver + "/" + file, std::ios::binary)
                << gryn::modelgen::GenerateModelDescription(kBenchModels[i].bytes);
            // A driver of its own per model: the spooler keeps one data file per driver name, so
            // printers that shared the bundled model's driver would all describe the last model
            // installed. The other files are the demo printer's.
            gryn::machine::PrinterSetup setup;
            setup.printerName = u"Bench Printer " + std::u16string(1, u'0' + i);
            setup.driverName = gryn::demo::kDriverName + std::u16string(u" ") + std::u16string(1, u'0' + i);
            setup.driverFile = u"PRNDV100.DLL";
            setup.configFile = u"PRNDV130.DLL";
            setup.helpFile = u"PRNDV1us.chm";
            setup.dataFile = std::u16string(file.begin(), file.end());
            gryn::machine::InstallPrinter(setup);
            OpenPrinterW(setup.printerName.c_str(), &printers[i], nullptr);
        }
        printer = printers[0];
        EngineProcessAttach();
        // The first context of a model writes the model's cache file into the driver folder.
        for (HANDLE h : printers) {
            if (h) {
                DestroyContextEx(CreateContextEx(h, h, nullptr, CreateFlags::kModeWithoutStoredSettings,
                                                 ContextKind::kDuz, 0, nullptr),
                                 ReleaseType::kDestroy);
            }
        }
        // The registry store compares a hive written within the last two seconds byte by byte on
        // every read (so two writes within one clock tick are never mistaken for one), and a
        // library is remembered as missing only from a folder that has not changed for two
        // seconds; let the freshly installed machine settle first, as a real one has.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    ~BenchMachine() {
        EngineProcessDetach();
        for (HANDLE h : printers) {
            if (h) {
                ClosePrinter(h);
            }
        }
    }
    gryn::demo::DemoMachine demo;
    HANDLE printer = nullptr;
    HANDLE printers[std::size(kBenchModels)] = {};
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

// One run per model; the fastest repetition is reported too ("_min"), the figure least disturbed
// by other work on a shared machine.
void ModelArgs(benchmark::internal::Benchmark* b) {
    for (std::size_t i = 0; i < kBenchModelCount; ++i) {
        b->Arg(static_cast<std::int64_t>(i));
    }
    b->ComputeStatistics("min",
                         [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

HANDLE ModelPrinter(benchmark::State& state) {
    const auto index = static_cast<std::size_t>(state.range(0));
    state.SetLabel(kBenchModels[index].label);
    return Machine().printers[index];
}

void BM_CreateContextFromLoadedModel(benchmark::State& state) {
    HANDLE printer = ModelPrinter(state);
    DestroyContextEx(CreateContextEx(printer, printer, nullptr, CreateFlags::kModeWithoutStoredSettings,
                                     ContextKind::kDuz, 0, nullptr),
                     ReleaseType::kDestroy);
    for (auto _ : state) {
        SettingsContext* context =
            CreateContextEx(printer, printer, nullptr, CreateFlags::kModeWithoutStoredSettings,
                            ContextKind::kDuz, 0, nullptr);
        if (!context) {
            state.SkipWithError("no context");
            return;
        }
        DestroyContextEx(context, ReleaseType::kDestroy);
    }
}
BENCHMARK(BM_CreateContextFromLoadedModel)->Apply(ModelArgs)->Unit(benchmark::kMicrosecond);

void BM_TakeParkedContext(benchmark::State& state) {
    HANDLE printer = ModelPrinter(state);
    SettingsContext* context =
        CreateContextEx(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kDuz, 0, nullptr);
    for (auto _ : state) {
        DestroyContextEx(context, ReleaseType::kPark);
        context =
            CreateContextEx(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kDuz, 0, nullptr);
        if (!context) {
            state.SkipWithError("no context");
            return;
        }
    }
    DestroyContextEx(context, ReleaseType::kDestroy);
}
BENCHMARK(BM_TakeParkedContext)->Apply(ModelArgs)->Unit(benchmark::kMicrosecond);

void BM_EvaluateItemRules(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    SettingsContext* context = CreateContextEx(
        printer, printer, nullptr, CreateFlags::kModeWithoutStoredSettings, ContextKind::kDuz, 0, nullptr);
    // The staple item: disabled and hidden Judges and its options' Item list.
    const UiEntry* node = context ? LookupFieldNode(FieldId::vdmStapleType, context) : nullptr;
    if (!node) {
        state.SkipWithError("the model has no staple item");
        DestroyContextEx(context, ReleaseType::kDestroy);
        return;
    }
    for (auto _ : state) {
        int answer = IsOptionDisabled(node, 0, context) + IsOptionHidden(node, 0, context);
        benchmark::DoNotOptimize(answer);
    }
    DestroyContextEx(context, ReleaseType::kDestroy);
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
// An item of the context's model with two options that the rules let set one after the other:
// the orientation on the bundled model, else the first such item in the model's order. Its name
// into *name and the options into options.
const EngineItem* ChangeableItem(EngineContext* context, std::string* name, std::int64_t options[2]) {
    auto settable = [&](const EngineItem* item) {
        EngineItemState itemState;
        if (!item || !EngineDescribeItem(context, item, &itemState) || itemState.isText ||
            itemState.valuesAreOptions) {
            return false;
        }
        const std::vector<EngineOption> listed = EngineItemOptions(context, item);
        for (std::size_t i = 0; i + 1 < listed.size(); ++i) {
            options[0] = listed[i].option;
            options[1] = listed[i + 1].option;
            if (EngineSetItem(context, item, options[1]) == EngineSetResult::Set &&
                EngineSetItem(context, item, options[0]) == EngineSetResult::Set) {
                *name = itemState.name;
                return true;
            }
        }
        return false;
    };
    if (const EngineItem* item = EngineFindItem(context, "dmOrientation"); settable(item)) {
        return item;
    }
    for (const EngineItem* item = EngineFirstItem(context); item; item = EngineNextItem(context, item)) {
        if (settable(item)) {
            return item;
        }
    }
    return nullptr;
}

// One change by name through the engine's face: find the item by its name, then set it through
// the rules with everything the change carries (alternating between two options so that every set
// is a change).
void BM_FaceSetItemByName(benchmark::State& state) {
    HANDLE printer = ModelPrinter(state);
    EngineContext* context = EngineCreateContext(printer, EngineContextOptions{});
    std::string name;
    std::int64_t options[2] = {};
    if (!context || !ChangeableItem(context, &name, options)) {
        state.SkipWithError("no item to change");
        EngineReleaseContext(context);
        return;
    }
    state.SetLabel(std::string(kBenchModels[state.range(0)].label) + " " + name);
    int turn = 1;
    for (auto _ : state) {
        const EngineItem* found = EngineFindItem(context, name);
        benchmark::DoNotOptimize(EngineSetItem(context, found, options[turn]));
        turn ^= 1;
    }
    EngineReleaseContext(context);
}
BENCHMARK(BM_FaceSetItemByName)->Apply(ModelArgs)->Unit(benchmark::kMicrosecond);
} // namespace

namespace {
// One change by name of each item of the model in turn (every item with two options that the
// rules let set one after the other, each alternating between them): the mean cost of a change
// over the model's items, most of which only a few rules read, where the change above takes the
// orientation or the paper, which the rules of every generated group read.
void BM_FaceSetEveryItemByName(benchmark::State& state) {
    HANDLE printer = ModelPrinter(state);
    EngineContext* context = EngineCreateContext(printer, EngineContextOptions{});
    struct Change {
        std::string name;
        std::int64_t options[2];
    };
    std::vector<Change> changes;
    for (const EngineItem* item = context ? EngineFirstItem(context) : nullptr; item;
         item = EngineNextItem(context, item)) {
        EngineItemState itemState;
        if (!EngineDescribeItem(context, item, &itemState) || itemState.isText ||
            itemState.valuesAreOptions) {
            continue;
        }
        const std::vector<EngineOption> listed = EngineItemOptions(context, item);
        for (std::size_t i = 0; i + 1 < listed.size(); ++i) {
            const std::int64_t first = listed[i].option;
            const std::int64_t second = listed[i + 1].option;
            if (EngineSetItem(context, item, second) == EngineSetResult::Set &&
                EngineSetItem(context, item, first) == EngineSetResult::Set) {
                changes.push_back({itemState.name, {first, second}});
                break;
            }
        }
    }
    if (changes.empty()) {
        state.SkipWithError("no item to change");
        EngineReleaseContext(context);
        return;
    }
    state.SetLabel(std::string(kBenchModels[state.range(0)].label) + " " + std::to_string(changes.size()) +
                   " items");
    std::size_t next = 0;
    std::uint64_t turn = 0;
    for (auto _ : state) {
        const Change& change = changes[next];
        const EngineItem* found = EngineFindItem(context, change.name);
        benchmark::DoNotOptimize(
            EngineSetItem(context, found, change.options[(turn / changes.size()) & 1 ? 0 : 1]));
        ++turn;
        next = next + 1 == changes.size() ? 0 : next + 1;
    }
    EngineReleaseContext(context);
}
BENCHMARK(BM_FaceSetEveryItemByName)->Apply(ModelArgs)->Unit(benchmark::kMicrosecond);
} // namespace
