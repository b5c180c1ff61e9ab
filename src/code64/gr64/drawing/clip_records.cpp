// The clip of the display list: the clip step with its per-page cache (clip reset, clip
// rectangle and clip path records), the span lists of a clip region and the curve limit.
#include "gr64/drawing/graphics_state.h"
#include "gr64/device/render_pdev.h"

#include "gdi/objects.h"

#include <algorithm>
#include <cstring>

namespace gryn::render {

namespace {

// The most spans of one span record.
constexpr std::size_t kMaxSpans = 2000;
// Span record flags.
constexpr BYTE kSpansFirst = 0x02;
// Set on the records after the first; the closing one adds kSpansLast. A region that fits one
// record carries kSpansFirst and kSpansLast together.
constexpr BYTE kSpansMore = 0x04;
constexpr BYTE kSpansLast = 0x08;
// The spans hold 32-bit coordinates, 12 bytes each, instead of 16-bit ones, 6 bytes each.
constexpr BYTE kSpansWide = 0x10;
// Opcode and flags in the first 4 bytes, the record size in the next 4, then the 16-byte target
// rectangle.
constexpr std::size_t kSpanHeaderBytes = 24;
// The curve count above which a limited device state hands a path back to the engine.
constexpr ULONG kCurveLimit = 5000;

// Stores the low byte first whatever the alignment of the target: 0x12345678 becomes 78 56 34 12.
void PutLe32(BYTE* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<BYTE>(value >> (8 * i));
    }
}

void PutLe16(BYTE* at, std::uint16_t value) {
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
}

void PutRect(BYTE* at, const RECTL& rect) {
    PutLe32(at, static_cast<std::uint32_t>(rect.left));
    PutLe32(at + 4, static_cast<std::uint32_t>(rect.top));
    PutLe32(at + 8, static_cast<std::uint32_t>(rect.right));
    PutLe32(at + 12, static_cast<std::uint32_t>(rect.bottom));
}

bool WriteClipReset(RenderPdev* pdev) {
    BYTE* record = GrStreamReserve(&pdev->stream, 4);
    if (!record) {
        return false;
    }
    std::memset(record, 0, 4);
    record[0] = kGrRecordClipReset;
    return true;
}

bool SameRect(const ClipCache* cache, const RECTL& rect) {
    return cache->rect[0] == rect.left && cache->rect[1] == rect.top && cache->rect[2] == rect.right &&
           cache->rect[3] == rect.bottom;
}

// Matches by the rectangle's values, not by the clip's id, so another clip object with equal
// bounds writes nothing. A failed write leaves the cache as it was, and the next call tries again.
int RectClip(RenderPdev* pdev, ClipCache* cache, const CLIPOBJ* clip) {
    if (cache->valid && cache->kind == kGrClipRect && SameRect(cache, clip->rclBounds)) {
        return 1;
    }
    const BYTE* record = GrWriteRectRecord(&pdev->stream, &clip->rclBounds, nullptr, kGrModeClip);
    if (!record) {
        return -1;
    }
    cache->valid = 1;
    cache->clipId = clip->iUniq;
    cache->token = record;
    cache->kind = kGrClipRect;
    cache->rect[0] = clip->rclBounds.left;
    cache->rect[1] = clip->rclBounds.top;
    cache->rect[2] = clip->rclBounds.right;
    cache->rect[3] = clip->rclBounds.bottom;
    return 1;
}

// Matches by the clip's id alone. An id of 0 identifies no clip, so such a clip is written on
// every call.
int PathClip(RenderPdev* pdev, ClipCache* cache, CLIPOBJ* clip) {
    if (clip->iUniq != 0 && cache->valid && cache->kind == kGrClipPath && cache->clipId == clip->iUniq) {
        return 1;
    }
    PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
    if (!path) {
        return -1;
    }
    const BYTE* record = GrWritePath(pdev, path, kGrModeClip);
    // The path handed out by CLIPOBJ_ppoGetPath is the caller's to delete; doing it before the
    // record is tested covers both exits.
    EngDeletePath(path);
    if (!record) {
        return -1;
    }
    cache->valid = 1;
    cache->clipId = clip->iUniq;
    cache->token = record;
    cache->kind = kGrClipPath;
    return 1;
}

// The spans collected for the span records of one clip region.
struct SpanList {
    OutputStream* stream;
    RECTL target;
    bool wide;
    BYTE* spans; // kMaxSpans spans
    std::size_t count = 0;
    BYTE* last = nullptr; // the last record written
    bool failed = false;

    std::size_t SpanBytes() const { return wide ? 12 : 6; }

    // Writes the collected spans as one record with the flags and starts again.
    bool Write(BYTE flags) {
        const std::size_t bytes = count * SpanBytes();
        // Rounded up to a multiple of 4: three narrow spans take 18 + 24 = 42 bytes, so the record
        // is 44. The memset below zeroes the padding.
        const std::size_t size = (bytes + kSpanHeaderBytes + 3) & ~std::size_t{3};
        BYTE* record = GrStreamReserve(stream, size);
        if (!record) {
            failed = true;
            return false;
        }
        std::memset(record, 0, size);
        record[0] = kGrRecordSpans;
        record[2] = static_cast<BYTE>(flags | (wide ? kSpansWide : 0));
        PutLe32(record + 4, static_cast<std::uint32_t>(size));
        PutRect(record + 8, target);
        std::memcpy(record + kSpanHeaderBytes, spans, bytes);
        last = record;
        count = 0;
        return true;
    }

