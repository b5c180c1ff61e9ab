// The path record of the display list: the subpaths of an engine path in 28.4 fixed point, sized
// from the path's own enumeration so that no write passes its reservation.
#include "graphics_state.h"
#include "render_pdev.h"

#include "gdi/objects.h"

#include <cstdint>
#include <cstring>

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

void PutLe32(BYTE* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<BYTE>(value >> (8 * i));
    }
}

void PutPoint(BYTE* at, const POINTFIX& p) {
    PutLe32(at, static_cast<std::uint32_t>(p.x));
    PutLe32(at + 4, static_cast<std::uint32_t>(p.y));
}

// What one enumeration of the path finds; with out set it also writes the subpaths there.
struct PathWalk {
    std::size_t bytes = 0; // of the subpaths
    std::uint64_t lines = 0, beziers = 0, subpaths = 0;
    bool closed = false;
    std::size_t limit = SIZE_MAX; // the bytes the subpaths may take

    // Room for n more bytes within the limit.
    bool Fits(std::size_t n) const { return bytes <= limit && n <= limit - bytes; }

    // False for a malformed path: points outside a subpath, a Bézier block of partial curves.
    bool Run(PATHOBJ* path, BYTE* out) {
        PATHOBJ_vEnumStart(path);
        BYTE* countSlot = nullptr; // the open subpath's segment count (while writing)
        std::uint32_t segments = 0;
        bool open = false;
        bool more = true;
        for (std::size_t blocks = 0; more; ++blocks) {
            if (blocks == kMaxBlocks) {
                return false;
            }
            PATHDATA data{};
            more = PATHOBJ_bEnum(path, &data) != FALSE;
            if (data.count == 0) {
                continue;
            }
            if (!data.pptfx) {
                return false;
            }
            ULONG first = 0;
            if (data.flags & PD_BEGINSUBPATH) {
                if (open) {
                    EndSubpath(countSlot, segments);
                }
                if (!Fits(kSubpathBytes)) {
                    return false;
                }
                open = true;
                segments = 0;
                ++subpaths;
                if (out) {
                    countSlot = out + bytes;
                    PutPoint(countSlot + 4, data.pptfx[0]);
                }
                bytes += kSubpathBytes;
                first = 1;
            }
            if (!open) {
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
                    ++segments;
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
                    ++segments;
                }
            }
            if (data.flags & PD_CLOSEFIGURE) {
                closed = true;
            }
            if (data.flags & PD_ENDSUBPATH) {
                EndSubpath(countSlot, segments);
                open = false;
            }
        }
        if (open) {
            EndSubpath(countSlot, segments);
        }
        return true;
    }

    static void EndSubpath(BYTE* countSlot, std::uint32_t segments) {
        if (countSlot) {
            PutLe32(countSlot, segments);
        }
    }
};

} // namespace

BYTE* GrWritePath(RenderPdev* pdev, PATHOBJ* path, BYTE mode) {
    if (!pdev || !path) {
        return nullptr;
    }
    // The first walk sizes and checks the record, the second writes it into its reservation.
    PathWalk size;
    if (!size.Run(path, nullptr)) {
        return nullptr;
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
    walk.limit = size.bytes;
    if (!walk.Run(path, record + kHeaderBytes) || walk.bytes != size.bytes) {
        // The engine answered the second enumeration differently: the record is taken back.
        GrStreamTrim(&pdev->stream, record);
        return nullptr;
    }
    record[0] = walk.beziers != 0 ? kGrRecordPathCurves : kGrRecordPathLines;
    record[2] =
        static_cast<BYTE>(mode | (walk.closed ? kFlagClosed : 0) | (walk.subpaths > 1 ? kFlagSubpaths : 0));
    PutLe32(record + 4, static_cast<std::uint32_t>(recordBytes));
    RECTFX bounds{};
    PATHOBJ_vGetBounds(path, &bounds);
    PutLe32(record + 8, static_cast<std::uint32_t>(bounds.xLeft >> 4));
    PutLe32(record + 12, static_cast<std::uint32_t>(bounds.yTop >> 4));
    PutLe32(record + 16, static_cast<std::uint32_t>(bounds.xRight >> 4));
    PutLe32(record + 20, static_cast<std::uint32_t>(bounds.yBottom >> 4));
    const std::uint64_t words =
        3 * walk.lines + 7 * walk.beziers + 3 * walk.subpaths + (walk.subpaths > 1 ? 1 : 0);
    PutLe32(record + 24, static_cast<std::uint32_t>(words));
    return record;
}
