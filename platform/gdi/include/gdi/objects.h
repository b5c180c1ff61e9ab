// The engine objects a drawing call hands to the driver (paths, clips, brushes, colour
// translations, line attributes, transforms), their records as the driver reads them, and the
// engine services the driver calls on them, the path drawing it hands back included.
#pragma once

#include "gdi/gdi.h"

// ---- Fixed-point coordinates ----
// A device coordinate in 28.4 fixed point: the pixel times 16.
using FIX = LONG;
struct POINTFIX {
    FIX x;
    FIX y;
};
struct RECTFX {
    FIX xLeft;
    FIX yTop;
    FIX xRight;
    FIX yBottom;
};
static_assert(sizeof(POINTFIX) == 8 && sizeof(RECTFX) == 16);

// A 32-bit float as the driver interface passes it, and a field that holds a float or an integer.
using FLOATL = float;
union FLOAT_LONG {
    FLOATL e;
    LONG l;
};
static_assert(sizeof(FLOATL) == 4 && sizeof(FLOAT_LONG) == 4);

// ---- Paths ----
struct PATHOBJ {
    FLONG fl;      // PO_*
    ULONG cCurves; // the lines and Bézier curves of the path (start points not counted)
};
static_assert(sizeof(PATHOBJ) == 8 && offsetof(PATHOBJ, cCurves) == 4);
constexpr FLONG PO_BEZIERS = 0x1;

// One block of points of a path enumeration: points of one kind within one subpath.
struct PATHDATA {
    FLONG flags; // PD_*
    ULONG count;
    POINTFIX* pptfx;
};
static_assert(sizeof(PATHDATA) == 16 && offsetof(PATHDATA, count) == 4 && offsetof(PATHDATA, pptfx) == 8);
// The block begins a subpath: its first point is the start point.
constexpr FLONG PD_BEGINSUBPATH = 0x01;
// The block ends a subpath.
constexpr FLONG PD_ENDSUBPATH = 0x02;
constexpr FLONG PD_RESETSTYLE = 0x04;
// The subpath closes back to its start point (with PD_ENDSUBPATH).
constexpr FLONG PD_CLOSEFIGURE = 0x08;
// The block's points (after the start point of a PD_BEGINSUBPATH block) are Bézier curves, three
// points each: two control points and the end point.
constexpr FLONG PD_BEZIERS = 0x10;

// ---- Clips ----
struct CLIPOBJ {
    ULONG iUniq;       // the clip region's id (never 0)
    RECTL rclBounds;   // bounds of the region, right and bottom exclusive
    BYTE iDComplexity; // DC_*
    BYTE iFComplexity; // FC_*
    BYTE iMode;        // TC_*: how the region is kept
    BYTE fjOptions;
};
static_assert(sizeof(CLIPOBJ) == 24 && offsetof(CLIPOBJ, rclBounds) == 4 &&
              offsetof(CLIPOBJ, iDComplexity) == 20 && offsetof(CLIPOBJ, iFComplexity) == 21 &&
              offsetof(CLIPOBJ, iMode) == 22 && offsetof(CLIPOBJ, fjOptions) == 23);
// Nothing is clipped away.
constexpr BYTE DC_TRIVIAL = 0;
// The region is rclBounds.
constexpr BYTE DC_RECT = 1;
// The region has to be enumerated (or asked for as a path).
constexpr BYTE DC_COMPLEX = 3;
constexpr BYTE FC_RECT = 1;
constexpr BYTE FC_RECT4 = 2;
constexpr BYTE FC_COMPLEX = 3;
constexpr BYTE TC_RECTANGLES = 4;
constexpr BYTE TC_PATHOBJ = 2;

// CLIPOBJ_cEnumStart types and directions.
constexpr ULONG CT_RECTANGLES = 0;
constexpr ULONG CD_RIGHTDOWN = 0;
constexpr ULONG CD_LEFTDOWN = 1;
constexpr ULONG CD_RIGHTUP = 2;
constexpr ULONG CD_LEFTUP = 3;
constexpr ULONG CD_ANY = 4;

// The rectangles of one CLIPOBJ_bEnum call: c of them, as many as the caller's bytes hold.
struct ENUMRECTS {
    ULONG c;
    RECTL arcl[1];
};
static_assert(sizeof(ENUMRECTS) == 20 && offsetof(ENUMRECTS, arcl) == 4);

