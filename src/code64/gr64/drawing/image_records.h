// Image records of the display list: the record that carries a bitmap and its three writers (in
// pieces with grey conversion, in one reservation, and row by row).
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

namespace gryn::render {

struct OutputStream;
struct RenderPdev;

inline constexpr BYTE kGrRecordImage = 0x20;
inline constexpr std::uint32_t kGrImageHeaderBytes = 56;

// Bits of the ImageFormatFlags word that the image paths hand to the writers: bits 0-3 the pixel
// format code, then markers. The writers keep bits 0-7 in flags 1, bits 8-15 in flags 3 and bits
// 16-23 in flags 2 of the record.
inline constexpr std::uint32_t kGrImageFormat1Bit = 0;
inline constexpr std::uint32_t kGrImageFormat4Bit = 1;
inline constexpr std::uint32_t kGrImageFormat8Bit = 2;
inline constexpr std::uint32_t kGrImageFormat24Bit = 4;
inline constexpr std::uint32_t kGrImageFormatMask = 0x0F;
inline constexpr std::uint32_t kGrImageBltMarker = 0x80;
inline constexpr std::uint32_t kGrImageHostIcm = 0x800;
inline constexpr std::uint32_t kGrImageReduced = 0x20000;

// Flags 1 bits the writers add.
inline constexpr BYTE kGrImageFlagGrey = 0x10;
inline constexpr BYTE kGrImageFlagNoPalette = 0x20;
// Flags 3 bit of a record written in raster mode.
inline constexpr BYTE kGrImageFlagRaster = 0x04;

// One image as the writers take it.
struct GrImage {
    std::int32_t x, y;                  // destination, device pixels
    std::int32_t destWidth, destHeight; // destination size (signed)
    std::int32_t sourceX, sourceY;      // origin within the source bitmap
    std::uint32_t width;                // pixels a row of the image data
    std::uint32_t rows;                 // rows of image data
    std::uint32_t formatFlags;          // the ImageFormatFlags word
    const BYTE* pixels;                 // the first row written
    const BYTE* palette;                // 3-byte entries (2, 16 or 256 by format), or null
    bool bottomUp;                      // the next row lies below pixels in memory
};

// The bytes of one source row of the image: ((width x bits per pixel + 31) / 32) x 4, the bits
// per pixel from the format code (1, 4, 8, else 24). 0 when the row cannot be held in 32 bits.
std::uint32_t GrImageRowBytes(std::uint32_t width, std::uint32_t formatFlags);

// Fills the 56 header bytes of an image record without a palette (flags 1 gets 0x20): the
// image's fields, its format flags and the length as given.
void GrFillImageHeader(BYTE* record, const GrImage& image, std::uint32_t length);

// True when GrWriteImageRecord on the device state's stream turns an image of these format flags
// into 8-bit grey: the flags are exactly 24-bit (no marker), the job is monochrome (machine colour
// type 0 or colour 1) and the device state does not print through the host. False for a null
// device state.
bool GrWritesGrey(const RenderPdev* pdev, std::uint32_t formatFlags);

// Each writer reads rows x GrImageRowBytes bytes: rows row steps from pixels (down in memory when
// bottomUp), which the caller must hold; the palette must hold its 6, 48 or 768 bytes. Each
// answers the record's header, or null when nothing was written: a null stream or pixel pointer, a
// row size of 0, a record longer than 32 bits can count, or a reservation the stream refused. A
// record that cannot be finished is taken back out of the stream whole; when a flush has already
// sent part of it, the device state's job is marked failed, since the stream then carries a broken
// record. Padding is written as 0.

// In pieces of at most 1 MB (one row a piece for longer rows); a 24-bit image with flags exactly 4
// on a monochrome job is turned into 8-bit grey. Goes to GrWriteImageRecordWhole when the device
// state prints through the host (print method 5 or 7, API use, preview).
BYTE* GrWriteImageRecord(OutputStream* stream, const GrImage& image);
// Header, palette, rows and padding in one reservation, so no flush splits the record.
BYTE* GrWriteImageRecordWhole(OutputStream* stream, const GrImage& image);
// Header and palette in one reservation, then one reservation a row; no grey and no raster bit.
// The fallback of the image paths when GrWriteImageRecord fails.
BYTE* GrWriteImageRecordByRow(OutputStream* stream, const GrImage& image);

} // namespace gryn::render
