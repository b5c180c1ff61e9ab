// Device-independent bitmaps, stretched transfers, palettes and icons of the window system, over
// the bitmap objects and memory device contexts of windc.h.
//
// A bitmap is a bitmap object of windc.h (a 32-bit picture of the graphics-engine stand-in: every
// device of the window system has full colour), selected with SelectObject, described by
// GetObjectW and deleted with DeleteObject. Colours are 0x00BBGGRR. Palettes are kept as objects and selected
// into contexts; pixels are always stored in full colour, and a display set palette-limited
// (GrynSetDisplayColours) answers GetNearestColor with the nearest colour of its system palette.
#pragma once

#include "platform/winresource.h"
#include "ui/windc.h"
#include "ui/winpaint.h"

#include <cstddef>

using HBITMAP = HGDIOBJ;
struct HPALETTE__;
using HPALETTE = HPALETTE__*;
struct HICON__;
using HICON = HICON__*;

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // negative: the rows run from the top down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40 && offsetof(BITMAPINFOHEADER, biBitCount) == 14 &&
              offsetof(BITMAPINFOHEADER, biClrUsed) == 32);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};

constexpr DWORD BI_RGB = 0;
constexpr DWORD CBM_INIT = 4;
constexpr UINT DIB_RGB_COLORS = 0;
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)

// Raster operations besides those of windc.h.
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD NOTSRCCOPY = 0x00330008;

// ---- Device contexts ----
// "DISPLAY" makes a context of the display: a memory context (CreateCompatibleDC), deleted with
// DeleteDC. Null for any other driver.
UI_API HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const void* devmode);

// ---- Bitmaps ----
// A bitmap of the header's size; with CBM_INIT its pixels are the device-independent bits (rows
// of the header's bit count, padded to 32 bits, with the colour table of `info` for 8 bits or
// fewer), else white. Null for a header that is not 40 bytes, sizes outside 1 to 16384, bit counts
// other than 1, 4, 8, 16, 24 and 32, compressed bits, more than 256 colours, or a null info with
// CBM_INIT.
UI_API HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                              const BITMAPINFO* info, UINT usage);
// The bitmap resource of the module (a numeric id; the data is a BITMAPINFOHEADER, its colours
// and its bits), checked against the resource's size. Null when missing or malformed.
UI_API HBITMAP LoadBitmapW(HMODULE module, LPCWSTR name);
// Copies the device-independent bits' rectangle (xSrc, ySrc counted from the bitmap's lower-left
// corner for bottom-up bits) to (x, y) of any context, within its clip. Answers the rows drawn, 0
// for an unknown context or bits refused as CreateDIBitmap refuses them.
UI_API int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD cx, DWORD cy, int xSrc, int ySrc, UINT startScan,
                             UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);

// ---- Block transfers ----
// BitBlt (windc.h) with the source rectangle scaled to the target's (nearest pixel). FALSE as
// BitBlt, or for a negative source size.
UI_API BOOL StretchBlt(HDC hdc, int x, int y, int cx, int cy, HDC source, int xSrc, int ySrc, int cxSrc,
                       int cySrc, DWORD rop);

// ---- Palettes ----
// A palette of 1 to 256 entries; null otherwise. Deleted with DeleteObject (below); the process's
// default palette is never deleted.
UI_API HPALETTE CreatePalette(const LOGPALETTE* palette);
UI_API BOOL GrynDeletePalette(HPALETTE palette);
inline BOOL DeleteObject(HPALETTE palette) {
    return GrynDeletePalette(palette);
}
// Selects the palette into the context and answers the one it had (the default palette of the
// process at first, which is never deleted). Null for an unknown context or palette.
UI_API HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
// The entries of the selected palette put into the system palette: their count, 0 for the default.
UI_API UINT RealizePalette(HDC hdc);
// The colour the display shows for the colour: itself on a full-colour display, the nearest
// colour of the 16-colour system palette on a palette-limited one. CLR_INVALID for an unknown
// context.
UI_API COLORREF GetNearestColor(HDC hdc, COLORREF color);

// ---- Icons ----
// The icon resource of the module (RT_ICON: a BITMAPINFOHEADER of twice the icon's height, its
// colours, the colour bits and a 1-bit mask whose set bits are transparent). Null when missing or
// malformed. DrawIcon draws it at (x, y); the icons live as long as the process (as shared icons).
UI_API HICON LoadIconW(HMODULE module, LPCWSTR name);
UI_API BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);

// ---- Test and host control ----
// How many colours the display shows: 0 (the default) full colour; 16 a palette-limited display
// whose GetNearestColor answers the nearest of the 16 system colours.
UI_API void GrynSetDisplayColours(UINT colours);
