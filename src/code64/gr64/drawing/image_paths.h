// What the image transfer paths share: the pixel format table, the grey-ramp test, the palette
// of a record, and the direct writer of a cropped 24-bit image.
#pragma once

#include "gdi/gdi.h"
#include "gdi/objects.h"

#include <cstdint>

namespace gryn::render {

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

// Writes the source rectangle of the source (clamped to its bitmap) as the image of the target
// rectangle (its smaller edges, its absolute size). The device takes the source as it is when the
// format allows and the rectangle is the whole bitmap; otherwise the engine stretches it into a
// temporary surface first: of the source rectangle's size (mirrored for a reversed target), or of
// the target's when the device state reduces a 24 or 32-bit source copy onto a smaller target.
// Without such a surface, an unmasked 8, 24 or 32-bit source is written straight from its rows
// (GrWriteStretchedImageDirect), any other transfer into a surface of a half to a fifth of the
// size (a masked one with its mask). Masked transfers as GrBltImage. TRUE when the record was
// written; FALSE when no surface or record could be had, the engine could not draw, or a record
// or the palette failed.
BOOL GrStretchImage(RenderPdev* pdev, XLATEOBJ* translation, SURFOBJ* source, COLORADJUSTMENT* adjustment,
                    POINTL* halftoneOrigin, const RECTL* target, const RECTL* sourceRect, SURFOBJ* mask,
                    const POINTL* maskPoint, ULONG rop4);

// Writes the source rectangle of a BMF_8BPP, BMF_24BPP or BMF_32BPP source straight from its rows
// as one record at the target rectangle (smaller edges, absolute size): 8 and 24-bit rows as they
// are (the 8-bit palette from the translation unless it is missing or, greyRamp, the grey ramp),
// 32-bit rows converted to 24 bits by the engine one row at a time through a one-row surface. A
// 32-bit source is halved (every second row and pixel, flags 2 bit 1) when the target is smaller
// in both directions or the 24-bit image would exceed 10 MiB; that is decided before the header
// is written, so the header always tells the rows and bytes that follow. The record, or null for
// another format, a rectangle outside the source, a halved image of no pixels, a refused
// reservation or a failed conversion (nothing is left in the stream then).
BYTE* GrWriteStretchedImageDirect(RenderPdev* pdev, SURFOBJ* source, const RECTL* sourceRect,
                                  const RECTL* target, XLATEOBJ* translation, COLORADJUSTMENT* adjustment,
                                  POINTL* halftoneOrigin, bool greyRamp);

} // namespace gryn::render
