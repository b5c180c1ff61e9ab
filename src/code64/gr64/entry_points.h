// The graphics entry points of the rendering library, as the engine calls them through the table
// that DrvEnableDriver hands out (C linkage, the engine's names).
#pragma once

#include "gdi/gdi.h"

// Engine objects that only later drawing code reads.
struct CLIPOBJ;
struct XLATEOBJ;
struct BRUSHOBJ;
struct PATHOBJ;
struct XFORMOBJ;
struct LINEATTRS;
struct COLORADJUSTMENT;
struct FONTOBJ;
struct STROBJ;
struct GLYPHDATA;
struct IFIMETRICS;
struct LOGCOLORSPACEW;
using MIX = ULONG;
using ROP4 = ULONG;
using HGLYPH = ULONG;

namespace gryn::render {

// The entry points keep C linkage and the engine's names in the namespace.
extern "C" {
// The handle returned here comes back as the DHPDEV argument of the later calls. gdiInfo, devInfo
// and patterns are output areas, and no more than gdiInfoBytes, devInfoBytes and patternCount
// entries may be written to them.
DHPDEV DrvEnablePDEV(DEVMODEW* devmode, LPWSTR logAddress, ULONG patternCount, HSURF* patterns,
                     ULONG gdiInfoBytes, ULONG* gdiInfo, ULONG devInfoBytes, DEVINFO* devInfo,
                     HDEV engineDevice, LPWSTR deviceName, HANDLE printer);
// The engine's own handle for the device is final only at this point, so work that needs
// engineDevice for later engine calls has to wait for it.
void DrvCompletePDEV(DHPDEV pdev, HDEV engineDevice);
void DrvDisablePDEV(DHPDEV pdev);
// Both device states exist during this call: what must survive a mode change within a document is
// carried from oldPdev to newPdev before the old one is disabled.
BOOL DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev);
HSURF DrvEnableSurface(DHPDEV pdev);
// Comes before DrvDisablePDEV, since the surface belongs to a device state that must still exist
// here.
void DrvDisableSurface(DHPDEV pdev);

BOOL DrvStartPage(SURFOBJ* surface);
BOOL DrvSendPage(SURFOBJ* surface);
// Comes before the first DrvStartPage of a document; each page then runs from DrvStartPage through
// its drawing calls to DrvSendPage, and DrvEndDoc closes the job.
BOOL DrvStartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId);
BOOL DrvEndDoc(SURFOBJ* surface, FLONG flags);
BOOL DrvStartBanding(SURFOBJ* surface, POINTL* origin);
// origin is an output: it receives the corner of the next band, or -1, -1 when the page has no
// more bands.
BOOL DrvNextBand(SURFOBJ* surface, POINTL* origin);

// The low byte of rop applies where the mask is 1 and the next byte where it is 0: 0xAACC copies
// the source under the mask and leaves the target alone elsewhere.
BOOL DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
               RECTL* targetRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
               POINTL* brushOrigin, ROP4 rop);
BOOL DrvStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                   POINTL* maskPoint, ULONG mode);
BOOL DrvStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, RECTL* targetRect,
                      RECTL* sourceRect, POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop);
BOOL DrvCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                 POINTL* sourcePoint);
// mix holds two ROP2 codes, which GrSplitMix takes apart: in 0x0B0D the low byte 0x0D is the
// foreground mix, and 0x0B (R2_NOP) above it makes the background transparent.
BOOL DrvStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* line, MIX mix);
BOOL DrvFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                 MIX mix, FLONG options);
BOOL DrvStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                          LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options);
// Reached through BRUSHOBJ_pvGetRbrush, as GrGetDrawBrush calls it, when a pattern brush has no
// realization yet; a failure here makes that call return null.
BOOL DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                     ULONG hatch);
ULONG DrvDitherColor(DHPDEV pdev, ULONG mode, ULONG rgb, ULONG* dither);
BOOL DrvTextOut(SURFOBJ* surface, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix);
ULONG DrvEscape(SURFOBJ* surface, ULONG escape, ULONG inputBytes, void* input, ULONG outputBytes,
                void* output);

ULONG DrvGetGlyphMode(DHPDEV pdev, FONTOBJ* font);
IFIMETRICS* DrvQueryFont(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG_PTR* id);
void* DrvQueryFontTree(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id);
LONG DrvQueryFontData(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data, void* buffer,
                      ULONG bytes);
BOOL DrvQueryAdvanceWidths(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, void* widths, ULONG count);

HANDLE DrvIcmCreateColorTransform(DHPDEV pdev, LOGCOLORSPACEW* colorSpace, void* sourceProfile,
                                  ULONG sourceBytes, void* destinationProfile, ULONG destinationBytes,
                                  void* targetProfile, ULONG targetBytes, DWORD reserved);
// Takes the handle that DrvIcmCreateColorTransform returned.
BOOL DrvIcmDeleteColorTransform(DHPDEV pdev, HANDLE transform);
}

// The device state of an entry point's argument when it passes GrCheckPdev; else null with the
// last error ERROR_INVALID_PARAMETER set.
struct RenderPdev* GrPdevOf(DHPDEV pdev);
// The device state of a surface (its device handle), checked as GrPdevOf does.
struct RenderPdev* GrPdevOfSurface(const SURFOBJ* surface);

} // namespace gryn::render
