// Brushes and colour transforms: the realized brush the engine keeps with each hatch and pattern
// brush (a 32 x 32 pattern of 1 or 24 bits a pixel), the dither answer, and the colour transform
// the device state holds for image colour matching.
#include "gr64/drawing/brushes.h"
#include "gr64/entry_points.h"
#include "gr64/drawing/graphics_state.h"
#include "gr64/device/render_pdev.h"
#include "gr64/device/surface.h"

#include "gdi/icm.h"
#include "platform/winbase.h"
#include "platform/winfile.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace gryn::render {

static_assert(sizeof(GrRealizedBrush) == 28);
static_assert(sizeof(GrRealizedBrush) + kGrMonoPatternBytes == kGrMonoBrushBlock);
static_assert(sizeof(GrRealizedBrush) + kGrColorPatternBytes == kGrColorBrushBlock);
static_assert(kGrHatchBrushBlock >= sizeof(GrRealizedBrush) + kGrMonoPatternBytes);

namespace {

constexpr LONG kEdge = kGrPatternEdge;
constexpr std::size_t kMonoRowBytes = kEdge / 8;
constexpr std::size_t kColorRowBytes = kEdge * 3;

// The hatches, 8 rows each from the top, bit 7 the leftmost pixel, 1 a hatch line.
constexpr BYTE kHatches[HS_DDI_MAX][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}, // HS_HORIZONTAL
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // HS_BDIAGONAL
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08}, // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // HS_DIAGCROSS
};

// A pattern's rows as the engine lays them out: row 0 is the top row at pvScan0, each next row
// lDelta bytes on (negative for a bottom-up bitmap). Reading through it keeps to the pattern's
// own size, so the brush comes out top row first whichever way the bitmap is stored.
struct PatternRows {
    const BYTE* scan0 = nullptr;
    std::ptrdiff_t delta = 0;
    LONG width = 0;
    LONG height = 0;
    ULONG format = 0;

    const BYTE* Row(LONG y) const { return scan0 + static_cast<std::ptrdiff_t>(y) * delta; }
    bool Is8x8() const { return width == 8 && height == 8; }
    // The pixel's value: a palette index up to 8 bits, else its bytes from the lowest (up to three).
    std::uint32_t Pixel(LONG x, LONG y) const {
        const BYTE* row = Row(y);
        switch (format) {
        case BMF_1BPP:
            return (row[x / 8] >> (7 - x % 8)) & 1u;
        case BMF_4BPP:
            return x % 2 ? row[x / 2] & 0x0Fu : static_cast<std::uint32_t>(row[x / 2] >> 4);
        case BMF_8BPP:
            return row[x];
        case BMF_16BPP:
            return row[2 * x] | static_cast<std::uint32_t>(row[2 * x + 1]) << 8;
        case BMF_24BPP:
            return row[3 * x] | static_cast<std::uint32_t>(row[3 * x + 1]) << 8 |
                   static_cast<std::uint32_t>(row[3 * x + 2]) << 16;
        case BMF_32BPP:
            return row[4 * x] | static_cast<std::uint32_t>(row[4 * x + 1]) << 8 |
                   static_cast<std::uint32_t>(row[4 * x + 2]) << 16;
        default:
            return 0;
        }
    }
};

// Takes the pattern's rows when every one of them lies within the pattern's bits (pvBits,
// cjBits) and is wide enough for the pattern's width. False for a missing or malformed pattern.
// A format the brush does not read needs only a size.
bool ReadPatternRows(const SURFOBJ* pattern, PatternRows* rows) {
    if (!pattern || pattern->sizlBitmap.cx <= 0 || pattern->sizlBitmap.cy <= 0) {
        return false;
    }
    rows->width = pattern->sizlBitmap.cx;
    rows->height = pattern->sizlBitmap.cy;
    rows->format = pattern->iBitmapFormat;
    const ULONG bpp = BitsPerPixel(pattern->iBitmapFormat);
    if (bpp == 0) {
        return true;
    }
    if (!pattern->pvScan0 || !pattern->pvBits) {
        return false;
    }
    const auto packed = static_cast<std::int64_t>((static_cast<std::uint64_t>(rows->width) * bpp + 7) / 8);
    const std::int64_t delta = pattern->lDelta;
    if ((delta < 0 ? -delta : delta) < packed) {
        return false;
    }
    const auto bits = reinterpret_cast<std::uintptr_t>(pattern->pvBits);
    const auto scan0 = reinterpret_cast<std::uintptr_t>(pattern->pvScan0);
    if (scan0 < bits) {
        return false;
    }
    // Offsets from the first byte of the bits: the top row and the last row, both whole.
    const auto top = static_cast<std::int64_t>(scan0 - bits);
    const std::int64_t last = top + delta * (rows->height - 1);
    const std::int64_t first = std::min(top, last);
    const std::int64_t end = std::max(top, last) + packed;
    if (first < 0 || end > static_cast<std::int64_t>(pattern->cjBits)) {
        return false;
    }
    rows->scan0 = static_cast<const BYTE*>(pattern->pvScan0);
    rows->delta = static_cast<std::ptrdiff_t>(delta);
    return true;
}

