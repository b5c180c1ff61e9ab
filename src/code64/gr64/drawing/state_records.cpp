// The state records of the display list (colour, ROP, background mode, brush), each written only
// when its value differs from the one last written on the page, and the colour-state helpers of
// the drawing calls.
#include "gr64/drawing/graphics_state.h"
#include "gr64/drawing/page_drawing.h"
#include "gr64/device/render_pdev.h"

#include "gdi/objects.h"

#include <algorithm>
#include <cstring>

namespace gryn::render {

namespace {

void PutLe16(BYTE* at, std::uint16_t value) {
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
}

void PutColor(BYTE* at, std::uint32_t color) {
    at[0] = static_cast<BYTE>(color);
    at[1] = static_cast<BYTE>(color >> 8);
    at[2] = static_cast<BYTE>(color >> 16);
}

// A zeroed record of size bytes with its opcode; null when it cannot be reserved.
BYTE* ReserveRecord(RenderPdev* pdev, BYTE opcode, std::size_t size) {
    BYTE* record = GrStreamReserve(&pdev->stream, size);
    if (record) {
        std::memset(record, 0, size);
        record[0] = opcode;
    }
    return record;
}

// A four-byte record of an opcode and one value byte.
bool WriteByteRecord(RenderPdev* pdev, BYTE opcode, BYTE value) {
    BYTE* record = ReserveRecord(pdev, opcode, 4);
    if (record) {
        record[1] = value;
    }
    return record != nullptr;
}

// The ROP3 0xF0 (pattern copy) goes out as 0xCC (source copy).
BYTE RopRecordByte(BYTE rop3) {
    return rop3 == 0xF0 ? 0xCC : rop3;
}

// The pattern edge the brush record carries: 16, 32 or 64, else 0.
std::uint32_t PatternEdge(const GrRealizedBrush* brush) {
    const std::uint32_t size = brush->patternSize;
    return size == 16 || size == 32 || size == 64 ? size : 0;
}

// Record 0x40 of the brush; false for a brush kind the device does not know or when the record
// cannot be reserved. The pattern is read within the brush's own pattern bytes; what it lacks is
// written as zeros.
bool WriteBrushRecord(RenderPdev* pdev, const GrRealizedBrush* brush) {
    const std::uint32_t edge = PatternEdge(brush);
    std::uint32_t dataBytes = 0;
    switch (brush->kind) {
    case kGrBrushSolid:
        break;
    case kGrBrushMono:
        dataBytes = edge * edge / 8;
        break;
    case kGrBrushColor:
        if (brush->bitsPerPixel == 1) {
            dataBytes = edge * edge / 8;
        } else if (brush->bitsPerPixel == 24) {
            dataBytes = edge * edge * 3;
        } else {
            return false;
        }
        break;
    default:
        return false;
    }
    const std::size_t size = (dataBytes + 9) & ~std::size_t{3};
    BYTE* record = ReserveRecord(pdev, kGrRecordBrush, size);
    if (!record) {
        return false;
    }
    BYTE flags = 0;
    if (brush->kind == kGrBrushColor && brush->bitsPerPixel == 24) {
        flags |= 0x01;
    }
    if (brush->hostManaged != 0) {
        flags |= 0x40;
    }
    if (brush->kind != kGrBrushSolid) {
        flags |= 0x80;
    }
    record[1] = flags;
    record[2] = static_cast<BYTE>(edge);
    record[3] = 1;
    PutLe16(record + 4, static_cast<std::uint16_t>(dataBytes));
    std::memcpy(record + 6, GrBrushBits(brush), std::min(dataBytes, brush->patternBytes));
    return true;
}

// Record 0x30 of the colour state.
bool WriteColorRecord(RenderPdev* pdev, const ColorState* state) {
    const bool second = state->backgroundMode == kGrBackgroundOpaque;
    const bool third = state->hasThirdColor != 0;
    const std::size_t size = (3 + (second ? 3 : 0) + (third ? 3 : 0) + 7) & ~std::size_t{3};
    BYTE* record = ReserveRecord(pdev, kGrRecordColor, size);
    if (!record) {
        return false;
    }
    BYTE flags = 0x01;
    std::size_t at = 4;
    PutColor(record + at, state->firstColor);
    at += 3;
    if (second) {
        flags |= 0x08;
        PutColor(record + at, state->secondColor);
        at += 3;
    }
    if (third) {
        flags |= 0x10;
        PutColor(record + at, state->thirdColor);
    }
    if (state->kind == kGrDrawText) {
        flags |= 0x40;
    }
    if (state->hostManaged != 0) {
        flags |= 0x80;
    }
    record[1] = static_cast<BYTE>(size);
    record[2] = flags;
    return true;
}

// Whether the colour state differs from the one last written in what the record carries.
bool ColorChanged(const GraphicsStateCache& cache, const ColorState* state) {
    if (cache.colorKind != state->kind || cache.colorBackgroundMode != state->backgroundMode ||
        cache.colorHasThird != state->hasThirdColor) {
        return true;
    }
    if (cache.secondColor != state->secondColor || cache.firstColor != state->firstColor) {
        return true;
    }
    return state->hasThirdColor != 0 && cache.thirdColor != state->thirdColor;
}

} // namespace

int GrSetRop(RenderPdev* pdev, ULONG rop3) {
    GraphicsStateCache& cache = pdev->graphicsState;
    const auto rop = static_cast<BYTE>(rop3);
    if (cache.ropKnown && cache.rop == rop) {
        return 1;
    }
    if (!WriteByteRecord(pdev, kGrRecordRop, RopRecordByte(rop))) {
        return 0;
    }
    cache.rop = rop;
    cache.ropKnown = 1;
    return 1;
}

int GrSetBackground(RenderPdev* pdev, ULONG mode) {
    GraphicsStateCache& cache = pdev->graphicsState;
    const auto value = static_cast<BYTE>(mode);
    if (cache.backgroundKnown && cache.background == value) {
        return 1;
    }
    if (!WriteByteRecord(pdev, kGrRecordBackground, value)) {
        return 0;
    }
    cache.background = value;
    cache.backgroundKnown = 1;
    return 1;
}

int GrSetBrush(RenderPdev* pdev, const GrRealizedBrush* brush) {
    if (!brush) {
        return 0;
    }
    GraphicsStateCache& cache = pdev->graphicsState;
    // The device keeps a solid brush; a pattern brush goes out with every drawing that uses it.
    const bool write = !cache.brushKnown || brush->kind != kGrBrushSolid || cache.brushKind != kGrBrushSolid;
    if (write) {
        if (!WriteBrushRecord(pdev, brush)) {
            return 0;
        }
        cache.brushKind = brush->kind;
    }
    // The brush origin needs no record of its own: it is only remembered.
    if (!cache.brushKnown || cache.brushOriginX != brush->originX || cache.brushOriginY != brush->originY) {
        cache.brushOriginX = brush->originX;
        cache.brushOriginY = brush->originY;
    }
    cache.brushKnown = 1;
    return 1;
}

int GrSetColor(RenderPdev* pdev, const ColorState* state) {
    if (!state) {
        return 0;
    }
    GraphicsStateCache& cache = pdev->graphicsState;
    if (cache.colorKnown && !ColorChanged(cache, state)) {
        return 1;
    }
    if (!WriteColorRecord(pdev, state)) {
        return 0;
    }
    cache.colorBackgroundMode = state->backgroundMode;
    cache.colorHasThird = state->hasThirdColor;
    cache.secondColor = state->secondColor;
    cache.firstColor = state->firstColor;
    cache.thirdColor = state->thirdColor;
    cache.colorKind = state->kind;
    cache.colorHostManaged = state->hostManaged;
    cache.colorKnown = 1;
    return 1;
}

int GrSplitMix(RenderPdev*, MIX mix, ColorState* state, int withThird) {
    state->rop2 = static_cast<std::uint16_t>(mix & 0xFF);
    state->backgroundMode = ((mix >> 8) & 0xFF) == R2_NOP ? kGrBackgroundTransparent : kGrBackgroundOpaque;
    state->hasThirdColor = withThird == 1 ? 1 : 0;
    return 1;
}

std::uint32_t GrSwapRedBlue(std::uint32_t value) {
    return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

void GrSwapColorState(ColorState* state) {
    state->firstColor = GrSwapRedBlue(state->firstColor);
    state->secondColor = GrSwapRedBlue(state->secondColor);
    if (state->thirdColor != 0) {
        state->thirdColor = GrSwapRedBlue(state->thirdColor);
    }
}

GrRealizedBrush* GrGetDrawBrush(RenderPdev* pdev, SURFOBJ*, BRUSHOBJ* brush, const POINTL* origin) {
    if (!brush) {
        return nullptr;
    }
    GrRealizedBrush* drawBrush = nullptr;
    if (brush->iSolidColor == BRUSHOBJ_PATTERN) {
        drawBrush = static_cast<GrRealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
        if (!drawBrush) {
            return nullptr;
        }
        drawBrush->originX = origin ? static_cast<std::uint16_t>(origin->x & 0xFF) : 0;
        drawBrush->originY = origin ? static_cast<std::uint16_t>(origin->y & 0xFF) : 0;
    } else {
        drawBrush = &pdev->solidBrush;
        std::memset(drawBrush, 0, sizeof(GrRealizedBrush));
        drawBrush->kind = kGrBrushSolid;
        drawBrush->firstColor = brush->iSolidColor;
        drawBrush->secondColor = 0xFFFFFF;
    }
    drawBrush->hostManaged = (brush->flColorType & BR_HOST_ICM) != 0 ? 1 : 0;
    return drawBrush;
}

void GrResetPageGraphicsState(RenderPdev* pdev) {
    GraphicsStateCache& cache = pdev->graphicsState;
    cache.ropKnown = 0;
    cache.backgroundKnown = 0;
    cache.brushKnown = 0;
    cache.colorKnown = 0;
    cache.lineKnown = 0;
    pdev->fontKnown = 0;
    GrResetClipCache(pdev->clipCache);
}

} // namespace gryn::render
