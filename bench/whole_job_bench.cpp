// The whole print job as a user runs it: `grynhost print` of a 20-page script (580 text lines,
// 2,400 paths, 60 images) spawned as a process for each run, from its start (loading the libraries,
// reading the script and the images) to its exit (the job written into the printer's job file and
// the spool library's call log beside it). Against it, cairo draws the same pages into a PDF file,
// given the script already read, its images decoded and its faces opened.
//
// The machine is made once with `grynhost install` in a temporary folder, removed at the end
// (unless GRYN_KEEP_MACHINE is set); the script and its images are written there once.
// BM_WholeJobPrint and BM_WholeJobCairoPdf time each side alone (pages/s). BM_WholeJobAgainstCairo
// runs both in each iteration, so that both meet the same load of the machine, and gives cairo's
// time over the print's ("cairo_over_print"; the target is at least 3). With GRYN_BENCH_BASELINE_HOST
// naming another build's grynhost (its lib folder beside its bin folder, as a build leaves it), that
// host prints the same script on a machine of its own in the same iterations ("baseline_ms",
// "baseline_over_print", "cairo_over_baseline", and its CPU time and page faults
// "baseline_cpu_ms", "baseline_faults", "cairo_over_baseline_cpu"), so that two builds are weighed
// in one run.
// Beside the wall times it counts CPU time (user and system) and page faults: the print's from the
// child's resource use at its end, cairo's from this thread's use around its drawing
// ("print_cpu_ms", "cairo_cpu_ms", "cairo_over_print_cpu", "print_faults", "cairo_faults"), which a
// machine loaded by other work changes much less than the wall times.
#include "script_pages.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kPages = 20;
constexpr int kTextLinesPerPage = 29; // 580 in all
constexpr int kPathsPerPage = 120;    // 2,400 in all
constexpr int kImagesPerPage = 3;     // 60 in all
// The demo printer's default page: the printable area of A4 at 600 dpi.
constexpr double kWidth = 4761;
constexpr double kHeight = 6816;
constexpr double kDpi = 600;
constexpr const char* kPrinter = "GRYN Demo";

// ---- The script ----

constexpr int kDepths[] = {1, 4, 8, 24};

