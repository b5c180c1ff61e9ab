// The PJL command-block engine: a base block of 50 lines parsed, applied to a handle's settings,
// checked for its required keys and compared with the block regenerated after the rules ran (what a
// client's base costs); and one request line applied and compared. Beside them, when the build
// found it, the common Unix print system's PPD library marks 50 options of a PPD description and
// checks its constraints, the same work in that system.
#include "bench_machine.h"
#include "pjl/command_block.h"

#include "settings/core/context_api.h"

#include <benchmark/benchmark.h>

#include <string>

#ifdef GRYN_BENCH_PEER_PPD
#include "peer_ppd.h"

#include <utility>
#include <vector>
#endif

namespace {

using namespace gryn::pjl;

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

// A handle on the bench printer with a context of the Duz kind, as DuzGetExclusive makes it.
bool OpenHandle(gryn::duz::DuzHandle& h, benchmark::State& state) {
    HANDLE printer = gryn::bench::SettledDemoMachine::Printer();
    h.printer = printer;
    h.context = CreateContextEx(printer, printer, nullptr, CreateFlags::kModeWithoutStoredSettings,
                                ContextKind::kDuz, 0, nullptr);
    if (!h.context) {
        state.SkipWithError("no context");
    }
    return h.context != nullptr;
}

void BM_FiftyLineBaseCheckedAndApplied(benchmark::State& state) {
    gryn::duz::DuzHandle h;
    if (!OpenHandle(h, state)) {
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
    gryn::duz::DuzHandle h;
    if (!OpenHandle(h, state)) {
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

#ifdef GRYN_BENCH_PEER_PPD

// One choice for each of the description's 50 options, as a client's 50 settings: a finisher
// installed for the staple and punch, the folding unit for the fold, and no pair its constraints
// forbid.
std::vector<std::pair<std::string, std::string>> FiftyChoices() {
    return {{"PageSize", "A4"},         {"InputSlot", "Tray2"},      {"Duplex", "DuplexNoTumble"},
            {"MediaType", "Plain"},     {"OutputBin", "Finisher"},   {"Collate", "True"},
            {"StapleLocation", "None"}, {"PunchHoles", "Two"},       {"Finisher", "Installed"},
            {"Booklet", "None"},        {"Binding", "Left"},         {"NUp", "1"},
            {"NUpBorder", "None"},      {"ColorModel", "Gray"},      {"Resolution", "600dpi"},
            {"TonerSave", "False"},     {"Orientation", "Portrait"}, {"Scaling", "None"},
            {"ForceFeed", "All"},       {"MarginOdd", "0"},          {"MarginEven", "0"},
            {"CoverFront", "None"},     {"CoverBack", "None"},       {"CoverTray", "Tray1"},
            {"Separator", "None"},      {"OffsetOutput", "True"},    {"Smoothing", "True"},
            {"Halftone", "Text"},       {"Brightness", "Normal"},    {"Contrast", "Normal"},
            {"GrayBalance", "Neutral"}, {"BlackText", "True"},       {"TrueTypeMode", "Download"},
            {"Emulation", "Auto"},      {"JobHold", "Off"},          {"JobTimeout", "30"},
            {"Watermark", "None"},      {"WatermarkPages", "All"},   {"Overlay", "None"},
            {"HeaderFooter", "None"},   {"PosterMode", "None"},      {"Creep", "None"},
            {"FoldType", "Half"},       {"FolderUnit", "Installed"}, {"RotateBy180", "False"},
            {"BlankPages", "True"},     {"ManualOrient", "Short"},   {"DryTimer", "Off"},
            {"ReverseOrder", "False"},  {"PrintQuality", "Normal"}};
}

void BM_PeerPpdFiftyOptionsMarkedAndChecked(benchmark::State& state) {
    gryn::bench::PeerPpd ppd(GRYN_BENCH_PEER_PPD);
    if (!ppd.ok()) {
        state.SkipWithError("the PPD library cannot read the description");
        return;
    }
    const auto choices = FiftyChoices();
    // The constraints must be there to be checked: a staple without the finisher breaks one.
    auto broken = choices;
    broken.emplace_back("Finisher", "NotInstalled");
    broken.emplace_back("StapleLocation", "TopLeft");
    if (choices.size() != 50 || ppd.MarkAndCheck(choices) != 0 || ppd.MarkAndCheck(broken) == 0) {
        state.SkipWithError("the description's options or constraints are not as written");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ppd.MarkAndCheck(choices));
    }
    state.counters["options"] = ppd.OptionCount();
}
BENCHMARK(BM_PeerPpdFiftyOptionsMarkedAndChecked)->Unit(benchmark::kMicrosecond);

#endif

} // namespace
