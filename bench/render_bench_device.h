// A device state of the rendering library for the record benchmarks: a pool and an output stream
// with no output library, so that flushes drop the records as a page's flushes would send them.
#pragma once

#include "gr64/stream/output_stream.h"
#include "gr64/device/pdev_pool.h"
#include "gr64/device/render_pdev.h"

#include <cstring>
#include <memory>

struct BenchDevice {
    BenchDevice() : pdev(std::make_unique<RenderPdev>()) {
        std::memset(pdev.get(), 0, sizeof(RenderPdev));
        pdev->pool = GrCreatePool();
        pdev->stream.owner = pdev.get();
        GrStreamReset(&pdev->stream);
    }
    ~BenchDevice() {
        GrStreamFlush(&pdev->stream);
        GrDestroyPool(pdev->pool);
    }
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;
    std::unique_ptr<RenderPdev> pdev;
};
