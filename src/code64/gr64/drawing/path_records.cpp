// The path records of the display list: the subpaths of an engine path in 28.4 fixed point, sized
// from the path's own enumeration so that no write passes its reservation; the point buffer of
// outline glyphs in the same form; the rectangle record; the ROP2-to-ROP3 table of the path calls.
#include "gr64/drawing/graphics_state.h"
#include "gr64/device/render_pdev.h"

#include "gdi/objects.h"

#include <cstdint>
#include <cstring>

namespace gryn::render {

namespace {

constexpr std::size_t kHeaderBytes = 28;
constexpr std::size_t kSubpathBytes = 12; // segment count and start point
constexpr std::size_t kLineBytes = 12;
constexpr std::size_t kBezierBytes = 28;
constexpr BYTE kFlagClosed = 0x08;
constexpr BYTE kFlagSubpaths = 0x10;
constexpr std::uint32_t kSegmentLine = 0;
constexpr std::uint32_t kSegmentBezier = 1;
// Blocks of one path enumeration at most: an engine that never says "no more" cannot hold the
// driver in a loop.
constexpr std::size_t kMaxBlocks = 1u << 24;
// The rectangle record: the short form (one rectangle) of the clip modes, the long form (two).
constexpr std::size_t kRectShortBytes = 24;
constexpr std::size_t kRectLongBytes = 40;
constexpr BYTE kRectModeShortA = 5;
constexpr BYTE kRectModeShortB = 6;

void PutLe32(BYTE* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<BYTE>(value >> (8 * i));
    }
}

void PutRect(BYTE* at, const RECTL& rect) {
    PutLe32(at, static_cast<std::uint32_t>(rect.left));
    PutLe32(at + 4, static_cast<std::uint32_t>(rect.top));
    PutLe32(at + 8, static_cast<std::uint32_t>(rect.right));
    PutLe32(at + 12, static_cast<std::uint32_t>(rect.bottom));
}

// The word count of the record header: 3 a line point, 7 a Bézier segment, 3 a subpath, and 1
// more for a record of several subpaths.
std::uint32_t Words(std::uint64_t lines, std::uint64_t beziers, std::uint64_t subpaths) {
    return static_cast<std::uint32_t>(3 * lines + 7 * beziers + 3 * subpaths + (subpaths > 1 ? 1 : 0));
}

// The path's bounds in whole pixels, as the record header carries them.
RECTL PixelBounds(PATHOBJ* path) {
    RECTFX bounds{};
    PATHOBJ_vGetBounds(path, &bounds);
    return RECTL{bounds.xLeft >> 4, bounds.yTop >> 4, bounds.xRight >> 4, bounds.yBottom >> 4};
}

void PutHeader(BYTE* record, bool bezier, BYTE flags, std::size_t length, const RECTL& bounds,
               std::uint32_t words) {
    std::memset(record, 0, kHeaderBytes);
    record[0] = bezier ? kGrRecordPathCurves : kGrRecordPathLines;
    record[2] = flags;
    PutLe32(record + 4, static_cast<std::uint32_t>(length));
    PutRect(record + 8, bounds);
    PutLe32(record + 24, words);
}

// What one enumeration of the path finds; with out set it also writes the subpaths there, each
// behind a record header of its own when recordPerSubpath is set.
struct PathWalk {
    // Settings.
    BYTE* out = nullptr;          // null: sizing only
    std::size_t limit = SIZE_MAX; // the bytes the walk may write at out
    LONG dx = 0, dy = 0;          // added to every point
    bool emptyBlockFails = false;
    bool recordPerSubpath = false;
    BYTE mode = 0;  // of the per-subpath records
    RECTL bounds{}; // of the per-subpath records

    // Totals.
    std::size_t bytes = 0;
    std::uint64_t lines = 0, beziers = 0, subpaths = 0;
    bool closed = false;
    bool bezierRecord = false; // a per-subpath record held a Bézier segment

    // Room for n more bytes within the limit.
    bool Fits(std::size_t n) const { return bytes <= limit && n <= limit - bytes; }

