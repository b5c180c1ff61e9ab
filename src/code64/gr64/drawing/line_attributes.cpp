// Line attributes of the display list: the engine's line attributes converted into the device's
// width, join, end cap, miter limit and 32-bit dash mask, and the records 0x33 to 0x36 written
// when they change on the page.
#include "gr64/drawing/graphics_state.h"
#include "gr64/device/render_pdev.h"

#include "gdi/objects.h"

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace gryn::render {

namespace {

constexpr std::uint32_t kSolidMask = 0xFFFFFFFF;
constexpr std::uint32_t kDefaultMiterLimit = 2560; // 10.0 in 1/256
constexpr int kMaskBits = 32;

// A float truncated toward zero into the 32-bit range (NaN gives 0).
std::int32_t Truncate(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0f) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(value);
}

// The 32-bit signed product of two values, as the device's arithmetic wraps it.
std::int32_t Product32(std::int64_t a, std::int64_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(a * b)));
}

void PutLe32(BYTE* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<BYTE>(value >> (8 * i));
    }
}

// The device width of a geometric line; false when the transform cannot be followed. scale gets
// the transform's scale (-1 when it is not asked for).
bool GeometricWidth(const LINEATTRS* attrs, XFORMOBJ* transform, LineState* line, int* scale) {
    std::int32_t w = Truncate(attrs->elWidth.e);
    if (w == 0) {
        // A float width below one pixel is one pixel; a field whose float reading is 0 or
        // denormal holds the width as an integer.
        const int kind = std::fpclassify(attrs->elWidth.e);
        w = kind == FP_ZERO || kind == FP_SUBNORMAL ? attrs->elWidth.l : 1;
    }
    *scale = -1;
    if (w < 1) {
        line->width = 1;
        return true;
    }
    *scale = GrXformScale(transform);
    if (*scale == 0) {
        return false;
    }
    if (*scale == -1) {
        line->width = static_cast<std::uint16_t>(w);
        return true;
    }
    const auto width = static_cast<std::uint16_t>(Product32(w, *scale) >> 8);
    line->width = width == 0 ? 1 : width;
    return true;
}

void JoinAndCap(const LINEATTRS* attrs, LineState* line) {
    line->join = attrs->iJoin == JOIN_BEVEL ? 1 : attrs->iJoin == JOIN_MITER ? 2 : 0;
    line->endCap = attrs->iEndCap == ENDCAP_SQUARE ? 2 : attrs->iEndCap == ENDCAP_BUTT ? 1 : 0;
}

std::uint32_t MiterLimit(float limit) {
    if (!(limit >= 1.0f)) {
        limit = 1.0f;
    }
    if (limit > 32767.0f) {
        limit = 32767.0f;
    }
    return static_cast<std::uint32_t>(limit * 256.0f);
}

// The dash lengths in device pixels, from the style array (after the start gap).
struct Dashes {
    RenderPdev* pdev;
    std::int64_t* entries = nullptr;
    std::uint64_t count = 0;

    ~Dashes() { GrFree(pdev->pool, entries); }

    bool Allocate(std::uint64_t n) {
        if (n + 1 > SIZE_MAX / sizeof(std::int64_t)) {
            return false;
        }
        entries = static_cast<std::int64_t*>(GrAlloc(pdev->pool, (n + 1) * sizeof(std::int64_t)));
        count = entries ? n : 0;
        return entries != nullptr;
    }
    std::int64_t Sum() const {
        std::int64_t sum = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            sum += entries[i];
        }
        return sum;
    }
};

// The dash mask of the lengths: dashes (even entries) set bits, gaps clear them, from bit 31 on.
std::uint32_t BuildMask(const Dashes& dashes, std::int64_t rep, std::int64_t rem) {
    std::uint32_t mask = 0;
    std::int64_t r = rem;
    for (std::uint64_t i = 0; i < dashes.count; ++i) {
        const std::uint32_t bit = i % 2 == 0 ? 1 : 0;
        std::int64_t bits = dashes.entries[i] * rep + (r > 0 ? 1 : 0);
        // Bits beyond the 32 of the mask are pushed out again; appending more changes nothing.
        for (bits = bits > 64 ? 64 : bits; bits > 0; --bits) {
            mask = (mask << 1) | bit;
        }
        --r;
    }
    for (; r > 0; --r) {
        mask = (mask << 1) | (mask & 1);
    }
    return mask;
}

