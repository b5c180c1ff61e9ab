// Pixels of engine bitmaps and colours of palettes.
#include "engine_state.h"

namespace gryn::gdi {

namespace {
// Finds the start of row y by stepping lDelta bytes per row from pvScan0. The signed, widened
// product also allows a negative lDelta, where later rows lie at lower addresses.
BYTE* Row(const SURFOBJ& so, LONG y) {
    return static_cast<BYTE*>(so.pvScan0) + static_cast<std::ptrdiff_t>(y) * so.lDelta;
}
} // namespace

// Returns the raw pixel value, an index or a packed colour, which PaletteToRgb can translate. The
// caller must keep x and y inside the bitmap, as neither is tested here.
ULONG GetPixel(const SURFOBJ& so, LONG x, LONG y) {
    const BYTE* row = Row(so, y);
    switch (so.iBitmapFormat) {
    case BMF_1BPP:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it right by 5.
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case BMF_4BPP:
        // Even x takes the high half of the byte and odd x the low half, so x = 3 is the low half
        // of byte 1.
        return (x % 2) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
    default: {
        ULONG bytes = BitsPerPixel(so.iBitmapFormat) / 8;
        const BYTE* p = row + static_cast<std::ptrdiff_t>(x) * bytes;
        ULONG value = 0;
        for (ULONG i = 0; i < bytes; ++i) {
            // The lowest byte comes first in memory, so bytes 11 22 33 (hex) give 0x332211.
            value |= static_cast<ULONG>(p[i]) << (8 * i);
        }
        return value;
    }
    }
}

// Mirrors the layout of GetPixel; colour bits beyond the pixel's width are dropped.
void PutPixel(const SURFOBJ& so, LONG x, LONG y, ULONG color) {
    BYTE* row = Row(so, y);
    switch (so.iBitmapFormat) {
    case BMF_1BPP: {
        BYTE mask = static_cast<BYTE>(0x80 >> (x % 8));
        // Only the masked bit changes, which keeps the other seven pixels in the byte.
        row[x / 8] = (color & 1) ? (row[x / 8] | mask) : (row[x / 8] & ~mask);
        return;
    }
    case BMF_4BPP: {
        BYTE& b = row[x / 2];
        b = (x % 2) ? static_cast<BYTE>((b & 0xF0) | (color & 0x0F))
                    : static_cast<BYTE>((b & 0x0F) | ((color & 0x0F) << 4));
        return;
    }
    default: {
        ULONG bytes = BitsPerPixel(so.iBitmapFormat) / 8;
        BYTE* p = row + static_cast<std::ptrdiff_t>(x) * bytes;
        for (ULONG i = 0; i < bytes; ++i) {
            p[i] = static_cast<BYTE>(color >> (8 * i));
        }
    }
    }
}

namespace {
// The shift and the largest value of a bit-field mask (never 0).
void MaskShape(ULONG mask, int* shift, ULONG* max) {
    *shift = 0;
    // The bound of 32 ends the search for a zero mask, which then gets a maximum of 0.
    while (*shift < 32 && !(mask & (1u << *shift))) {
        ++*shift;
    }
    *max = *shift < 32 ? mask >> *shift : 0;
}

// Scales a field to 0..255, rounding down. With mask 0xF800 the shift is 11 and the maximum 31, so
// a field of 16 becomes 16 * 255 / 31 = 131. The product needs 64 bits for wide masks.
ULONG FieldTo8(ULONG color, ULONG mask) {
    int shift;
    ULONG max;
    MaskShape(mask, &shift, &max);
    return max == 0 ? 0 : static_cast<ULONG>(static_cast<std::uint64_t>((color & mask) >> shift) * 255 / max);
}

ULONG FieldFrom8(ULONG value, ULONG mask) {
    int shift;
    ULONG max;
    MaskShape(mask, &shift, &max);
    // Adding 127 rounds to the nearest step, so 131 with a maximum of 31 returns to 16. Testing
    // max first also avoids a shift by 32 for a zero mask.
    return max == 0 ? 0 : static_cast<ULONG>((static_cast<std::uint64_t>(value) * max + 127) / 255) << shift;
}

ULONG SwapRedBlue(ULONG v) {
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}
} // namespace

// The result holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. An index past the
// end gives black.
ULONG PaletteToRgb(const Palette& palette, ULONG color) {
    switch (palette.mode) {
    case PAL_INDEXED:
        return color < palette.entries.size() ? palette.entries[color] & 0xFFFFFF : 0;
    case PAL_BITFIELDS:
        return (FieldTo8(color, palette.entries[0]) << 16) | (FieldTo8(color, palette.entries[1]) << 8) |
               FieldTo8(color, palette.entries[2]);
    case PAL_RGB:
        // This mode keeps red in the low byte, so 0x0000FF becomes 0xFF0000.
        return SwapRedBlue(color & 0xFFFFFF);
    default:
        return color & 0xFFFFFF;
    }
}

ULONG RgbToPalette(const Palette& palette, ULONG rgb) {
    switch (palette.mode) {
    case PAL_INDEXED: {
        ULONG best = 0;
        // A negative distance means no entry has been looked at yet.
        long bestDistance = -1;
        for (size_t i = 0; i < palette.entries.size(); ++i) {
            ULONG e = palette.entries[i];
            long dr = static_cast<long>((e >> 16) & 0xFF) - static_cast<long>((rgb >> 16) & 0xFF);
            long dg = static_cast<long>((e >> 8) & 0xFF) - static_cast<long>((rgb >> 8) & 0xFF);
            long db = static_cast<long>(e & 0xFF) - static_cast<long>(rgb & 0xFF);
            long distance = dr * dr + dg * dg + db * db;
            // The strict comparison keeps the lowest index among equally near entries; an empty
            // palette yields 0.
            if (bestDistance < 0 || distance < bestDistance) {
                best = static_cast<ULONG>(i);
                bestDistance = distance;
            }
        }
        return best;
    }
    case PAL_BITFIELDS:
        return FieldFrom8((rgb >> 16) & 0xFF, palette.entries[0]) |
               FieldFrom8((rgb >> 8) & 0xFF, palette.entries[1]) | FieldFrom8(rgb & 0xFF, palette.entries[2]);
    case PAL_RGB:
        return SwapRedBlue(rgb & 0xFFFFFF);
    default:
        return rgb & 0xFFFFFF;
    }
}

} // namespace gryn::gdi