    // False for a malformed path: points outside a subpath, a Bézier block of partial curves, an
    // empty block where one is refused, more than the limit.
    bool Run(PATHOBJ* path) {
        PATHOBJ_vEnumStart(path);
        bool more = true;
        for (std::size_t blocks = 0; more; ++blocks) {
            if (blocks == kMaxBlocks) {
                return false;
            }
            PATHDATA data{};
            more = PATHOBJ_bEnum(path, &data) != FALSE;
            if (data.count == 0) {
                if (emptyBlockFails) {
                    return false;
                }
                continue;
            }
            if (!data.pptfx || !Block(data)) {
                return false;
            }
        }
        if (open_) {
            EndSubpath();
        }
        return true;
    }

  private:
    bool Block(const PATHDATA& data) {
        ULONG first = 0;
        if (data.flags & PD_BEGINSUBPATH) {
            if (open_) {
                EndSubpath();
            }
            if (!BeginSubpath(data.pptfx[0])) {
                return false;
            }
            first = 1;
        }
        if (!open_) {
            return false;
        }
        const ULONG points = data.count - first;
        if (data.flags & PD_BEZIERS) {
            if (points % 3 != 0 || !Fits(kBezierBytes * (points / 3))) {
                return false;
            }
            for (ULONG i = first; i < data.count; i += 3) {
                if (out) {
                    BYTE* at = out + bytes;
                    PutLe32(at, kSegmentBezier);
                    PutPoint(at + 4, data.pptfx[i]);
                    PutPoint(at + 12, data.pptfx[i + 1]);
                    PutPoint(at + 20, data.pptfx[i + 2]);
                }
                bytes += kBezierBytes;
                ++beziers;
                ++subBeziers_;
                ++segments_;
            }
        } else {
            if (!Fits(kLineBytes * std::size_t{points})) {
                return false;
            }
            for (ULONG i = first; i < data.count; ++i) {
                if (out) {
                    BYTE* at = out + bytes;
                    PutLe32(at, kSegmentLine);
                    PutPoint(at + 4, data.pptfx[i]);
                }
                bytes += kLineBytes;
                ++lines;
                ++subLines_;
                ++segments_;
            }
        }
        if (data.flags & PD_CLOSEFIGURE) {
            closed = true;
            subClosed_ = true;
        }
        if (data.flags & PD_ENDSUBPATH) {
            EndSubpath();
        }
        return true;
    }

    bool BeginSubpath(const POINTFIX& start) {
        const std::size_t header = recordPerSubpath ? kHeaderBytes : 0;
        if (!Fits(header + kSubpathBytes)) {
            return false;
        }
        recordStart_ = bytes;
        bytes += header;
        countSlot_ = bytes;
        if (out) {
            PutPoint(out + bytes + 4, start);
        }
        bytes += kSubpathBytes;
        open_ = true;
        segments_ = 0;
        subLines_ = subBeziers_ = 0;
        subClosed_ = false;
        ++subpaths;
        return true;
    }

    void EndSubpath() {
        open_ = false;
        if (!out) {
            return;
        }
        PutLe32(out + countSlot_, segments_);
        if (recordPerSubpath) {
            bezierRecord = bezierRecord || subBeziers_ != 0;
            PutHeader(out + recordStart_, bezierRecord,
                      static_cast<BYTE>(mode | (subClosed_ ? kFlagClosed : 0)), bytes - recordStart_, bounds,
                      Words(subLines_, subBeziers_, 1));
        }
    }

    void PutPoint(BYTE* at, const POINTFIX& p) const {
        PutLe32(at, static_cast<std::uint32_t>(p.x) + static_cast<std::uint32_t>(dx));
        PutLe32(at + 4, static_cast<std::uint32_t>(p.y) + static_cast<std::uint32_t>(dy));
    }

    bool open_ = false;
    std::size_t countSlot_ = 0;   // the open subpath's segment count, from out
    std::size_t recordStart_ = 0; // the open subpath's record, from out
    std::uint32_t segments_ = 0;
    std::uint64_t subLines_ = 0, subBeziers_ = 0;
    bool subClosed_ = false;
};

// The records of one subpath each, in one reservation of exactly their size.
BYTE* WritePerSubpath(RenderPdev* pdev, PATHOBJ* path, BYTE mode, const PathWalk& size) {
    const std::size_t total = kHeaderBytes * size.subpaths + size.bytes;
    if (size.subpaths == 0 || total > kGrMaxReservation) {
        return nullptr;
    }
    BYTE* first = GrStreamReserve(&pdev->stream, total);
    if (!first) {
        return nullptr;
    }
    PathWalk walk;
    walk.out = first;
    walk.limit = total;
    walk.recordPerSubpath = true;
    walk.mode = mode;
    walk.bounds = PixelBounds(path);
    if (!walk.Run(path) || walk.bytes != total) {
        // The engine answered the second enumeration differently: the records are taken back.
        GrStreamTrim(&pdev->stream, first);
        return nullptr;
    }
    return first;
}

} // namespace

