// Path records written into a device state's output stream: a closed rectangle and a one-curve
// figure, each a record of its own, filled and stroked. The stream sends its blocks on as they
// fill (to no output library: the bytes are dropped), as it does during a page; the "Alone"
// variants give each record back at once, so that they time the record code without the stream's
// block allocations.
#include "gr64/drawing/graphics_state.h"
#include "gr64/device/pdev_pool.h"
#include "gr64/device/render_pdev.h"

#include "gdi/host.h"

#include "render_bench_device.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

using namespace gryn::render;

namespace {

using gryn::gdi::Fix;
using gryn::gdi::PathBuilder;

void WritePath(benchmark::State& state, const PathBuilder& figures, BYTE mode, bool giveBack) {
    BenchDevice device;
    PATHOBJ* path = gryn::gdi::CreatePath(figures);
    if (!device.pdev->pool || !path) {
        state.SkipWithError("no device state or path");
        return;
    }
    for (auto _ : state) {
        BYTE* record = GrWritePath(device.pdev.get(), path, mode);
        benchmark::DoNotOptimize(record);
        if (!record) {
            state.SkipWithError("record not written");
            break;
        }
        if (giveBack) {
            GrStreamTrim(&device.pdev->stream, record);
        }
    }
    state.SetItemsProcessed(state.iterations());
    gryn::gdi::DeletePath(path);
}

PathBuilder Rectangle() {
    return PathBuilder().Move(0, 0).Line(Fix(100), 0).Line(Fix(100), Fix(50)).Line(0, Fix(50)).Close();
}

PathBuilder OneCurve() {
    return PathBuilder().Move(0, 0).Bezier(Fix(10), 0, Fix(20), Fix(10), Fix(20), Fix(20));
}

void BM_FillRectangle(benchmark::State& state) {
    WritePath(state, Rectangle(), kGrModeFillAlternate, false);
}
void BM_StrokeRectangle(benchmark::State& state) {
    WritePath(state, Rectangle(), kGrModeStroke, false);
}
void BM_StrokeOneCurve(benchmark::State& state) {
    WritePath(state, OneCurve(), kGrModeStroke, false);
}
void BM_FillRectangleAlone(benchmark::State& state) {
    WritePath(state, Rectangle(), kGrModeFillAlternate, true);
}
void BM_StrokeOneCurveAlone(benchmark::State& state) {
    WritePath(state, OneCurve(), kGrModeStroke, true);
}

BENCHMARK(BM_FillRectangle);
BENCHMARK(BM_StrokeRectangle);
BENCHMARK(BM_StrokeOneCurve);
BENCHMARK(BM_FillRectangleAlone);
BENCHMARK(BM_StrokeOneCurveAlone);

} // namespace
