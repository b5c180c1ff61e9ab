// The graphics engine's side of the device-driver interface: the records the engine and a
// printer graphics driver exchange, their constants, and the engine services a driver calls.
#pragma once

#include "platform/logfont.h"
#include "platform/wintypes.h"

#define GDI_API extern "C" __attribute__((visibility("default")))

using FLONG = ULONG;
// An entry point of a driver's table, cast to its own signature by the engine.
using PFN = LONG_PTR (*)();

// Engine objects (opaque: their values are looked up, never read through).
struct HSURF__;
using HSURF = HSURF__*;
// A bitmap handle has the window system's object handle type (its bitmaps are objects too), so
// that the one name serves both.
struct HGDIOBJ__;
using HBITMAP = HGDIOBJ__*;
struct HPALETTE__;
using HPALETTE = HPALETTE__*;
struct HDEV__;
using HDEV = HDEV__*;
// The driver's own objects, which the engine hands back to it unread.
struct DHPDEV__;
using DHPDEV = DHPDEV__*;
struct DHSURF__;
using DHSURF = DHSURF__*;

struct POINTL {
    LONG x;
    LONG y;
};
struct SIZEL {
    LONG cx;
    LONG cy;
};
// right and bottom are exclusive.
struct RECTL {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
static_assert(sizeof(POINTL) == 8 && sizeof(SIZEL) == 8 && sizeof(RECTL) == 16);

// The driver's table of entry points, handed to the engine by DrvEnableDriver.
struct DRVFN {
    ULONG iFunc;
    PFN pfn;
};
struct DRVENABLEDATA {
    ULONG iDriverVersion;
    ULONG c;
    DRVFN* pdrvfn;
};
static_assert(sizeof(DRVFN) == 16 && offsetof(DRVFN, pfn) == 8);
static_assert(sizeof(DRVENABLEDATA) == 16 && offsetof(DRVENABLEDATA, c) == 4 &&
              offsetof(DRVENABLEDATA, pdrvfn) == 8);

// Engine and driver interface versions.
constexpr ULONG DDI_DRIVER_VERSION_NT5 = 0x30000;
constexpr ULONG DDI_DRIVER_VERSION_NT5_01 = 0x30100;
constexpr ULONG DDI_DRIVER_VERSION_NT5_01_SP1 = 0x30101;

// DrvQueryDriverInfo queries.
constexpr DWORD DRVQUERY_USERMODE = 1;

// Function indexes of the driver's table (those this driver family hooks).
constexpr ULONG INDEX_DrvEnablePDEV = 0;
constexpr ULONG INDEX_DrvCompletePDEV = 1;
constexpr ULONG INDEX_DrvDisablePDEV = 2;
constexpr ULONG INDEX_DrvEnableSurface = 3;
constexpr ULONG INDEX_DrvDisableSurface = 4;
constexpr ULONG INDEX_DrvResetPDEV = 7;
constexpr ULONG INDEX_DrvRealizeBrush = 12;
constexpr ULONG INDEX_DrvDitherColor = 13;
constexpr ULONG INDEX_DrvStrokePath = 14;
constexpr ULONG INDEX_DrvFillPath = 15;
constexpr ULONG INDEX_DrvStrokeAndFillPath = 16;
constexpr ULONG INDEX_DrvBitBlt = 18;
constexpr ULONG INDEX_DrvCopyBits = 19;
constexpr ULONG INDEX_DrvStretchBlt = 20;
constexpr ULONG INDEX_DrvTextOut = 23;
constexpr ULONG INDEX_DrvEscape = 24;
constexpr ULONG INDEX_DrvQueryFont = 26;
constexpr ULONG INDEX_DrvQueryFontTree = 27;
constexpr ULONG INDEX_DrvQueryFontData = 28;
constexpr ULONG INDEX_DrvSendPage = 32;
constexpr ULONG INDEX_DrvStartPage = 33;
constexpr ULONG INDEX_DrvEndDoc = 34;
// DrvEndDoc's flag: the document is abandoned.
constexpr FLONG ED_ABORTDOC = 0x1;
constexpr ULONG INDEX_DrvStartDoc = 35;
constexpr ULONG INDEX_DrvGetGlyphMode = 37;
constexpr ULONG INDEX_DrvQueryAdvanceWidths = 53;
constexpr ULONG INDEX_DrvStartBanding = 57;
constexpr ULONG INDEX_DrvNextBand = 58;
constexpr ULONG INDEX_DrvIcmCreateColorTransform = 64;
constexpr ULONG INDEX_DrvIcmDeleteColorTransform = 65;
constexpr ULONG INDEX_DrvStretchBltROP = 69;

// Colour information of a device: chromaticities and dye densities in units of 1/10000.
using LDECI4 = LONG;
struct CIECHROMA {
    LDECI4 x;
    LDECI4 y;
    LDECI4 Y;
};
struct COLORINFO {
    CIECHROMA Red;
    CIECHROMA Green;
    CIECHROMA Blue;
    CIECHROMA Cyan;
    CIECHROMA Magenta;
    CIECHROMA Yellow;
    CIECHROMA AlignmentWhite;
    LDECI4 RedGamma;
    LDECI4 GreenGamma;
    LDECI4 BlueGamma;
    LDECI4 MagentaInCyanDye;
    LDECI4 YellowInCyanDye;
    LDECI4 CyanInMagentaDye;
    LDECI4 YellowInMagentaDye;
    LDECI4 CyanInYellowDye;
    LDECI4 MagentaInYellowDye;
};
static_assert(sizeof(CIECHROMA) == 12 && sizeof(COLORINFO) == 120);
static_assert(offsetof(COLORINFO, AlignmentWhite) == 72 && offsetof(COLORINFO, RedGamma) == 84 &&
              offsetof(COLORINFO, MagentaInYellowDye) == 116);

// What the device is, filled by DrvEnablePDEV.
struct GDIINFO {
    ULONG ulVersion;
    ULONG ulTechnology;
    ULONG ulHorzSize;
    ULONG ulVertSize;
    ULONG ulHorzRes;
    ULONG ulVertRes;
    ULONG cBitsPixel;
    ULONG cPlanes;
    ULONG ulNumColors;
    ULONG flRaster;
    ULONG ulLogPixelsX;
    ULONG ulLogPixelsY;
    ULONG flTextCaps;
    ULONG ulDACRed;
    ULONG ulDACGreen;
    ULONG ulDACBlue;
    ULONG ulAspectX;
    ULONG ulAspectY;
    ULONG ulAspectXY;
    LONG xStyleStep;
    LONG yStyleStep;
    LONG denStyleStep;
    POINTL ptlPhysOffset;
    SIZEL szlPhysSize;
    ULONG ulNumPalReg;
    COLORINFO ciDevice;
    ULONG ulDevicePelsDPI;
    ULONG ulPrimaryOrder;
    ULONG ulHTPatternSize;
    ULONG ulHTOutputFormat;
    ULONG flHTFlags;
    ULONG ulVRefresh;
    ULONG ulBltAlignment;
    ULONG ulPanningHorzRes;
    ULONG ulPanningVertRes;
    ULONG xPanningAlignment;
    ULONG yPanningAlignment;
    ULONG cxHTPat;
    ULONG cyHTPat;
    BYTE* pHTPatA;
    BYTE* pHTPatB;
    BYTE* pHTPatC;
    ULONG flShadeBlend;
    ULONG ulPhysicalPixelCharacteristics;
    ULONG ulPhysicalPixelGamma;
};
static_assert(sizeof(GDIINFO) == 320);
static_assert(offsetof(GDIINFO, ulHorzRes) == 16 && offsetof(GDIINFO, flTextCaps) == 48 &&
              offsetof(GDIINFO, ulAspectXY) == 72 && offsetof(GDIINFO, denStyleStep) == 84 &&
              offsetof(GDIINFO, ptlPhysOffset) == 88 && offsetof(GDIINFO, szlPhysSize) == 96 &&
              offsetof(GDIINFO, ulNumPalReg) == 104 && offsetof(GDIINFO, ciDevice) == 108 &&
              offsetof(GDIINFO, ulDevicePelsDPI) == 228 && offsetof(GDIINFO, ulHTPatternSize) == 236 &&
              offsetof(GDIINFO, flHTFlags) == 244 && offsetof(GDIINFO, cxHTPat) == 272 &&
              offsetof(GDIINFO, pHTPatA) == 280 && offsetof(GDIINFO, flShadeBlend) == 304 &&
              offsetof(GDIINFO, ulPhysicalPixelGamma) == 312);

constexpr ULONG DT_RASPRINTER = 2;
constexpr ULONG PRIMARY_ORDER_CBA = 4;
constexpr ULONG HT_FORMAT_1BPP = 0;
constexpr ULONG HT_FORMAT_24BPP = 6;
constexpr ULONG HT_FLAG_HAS_BLACK_DYE = 0x2;
// Halftone pattern sizes (GDIINFO ulHTPatternSize); the _M variants are the modified patterns.
constexpr ULONG HT_PATSIZE_2x2 = 0;
constexpr ULONG HT_PATSIZE_2x2_M = 1;
constexpr ULONG HT_PATSIZE_4x4 = 2;
constexpr ULONG HT_PATSIZE_4x4_M = 3;
constexpr ULONG HT_PATSIZE_6x6 = 4;
constexpr ULONG HT_PATSIZE_6x6_M = 5;
constexpr ULONG HT_PATSIZE_8x8 = 6;
constexpr ULONG HT_PATSIZE_8x8_M = 7;
constexpr ULONG HT_PATSIZE_10x10 = 8;
constexpr ULONG HT_PATSIZE_10x10_M = 9;
constexpr ULONG HT_PATSIZE_12x12 = 10;
constexpr ULONG HT_PATSIZE_12x12_M = 11;
constexpr ULONG HT_PATSIZE_14x14 = 12;
constexpr ULONG HT_PATSIZE_14x14_M = 13;
constexpr ULONG HT_PATSIZE_16x16 = 14;
constexpr ULONG HT_PATSIZE_16x16_M = 15;

constexpr BYTE OUT_STRING_PRECIS = 1;
constexpr BYTE CLIP_STROKE_PRECIS = 2;
constexpr BYTE FIXED_PITCH = 0x1;
constexpr BYTE FF_ROMAN = 0x10;

// What the device can draw, its default fonts, dither cell and palette; filled by DrvEnablePDEV.
struct DEVINFO {
    FLONG flGraphicsCaps;
    LOGFONTW lfDefaultFont;
    LOGFONTW lfAnsiVarFont;
    LOGFONTW lfAnsiFixFont;
    ULONG cFonts;
    ULONG iDitherFormat;
    USHORT cxDither;
    USHORT cyDither;
    HPALETTE hpalDefault;
    FLONG flGraphicsCaps2;
};
static_assert(sizeof(DEVINFO) == 312);
static_assert(offsetof(DEVINFO, lfDefaultFont) == 4 && offsetof(DEVINFO, lfAnsiVarFont) == 96 &&
              offsetof(DEVINFO, lfAnsiFixFont) == 188 && offsetof(DEVINFO, cFonts) == 280 &&
              offsetof(DEVINFO, iDitherFormat) == 284 && offsetof(DEVINFO, cxDither) == 288 &&
              offsetof(DEVINFO, cyDither) == 290 && offsetof(DEVINFO, hpalDefault) == 296 &&
              offsetof(DEVINFO, flGraphicsCaps2) == 304);

// Graphics capabilities (DEVINFO flGraphicsCaps).
constexpr FLONG GCAPS_BEZIERS = 0x00000001;
constexpr FLONG GCAPS_GEOMETRICWIDE = 0x00000002;
constexpr FLONG GCAPS_ALTERNATEFILL = 0x00000004;
constexpr FLONG GCAPS_WINDINGFILL = 0x00000008;
constexpr FLONG GCAPS_HALFTONE = 0x00000010;
constexpr FLONG GCAPS_COLOR_DITHER = 0x00000020;
constexpr FLONG GCAPS_MONO_DITHER = 0x00000400;
constexpr FLONG GCAPS_DONTJOURNAL = 0x00002000;
constexpr FLONG GCAPS_FORCEDITHER = 0x00800000;
constexpr FLONG GCAPS_ICM = 0x02000000;

// A surface as the engine shows it to the driver (EngLockSurface, and the drawing calls).
struct SURFOBJ {
    DHSURF dhsurf;
    HSURF hsurf;
    DHPDEV dhpdev;
    HDEV hdev;
    SIZEL sizlBitmap;
    ULONG cjBits;
    void* pvBits;  // the first byte of the bits in memory
    void* pvScan0; // the first byte of the top row
    LONG lDelta;   // bytes from one row to the one below it: negative for a bottom-up bitmap
    ULONG iUniq;
    ULONG iBitmapFormat;
    USHORT iType;
    USHORT fjBitmap;
};
static_assert(sizeof(SURFOBJ) == 80);
static_assert(offsetof(SURFOBJ, hsurf) == 8 && offsetof(SURFOBJ, dhpdev) == 16 &&
              offsetof(SURFOBJ, hdev) == 24 && offsetof(SURFOBJ, sizlBitmap) == 32 &&
              offsetof(SURFOBJ, cjBits) == 40 && offsetof(SURFOBJ, pvBits) == 48 &&
              offsetof(SURFOBJ, pvScan0) == 56 && offsetof(SURFOBJ, lDelta) == 64 &&
              offsetof(SURFOBJ, iUniq) == 68 && offsetof(SURFOBJ, iBitmapFormat) == 72 &&
              offsetof(SURFOBJ, iType) == 76 && offsetof(SURFOBJ, fjBitmap) == 78);

// Surface types (SURFOBJ iType).
constexpr USHORT STYPE_BITMAP = 0;
constexpr USHORT STYPE_DEVICE = 1;

// Bitmap formats (iBitmapFormat, iFormat) and bitmap flags (fjBitmap, EngCreateBitmap's fl).
constexpr ULONG BMF_1BPP = 1;
constexpr ULONG BMF_4BPP = 2;
constexpr ULONG BMF_8BPP = 3;
constexpr ULONG BMF_16BPP = 4;
constexpr ULONG BMF_24BPP = 5;
constexpr ULONG BMF_32BPP = 6;
// Bits a pixel of a bitmap format; 0 for a value that is no format.
constexpr ULONG BitsPerPixel(ULONG format) {
    switch (format) {
    case BMF_1BPP:
        return 1;
    case BMF_4BPP:
        return 4;
    case BMF_8BPP:
        return 8;
    case BMF_16BPP:
        return 16;
    case BMF_24BPP:
        return 24;
    case BMF_32BPP:
        return 32;
    default:
        return 0;
    }
}
constexpr FLONG BMF_TOPDOWN = 0x0001;
constexpr FLONG BMF_NOZEROINIT = 0x0002;

// Drawing calls of a surface that the driver hooks (EngAssociateSurface).
constexpr FLONG HOOK_BITBLT = 0x00000001;
constexpr FLONG HOOK_STRETCHBLT = 0x00000002;
constexpr FLONG HOOK_PLGBLT = 0x00000004;
constexpr FLONG HOOK_TEXTOUT = 0x00000008;
constexpr FLONG HOOK_PAINT = 0x00000010;
constexpr FLONG HOOK_STROKEPATH = 0x00000020;
constexpr FLONG HOOK_FILLPATH = 0x00000040;
constexpr FLONG HOOK_STROKEANDFILLPATH = 0x00000080;
constexpr FLONG HOOK_LINETO = 0x00000100;
constexpr FLONG HOOK_COPYBITS = 0x00000400;
constexpr FLONG HOOK_STRETCHBLTROP = 0x00002000;

// Palette modes (EngCreatePalette).
constexpr ULONG PAL_INDEXED = 0x1;
constexpr ULONG PAL_BITFIELDS = 0x2;
constexpr ULONG PAL_RGB = 0x4;
constexpr ULONG PAL_BGR = 0x8;

// The local time as EngQueryLocalTime gives it; usWeekday 0 is Sunday.
struct ENG_TIME_FIELDS {
    USHORT usYear;
    USHORT usMonth;
    USHORT usDay;
    USHORT usHour;
    USHORT usMinute;
    USHORT usSecond;
    USHORT usMilliseconds;
    USHORT usWeekday;
};
static_assert(sizeof(ENG_TIME_FIELDS) == 16);

// ---- Surfaces ----
// Every service answers failure (null or FALSE, with a last error) for a bad, foreign or deleted
// handle or record; none of them crashes on one.

// Creates an engine bitmap of sizl (both > 0) in iFormat (BMF_1BPP to BMF_32BPP). With pvBits,
// the caller's memory holds the rows, lWidth bytes apart (at least a packed row), and stays the
// caller's; without, the engine allocates zeroed bits with rows rounded up to 4 bytes (lWidth is
// not used). fl BMF_TOPDOWN puts the top row first in memory (pvScan0 = pvBits, lDelta > 0);
// otherwise the bottom row is first (pvScan0 = the last row, lDelta < 0). Answers null with
// ERROR_INVALID_PARAMETER for bad sizes, format or width, ERROR_NOT_ENOUGH_MEMORY when the bits
// cannot be had. The bitmap is the caller's, deleted with EngDeleteSurface.
GDI_API HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, void* pvBits);
// Creates a device surface (no bits; the driver draws it) of sizl, compatible with iFormatCompat,
// whose dhsurf the engine hands back to the driver. Null for bad sizes or format.
GDI_API HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat);
// Associates a surface with an engine device and the drawing calls the driver hooks on it; the
// surface's SURFOBJ then carries hdev and the driver's device state of hdev as dhpdev. FALSE
// for an unknown surface or device.
GDI_API BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
// Marks a surface as the band of a banded page. FALSE for an unknown surface.
GDI_API BOOL EngMarkBandingSurface(HSURF hsurf);
// Locks a surface for the caller: its SURFOBJ, valid until EngUnlockSurface; null for an unknown
// surface. Locks nest; each takes its own unlock.
GDI_API SURFOBJ* EngLockSurface(HSURF hsurf);
// Ends one lock of EngLockSurface; a SURFOBJ that is not locked is ignored.
GDI_API void EngUnlockSurface(SURFOBJ* pso);
// Deletes a bitmap or device surface and, for a bitmap of engine memory, its bits. FALSE for an
// unknown handle and for a surface that is still locked (it stays).
GDI_API BOOL EngDeleteSurface(HSURF hsurf);
// Fills the rectangle (clipped to the bitmap) with iColor, a colour of the surface's format (a
// palette index up to 8 bits per pixel, else the pixel's bytes from the lowest). FALSE for an
// unknown or unlocked SURFOBJ, a device surface, or a null rectangle.
GDI_API BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor);

