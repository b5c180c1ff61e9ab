// Loading the compiled model of the bundled description: from the process's list, from the cache
// file beside the data file, and by compiling the description.
#include "demo_machine.h"

#include "platform/machine.h"
#include "platform/winspool.h"
#include "settings/core/context.h"
#include "settings/core/environment.h"
#include "settings/model/image_internal.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A temporary machine with one printer on the bundled model, and a bare context for it.
class BenchPrinter {
  public:
    BenchPrinter() : demo_(gryn::demo::DemoPrinter{.name = u"Bench Printer", .driverName = u"Bench Driver"}) {
        dataPath_ = gryn::machine::DriverFolder() + demo_.Printer().dataFile;
        if (!demo_.Error().empty() || !(printer_ = demo_.Open())) {
            return;
        }
        work_ = static_cast<UiState*>(std::calloc(1, kUiStateSize));
        work_->useGlobalMutex = 1;
        record_ = *GetTemplateDriverRecord();
        context_.printer = printer_;
        context_.driverRecord = &record_;
        context_.work = work_;
    }
    ~BenchPrinter() {
        FreeModelList();
        if (printer_) {
            ClosePrinter(printer_);
        }
        std::free(work_);
    }
    BenchPrinter(const BenchPrinter&) = delete;
    BenchPrinter& operator=(const BenchPrinter&) = delete;

    bool Ready() const { return work_ != nullptr; }
    SettingsContext* Context() { return &context_; }
    LPCWSTR DataPath() const { return dataPath_.c_str(); }

  private:
    gryn::demo::DemoMachine demo_;
    std::u16string dataPath_;
    HANDLE printer_ = nullptr;
    UiState* work_ = nullptr;
    DriverRecord record_{};
    SettingsContext context_{};
};

BenchPrinter& Printer() {
    static BenchPrinter printer;
    return printer;
}

void BM_LoadFromList(benchmark::State& state) {
    BenchPrinter& p = Printer();
    if (!p.Ready() || !LoadModel(p.Context())) {
        state.SkipWithError("no model");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(LoadModel(p.Context()));
    }
}
BENCHMARK(BM_LoadFromList);

// A new process's first load: nothing listed, the cache file is read, checked and relocated.
void BM_LoadFromCacheFile(benchmark::State& state) {
    BenchPrinter& p = Printer();
    FreeModelList();
    std::uint32_t parses = ModelParseCountForTests();
    if (!p.Ready() || !LoadModel(p.Context())) {
        state.SkipWithError("no model");
        return;
    }
    parses = ModelParseCountForTests();
    for (auto _ : state) {
        FreeModelList();
        benchmark::DoNotOptimize(LoadModel(p.Context()));
    }
    if (ModelParseCountForTests() != parses) {
        state.SkipWithError("the cache file was not used");
    }
}
BENCHMARK(BM_LoadFromCacheFile)->Unit(benchmark::kMicrosecond);

// The cache file's bytes read and relocated, without the data file's checks.
void BM_ReadAndRelocateCacheBlock(benchmark::State& state) {
    BenchPrinter& p = Printer();
    FreeModelList();
    if (!p.Ready() || !LoadModel(p.Context())) {
        state.SkipWithError("no model");
        return;
    }
    ModelDescription* block = LoadCacheFile(p.DataPath());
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_ReadAndRelocateCacheBlock)->Unit(benchmark::kMicrosecond);

// Parsing the description, building the block and relocating it (no cache written).
void BM_FullCompile(benchmark::State& state) {
    BenchPrinter& p = Printer();
    if (!p.Ready()) {
        state.SkipWithError("no printer");
        return;
    }
    for (auto _ : state) {
        ModelDescription* model = BuildModelFromFile(p.Context(), p.DataPath(), 0);
        if (!model) {
            state.SkipWithError("no model");
            return;
        }
        FreeGlobal(model);
    }
}
BENCHMARK(BM_FullCompile)->Unit(benchmark::kMicrosecond);

// The same with the cache file written (a new file, flushed and renamed over the old one).
void BM_FullCompileWritingTheCache(benchmark::State& state) {
    BenchPrinter& p = Printer();
    if (!p.Ready()) {
        state.SkipWithError("no printer");
        return;
    }
    for (auto _ : state) {
        ModelDescription* model = BuildModelFromFile(p.Context(), p.DataPath(), 1);
        if (!model) {
            state.SkipWithError("no model");
            return;
        }
        FreeGlobal(model);
    }
}
BENCHMARK(BM_FullCompileWritingTheCache)->Unit(benchmark::kMicrosecond);

} // namespace
