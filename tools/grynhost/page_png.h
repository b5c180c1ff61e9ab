// The picture of a page's display list: the records drawn through cairo (aliased) into a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The largest page PaintPage draws.
struct PageLimits {
    std::int32_t side = 30000;     // device pixels a side
    std::int64_t area = 150000000; // device pixels in all (an A4 page at 1200 dpi)
};

// Draws the display list of one page (its records back to back, as the records frames of the
// page hold them) onto a white page of the size its page-start record gives (device pixels), and
// writes it to the PNG file; with png empty the page is drawn in memory only. False with the
// reason in *error when the list has no page-start record, the page passes the limits (the reason
// names them), a record cannot be read, or the file cannot be written.
//
// Raster operations: 0xCC (and 0xF0) copy; every other code is applied bit by bit with the
// drawing's colour as both pattern and source (0x00 black, 0xFF white, 0xAA leaves the page, 0x55
// inverts it, 0x66 exclusive or, ...); an image is the source and the brush its pattern (0xC0 the
// brush and the image, ...).
bool PaintPage(const std::vector<std::uint8_t>& list, const std::string& png, std::string* error,
               const PageLimits& limits = {});

} // namespace host