// ---- Brushes ----
struct BRUSHOBJ {
    ULONG iSolidColor; // the colour in the target's format, or 0xFFFFFFFF for a pattern brush
    void* pvRbrush;    // the driver's realisation, null until realised
    FLONG flColorType; // BR_*
};
static_assert(sizeof(BRUSHOBJ) == 24 && offsetof(BRUSHOBJ, pvRbrush) == 8 &&
              offsetof(BRUSHOBJ, flColorType) == 16);
constexpr ULONG BRUSHOBJ_PATTERN = 0xFFFFFFFF;
constexpr FLONG BR_DEVICE_ICM = 0x1;
// The brush's colour was already colour-managed by the host.
constexpr FLONG BR_HOST_ICM = 0x2;
constexpr FLONG BR_CMYKCOLOR = 0x4;

// Hatch styles (DrvRealizeBrush's iHatch); HS_DDI_MAX and above mean a pattern brush.
constexpr ULONG HS_HORIZONTAL = 0;
constexpr ULONG HS_VERTICAL = 1;
constexpr ULONG HS_FDIAGONAL = 2;
constexpr ULONG HS_BDIAGONAL = 3;
constexpr ULONG HS_CROSS = 4;
constexpr ULONG HS_DIAGCROSS = 5;
constexpr ULONG HS_DDI_MAX = 6;

// DrvDitherColor's answers: a solid colour, the driver's own dither, or the engine's halftone.
constexpr ULONG DCR_SOLID = 0;
constexpr ULONG DCR_DRIVER = 1;
constexpr ULONG DCR_HALFTONE = 2;

// ---- Colour translations ----
struct XLATEOBJ {
    ULONG iUniq;
    FLONG flXlate;   // XO_*
    USHORT iSrcType; // the source palette's PAL_* mode
    USHORT iDstType; // the destination palette's PAL_* mode
    ULONG cEntries;  // entries of pulXlate (XO_TABLE)
    ULONG* pulXlate; // XO_TABLE: the destination colour of each source index
};
static_assert(sizeof(XLATEOBJ) == 24 && offsetof(XLATEOBJ, flXlate) == 4 &&
              offsetof(XLATEOBJ, iSrcType) == 8 && offsetof(XLATEOBJ, iDstType) == 10 &&
              offsetof(XLATEOBJ, cEntries) == 12 && offsetof(XLATEOBJ, pulXlate) == 16);
constexpr FLONG XO_TRIVIAL = 0x01;
constexpr FLONG XO_TABLE = 0x02;
constexpr FLONG XO_TO_MONO = 0x04;
constexpr FLONG XO_FROM_CMYK = 0x08;
constexpr FLONG XO_DEVICE_ICM = 0x10;
// The colours were colour-managed by the host.
constexpr FLONG XO_HOST_ICM = 0x20;
// XLATEOBJ_cGetPalette's palettes.
constexpr ULONG XO_SRCPALETTE = 1;
constexpr ULONG XO_DESTPALETTE = 2;

// ---- Line attributes ----
struct LINEATTRS {
    FLONG fl;           // LA_*
    ULONG iJoin;        // JOIN_* (geometric lines)
    ULONG iEndCap;      // ENDCAP_* (geometric lines)
    FLOAT_LONG elWidth; // geometric: the float width in world units; cosmetic: the integer 1
    FLOATL eMiterLimit; // geometric miter joins
    ULONG cstyle;       // entries of pstyle, 0 for a solid line
    FLOAT_LONG* pstyle; // dash and gap lengths from a dash on: floats (geometric) or integers
    FLOAT_LONG elStyleState;
};
static_assert(sizeof(LINEATTRS) == 40 && offsetof(LINEATTRS, iJoin) == 4 &&
              offsetof(LINEATTRS, iEndCap) == 8 && offsetof(LINEATTRS, elWidth) == 12 &&
              offsetof(LINEATTRS, eMiterLimit) == 16 && offsetof(LINEATTRS, cstyle) == 20 &&
              offsetof(LINEATTRS, pstyle) == 24 && offsetof(LINEATTRS, elStyleState) == 32);
