// Image record encoding: a 2000 x 1000 24-bit image written through the piece writer into an
// output stream, against a plain copy of the same bytes in the same run; the grey path also side
// by side with that copy in one benchmark, with the ratio of the two speeds.
#include "gr64/drawing/image_records.h"
#include "gr64/stream/output_stream.h"
#include "gr64/device/render_pdev.h"

#include "render_bench_device.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

using namespace gryn::render;

namespace {

constexpr std::uint32_t kWidth = 2000;
constexpr std::uint32_t kRows = 1000;
constexpr std::size_t kRowBytes = kWidth * 3;

std::vector<BYTE> Pixels() {
    std::vector<BYTE> pixels(kRowBytes * kRows);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<BYTE>(i * 31 + i / kRowBytes);
    }
    return pixels;
}

GrImage ImageOf(const std::vector<BYTE>& pixels) {
    return GrImage{0,       0,    kWidth, kRows, 0, 0, kWidth, kRows, kGrImageFormat24Bit, pixels.data(),
                   nullptr, false};
}

void WriteImage(benchmark::State& state, std::uint32_t color) {
    const std::vector<BYTE> pixels = Pixels();
    BenchDevice device;
    device.pdev->color = color;
    device.pdev->machineColorType = 1;
    const GrImage image = ImageOf(pixels);
    for (auto _ : state) {
        BYTE* record = GrWriteImageRecord(&device.pdev->stream, image);
        benchmark::DoNotOptimize(record);
        GrStreamFlush(&device.pdev->stream);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixels.size()));
}

// The 24-bit rows as they are (a colour job).
void BM_ImageRecord24(benchmark::State& state) {
    WriteImage(state, 2);
}
BENCHMARK(BM_ImageRecord24)->Unit(benchmark::kMillisecond);

// The same rows turned into grey (a monochrome job).
void BM_ImageRecordGrey(benchmark::State& state) {
    WriteImage(state, 1);
}
BENCHMARK(BM_ImageRecordGrey)->Unit(benchmark::kMillisecond);

// The bound: a copy of the same bytes into memory already at hand.
void BM_Memcpy(benchmark::State& state) {
    const std::vector<BYTE> pixels = Pixels();
    std::vector<BYTE> copy(pixels.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), pixels.data(), pixels.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixels.size()));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

// The processor time this thread has used, in seconds.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The grey path and the copy of the same bytes taking turns in each iteration, so that both see
// the same machine load: their bytes per second of processor time and grey's share of the copy's.
void BM_GreyAgainstMemcpy(benchmark::State& state) {
    const std::vector<BYTE> pixels = Pixels();
    std::vector<BYTE> copy(pixels.size());
    BenchDevice device;
    device.pdev->color = 1;
    device.pdev->machineColorType = 1;
    const GrImage image = ImageOf(pixels);
    double greySeconds = 0;
    double copySeconds = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        BYTE* record = GrWriteImageRecord(&device.pdev->stream, image);
        benchmark::DoNotOptimize(record);
        GrStreamFlush(&device.pdev->stream);
        const double between = ThreadSeconds();
        std::memcpy(copy.data(), pixels.data(), pixels.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        greySeconds += between - start;
        copySeconds += ThreadSeconds() - between;
    }
    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(pixels.size());
    state.counters["grey_GB/s"] = bytes / greySeconds / 1e9;
    state.counters["memcpy_GB/s"] = bytes / copySeconds / 1e9;
    state.counters["grey/memcpy"] = copySeconds / greySeconds;
}
BENCHMARK(BM_GreyAgainstMemcpy)->Unit(benchmark::kMillisecond);

} // namespace
