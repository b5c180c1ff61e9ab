// GDIINFO and DEVINFO of a device state: resolution, page, colour depth, halftoning, drawing
// capabilities, default fonts, dither cell and default palette.
#include "gr64/device/device_info.h"

#include "gr64/device/render_pdev.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace gryn::render {

namespace {

// GrFillDevInfo searches this table by code page to pick the default font's charset. Charsets and
// code pages each occur once, so a search in either direction has at most one answer.
constexpr GrCharsetPair kCharsets[] = {
    {0, 1252},   {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950},  {177, 1255},
    {178, 1256}, {161, 1253}, {162, 1254}, {186, 1257}, {238, 1250}, {204, 1251}, {222, 874},
};
static_assert(sizeof(kCharsets) / sizeof(kCharsets[0]) == 14);

// The dither cell of each halftone pattern size code.
constexpr USHORT kDitherCells[] = {2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 16, 16};

constexpr ULONG kGdiInfoVersion = 0x500;
constexpr ULONG kTextCaps = 0x581F;
constexpr FLONG kRasterCaps = GCAPS_HALFTONE | GCAPS_COLOR_DITHER | GCAPS_MONO_DITHER;
constexpr FLONG kVectorCaps =
    GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL | GCAPS_HALFTONE;
constexpr std::int16_t kExtPrintAreaMillimetres = 2;
constexpr ULONG kAllColours = 0xFFFFFF;
// The default font's face name (Mincho).
constexpr WCHAR kDefaultFace[] = u"\u660E\u671D";
constexpr LONG kNormalWeight = 400;

// Chromaticities and gammas are scaled by 10000: the alignment white 3127, 3290 is x 0.3127, y
// 0.3290 (D65), and a gamma of 12500 is 1.25.
constexpr COLORINFO kColorInfo{
    .Red = {6380, 3350, 0},
    .Green = {2345, 6075, 0},
    .Blue = {1410, 932, 0},
    .Cyan = {2000, 2450, 0},
    .Magenta = {5210, 2100, 0},
    .Yellow = {4750, 5100, 0},
    .AlignmentWhite = {3127, 3290, 0},
    .RedGamma = 12500,
    .GreenGamma = 12500,
    .BlueGamma = 12500,
    .MagentaInCyanDye = 585,
    .YellowInCyanDye = 120,
    .CyanInMagentaDye = 0,
    .YellowInMagentaDye = 0,
    .CyanInYellowDye = 0,
    .MagentaInYellowDye = 10000,
};

// Colour depth, halftone output format, dither cell and default palette all hang on this one test,
// so a change here moves them together. If they disagreed, a 1-bit device could be reported with a
// BGR palette.
bool IsMonoRaster(const RenderPdev* pdev) {
    return pdev->rasterMode != 0 && pdev->colorProcess == 1 && pdev->color == 1;
}

// Bits per pixel, planes, colours and palette registers.
void FillColorDepth(const RenderPdev* pdev, GDIINFO* info) {
    struct Depth {
        ULONG bits, planes, colors, registers;
    };
    // The starting value, 3 planes of 8 bits, stays for a raster device that is not 1-bit and for
    // a vector device whose colorProcess is neither 1 nor 2.
    Depth d{8, 3, kAllColours, kAllColours};
    if (pdev->rasterMode != 0) {
        if (IsMonoRaster(pdev)) {
            d = {1, 1, 2, 2};
        }
    } else if (pdev->colorProcess == 1) {
        // Both cases report one bit in one plane; only the colour and palette register counts tell
        // colour 2 (8 and 20) from the rest (2 and 2).
        d = pdev->color == 2 ? Depth{1, 1, 8, 20} : Depth{1, 1, 2, 2};
    } else if (pdev->colorProcess == 2) {
        d = {24, 1, kAllColours, kAllColours};
    }
    info->cBitsPixel = d.bits;
    info->cPlanes = d.planes;
    info->ulNumColors = d.colors;
    info->ulNumPalReg = d.registers;
}

// Copies the record to the caller, at most its own size.
void CopyOut(void* to, ULONG callerBytes, const void* from, std::size_t size) {
    // A caller with a shorter record gets only its leading members; with a longer one, the bytes
    // past the record keep their old content.
    std::memcpy(to, from, std::min<std::size_t>(callerBytes, size));
}

// The default font of the device: the fixed-pitch Mincho face in vector mode with language 0 and
// hidden function 4; otherwise an empty record.
LOGFONTW DefaultFont(const RenderPdev* pdev) {
    LOGFONTW font{};
    if (pdev->rasterMode != 0 || pdev->language != 0 || pdev->hiddenFunc4 == 0) {
        return font;
    }
    const LONG r = pdev->resolution;
    // 10.5 points in device pixels, with the half point taken as r / 2 to stay in integers. At 600
    // dpi: (6000 + 300) / 72 = 87, and the width becomes 43.
    font.lfHeight = (r * 10 + r / 2) / 72;
    font.lfWidth = font.lfHeight / 2;
    font.lfWeight = kNormalWeight;
    font.lfOutPrecision = OUT_STRING_PRECIS;
    font.lfClipPrecision = CLIP_STROKE_PRECIS;
    font.lfPitchAndFamily = FIXED_PITCH | FF_ROMAN;
    // The size in bytes includes the terminating null.
    std::memcpy(font.lfFaceName, kDefaultFace, sizeof(kDefaultFace));
    return font;
}

// A size in 0.1 mm as GDIINFO's negative micrometres: the product taken in 64 bits and kept to
// its low 32 bits, so a size of any value (a paper smaller than its margins has a negative
// printable size) gives the member's bits without a signed overflow.
ULONG NegativeMicrometres(std::int32_t tenthMillimetres) {
    // 2100 (210 mm) gives -210000, stored as 0xFFFCCBB0. Widening before the multiplication is
    // what keeps the product from overflowing.
    return static_cast<ULONG>(std::int64_t{tenthMillimetres} * -100);
}

// The default palette: two entries (black, white) for a 1-bit raster device, else BGR.
HPALETTE CreateDefaultPalette(RenderPdev* pdev) {
    if (!IsMonoRaster(pdev)) {
        return EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    }
    // The entry array is needed only for the call that creates the palette, so it goes back to the
    // pool whether or not that call succeeds.
    auto* entries = static_cast<ULONG*>(GrAlloc(pdev->pool, 2 * sizeof(ULONG)));
    if (!entries) {
        return nullptr;
    }
    entries[0] = 0x000000;
    entries[1] = 0xFFFFFF;
    HPALETTE palette = EngCreatePalette(PAL_INDEXED, 2, entries, 0, 0, 0);
    GrFree(pdev->pool, entries);
    return palette;
}

} // namespace

