// The driver API on a printer of the bundled model: a handle enabled and disabled, and one status
// read and set through the status engine (a record of the bench's own that reads and writes one
// setting, so that the engine's own work is what is weighed).
#include "api_globals.h"
#include "api_handles.h"
#include "api_tables.h"
#include "demo_machine.h"
#include "status_engine.h"

#include "settings/core/public/fields.h"
#include "settings/engine/engine_start.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using namespace gryn::api;

constexpr PacketVersionRow kRows[] = {{0, 0}, {8, 1}};
std::int32_t SetCopies(const StatusCall& call) {
    SetItemValue(call.context, FieldId::dmCopies, PacketWord(*call.entry, call.packet, 4));
    return 1;
}
std::int32_t GetCopies(const StatusCall& call) {
    if (call.packet) {
        const auto copies = static_cast<std::uint32_t>(GetItemValue(call.context, FieldId::dmCopies));
        std::memcpy(call.packet + 4, &copies, sizeof copies);
    }
    return 8;
}
const DrvStatusEntry kBenchRows[] = {
    {2, 1, 1, 0, SetCopies, nullptr, GetCopies, {FieldNumber(FieldId::dmCopies)}, kRows},
};

// The demo machine with the engine started and the bench's record registered, once per process.
struct ApiBench {
    gryn::demo::DemoMachine machine{gryn::demo::DemoPrinter{.name = u"Bench Printer"}};
    ApiBench() {
        EngineProcessAttach();
        ResetStatusRows();
        ResetCapabilityRows();
        RegisterStatusRows(kBenchRows);
    }
};

ApiBench& Bench() {
    static ApiBench bench;
    return bench;
}

// False (the benchmark skipped with the reason) when the demo machine could not be made.
bool MachineReady(benchmark::State& state) {
    const std::string& error = Bench().machine.Error();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

void BM_EnableDisable(benchmark::State& state) {
    if (!MachineReady(state)) {
        return;
    }
    for (auto _ : state) {
        const DrvHandle handle = EnableHandle("Bench Printer");
        if (!handle) {
            state.SkipWithError("enable failed");
            break;
        }
        DisableHandle(handle);
    }
}
BENCHMARK(BM_EnableDisable)->Unit(benchmark::kMicrosecond);

void BM_GetStatus(benchmark::State& state) {
    if (!MachineReady(state)) {
        return;
    }
    const DrvHandle handle = EnableHandle("Bench Printer");
    if (!handle) {
        state.SkipWithError("enable failed");
        return;
    }
    std::array<BYTE, 16> packet{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetStatus(handle, 2, packet.data(), 0));
    }
    DisableHandle(handle);
}
BENCHMARK(BM_GetStatus)->Unit(benchmark::kMicrosecond);

void BM_SetStatus(benchmark::State& state) {
    if (!MachineReady(state)) {
        return;
    }
    const DrvHandle handle = EnableHandle("Bench Printer");
    if (!handle) {
        state.SkipWithError("enable failed");
        return;
    }
    std::array<BYTE, 16> packet{};
    packet[0] = 1;
    std::uint32_t copies = 1;
    for (auto _ : state) {
        copies = copies % 9 + 1;
        std::memcpy(packet.data() + 4, &copies, sizeof copies);
        benchmark::DoNotOptimize(SetStatus(handle, 2, packet.data(), nullptr, 0));
    }
    DisableHandle(handle);
}
BENCHMARK(BM_SetStatus)->Unit(benchmark::kMicrosecond);

} // namespace