// ---- Palettes ----
// Creates a palette: PAL_INDEXED copies cColors entries of pulColors (1 to 65536 entries);
// PAL_BITFIELDS keeps the three masks (none zero); PAL_RGB and PAL_BGR take nothing. Null for
// another mode or missing entries. The palette is the caller's, deleted with EngDeletePalette.
GDI_API HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                  FLONG flBlue);
// FALSE for an unknown or deleted palette.
GDI_API BOOL EngDeletePalette(HPALETTE hpal);

// ---- Code pages and time ----
// The machine's OEM and ANSI code pages; a null pointer is skipped.
GDI_API void EngGetCurrentCodePage(USHORT* OemCodePage, USHORT* AnsiCodePage);
// Converts UTF-16 text (a byte count) into the machine's ANSI code page: at most the
// destination's bytes, no character split, no terminator added; BytesInMultiByteString (may be
// null) receives the bytes written. Nothing is written for a null destination or source.
GDI_API void EngUnicodeToMultiByteN(char* MultiByteString, ULONG MaxBytesInMultiByteString,
                                    ULONG* BytesInMultiByteString, const WCHAR* UnicodeString,
                                    ULONG BytesInUnicodeString);
// The machine's local time (the machine's fixed clock where one is set).
GDI_API void EngQueryLocalTime(ENG_TIME_FIELDS* ptf);
