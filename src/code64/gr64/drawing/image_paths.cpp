// The copy path of images: a source bitmap written as an image record directly, cropped, or after
// the engine converted it into a temporary surface; and the parts the image paths share.
#include "gr64/drawing/image_paths.h"

#include "gr64/drawing/graphics_state.h"
#include "gr64/drawing/image_records.h"
#include "gr64/drawing/page_drawing.h"
#include "gr64/device/render_pdev.h"
#include "gr64/device/surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace gryn::render {

namespace {

// A rectangle's or bitmap's extent fits a record field.
constexpr LONGLONG kMaxExtent = 0x7FFFFFFF;

// The palette entries of an indexed format: 2, 16 or 256; 0 for other formats.
std::uint32_t IndexedEntries(ULONG bitmapFormat) {
    switch (bitmapFormat) {
    case BMF_1BPP:
        return 2;
    case BMF_4BPP:
        return 16;
    case BMF_8BPP:
        return 256;
    default:
        return 0;
    }
}

std::uint32_t EntriesOfCode(std::uint32_t formatCode) {
    switch (formatCode) {
    case kGrImageFormat1Bit:
        return 2;
    case kGrImageFormat4Bit:
        return 16;
    case kGrImageFormat8Bit:
        return 256;
    default:
        return 0;
    }
}

// The destination of a target rectangle: its smaller edges and its absolute size.
struct Destination {
    LONG x = 0, y = 0;
    LONGLONG width = 0, height = 0;
};

Destination DestinationOf(const RECTL& target) {
    Destination d;
    d.x = std::min(target.left, target.right);
    d.y = std::min(target.top, target.bottom);
    d.width = std::llabs(LONGLONG{target.right} - target.left);
    d.height = std::llabs(LONGLONG{target.bottom} - target.top);
    return d;
}

// A point of the source as a point of its bitmap. The band bitmap holds the page from the band's
// origin on, so the band loop's point (the band's origin on the page) is its bitmap's (0, 0).
POINTL BitmapPoint(const RenderPdev* pdev, const SURFOBJ* source, const POINTL& point) {
    if (pdev->rasterMode != 0 && pdev->surface && source->hsurf == pdev->surface) {
        return POINTL{point.x - pdev->bandX, point.y - pdev->bandY};
    }
    return point;
}

// The source's rows are laid out as the record writers step through them.
bool RowsAsWritten(const SURFOBJ* source, std::uint32_t formatCode) {
    const auto width = static_cast<std::uint32_t>(std::llabs(LONGLONG{source->sizlBitmap.cx}));
    const std::uint32_t rowBytes = GrImageRowBytes(width, formatCode);
    return rowBytes != 0 && std::llabs(LONGLONG{source->lDelta}) == rowBytes;
}

// Writes the record, row by row when the piece writer fails; false when neither wrote it, so that
// an image missing from the page is reported. A job that failed on the way gets no second record.
bool WriteRecord(RenderPdev* pdev, const GrImage& image) {
    if (GrWriteImageRecord(&pdev->stream, image)) {
        return true;
    }
    return (pdev->stateFlags & kPdevJobFailed) == 0 &&
           GrWriteImageRecordByRow(&pdev->stream, image) != nullptr;
}

// A temporary surface and its handle, unlocked and deleted when it goes.
class TempSurface {
  public:
    TempSurface() = default;
    TempSurface(const TempSurface&) = delete;
    TempSurface& operator=(const TempSurface&) = delete;
    ~TempSurface() {
        if (surface_) {
            EngUnlockSurface(surface_);
            EngDeleteSurface(handle_);
        }
    }
    SURFOBJ* Create(const RenderPdev* pdev, LONG width, LONG height, ULONG format) {
        surface_ = GrCreateTempSurface(pdev, &handle_, width, height, format);
        return surface_;
    }

  private:
    HSURF handle_ = nullptr;
    SURFOBJ* surface_ = nullptr;
};

// A pool block freed when it goes.
class PoolBlock {
  public:
    explicit PoolBlock(GrPool* pool) : pool_(pool) {}
    PoolBlock(const PoolBlock&) = delete;
    PoolBlock& operator=(const PoolBlock&) = delete;
    ~PoolBlock() { GrFree(pool_, block_); }
    BYTE** Out() { return &block_; }
    const BYTE* get() const { return block_; }

