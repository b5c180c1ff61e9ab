// Small device-independent bitmaps built in memory for the drawing tests: a file form (with the
// 14-byte file header) and a resource form (starting at the information header).
#pragma once

#include "ui/winbitmap.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gryn::test {

struct DibSpec {
    std::int32_t width = 2;
    std::int32_t height = 2;
    std::uint16_t bits = 8;
    std::uint32_t coloursUsed = 0;    // biClrUsed
    std::vector<std::uint32_t> table; // 0x00RRGGBB entries written as the colour table
    std::vector<std::uint8_t> pixels; // rows as stored; empty: zero-filled to the full size
    std::uint32_t headerSize = 40;
    std::uint32_t compression = 0;
};

inline std::uint64_t DibRowBytes(std::int32_t width, std::uint16_t bits) {
    return ((static_cast<std::uint64_t>(width < 0 ? 0 : width) * bits + 31) / 32) * 4;
}

// The information header, the table and the pixels.
inline std::string DibResource(const DibSpec& spec) {
    BITMAPINFOHEADER h{};
    h.biSize = spec.headerSize;
    h.biWidth = spec.width;
    h.biHeight = spec.height;
    h.biPlanes = 1;
    h.biBitCount = spec.bits;
    h.biCompression = spec.compression;
    h.biClrUsed = spec.coloursUsed;
    std::string out(reinterpret_cast<const char*>(&h), sizeof h);
    for (std::uint32_t rgb : spec.table) {
        const char quad[4] = {static_cast<char>(rgb & 0xFF), static_cast<char>((rgb >> 8) & 0xFF),
                              static_cast<char>((rgb >> 16) & 0xFF), 0};
        out.append(quad, 4);
    }
    if (spec.pixels.empty()) {
        const std::int64_t rows = spec.height < 0 ? -static_cast<std::int64_t>(spec.height) : spec.height;
        out.append(
            static_cast<std::size_t>(DibRowBytes(spec.width, spec.bits) * static_cast<std::uint64_t>(rows)),
            '\0');
    } else {
        out.append(reinterpret_cast<const char*>(spec.pixels.data()), spec.pixels.size());
    }
    return out;
}

// The file form: "BM", the file size, the pixels' offset, then the resource form.
inline std::string DibFile(const DibSpec& spec) {
    const std::string body = DibResource(spec);
    BITMAPFILEHEADER f{};
    f.bfType = 0x4D42;
    f.bfSize = static_cast<DWORD>(sizeof f + body.size());
    f.bfOffBits = static_cast<DWORD>(sizeof f + 40 + 4 * spec.table.size());
    return std::string(reinterpret_cast<const char*>(&f), sizeof f) + body;
}

} // namespace gryn::test
