// Surfaces of the rendering library: row sizes of engine bitmaps and the temporary surfaces into
// which the engine converts, scales or masks a source before the driver writes it.
#pragma once

#include "gdi/gdi.h"

#include <cstdint>

namespace gryn::render {

struct RenderPdev;

// The row size in bytes of a bitmap of the format and width: the bits of a row rounded up to
// bytes and then to a multiple of 4 (BMF_32BPP: 4 bytes a pixel); an unknown format counts one
// bit a pixel.
std::uint32_t GrBitmapRowBytes(ULONG format, ULONG width);

// A temporary engine bitmap of the size and format (top-down, contents undefined), associated
// with the device state's engine device without hooks and locked. Its owner unlocks
// (EngUnlockSurface) and deletes (EngDeleteSurface with *handle) it on every path out. Null, with
// *handle cleared and nothing left behind, when a step fails.
SURFOBJ* GrCreateTempSurface(const RenderPdev* pdev, HSURF* handle, LONG width, LONG height, ULONG format);

} // namespace gryn::render
