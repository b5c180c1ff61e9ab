// Image record encoding: a 2000 x 1000 24-bit image written through the piece writer into an
// output stream, against a plain copy of the same bytes in the same run.
#include "gr64/drawing/image_records.h"
#include "gr64/stream/output_stream.h"
#include "gr64/device/render_pdev.h"

#include "render_bench_device.h"

#include <benchmark/benchmark.h>

#include <cstring>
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

void WriteImage(benchmark::State& state, std::uint32_t color) {
    const std::vector<BYTE> pixels = Pixels();
    BenchDevice device;
    device.pdev->color = color;
    device.pdev->machineColorType = 1;
    const GrImage image{0,       0,    kWidth, kRows, 0, 0, kWidth, kRows, kGrImageFormat24Bit, pixels.data(),
                        nullptr, false};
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

} // namespace
