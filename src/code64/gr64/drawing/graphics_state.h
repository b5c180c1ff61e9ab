// The device's graphics state as the display list sets it: the colour state a drawing call
// assembles, the realized brush, the state records (colour, ROP, background, brush, line
// attributes), the clip step and the page cache that keeps each record from being repeated.
#pragma once

#include "gdi/gdi.h"
#include "gdi/objects.h"

#include <cstddef>
#include <cstdint>

namespace gryn::render {

struct OutputStream;
struct RenderPdev;

// Record opcodes of the graphics state and the clip.
inline constexpr BYTE kGrRecordRect = 0x10;
inline constexpr BYTE kGrRecordPathCurves = 0x11;
inline constexpr BYTE kGrRecordPathLines = 0x12;
inline constexpr BYTE kGrRecordSpans = 0x13;
inline constexpr BYTE kGrRecordColor = 0x30;
inline constexpr BYTE kGrRecordRop = 0x31;
inline constexpr BYTE kGrRecordBackground = 0x32;
inline constexpr BYTE kGrRecordLineWidth = 0x33;
inline constexpr BYTE kGrRecordDashOffset = 0x34;
inline constexpr BYTE kGrRecordEndCap = 0x35;
inline constexpr BYTE kGrRecordJoin = 0x36;
inline constexpr BYTE kGrRecordClipReset = 0x37;
inline constexpr BYTE kGrRecordBrush = 0x40;

// The modes of the rectangle and path records: how the device draws the shape.
inline constexpr BYTE kGrModeStroke = 0;
inline constexpr BYTE kGrModeFillAlternate = 1;
inline constexpr BYTE kGrModeFillWinding = 2;
inline constexpr BYTE kGrModeStrokeFillAlternate = 3;
inline constexpr BYTE kGrModeStrokeFillWinding = 4;
inline constexpr BYTE kGrModeClip = 5;

// Background modes.
inline constexpr std::uint16_t kGrBackgroundTransparent = 1;
inline constexpr std::uint16_t kGrBackgroundOpaque = 2;

// Drawing kinds of a colour state.
inline constexpr std::uint16_t kGrDrawFill = 0;
inline constexpr std::uint16_t kGrDrawLine = 1;
inline constexpr std::uint16_t kGrDrawText = 2;
inline constexpr std::uint16_t kGrDrawLineAndFill = 3;
inline constexpr std::uint16_t kGrDrawImage = 4;

// The colours and mix a drawing call assembles before it draws.
struct ColorState {
    std::uint16_t rop2;           // the foreground ROP2 (the low byte of the mix)
    std::uint16_t backgroundMode; // kGrBackground*
    std::uint32_t secondColor;    // the background or second brush colour
    std::uint32_t firstColor;     // the drawing colour
    std::uint32_t unused;         // no record carries it
    std::uint32_t thirdColor;     // the line colour of a stroke-and-fill
    std::uint16_t hasThirdColor;  // 1 when the third colour is present
    std::uint16_t kind;           // kGrDraw*
    std::uint32_t hostManaged;    // 1 when the host already colour-managed the brush's colour
};

// Brush kinds.
inline constexpr std::uint16_t kGrBrushSolid = 0;
inline constexpr std::uint16_t kGrBrushMono = 2;
inline constexpr std::uint16_t kGrBrushColor = 3;

// The device form of a brush; its pattern bytes (patternBytes of them) follow the header in the
// same block.
struct GrRealizedBrush {
    std::uint16_t kind; // kGrBrush*
    std::uint16_t originX, originY;
    std::uint32_t firstColor;
    std::uint32_t secondColor;
    std::uint16_t bitsPerPixel; // of the pattern: 1 or 24
    std::uint16_t patternSize;  // the pattern's edge in pixels
    std::uint32_t hostManaged;
    std::uint32_t patternBytes; // the pattern bytes that follow the header
};
inline const BYTE* GrBrushBits(const GrRealizedBrush* brush) {
    return reinterpret_cast<const BYTE*>(brush + 1);
}

// The line attributes as the device takes them.
struct LineState {
    std::uint16_t reserved;  // always 0
    std::uint16_t dashScale; // device pixels per mask bit, 1 to 255
    std::uint16_t join;      // 0 round, 1 bevel, 2 miter
    std::uint16_t endCap;    // 0 round, 1 butt, 2 square
    std::uint16_t width;     // device pixels, at least 1
    std::uint16_t dashOffset;
    std::uint32_t miterLimit; // times 256
    std::uint32_t dashMask;   // 0xFFFFFFFF solid; else bit 31 is the first mask bit
    std::uint32_t color;      // the pen's solid colour
};

// What was last written on the page; a known flag of 0 means nothing was.
struct GraphicsStateCache {
    std::uint16_t ropKnown;
    std::uint8_t rop; // as passed in
    std::uint16_t backgroundKnown;
    std::uint8_t background;
    std::uint16_t brushKnown;
    std::uint16_t brushKind;
    std::uint16_t brushOriginX, brushOriginY;
    std::uint16_t colorKnown;
    std::uint16_t colorBackgroundMode;
    std::uint16_t colorHasThird;
    std::uint32_t secondColor, firstColor, thirdColor;
    std::uint16_t colorKind;
    std::uint32_t colorHostManaged; // kept, never compared
    std::uint16_t lineKnown;
    std::uint16_t lineWidth;
    std::uint32_t lineDashMask;
    std::uint8_t lineEndCap, lineJoin, lineDashOffset;
    std::uint32_t lineMiterLimit;
    std::uint32_t lineDashScale;
};

// Clip kinds of the clip cache.
inline constexpr std::uint32_t kGrClipNone = 0;
inline constexpr std::uint32_t kGrClipRect = 1;
inline constexpr std::uint32_t kGrClipPath = 3;

// The clip last written on the page.
struct ClipCache {
    std::uint32_t valid;
    std::uint32_t clipId; // the clip object's unique id
    const BYTE* token;    // the clip record written; only its being non-null is used
    std::uint32_t kind;   // kGrClip*
    std::int32_t rect[4]; // left, top, right, bottom (kind kGrClipRect)
};

// ---- State records ----
// Each writes its record only when the value differs from the one last written on the page, and
// caches the value once the record is written. 1, or 0 when the record cannot be written (the
// cache is then unchanged) or the argument is null.
int GrSetRop(RenderPdev* pdev, ULONG rop3);
int GrSetBackground(RenderPdev* pdev, ULONG mode);
// A pattern brush is written on every call, a solid brush when it is the page's first brush or
// follows a pattern brush. 0 also for an unknown brush kind or a colour pattern of neither 1 nor
// 24 bits per pixel.
int GrSetBrush(RenderPdev* pdev, const GrRealizedBrush* brush);
// The host-managed flag alone never writes a record.
int GrSetColor(RenderPdev* pdev, const ColorState* state);

// Sets the ROP2, background mode and third-colour flag of a colour state from a mix; always 1.
int GrSplitMix(RenderPdev* pdev, MIX mix, ColorState* state, int withThird);
// Exchanges the red and blue bytes of a colour value.
std::uint32_t GrSwapRedBlue(std::uint32_t value);
// Exchanges them in the first and second colour, and in the third when it is not 0.
void GrSwapColorState(ColorState* state);
// The brush a drawing call draws with: the engine's realisation of a pattern brush (origin set to
// the low 8 bits of the brush origin), or the device state's solid-colour slot filled from a
// solid brush. Null without a brush object or when the engine cannot realise the pattern. The
// brush stays the engine's or the device state's.
GrRealizedBrush* GrGetDrawBrush(RenderPdev* pdev, SURFOBJ* surface, BRUSHOBJ* brush, const POINTL* origin);

// ---- Clip ----
// Sets the clip of the following drawing (null or trivial: no clip). The same rectangle or the
// same path clip as the last one written on the page is not written again. -1 when a record that
// is due cannot be written (the drawing must then fail: drawing unclipped would be wrong) or the
// engine gives no clip path; 0 when no clip is active; any other value when one is.
int GrSetClip(RenderPdev* pdev, CLIPOBJ* clip);
// Writes the clip region's pixels within the target rectangle's coordinate range as span
// records of at most 2000 spans each. The last record written, or null when there are no spans
// or memory runs short.
BYTE* GrWriteClipSpans(OutputStream* stream, CLIPOBJ* clip, const RECTL* target);
// 0 when the device state limits paths to 5000 curves and the path has more; else 1.
int GrPathWithinLimit(const RenderPdev* pdev, const PATHOBJ* path);
// The device state's clip cache: made empty at enable (1, or 0 when memory runs short), its
// valid flag cleared at each page start, freed at disable. Null is ignored.
int GrAllocClipCache(RenderPdev* pdev);
void GrResetClipCache(ClipCache* cache);
void GrFreeClipCache(RenderPdev* pdev, ClipCache* cache);

// ---- Path and rectangle records ----
// Writes a path record of the mode (the clip mode included) holding every subpath of the path,
// sized from the path's own enumeration. A stroke (mode 0) of several subpaths of which one is
// closed is written as GrWritePathPerSubpath writes it. The (first) record, or null when the path
// is malformed (a Bézier block whose points are not whole curves, points outside a subpath) or
// memory runs short; nothing is left in the stream on failure.
BYTE* GrWritePath(RenderPdev* pdev, PATHOBJ* path, BYTE mode);
// Writes one path record per subpath: each with its own closed flag, the whole path's bounds, and
// the curve opcode from the first record that holds a Bézier segment on. The first record, or
// null as GrWritePath and for a path without subpaths.
BYTE* GrWritePathPerSubpath(RenderPdev* pdev, PATHOBJ* path, BYTE mode);
// Writes the path's word count and subpaths, as a path record holds them, into the buffer of
// bufferBytes bytes, with dx added to every x and dy to every y; closed (when given) tells whether
// a figure is closed. The bytes written (a multiple of 4), or 0 when the path is malformed, has an
// empty block or does not fit the buffer.
ULONG GrWritePathPoints(RenderPdev* pdev, PATHOBJ* path, BOOL* closed, BYTE* buffer, std::size_t bufferBytes,
                        LONG dx, LONG dy);
// Writes a rectangle record of the mode: the rectangle alone for the clip modes 5 and 6, else the
// rectangle and the second one. The record, or null when it cannot be reserved or a rectangle it
// needs is missing.
BYTE* GrWriteRectRecord(OutputStream* stream, const RECTL* rect, const RECTL* second, BYTE mode);
// The ROP3 that the path calls write for a ROP2 (its low byte).
BYTE GrRop2ToRop3(ULONG rop2);

// ---- Path output ----
// The engine's path calls after their device-state check: 1 when drawn (as records, or by the
// engine for a path above the curve limit), 0 when not drawn (the engine draws it: pattern pens,
// lines the device cannot draw, a failed record, a failed job), 0xFFFFFFFF with last error 87 for
// an invalid device state or 8 when the brush cannot be realised. A device state that draws no
// paths answers 1 and writes nothing.
BOOL GrStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* pen,
                  POINTL* brushOrigin, LINEATTRS* line, MIX mix);
BOOL GrFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                FLONG options);
// GrFillPath with the fill brush, then (only when the fill was drawn) GrStrokePath with the pen
// and the fill mix: 1 when both were drawn, else 0.
BOOL GrFillThenStroke(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* pen,
                      LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options);

// ---- Line attributes ----
// The transform's scale in 1/256 units: -1 for none, 0 for one the device cannot follow.
int GrXformScale(XFORMOBJ* transform);
// Converts the engine's line attributes; geometric (when given) is set to 1 for a geometric
// line. 0 only for a geometric line the device cannot draw (the engine must draw it), else 1.
int GrConvertLineAttrs(RenderPdev* pdev, const LINEATTRS* attrs, std::uint32_t penColor, XFORMOBJ* transform,
                       LineState* line, std::uint16_t* geometric);
// Writes the line-attribute records that differ from the page's last ones; 1, or 0 when one
// cannot be written.
int GrSetLineAttrs(RenderPdev* pdev, const LineState* line);

} // namespace gryn::render