constexpr FLONG LA_GEOMETRIC = 0x1;
// Cosmetic lines: every other pixel on.
constexpr FLONG LA_ALTERNATE = 0x2;
// The style array starts with a gap.
constexpr FLONG LA_STARTGAP = 0x4;
constexpr FLONG LA_STYLED = 0x8;
constexpr ULONG JOIN_ROUND = 0;
constexpr ULONG JOIN_BEVEL = 1;
constexpr ULONG JOIN_MITER = 2;
constexpr ULONG ENDCAP_ROUND = 0;
constexpr ULONG ENDCAP_SQUARE = 1;
constexpr ULONG ENDCAP_BUTT = 2;

// ---- Transforms ----
struct XFORMOBJ {
    ULONG ulReserved;
};
// A world-to-device matrix: x' = eM11 x + eM21 y + eDx, y' = eM12 x + eM22 y + eDy.
struct XFORML {
    FLOATL eM11;
    FLOATL eM12;
    FLOATL eM21;
    FLOATL eM22;
    FLOATL eDx;
    FLOATL eDy;
};
static_assert(sizeof(XFORML) == 24 && offsetof(XFORML, eM22) == 12 && offsetof(XFORML, eDy) == 20);
// XFORMOBJ_iGetXform's complexities.
constexpr ULONG GX_IDENTITY = 0;
constexpr ULONG GX_OFFSET = 1;
constexpr ULONG GX_SCALE = 2;
constexpr ULONG GX_GENERAL = 3;
constexpr ULONG DDI_ERROR = 0xFFFFFFFF;

// ---- Mixes, fill modes, stretching ----
// Binary raster operations (the low byte of a mix is the foreground ROP2, the next byte the
// background ROP2).
constexpr ULONG R2_BLACK = 1;
constexpr ULONG R2_NOTMERGEPEN = 2;
constexpr ULONG R2_MASKNOTPEN = 3;
constexpr ULONG R2_NOTCOPYPEN = 4;
constexpr ULONG R2_MASKPENNOT = 5;
constexpr ULONG R2_NOT = 6;
constexpr ULONG R2_XORPEN = 7;
constexpr ULONG R2_NOTMASKPEN = 8;
constexpr ULONG R2_MASKPEN = 9;
constexpr ULONG R2_NOTXORPEN = 10;
constexpr ULONG R2_NOP = 11;
constexpr ULONG R2_MERGENOTPEN = 12;
constexpr ULONG R2_COPYPEN = 13;
constexpr ULONG R2_MERGEPENNOT = 14;
constexpr ULONG R2_MERGEPEN = 15;
constexpr ULONG R2_WHITE = 16;
using MIX = ULONG;
// EngFillPath's flOptions.
constexpr FLONG FP_ALTERNATEMODE = 1;
constexpr FLONG FP_WINDINGMODE = 2;
// EngStretchBlt's modes.
constexpr ULONG BLACKONWHITE = 1;
constexpr ULONG WHITEONBLACK = 2;
constexpr ULONG COLORONCOLOR = 3;
constexpr ULONG HALFTONE = 4;

struct COLORADJUSTMENT {
    WORD caSize;
    WORD caFlags;
    WORD caIlluminantIndex;
    WORD caRedGamma;
    WORD caGreenGamma;
    WORD caBlueGamma;
    WORD caReferenceBlack;
    WORD caReferenceWhite;
    SHORT caContrast;
    SHORT caBrightness;
    SHORT caColorfulness;
    SHORT caRedGreenTint;
};
static_assert(sizeof(COLORADJUSTMENT) == 24);

// ---- Path services ----
// Every service answers failure (FALSE, 0, null, or nothing done) for an object the engine does
// not know; none of them crashes on one.

// Restarts the path's enumeration at its first block.
GDI_API void PATHOBJ_vEnumStart(PATHOBJ* ppo);
// Gives the next block of the path's points (pointing into the engine's copy, valid until the
// path is deleted); TRUE while more blocks follow. Past the end: count 0 and FALSE.
GDI_API BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd);
// The smallest rectangle holding every point of the path (control points included).
GDI_API void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx);
// Deletes a path the engine gave the driver (CLIPOBJ_ppoGetPath).
GDI_API void EngDeletePath(PATHOBJ* ppo);

// ---- Clip services ----
// Starts an enumeration of the clip region as rectangles (iType CT_RECTANGLES; bAll is not
// looked at: the region is never larger than the clip's bounds). Answers the count of rectangles,
// or 0xFFFFFFFF when it is above a non-zero cLimit or the type is not CT_RECTANGLES.
GDI_API ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit);
// Fills pul (an ENUMRECTS of cj bytes) with the next rectangles, as many as fit; TRUE while more
// follow. A trivial clip enumerates its bounds.
GDI_API BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul);
// The clip region as a new path of closed figures (the clip's own path for a path clip); the
// driver deletes it with EngDeletePath. Null for a trivial clip.
GDI_API PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco);

