// Off-screen drawing of the window system: memory device contexts with bitmaps, pens and fonts
// selected into them, block transfers with raster operations, text in a chosen font (turned by
// its escapement), character widths, arcs and outline paths of text.
#pragma once

#include "platform/wingdi.h"
#include "ui/winpaint.h"

using HFONT = HGDIOBJ;
using HPEN = HGDIOBJ;

// ---- Memory contexts and bitmaps ----
// A memory device context that draws on the bitmap selected into it (at first a 1 x 1 one of its
// own); hdc is not used (every picture is 32 bits a pixel). Deleted with DeleteDC. Null when the
// window system cannot make one.
UI_API HDC CreateCompatibleDC(HDC hdc);
// A bitmap of the size, white; deleted with DeleteObject (its GetObjectW description is a BITMAP,
// bmBits null). Null for a size below 1 or above 16384 on a side, or when no memory is left.
UI_API HGDIOBJ CreateCompatibleBitmap(HDC hdc, int cx, int cy);
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
static_assert(sizeof(BITMAP) == 32);
// Selects the object into the context: a bitmap (memory contexts only), a solid brush, a pen or a
// font; answers the object of that kind that it replaces (each context starts with the process's
// default white brush, black pen, dialogs' font and, for a memory context, 1 x 1 bitmap). Null for
// an unknown context or object, or a bitmap into a window's context.
UI_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);

// ---- Pens and fonts ----
constexpr int PS_SOLID = 0;
struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};
static_assert(sizeof(LOGPEN) == 16);
// A solid pen of the width (below 1: 1) and colour; other styles are drawn solid.
UI_API HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
// A font of the logical font: the face (a face the machine's Fonts folder lacks draws in the
// dialogs' face), the height (positive: the cell height, ascent and descent; negative: the em; 0:
// the dialogs' 11 pixels), the weight (700 and above bold), italic, and the escapement in tenths of
// a degree counter-clockwise, which turns the text's baseline. Null for a null record.
UI_API HFONT CreateFontIndirectW(const LOGFONTW* lplf);
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE DEFAULT_CHARSET = 1;

// ---- Text ----
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
// The background mode (the window system draws text without filling its background in either
// mode); answers the mode it had, 0 for an unknown context or a mode that is neither.
UI_API int SetBkMode(HDC hdc, int mode);
UI_API int GetBkMode(HDC hdc);
// Draws the c characters of the text in the context's font and text colour with the top left of
// its first cell at (x, y); a turned font turns the text about that point. Inside a path bracket
// the glyphs' outlines are added to the path instead. FALSE for an unknown context or a null text.
UI_API BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
// The A, B and C widths (left bearing, ink width, right bearing; A and C may be negative) of the
// characters first to last in the context's font as an upright line: whole pixels.
struct ABC {
    int abcA;
    UINT abcB;
    int abcC;
};
static_assert(sizeof(ABC) == 12);
UI_API BOOL GetCharABCWidthsW(HDC hdc, UINT wFirst, UINT wLast, ABC* lpABC);

// ---- Arcs and paths ----
// The part of the ellipse inside the rectangle from the ray through the start point to the ray
// through the end point, counter-clockwise, in the pen's colour; start and end on the same ray
// draw the whole ellipse.
UI_API BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
// A path bracket: between BeginPath and EndPath the text drawn becomes the path (outlines of its
// glyphs) and nothing is drawn; StrokePath draws the closed path's outlines with the pen and ends
// it. FALSE for an unknown context, EndPath without BeginPath, StrokePath without a closed path.
UI_API BOOL BeginPath(HDC hdc);
UI_API BOOL EndPath(HDC hdc);
UI_API BOOL StrokePath(HDC hdc);

// The colour of the pixel at (x, y); CLR_INVALID for an unknown context or a point outside what
// the context may draw on.
UI_API COLORREF GetPixel(HDC hdc, int x, int y);

// ---- Block transfers ----
// Raster operations of BitBlt and PatBlt: any of the 256 ternary operations of pattern (the
// context's brush), source and destination is carried out bit by bit on the 24-bit colours.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
// Combines the source context's w x h pixels at (x1, y1) with the destination's at (x, y) within
// the destination's clip; source pixels outside its picture count as black. FALSE for an unknown
// context, a null source for an operation that reads it, or a negative size.
UI_API BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
UI_API BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
