// Parsing and compiling model descriptions: the bundled model and a generated large one.
#include "settings/model/desc_reader.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string BundledModel() {
    std::ifstream in(std::string(GRYN_MODELS_DIR) + "/PRNDV171.GRD", std::ios::binary);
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

} // namespace