// Repeats the lengths to fill the 32 mask bits when they take at most half of them; the
// repetitions share out the remainder. On a failed allocation rep and rem stay.
void RepeatDashes(Dashes& dashes, std::int64_t& rep, std::int64_t& rem) {
    if (rep <= 1) {
        return;
    }
    const std::uint64_t n = dashes.count;
    const auto copies = static_cast<std::uint64_t>(rep);
    auto* repeated =
        static_cast<std::int64_t*>(GrAlloc(dashes.pdev->pool, (n * copies + 1) * sizeof(std::int64_t)));
    if (!repeated) {
        return;
    }
    for (std::uint64_t c = 0; c < copies; ++c) {
        std::memcpy(repeated + c * n, dashes.entries, n * sizeof(std::int64_t));
    }
    GrFree(dashes.pdev->pool, dashes.entries);
    dashes.entries = repeated;
    dashes.count = n * copies;
    rep = 1;
    const auto count = static_cast<std::int64_t>(dashes.count);
    if (rem / count != 0) {
        for (std::int64_t i = 0; i < count; ++i) {
            dashes.entries[i] += rem / count;
        }
    }
    for (std::int64_t i = 0; i < rem % count; ++i) {
        ++dashes.entries[i];
    }
    rem = 0;
}

// Step 6 of the conversion: the dash mask, scale and offset of a styled line. The answer of the
// conversion (1, or 0 to refuse a geometric line).
int ConvertDashes(RenderPdev* pdev, const LINEATTRS* attrs, bool geometric, int scale, LineState* line) {
    const int refuse = geometric ? 0 : 1;
    if (line->width != 1) {
        return 0;
    }
    std::uint64_t n = attrs->cstyle;
    if (n <= 1) {
        return 1;
    }
    const std::uint16_t resolution = pdev->resolution != 0 ? pdev->resolution : kGrDefaultResolution;
    const std::int64_t unit = resolution / 50;
    const FLOAT_LONG* style = attrs->pstyle;
    std::int64_t gap = 0;
    if (attrs->fl & LA_STARTGAP) {
        gap = geometric ? (Truncate(style[0].e) & 0xFF) : (style[0].l & 0xFF);
        ++style;
        if (--n <= 1) {
            return 1;
        }
    }
    Dashes dashes{pdev};
    if (!dashes.Allocate(n)) {
        return refuse;
    }
    // Lengths in device pixels; an engine's lengths are positive, anything else counts as 0.
    for (std::uint64_t i = 0; i < n; ++i) {
        std::int64_t length = geometric ? Truncate(style[i].e) : std::int64_t{style[i].l} * unit;
        if (geometric && scale > 0) {
            length = Product32(length, scale) >> 8;
        }
        dashes.entries[i] = length > 0 ? length : 0;
    }
    const std::int64_t sum = dashes.Sum();
    if (sum == 0) {
        return 1;
    }
    line->dashOffset = static_cast<std::uint16_t>(gap * kMaskBits / sum);
    // A length of 0 takes the next one's, the last the one before it.
    for (std::uint64_t i = 0; i < n; ++i) {
        if (dashes.entries[i] == 0) {
            dashes.entries[i] = i + 1 < n ? dashes.entries[i + 1] : dashes.entries[i - 1];
        }
    }
    std::int64_t total = dashes.Sum();
    // Lengths beyond the mask's 32 bits are scaled down to it, the scale kept as pixels per bit.
    if (total > kMaskBits) {
        std::int64_t q = total / kMaskBits;
        if (q > 255) {
            if (geometric) {
                return 0;
            }
            q = 255;
        }
        line->dashScale = static_cast<std::uint16_t>(q);
        std::int64_t units = 0;
        for (std::uint64_t i = 0; i < n; ++i) {
            std::int64_t e = (dashes.entries[i] * kMaskBits / total) & 0xFF;
            dashes.entries[i] = e == 0 ? 1 : e;
            units += dashes.entries[i];
        }
        if (units > kMaskBits) {
            return refuse;
        }
        for (std::uint64_t i = 0; i < n && units < kMaskBits; ++i, ++units) {
            ++dashes.entries[i];
        }
        const std::int64_t others = dashes.Sum() - dashes.entries[n - 1];
        dashes.entries[n - 1] = (kMaskBits - others) & 0xFF;
        total = kMaskBits;
    }
    std::int64_t rep = kMaskBits / total;
    std::int64_t rem = kMaskBits % total;
    RepeatDashes(dashes, rep, rem);
    line->dashMask = BuildMask(dashes, rep, rem);
    return 1;
}

BYTE* Reserve(RenderPdev* pdev, BYTE opcode, std::size_t size) {
    BYTE* record = GrStreamReserve(&pdev->stream, size);
    if (record) {
        std::memset(record, 0, size);
        record[0] = opcode;
    }
    return record;
}

bool WriteWidth(RenderPdev* pdev, const LineState* line) {
    BYTE* record = Reserve(pdev, kGrRecordLineWidth, 8);
    if (record) {
        record[1] = static_cast<BYTE>(line->dashScale);
        record[2] = static_cast<BYTE>(line->width);
        record[3] = static_cast<BYTE>(line->width >> 8);
        PutLe32(record + 4, line->dashMask);
    }
    return record != nullptr;
}

