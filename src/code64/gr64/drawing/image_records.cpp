// The image record writers: the header, the palette and the rows of a bitmap in the output stream,
// in pieces, whole or row by row, and the record taken back when it cannot be finished.
#include "gr64/drawing/image_records.h"

#include "gr64/stream/output_stream.h"
#include "gr64/device/render_pdev.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace gryn::render {

namespace {

// The most bytes of rows one reservation of the piece writer takes.
constexpr std::uint64_t kPieceBytes = 0x100000;
// The shift of a 1-bit image with a palette: its rows begin 2 bytes before the header's end.
constexpr std::uint32_t kShiftBytes = 2;

void PutLe32(BYTE* at, std::uint32_t value) {
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
    at[2] = static_cast<BYTE>(value >> 16);
    at[3] = static_cast<BYTE>(value >> 24);
}

std::uint32_t BitsOf(std::uint32_t formatFlags) {
    switch (formatFlags & kGrImageFormatMask) {
    case kGrImageFormat1Bit:
        return 1;
    case kGrImageFormat4Bit:
        return 4;
    case kGrImageFormat8Bit:
        return 8;
    default:
        return 24;
    }
}

std::uint32_t PaletteBytesOf(std::uint32_t formatFlags) {
    switch (formatFlags & kGrImageFormatMask) {
    case kGrImageFormat1Bit:
        return 6;
    case kGrImageFormat4Bit:
        return 48;
    case kGrImageFormat8Bit:
        return 768;
    default:
        return 0;
    }
}

// How one image is laid out in its record.
struct Layout {
    std::uint32_t paletteBytes = 0; // 0, 6, 48 or 768
    std::uint32_t headerBytes = 0;  // header and palette rounded down to 4: 56, 64, 104 or 824
    bool shift = false;             // 1-bit rows shifted into the header's last 2 bytes
    std::uint32_t sourceRowBytes = 0;
    std::uint32_t rowBytes = 0; // of a written row (the grey row size for grey)
    bool grey = false;
    std::uint64_t length = 0; // header and rows, rounded down to 4
};

Layout LayoutOf(const GrImage& image, bool grey) {
    Layout layout;
    if (image.palette) {
        layout.paletteBytes = PaletteBytesOf(image.formatFlags);
        layout.shift = (image.formatFlags & kGrImageFormatMask) == kGrImageFormat1Bit;
    }
    layout.headerBytes = (layout.paletteBytes + 59) & ~3u;
    layout.sourceRowBytes = GrImageRowBytes(image.width, image.formatFlags);
    layout.rowBytes = layout.sourceRowBytes;
    if (grey) {
        layout.grey = true;
        layout.paletteBytes = 0;
        layout.shift = false;
        layout.headerBytes = kGrImageHeaderBytes;
        layout.rowBytes = GrImageRowBytes(image.width, kGrImageFormat8Bit);
    }
    layout.length =
        (layout.headerBytes + std::uint64_t{layout.rowBytes} * image.rows + 3) & ~std::uint64_t{3};
    return layout;
}

bool Writable(const OutputStream* stream, const GrImage& image, const Layout& layout) {
    return stream && image.pixels && layout.rowBytes != 0 && layout.sourceRowBytes != 0 &&
           layout.length <= 0xFFFFFFFF;
}

// The device state prints through the host, which takes each record in one block.
bool WritesWhole(const RenderPdev* pdev) {
    return pdev &&
           (pdev->printMethod == 5 || pdev->printMethod7 != 0 || pdev->apiUse != 0 || pdev->preview != 0);
}

bool GreyJob(const RenderPdev* pdev, std::uint32_t formatFlags) {
    return pdev && formatFlags == kGrImageFormat24Bit && (pdev->machineColorType == 0 || pdev->color == 1);
}

// Header and palette (and, with the shift, the first row's first 2 bytes) at record.
void FillHeader(BYTE* record, const GrImage& image, const Layout& layout, bool rasterBit) {
    std::memset(record, 0, layout.headerBytes);
    BYTE flags1 = static_cast<BYTE>(image.formatFlags);
    if (layout.grey) {
        flags1 = static_cast<BYTE>((flags1 & ~kGrImageFormatMask) | kGrImageFlagGrey | kGrImageFormat8Bit);
    }
    if (layout.paletteBytes == 0) {
        flags1 |= kGrImageFlagNoPalette;
    }
    record[0] = kGrRecordImage;
    record[1] = static_cast<BYTE>(image.formatFlags >> 16);
    record[2] = flags1;
    record[3] = static_cast<BYTE>((image.formatFlags >> 8) | (rasterBit ? kGrImageFlagRaster : 0));
    PutLe32(record + 4, static_cast<std::uint32_t>(layout.length));
    const auto u = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
    const std::uint32_t fields[] = {u(image.x),
                                    u(image.y),
                                    u(image.x) + u(image.destWidth),
                                    u(image.y) + u(image.destHeight),
                                    u(image.sourceX),
                                    u(image.sourceY),
                                    image.width,
                                    image.rows,
                                    u(image.x),
                                    u(image.y),
                                    u(image.destWidth),
                                    u(image.destHeight)};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        PutLe32(record + 8 + 4 * i, fields[i]);
    }
    if (layout.paletteBytes != 0) {
        std::memcpy(record + kGrImageHeaderBytes, image.palette, layout.paletteBytes);
    }
    if (layout.shift && image.rows > 0) {
        std::memcpy(record + layout.headerBytes - kShiftBytes, image.pixels, kShiftBytes);
    }
}

