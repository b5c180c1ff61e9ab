// Compiling and loading models of the bundled description and of generated ones of about 60 KB
// to 1 MB: from the process's list, from the cache file beside the data file (the cached load:
// read, stamp check, relocation), and by parsing and compiling the data file. The loads that a
// process makes once run each on a fresh heap (SecondsOnFreshHeap); rates are of the bytes the
// work reads: the cached load reads the cache file and hashes the data file.
#include "bench_models.h"
#include "demo_machine.h"

#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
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
        if (!machine_.Error().empty()) {
            return;
        }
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
    gryn::demo::TempMachine machine_;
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

// The block of the model's cache file as read from it, unrelocated, the cache file made first;
// null (with the error set) when there is none. The caller frees it.
ModelDescription* CacheFileBlock(benchmark::State& state, std::size_t i) {
    if (!MakeCacheFile(state, i)) {
        return nullptr;
    }
    ModelDescription* block = LoadCacheFile(Printers().DataPath(i));
    if (!block) {
        state.SkipWithError("no cache file");
    }
    return block;
}

// The size of a file of the machine; 0 when it cannot be opened.
std::uint64_t FileBytes(LPCWSTR path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER size{};
    const bool known = file != INVALID_HANDLE_VALUE && GetFileSizeEx(file, &size);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    return known ? static_cast<std::uint64_t>(size.QuadPart) : 0;
}

// The bytes a cached load of the model reads: its cache file, and its data file for the stamp's
// hash.
std::uint64_t CachedLoadBytes(std::size_t i) {
    WCHAR cachePath[kCachePathChars];
    CacheFilePath(Printers().DataPath(i), cachePath);
    return FileBytes(cachePath) + FileBytes(Printers().DataPath(i));
}

// Labels a cached load's run with its model and the files it reads, and reports its rate over them.
void ReportCachedLoadBytes(benchmark::State& state, std::size_t i) {
    WCHAR cachePath[kCachePathChars];
    CacheFilePath(Printers().DataPath(i), cachePath);
    gryn::bench::ReportBytes(state,
                             std::string(kBenchModels[i].label) + " cache " +
                                 std::to_string(FileBytes(cachePath) / 1024) + " KiB + data " +
                                 std::to_string(FileBytes(Printers().DataPath(i)) / 1024) + " KiB",
                             CachedLoadBytes(i));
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
    const bool timed = gryn::bench::TimeOnFreshHeaps(state, [i] {
        ModelDescription* model = CachedLoad(i);
        FreeGlobal(model);
        return model != nullptr;
    });
    if (timed) {
        ReportCachedLoadBytes(state, i);
    }
}
BENCHMARK(BM_CachedLoad)
    ->Apply(gryn::bench::ModelArgs)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);

// A new process's first load through LoadModel: the spooler asked for the data file, leftovers of
// cache writers looked for, then the cached load.
void BM_LoadModelFromCacheFile(benchmark::State& state) {
    auto i = static_cast<std::size_t>(state.range(0));
    if (!MakeCacheFile(state, i)) {
        return;
    }
    // A load that parsed the data file instead of reading the cache file fails the run.
    const bool timed = gryn::bench::TimeOnFreshHeaps(state, [i] {
        const std::uint32_t parses = ModelParseCountForTests();
        FreeModelList();
        return LoadModel(Printers().Context(i)) && ModelParseCountForTests() == parses;
    });
    if (timed) {
        ReportCachedLoadBytes(state, i);
    }
}
BENCHMARK(BM_LoadModelFromCacheFile)
    ->Apply(gryn::bench::ModelArgs)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);

// The cache file's block relocated alone (a fresh copy of it each time, made outside the timing),
// without reading the files.
void BM_RelocateCacheBlock(benchmark::State& state) {
    auto i = static_cast<std::size_t>(state.range(0));
    ModelDescription* block = CacheFileBlock(state, i);
    if (!block) {
        return;
    }
    std::uint32_t size = block->header.totalSize;
    auto* copy = static_cast<ModelDescription*>(AllocZeroed(size));
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(copy, block, size);
        state.ResumeTiming();
        benchmark::DoNotOptimize(DescRelocate(copy, size));
    }
    FreeGlobal(copy);
    FreeGlobal(block);
    state.SetLabel(std::string(kBenchModels[i].label) + " block " + std::to_string(size / 1024) + " KiB");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_RelocateCacheBlock)->Apply(gryn::bench::ModelArgs)->Unit(benchmark::kMicrosecond);

// --- The parts of the cached load, to show what bounds it on a machine.