// The script text: on each page a heading, body lines in "DejaVu Sans" and lines in "VL Gothic";
// a table of filled cells, filled rounded shapes of curves, stroked waves in geometric pens and
// dashed cosmetic polylines, shapes filled and stroked; three images of different depths.
std::string MakeScript() {
    std::ostringstream s;
    const double pt = kDpi / 72.0;
    const double margin = kDpi * 0.5;
    const double w = kWidth - 2 * margin;
    auto px = [](double v) { return std::to_string(std::lround(v)); };
    auto point = [&](double x, double y) { return px(x) + ' ' + px(y); };
    s << "document Whole job benchmark\n";
    for (int page = 0; page < kPages; ++page) {
        s << "page\n";
        // Text: a heading, 22 Latin lines, 6 Japanese lines (29 in all).
        double y = margin + 18 * pt;
        s << "text \"DejaVu Sans\" " << px(18 * pt) << ' ' << point(margin, y) << " colour 1F3A80 : Page "
          << page + 1 << " of the whole job benchmark\n";
        y += 22 * pt;
        for (int line = 0; line < 22; ++line) {
            s << "text \"DejaVu Sans\" " << px(9 * pt) << ' ' << point(margin, y) << " : "
              << bench::kLatinLines[(page + line) % 4] << "\n";
            y += 11 * pt;
        }
        for (int line = 0; line < kTextLinesPerPage - 23; ++line) {
            s << "text \"VL Gothic\" " << px(11 * pt) << ' ' << point(margin, y)
              << (line % 2 ? " colour 803010" : "") << " : " << bench::kJapaneseLines[(page + line) % 2]
              << "\n";
            y += 14 * pt;
        }
        // Paths: 48 table cells, 24 rounded shapes, 24 waves, 12 dashed polylines, 12 shapes
        // filled and stroked (120 in all).
        const double top = y + 8 * pt;
        const double cellW = w / 8;
        const double cellH = 14 * pt;
        for (int cell = 0; cell < 48; ++cell) {
            const double x0 = margin + (cell % 8) * cellW;
            const double y0 = top + (cell / 8) * cellH;
            s << "brush solid " << ((cell + cell / 8) % 2 ? "E8EEF8" : "FFF4E0") << "\nmove " << point(x0, y0)
              << "\nline " << point(x0 + cellW, y0) << "\nline " << point(x0 + cellW, y0 + cellH) << "\nline "
              << point(x0, y0 + cellH) << "\nclose\nfill\n";
        }
        auto blob = [&](double cx, double cy, double r) {
            const double k = r * 0.5523;
            s << "move " << point(cx + r, cy) << "\n";
            s << "curve " << point(cx + r, cy + k) << ' ' << point(cx + k, cy + r) << ' ' << point(cx, cy + r)
              << "\ncurve " << point(cx - k, cy + r) << ' ' << point(cx - r, cy + k) << ' '
              << point(cx - r, cy) << "\ncurve " << point(cx - r, cy - k) << ' ' << point(cx - k, cy - r)
              << ' ' << point(cx, cy - r) << "\ncurve " << point(cx + k, cy - r) << ' '
              << point(cx + r, cy - k) << ' ' << point(cx + r, cy) << "\nclose\n";
        };
        const double shapes = top + 6 * cellH + 10 * pt;
        for (int i = 0; i < 24; ++i) {
            s << "brush solid " << (i % 3 == 0 ? "3070C0" : i % 3 == 1 ? "40A040" : "D08020") << "\n";
            blob(margin + (i % 12 + 0.5) * w / 12, shapes + (i / 12 + 0.5) * 30 * pt, 12 * pt);
            s << (i % 2 ? "fill winding\n" : "fill\n");
        }
        const double waves = shapes + 64 * pt;
        for (int i = 0; i < 24; ++i) {
            s << "pen geometric " << px((1 + i % 3) * pt) << (i % 2 ? " round round" : " miter butt")
              << " 10 " << (i % 2 ? "C02020" : "2040A0") << "\n";
            const double x0 = margin + (i % 4) * w / 4;
            const double y0 = waves + (i / 4) * 10 * pt;
            s << "move " << point(x0, y0) << "\n";
            for (int k = 0; k < 3; ++k) {
                const double step = w / 12;
                const double x = x0 + k * step;
                s << "curve " << point(x + step / 3, y0 - 4 * pt) << ' '
                  << point(x + 2 * step / 3, y0 + 4 * pt) << ' ' << point(x + step, y0) << "\n";
            }
            s << "stroke\n";
        }
        const double lines = waves + 64 * pt;
        for (int i = 0; i < 12; ++i) {
            s << "pen cosmetic 202020" << (i % 2 ? " 12 6" : "") << "\n";
            const double y0 = lines + i * 6 * pt;
            s << "move " << point(margin, y0) << "\n";
            for (int k = 1; k <= 8; ++k) {
                s << "line " << point(margin + w * k / 8.0, y0 + (k % 2 ? 3 : 0) * pt) << "\n";
            }
            s << "stroke\n";
        }
        const double framed = lines + 76 * pt;
        for (int i = 0; i < 12; ++i) {
            s << "brush solid " << (i % 2 ? "D0D0D0" : "F0E0A0") << "\npen geometric " << px(2 * pt)
              << " bevel square 10 104010\n";
            blob(margin + (i + 0.5) * w / 12, framed, 14 * pt);
            s << "strokefill\n";
        }
        // Images: three of different depths in a row.
        const double images = framed + 30 * pt;
        for (int i = 0; i < kImagesPerPage; ++i) {
            s << "image image" << kDepths[(page + i) % 4] << ".bmp " << point(margin + i * w / 3, images)
              << "\n";
        }
        s << "endpage\n";
    }
    s << "enddocument\n";
    return s.str();
}

// ---- Processes ----