  private:
    GrPool* pool_;
    BYTE* block_ = nullptr;
};

// The format flags with the host's colour management flag when the translation asks for it.
std::uint32_t WithHostIcm(std::uint32_t formatFlags, const XLATEOBJ* translation) {
    return translation && (translation->flXlate & XO_HOST_ICM) != 0 ? formatFlags | kGrImageHostIcm
                                                                    : formatFlags;
}

// The image's palette made from the translation, the host's colour management flag, then the
// record written; FALSE when the palette cannot be made or the record not written.
BOOL WriteWithPalette(RenderPdev* pdev, const XLATEOBJ* translation, ULONG bitmapFormat,
                      std::uint32_t formatCode, GrImage& image) {
    PoolBlock palette(pdev->pool);
    if (!GrMakeImagePalette(pdev, translation, bitmapFormat, formatCode, palette.Out())) {
        return FALSE;
    }
    image.palette = palette.get();
    image.formatFlags = WithHostIcm(image.formatFlags, translation);
    return WriteRecord(pdev, image) ? TRUE : FALSE;
}

} // namespace

GrImageFormat GrImageFormatOf(ULONG bitmapFormat) {
    switch (bitmapFormat) {
    case BMF_1BPP:
        return {kGrImageFormat1Bit, BMF_1BPP, false};
    case BMF_4BPP:
        return {kGrImageFormat4Bit, BMF_4BPP, false};
    case BMF_8BPP:
        return {kGrImageFormat8Bit, BMF_8BPP, false};
    case BMF_24BPP:
        return {kGrImageFormat24Bit, BMF_24BPP, false};
    default:
        return {kGrImageFormat24Bit, BMF_24BPP, true};
    }
}

bool GrIsGreyRamp(ULONG bitmapFormat, const XLATEOBJ* translation) {
    const std::uint32_t entries = IndexedEntries(bitmapFormat);
    if (entries == 0 || !translation || !translation->pulXlate || translation->cEntries != entries) {
        return false;
    }
    for (std::uint32_t i = 0; i < entries; ++i) {
        const ULONG v = i * 255 / (entries - 1);
        if (translation->pulXlate[i] != ((v << 16) | (v << 8) | v)) {
            return false;
        }
    }
    return true;
}

bool GrMakeImagePalette(RenderPdev* pdev, const XLATEOBJ* translation, ULONG bitmapFormat,
                        std::uint32_t formatCode, BYTE** palette) {
    *palette = nullptr;
    const std::uint32_t entries = EntriesOfCode(formatCode);
    if (entries == 0 || !translation || GrIsGreyRamp(bitmapFormat, translation)) {
        return true;
    }
    auto* block = static_cast<BYTE*>(GrAlloc(pdev ? pdev->pool : nullptr, 3 * std::size_t{entries}));
    if (!block) {
        return false;
    }
    std::memset(block, 0, 3 * std::size_t{entries});
    const std::uint32_t known =
        translation->pulXlate ? std::min<std::uint32_t>(translation->cEntries, entries) : 0;
    for (std::uint32_t i = 0; i < known; ++i) {
        const ULONG entry = translation->pulXlate[i];
        block[3 * i] = static_cast<BYTE>(entry);
        block[3 * i + 1] = static_cast<BYTE>(entry >> 8);
        block[3 * i + 2] = static_cast<BYTE>(entry >> 16);
    }
    *palette = block;
    return true;
}

