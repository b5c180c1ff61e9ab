// Path output: the engine's strokes, fills and stroke-and-fills. Each call brings the device's
// graphics state up to date and writes the path as one path record (or one per figure for a
// stroke of closed figures); paths that the device cannot take go back to the engine.
#include "gr64/entry_points.h"
#include "gr64/drawing/graphics_state.h"
#include "gr64/device/render_pdev.h"

#include "gdi/objects.h"
#include "platform/winbase.h"

namespace gryn::render {

namespace {

// The error result of the path calls (the last error is set).
constexpr BOOL kPathError = static_cast<BOOL>(0xFFFFFFFF);
// The colour of the second colour slot of a line.
constexpr std::uint32_t kWhite = 0xFFFFFF;

// What the opening of a path call leaves to do.
enum class Opening { Draw, Done };

// The opening that every path call starts with: an invalid device state is an error, a device
// state that draws no paths answers "handled", a failed job answers "not drawn". Draw with the
// device state, or Done with the result in *result.
Opening Open(SURFOBJ* surface, RenderPdev** pdev, BOOL* result) {
    *pdev = GrPdevOfSurface(surface); // sets the last error for an invalid one
    if (!*pdev) {
        *result = kPathError;
        return Opening::Done;
    }
    if ((*pdev)->hiddenFunc18 != 0) {
        *result = TRUE;
        return Opening::Done;
    }
    if ((*pdev)->stateFlags & kPdevJobFailed) {
        *result = FALSE;
        return Opening::Done;
    }
    return Opening::Draw;
}

// Realises the brush and writes it; null (with the last error set) when it cannot.
GrRealizedBrush* SetDrawBrush(RenderPdev* pdev, SURFOBJ* surface, BRUSHOBJ* brush, POINTL* origin) {
    GrRealizedBrush* realized = GrGetDrawBrush(pdev, surface, brush, origin);
    if (!realized || !GrSetBrush(pdev, realized)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return realized;
}

// Writes the background mode, the ROP of the colour state's ROP2 and the clip; false when one
// cannot be written (a clip that cannot be set must not leave the path drawn unclipped).
bool SetBackgroundRopClip(RenderPdev* pdev, ULONG background, const ColorState& colors, CLIPOBJ* clip) {
    return GrSetBackground(pdev, background) && GrSetRop(pdev, GrRop2ToRop3(colors.rop2)) &&
           GrSetClip(pdev, clip) != -1;
}

// The background mode of a fill: the mix's, but opaque for a colour pattern.
ULONG FillBackground(const GrRealizedBrush* brush, const ColorState& colors) {
    return brush->kind == kGrBrushColor ? kGrBackgroundOpaque : colors.backgroundMode;
}

bool Winding(FLONG options) {
    return (options & FP_WINDINGMODE) != 0;
}

bool PatternBrush(const BRUSHOBJ* brush) {
    return !brush || brush->iSolidColor == BRUSHOBJ_PATTERN;
}

// How far a fill followed by a stroke came.
enum class FillStroke { FillFailed, StrokeFailed, Both };

FillStroke FillThenStroke(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* pen,
                          LINEATTRS* line, BRUSHOBJ* fill, POINTL* origin, MIX mix, FLONG options) {
    // Only a fill that was drawn counts: the error result is not a drawn fill.
    if (GrFillPath(surface, path, clip, fill, origin, mix, options) != TRUE) {
        return FillStroke::FillFailed;
    }
    if (GrStrokePath(surface, path, clip, xform, pen, origin, line, mix) != TRUE) {
        return FillStroke::StrokeFailed;
    }
    return FillStroke::Both;
}

// A stroke-and-fill drawn as a fill and a stroke. When the fill is drawn and the stroke is not,
// answering "not drawn" would make the engine draw the fill a second time: the engine strokes the
// path itself and its answer is the call's.
BOOL StrokeAndFillInTwo(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* pen,
                        LINEATTRS* line, BRUSHOBJ* fill, POINTL* origin, MIX mix, FLONG options) {
    switch (FillThenStroke(surface, path, clip, xform, pen, line, fill, origin, mix, options)) {
    case FillStroke::Both:
        return TRUE;
    case FillStroke::StrokeFailed:
        return EngStrokePath(surface, path, clip, xform, pen, origin, line, mix) ? TRUE : FALSE;
    case FillStroke::FillFailed:
        break;
    }
    return FALSE;
}

} // namespace

BOOL GrStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* pen,
                  POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
    RenderPdev* pdev = nullptr;
    BOOL result = FALSE;
    if (Open(surface, &pdev, &result) == Opening::Done) {
        return result;
    }
    // A pattern pen is the engine's to draw.
    if (PatternBrush(pen) || !line) {
        return FALSE;
    }
    LineState lineState{};
    std::uint16_t geometric = 0;
    if (!GrConvertLineAttrs(pdev, line, pen->iSolidColor, xform, &lineState, &geometric) && geometric) {
        return FALSE;
    }
    if (!GrSetLineAttrs(pdev, &lineState)) {
        return FALSE;
    }
    const GrRealizedBrush* brush = SetDrawBrush(pdev, surface, pen, brushOrigin);
    if (!brush) {
        return kPathError;
    }
    ColorState colors{};
    GrSplitMix(pdev, mix, &colors, 0);
    if (!SetBackgroundRopClip(pdev, colors.backgroundMode, colors, clip)) {
        return FALSE;
    }
    colors.firstColor = pen->iSolidColor;
    colors.secondColor = kWhite;
    colors.thirdColor = 0;
    colors.hasThirdColor = 0;
    GrSwapColorState(&colors);
    colors.kind = kGrDrawLine;
    colors.hostManaged = brush->hostManaged;
    if (!GrSetColor(pdev, &colors)) {
        return FALSE;
    }
    // A geometric line of a path above the curve limit is widened by the engine; a cosmetic one
    // is written whatever its length.
    if (!GrPathWithinLimit(pdev, path) && geometric) {
        return EngStrokePath(surface, path, clip, xform, pen, brushOrigin, line, mix) ? TRUE : FALSE;
    }
    return GrWritePath(pdev, path, kGrModeStroke) ? TRUE : FALSE;
}

BOOL GrFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                FLONG options) {
    RenderPdev* pdev = nullptr;
    BOOL result = FALSE;
    if (Open(surface, &pdev, &result) == Opening::Done) {
        return result;
    }
    const GrRealizedBrush* realized = SetDrawBrush(pdev, surface, brush, brushOrigin);
    if (!realized) {
        return kPathError;
    }
    ColorState colors{};
    GrSplitMix(pdev, mix, &colors, 0);
    colors.firstColor = realized->firstColor;
    colors.secondColor = realized->secondColor;
    colors.thirdColor = 0;
    colors.hasThirdColor = 0;
    GrSwapColorState(&colors);
    colors.kind = kGrDrawFill;
    colors.hostManaged = realized->hostManaged;
    if (!GrSetColor(pdev, &colors) ||
        !SetBackgroundRopClip(pdev, FillBackground(realized, colors), colors, clip)) {
        return FALSE;
    }
    if (!GrPathWithinLimit(pdev, path)) {
        return EngFillPath(surface, path, clip, brush, brushOrigin, mix, options) ? TRUE : FALSE;
    }
    return GrWritePath(pdev, path, Winding(options) ? kGrModeFillWinding : kGrModeFillAlternate) ? TRUE
                                                                                                 : FALSE;
}

