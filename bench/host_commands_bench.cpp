// The host's commands as a user runs them, each a new process: `grynhost settings` on the demo
// printer spawned side by side with `/bin/true` (a bare process start), and `grynhost decode --png`
// of the README's shapes job, timed per page. Set GRYN_BENCH_OTHER_HOST to the path of another
// build's grynhost (e.g. main's) to time it in the same run, on the same machine and job.
// Beside the wall times, each child's CPU time (user and system) and page faults are counted from
// its resource use at its end: on a machine that other work loads, the wall times grow with the
// wait for a processor, the CPU times and faults much less.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What a run of a child cost: wall seconds from the spawn to its end, CPU seconds (user and
// system) and page faults of the child; wall is negative when it could not run or failed.
struct RunCost {
    double wall = -1;
    double cpu = 0;
    double faults = 0;
};

// Runs the program with the arguments, its output and errors dropped, and waits for it.
RunCost Run(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    RunCost cost;
    if (spawned != 0 || wait4(child, &status, 0, &usage) != child) {
        return cost;
    }
    const std::chrono::duration<double> took = Clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return cost;
    }
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    cost.wall = took.count();
    cost.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    cost.faults = static_cast<double>(usage.ru_minflt + usage.ru_majflt);
    return cost;
}

// The wall seconds of a run, or a negative number when it could not run or failed.
double RunSeconds(const std::vector<std::string>& command) {
    return Run(command).wall;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A folder of the bench's own with a machine on which the built host installed the demo printer,
// and the README's shapes script printed into a job there. Made once, removed at exit.
class HostScene {
  public:
    HostScene() {
        char pattern[] = "/tmp/gryn-host-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            return;
        }
        folder_ = pattern;
        machine_ = folder_ + "/demo";
        job_ = folder_ + "/shapes.prn";
        ready_ = RunSeconds({GRYN_BENCH_HOST, "install", "--machine", machine_}) >= 0 &&
                 RunSeconds({GRYN_BENCH_HOST, "print", "--machine", machine_, "--printer", "GRYN Demo",
                             "--out", job_, GRYN_BENCH_SHAPES}) >= 0;
    }
    ~HostScene() {
        std::error_code ignored;
        if (!folder_.empty()) {
            fs::remove_all(folder_, ignored);
        }
    }
    HostScene(const HostScene&) = delete;
    HostScene& operator=(const HostScene&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Folder() const { return folder_; }
    const std::string& Machine() const { return machine_; }
    const std::string& Job() const { return job_; }

  private:
    std::string folder_;
    std::string machine_;
    std::string job_;
    bool ready_ = false;
};

HostScene& Scene() {
    static HostScene scene;
    return scene;
}

// `grynhost settings` and `/bin/true` spawned in turn, once each per iteration; counters: the
// median milliseconds of each and their ratio (the target: at most 2).
void SettingsBesideTrue(benchmark::State& state, const std::string& host) {
    HostScene& scene = Scene();
    if (!scene.Ready()) {
        state.SkipWithError("the demo machine could not be made");
        return;
    }
    const std::vector<std::string> settings{host,        "settings", "--machine", scene.Machine(),
                                            "--printer", "GRYN Demo"};
    const std::vector<std::string> bare{"/bin/true"};
    std::vector<double> hostTimes;
    std::vector<double> bareTimes;
    std::vector<double> hostCpu;
    std::vector<double> bareCpu;
    std::vector<double> hostFaults;
    std::vector<double> bareFaults;
    for (auto _ : state) {
        const RunCost bareRun = Run(bare);
        const RunCost hostRun = Run(settings);
        if (bareRun.wall < 0 || hostRun.wall < 0) {
            state.SkipWithError("a run failed");
            return;
        }
        bareTimes.push_back(bareRun.wall);
        hostTimes.push_back(hostRun.wall);
        bareCpu.push_back(bareRun.cpu);
        hostCpu.push_back(hostRun.cpu);
        bareFaults.push_back(bareRun.faults);
        hostFaults.push_back(hostRun.faults);
        state.SetIterationTime(hostRun.wall);
    }
    const double hostMedian = Median(hostTimes);
    const double bareMedian = Median(bareTimes);
    state.counters["settings_ms"] = 1000 * hostMedian;
    state.counters["true_ms"] = 1000 * bareMedian;
    state.counters["ratio"] = bareMedian > 0 ? hostMedian / bareMedian : 0;
    // The children's own CPU time (user and system) and page faults, medians.
    const double hostCpuMedian = Median(hostCpu);
    const double bareCpuMedian = Median(bareCpu);
    state.counters["settings_cpu_ms"] = 1000 * hostCpuMedian;
    state.counters["true_cpu_ms"] = 1000 * bareCpuMedian;
    state.counters["settings_faults"] = Median(hostFaults);
    state.counters["true_faults"] = Median(bareFaults);
}

// `grynhost decode --png` of the shapes job (one page); counter: the median seconds a page.
void DecodePngOfShapes(benchmark::State& state, const std::string& host) {
    HostScene& scene = Scene();
    if (!scene.Ready()) {
        state.SkipWithError("the shapes job could not be printed");
        return;
    }
    const std::string pages = scene.Folder() + "/pages";
    std::vector<double> times;
    for (auto _ : state) {
        const double took = RunSeconds({host, "decode", "--png", pages, scene.Job()});
        if (took < 0) {
            state.SkipWithError("the decode failed");
            return;
        }
        times.push_back(took);
        state.SetIterationTime(took);
    }
    state.counters["s_per_page"] = Median(times);
}

// The built host, and another one when GRYN_BENCH_OTHER_HOST names it.
const bool kRegistered = [] {
    std::vector<std::pair<std::string, std::string>> hosts{{"built", GRYN_BENCH_HOST}};
    if (const char* other = std::getenv("GRYN_BENCH_OTHER_HOST"); other && *other) {
        hosts.emplace_back("other", other);
    }
    for (const auto& [label, host] : hosts) {
        benchmark::RegisterBenchmark(("BM_SettingsBesideTrue/" + label).c_str(), SettingsBesideTrue, host)
            ->UseManualTime()
            ->Iterations(200)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_DecodePngOfShapes/" + label).c_str(), DecodePngOfShapes, host)
            ->UseManualTime()
            ->Iterations(10)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