// A colour of a translation entry or a pixel: its three low bytes.
std::uint32_t Rgb(std::uint32_t value) {
    return value & 0xFFFFFF;
}

void PutColor(BYTE* out, LONG x, LONG y, std::uint32_t color) {
    BYTE* at = out + static_cast<std::size_t>(y) * kColorRowBytes + static_cast<std::size_t>(x) * 3;
    at[0] = static_cast<BYTE>(color);
    at[1] = static_cast<BYTE>(color >> 8);
    at[2] = static_cast<BYTE>(color >> 16);
}

void SetMonoPixel(BYTE* out, LONG x, LONG y) {
    out[static_cast<std::size_t>(y) * kMonoRowBytes + static_cast<std::size_t>(x / 8)] |=
        static_cast<BYTE>(0x80 >> (x % 8));
}

// A block of the size from the engine, kept with the brush, with the header of the kind; null
// when the engine has no memory for it.
GrRealizedBrush* AllocBrush(BRUSHOBJ* brush, ULONG blockBytes, std::uint16_t kind, std::uint16_t bitsPerPixel,
                            std::uint32_t patternBytes) {
    auto* realized = static_cast<GrRealizedBrush*>(BRUSHOBJ_pvAllocRbrush(brush, blockBytes));
    if (!realized) {
        return nullptr;
    }
    std::memset(realized, 0, sizeof(GrRealizedBrush) + patternBytes);
    realized->kind = kind;
    realized->bitsPerPixel = bitsPerPixel;
    realized->patternSize = kGrPatternEdge;
    realized->patternBytes = patternBytes;
    return realized;
}

BYTE* PatternOf(GrRealizedBrush* brush) {
    return reinterpret_cast<BYTE*>(brush + 1);
}

// The 8 row bytes of an 8 x 8 picture, each bit doubled in both directions (16 x 16) and that
// repeated twice across and twice down.
void EnlargeEightByEight(const BYTE rowBits[8], BYTE* out) {
    for (LONG k = 0; k < 16; ++k) {
        const BYTE bits = rowBits[k % 8];
        for (LONG j = 0; j < 8; ++j) {
            if (!(bits & (0x80 >> j))) {
                continue;
            }
            for (LONG y = 2 * k; y < 2 * k + 2; ++y) {
                for (LONG x : {2 * j, 2 * j + 1, 16 + 2 * j, 17 + 2 * j}) {
                    SetMonoPixel(out, x, y);
                }
            }
        }
    }
}

// The 64 pixels of an 8 x 8 24-bit pattern, row after row.
void GatherEightByEight(const PatternRows& rows, BYTE pixels[192]) {
    for (LONG y = 0; y < 8; ++y) {
        std::memcpy(pixels + 24 * y, rows.Row(y), 24);
    }
}

// A monochrome brush of a 1-bit pattern: the pattern's 0 pixels (translation entry 0) become the
// brush's 1 bits in the first colour.
BOOL RealizeMonoFromBits(BRUSHOBJ* brush, const PatternRows& rows, XLATEOBJ* xlate) {
    GrRealizedBrush* realized = AllocBrush(brush, kGrMonoBrushBlock, kGrBrushMono, 1, kGrMonoPatternBytes);
    if (!realized) {
        return FALSE;
    }
    realized->firstColor = xlate ? Rgb(XLATEOBJ_iXlate(xlate, 0)) : 0x000000;
    realized->secondColor = xlate ? Rgb(XLATEOBJ_iXlate(xlate, 1)) : 0xFFFFFF;
    BYTE* out = PatternOf(realized);
    if (rows.Is8x8()) {
        BYTE rowBits[8];
        for (LONG y = 0; y < 8; ++y) {
            rowBits[y] = static_cast<BYTE>(~rows.Row(y)[0]);
        }
        EnlargeEightByEight(rowBits, out);
    } else {
        for (LONG y = 0; y < kEdge; ++y) {
            for (LONG x = 0; x < kEdge; ++x) {
                if (rows.Pixel(x % rows.width, y % rows.height) == 0) {
                    SetMonoPixel(out, x, y);
                }
            }
        }
    }
    brush->pvRbrush = realized;
    return TRUE;
}

