// Parsing and compiling model descriptions: the bundled model, a generated large one and chains
// of Judges each naming the one before.
#include "demo_machine.h"

#include "settings/model/desc_reader.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string BundledModel() {
    std::ifstream in(gryn::demo::FindDataFolder() / gryn::demo::kModelFile, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// About 1 MB of statements: the bundled model's statements repeated, as a large family
// description would repeat items, papers and rules.
std::string LargeModel() {
    std::string one = BundledModel();
    std::string out;
    while (out.size() < (1u << 20)) {
        out += one;
    }
    return out;
}

void Parse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        DescParseContext* parse = DescParseBuffer(text.data(), text.size());
        if (!parse) {
            state.SkipWithError("the model did not parse");
            return;
        }
        DescFreeParse(parse);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void BM_ParseBundledModel(benchmark::State& state) {
    static const std::string text = BundledModel();
    Parse(state, text);
}
BENCHMARK(BM_ParseBundledModel);

void BM_ParseLargeModel(benchmark::State& state) {
    static const std::string text = LargeModel();
    Parse(state, text);
}
BENCHMARK(BM_ParseLargeModel);

// A chain of state.range(0) Judges, each naming the one before: the time grows linearly with
// the chain's length (the complexity reported should be O(N)).
void BM_ParseJudgeChain(benchmark::State& state) {
    std::string text = "*Judge 1=J1: VPD_vdmBiDirect == 1\n";
    for (std::int64_t k = 2; k <= state.range(0); ++k) {
        text +=
            "*Judge " + std::to_string(k) + "=J" + std::to_string(k) + ": J" + std::to_string(k - 1) + "\n";
    }
    Parse(state, text);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseJudgeChain)->RangeMultiplier(2)->Range(2500, 20000)->Complexity();

} // namespace
