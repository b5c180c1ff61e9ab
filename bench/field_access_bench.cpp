// Typed access by field id: GetItemValue, SetItemValue and FindField over a spread of ids.
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

// A context with a dictionary, a work area and a stamped image, as the engine builds one.
struct BenchContext {
    BenchContext() {
        context.dictionary = CreateFieldDictionary();
        context.work = static_cast<UiState*>(std::calloc(1, kUiStateSize));
        context.image = static_cast<SettingsImage*>(std::calloc(1, sizeof(SettingsImage)));
        ImageStampAreaBases(context.image);
        // Every 7th numeric or bit field, from all three areas and both id ranges.
        const StaticFieldDescriptor* table = GetStaticFieldTable();
        for (int i = 0; i < kFieldCount; i += 7) {
            std::uint32_t code = (table[i].typeWord >> 24) & 0x3F;
            if (!IsBytesType(code)) {
                ids.push_back(FieldIdOf(table[i].id));
            }
        }
        while (ids.size() & (ids.size() - 1)) {
            ids.pop_back(); // a power of two, so the index wraps with a mask
        }
    }
    ~BenchContext() {
        std::free(context.image);
        std::free(context.work);
        DestroyFieldDictionary(context.dictionary);
    }
    SettingsContext context{};
    std::vector<FieldId> ids;
};

BenchContext& Context() {
    static BenchContext bench;
    return bench;
}

void BM_GetItemValue(benchmark::State& state) {
    BenchContext& b = Context();
    const std::size_t mask = b.ids.size() - 1;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetItemValue(&b.context, b.ids[i++ & mask]));
    }
    state.SetLabel(std::to_string(b.ids.size()) + " ids");
}
BENCHMARK(BM_GetItemValue);

void BM_SetItemValue(benchmark::State& state) {
    BenchContext& b = Context();
    const std::size_t mask = b.ids.size() - 1;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SetItemValue(&b.context, b.ids[i & mask], i));
        ++i;
    }
    state.SetLabel(std::to_string(b.ids.size()) + " ids");
}
BENCHMARK(BM_SetItemValue);

void BM_FindField(benchmark::State& state) {
    BenchContext& b = Context();
    const std::size_t mask = b.ids.size() - 1;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindField(&b.context, b.ids[i++ & mask]));
    }
}
BENCHMARK(BM_FindField);

} // namespace