// A monochrome brush of an 8 x 8 24-bit pattern in at most two colours: the pixels of the first
// colour become the 1 bits.
BOOL RealizeMonoFromColors(BRUSHOBJ* brush, const BYTE pixels[192], const std::uint32_t colors[2]) {
    GrRealizedBrush* realized = AllocBrush(brush, kGrMonoBrushBlock, kGrBrushMono, 1, kGrMonoPatternBytes);
    if (!realized) {
        return FALSE;
    }
    // IsTwoColorPattern gives the first byte highest; the brush keeps the bytes in memory order.
    realized->firstColor = GrSwapRedBlue(colors[0]);
    realized->secondColor = GrSwapRedBlue(colors[1]);
    BYTE rowBits[8] = {};
    for (LONG i = 0; i < 64; ++i) {
        const BYTE* p = pixels + 3 * i;
        const std::uint32_t color = static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
        if (color == colors[0]) {
            rowBits[i / 8] |= static_cast<BYTE>(0x80 >> (i % 8));
        }
    }
    EnlargeEightByEight(rowBits, PatternOf(realized));
    brush->pvRbrush = realized;
    return TRUE;
}

// The colour of a pixel of a colour pattern: indexes through the translation, 16-bit pixels as
// three 5-bit fields (lowest first) widened to bytes, deeper pixels as their first three bytes.
std::uint32_t PixelColor(const PatternRows& rows, XLATEOBJ* xlate, LONG x, LONG y) {
    const std::uint32_t pixel = rows.Pixel(x, y);
    switch (rows.format) {
    case BMF_4BPP:
    case BMF_8BPP:
        return Rgb(XLATEOBJ_iXlate(xlate, pixel));
    case BMF_16BPP: {
        std::uint32_t color = 0;
        for (int field = 0; field < 3; ++field) {
            color |= (((pixel >> (5 * field)) & 0x1F) * 255 / 32) << (8 * field);
        }
        return color;
    }
    default:
        return Rgb(pixel);
    }
}

// Tiles the pattern's pixels over the 32 x 32 colour pattern from its top-left corner (an 8 x 8
// pattern repeats four times across and down; a larger one is cut at 32 pixels).
void TileColorPattern(const PatternRows& rows, XLATEOBJ* xlate, BYTE* out) {
    const LONG tileWidth = std::min(rows.width, kEdge);
    const LONG tileHeight = std::min(rows.height, kEdge);
    for (LONG y = 0; y < tileHeight; ++y) {
        for (LONG x = 0; x < tileWidth; ++x) {
            PutColor(out, x, y, PixelColor(rows, xlate, x, y));
        }
    }
    for (LONG y = 0; y < kEdge; ++y) {
        BYTE* row = out + static_cast<std::size_t>(y) * kColorRowBytes;
        if (y >= tileHeight) {
            std::memcpy(row, out + static_cast<std::size_t>(y % tileHeight) * kColorRowBytes, kColorRowBytes);
            continue;
        }
        for (LONG x = tileWidth; x < kEdge; ++x) {
            std::memcpy(row + 3 * x, row + 3 * (x % tileWidth), 3);
        }
    }
}