BOOL GrFillThenStroke(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* pen,
                      LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options) {
    return FillThenStroke(surface, path, clip, xform, pen, line, fill, brushOrigin, mix, options) ==
                   FillStroke::Both
               ? TRUE
               : FALSE;
}

extern "C" {

BOOL DrvStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* line, MIX mix) {
    return GrStrokePath(surface, path, clip, xform, brush, brushOrigin, line, mix);
}

BOOL DrvFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                 MIX mix, FLONG options) {
    return GrFillPath(surface, path, clip, brush, brushOrigin, mix, options);
}

BOOL DrvStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                          LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options) {
    RenderPdev* pdev = nullptr;
    BOOL result = FALSE;
    if (Open(surface, &pdev, &result) == Opening::Done) {
        return result;
    }
    // A pattern on either side: the device's stroke-and-fill takes solid colours only.
    if (PatternBrush(fill) || PatternBrush(stroke)) {
        return StrokeAndFillInTwo(surface, path, clip, xform, stroke, line, fill, brushOrigin, mix, options);
    }
    LineState lineState{};
    std::uint16_t geometric = 0;
    if (!line || !GrConvertLineAttrs(pdev, line, stroke->iSolidColor, xform, &lineState, &geometric)) {
        return FALSE;
    }
    const bool withinLimit = GrPathWithinLimit(pdev, path) != 0;
    // A cosmetic line is written whatever the path's length; the fill then goes to the engine.
    if (!withinLimit && !geometric) {
        return StrokeAndFillInTwo(surface, path, clip, xform, stroke, line, fill, brushOrigin, mix, options);
    }
    if (!GrSetLineAttrs(pdev, &lineState)) {
        return FALSE;
    }
    const GrRealizedBrush* realized = SetDrawBrush(pdev, surface, fill, brushOrigin);
    if (!realized) {
        return kPathError;
    }
    ColorState colors{};
    GrSplitMix(pdev, mix, &colors, 1);
    if (!SetBackgroundRopClip(pdev, FillBackground(realized, colors), colors, clip)) {
        return FALSE;
    }
    colors.firstColor = realized->firstColor;
    colors.secondColor = realized->secondColor;
    colors.unused = kWhite;
    colors.thirdColor = stroke->iSolidColor;
    colors.hasThirdColor = 1;
    colors.kind = kGrDrawLineAndFill;
    GrSwapColorState(&colors);
    colors.hostManaged = realized->hostManaged;
    if (!GrSetColor(pdev, &colors)) {
        return FALSE;
    }
    if (!withinLimit) {
        return EngStrokeAndFillPath(surface, path, clip, xform, stroke, line, fill, brushOrigin, mix, options)
                   ? TRUE
                   : FALSE;
    }
    const BYTE mode = Winding(options) ? kGrModeStrokeFillWinding : kGrModeStrokeFillAlternate;
    return GrWritePath(pdev, path, mode) ? TRUE : FALSE;
}

} // extern "C"

} // namespace gryn::render
