// What the image transfer paths share: the pixel format table, the grey-ramp test, the palette
// of a record, and the direct writer of a cropped 24-bit image.
#pragma once

#include "gdi/gdi.h"
#include "gdi/objects.h"

#include <cstdint>

struct RenderPdev;

// A source format as the records take it.
struct GrImageFormat {
    std::uint32_t code; // format code of the ImageFormatFlags word
    ULONG tempFormat;   // the format of a temporary surface for it
    bool forced;        // the source must be converted into a temporary surface
};
// BMF_1BPP, BMF_4BPP, BMF_8BPP and BMF_24BPP go as they are; every other format becomes 24-bit.
GrImageFormat GrImageFormatOf(ULONG bitmapFormat);

// True when the format is BMF_1BPP, BMF_4BPP or BMF_8BPP and the translation's table is exactly
// the grey ramp of that format (2, 16 or 256 entries from black to white): the record then needs
// no palette. False for a null translation or one without a table.
bool GrIsGreyRamp(ULONG bitmapFormat, const XLATEOBJ* translation);

// The record palette of an image of the format code written through the translation: null in
// *palette (and true) for a 24-bit image, no translation or the grey ramp; else a pool block of
// the format's full palette (2, 16 or 256 entries of 3 bytes, the low three bytes of each table
// entry, lowest first, 0 for entries the table lacks) that the caller frees with GrFree. False
// when memory runs short.
bool GrMakeImagePalette(RenderPdev* pdev, const XLATEOBJ* translation, ULONG bitmapFormat,
                        std::uint32_t formatCode, BYTE** palette);

// Writes width x height pixels of a BMF_24BPP source from the source point (bitmap coordinates)
// as one record at the target rectangle (its smaller edges, its absolute size), in one zero-filled
// reservation. The record, or null for another format, a source point outside the source, a
// source too small for the rectangle from the point, or a refused reservation.
BYTE* GrWriteCroppedImage24(RenderPdev* pdev, SURFOBJ* source, const POINTL* sourcePoint,
                            const RECTL* target);

// The ROP4 of a masked transfer: with a mask, the source where the mask is set and the page
// elsewhere (either way round).
inline constexpr ULONG kGrRop4MaskedSource = 0xAACC;
inline constexpr ULONG kGrRop4MaskedPage = 0xCCAA;

// Writes the source from the source point as the image of the target rectangle (its left and
// top edges, its signed size) with the blt marker. The device takes the source as it is when the
// format allows and the sizes agree; otherwise the engine converts the part of the source into a
// temporary surface of the target's size first (with the mask and the ROP4 of a masked transfer,
// which first writes the mask as a 1-bit image between the ROP records 0xEE and 0x88). FALSE
// without a source or source point, when a temporary surface cannot be had or the engine cannot
// draw into it, when a ROP record cannot be written, memory for the palette runs short or no
// record writer could write the image; else TRUE.
BOOL GrBltImage(RenderPdev* pdev, XLATEOBJ* translation, SURFOBJ* source, const RECTL* target,
                const POINTL* sourcePoint, SURFOBJ* mask, const POINTL* maskPoint, ULONG rop4);