// A 24-bit brush of any other pattern. 4, 16 and 32-bit patterns are tiled as they are (an 8 x 8
// one repeated); 8 and 24-bit patterns of another size than 8 x 8 are stretched to a square
// first, and tiled as they are only when that fails. Other formats give an empty pattern.
BOOL RealizeColor(const RenderPdev* pdev, BRUSHOBJ* brush, SURFOBJ* pattern, const PatternRows& rows,
                  XLATEOBJ* xlate) {
    GrRealizedBrush* realized =
        AllocBrush(brush, kGrColorBrushBlock, kGrBrushColor, 24, kGrColorPatternBytes);
    if (!realized) {
        return FALSE;
    }
    realized->firstColor = 0;
    realized->secondColor = 0xFFFFFF;
    BYTE* out = PatternOf(realized);
    switch (rows.format) {
    case BMF_8BPP:
    case BMF_24BPP: {
        // The 24-bit pattern's bytes are kept as they are: no translation.
        XLATEOBJ* translation = rows.format == BMF_8BPP ? xlate : nullptr;
        if (rows.Is8x8() || !GrScalePatternToTile(pdev, pattern, translation, out)) {
            TileColorPattern(rows, translation, out);
        }
        break;
    }
    case BMF_4BPP:
    case BMF_16BPP:
    case BMF_32BPP:
        TileColorPattern(rows, xlate, out);
        break;
    default:
        break;
    }
    brush->pvRbrush = realized;
    return TRUE;
}

// A hatch brush: the hatch enlarged four times, its lines in translation entry 1 on entry 0;
// without a translation, black lines on white.
BOOL RealizeHatch(BRUSHOBJ* brush, XLATEOBJ* xlate, ULONG hatch) {
    GrRealizedBrush* realized = AllocBrush(brush, kGrHatchBrushBlock, kGrBrushMono, 1, kGrMonoPatternBytes);
    if (!realized) {
        return FALSE;
    }
    realized->firstColor = xlate ? Rgb(XLATEOBJ_iXlate(xlate, 1)) : 0x000000;
    realized->secondColor = xlate ? Rgb(XLATEOBJ_iXlate(xlate, 0)) : 0xFFFFFF;
    BYTE* out = PatternOf(realized);
    for (std::size_t y = 0; y < static_cast<std::size_t>(kEdge); ++y) {
        const BYTE bits = kHatches[hatch][y / 4];
        for (std::size_t i = 0; i < kMonoRowBytes; ++i) {
            // Each byte holds two hatch bits, each widened to a nibble.
            const BYTE high = (bits & (0x80 >> (2 * i))) ? 0xF0 : 0x00;
            const BYTE low = (bits & (0x40 >> (2 * i))) ? 0x0F : 0x00;
            out[y * kMonoRowBytes + i] = static_cast<BYTE>(high | low);
        }
    }
    brush->pvRbrush = realized;
    return TRUE;
}

HPROFILE HeldProfile(const RenderPdev* pdev) {
    return static_cast<HPROFILE>(pdev->colorTransform[kGrIcmProfileSlot]);
}
HTRANSFORM HeldTransform(const RenderPdev* pdev) {
    return static_cast<HTRANSFORM>(pdev->colorTransform[kGrIcmTransformSlot]);
}

} // namespace

int IsTwoColorPattern(const BYTE* pixels, ULONG format, std::uint32_t colors[2]) {
    if (!pixels || !colors || format != BMF_24BPP) {
        return 0;
    }
    colors[0] = colors[1] = 0;
    bool second = false;
    for (int i = 0; i < 64; ++i) {
        const BYTE* p = pixels + 3 * i;
        const std::uint32_t color = static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
        if (i == 0) {
            colors[0] = color;
        } else if (color != colors[0]) {
            if (!second) {
                colors[1] = color;
                second = true;
            } else if (color != colors[1]) {
                return 0;
            }
        }
    }
    return 1;
}

int GrScalePatternToTile(const RenderPdev* pdev, SURFOBJ* pattern, XLATEOBJ* xlate, BYTE* out) {
    if (!pdev || !pattern || !out || pattern->sizlBitmap.cx <= 0 || pattern->sizlBitmap.cy <= 0) {
        return 0;
    }
    const LONG width = pattern->sizlBitmap.cx;
    if (width == 8 && pattern->sizlBitmap.cy == 8) {
        return 0;
    }
    const LONG side = width < 3 ? 4 : width < 5 ? 8 : width < 11 ? 16 : 32;
    HSURF handle = nullptr;
    SURFOBJ* square = GrCreateTempSurface(pdev, &handle, side, side, BMF_24BPP);
    if (!square) {
        return 0;
    }
    RECTL target{0, 0, side, side};
    RECTL source{0, 0, width, pattern->sizlBitmap.cy};
    const BOOL stretched = EngStretchBlt(square, pattern, nullptr, nullptr, xlate, nullptr, nullptr, &target,
                                         &source, nullptr, COLORONCOLOR);
    if (stretched) {
        // The stretch reads and writes top row first, so the tile needs no turning over.
        const auto* scan0 = static_cast<const BYTE*>(square->pvScan0);
        for (LONG y = 0; y < kEdge; ++y) {
            const BYTE* row = scan0 + static_cast<std::ptrdiff_t>(y % side) * square->lDelta;
            BYTE* to = out + static_cast<std::size_t>(y) * kColorRowBytes;
            for (LONG x = 0; x < kEdge; x += side) {
                std::memcpy(to + 3 * x, row, static_cast<std::size_t>(side) * 3);
            }
        }
    }
    EngUnlockSurface(square);
    EngDeleteSurface(handle);
    return stretched ? 1 : 0;
}

