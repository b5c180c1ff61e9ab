// A device state of the rendering library for the record benchmarks: a pool and an output stream
// with no output library, so that flushes drop the records as a page's flushes would send them.
#pragma once

#include "gr64/stream/output_stream.h"
#include "gr64/device/pdev_pool.h"
#include "gr64/device/render_pdev.h"

#include <cstring>
#include <memory>

struct BenchDevice {
    BenchDevice() : pdev(std::make_unique<gryn::render::RenderPdev>()) {
        std::memset(pdev.get(), 0, sizeof(gryn::render::RenderPdev));
        pdev->pool = gryn::render::GrCreatePool();
        pdev->stream.owner = pdev.get();
        gryn::render::GrStreamReset(&pdev->stream);
    }
    ~BenchDevice() {
        gryn::render::GrStreamFlush(&pdev->stream);
        gryn::render::GrDestroyPool(pdev->pool);
    }
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;
    std::unique_ptr<gryn::render::RenderPdev> pdev;
};