// Opening a file through the platform (its path mapped to the machine's folders) with the facts
// the cache check takes: size and last-write time. The cached load opens two files.
void BM_OpenFileWithFacts(benchmark::State& state) {
    BenchPrinters& p = Printers();
    if (!p.Ready()) {
        state.SkipWithError("no printer");
        return;
    }
    for (auto _ : state) {
        HANDLE file =
            CreateFileW(p.DataPath(0), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        FILETIME written{};
        LARGE_INTEGER size{};
        benchmark::DoNotOptimize(GetFileTime(file, nullptr, nullptr, &written) && GetFileSizeEx(file, &size));
        CloseHandle(file);
    }
}
BENCHMARK(BM_OpenFileWithFacts)->Unit(benchmark::kMicrosecond);

// A whole file read through an open handle into memory of the process, as the cache file is.
void ReadWhole(benchmark::State& state, LPCWSTR path, bool hash) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER size{};
    if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size)) {
        state.SkipWithError("no file");
        return;
    }
    // The data file is hashed in pieces as the cache check reads it; the cache file is read whole.
    const std::size_t piece = hash ? 64 * 1024 : static_cast<std::size_t>(size.QuadPart);
    std::string buffer(piece, '\0');
    for (auto _ : state) {
        SetFilePointer(file, 0, nullptr, FILE_BEGIN);
        std::uint64_t sum = 0;
        for (std::int64_t left = size.QuadPart; left > 0;) {
            DWORD part = static_cast<DWORD>(left < static_cast<std::int64_t>(piece) ? left : piece);
            DWORD got = 0;
            if (!ReadFile(file, buffer.data(), part, &got, nullptr) || got == 0) {
                state.SkipWithError("short read");
                break;
            }
            sum += hash ? HashDataBytes(buffer.data(), got) : got;
            left -= got;
        }
        benchmark::DoNotOptimize(sum);
    }
    CloseHandle(file);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size.QuadPart);
}

void BM_ReadCacheFile(benchmark::State& state) {
    auto i = static_cast<std::size_t>(state.range(0));
    if (!MakeCacheFile(state, i)) {
        return;
    }
    WCHAR cachePath[kCachePathChars];
    CacheFilePath(Printers().DataPath(i), cachePath);
    ReadWhole(state, cachePath, false);
    state.SetLabel(kBenchModels[i].label);
}
BENCHMARK(BM_ReadCacheFile)->Apply(gryn::bench::ModelArgs)->Unit(benchmark::kMicrosecond);

void BM_ReadAndHashDataFile(benchmark::State& state) {
    auto i = static_cast<std::size_t>(state.range(0));
    if (!Printers().Ready()) {
        state.SkipWithError("no printer");
        return;
    }
    ReadWhole(state, Printers().DataPath(i), true);
    state.SetLabel(kBenchModels[i].label);
}
BENCHMARK(BM_ReadAndHashDataFile)->Apply(gryn::bench::ModelArgs)->Unit(benchmark::kMicrosecond);

// The checksum of a block in memory (XXH3 over it, checked before any of its words is read).
void BM_ImageChecksum(benchmark::State& state) {
    auto i = static_cast<std::size_t>(state.range(0));
    ModelDescription* block = CacheFileBlock(state, i);
    if (!block) {
        return;
    }
    std::uint32_t size = block->header.totalSize;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ImageChecksum(block, size));
    }
    FreeGlobal(block);
    state.SetLabel(kBenchModels[i].label);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_ImageChecksum)->Apply(gryn::bench::ModelArgs)->Unit(benchmark::kMicrosecond);

// Parsing and compiling from the data file: reading it, the parse, the block built and
// relocated (no cache written).
void BM_ParseAndCompileFromFile(benchmark::State& state) {
    auto i = static_cast<std::size_t>(state.range(0));
    BenchPrinters& p = Printers();
    if (!p.Ready()) {
        state.SkipWithError("no printer");
        return;
    }
    const bool timed = gryn::bench::TimeOnFreshHeaps(state, [&p, i] {
        ModelDescription* model = BuildModelFromFile(p.Context(i), p.DataPath(i), 0);
        FreeGlobal(model);
        return model != nullptr;
    });
    if (timed) {
        gryn::bench::ReportModelBytes(state, i);
    }
}
BENCHMARK(BM_ParseAndCompileFromFile)
    ->Apply(gryn::bench::ModelArgs)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

// Every model parsed and compiled from its data file in turn, round after round: the fastest
// round's time per byte of each size.
void BM_ParseAndCompileEverySizeInTurn(benchmark::State& state) {
    BenchPrinters& p = Printers();
    if (!p.Ready()) {
        state.SkipWithError("no printer");
        return;
    }
    gryn::bench::RunInterleaved(
        state,
        [&p](std::size_t i) {
            ModelDescription* model = BuildModelFromFile(p.Context(i), p.DataPath(i), 0);
            FreeGlobal(model);
            return model != nullptr;
        },
        [](std::size_t i) { return BenchModelText(i).size(); });
}
BENCHMARK(BM_ParseAndCompileEverySizeInTurn)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

// The cached load of every model in turn, round after round: the fastest round's time per byte
// that it reads (cache and data file) of each size.
void BM_CachedLoadEverySizeInTurn(benchmark::State& state) {
    for (std::size_t i = 0; i < kBenchModels.size(); ++i) {
        if (!MakeCacheFile(state, i)) {
            return;
        }
    }
    gryn::bench::RunInterleaved(
        state,
        [](std::size_t i) {
            ModelDescription* model = CachedLoad(i);
            FreeGlobal(model);
            return model != nullptr;
        },
        CachedLoadBytes);
}
BENCHMARK(BM_CachedLoadEverySizeInTurn)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

// The bundled model compiled with its cache file written (a new file, flushed and renamed over
// the old one).
void BM_FullCompileWritingTheCache(benchmark::State& state) {
    BenchPrinters& p = Printers();
    if (!p.Ready()) {
        state.SkipWithError("no printer");
        return;
    }
    gryn::bench::TimeOnFreshHeaps(state, [&p] {
        ModelDescription* model = BuildModelFromFile(p.Context(0), p.DataPath(0), 1);
        FreeGlobal(model);
        return model != nullptr;
    });
}
BENCHMARK(BM_FullCompileWritingTheCache)->UseManualTime()->Iterations(40)->Unit(benchmark::kMicrosecond);

} // namespace
