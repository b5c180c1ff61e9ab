// The bytes an image record is expected to hold, built from its parts, and test pixels.
#pragma once

#include "gr64/drawing/image_records.h"
#include "render_records_fixture.h"

#include <cstdint>
#include <vector>

namespace gryn::test {

inline void PutLe32(Bytes& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
    }
}

// Rows of test pixels: rowBytes bytes a row, each byte from its row and place.
inline Bytes PatternRows(std::size_t rowBytes, std::uint32_t rows) {
    Bytes bytes(rowBytes * rows);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<BYTE>((i / rowBytes) * 29 + (i % rowBytes) * 7 + 1);
    }
    return bytes;
}

// The record: the 56-byte header with the image's fields, the palette, the rows as given and
// zeros up to a multiple of 4.
inline Bytes ExpectedRecord(const render::GrImage& image, BYTE flags1, BYTE flags2, BYTE flags3,
                            const Bytes& palette, const Bytes& rows) {
    Bytes record = {render::kGrRecordImage, flags2, flags1, flags3};
    const auto length =
        static_cast<std::uint32_t>((render::kGrImageHeaderBytes + palette.size() + rows.size() + 3) & ~3u);
    PutLe32(record, length);
    for (std::int32_t field :
         {image.x, image.y, image.x + image.destWidth, image.y + image.destHeight, image.sourceX,
          image.sourceY, static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.rows),
          image.x, image.y, image.destWidth, image.destHeight}) {
        PutLe32(record, static_cast<std::uint32_t>(field));
    }
    record.insert(record.end(), palette.begin(), palette.end());
    record.insert(record.end(), rows.begin(), rows.end());
    record.resize(length, 0);
    return record;
}

} // namespace gryn::test
