// What the record tests share: a device state with a pool, an output stream and a clip cache on
// an open page, the bytes reserved in its stream, and a refused next reservation.
#pragma once

#include "graphics_state.h"
#include "page_drawing.h"
#include "render_pdev.h"

#include "platform/winbase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace gryn::test {

using Bytes = std::vector<BYTE>;

inline std::string Hex(const Bytes& bytes) {
    std::string text;
    char hex[4];
    for (BYTE b : bytes) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        text += (text.empty() ? "" : " ") + std::string(hex);
    }
    return text;
}

inline std::uint32_t Le32(const Bytes& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// A device state with a pool, a stream and a clip cache, on an open page.
class PdevStreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pdev = std::make_unique<RenderPdev>();
        std::memset(pdev.get(), 0, sizeof(RenderPdev));
        pdev->headMagic = pdev->tailMagic = kRenderPdevMagic;
        pdev->pool = GrCreatePool();
        ASSERT_NE(pdev->pool, nullptr);
        pdev->stream.owner = pdev.get();
        GrStreamReset(&pdev->stream);
        ASSERT_TRUE(GrAllocClipCache(pdev.get()));
        GrResetPageGraphicsState(pdev.get());
    }
    void TearDown() override {
        GrynFailGlobalAllocAt(0);
        GrFreeClipCache(pdev.get(), pdev->clipCache);
        GrDestroyPool(pdev->pool);
    }

    // The bytes reserved since the last call.
    Bytes Take() {
        Bytes all;
        for (GrStreamBlock* block = pdev->stream.head; block; block = block->next) {
            const BYTE* start = block == &pdev->stream.firstBlock ? pdev->stream.firstData : block->Data();
            all.insert(all.end(), start, static_cast<const BYTE*>(block->position));
        }
        if (all.size() < taken) {
            taken = 0; // the stream was flushed or taken back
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
