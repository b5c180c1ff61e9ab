// An aliased coverage mask drawn through cairo: the pixels a shape covers, for the graphics-engine
// stand-in's fills and strokes and for the host's page pictures, which both then write the covered
// pixels themselves with their brush and mix.
#pragma once

#include "gdi/cairo_calls.h"

#include <cstddef>
#include <cstdint>

namespace gryn::gdi {

// An area of device pixels; right and bottom exclusive.
struct CoverageArea {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// A coverage mask of an area (device pixels), drawn through cairo with antialiasing off, in
// device coordinates (the area's top left corner is its first pixel) and an opaque source: a
// pixel is covered where cairo draws it. A mask that cairo could not make (too large, no memory)
// is not ok() and covers nothing.
class Coverage {
  public:
    explicit Coverage(const CoverageArea& area);
    ~Coverage();
    Coverage(const Coverage&) = delete;
    Coverage& operator=(const Coverage&) = delete;

    // Whether cairo made the mask and has drawn on it without error (false also when cairo
    // cannot be loaded).
    bool ok() const;
    // The cairo context to draw the shape with (owned by the mask), and cairo's entry points to
    // draw it with (null when cairo cannot be loaded: then the mask is not ok()).
    cairo_t* cr() { return cr_; }
    const CairoCalls* cairo() const { return cairo_; }
    const CoverageArea& area() const { return area_; }

    // Makes what was drawn readable; call after drawing, before Row or ForEachRun.
    void Finish();
    // The mask's row of the device row y (inside the area), from the area's left edge, one byte a
    // pixel; null when cairo has no mask. Call Finish first.
    const unsigned char* Row(std::int32_t y) const {
        return data_ ? data_ + static_cast<std::ptrdiff_t>(y - area_.top) * stride_ : nullptr;
    }
    // Whether a byte of a row marks a covered pixel.
    static bool IsCovered(unsigned char value) { return value >= 0x80; }

    // Calls f(y, left, right) for every run of covered pixels [left, right) of row y, rows from the
    // top and runs from the left (finishing the mask first).
    template <typename F> void ForEachRun(F f) {
        Finish();
        const std::int32_t width = area_.right - area_.left;
        for (std::int32_t y = area_.top; y < area_.bottom; ++y) {
            const unsigned char* row = Row(y);
            if (!row) {
                return;
            }
            for (std::int32_t x = 0; x < width;) {
                if (!IsCovered(row[x])) {
                    ++x;
                    continue;
                }
                const std::int32_t left = x;
                while (x < width && IsCovered(row[x])) {
                    ++x;
                }
                f(y, area_.left + left, area_.left + x);
            }
        }
    }
    // Calls f(x, y) for every covered pixel, rows from the top.
    template <typename F> void ForEach(F f) {
        ForEachRun([&](std::int32_t y, std::int32_t left, std::int32_t right) {
            for (std::int32_t x = left; x < right; ++x) {
                f(x, y);
            }
        });
    }

  private:
    CoverageArea area_;
    const CairoCalls* cairo_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    const unsigned char* data_ = nullptr;
    int stride_ = 0;
};

} // namespace gryn::gdi