// ---- Brush services ----
// Allocates cj zeroed bytes kept with the brush for the driver's realisation; freed with the brush.
GDI_API void* BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj);
// The brush's realisation: when it has none, the engine calls the driver's DrvRealizeBrush of the
// brush's target surface (through the entry table of the surface's device) and keeps the block it
// allocated. Null for a solid brush, a failed realisation (asked again next time) or a device
// without DrvRealizeBrush.
GDI_API void* BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo);

// ---- Colour translation services ----
// The destination colour of a source colour (an index of an indexed source palette, else a
// colour of the source format). A null or trivial translation answers the colour itself.
GDI_API ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor);
// Copies up to cPal entries of the source or destination palette (XO_SRCPALETTE,
// XO_DESTPALETTE) to pPal and answers their count; with a null pPal, the count of entries. 0 for
// a palette that is not indexed or bit fields (whose three masks it gives).
GDI_API ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal);

// ---- Transform services ----
// The transform's complexity (GX_*) and, when pxform is given, its matrix; DDI_ERROR for an
// unknown transform.
GDI_API ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform);

// ---- Drawing on engine bitmaps (what the driver hands back) ----
// Fill, stroke or both, a path on a locked engine bitmap (BMF_1BPP to BMF_32BPP), within the clip
// (null or trivial: the whole bitmap), aliased, with pixel centres at whole device coordinates.
// Only the mix's foreground ROP2 is used. A solid brush draws its colour (of the bitmap's
// format); a pattern brush tiles its pattern (through its translation) from the brush origin.
// Cosmetic lines are one pixel wide; geometric lines take the width, joins, caps and miter limit
// of the line attributes through the transform. FALSE for an unknown object, a device surface or
// a missing brush or path.
GDI_API BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                         MIX mix, FLONG flOptions);
GDI_API BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                           POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
GDI_API BOOL EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                  BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                  POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions);
// Copies the rectangle of the destination from the source point on, between two locked engine
// bitmaps: each pixel through the translation (null: the value as it is) into the destination's
// format, within both bitmaps and the clip (null or trivial: none). FALSE for unknown objects, a
// device surface or a null rectangle or point.
GDI_API BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                         POINTL* pptlSrc);
// The raster operation of a bit-block transfer: the ROP3 of the mask's 1 bits in bits 0-7, that of
// its 0 bits in bits 8-15.
using ROP4 = ULONG;
// Combines the target rectangle of a locked engine bitmap (BMF_1BPP to BMF_32BPP) with the
// source from the source point on (each pixel through the translation into the target's format),
// the brush from the brush origin (a solid colour of the target's format, or its pattern through
// its translation) and the destination itself, bit by bit by a ROP3: bit (P << 2 | S << 1 | D) of
// the code is the result. When the two ROP3 of the ROP4 differ, the 1-bit mask from the mask point
// picks the ROP3 of each pixel. Only what the ROP4 reads is needed: a source, a mask, a brush.
// Pixels outside the target, the source or the mask bitmap, or the clip, stay as they are; a
// source within the target bitmap is read as it was before. FALSE for unknown objects, a device
// surface, a missing rectangle, or a missing source, source point, mask or brush the ROP4 needs.
GDI_API BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                       RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                       ROP4 rop4);
// Copies the source rectangle into the destination rectangle of two locked engine bitmaps,
// scaled by nearest neighbour (a reversed rectangle mirrors), each pixel through the translation
// and within the clip. With a 1-bit mask (from the mask point, stretched with the source) only the
// pixels whose mask bit is set are copied. Every mode draws as COLORONCOLOR (HALFTONE too, and
// the call log names the mode asked for); the colour adjustment and halftone origin are not used.
// FALSE with a mask of more than one bit, unknown objects or null rectangles.
GDI_API BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                           COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                           POINTL* pptlMask, ULONG iMode);
// EngStretchBlt with a ROP4 as EngBitBlt takes it: the stretched source, the brush from (0, 0) and
// the destination combined by the ROP3 that the stretched mask picks for each pixel. FALSE also
// for a missing mask or brush the ROP4 needs.
GDI_API BOOL EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                              COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                              POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, ROP4 rop4);

