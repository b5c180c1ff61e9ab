// The packed form of glyph bitmaps: zero bytes, repeated bytes and literal bytes in short units,
// so that a glyph's rows travel in fewer bytes than their raw form.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gryn::render {

// The data forms of the glyph records.
inline constexpr std::uint8_t kGrGlyphDataRaw = 0;
inline constexpr std::uint8_t kGrGlyphDataPacked = 2;

// Packs inputLength bytes of glyph rows into output, which holds capacity bytes. Each unit is a
// header byte (bit 7 run or literal, bits 3-6 the zero bytes before it, bits 0-2 its byte count),
// the extension bytes of the zero count and of the byte count, and the literal bytes or the run's
// one byte; zero bytes at the end are not coded. The packed length, or 0 when the packed form does
// not fit the capacity (nothing beyond capacity is written), the input is empty or all zero, or a
// buffer is null.
std::size_t GrPackGlyph(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output,
                        std::size_t capacity);
// Unpacks packedLength bytes of packed form into output, which holds outputLength bytes; the bytes
// that no unit covers are 0. true, or false when a unit is cut short or would write past
// outputLength, or a buffer is null (output then holds what was decoded before, the rest 0).
bool GrUnpackGlyph(const std::uint8_t* packed, std::size_t packedLength, std::uint8_t* output,
                   std::size_t outputLength);

} // namespace gryn::render