// The source row of the index (0 is the row at the pixel pointer).
const BYTE* SourceRow(const GrImage& image, const Layout& layout, std::uint32_t index) {
    const auto offset = static_cast<std::ptrdiff_t>(std::uint64_t{index} * layout.sourceRowBytes);
    return image.bottomUp ? image.pixels - offset : image.pixels + offset;
}

// The grey row loop vectorises only with a byte shuffle, which the baseline x86-64 instruction set
// lacks: there it is also compiled for SSSE3, for AVX2 and for the AVX-512 level (whose two-register
// byte permutes take the three colours apart in a third of the AVX2 shuffles), and the best copy
// the processor runs is chosen once when the library loads. Not in a ThreadSanitizer build: the
// chooser runs while the program is being relocated, before the sanitizer's runtime that its
// instrumented code calls is ready, and the program would fail before it starts.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__SANITIZE_THREAD__)
#define GR_ROW_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "ssse3", "default")))
#else
#define GR_ROW_CLONES
#endif

// Grey bytes of count 24-bit pixels (blue, green, red in memory): (306 red + 601 green + 117 blue)
// >> 10, the weights summing to 1024. The sum is taken as 256 (red + 2 green) + (50 red + 89 green
// + 117 blue), whose second part stays below 65536 (its weights sum to 256): every step fits 16
// bits, so a vector holds twice the pixels it would in 32 bits, and each grey is the same.
GR_ROW_CLONES void GreyRow(BYTE* __restrict out, const BYTE* __restrict pixels, std::uint32_t count) {
    for (std::uint32_t x = 0; x < count; ++x, pixels += 3) {
        const std::uint16_t blue = pixels[0], green = pixels[1], red = pixels[2];
        const auto low = static_cast<std::uint16_t>(50 * red + 89 * green + 117 * blue);
        out[x] = static_cast<BYTE>(static_cast<std::uint16_t>(red + 2 * green + (low >> 8)) >> 2);
    }
}

// One written row of the index into out (layout.rowBytes bytes).
void WriteRow(BYTE* out, const GrImage& image, const Layout& layout, std::uint32_t index) {
    const BYTE* row = SourceRow(image, layout, index);
    if (layout.grey) {
        GreyRow(out, row, image.width);
        // At most 3 pad bytes: a loop costs less than a call a row.
        for (std::uint32_t x = image.width; x < layout.rowBytes; ++x) {
            out[x] = 0;
        }
        return;
    }
    if (!layout.shift) {
        std::memcpy(out, row, layout.rowBytes);
        return;
    }
    // The row from its third byte on, then the next row's first 2 bytes (zeros after the last).
    std::memcpy(out, row + kShiftBytes, layout.rowBytes - kShiftBytes);
    BYTE* tail = out + layout.rowBytes - kShiftBytes;
    if (index + 1 < image.rows) {
        std::memcpy(tail, SourceRow(image, layout, index + 1), kShiftBytes);
    } else {
        std::memset(tail, 0, kShiftBytes);
    }
}

// The reservations of one record: the record's start, and whether a flush sent part of it out.
class RecordReservations {
  public:
    explicit RecordReservations(OutputStream* stream) : stream_(stream) {}

    BYTE* Reserve(std::size_t size) {
        const std::uint32_t before = stream_->reserved;
        BYTE* at = GrStreamReserve(stream_, size);
        // A flush resets the reserved count: the record's earlier bytes have left the stream.
        const auto expected = static_cast<std::uint32_t>(before + (at ? size : 0));
        const bool flushed = stream_->reserved != expected;
        if (start_ && flushed) {
            split_ = true;
        }
        if (at && !start_) {
            start_ = at;
        }
        return at;
    }