// Runs the program with the arguments, its output and errors into the file; the exit status, or
// -1 when it cannot be started or does not exit.
int Spawn(const std::vector<std::string>& args, const std::string& output, rusage* usage = nullptr) {
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return -1;
    }
    int status = 0;
    rusage used{};
    if (wait4(pid, &status, 0, &used) != pid || !WIFEXITED(status)) {
        return -1;
    }
    if (usage) {
        *usage = used;
    }
    return WEXITSTATUS(status);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A host program with a machine of its own on which it installed the demo printer.
struct Host {
    std::string program;
    std::string machine;
    std::string output; // the host's output and errors of its last run

    // Installs the machine; empty on success, else what failed.
    std::string Install() {
        if (Spawn({program, "install", "--machine", machine}, output) != 0) {
            return program + " install: " + ReadText(output);
        }
        return {};
    }
    // Prints the script; false when the host fails. usage, when given, receives the child's
    // resource use.
    bool Print(const std::string& script, rusage* usage = nullptr) const {
        return Spawn({program, "print", "--machine", machine, "--printer", kPrinter, script}, output,
                     usage) == 0;
    }
    std::uintmax_t JobBytes() const {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(machine + "/drives/c/GrynJobs/GRYN Demo.prn", ec);
        return ec ? 0 : size;
    }
};

// cairo's PDF goes into a file, as the print's job does.
cairo_status_t WriteToFile(void* closure, const unsigned char* bytes, unsigned int length) {
    return std::fwrite(bytes, 1, length, static_cast<std::FILE*>(closure)) == length
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_WRITE_ERROR;
}

// Everything the runs share, made once: the work folder with the script and its images, the
// machines, and cairo's side.
struct Setup {
    std::string folder;
    std::string script;
    std::string pdf;
    Host host;
    Host baseline; // program empty: none
    std::unique_ptr<bench::CairoScript> cairo;
    std::string error;

    Setup() { error = Make(); }
    ~Setup() {
        std::error_code ec;
        if (!folder.empty() && !std::getenv("GRYN_KEEP_MACHINE")) {
            fs::remove_all(folder, ec);
        }
    }
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;

    std::string Make() {
        char name[] = "/tmp/gryn-whole-job-XXXXXX";
        if (!mkdtemp(name)) {
            return "cannot make a work folder";
        }
        folder = name;
        host = Host{GRYN_BENCH_HOST, folder + "/machine", folder + "/host.out"};
        if (std::string failed = host.Install(); !failed.empty()) {
            return failed;
        }
        if (const char* other = std::getenv("GRYN_BENCH_BASELINE_HOST"); other && *other) {
            baseline = Host{other, folder + "/baseline", folder + "/baseline.out"};
            if (std::string failed = baseline.Install(); !failed.empty()) {
                return failed;
            }
        }
        const struct {
            int bits, width, height;
        } images[] = {{1, 600, 400}, {4, 400, 300}, {8, 480, 320}, {24, 320, 240}};
        for (const auto& image : images) {
            if (!bench::WriteBmp(folder + "/image" + std::to_string(image.bits) + ".bmp", image.width,
                                 image.height, image.bits)) {
                return "cannot write the images";
            }
        }
        const std::string text = MakeScript();
        script = folder + "/job.txt";
        pdf = folder + "/job.pdf";
        std::ofstream(script, std::ios::binary) << text;
        host::Script parsed;
        std::string parseError;
        if (!host::ParseScript(text, &parsed, &parseError)) {
            return "script: " + parseError;
        }
        cairo = std::make_unique<bench::CairoScript>(std::move(parsed), folder);
        if (!cairo->Error().empty()) {
            return cairo->Error();
        }
        // A first print of each host, so that every timed one finds the job files there.
        if (!host.Print(script)) {
            return "grynhost print: " + ReadText(host.output);
        }
        if (!baseline.program.empty() && !baseline.Print(script)) {
            return "baseline grynhost print: " + ReadText(baseline.output);
        }
        return {};
    }

