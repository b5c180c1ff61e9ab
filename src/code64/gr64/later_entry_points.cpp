// The glyph mode and the font queries of a library without device fonts: each checks its device
// state and answers its failure value.
#include "gr64/entry_points.h"
#include "gr64/device/render_pdev.h"

#include "platform/winbase.h"

namespace gryn::render {

namespace {

// The glyph modes of the engine: glyph bitmaps.
constexpr ULONG kGlyphBits = 1;
// Font-tree modes.
constexpr ULONG kQueryKerningPairs = 2;
constexpr ULONG kQueryGlyphSet = 3;
// An empty, zero-terminated kerning-pair list (three zero words per pair).
const ULONG kNoKerningPairs[3] = {0, 0, 0};

} // namespace

extern "C" {

ULONG DrvGetGlyphMode(DHPDEV pdev, FONTOBJ*) {
    return GrPdevOf(pdev) ? kGlyphBits : 0;
}

// The library offers no device fonts: the font queries answer empty or failing results.
IFIMETRICS* DrvQueryFont(DHPDEV pdev, ULONG_PTR, ULONG, ULONG_PTR* id) {
    if (GrPdevOf(pdev) && id) {
        *id = 0;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}
void* DrvQueryFontTree(DHPDEV pdev, ULONG_PTR, ULONG, ULONG mode, ULONG_PTR* id) {
    if (!GrPdevOf(pdev)) {
        return nullptr;
    }
    if (id) {
        *id = 0;
    }
    if (mode == kQueryKerningPairs) {
        return const_cast<ULONG*>(kNoKerningPairs);
    }
    if (mode != kQueryGlyphSet) {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    return nullptr;
}
LONG DrvQueryFontData(DHPDEV pdev, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, void*, ULONG) {
    GrPdevOf(pdev);
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<LONG>(0xFFFFFFFF);
}
BOOL DrvQueryAdvanceWidths(DHPDEV pdev, FONTOBJ*, ULONG mode, HGLYPH*, void*, ULONG count) {
    // An invalid device state answers 0 without an error code.
    if (!GrCheckPdev(pdev)) {
        return FALSE;
    }
    if (mode > 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (count == 0) {
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

} // extern "C"

} // namespace gryn::render