// ---- Fonts ----
// A glyph's handle: for the engine's TrueType fonts, the glyph's index in the font.
using HGLYPH = ULONG;
// A distance in font design units.
using FWORD = SHORT;
// A byte offset from the start of the record that holds it.
using PTRDIFF = LONG_PTR;

// The font of a drawing call, as the engine realised it for the device.
struct FONTOBJ {
    ULONG iUniq;        // the realisation's id: equal ids are the same font at the same size and transform
    ULONG iFace;        // the face's index among the engine's fonts
    ULONG cxMax;        // the widest glyph, in device pixels
    FLONG flFontType;   // FO_TYPE_* and FO_SIM_*
    ULONG_PTR iTTUniq;  // the font file's id
    ULONG_PTR iFile;    // the font file's handle
    SIZEL sizLogResPpi; // the device resolution the font was realised for (pixels per inch)
    ULONG ulStyleSize;  // the size in points the font was asked for
    void* pvConsumer;   // the driver's own, null until it sets it
    void* pvProducer;   // the font producer's own
};
static_assert(sizeof(FONTOBJ) == 64 && offsetof(FONTOBJ, flFontType) == 12 &&
              offsetof(FONTOBJ, iTTUniq) == 16 && offsetof(FONTOBJ, sizLogResPpi) == 32 &&
              offsetof(FONTOBJ, ulStyleSize) == 40 && offsetof(FONTOBJ, pvConsumer) == 48 &&
              offsetof(FONTOBJ, pvProducer) == 56);
constexpr FLONG FO_TYPE_RASTER = 0x1;
constexpr FLONG FO_TYPE_DEVICE = 0x2;
constexpr FLONG FO_TYPE_TRUETYPE = 0x4;
// The engine makes the glyphs bolder than the face draws them.
constexpr FLONG FO_SIM_BOLD = 0x2000;
// The engine slants the glyphs of an upright face.
constexpr FLONG FO_SIM_ITALIC = 0x4000;

// FONTOBJ_cGetGlyphs's modes: the glyphs as bitmaps or as outline paths.
constexpr ULONG FO_HGLYPHS = 0;
constexpr ULONG FO_GLYPHBITS = 1;
constexpr ULONG FO_PATHOBJ = 2;

// The Panose classification of a face.
struct PANOSE {
    BYTE bFamilyType;
    BYTE bSerifStyle;
    BYTE bWeight;
    BYTE bProportion;
    BYTE bContrast;
    BYTE bStrokeVariation;
    BYTE bArmStyle;
    BYTE bLetterform;
    BYTE bMidline;
    BYTE bXHeight;
};
static_assert(sizeof(PANOSE) == 10);

