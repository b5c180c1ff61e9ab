// A device state made by hand for the rendering library's parts compiled into the test program:
// its pool, an empty output stream, a clip cache, an engine device and an open page; the records
// reserved since the last look, and a reservation made to fail.
#pragma once

#include "graphics_state.h"
#include "page_drawing.h"
#include "render_pdev.h"

#include "gdi/host.h"
#include "platform/winbase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace gryn::test {

using Bytes = std::vector<BYTE>;

// The bytes as hexadecimal pairs, separated by spaces.
inline std::string Hex(const BYTE* bytes, std::size_t count) {
    std::string text;
    char hex[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        text += (text.empty() ? "" : " ") + std::string(hex);
    }
    return text;
}
inline std::string Hex(const Bytes& bytes) {
    return Hex(bytes.data(), bytes.size());
}

class DeviceStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pdev = std::make_unique<RenderPdev>();
        std::memset(pdev.get(), 0, sizeof(RenderPdev));
        pdev->headMagic = pdev->tailMagic = kRenderPdevMagic;
        pdev->pool = GrCreatePool();
        ASSERT_NE(pdev->pool, nullptr);
        pdev->engineDevice = gdi::CreateDevice();
        pdev->stream.owner = pdev.get();
        GrStreamReset(&pdev->stream);
        ASSERT_TRUE(GrAllocClipCache(pdev.get()));
        GrResetPageGraphicsState(pdev.get());
    }
    void TearDown() override {
        GrynFailGlobalAllocAt(0);
        GrFreeClipCache(pdev.get(), pdev->clipCache);
        GrDestroyPool(pdev->pool);
        gdi::DeleteDevice(pdev->engineDevice);
    }

    // The bytes reserved since the last call.
    Bytes Take() {
        Bytes all;
        for (GrStreamBlock* block = pdev->stream.head; block; block = block->next) {
            const BYTE* start = block == &pdev->stream.firstBlock ? pdev->stream.firstData : block->Data();
            all.insert(all.end(), start, static_cast<const BYTE*>(block->position));
        }
        Bytes fresh(all.begin() + static_cast<std::ptrdiff_t>(taken), all.end());
        taken = all.size();
        return fresh;
    }
    // Makes the next reservation need a new block, whose allocation fails.
    void FailNextReservation() {
        GrStreamBlock* block = pdev->stream.current;
        const auto room = static_cast<std::size_t>(block->end - block->position);
        BYTE* filler = GrStreamReserve(&pdev->stream, room - 1);
        ASSERT_NE(filler, nullptr);
        std::memset(filler, 0, room - 1);
        Take();
        GrynFailGlobalAllocAt(1);
    }
    void NewPage() {
        GrResetPageGraphicsState(pdev.get());
        Take();
    }

    std::unique_ptr<RenderPdev> pdev;
    std::size_t taken = 0;
};

} // namespace gryn::test