    bool CairoPdf() const {
        std::FILE* file = std::fopen(pdf.c_str(), "wb");
        if (!file) {
            return false;
        }
        const bool drawn = cairo->DrawPdf(kWidth, kHeight, kDpi, WriteToFile, file);
        return std::fclose(file) == 0 && drawn;
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

bool Ready(benchmark::State& state) {
    if (!Shared().error.empty()) {
        state.SkipWithError(Shared().error.c_str());
        return false;
    }
    return true;
}

void BM_WholeJobPrint(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    const Setup& s = Shared();
    for (auto _ : state) {
        if (!s.host.Print(s.script)) {
            state.SkipWithError("grynhost print failed");
            return;
        }
    }
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPages, benchmark::Counter::kIsRate);
    state.counters["job_bytes"] = static_cast<double>(s.host.JobBytes());
}
BENCHMARK(BM_WholeJobPrint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WholeJobCairoPdf(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    const Setup& s = Shared();
    for (auto _ : state) {
        if (!s.CairoPdf()) {
            state.SkipWithError("cairo's PDF failed");
            return;
        }
    }
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPages, benchmark::Counter::kIsRate);
    std::error_code ec;
    state.counters["pdf_bytes"] = static_cast<double>(fs::file_size(s.pdf, ec));
}
BENCHMARK(BM_WholeJobCairoPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

double CpuSeconds(const rusage& usage) {
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Faults(const rusage& usage) {
    return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

// Both sides (and the baseline host, when given) in each iteration.
void BM_WholeJobAgainstCairo(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    const Setup& s = Shared();
    using Clock = std::chrono::steady_clock;
    Clock::duration print{};
    Clock::duration cairo{};
    Clock::duration baseline{};
    double printCpu = 0;
    double cairoCpu = 0;
    double printFaults = 0;
    double cairoFaults = 0;
    double baselineCpu = 0;
    double baselineFaults = 0;
    for (auto _ : state) {
        rusage printUse{};
        rusage before{};
        rusage after{};
        const auto start = Clock::now();
        const bool printed = s.host.Print(s.script, &printUse);
        const auto middle = Clock::now();
        getrusage(RUSAGE_THREAD, &before);
        const bool drawn = s.CairoPdf();
        getrusage(RUSAGE_THREAD, &after);
        const auto end = Clock::now();
        printCpu += CpuSeconds(printUse);
        printFaults += Faults(printUse);
        cairoCpu += CpuSeconds(after) - CpuSeconds(before);
        cairoFaults += Faults(after) - Faults(before);
        rusage baselineUse{};
        const bool other = s.baseline.program.empty() || s.baseline.Print(s.script, &baselineUse);
        baselineCpu += CpuSeconds(baselineUse);
        baselineFaults += Faults(baselineUse);
        if (!printed || !drawn || !other) {
            state.SkipWithError(!printed ? "grynhost print failed"
                                : !drawn ? "cairo's PDF failed"
                                         : "the baseline grynhost print failed");
            return;
        }
        print += middle - start;
        cairo += end - middle;
        baseline += Clock::now() - end;
    }
    const double n = static_cast<double>(state.iterations());
    const double p = std::chrono::duration<double>(print).count();
    const double c = std::chrono::duration<double>(cairo).count();
    const double b = std::chrono::duration<double>(baseline).count();
    state.counters["print_ms"] = 1000 * p / n;
    state.counters["cairo_ms"] = 1000 * c / n;
    state.counters["cairo_over_print"] = p > 0 ? c / p : 0;
    state.counters["print_cpu_ms"] = 1000 * printCpu / n;
    state.counters["cairo_cpu_ms"] = 1000 * cairoCpu / n;
    state.counters["cairo_over_print_cpu"] = printCpu > 0 ? cairoCpu / printCpu : 0;
    state.counters["print_faults"] = printFaults / n;
    state.counters["cairo_faults"] = cairoFaults / n;
    if (!s.baseline.program.empty()) {
        state.counters["baseline_ms"] = 1000 * b / n;
        state.counters["baseline_over_print"] = p > 0 ? b / p : 0;
        state.counters["cairo_over_baseline"] = b > 0 ? c / b : 0;
        state.counters["baseline_cpu_ms"] = 1000 * baselineCpu / n;
        state.counters["baseline_faults"] = baselineFaults / n;
        state.counters["cairo_over_baseline_cpu"] = baselineCpu > 0 ? cairoCpu / baselineCpu : 0;
    }
}
BENCHMARK(BM_WholeJobAgainstCairo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