ULONG GrHalftonePatternSize(ULONG xResolution, ULONG yResolution, int reduce) {
    // The coarser axis decides: 1200 x 600 is treated as 600 and gives the 8x8 pattern.
    // Resolutions from 180 to 399 keep the 6x6 starting value.
    const ULONG r = std::min(xResolution, yResolution);
    ULONG size = HT_PATSIZE_6x6_M;
    if (r >= 2400) {
        size = HT_PATSIZE_16x16_M;
    } else if (r >= 1800) {
        size = HT_PATSIZE_14x14_M;
    } else if (r >= 1200) {
        size = HT_PATSIZE_12x12_M;
    } else if (r >= 900) {
        size = HT_PATSIZE_10x10_M;
    } else if (r >= 400) {
        size = HT_PATSIZE_8x8_M;
    } else if (r < 180) {
        size = HT_PATSIZE_4x4_M;
    }
    // The reduced pattern is the one two sizes smaller.
    return reduce ? size - 2 : size;
}

// Returns 1 and fills the pair with the matching row. On a miss, a null pair or an unknown
// direction it returns 0 and leaves the pair as it was, so callers must test the result or preset
// the pair.
int GrCharsetCodePage(std::uint32_t value, GrCharsetPair* pair, int direction) {
    if (!pair || (direction != kGrFindByCharset && direction != kGrFindByCodePage)) {
        return 0;
    }
    for (const GrCharsetPair& row : kCharsets) {
        if ((direction == kGrFindByCharset ? row.charset : row.codePage) == value) {
            *pair = row;
            return 1;
        }
    }
    return 0;
}

std::uint32_t GrAnsiCodePage() {
    // Zero matches no code page in the charset table, so if it is left unchanged the lookup simply
    // misses.
    USHORT ansi = 0;
    EngGetCurrentCodePage(nullptr, &ansi);
    return ansi;
}