bool WriteByte(RenderPdev* pdev, BYTE opcode, std::uint32_t value) {
    BYTE* record = Reserve(pdev, opcode, 4);
    if (record) {
        record[1] = static_cast<BYTE>(value);
    }
    return record != nullptr;
}

bool WriteJoin(RenderPdev* pdev, const LineState* line) {
    BYTE* record = Reserve(pdev, kGrRecordJoin, 8);
    if (record) {
        record[1] = static_cast<BYTE>(line->join);
        PutLe32(record + 4, line->miterLimit);
    }
    return record != nullptr;
}

} // namespace

int GrXformScale(XFORMOBJ* transform) {
    XFORML m{};
    const ULONG complexity = XFORMOBJ_iGetXform(transform, &m);
    if (complexity == GX_IDENTITY) {
        return -1;
    }
    if (complexity == GX_SCALE && Truncate(m.eM11 * 8.0f) != Truncate(m.eM22 * 8.0f)) {
        return 0;
    }
    const std::int64_t x = std::llabs(Truncate(m.eM11 * 256.0f));
    const std::int64_t y = std::llabs(Truncate(m.eM22 * 256.0f));
    return static_cast<int>((x + y) / 2);
}

int GrConvertLineAttrs(RenderPdev* pdev, const LINEATTRS* attrs, std::uint32_t penColor, XFORMOBJ* transform,
                       LineState* line, std::uint16_t* geometric) {
    if (!pdev || !attrs || !line) {
        return 0;
    }
    std::memset(line, 0, sizeof(LineState));
    line->dashMask = kSolidMask;
    line->dashScale = 1;
    const bool isGeometric = (attrs->fl & LA_GEOMETRIC) != 0;
    const bool styled = (attrs->fl & LA_STYLED) != 0;
    if (geometric) {
        *geometric = isGeometric ? 1 : 0;
    }
    int scale = -1;
    if (!isGeometric) {
        line->width = 1;
    } else {
        if (!GeometricWidth(attrs, transform, line, &scale)) {
            return 0;
        }
        JoinAndCap(attrs, line);
    }
    line->miterLimit = isGeometric || styled ? MiterLimit(attrs->eMiterLimit) : kDefaultMiterLimit;
    line->color = penColor;
    if ((isGeometric || styled) && attrs->pstyle && attrs->cstyle != 0) {
        return ConvertDashes(pdev, attrs, isGeometric, scale, line);
    }
    return 1;
}

int GrSetLineAttrs(RenderPdev* pdev, const LineState* line) {
    if (!line) {
        return 0;
    }
    GraphicsStateCache& cache = pdev->graphicsState;
    const auto offset = static_cast<std::uint8_t>(line->dashOffset);
    if (!cache.lineKnown) {
        if (!WriteWidth(pdev, line) || !WriteByte(pdev, kGrRecordDashOffset, offset) ||
            !WriteByte(pdev, kGrRecordEndCap, line->endCap) || !WriteJoin(pdev, line)) {
            return 0;
        }
    } else {
        if (cache.lineWidth != line->width || cache.lineDashMask != line->dashMask ||
            cache.lineDashScale != line->dashScale) {
            if (!WriteWidth(pdev, line)) {
                return 0;
            }
            cache.lineWidth = line->width;
            cache.lineDashMask = line->dashMask;
            cache.lineDashScale = line->dashScale;
        }
        // The record carries the offset's low byte; the same byte is not written twice.
        if (cache.lineDashOffset != offset) {
            if (!WriteByte(pdev, kGrRecordDashOffset, offset)) {
                return 0;
            }
            cache.lineDashOffset = offset;
        }
        if (cache.lineEndCap != line->endCap) {
            if (!WriteByte(pdev, kGrRecordEndCap, line->endCap)) {
                return 0;
            }
            cache.lineEndCap = static_cast<std::uint8_t>(line->endCap);
        }
        if (cache.lineJoin != line->join || cache.lineMiterLimit != line->miterLimit) {
            if (!WriteJoin(pdev, line)) {
                return 0;
            }
            cache.lineJoin = static_cast<std::uint8_t>(line->join);
            cache.lineMiterLimit = line->miterLimit;
        }
        return 1;
    }
    cache.lineWidth = line->width;
    cache.lineDashMask = line->dashMask;
    cache.lineDashScale = line->dashScale;
    cache.lineDashOffset = offset;
    cache.lineEndCap = static_cast<std::uint8_t>(line->endCap);
    cache.lineJoin = static_cast<std::uint8_t>(line->join);
    cache.lineMiterLimit = line->miterLimit;
    cache.lineKnown = 1;
    return 1;
}

} // namespace gryn::render