BYTE* GrWriteCroppedImage24(RenderPdev* pdev, SURFOBJ* source, const POINTL* sourcePoint,
                            const RECTL* target) {
    if (!pdev || !source || !sourcePoint || !target || source->iBitmapFormat != BMF_24BPP ||
        !source->pvScan0) {
        return nullptr;
    }
    const Destination d = DestinationOf(*target);
    const POINTL& from = *sourcePoint;
    if (from.x < 0 || from.y < 0 || d.width == 0 || d.height == 0 ||
        LONGLONG{source->sizlBitmap.cx} < d.width + from.x ||
        LONGLONG{source->sizlBitmap.cy} < d.height + from.y) {
        return nullptr;
    }
    const auto rowBytes = static_cast<std::size_t>((3 * d.width + 3) & ~LONGLONG{3});
    const std::size_t length = kGrImageHeaderBytes + rowBytes * static_cast<std::size_t>(d.height);
    if (length > kGrMaxReservation) {
        return nullptr;
    }
    BYTE* record = GrStreamReserve(&pdev->stream, length);
    if (!record) {
        return nullptr;
    }
    std::memset(record, 0, length);
    const GrImage image{d.x,
                        d.y,
                        static_cast<std::int32_t>(d.width),
                        static_cast<std::int32_t>(d.height),
                        0,
                        0,
                        static_cast<std::uint32_t>(d.width),
                        static_cast<std::uint32_t>(d.height),
                        kGrImageFormat24Bit,
                        nullptr,
                        nullptr,
                        false};
    GrFillImageHeader(record, image, static_cast<std::uint32_t>(length));
    const BYTE* row = static_cast<const BYTE*>(source->pvScan0) +
                      static_cast<std::ptrdiff_t>(from.y) * source->lDelta +
                      3 * static_cast<std::size_t>(from.x);
    BYTE* out = record + kGrImageHeaderBytes;
    for (LONGLONG i = 0; i < d.height; ++i, out += rowBytes) {
        std::memcpy(out, row + static_cast<std::ptrdiff_t>(i) * source->lDelta,
                    static_cast<std::size_t>(3 * d.width));
    }
    return record;
}

