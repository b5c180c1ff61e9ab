// Settings files of a context on a printer of the bundled model: a plain save (one section built in
// memory and one rewrite, plus the lock lines and the transfer file), the item loop's read of that
// file (one pass with a cursor), and a plain restore with the settings derived again.
#include "demo_machine.h"

#include "platform/machine.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/engine_start.h"
#include "settings/store/settings_files/settings_file.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr char16_t kFile[] = u"C:\\_gryn\\bench.vst";
// The same settings under the printer's own section, which the item loop reads.
constexpr char16_t kItemsFile[] = u"C:\\_gryn\\items.vst";

// A temporary machine with one printer on the bundled model, run as its administrator, with a
// context and a plain settings file saved from it. Made once for the process.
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
        SettingsFileSave(printer, kFile, SettingsFileFlags::kWrite, context);
        SettingsFileItems(printer, kItemsFile, SettingsFileFlags::kWrite, context);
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

void BM_SettingsFileSavePlain(benchmark::State& state) {
    BenchMachine& m = Machine();
    for (auto _ : state) {
        benchmark::DoNotOptimize(SettingsFileSave(m.printer, kFile, SettingsFileFlags::kWrite, m.context));
    }
}
BENCHMARK(BM_SettingsFileSavePlain)->Unit(benchmark::kMicrosecond);

void BM_SettingsFileItemsRead(benchmark::State& state) {
    BenchMachine& m = Machine();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            SettingsFileItems(m.printer, kItemsFile, SettingsFileFlags::kRead, m.context));
    }
}
BENCHMARK(BM_SettingsFileItemsRead)->Unit(benchmark::kMicrosecond);

void BM_SettingsFileRestorePlain(benchmark::State& state) {
    BenchMachine& m = Machine();
    for (auto _ : state) {
        benchmark::DoNotOptimize(SettingsFileRestore(m.printer, kFile, kSettingsFileRead, m.context));
    }
}
BENCHMARK(BM_SettingsFileRestorePlain)->Unit(benchmark::kMicrosecond);

} // namespace
