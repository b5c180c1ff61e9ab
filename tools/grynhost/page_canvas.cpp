// The pixels of a page picture, white where nothing was drawn (page_canvas.h).
#include "page_canvas.h"

#include <algorithm>

namespace host {

namespace {

// Rows grow by whole steps of this many columns, so that drawings reaching a little further each
// time do not copy the row each time.
constexpr std::int32_t kGrowStep = 256;

} // namespace

PageCanvas::PageCanvas(std::int32_t width, std::int32_t height)
    : width_(width), height_(height), rows_(static_cast<std::size_t>(height)) {}

void PageCanvas::Grow(Row* row, std::int32_t left, std::int32_t right) {
    const bool empty = row->pixels.empty();
    const std::int32_t wantLeft = empty ? left : std::min(left, row->left);
    const std::int32_t wantRight = empty ? right : std::max(right, row->right);
    const std::int32_t newLeft = wantLeft / kGrowStep * kGrowStep;
    const std::int32_t newRight = std::min(
        width_, static_cast<std::int32_t>((std::int64_t{wantRight} + kGrowStep - 1) / kGrowStep * kGrowStep));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(newRight - newLeft), kWhite);
    if (!empty) {
        std::copy(row->pixels.begin(), row->pixels.end(), pixels.begin() + (row->left - newLeft));
    }
    row->pixels.swap(pixels);
    row->left = newLeft;
    row->right = newRight;
}

} // namespace host
