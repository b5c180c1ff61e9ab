// Compiling and loading models of the bundled description and of generated ones of about 60 KB
// to 1 MB: from the process's list, from the cache file beside the data file (the cached load:
// read, stamp check, relocation), and by parsing and compiling the data file.
#include "bench_models.h"

#include "platform/machine.h"
#include "platform/winspool.h"
#include "settings/core/context.h"
#include "settings/core/environment.h"
#include "settings/model/desc_reader.h"
#include "settings/model/image_internal.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using gryn::bench::BenchModelText;
using gryn::bench::kBenchModels;

// A temporary machine with one printer per benchmark model, and a bare context for each.
class BenchPrinters {
  public:
    BenchPrinters() {
        std::string pattern = (fs::temp_directory_path() / "gryn-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()) || !gryn::machine::Create(pattern)) {
            return;
        }
        root_ = pattern;
        ::setenv("GRYN_MACHINE", root_.c_str(), 1);
        gryn::machine::Reload();
        record_ = *GetTemplateDriverRecord();
        for (std::size_t i = 0; i < kBenchModels.size(); ++i) {
            Slot& slot = slots_[i];
            std::u16string index(1, static_cast<char16_t>(u'0' + i));
            gryn::machine::PrinterSetup setup;
            setup.printerName = u"Bench Printer " + index;
            setup.driverName = u"Bench Driver " + index;
            setup.dataFile = i == 0 ? u"PRNDV171.GRD" : u"GENMOD" + index + u".GRD";
            slot.dataPath = gryn::machine::DriverFolder() + setup.dataFile;
            std::ofstream(gryn::machine::HostPath(slot.dataPath), std::ios::binary) << BenchModelText(i);
            if (!gryn::machine::InstallPrinter(setup) ||
                !OpenPrinterW(setup.printerName.c_str(), &slot.printer, nullptr)) {
                return;
            }
            slot.work = static_cast<UiState*>(std::calloc(1, kUiStateSize));
            slot.work->useGlobalMutex = 1;
            slot.context.printer = slot.printer;
            slot.context.driverRecord = &record_;
            slot.context.work = slot.work;
        }
        ready_ = true;
    }
    ~BenchPrinters() {
        FreeModelList();
        for (Slot& slot : slots_) {
            if (slot.printer) {
                ClosePrinter(slot.printer);
            }
            std::free(slot.work);
        }
        if (!root_.empty()) {
            std::error_code ec;
            fs::remove_all(root_, ec);
        }
    }
    BenchPrinters(const BenchPrinters&) = delete;
    BenchPrinters& operator=(const BenchPrinters&) = delete;

    bool Ready() const { return ready_; }
    SettingsContext* Context(std::size_t i) { return &slots_[i].context; }
    LPCWSTR DataPath(std::size_t i) const { return slots_[i].dataPath.c_str(); }

  private:
    struct Slot {
        std::u16string dataPath;
        HANDLE printer = nullptr;
        UiState* work = nullptr;
        SettingsContext context{};
    };
    std::string root_;
    DriverRecord record_{};
    std::array<Slot, kBenchModels.size()> slots_{};
    bool ready_ = false;
};

BenchPrinters& Printers() {
    static BenchPrinters printers;
    return printers;
}

// Loads the model once so that its cache file exists; false (with the error set) when it fails.
bool MakeCacheFile(benchmark::State& state, std::size_t i) {
    BenchPrinters& p = Printers();
    FreeModelList();
    if (!p.Ready() || !LoadModel(p.Context(i))) {
        state.SkipWithError("no model");
        return false;
    }
    FreeModelList();
    return true;
}

// The cached load as a new process makes it for a data file: the cache file read and checked
// against the data file, its version compared with the driver's, the block relocated.
ModelDescription* CachedLoad(std::size_t i) {
    BenchPrinters& p = Printers();
    return LoadCachedModel(p.DataPath(i), DriverRecordText(p.Context(i)->driverRecord, kDrvVersionText),
                           nullptr);
}