    // Takes the unfinished record back out of the stream; a record that a flush split can only
    // fail the job.
    void Abandon() {
        if (!start_) {
            return;
        }
        if (!split_ && GrStreamTakeBack(stream_, start_)) {
            return;
        }
        if (stream_->owner) {
            stream_->owner->stateFlags |= kPdevJobFailed;
        }
    }

  private:
    OutputStream* stream_;
    BYTE* start_ = nullptr;
    bool split_ = false;
};

// The header reservation, then rows in reservations of at most pieceRows rows.
BYTE* WriteInPieces(OutputStream* stream, const GrImage& image, const Layout& layout, bool rasterBit,
                    std::uint32_t pieceRows) {
    RecordReservations reservations(stream);
    BYTE* record = reservations.Reserve(layout.headerBytes);
    if (!record) {
        return nullptr;
    }
    FillHeader(record, image, layout, rasterBit);
    for (std::uint32_t done = 0; done < image.rows;) {
        const std::uint32_t count = std::min(pieceRows, image.rows - done);
        BYTE* out = reservations.Reserve(std::size_t{count} * layout.rowBytes);
        if (!out) {
            reservations.Abandon();
            return nullptr;
        }
        for (std::uint32_t i = 0; i < count; ++i, ++done) {
            WriteRow(out + std::size_t{i} * layout.rowBytes, image, layout, done);
        }
    }
    return record;
}

} // namespace

std::uint32_t GrImageRowBytes(std::uint32_t width, std::uint32_t formatFlags) {
    const std::uint64_t bytes = (std::uint64_t{width} * BitsOf(formatFlags) + 31) / 32 * 4;
    return bytes > 0xFFFFFFFF ? 0 : static_cast<std::uint32_t>(bytes);
}

void GrFillImageHeader(BYTE* record, const GrImage& image, std::uint32_t length) {
    if (!record) {
        return;
    }
    Layout layout;
    layout.headerBytes = kGrImageHeaderBytes;
    layout.length = length;
    FillHeader(record, image, layout, false);
}

bool GrWritesGrey(const RenderPdev* pdev, std::uint32_t formatFlags) {
    return !WritesWhole(pdev) && GreyJob(pdev, formatFlags);
}

BYTE* GrWriteImageRecord(OutputStream* stream, const GrImage& image) {
    const RenderPdev* pdev = stream ? stream->owner : nullptr;
    if (WritesWhole(pdev)) {
        return GrWriteImageRecordWhole(stream, image);
    }
    const Layout layout = LayoutOf(image, GrWritesGrey(pdev, image.formatFlags));
    if (!Writable(stream, image, layout)) {
        return nullptr;
    }
    const auto pieceRows =
        static_cast<std::uint32_t>(layout.rowBytes <= kPieceBytes ? kPieceBytes / layout.rowBytes : 1);
    return WriteInPieces(stream, image, layout, pdev && pdev->rasterMode != 0, pieceRows);
}

BYTE* GrWriteImageRecordWhole(OutputStream* stream, const GrImage& image) {
    Layout layout = LayoutOf(image, false);
    // The rows follow the palette directly: a 1-bit image's rows begin at 62 without a shift.
    layout.shift = false;
    layout.length =
        (layout.paletteBytes + std::uint64_t{layout.rowBytes} * image.rows + 59) & ~std::uint64_t{3};
    if (!Writable(stream, image, layout) || layout.length > kGrMaxReservation) {
        return nullptr;
    }
    const RenderPdev* pdev = stream->owner;
    BYTE* record = GrStreamReserve(stream, static_cast<std::size_t>(layout.length));
    if (!record) {
        return nullptr;
    }
    FillHeader(record, image, layout, pdev && pdev->rasterMode != 0);
    BYTE* out = record + kGrImageHeaderBytes + layout.paletteBytes;
    for (std::uint32_t i = 0; i < image.rows; ++i, out += layout.rowBytes) {
        std::memcpy(out, SourceRow(image, layout, i), layout.rowBytes);
    }
    std::memset(out, 0, static_cast<std::size_t>(record + layout.length - out));
    return record;
}

BYTE* GrWriteImageRecordByRow(OutputStream* stream, const GrImage& image) {
    const Layout layout = LayoutOf(image, false);
    if (!Writable(stream, image, layout)) {
        return nullptr;
    }
    return WriteInPieces(stream, image, layout, false, 1);
}

} // namespace gryn::render
