// The pixels of a page picture: white where nothing was drawn, each row holding only the columns
// drawn on it, so that a page costs what its drawings cover and not its whole area.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

// A page of 0x00RRGGBB pixels, all white at first. A row keeps one block of pixels from the
// leftmost to the rightmost column that was asked for on it (grown when a drawing reaches
// further); every other pixel of the page is white.
class PageCanvas {
  public:
    static constexpr std::uint32_t kWhite = 0xFFFFFF;

    // A white page of width x height pixels (both positive).
    PageCanvas(std::int32_t width, std::int32_t height);

    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }

    // The pixels of row y from column left to right - 1 (inside the page, left < right), in
    // order, to read and write; those not drawn yet are white. The pointer is the canvas's and
    // holds until the row is asked for again.
    std::uint32_t* Span(std::int32_t y, std::int32_t left, std::int32_t right) {
        Row& row = rows_[static_cast<std::size_t>(y)];
        if (left < row.left || right > row.right) {
            Grow(&row, left, right);
        }
        return row.pixels.data() + (left - row.left);
    }
    // The pixels row y holds, from column *left to *right - 1 (white outside them); null with
    // *left == *right when nothing was drawn on the row.
    const std::uint32_t* Held(std::int32_t y, std::int32_t* left, std::int32_t* right) const {
        const Row& row = rows_[static_cast<std::size_t>(y)];
        *left = row.left;
        *right = row.right;
        return row.pixels.empty() ? nullptr : row.pixels.data();
    }

  private:
    struct Row {
        std::int32_t left = 0;
        std::int32_t right = 0; // exclusive; left == right: nothing held
        std::vector<std::uint32_t> pixels;
    };
    // Widens the row's block to hold [left, right) as well, the new pixels white.
    void Grow(Row* row, std::int32_t left, std::int32_t right);

    std::int32_t width_;
    std::int32_t height_;
    std::vector<Row> rows_;
};

} // namespace host
