// BMP files of the host's drawing scripts: images and pattern brushes of 1, 4, 8 or 24 bits per
// pixel, uncompressed, with their palettes, bottom-up or top-down.
#pragma once

#include "host_file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace host {

struct BmpImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int bits = 0;                      // 1, 4, 8 or 24
    bool topDown = false;              // the file's first row is the top row
    std::vector<std::uint32_t> colors; // the palette as 0x00RRGGBB (1, 4 and 8 bits)
    std::uint32_t rowBytes = 0;        // bytes of one row in the file, a multiple of 4
    std::span<std::uint8_t> rows;      // the rows in the file's order, within bytes
    FileBytes bytes;                   // the bytes the rows lie in (the file as it was read)
};

// Reads the BMP file (a regular file of at most kLargestBmpFile bytes, host_file.h); false with the
// reason in *error when it cannot be read or ParseBmp refuses it.
bool ReadBmp(const std::string& path, BmpImage* image, std::string* error);
// The BMP in the bytes; false with the reason in *reason when they are not an uncompressed BMP of
// 1, 4, 8 or 24 bits of at most 16384 x 16384 pixels whose palette and rows lie in the bytes.
bool ParseBmp(const std::uint8_t* data, std::size_t size, BmpImage* image, std::string* reason);

} // namespace host
