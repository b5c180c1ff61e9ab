// What the device is, told to the graphics engine: GDIINFO and DEVINFO of a device state.
#pragma once

#include "gdi/gdi.h"

#include <cstdint>

namespace gryn::render {

struct RenderPdev;

// Fills the caller's GDIINFO (at most callerBytes bytes of it) from the device state and sets
// the device state's page width and height. Nothing for a null record.
void GrFillGdiInfo(RenderPdev* pdev, ULONG callerBytes, GDIINFO* gdiInfo);
// Fills the caller's DEVINFO (at most callerBytes bytes) and creates the device state's default
// palette (deleting one it held); 1, or 0 when the palette (or its entry block) cannot be had.
int GrFillDevInfo(RenderPdev* pdev, ULONG callerBytes, DEVINFO* devInfo, ULONG patternSize);
// The halftone pattern size code for the resolutions (the smaller counts); reduce takes 2 off.
ULONG GrHalftonePatternSize(ULONG xResolution, ULONG yResolution, int reduce = 0);

// A row of the character-set table: a Windows character set and its ANSI code page.
struct GrCharsetPair {
    std::uint32_t charset;
    std::uint32_t codePage;
};
inline constexpr int kGrFindByCharset = 1;
inline constexpr int kGrFindByCodePage = 2;
// Finds the row of a character set (direction 1) or of a code page (direction 2) into *pair;
// 1 when found, else 0 with the pair unchanged.
int GrCharsetCodePage(std::uint32_t value, GrCharsetPair* pair, int direction);
// The engine's current ANSI code page.
std::uint32_t GrAnsiCodePage();

} // namespace gryn::render
