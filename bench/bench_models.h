// The models of the reader's and the model cache's benchmarks: the bundled model and generated
// descriptions of about 60 KB, 170 KB, 420 KB and 1 MB, made once per process when first asked
// for. A benchmark over them takes the model's index as its argument (ModelArgs).
#pragma once

#include "demo_machine.h"
#include "model_generator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <malloc.h>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace gryn::bench {

struct BenchModelInfo {
    const char* label;
    std::size_t bytes; // size asked of the generator; 0 for the bundled model
};
inline constexpr std::array<BenchModelInfo, 5> kBenchModels = {
    {{"bundled", 0}, {"gen60K", 60000}, {"gen170K", 170000}, {"gen420K", 420000}, {"gen1M", 1000000}}};

// Keeps freed memory in the process. In a benchmark loop the allocator would otherwise give the
// heap back to the system after each large parse and fault it in again for the next (on a
// virtual machine a page fault can cost tens of microseconds), which measures the allocator's
// trimming rather than the reader; a process that loads a model parses it once.
inline void KeepFreedMemory() {
    static std::once_flag kept;
    std::call_once(kept, [] {
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
    });
}

inline const std::string& BenchModelText(std::size_t index) {
    static std::array<std::string, kBenchModels.size()> texts;
    static std::once_flag made;
    std::call_once(made, [] {
        KeepFreedMemory();
        std::ifstream in(gryn::demo::FindDataFolder() / gryn::demo::kModelFile, std::ios::binary);
        std::ostringstream bundled;
        bundled << in.rdbuf();
        texts[0] = bundled.str();
        for (std::size_t i = 1; i < kBenchModels.size(); ++i) {
            texts[i] = gryn::modelgen::GenerateModelDescription(kBenchModels[i].bytes);
        }
    });
    return texts[index];
}

// One run per model. With --benchmark_repetitions the fastest repetition is reported too
// ("_min"): on a shared machine it is the figure least disturbed by other work.
inline void ModelArgs(benchmark::internal::Benchmark* b) {
    for (std::size_t i = 0; i < kBenchModels.size(); ++i) {
        b->Arg(static_cast<std::int64_t>(i));
    }
    b->ComputeStatistics("min",
                         [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

// Names the run after its model and reports bytes per second and nanoseconds per byte of the
// description.
inline void ReportModelBytes(benchmark::State& state, std::size_t index) {
    const std::string& text = BenchModelText(index);
    state.SetLabel(std::string(kBenchModels[index].label) + " " + std::to_string(text.size() / 1024) +
                   " KiB");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.counters["ns_per_byte"] =
        benchmark::Counter(static_cast<double>(text.size()) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Runs `one` on every model in turn, as many rounds as the benchmark's iterations, and reports
// for each model the fastest round's nanoseconds per byte of its description: the models share
// every moment of the run, so a machine busy with other work slows them alike, and the per-byte
// times can be compared across the sizes.
template <class One> void RunInterleaved(benchmark::State& state, One one) {
    std::array<double, kBenchModels.size()> best{};
    best.fill(1e300);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kBenchModels.size(); ++i) {
            auto start = std::chrono::steady_clock::now();
            if (!one(i)) {
                state.SkipWithError("a model failed");
                return;
            }
            std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
            best[i] = std::min(best[i], took.count() / static_cast<double>(BenchModelText(i).size()));
        }
    }
    for (std::size_t i = 0; i < kBenchModels.size(); ++i) {
        state.counters[std::string(kBenchModels[i].label) + "_ns_per_byte"] = best[i];
    }
}

} // namespace gryn::bench
