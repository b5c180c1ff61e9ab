// A device state of the rendering library with a pool, an output stream and a clip cache, on an
// open page, and the reading of the display-list records it collects: for the tests of the state,
// clip, line-attribute and path records.
#pragma once

#include "gr64/drawing/graphics_state.h"
#include "gr64/drawing/page_drawing.h"
#include "gr64/device/render_pdev.h"

#include "gdi/host.h"
#include "platform/winbase.h"

#include <gtest/gtest.h>

#include <cstdint>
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

inline std::uint32_t Le32(const Bytes& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The length of the record at `at`, taken from its layout.
inline std::size_t RecordLength(const Bytes& bytes, std::size_t at) {
    const BYTE op = bytes[at];
    if (op == 0x30) {
        return bytes[at + 1];
    }
    if (op == 0x33 || op == 0x36) {
        return 8;
    }
    if (op == 0x40) {
        return (bytes[at + 4] + 256u * bytes[at + 5] + 9) & ~3u;
    }
    if (op == 0x10 || op == 0x11 || op == 0x12 || op == 0x13) {
        return Le32(bytes, at + 4);
    }
    return 4;
}

// The records in bytes, each as its own bytes.
inline std::vector<Bytes> Records(const Bytes& bytes) {
    std::vector<Bytes> records;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = RecordLength(bytes, at);
        if (length == 0 || length > bytes.size() - at) {
            ADD_FAILURE() << "record of length " << length << " at " << at;
            break;
        }
        records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return records;
}

// The opcodes of the records in bytes.
inline std::vector<int> Opcodes(const Bytes& bytes) {
    std::vector<int> opcodes;
    for (const Bytes& record : Records(bytes)) {
        opcodes.push_back(record[0]);
    }
    return opcodes;
}

// A device state with a pool, a stream, a clip cache and an engine device, on an open page; it
// passes the device state check.
class RenderRecordsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        pdev = std::make_unique<render::RenderPdev>();
        std::memset(pdev.get(), 0, sizeof(render::RenderPdev));
        pdev->headMagic = pdev->tailMagic = render::kRenderPdevMagic;
        pdev->pool = render::GrCreatePool();
        ASSERT_NE(pdev->pool, nullptr);
        pdev->engineDevice = gdi::CreateDevice();
        pdev->stream.owner = pdev.get();
        render::GrStreamReset(&pdev->stream);
        ASSERT_TRUE(render::GrAllocClipCache(pdev.get()));
        render::GrResetPageGraphicsState(pdev.get());
    }
    void TearDown() override {
        GrynFailGlobalAllocAt(0);
        render::GrFreeClipCache(pdev.get(), pdev->clipCache);
        render::GrDestroyPool(pdev->pool);
        gdi::DeleteDevice(pdev->engineDevice);
    }

    // The bytes reserved since the last call.
    Bytes Take() {
        Bytes all;
        for (render::GrStreamBlock* block = pdev->stream.head; block; block = block->next) {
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
    // Gives the emptied blocks the stream keeps back to the pool, so that the next blocks are
    // taken from the pool, where an allocation can be made to fail.
    void ForgetKeptBlocks() {
        render::OutputStream& stream = pdev->stream;
        for (render::GrStreamBlock** list : {&stream.spare, &stream.spareLarge}) {
            while (render::GrStreamBlock* block = *list) {
                *list = block->next;
                render::GrFree(pdev->pool, block);
            }
        }
        stream.spareCount = 0;
        stream.spareLargeBytes = 0;
    }
    // Makes the next reservation need a new block, whose allocation fails.
    void FailNextReservation() {
        ForgetKeptBlocks();
        render::GrStreamBlock* block = pdev->stream.current;
        const auto room = static_cast<std::size_t>(block->end - block->position);
        BYTE* filler = render::GrStreamReserve(&pdev->stream, room - 1);
        ASSERT_NE(filler, nullptr);
        std::memset(filler, 0, room - 1);
        Take();
        GrynFailGlobalAllocAt(1);
    }
    void NewPage() {
        render::GrResetPageGraphicsState(pdev.get());
        Take();
    }

    std::unique_ptr<render::RenderPdev> pdev;
    std::size_t taken = 0;
};

} // namespace gryn::test