    bool Add(LONG y, LONG firstX, LONG lastX) {
        // A full buffer is written only when one more span arrives, so spans are still pending
        // when the enumeration ends and the closing record can carry kSpansLast. With 2001 spans
        // the first record holds 2000 and the last holds 1.
        if (count == kMaxSpans && !Write(last ? kSpansMore : kSpansFirst)) {
            return false;
        }
        BYTE* at = spans + count * SpanBytes();
        if (wide) {
            PutLe32(at, static_cast<std::uint32_t>(y));
            PutLe32(at + 4, static_cast<std::uint32_t>(firstX));
            PutLe32(at + 8, static_cast<std::uint32_t>(lastX));
        } else {
            PutLe16(at, static_cast<std::uint16_t>(y));
            PutLe16(at + 2, static_cast<std::uint16_t>(firstX));
            PutLe16(at + 4, static_cast<std::uint16_t>(lastX));
        }
        ++count;
        return true;
    }

    // One span per row of the rectangle, the right and bottom edges excluded.
    bool AddRect(const RECTL& rect) {
        // The edges may come in either order: left 10, top 2, right 4, bottom 5 gives rows 2 to 4,
        // each from x 4 to 9.
        const LONG firstY = std::min(rect.top, rect.bottom);
        const LONG lastY = std::max<LONG>(std::max(rect.top, rect.bottom) - 1, 0);
        const LONG firstX = std::min(rect.left, rect.right);
        const LONG lastX = std::max<LONG>(std::max(rect.left, rect.right) - 1, 0);
        for (std::int64_t y = firstY; y <= lastY; ++y) {
            if (!Add(static_cast<LONG>(y), firstX, lastX)) {
                return false;
            }
        }
        return true;
    }
};

// Chosen once from the target rectangle, so the records of one region share one span size: a right
// edge of 32767 stays narrow, 32768 makes it wide.
bool Wide(const RECTL& target) {
    return target.left > 0x7FFF || target.top > 0x7FFF || target.right > 0x7FFF || target.bottom > 0x7FFF;
}

} // namespace

int GrSetClip(RenderPdev* pdev, CLIPOBJ* clip) {
    ClipCache* cache = pdev->clipCache;
    if (!cache) {
        return -1;
    }
    if (!clip || clip->iDComplexity == DC_TRIVIAL) {
        // Tests the kind and not the valid flag, because the kind outlives a page start. It
        // changes only after the reset record is written, so a failed reset is tried again by the
        // next unclipped drawing.
        if (cache->kind != kGrClipNone) {
            if (!WriteClipReset(pdev)) {
                return -1;
            }
            cache->kind = kGrClipNone;
        }
        return 0;
    }
    const int result =
        clip->iDComplexity == DC_RECT ? RectClip(pdev, cache, clip) : PathClip(pdev, cache, clip);
    if (result == -1) {
        return -1;
    }
    // The token of the clip in effect: the address of its record, never 0 or -1.
    return 1;
}

BYTE* GrWriteClipSpans(OutputStream* stream, CLIPOBJ* clip, const RECTL* target) {
    if (!stream || !clip || !target || !stream->owner) {
        return nullptr;
    }
    SpanList list{stream, *target, Wide(*target), nullptr};
    GrPool* pool = stream->owner->pool;
    // Sized for wide spans, 24000 bytes, which holds 2000 of either form.
    list.spans = static_cast<BYTE*>(GrAlloc(pool, kMaxSpans * 12));
    if (!list.spans) {
        return nullptr;
    }
    CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0);
    bool more = true;
    while (more && !list.failed) {
        ENUMRECTS rects{};
        // ENUMRECTS has room for one rectangle, so each call yields at most one. The call that
        // returns FALSE may still deliver the last one, so the rectangle is handled before the
        // loop tests the result.
        more = CLIPOBJ_bEnum(clip, sizeof rects, reinterpret_cast<ULONG*>(&rects)) != FALSE;
        if (rects.c >= 1 && !list.AddRect(rects.arcl[0])) {
            // Leaves the loop instead of returning, so that the span buffer is still freed below.
            break;
        }
    }
    if (!list.failed && list.count != 0) {
        list.Write(list.last ? kSpansMore | kSpansLast : kSpansFirst | kSpansLast);
    }
    GrFree(pool, list.spans);
    return list.failed ? nullptr : list.last;
}

// Exactly 5000 curves still pass; 5001 give 0, and only when the switch is on. A null path counts
// as within the limit.
int GrPathWithinLimit(const RenderPdev* pdev, const PATHOBJ* path) {
    return pdev->curveLimitSwitch != 0 && path && path->cCurves > kCurveLimit ? 0 : 1;
}

int GrAllocClipCache(RenderPdev* pdev) {
    pdev->clipCache = static_cast<ClipCache*>(GrAlloc(pdev->pool, sizeof(ClipCache)));
    if (!pdev->clipCache) {
        return 0;
    }
    // All zero means not valid and kGrClipNone, so unclipped drawing before the first clip writes
    // no reset record.
    std::memset(pdev->clipCache, 0, sizeof(ClipCache));
    return 1;
}

// Called at a page start: both cache matches need the valid flag, so the next clip is written even
// if it equals the last one.
void GrResetClipCache(ClipCache* cache) {
    // The kind stays: the first unclipped drawing of the next page resets a clip the page before
    // ended with.
    if (cache) {
        cache->valid = 0;
    }
}

void GrFreeClipCache(RenderPdev* pdev, ClipCache* cache) {
    GrFree(pdev->pool, cache);
    // The device state's pointer is cleared only when it is the cache just freed; a different
    // cache stays attached.
    if (pdev->clipCache == cache) {
        pdev->clipCache = nullptr;
    }
}

} // namespace gryn::render
