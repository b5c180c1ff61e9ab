// Device-independent bitmaps read from files and resources: their header is checked before
// anything else is read, so that a damaged or hostile bitmap is refused and draws nothing.
#pragma once

#include "platform/wintypes.h"
#include "ui/winbitmap.h"

#include <cstddef>
#include <cstdint>

namespace gryn::ui {

// The sides and colour counts a bitmap may have.
inline constexpr LONG kMaxDibSide = 16384;
inline constexpr std::uint32_t kMaxDibColours = 256;

// Where the parts of a checked bitmap lie, in bytes from the start of the checked data.
struct DibLayout {
    BITMAPINFOHEADER header{}; // as read; biSizeImage is the computed size of the pixels
    LONG width = 0;
    LONG height = 0;           // rows, whatever their direction
    std::uint32_t colours = 0; // entries of the colour table
    std::size_t infoAt = 0;    // the 40-byte information header
    std::size_t pixelsAt = 0;  // the pixel rows, right after the colour table
    std::uint64_t pixelBytes = 0;
};

// Checks a bitmap whose data starts with its information header (a bitmap resource): a 40-byte
// header, width and height from 1 to 16384 (a negative height is a top-down bitmap), 1, 4, 8, 16,
// 24 or 32 bits a pixel, uncompressed, at most 256 colours (at most 2^bits for 8 bits or fewer;
// 0 means 2^bits), and the colour table and every row within `size` bytes, sized in 64 bits.
bool CheckDib(const void* data, std::size_t size, DibLayout* layout);
// The same for a bitmap file: the 14-byte file header first, then the bitmap.
bool CheckDibFile(const void* data, std::size_t size, DibLayout* layout);

// A bitmap of the display made from the bytes of a bitmap file; null (and 0 x 0) when they are
// refused by CheckDibFile.
HBITMAP DibFromFileBytes(const void* data, std::size_t size, LONG* width, LONG* height);

// The bitmap file at the path (a path of the machine): opened only when BitmapFileCheck finds a
// 40-byte information header, then checked with CheckDibFile against the file's size before its
// pixels are read. Width and height are 0 and the answer null for a file that is refused.
HBITMAP LoadDibFile(LPCWSTR path, LONG* width, LONG* height);

} // namespace gryn::ui
