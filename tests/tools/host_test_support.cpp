// What the host program's tests share (host_test_support.h).
#include "host_test_support.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/wait.h>

#include <cairo.h>

namespace gryn::test::hosttest {

// Reads to the end of the output before pclose, which then waits for the shell and gives the wait
// status. If popen fails, the run goes back with its initial status of -1 and no output.
HostRun RunCommand(const std::string& command) {
    HostRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        // Appends by count, so zero bytes in the output are kept and a short last read adds no
        // stale buffer bytes.
        run.out.append(buffer.data(), n);
    }
    run.status = ::pclose(pipe);
    return run;
}

HostRun RunHost(const std::string& arguments, const HostOptions& options) {
    // Standard output is already the pipe when the shell applies this, so 2>&1 sends errors into
    // `out` as well.
    const char* errors = options.errors == Errors::Joined ? " 2>&1" : " 2>/dev/null";
    return RunCommand((options.environment.empty() ? "" : options.environment + " ") + options.program + " " +
                      arguments + errors);
}

std::vector<HostRun> RunHostsAtOnce(const std::vector<std::string>& arguments, const HostOptions& options) {
    // Sized before any thread starts: each thread assigns only its own element, so no lock is
    // needed and nothing reallocates under them.
    std::vector<HostRun> runs(arguments.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // `i` is captured by value because the loop goes on changing it; the references stay valid
        // because every thread is joined before the return.
        threads.emplace_back([&runs, &arguments, &options, i] { runs[i] = RunHost(arguments[i], options); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    return runs;
}

bool EndedBy(int status, int signal) {
    // For signal 9, either a wait status of death by signal 9 or a normal exit with code 137
    // matches.
    return (WIFSIGNALED(status) && WTERMSIG(status) == signal) ||
           (WIFEXITED(status) && WEXITSTATUS(status) == 128 + signal);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    // With `ec`, a folder that can't be opened gives an empty range instead of an exception.
    // Subfolders are listed too.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        files.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so sorting makes lists comparable.
    std::sort(files.begin(), files.end());
    return files;
}

Picture ReadPng(const std::string& path) {
    Picture picture;
    // Cairo returns a surface object even on failure, so the status tells the outcome and the
    // destroy below is right on both paths.
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        picture.width = cairo_image_surface_get_width(surface);
        picture.height = cairo_image_surface_get_height(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < picture.height; ++y) {
            // Rows lie `stride` bytes apart, so the offset is taken in bytes before the cast to
            // pixels.
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < picture.width; ++x) {
                // Drops the top byte: 0xFF102030 becomes 0x102030.
                picture.pixels.push_back(row[x] & 0xFFFFFF);
            }
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

void PutLe(std::string& bytes, std::size_t at, std::uint32_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
        // 1300 (0x0514) at width 2 is stored as 0x14, 0x05.
        bytes[at + i] = static_cast<char>(value >> (8 * i));
    }
}

std::string FrameHeader(unsigned char type, std::uint32_t length) {
    std::string header{static_cast<char>(type), 0, 0, 0, 0, 0, 0, 0};
    PutLe(header, 4, length, 4);
    return header;
}

bool SetUserPaper(std::string& devmode, const UserPaper& paper) {
    constexpr std::size_t kFields = offsetof(DEVMODEW, dmFields);
    constexpr std::size_t kOrientation = offsetof(DEVMODEW, u1.s1.dmOrientation);
    constexpr std::size_t kPaperSize = offsetof(DEVMODEW, u1.s1.dmPaperSize);
    constexpr std::size_t kLength = offsetof(DEVMODEW, u1.s1.dmPaperLength);
    constexpr std::size_t kWidth = offsetof(DEVMODEW, u1.s1.dmPaperWidth);
    // The width lies last of the members written, so this one check covers them all, before any
    // byte changes.
    if (devmode.size() < kWidth + sizeof(SHORT)) {
        return false;
    }
    // The four members' bits lie in the low byte of dmFields (little-endian).
    constexpr DWORD kPaperFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
    static_assert(kPaperFields <= 0xFF);
    // OR keeps the other field bits already set.
    devmode[kFields] = static_cast<char>(devmode[kFields] | kPaperFields);
    PutLe(devmode, kOrientation, paper.landscape ? 2 : 1, 2);
    PutLe(devmode, kPaperSize, DMPAPER_USER, 2);
    PutLe(devmode, kLength, paper.length, 2);
    PutLe(devmode, kWidth, paper.width, 2);
    return true;
}

bool SetSmallUserPaper(std::string& devmode) {
    return SetUserPaper(devmode, {.length = 1300, .width = 600});
}

// `install` is declared after `scratch` and `dir`, so both are ready when the command is built;
// reordering the members would break this.
DemoMachine::DemoMachine() : install(RunHost("install --machine " + dir, {Errors::Joined})) {}

} // namespace gryn::test::hosttest