void GrFreeColorTransform(RenderPdev* pdev) {
    if (!pdev) {
        return;
    }
    if (HTRANSFORM transform = HeldTransform(pdev)) {
        DeleteColorTransform(transform);
        pdev->colorTransform[kGrIcmTransformSlot] = nullptr;
    }
    if (HPROFILE profile = HeldProfile(pdev)) {
        CloseColorProfile(profile);
        pdev->colorTransform[kGrIcmProfileSlot] = nullptr;
    }
}

void GrTakeColorTransform(RenderPdev* to, RenderPdev* from) {
    if (!to || !from || to == from) {
        return;
    }
    GrFreeColorTransform(to);
    to->colorTransform[kGrIcmProfileSlot] = from->colorTransform[kGrIcmProfileSlot];
    to->colorTransform[kGrIcmTransformSlot] = from->colorTransform[kGrIcmTransformSlot];
    from->colorTransform[kGrIcmProfileSlot] = from->colorTransform[kGrIcmTransformSlot] = nullptr;
}

extern "C" {

BOOL DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* xlate,
                     ULONG hatch) {
    RenderPdev* pdev = GrPdevOfSurface(target);
    if (!pdev || !brush) {
        return FALSE;
    }
    if (hatch < HS_DDI_MAX) {
        return RealizeHatch(brush, xlate, hatch);
    }
    PatternRows rows;
    if (!ReadPatternRows(pattern, &rows)) {
        return FALSE;
    }
    if (rows.format == BMF_1BPP) {
        return RealizeMonoFromBits(brush, rows, xlate);
    }
    if (rows.format == BMF_24BPP && rows.Is8x8()) {
        BYTE pixels[192];
        std::uint32_t colors[2];
        GatherEightByEight(rows, pixels);
        if (IsTwoColorPattern(pixels, BMF_24BPP, colors)) {
            return RealizeMonoFromColors(brush, pixels, colors);
        }
    }
    return RealizeColor(pdev, brush, pattern, rows, xlate);
}

ULONG DrvDitherColor(DHPDEV, ULONG, ULONG, ULONG*) {
    // The engine halftones every colour the device cannot show as it is.
    return DCR_HALFTONE;
}

HANDLE DrvIcmCreateColorTransform(DHPDEV dhpdev, LOGCOLORSPACEW* colorSpace, void*, ULONG,
                                  void* destinationProfile, ULONG destinationBytes, void*, ULONG, DWORD) {
    RenderPdev* pdev = GrPdevOf(dhpdev);
    if (!pdev) {
        return nullptr;
    }
    // The device state holds one transform: one made before and not deleted is freed first.
    GrFreeColorTransform(pdev);
    PROFILE profile{PROFILE_MEMBUFFER, destinationProfile, destinationBytes};
    HPROFILE opened = OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    pdev->colorTransform[kGrIcmProfileSlot] = opened;
    if (!opened) {
        return nullptr;
    }
    // A transform that cannot be made leaves the profile open until the next delete or create.
    HTRANSFORM transform = CreateColorTransformW(colorSpace, opened, nullptr, BEST_MODE);
    pdev->colorTransform[kGrIcmTransformSlot] = transform;
    return reinterpret_cast<HANDLE>(transform);
}

BOOL DrvIcmDeleteColorTransform(DHPDEV dhpdev, HANDLE transform) {
    RenderPdev* pdev = GrPdevOf(dhpdev);
    if (!pdev) {
        return FALSE;
    }
    // Only the transform held (null after a create that made none) frees the slots; a stale
    // handle of a transform replaced since frees nothing.
    if (transform == reinterpret_cast<HANDLE>(HeldTransform(pdev))) {
        GrFreeColorTransform(pdev);
    }
    return TRUE;
}

} // extern "C"

} // namespace gryn::render