void GrFillGdiInfo(RenderPdev* pdev, ULONG callerBytes, GDIINFO* gdiInfo) {
    if (!pdev || !gdiInfo) {
        return;
    }
    GDIINFO info{};
    info.ulVersion = kGdiInfoVersion;
    info.ulTechnology = DT_RASPRINTER;
    if (pdev->extPrintArea == kExtPrintAreaMillimetres) {
        // Whole millimetres, the fraction dropped: 2109 tenths become 210.
        info.ulHorzSize = static_cast<ULONG>(pdev->printableWidthTenthMm / 10);
        info.ulVertSize = static_cast<ULONG>(pdev->printableLengthTenthMm / 10);
    } else {
        // Negative: micrometres.
        info.ulHorzSize = NegativeMicrometres(pdev->printableWidthTenthMm);
        info.ulVertSize = NegativeMicrometres(pdev->printableLengthTenthMm);
    }
    info.ulHorzRes = pdev->printableWidth;
    info.ulVertRes = pdev->printableLength;
    // The device state changes here as well as the caller's record: DrvNextBand ends a page by
    // comparing the band's bottom with pageHeight, so this must run before banding, and again when
    // the printable area changes.
    pdev->pageWidth = static_cast<std::int32_t>(pdev->printableWidth);
    pdev->pageHeight = static_cast<std::int32_t>(pdev->printableLength);
    info.szlPhysSize = {static_cast<LONG>(pdev->physicalWidth), static_cast<LONG>(pdev->physicalLength)};
    info.ptlPhysOffset = {pdev->offsetX, pdev->offsetY};
    FillColorDepth(pdev, &info);
    const ULONG r = pdev->resolution;
    info.ulLogPixelsX = info.ulLogPixelsY = info.ulAspectX = info.ulAspectY = r;
    info.flTextCaps = kTextCaps;
    // The diagonal is r times the square root of 2 in integers: 600 gives 848.
    info.ulAspectXY = r * 1414 / 1000;
    info.xStyleStep = info.yStyleStep = 1;
    info.denStyleStep = static_cast<LONG>(r / 25);
    info.ciDevice = kColorInfo;
    info.ulPrimaryOrder = PRIMARY_ORDER_CBA;
    info.ulHTPatternSize = GrHalftonePatternSize(r, r);
    // A vector device gets 1-bit halftones only with hiddenFunc30 set, although FillColorDepth
    // reports one bit for the same colour settings without it.
    const bool oneBit = IsMonoRaster(pdev) || (pdev->rasterMode == 0 && pdev->hiddenFunc30 != 0 &&
                                               pdev->colorProcess == 1 && pdev->color == 1);
    info.ulHTOutputFormat = oneBit ? HT_FORMAT_1BPP : HT_FORMAT_24BPP;
    info.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
    CopyOut(gdiInfo, callerBytes, &info, sizeof(info));
}

// Returns 1 once the record is copied out. On 0 the caller's record is untouched, but the device
// state's earlier default palette may already be gone.
int GrFillDevInfo(RenderPdev* pdev, ULONG callerBytes, DEVINFO* devInfo, ULONG patternSize) {
    if (!pdev || !devInfo) {
        return 0;
    }
    DEVINFO info{};
    info.flGraphicsCaps = pdev->rasterMode != 0 ? kRasterCaps : kVectorCaps;
    if (pdev->emfSpool == 0 || pdev->forceRaw == 1) {
        info.flGraphicsCaps |= GCAPS_DONTJOURNAL;
    } else {
        info.flGraphicsCaps &= ~GCAPS_DONTJOURNAL;
    }
    if (pdev->color == 2 && pdev->colorMatching == 1 && pdev->icmType == 1) {
        info.flGraphicsCaps |= GCAPS_ICM;
    }
    GrCharsetPair pair{0, 0};
    // Code page 932 gives charset 128; a code page outside the table falls back to charset 0.
    const BYTE charset =
        GrCharsetCodePage(GrAnsiCodePage(), &pair, kGrFindByCodePage) ? static_cast<BYTE>(pair.charset) : 0;
    info.lfAnsiVarFont = DefaultFont(pdev);
    info.lfAnsiFixFont = info.lfAnsiVarFont;
    info.lfDefaultFont = info.lfAnsiVarFont;
    // Set after the copies, so only the default font carries the charset; the two ANSI fonts keep
    // 0.
    info.lfDefaultFont.lfCharSet = charset;

    if (pdev->defaultPalette) {
        // The device state owns its palette, and a repeated call replaces it. Clearing the handle
        // keeps a failed creation below from leaving a deleted palette to be deleted again.
        EngDeletePalette(pdev->defaultPalette);
        pdev->defaultPalette = nullptr;
    }
    if (IsMonoRaster(pdev)) {
        // The pattern size code is the index: code 7 gives a cell of 8, and a code of 16 or more
        // gives 0.
        const USHORT cell = patternSize < std::size(kDitherCells) ? kDitherCells[patternSize] : 0;
        info.cxDither = info.cyDither = cell;
        info.iDitherFormat = BMF_1BPP;
        info.flGraphicsCaps |= GCAPS_FORCEDITHER;
    } else {
        info.iDitherFormat = BMF_24BPP;
    }
    HPALETTE palette = CreateDefaultPalette(pdev);
    if (!palette) {
        return 0;
    }
    // The device state and the caller's record share one handle; the next call deletes it through
    // the device state.
    pdev->defaultPalette = palette;
    info.hpalDefault = palette;
    CopyOut(devInfo, callerBytes, &info, sizeof(info));
    return 1;
}

} // namespace gryn::render