// What the engine knows of a font face: its names (UTF-16, zero-terminated, at byte offsets from
// the record's start) and its metrics in design units, y growing upwards.
struct IFIMETRICS {
    ULONG cjThis; // the record with its names
    ULONG cjIfiExtra;
    PTRDIFF dpwszFamilyName;
    PTRDIFF dpwszStyleName;
    PTRDIFF dpwszFaceName;
    PTRDIFF dpwszUniqueName;
    PTRDIFF dpFontSim;
    LONG lEmbedId;
    LONG lItalicAngle; // tenths of a degree
    LONG lCharBias;
    PTRDIFF dpCharSets;
    BYTE jWinCharSet;        // ANSI_CHARSET, SHIFTJIS_CHARSET, ...
    BYTE jWinPitchAndFamily; // FIXED_PITCH or VARIABLE_PITCH with an FF_* family
    USHORT usWinWeight;      // 400 normal, 700 bold
    FLONG flInfo;
    USHORT fsSelection;
    USHORT fsType; // the embedding rights of the face (its OS/2 table's fsType)
    FWORD fwdUnitsPerEm;
    FWORD fwdLowestPPEm;
    FWORD fwdWinAscender;
    FWORD fwdWinDescender;
    FWORD fwdMacAscender;
    FWORD fwdMacDescender;
    FWORD fwdMacLineGap;
    FWORD fwdTypoAscender;
    FWORD fwdTypoDescender;
    FWORD fwdTypoLineGap;
    FWORD fwdAveCharWidth;
    FWORD fwdMaxCharInc;
    FWORD fwdCapHeight;
    FWORD fwdXHeight;
    FWORD fwdSubscriptXSize;
    FWORD fwdSubscriptYSize;
    FWORD fwdSubscriptXOffset;
    FWORD fwdSubscriptYOffset;
    FWORD fwdSuperscriptXSize;
    FWORD fwdSuperscriptYSize;
    FWORD fwdSuperscriptXOffset;
    FWORD fwdSuperscriptYOffset;
    FWORD fwdUnderscoreSize;
    FWORD fwdUnderscorePosition;
    FWORD fwdStrikeoutSize;
    FWORD fwdStrikeoutPosition;
    BYTE chFirstChar;
    BYTE chLastChar;
    BYTE chDefaultChar;
    BYTE chBreakChar;
    WCHAR wcFirstChar;
    WCHAR wcLastChar;
    WCHAR wcDefaultChar;
    WCHAR wcBreakChar;
    POINTL ptlBaseline;
    POINTL ptlAspect;
    POINTL ptlCaret;
    RECTL rclFontBox;
    BYTE achVendId[4];
    ULONG cKerningPairs;
    ULONG ulPanoseCulture;
    PANOSE panose;
};
static_assert(sizeof(IFIMETRICS) == 216);
static_assert(offsetof(IFIMETRICS, dpwszFamilyName) == 8 && offsetof(IFIMETRICS, dpwszFaceName) == 24 &&
              offsetof(IFIMETRICS, dpCharSets) == 64 && offsetof(IFIMETRICS, jWinCharSet) == 72 &&
              offsetof(IFIMETRICS, jWinPitchAndFamily) == 73 && offsetof(IFIMETRICS, usWinWeight) == 74 &&
              offsetof(IFIMETRICS, fsType) == 82 && offsetof(IFIMETRICS, fwdUnitsPerEm) == 84 &&
              offsetof(IFIMETRICS, fwdWinAscender) == 88 && offsetof(IFIMETRICS, fwdWinDescender) == 90 &&
              offsetof(IFIMETRICS, wcDefaultChar) == 144 && offsetof(IFIMETRICS, rclFontBox) == 172 &&
              offsetof(IFIMETRICS, panose) == 200);
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE VARIABLE_PITCH = 0x2;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;

// A glyph bitmap: one bit a pixel, 1 drawn, the leftmost pixel in a byte's high bit, rows from
// the top, each (cx + 7) / 8 bytes with no further padding.
struct GLYPHBITS {
    POINTL ptlOrigin; // the bitmap's top-left pixel relative to the glyph's position
    SIZEL sizlBitmap; // 0 x 0 for a glyph that draws nothing (a space)
    BYTE aj[1];
};
static_assert(offsetof(GLYPHBITS, sizlBitmap) == 8 && offsetof(GLYPHBITS, aj) == 16);

union GLYPHDEF {
    GLYPHBITS* pgb; // FO_GLYPHBITS
    PATHOBJ* ppo;   // FO_PATHOBJ
};
static_assert(sizeof(GLYPHDEF) == 8);

// A 32.32 fixed-point vector.
struct POINTQF {
    LARGE_INTEGER x;
    LARGE_INTEGER y;
};

// One glyph of a font as FONTOBJ_cGetGlyphs gives it. Distances along the baseline (fxD, fxA,
// fxAB) and along the ascent (fxInkTop, fxInkBottom, upwards) are 28.4 device pixels.
struct GLYPHDATA {
    GLYPHDEF gdf;
    HGLYPH hg;
    FIX fxD;         // the advance width
    FIX fxA;         // the left side bearing
    FIX fxAB;        // the advance minus the right side bearing
    FIX fxInkTop;    // the top of the ink above the baseline
    FIX fxInkBottom; // the bottom of the ink (negative below the baseline)
    RECTL rclInk;    // the ink box in device pixels relative to the glyph's position
    POINTQF ptqD;    // the advance vector in device space
};
static_assert(sizeof(GLYPHDATA) == 64 && offsetof(GLYPHDATA, hg) == 8 && offsetof(GLYPHDATA, fxD) == 12 &&
              offsetof(GLYPHDATA, fxInkTop) == 24 && offsetof(GLYPHDATA, rclInk) == 32 &&
              offsetof(GLYPHDATA, ptqD) == 48);

