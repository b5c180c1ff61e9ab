// The allowed values of every item of the bundled model: the values and their names, through
// the two calls a caller makes (the count, then the list), and the trial of one value.
#include "bench_machine.h"

#include "platform/machine.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/pjl_tables.h"
#include "settings/model/allowed_values.h"
#include "settings/model/model_image.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The keys asked about: the field of every item of the model and every variable's key.
std::vector<std::uint16_t> ItemKeys(SettingsContext* context) {
    std::vector<std::uint16_t> keys;
    for (const UiEntry* e = context->model->header.entries; e; e = e->next) {
        if (e->itemId != 0) {
            keys.push_back(e->itemId);
        }
    }
    const PjlVariableTable* table = GetPjlVariables(context);
    for (std::int32_t i = 0; i < table->count; ++i) {
        keys.push_back(static_cast<std::uint16_t>(table->rows[i].id));
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Lists the values and the names of every key; answers the values listed.
std::uint32_t ListEveryItem(SettingsContext* context, const std::vector<std::uint16_t>& keys) {
    std::uint32_t listed = 0;
    std::uint32_t values[64];
    char names[1024];
    for (std::uint16_t key : keys) {
        std::uint32_t count = 0;
        ItemListValues(context, key, 0, nullptr, &count);
        if (count != 0 && ItemListValues(context, key, 64, values, &count) == 0) {
            listed += count;
        }
        std::uint32_t size = 0;
        ItemListOptionNames(context, key, 0, nullptr, &size);
        if (size != 0) {
            ItemListOptionNames(context, key, sizeof names, names, &size);
        }
    }
    return listed;
}

SettingsContext* NewContext() {
    HANDLE printer = gryn::bench::SettledDemoMachine::Printer();
    return CreateContextEx(printer, printer, nullptr, CreateFlags::kModeWithoutStoredSettings,
                           ContextKind::kDuz, 0, nullptr);
}

// Every item, on the model's defaults and with every installed option the value lists test
// (manual tray, duplex unit, finisher, hard disk).
void BM_AllowedValuesOfEveryItem(benchmark::State& state) {
    SettingsContext* context = NewContext();
    if (!context || !context->model) {
        state.SkipWithError("no context");
        DestroyContextEx(context, ReleaseType::kDestroy);
        return;
    }
    if (state.range(0) == 1) {
        for (FieldId option : {FieldId::vdmSourceOptionTypeDuplex, FieldId::vdmSourceOptionTypeManual,
                               FieldId::vdmOutputOptionTypeFin2000, FieldId::vdmOutputOptionTypeHDD}) {
            SetItemValue(context, option, 1);
        }
    }
    const std::vector<std::uint16_t> keys = ItemKeys(context);
    std::uint32_t listed = 0;
    for (auto _ : state) {
        listed = ListEveryItem(context, keys);
        benchmark::DoNotOptimize(listed);
    }
    state.counters["keys"] = static_cast<double>(keys.size());
    state.counters["values"] = listed;
    DestroyContextEx(context, ReleaseType::kDestroy);
}
BENCHMARK(BM_AllowedValuesOfEveryItem)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One value tried: set with its companion, recomputed, and the settings put back.
const PjlValue kTrialValue = {0, 1, "ON", nullptr, nullptr, nullptr, nullptr};
const PjlValueList kTrialList = {1, &kTrialValue};
const PjlVariable kTrialDuplex = {58,
                                  0,
                                  kPjlHasValueList | kPjlTrialValues,
                                  kPjlJobKey,
                                  kPjlEnumeration,
                                  "DUPLEX",
                                  nullptr,
                                  {&kTrialList},
                                  nullptr};

void BM_TrialOfOneValue(benchmark::State& state) {
    SettingsContext* context = NewContext();
    if (!context || !context->model) {
        state.SkipWithError("no context");
        DestroyContextEx(context, ReleaseType::kDestroy);
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(IsPjlValueAllowed(context, &kTrialDuplex, &kTrialValue));
    }
    DestroyContextEx(context, ReleaseType::kDestroy);
}
BENCHMARK(BM_TrialOfOneValue)->Unit(benchmark::kMicrosecond);

} // namespace
