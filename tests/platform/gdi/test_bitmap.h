// A locked engine bitmap of a test's own, deleted at the end, with its pixels read as the engine
// stores them: for the tests of the engine's drawing, copying and text.
#pragma once

#include "gdi/gdi.h"
#include "gdi/host.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace gdi_test {

class Bitmap {
  public:
    Bitmap(LONG cx, LONG cy, ULONG format, FLONG fl = BMF_TOPDOWN) {
        hsurf_ = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{cx, cy}, 0, format, fl, nullptr));
        so_ = EngLockSurface(hsurf_);
    }
    ~Bitmap() {
        EngUnlockSurface(so_);
        EngDeleteSurface(hsurf_);
    }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    SURFOBJ* so() const { return so_; }
    HSURF hsurf() const { return hsurf_; }
    LONG cx() const { return so_->sizlBitmap.cx; }
    LONG cy() const { return so_->sizlBitmap.cy; }
    void Fill(ULONG color) {
        RECTL all{0, 0, cx(), cy()};
        EngEraseSurface(so_, &all, color);
    }
    void Put(LONG x, LONG y, ULONG color) {
        RECTL r{x, y, x + 1, y + 1};
        EngEraseSurface(so_, &r, color);
    }
    ULONG At(LONG x, LONG y) const {
        const BYTE* row =
            static_cast<const BYTE*>(so_->pvScan0) + static_cast<std::ptrdiff_t>(y) * so_->lDelta;
        switch (so_->iBitmapFormat) {
        case BMF_1BPP:
            return (row[x / 8] >> (7 - x % 8)) & 1;
        case BMF_4BPP:
            return x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
        case BMF_8BPP:
            return row[x];
        case BMF_16BPP:
            return row[2 * x] | row[2 * x + 1] << 8;
        case BMF_24BPP:
            return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
        default:
            return row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16 |
                   static_cast<ULONG>(row[4 * x + 3]) << 24;
        }
    }
    // The pixels that are not 0.
    int Count() const {
        int n = 0;
        for (LONG y = 0; y < cy(); ++y) {
            for (LONG x = 0; x < cx(); ++x) {
                n += At(x, y) != 0;
            }
        }
        return n;
    }
    // The pixels of the value.
    int Count(ULONG value) const {
        int n = 0;
        for (LONG y = 0; y < cy(); ++y) {
            for (LONG x = 0; x < cx(); ++x) {
                n += At(x, y) == value;
            }
        }
        return n;
    }
    // The pixels of a row as text, e.g. "1 0 ff".
    std::string Row(LONG y) const {
        std::string text;
        char hex[12];
        for (LONG x = 0; x < cx(); ++x) {
            std::snprintf(hex, sizeof hex, "%lx", static_cast<unsigned long>(At(x, y)));
            text += (x ? " " : "") + std::string(hex);
        }
        return text;
    }

  private:
    HSURF hsurf_;
    SURFOBJ* so_;
};

} // namespace gdi_test