// A kerning pair of a font (DrvQueryFontTree's QFT_KERNPAIRS list ends with an all-zero pair).
struct FD_KERNINGPAIR {
    WCHAR wcFirst;
    WCHAR wcSecond;
    FWORD fwdKern;
};
static_assert(sizeof(FD_KERNINGPAIR) == 6);
// DrvQueryFontTree's modes.
constexpr ULONG QFT_LIGATURES = 1;
constexpr ULONG QFT_KERNPAIRS = 2;
constexpr ULONG QFT_GLYPHSET = 3;
// DrvQueryAdvanceWidths's modes.
constexpr ULONG QAW_GETWIDTHS = 0;
constexpr ULONG QAW_GETEASYWIDTHS = 1;

// ---- Strings ----
// One glyph of a string: its handle, its glyph data (the bitmap form) and its position (the
// glyph's origin on the baseline, device pixels).
struct GLYPHPOS {
    HGLYPH hg;
    GLYPHDEF* pgdf;
    POINTL ptl;
};
static_assert(sizeof(GLYPHPOS) == 24 && offsetof(GLYPHPOS, pgdf) == 8 && offsetof(GLYPHPOS, ptl) == 16);

// The string of a drawing call.
struct STROBJ {
    ULONG cGlyphs;
    FLONG flAccel;     // SO_*
    ULONG ulCharInc;   // with SO_FLAG_DEFAULT_PLACEMENT: the fixed distance from glyph to glyph
    RECTL rclBkGround; // the string's background box (the opaque rectangle of the text)
    GLYPHPOS* pgp;     // every glyph's position, or null: enumerate with STROBJ_bEnum
    WCHAR* pwszOrg;    // the string's characters (glyph indices with SO_GLYPHINDEX_TEXTOUT)
};
static_assert(sizeof(STROBJ) == 48 && offsetof(STROBJ, flAccel) == 4 && offsetof(STROBJ, ulCharInc) == 8 &&
              offsetof(STROBJ, rclBkGround) == 12 && offsetof(STROBJ, pgp) == 32 &&
              offsetof(STROBJ, pwszOrg) == 40);
// The glyphs stand ulCharInc apart along the string's direction.
constexpr FLONG SO_FLAG_DEFAULT_PLACEMENT = 0x1;
// The glyphs' positions lie on one horizontal line.
constexpr FLONG SO_HORIZONTAL = 0x2;
// The glyphs' positions lie on one vertical line (vertical writing).
constexpr FLONG SO_VERTICAL = 0x4;
// The string runs right to left (or bottom to top).
constexpr FLONG SO_REVERSED = 0x8;
// pwszOrg holds glyph indices, not characters.
constexpr FLONG SO_GLYPHINDEX_TEXTOUT = 0x100;

// ---- Font services ----
// The font's face metrics and names, kept with the font; null for an unknown font.
GDI_API IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo);
// The font's transform from its design space (y growing downwards, design units) to the device:
// the em square scaled to the font's size and turned by its escapement. Null for an unknown font.
GDI_API XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo);
// One glyph (cGlyph 1, its handle in phg) as a bitmap (FO_GLYPHBITS) or an outline path in 28.4
// device coordinates relative to the glyph's position, of closed figures (FO_PATHOBJ): *ppvGlyph
// receives its GLYPHDATA, kept with the font until the font goes (the path is the font's: the
// driver does not delete it). Answers 1, or 0 for an unknown font, another mode or count, a null
// handle or answer pointer, or a handle past the font's glyphs.
GDI_API ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, void** ppvGlyph);

// ---- String services ----
// Restarts the string's enumeration at its first glyph.
GDI_API void STROBJ_vEnumStart(STROBJ* pstro);
// Gives the next batch of the string's glyphs (*pc of them at *ppgpos, the engine's, valid while
// the string lives); TRUE while more batches follow. Past the end: 0 glyphs and FALSE; an unknown
// string or a null argument: DDI_ERROR.
GDI_API BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos);

// ---- Drawing text on engine bitmaps ----
// Draws the string in the font on a locked engine bitmap (BMF_1BPP to BMF_32BPP), within the
// clip (null or trivial: the whole bitmap): first the opaque rectangle (when both it and the
// opaque brush are given) with the opaque brush, then each glyph's bitmap pixels and the extra
// rectangles (a list ended by an empty rectangle, may be null) with the foreground brush and the
// mix's foreground ROP2. Pattern brushes tile from the brush origin (null: 0, 0). FALSE for an
// unknown object, a device surface or a missing foreground brush.
GDI_API BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                        RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