void BM_LoadFromList(benchmark::State& state) {
    BenchPrinters& p = Printers();
    if (!p.Ready() || !LoadModel(p.Context(0))) {
        state.SkipWithError("no model");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadModel(p.Context(0)));
    }
}
BENCHMARK(BM_LoadFromList);

// The cached load of each model (read, stamp check, relocation).
void BM_CachedLoad(benchmark::State& state) {
    auto i = static_cast<std::size_t>(state.range(0));
    if (!MakeCacheFile(state, i)) {
        return;
    }
    for (auto _ : state) {
        ModelDescription* model = CachedLoad(i);
        if (!model) {
            state.SkipWithError("the cache file was not used");
            return;
        }
        FreeGlobal(model);
    }
    gryn::bench::ReportModelBytes(state, i);
}
BENCHMARK(BM_CachedLoad)->Apply(gryn::bench::ModelArgs)->Unit(benchmark::kMicrosecond);

// A new process's first load through LoadModel: the spooler asked for the data file, leftovers of
// cache writers looked for, then the cached load.
void BM_LoadModelFromCacheFile(benchmark::State& state) {
    auto i = static_cast<std::size_t>(state.range(0));
    if (!MakeCacheFile(state, i)) {
        return;
    }
    std::uint32_t parses = ModelParseCountForTests();
    for (auto _ : state) {
        FreeModelList();
        benchmark::DoNotOptimize(LoadModel(Printers().Context(i)));
    }
    if (ModelParseCountForTests() != parses) {
        state.SkipWithError("the cache file was not used");
    }
    gryn::bench::ReportModelBytes(state, i);
}
BENCHMARK(BM_LoadModelFromCacheFile)->Apply(gryn::bench::ModelArgs)->Unit(benchmark::kMicrosecond);

// The cache file's block relocated alone (a copy of it each time), without reading the files.
void BM_RelocateCacheBlock(benchmark::State& state) {
    auto i = static_cast<std::size_t>(state.range(0));
    if (!MakeCacheFile(state, i)) {
        return;
    }
    ModelDescription* block = LoadCacheFile(Printers().DataPath(i));
    if (!block) {
        state.SkipWithError("no cache file");
        return;
    }
    std::uint32_t size = block->header.totalSize;
    auto* copy = static_cast<ModelDescription*>(AllocZeroed(size));
    for (auto _ : state) {
        std::memcpy(copy, block, size);
        benchmark::DoNotOptimize(DescRelocate(copy, size));
    }
    FreeGlobal(copy);
    FreeGlobal(block);
    state.SetLabel(std::string(kBenchModels[i].label) + " block " + std::to_string(size / 1024) + " KiB");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_RelocateCacheBlock)->Apply(gryn::bench::ModelArgs)->Unit(benchmark::kMicrosecond);

// Parsing and compiling from the data file: reading it, the parse, the block built and
// relocated (no cache written).
void BM_ParseAndCompileFromFile(benchmark::State& state) {
    auto i = static_cast<std::size_t>(state.range(0));
    BenchPrinters& p = Printers();
    if (!p.Ready()) {
        state.SkipWithError("no printer");
        return;
    }
    for (auto _ : state) {
        ModelDescription* model = BuildModelFromFile(p.Context(i), p.DataPath(i), 0);
        if (!model) {
            state.SkipWithError("no model");
            return;
        }
        FreeGlobal(model);
    }
    gryn::bench::ReportModelBytes(state, i);
}
BENCHMARK(BM_ParseAndCompileFromFile)->Apply(gryn::bench::ModelArgs)->Unit(benchmark::kMicrosecond);

// The bundled model compiled with its cache file written (a new file, flushed and renamed over
// the old one).
void BM_FullCompileWritingTheCache(benchmark::State& state) {
    BenchPrinters& p = Printers();
    if (!p.Ready()) {
        state.SkipWithError("no printer");
        return;
    }
    for (auto _ : state) {
        ModelDescription* model = BuildModelFromFile(p.Context(0), p.DataPath(0), 1);
        if (!model) {
            state.SkipWithError("no model");
            return;
        }
        FreeGlobal(model);
    }
}
BENCHMARK(BM_FullCompileWritingTheCache)->Unit(benchmark::kMicrosecond);

} // namespace