BOOL GrCopyImage(RenderPdev* pdev, XLATEOBJ* translation, SURFOBJ* source, const POINTL* sourcePoint,
                 const RECTL* target) {
    if (!pdev || !source || !sourcePoint || !target || source->iType != STYPE_BITMAP || !source->pvScan0) {
        return FALSE;
    }
    const Destination d = DestinationOf(*target);
    if (d.width > kMaxExtent || d.height > kMaxExtent) {
        return FALSE;
    }
    const GrImageFormat format = GrImageFormatOf(source->iBitmapFormat);
    const LONGLONG sourceWidth = std::llabs(LONGLONG{source->sizlBitmap.cx});
    const LONGLONG sourceHeight = std::llabs(LONGLONG{source->sizlBitmap.cy});
    const POINTL from = BitmapPoint(pdev, source, *sourcePoint);

    // Straight from the source when the device takes its format and layout at the same size; a
    // 24-bit source of another size is first offered to the cropped writer, unless the record
    // writer would turn it grey: the cropped writer keeps the colours, so on a monochrome job the
    // part goes through the converting path and the record writer's grey, as the full-size
    // images (the other bands of a raster page) do.
    bool convert = format.forced || source->sizlBitmap.cx < 0 || !RowsAsWritten(source, format.code);
    if (!convert && (d.width != sourceWidth || d.height != sourceHeight)) {
        if (source->iBitmapFormat == BMF_24BPP && source->sizlBitmap.cx > 0 && source->sizlBitmap.cy > 0 &&
            !GrWritesGrey(pdev, WithHostIcm(format.code, translation)) &&
            GrWriteCroppedImage24(pdev, source, &from, target)) {
            return TRUE;
        }
        convert = true;
    }

    GrImage image{d.x,
                  d.y,
                  static_cast<std::int32_t>(d.width),
                  static_cast<std::int32_t>(d.height),
                  sourcePoint->x,
                  sourcePoint->y,
                  static_cast<std::uint32_t>(d.width),
                  static_cast<std::uint32_t>(d.height),
                  format.code,
                  static_cast<const BYTE*>(source->pvScan0),
                  nullptr,
                  source->lDelta < 0};
    // Converted: the engine copies the part of the source from the point on into a temporary
    // surface, translating the colours only when the format changes.
    TempSurface temp;
    if (convert) {
        if (from.x < 0 || from.y < 0) {
            return FALSE;
        }
        const LONGLONG width = std::min(d.width, sourceWidth - from.x);
        const LONGLONG height = std::min(d.height, sourceHeight - from.y);
        SURFOBJ* surface = width > 0 && height > 0 ? temp.Create(pdev, static_cast<LONG>(width),
                                                                 static_cast<LONG>(height), format.tempFormat)
                                                   : nullptr;
        if (!surface) {
            return FALSE;
        }
        RECTL rect{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
        POINTL point = from;
        XLATEOBJ* engineTranslation = source->iBitmapFormat != format.tempFormat ? translation : nullptr;
        if (!EngCopyBits(surface, source, nullptr, engineTranslation, &rect, &point)) {
            return FALSE;
        }
        image.destWidth = static_cast<std::int32_t>(width);
        image.destHeight = static_cast<std::int32_t>(height);
        image.sourceX = image.sourceY = 0;
        image.width = static_cast<std::uint32_t>(width);
        image.rows = static_cast<std::uint32_t>(height);
        image.pixels = static_cast<const BYTE*>(surface->pvScan0);
        image.bottomUp = surface->lDelta < 0;
    }

    return WriteWithPalette(pdev, translation, source->iBitmapFormat, format.code, image);
}

namespace {

// The colour of a temporary surface erased to white (every bit set in each format).
constexpr ULONG kTempWhite = 0xFFFFFF;
// The ROP3 records around the 1-bit mask image of a masked transfer.
constexpr ULONG kMaskImageRop = 0xEE;
constexpr ULONG kMaskedColorRop = 0x88;
// The ROP4 that copies the mask into its 1-bit surface (0xAACC) or copies it inverted (0xCCAA).
constexpr ULONG kCopyMask = 0xCCCC;
constexpr ULONG kInvertMask = 0x6666;

bool IsMaskedTransfer(ULONG rop4, const SURFOBJ* mask) {
    return mask && (rop4 == kGrRop4MaskedSource || rop4 == kGrRop4MaskedPage);
}

// Writes the mask of a masked transfer as a 1-bit image of width x height at (x, y), between the
// ROP records 0xEE and 0x88. False when the surface, the engine's copy or a ROP record fails.
bool WriteMaskImage(RenderPdev* pdev, SURFOBJ* mask, const POINTL* maskPoint, ULONG rop4, LONG x, LONG y,
                    LONG width, LONG height, LONG destWidth, LONG destHeight) {
    TempSurface temp;
    SURFOBJ* surface = temp.Create(pdev, width, height, BMF_1BPP);
    if (!surface) {
        return false;
    }
    RECTL rect{0, 0, width, height};
    POINTL point = maskPoint ? *maskPoint : POINTL{0, 0};
    if (!EngEraseSurface(surface, &rect, kTempWhite) ||
        !EngBitBlt(surface, mask, nullptr, nullptr, nullptr, &rect, &point, nullptr, nullptr, nullptr,
                   rop4 == kGrRop4MaskedSource ? kCopyMask : kInvertMask) ||
        !GrSetRop(pdev, kMaskImageRop)) {
        return false;
    }
    const GrImage image{x,
                        y,
                        destWidth,
                        destHeight,
                        0,
                        0,
                        static_cast<std::uint32_t>(width),
                        static_cast<std::uint32_t>(height),
                        kGrImageFormat1Bit,
                        static_cast<const BYTE*>(surface->pvScan0),
                        nullptr,
                        surface->lDelta < 0};
    return WriteRecord(pdev, image) && GrSetRop(pdev, kMaskedColorRop) != 0;
}

// The format a transfer is written in. A masked transfer erases its temporary bitmap to 0xFFFFFF
// before the engine draws the source into it where the mask lets it: in a 1, 4 or 8-bit bitmap
// that is the palette's last index, white only when the palette says so, and the page outside the
// mask would be combined with that colour; so a masked transfer is drawn into a 24-bit bitmap,
// whose 0xFFFFFF is white, through the translation.
GrImageFormat TransferFormat(ULONG bitmapFormat, bool masked) {
    return masked ? GrImageFormatOf(BMF_24BPP) : GrImageFormatOf(bitmapFormat);
}

} // namespace

BOOL GrBltImage(RenderPdev* pdev, XLATEOBJ* translation, SURFOBJ* source, const RECTL* target,
                const POINTL* sourcePoint, SURFOBJ* mask, const POINTL* maskPoint, ULONG rop4) {
    if (!pdev || !source || !sourcePoint || !target || source->iType != STYPE_BITMAP || !source->pvScan0) {
        return FALSE;
    }
    const LONGLONG destWidth = LONGLONG{target->right} - target->left;
    const LONGLONG destHeight = LONGLONG{target->bottom} - target->top;
    const LONGLONG width = std::llabs(destWidth);
    const LONGLONG height = std::llabs(destHeight);
    if (width > kMaxExtent || height > kMaxExtent || width == 0 || height == 0) {
        return FALSE;
    }
    const bool masked = IsMaskedTransfer(rop4, mask);
    const GrImageFormat format = TransferFormat(source->iBitmapFormat, masked);
    // Taken as it is, the source is written whole from its first row: a source point away from
    // the bitmap's origin would send the device past the rows it gets, so that part is converted.
    const bool convert = format.forced || destWidth != source->sizlBitmap.cx ||
                         destHeight != source->sizlBitmap.cy || masked || sourcePoint->x != 0 ||
                         sourcePoint->y != 0 || !RowsAsWritten(source, format.code);

    GrImage image{target->left,
                  target->top,
                  static_cast<std::int32_t>(destWidth),
                  static_cast<std::int32_t>(destHeight),
                  sourcePoint->x,
                  sourcePoint->y,
                  static_cast<std::uint32_t>(width),
                  static_cast<std::uint32_t>(height),
                  format.code | kGrImageBltMarker,
                  static_cast<const BYTE*>(source->pvScan0),
                  nullptr,
                  source->lDelta < 0};
    if (masked &&
        !WriteMaskImage(pdev, mask, maskPoint, rop4, target->left, target->top, static_cast<LONG>(width),
                        static_cast<LONG>(height), static_cast<LONG>(width), static_cast<LONG>(height))) {
        return FALSE;
    }
    TempSurface temp;
    if (convert) {
        SURFOBJ* surface =
            temp.Create(pdev, static_cast<LONG>(width), static_cast<LONG>(height), format.tempFormat);
        if (!surface) {
            return FALSE;
        }
        RECTL rect{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
        POINTL from = *sourcePoint;
        POINTL maskFrom = maskPoint ? *maskPoint : POINTL{0, 0};
        XLATEOBJ* engineTranslation = source->iBitmapFormat != format.tempFormat ? translation : nullptr;
        const bool drawn = masked ? EngEraseSurface(surface, &rect, kTempWhite) &&
                                        EngBitBlt(surface, source, mask, nullptr, engineTranslation, &rect,
                                                  &from, &maskFrom, nullptr, nullptr, rop4)
                                  : EngBitBlt(surface, source, nullptr, nullptr, engineTranslation, &rect,
                                              &from, nullptr, nullptr, nullptr, kCopyMask);
        if (!drawn) {
            return FALSE;
        }
        image.sourceX = image.sourceY = 0;
        image.pixels = static_cast<const BYTE*>(surface->pvScan0);
        image.bottomUp = surface->lDelta < 0;
    }

    return WriteWithPalette(pdev, translation, source->iBitmapFormat, format.code, image);
}

namespace {

// A 32-bit source is halved when its 24-bit image would be larger than this.
constexpr std::uint64_t kMostDirectBytes = 0xA00000;
// The divisors tried for a smaller surface when none of the full size can be had.
constexpr LONG kFirstDivisor = 2;
constexpr LONG kLastDivisor = 5;

// A rectangle's edges in order, each clamped to 0..limit (when limit is not 0), keeping their
// order: of the two, the larger is lowered to the limit and the smaller raised to 0.
void ClampEdges(LONG* first, LONG* second, LONG limit) {
    if (limit == 0) {
        return;
    }
    LONG& low = *first <= *second ? *first : *second;
    LONG& high = *first <= *second ? *second : *first;
    high = std::min(high, limit);
    low = std::max(low, LONG{0});
}

} // namespace

BYTE* GrWriteStretchedImageDirect(RenderPdev* pdev, SURFOBJ* source, const RECTL* sourceRect,
                                  const RECTL* target, XLATEOBJ* translation, COLORADJUSTMENT* adjustment,
                                  POINTL* halftoneOrigin, bool greyRamp) {
    if (!pdev || !source || !sourceRect || !target || !source->pvScan0) {
        return nullptr;
    }
    std::uint32_t bytesIn = 0;
    std::uint32_t bytesOut = 3;
    BYTE flags1 = kGrImageFormat24Bit | kGrImageFlagNoPalette;
    bool withPalette = false;
    switch (source->iBitmapFormat) {
    case BMF_24BPP:
        bytesIn = 3;
        break;
    case BMF_32BPP:
        bytesIn = 4;
        break;
    case BMF_8BPP:
        bytesIn = bytesOut = 1;
        withPalette = translation && !greyRamp;
        flags1 = withPalette ? kGrImageFormat8Bit : kGrImageFormat8Bit | kGrImageFlagNoPalette;
        break;
    default:
        return nullptr;
    }
    const Destination d = DestinationOf(*target);
    const Destination from = DestinationOf(*sourceRect);
    // The rows are read straight from the source: the rectangle must lie within it.
    if (from.width == 0 || from.height == 0 || from.x < 0 || from.y < 0 || d.width > kMaxExtent ||
        d.height > kMaxExtent || from.x + from.width > source->sizlBitmap.cx ||
        from.y + from.height > std::llabs(LONGLONG{source->sizlBitmap.cy})) {
        return nullptr;
    }
    // Halving is settled first, so that the header tells what follows it.
    const bool halve =
        bytesIn == 4 && ((d.width < from.width && d.height < from.height) ||
                         std::uint64_t(from.width) * std::uint64_t(from.height) * 3 > kMostDirectBytes);
    const LONGLONG step = halve ? 2 : 1;
    const LONGLONG width = from.width / step;
    const LONGLONG rows = from.height / step;
    if (width == 0 || rows == 0) {
        return nullptr;
    }
    const std::uint64_t rowBytes = (std::uint64_t(width) * bytesOut + 3) & ~std::uint64_t{3};
    const std::uint32_t paletteBytes = withPalette ? 768 : 0;
    const std::uint32_t headerBytes = (paletteBytes + 59) & ~3u;
    const std::uint64_t length = headerBytes + rowBytes * std::uint64_t(rows);
    if (length > kGrMaxReservation) {
        return nullptr;
    }
    PoolBlock palette(pdev->pool);
    if (withPalette && !GrMakeImagePalette(pdev, translation, BMF_8BPP, kGrImageFormat8Bit, palette.Out())) {
        return nullptr;
    }
    // A 32-bit source goes through a one-row 24-bit surface of the engine.
    TempSurface temp;
    SURFOBJ* row24 = nullptr;
    if (bytesIn == 4) {
        row24 = temp.Create(pdev, static_cast<LONG>(from.width), 1, BMF_24BPP);
        if (!row24) {
            return nullptr;
        }
    }
    BYTE* record = GrStreamReserve(&pdev->stream, static_cast<std::size_t>(length));
    if (!record) {
        return nullptr;
    }
    std::memset(record, 0, static_cast<std::size_t>(length));
    const GrImage image{d.x,
                        d.y,
                        static_cast<std::int32_t>(d.width),
                        static_cast<std::int32_t>(d.height),
                        0,
                        0,
                        static_cast<std::uint32_t>(width),
                        static_cast<std::uint32_t>(rows),
                        (halve ? kGrImageReduced : 0u) | (flags1 & kGrImageFormatMask),
                        nullptr,
                        nullptr,
                        false};
    GrFillImageHeader(record, image, static_cast<std::uint32_t>(length));
    record[2] = flags1;
    if (withPalette && palette.get()) {
        std::memcpy(record + kGrImageHeaderBytes, palette.get(), paletteBytes);
    }
    BYTE* out = record + headerBytes;
    for (LONGLONG r = 0; r < rows; ++r, out += rowBytes) {
        const LONGLONG sourceRow = from.y + r * step;
        if (!row24) {
            const BYTE* in = static_cast<const BYTE*>(source->pvScan0) +
                             static_cast<std::ptrdiff_t>(sourceRow) * source->lDelta +
                             static_cast<std::size_t>(from.x) * bytesIn;
            std::memcpy(out, in, static_cast<std::size_t>(width) * bytesIn);
            continue;
        }
        RECTL one{0, 0, static_cast<LONG>(from.width), 1};
        RECTL part{static_cast<LONG>(from.x), static_cast<LONG>(sourceRow),
                   static_cast<LONG>(from.x + from.width), static_cast<LONG>(sourceRow + 1)};
        if (!EngStretchBlt(row24, source, nullptr, nullptr, translation, adjustment, halftoneOrigin, &one,
                           &part, nullptr, COLORONCOLOR)) {
            GrStreamTakeBack(&pdev->stream, record);
            return nullptr;
        }
        const auto* pixels = static_cast<const BYTE*>(row24->pvScan0);
        for (LONGLONG x = 0; x < width; ++x) {
            std::memcpy(out + 3 * x, pixels + 3 * (x * step), 3);
        }
    }
    return record;
}

BOOL GrStretchImage(RenderPdev* pdev, XLATEOBJ* translation, SURFOBJ* source, COLORADJUSTMENT* adjustment,
                    POINTL* halftoneOrigin, const RECTL* target, const RECTL* sourceRect, SURFOBJ* mask,
                    const POINTL* maskPoint, ULONG rop4) {
    if (!pdev || !source || !target || !sourceRect || source->iType != STYPE_BITMAP || !source->pvScan0) {
        return FALSE;
    }
    const LONG bitmapWidth = source->sizlBitmap.cx;
    const LONG bitmapHeight = source->sizlBitmap.cy;
    RECTL clamped = *sourceRect;
    ClampEdges(&clamped.top, &clamped.bottom, bitmapHeight);
    ClampEdges(&clamped.left, &clamped.right, bitmapWidth);
    const LONGLONG destWidth = LONGLONG{target->right} - target->left;
    const LONGLONG destHeight = LONGLONG{target->bottom} - target->top;
    LONGLONG sourceWidth = LONGLONG{clamped.right} - clamped.left;
    LONGLONG sourceHeight = LONGLONG{clamped.bottom} - clamped.top;
    const Destination d = DestinationOf(*target);
    if (d.width > kMaxExtent || d.height > kMaxExtent || d.width == 0 || d.height == 0 || sourceWidth == 0 ||
        sourceHeight == 0) {
        return FALSE;
    }
    const bool masked = IsMaskedTransfer(rop4, mask);
    const GrImageFormat format = TransferFormat(source->iBitmapFormat, masked);
    bool convert = format.forced || sourceWidth != bitmapWidth || sourceHeight != bitmapHeight ||
                   destWidth < 0 || destHeight < 0 || masked || !RowsAsWritten(source, format.code);
    // A reduction of a 24 or 32-bit source copy is left to the engine: the surface takes the
    // target's size. An enlargement stays the device's.
    const bool sourceCopy = pdev->graphicsState.ropKnown && pdev->graphicsState.rop == 0xCC;
    if (pdev->reduction && sourceCopy &&
        (source->iBitmapFormat == BMF_24BPP || source->iBitmapFormat == BMF_32BPP) &&
        !(d.width >= std::llabs(sourceWidth) && d.height >= std::llabs(sourceHeight))) {
        convert = true;
        sourceWidth = d.width;
        sourceHeight = d.height;
    }
    const LONGLONG width = std::llabs(sourceWidth);
    const LONGLONG height = std::llabs(sourceHeight);
    if (width > kMaxExtent || height > kMaxExtent) {
        return FALSE;
    }
    if (masked &&
        !WriteMaskImage(pdev, mask, maskPoint, rop4, d.x, d.y, static_cast<LONG>(width),
                        static_cast<LONG>(height), static_cast<LONG>(d.width), static_cast<LONG>(d.height))) {
        return FALSE;
    }
    GrImage image{d.x,
                  d.y,
                  static_cast<std::int32_t>(d.width),
                  static_cast<std::int32_t>(d.height),
                  clamped.left,
                  clamped.top,
                  static_cast<std::uint32_t>(width),
                  static_cast<std::uint32_t>(height),
                  format.code,
                  static_cast<const BYTE*>(source->pvScan0),
                  nullptr,
                  source->lDelta < 0};
    TempSurface temp;
    if (convert) {
        // The temporary rectangle runs backwards along an axis the target mirrors.
        RECTL rect{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
        if (destWidth < 0) {
            std::swap(rect.left, rect.right);
        }
        if (destHeight < 0) {
            std::swap(rect.top, rect.bottom);
        }
        XLATEOBJ* engineTranslation = source->iBitmapFormat != format.tempFormat ? translation : nullptr;
        POINTL maskFrom = maskPoint ? *maskPoint : POINTL{0, 0};
        // The engine draws the part into a surface of w x h over the temporary rectangle. A masked
        // transfer erases the whole surface to white first (over its rectangle in order: a
        // mirrored one would erase nothing) and draws the source only where the mask lets it.
        const auto draw = [&](SURFOBJ* surface, RECTL* into, LONG w, LONG h) {
            RECTL all{0, 0, w, h};
            return masked ? EngEraseSurface(surface, &all, kTempWhite) &&
                                EngStretchBltROP(surface, source, mask, nullptr, engineTranslation,
                                                 adjustment, halftoneOrigin, into, &clamped, &maskFrom,
                                                 COLORONCOLOR, nullptr, rop4)
                          : EngStretchBlt(surface, source, nullptr, nullptr, engineTranslation, adjustment,
                                          halftoneOrigin, into, &clamped, nullptr, COLORONCOLOR);
        };
        SURFOBJ* surface =
            temp.Create(pdev, static_cast<LONG>(width), static_cast<LONG>(height), format.tempFormat);
        bool drawn = false;
        if (surface) {
            drawn = draw(surface, &rect, static_cast<LONG>(width), static_cast<LONG>(height));
        } else if (!masked &&
                   (source->iBitmapFormat == BMF_24BPP || source->iBitmapFormat == BMF_32BPP ||
                    source->iBitmapFormat == BMF_8BPP) &&
                   bitmapWidth > 0 && bitmapHeight > 0) {
            // The rows straight from the source (which cannot leave the pixels outside a mask
            // white: a masked transfer takes the smaller surfaces).
            return GrWriteStretchedImageDirect(pdev, source, sourceRect, target, translation, adjustment,
                                               halftoneOrigin,
                                               GrIsGreyRamp(source->iBitmapFormat, translation))
                       ? TRUE
                       : FALSE;
        } else {
            // Smaller surfaces: a half, a third, ... of the size.
            for (LONG divisor = kFirstDivisor; divisor <= kLastDivisor && !surface; ++divisor) {
                const LONG w = static_cast<LONG>(width / divisor);
                const LONG h = static_cast<LONG>(height / divisor);
                if (w == 0 || h == 0) {
                    return FALSE;
                }
                surface = temp.Create(pdev, w, h, format.tempFormat);
                if (surface) {
                    rect = RECTL{rect.left / divisor, rect.top / divisor, rect.right / divisor,
                                 rect.bottom / divisor};
                    drawn = draw(surface, &rect, w, h);
                    image.width = static_cast<std::uint32_t>(w);
                    image.rows = static_cast<std::uint32_t>(h);
                    image.formatFlags |= kGrImageReduced;
                }
            }
        }
        if (!surface || !drawn) {
            return FALSE;
        }
        image.sourceX = image.sourceY = 0;
        image.pixels = static_cast<const BYTE*>(surface->pvScan0);
        image.bottomUp = surface->lDelta < 0;
    }

    return WriteWithPalette(pdev, translation, source->iBitmapFormat, format.code, image);
}

} // namespace gryn::render
