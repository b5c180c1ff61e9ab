// Surfaces of the rendering library: row sizes of engine bitmaps.
#pragma once

#include "gdi/gdi.h"

#include <cstdint>

// The row size in bytes of a bitmap of the format and width: the bits of a row rounded up to
// bytes and then to a multiple of 4 (BMF_32BPP: 4 bytes a pixel); an unknown format counts one
// bit a pixel.
std::uint32_t GrBitmapRowBytes(ULONG format, ULONG width);
