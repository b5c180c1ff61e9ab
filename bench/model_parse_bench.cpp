// Reading model descriptions: the bundled model and generated ones of about 60 KB to 1 MB parsed
// from memory (the time per byte should stay flat across the sizes), and chains of Judges each
// naming the one before. Each parse runs on a fresh heap, as a process's one parse of a model does.
#include "bench_models.h"

#include "settings/model/desc_reader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using gryn::bench::BenchModelText;

// Parses and frees the text once; false when it does not parse.
bool ParseOnce(const std::string& text) {
    DescParseContext* parse = DescParseBuffer(text.data(), text.size());
    DescFreeParse(parse);
    return parse != nullptr;
}

void Parse(benchmark::State& state, const std::string& text) {
    gryn::bench::TimeOnFreshHeaps(state, [&text] { return ParseOnce(text); });
}

// The statements read, routed and freed; no block built.
void BM_Parse(benchmark::State& state) {
    auto index = static_cast<std::size_t>(state.range(0));
    Parse(state, BenchModelText(index));
    gryn::bench::ReportModelBytes(state, index);
}
BENCHMARK(BM_Parse)
    ->Apply(gryn::bench::ModelArgs)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

// Every model parsed in turn, round after round: the fastest round's time per byte of each size
// (flat when the parse is linear).
void BM_ParseEverySizeInTurn(benchmark::State& state) {
    gryn::bench::RunInterleaved(
        state, [](std::size_t i) { return ParseOnce(BenchModelText(i)); },
        [](std::size_t i) { return BenchModelText(i).size(); });
}
BENCHMARK(BM_ParseEverySizeInTurn)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

// A chain of state.range(0) Judges, each naming the one before: the time grows linearly with
// the chain's length (the complexity reported should be O(N)).
void BM_ParseJudgeChain(benchmark::State& state) {
    std::string text = "*Judge 1=J1: VPD_vdmBiDirect == 1\n";
    for (std::int64_t k = 2; k <= state.range(0); ++k) {
        text +=
            "*Judge " + std::to_string(k) + "=J" + std::to_string(k) + ": J" + std::to_string(k - 1) + "\n";
    }
    Parse(state, text);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseJudgeChain)
    ->RangeMultiplier(2)
    ->Range(2500, 20000)
    ->UseManualTime()
    ->Iterations(20)
    ->Complexity();

} // namespace
