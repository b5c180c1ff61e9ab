// The PJL command-block engine: a base block of 50 lines parsed, applied to a handle's settings,
// checked for its required keys and compared with the block regenerated after the rules ran (what a
// client's base costs); and one request line applied and compared.
#include "demo_machine.h"
#include "pjl/command_block.h"

#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/engine_start.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace gryn::pjl;

struct BenchMachine {
    BenchMachine() : demo(gryn::demo::DemoPrinter{.name = u"Bench Printer"}) {
        printer = demo.Open();
        EngineProcessAttach();
        // Let the freshly written registry hive settle, as context_bench does.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    ~BenchMachine() {
        EngineProcessDetach();
        ClosePrinter(printer);
    }
    gryn::demo::DemoMachine demo;
    HANDLE printer = nullptr;
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

// 50 lines: the required keys, the job and option keys with values their lists carry, a few keys
// the table lacks (passed over) and repeated keys, as a client's base has them.
std::string FiftyLineBase() {
    const char* lines[] = {"APLPAGESIZE = A4",
                           "APLPAGELAYOUT = PORTRAIT",
                           "PAPER = A4",
                           "TRAY = TRAY1",
                           "COLLATE = SORT",
                           "OUTBIN = UPPER",
                           "DUPLEX = ON",
                           "STAPLE = OFF",
                           "PUNCH = OFF",
                           "SCALETYPE = OFF",
                           "BINDING = LEFT",
                           "NUP = OFF",
                           "NUPENCLOSURE = OFF",
                           "MEDIATYPE = PLAIN",
                           "DSTRESOLUTIONH = 600",
                           "DSTRESOLUTIONW = 600",
                           "SRCRESOLUTIONH = 600",
                           "SRCRESOLUTIONW = 600",
                           "COLORSELECT = MONO",
                           "SIMPLEXBINDING = LEFT",
                           "FORCEFEED = ALL",
                           "PUNCHHOLE = JP2",
                           "BOOKLET = OFF",
                           "COPIES = 2",
                           "MARGINODD = 0",
                           "MARGINEVEN = 0",
                           "PAPERSCALEH = 100",
                           "PAPERSCALEW = 100",
                           "JOBNAME = BENCH",
                           "RESOLUTION = 600",
                           "ECONOMODE = OFF",
                           "HOLD = OFF",
                           "USERNAME = GRYN",
                           "TIMEOUT = 30",
                           "RENDERMODE = COLOR",
                           "APLPAGESIZE = A4",
                           "APLPAGELAYOUT = PORTRAIT",
                           "PAPER = A4",
                           "TRAY = TRAY1",
                           "COLLATE = SORT",
                           "OUTBIN = UPPER",
                           "DUPLEX = ON",
                           "STAPLE = OFF",
                           "PUNCH = OFF",
                           "SCALETYPE = OFF",
                           "BINDING = LEFT",
                           "NUP = OFF",
                           "MEDIATYPE = PLAIN",
                           "COLORSELECT = MONO",
                           "SIMPLEXBINDING = LEFT"};
    static_assert(std::size(lines) == 50);
    std::string block;
    for (const char* line : lines) {
        block += std::string("@PJL SET ") + line + " \r\n";
    }
    return block;
}

void Clear(gryn::duz::DuzHandle& h) {
    h.slotSet.fill(0);
    h.slotValue.fill(0);
    h.baseText.clear();
    h.baseLength = 0;
    h.changeText.clear();
    h.changeLength = 0;
}

int SetBase(gryn::duz::DuzHandle& h, const std::string& block) {
    char key[kPjlTokenBuffer];
    char value[kPjlTokenBuffer];
    const char* p = block.c_str();
    for (int used = PjlParseSetLine(p, key, value); used > 0; used = PjlParseSetLine(p, key, value)) {
        if (const PjlVariable* row = FindCommandByName(&h, key, kAccessBase)) {
            CmdApplySetLine(&h, row, key, value, false);
        }
        p += used;
    }
    if (CmdCheckRequiredKeys(&h) != 0) {
        return -2;
    }
    h.baseText = block;
    h.baseLength = static_cast<std::int32_t>(block.size() + 1);
    return CmdBuildChangeBlock(&h, nullptr);
}

void BM_FiftyLineBaseCheckedAndApplied(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    gryn::duz::DuzHandle h;
    h.printer = printer;
    h.context = CreateContextEx(printer, printer, nullptr, CreateFlags::kModeWithoutStoredSettings,
                                ContextKind::kDuz, 0, nullptr);
    if (!h.context) {
        state.SkipWithError("no context");
        return;
    }
    const std::string base = FiftyLineBase();
    for (auto _ : state) {
        Clear(h);
        benchmark::DoNotOptimize(SetBase(h, base));
    }
    DestroyContextEx(h.context, ReleaseType::kDestroy);
}
BENCHMARK(BM_FiftyLineBaseCheckedAndApplied)->Unit(benchmark::kMicrosecond);

void BM_OneRequestOnAFiftyLineBase(benchmark::State& state) {
    HANDLE printer = Machine().printer;
    gryn::duz::DuzHandle h;
    h.printer = printer;
    h.context = CreateContextEx(printer, printer, nullptr, CreateFlags::kModeWithoutStoredSettings,
                                ContextKind::kDuz, 0, nullptr);
    if (!h.context) {
        state.SkipWithError("no context");
        return;
    }
    const std::string base = FiftyLineBase();
    const std::string requests[] = {"@PJL SET NUP = 2IN1P1 \r\n", "@PJL SET NUP = OFF \r\n"};
    SetBase(h, base);
    char key[kPjlTokenBuffer];
    char value[kPjlTokenBuffer];
    std::size_t n = 0;
    for (auto _ : state) {
        const std::string& request = requests[n++ % 2];
        PjlParseSetLine(request.c_str(), key, value);
        const PjlVariable* row = FindCommandByName(&h, key, kPjlJobKey);
        if (row && CmdKeyIsActive(&h, row)) {
            CmdApplySetLine(&h, row, key, value, true);
        }
        benchmark::DoNotOptimize(CmdBuildChangeBlock(&h, request.c_str()));
    }
    DestroyContextEx(h.context, ReleaseType::kDestroy);
}
BENCHMARK(BM_OneRequestOnAFiftyLineBase)->Unit(benchmark::kMicrosecond);

} // namespace