BYTE* GrWritePath(RenderPdev* pdev, PATHOBJ* path, BYTE mode) {
    if (!pdev || !path) {
        return nullptr;
    }
    // The first walk sizes and checks the record, the second writes it into its reservation.
    PathWalk size;
    if (!size.Run(path)) {
        return nullptr;
    }
    // A stroke is drawn figure by figure when a figure is closed among several.
    if (mode == kGrModeStroke && size.closed && size.subpaths > 1) {
        return WritePerSubpath(pdev, path, mode, size);
    }
    const std::size_t recordBytes = (kHeaderBytes + size.bytes + 3) & ~std::size_t{3};
    if (recordBytes > kGrMaxReservation) {
        return nullptr;
    }
    BYTE* record = GrStreamReserve(&pdev->stream, recordBytes);
    if (!record) {
        return nullptr;
    }
    std::memset(record, 0, recordBytes);
    PathWalk walk;
    walk.out = record + kHeaderBytes;
    walk.limit = size.bytes;
    if (!walk.Run(path) || walk.bytes != size.bytes) {
        // The engine answered the second enumeration differently: the record is taken back.
        GrStreamTrim(&pdev->stream, record);
        return nullptr;
    }
    const BYTE flags =
        static_cast<BYTE>(mode | (walk.closed ? kFlagClosed : 0) | (walk.subpaths > 1 ? kFlagSubpaths : 0));
    PutHeader(record, walk.beziers != 0, flags, recordBytes, PixelBounds(path),
              Words(walk.lines, walk.beziers, walk.subpaths));
    return record;
}

BYTE* GrWritePathPerSubpath(RenderPdev* pdev, PATHOBJ* path, BYTE mode) {
    if (!pdev || !path) {
        return nullptr;
    }
    PathWalk size;
    if (!size.Run(path)) {
        return nullptr;
    }
    return WritePerSubpath(pdev, path, mode, size);
}

ULONG GrWritePathPoints(RenderPdev* pdev, PATHOBJ* path, BOOL* closed, BYTE* buffer, std::size_t bufferBytes,
                        LONG dx, LONG dy) {
    if (!pdev || !path || !buffer || bufferBytes < 4) {
        return 0;
    }
    PathWalk walk;
    walk.out = buffer + 4;
    walk.limit = bufferBytes - 4;
    walk.dx = dx;
    walk.dy = dy;
    walk.emptyBlockFails = true;
    if (!walk.Run(path)) {
        return 0;
    }
    PutLe32(buffer, Words(walk.lines, walk.beziers, walk.subpaths));
    if (closed) {
        *closed = walk.closed ? TRUE : FALSE;
    }
    // Every part of a subpath is a multiple of 4 bytes already.
    return static_cast<ULONG>(4 + walk.bytes);
}

BYTE* GrWriteRectRecord(OutputStream* stream, const RECTL* rect, const RECTL* second, BYTE mode) {
    const bool shortForm = mode == kRectModeShortA || mode == kRectModeShortB;
    if (!stream || !rect || (!shortForm && !second)) {
        return nullptr;
    }
    const std::size_t bytes = shortForm ? kRectShortBytes : kRectLongBytes;
    BYTE* record = GrStreamReserve(stream, bytes);
    if (!record) {
        return nullptr;
    }
    std::memset(record, 0, bytes);
    record[0] = kGrRecordRect;
    record[2] = mode;
    PutLe32(record + 4, static_cast<std::uint32_t>(bytes));
    PutRect(record + 8, *rect);
    if (!shortForm) {
        PutRect(record + 24, *second);
    }
    return record;
}

BYTE GrRop2ToRop3(ULONG rop2) {
    // Indexed by the ROP2's low byte (1 gives 0xFF and 16 gives 0x00); codes above 16 copy.
    static constexpr BYTE kTable[17] = {0xCC, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                        0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0x00};
    const ULONG index = rop2 & 0xFF;
    return index < sizeof kTable ? kTable[index] : 0xCC;
}

} // namespace gryn::render
