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

#include <sys/wait.h>
#include <unistd.h>

namespace gryn::bench {

struct BenchModelInfo {
    const char* label;
    std::size_t bytes; // size asked of the generator; 0 for the bundled model
};
inline constexpr std::array<BenchModelInfo, 5> kBenchModels = {
    {{"bundled", 0}, {"gen60K", 60000}, {"gen170K", 170000}, {"gen420K", 420000}, {"gen1M", 1000000}}};

// Runs `one` (answering whether it worked) in a child process forked for it and answers the
// seconds it took there, or a negative number when it failed. A process loads a model once: in the
// child, the load's allocations take fresh pages from the system and pay the page faults that a
// new process pays, where a loop in one process would run on the heap the last round left warm.
// The parent gives its free memory back to the system first, so the child finds none of it.
template <class One> double SecondsOnFreshHeap(One one) {
    malloc_trim(0);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const auto start = std::chrono::steady_clock::now();
        const bool worked = one();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double seconds = worked ? took.count() : -1;
        const bool sent =
            write(pipeEnds[1], &seconds, sizeof seconds) == static_cast<ssize_t>(sizeof seconds);
        _exit(sent ? 0 : 1);
    }
    close(pipeEnds[1]);
    double seconds = -1;
    if (child < 0 || read(pipeEnds[0], &seconds, sizeof seconds) != static_cast<ssize_t>(sizeof seconds)) {
        seconds = -1;
    }
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0 &&
        (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
        seconds = -1;
    }
    return seconds;
}

// Times `one` on a fresh heap (SecondsOnFreshHeap) in each iteration of a manual-time benchmark;
// false (with the error set) when a run fails.
template <class One> bool TimeOnFreshHeaps(benchmark::State& state, One one) {
    for (auto _ : state) {
        const double seconds = SecondsOnFreshHeap(one);
        if (seconds < 0) {
            state.SkipWithError("a run failed");
            return false;
        }
        state.SetIterationTime(seconds);
    }
    return true;
}

inline const std::string& BenchModelText(std::size_t index) {
    static std::array<std::string, kBenchModels.size()> texts;
    static std::once_flag made;
    std::call_once(made, [] {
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

// Labels the run and reports bytes per second and nanoseconds per byte of the bytes its work reads
// in each iteration.
inline void ReportBytes(benchmark::State& state, const std::string& label, std::uint64_t bytes) {
    state.SetLabel(label);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
    state.counters["ns_per_byte"] =
        benchmark::Counter(static_cast<double>(bytes) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Names the run after its model and reports bytes per second and nanoseconds per byte of the
// description (for the work that reads the description).
inline void ReportModelBytes(benchmark::State& state, std::size_t index) {
    const std::string& text = BenchModelText(index);
    ReportBytes(state,
                std::string(kBenchModels[index].label) + " " + std::to_string(text.size() / 1024) + " KiB",
                text.size());
}

// Runs `one` on every model in turn, each run on a fresh heap (SecondsOnFreshHeap), as many rounds
// as the benchmark's iterations (the runs' work is the children's: time these benchmarks by the
// real time), and reports for each model the fastest round's nanoseconds per
// byte of bytes(i), the bytes the run reads: the models share every moment of the run, so a
// machine busy with other work slows them alike, and the per-byte times can be compared across the
// sizes.
template <class One, class Bytes> void RunInterleaved(benchmark::State& state, One one, Bytes bytes) {
    std::array<double, kBenchModels.size()> best{};
    best.fill(1e300);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kBenchModels.size(); ++i) {
            const double seconds = SecondsOnFreshHeap([&] { return one(i); });
            if (seconds < 0) {
                state.SkipWithError("a model failed");
                return;
            }
            best[i] = std::min(best[i], 1e9 * seconds / static_cast<double>(bytes(i)));
        }
    }
    for (std::size_t i = 0; i < kBenchModels.size(); ++i) {
        state.counters[std::string(kBenchModels[i].label) + "_ns_per_byte"] = best[i];
    }
}

} // namespace gryn::bench
