// The fixture of the image path tests: a locked engine bitmap of test pixels, a colour job with an
// engine device with its palettes and colour translations, the device surface of the copy and
// blit calls, and an image's placement.
#pragma once

#include "image_record_bytes.h"
#include "render_records_fixture.h"

#include "gdi/host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace gryn::test {

// A locked engine bitmap of the test's own, filled with test pixels, deleted at the end.
class Bitmap {
  public:
    Bitmap(LONG cx, LONG cy, ULONG format, FLONG fl = BMF_TOPDOWN) {
        hsurf_ = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{cx, cy}, 0, format, fl, nullptr));
        so_ = EngLockSurface(hsurf_);
        rowBytes_ = static_cast<std::size_t>(std::abs(so_->lDelta));
        const Bytes pattern = PatternRows(rowBytes_, static_cast<std::uint32_t>(cy));
        for (LONG y = 0; y < cy; ++y) {
            std::memcpy(Row(y), pattern.data() + rowBytes_ * static_cast<std::size_t>(y), rowBytes_);
        }
    }
    ~Bitmap() {
        EngUnlockSurface(so_);
        EngDeleteSurface(hsurf_);
    }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    SURFOBJ* so() const { return so_; }
    BYTE* Row(LONG y) const {
        return static_cast<BYTE*>(so_->pvScan0) + static_cast<std::ptrdiff_t>(y) * so_->lDelta;
    }
    // The rows' bytes from the top, each from byte `from` on for `count` bytes, padded to 4.
    Bytes Rows(LONG top, LONG count, std::size_t from = 0, std::size_t bytes = 0) const {
        bytes = bytes ? bytes : rowBytes_;
        Bytes out;
        for (LONG y = top; y < top + count; ++y) {
            out.insert(out.end(), Row(y) + from, Row(y) + from + bytes);
            out.resize((out.size() + 3) & ~std::size_t{3}, 0);
        }
        return out;
    }

  private:
    HSURF hsurf_;
    SURFOBJ* so_;
    std::size_t rowBytes_;
};

// A colour job with an engine device.
class ImagePathsTest : public RenderRecordsTest {
  protected:
    void SetUp() override {
        RenderRecordsTest::SetUp();
        gdi::ResetControls();
        pdev->color = 2;
        pdev->machineColorType = 1;
        gdi::SetDevicePdev(pdev->engineDevice, reinterpret_cast<DHPDEV>(pdev.get()));
        surfaces = gdi::LiveSurfaceCount();
        bgr = Palette(std::vector<ULONG>{}, PAL_BGR);
    }
    void TearDown() override {
        for (XLATEOBJ* x : xlates) {
            gdi::DeleteXlate(x);
        }
        for (HPALETTE p : palettes) {
            EngDeletePalette(p);
        }
        EXPECT_EQ(gdi::LiveSurfaceCount(), surfaces);
        gdi::ResetControls();
        RenderRecordsTest::TearDown();
    }
    HPALETTE Palette(std::vector<ULONG> entries, ULONG mode = PAL_INDEXED) {
        HPALETTE p =
            mode == PAL_BITFIELDS
                ? EngCreatePalette(mode, 0, nullptr, entries[0], entries[1], entries[2])
                : EngCreatePalette(mode, static_cast<ULONG>(entries.size()), entries.data(), 0, 0, 0);
        palettes.push_back(p);
        return p;
    }
    XLATEOBJ* Xlate(HPALETTE from, FLONG extra = 0) {
        xlates.push_back(gdi::CreateXlate(from, bgr, extra));
        return xlates.back();
    }
    // A translation of the entries' colours to the device's.
    XLATEOBJ* Colors(std::size_t entries, FLONG extra = 0) {
        std::vector<ULONG> colors(entries);
        for (std::size_t i = 0; i < entries; ++i) {
            colors[i] = static_cast<ULONG>(0x010203 * (i + 1) ^ 0x804020);
        }
        return Xlate(Palette(colors), extra);
    }
    static Bytes PaletteBytes(const XLATEOBJ* xlate) {
        Bytes bytes;
        for (ULONG i = 0; i < xlate->cEntries; ++i) {
            for (int b = 0; b < 3; ++b) {
                bytes.push_back(static_cast<BYTE>(xlate->pulXlate[i] >> (8 * b)));
            }
        }
        return bytes;
    }

    std::size_t surfaces = 0;
    HPALETTE bgr = nullptr;
    std::vector<HPALETTE> palettes;
    std::vector<XLATEOBJ*> xlates;
};

inline render::GrImage At(LONG x, LONG y, LONG w, LONG h, LONG sx, LONG sy) {
    return render::GrImage{
        x, y,       w,       h,    sx, sy, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
        0, nullptr, nullptr, false};
}

// DrvCopyBits onto the device surface of the test's device state.
class CopyBitsTest : public ImagePathsTest {
  protected:
    void SetUp() override {
        ImagePathsTest::SetUp();
        device = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev.get()), SIZEL{100, 100}, BMF_24BPP);
        ASSERT_TRUE(EngAssociateSurface(device, pdev->engineDevice, 0));
        target = EngLockSurface(device);
    }
    void TearDown() override {
        EngUnlockSurface(target);
        EngDeleteSurface(device);
        ImagePathsTest::TearDown();
    }
    HSURF device = nullptr;
    SURFOBJ* target = nullptr;
};

} // namespace gryn::test
