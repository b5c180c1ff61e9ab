// The fixed-point operations of the text calls: sine and cosine in whole degrees, the angle and
// length of a vector, the scaling of an engine float, and the length of a UTF-16 text.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

namespace gryn::render {

// sin(degrees) x 16384, rounded, from a table of whole degrees; degrees outside 0-359 are taken
// modulo 360.
std::int32_t GrSin(std::int32_t degrees);
// cos(degrees) x 16384, as GrSin.
std::int32_t GrCos(std::int32_t degrees);
// The direction of the vector (x, y) in whole degrees, -180 to 180, as atan2 measures it (0 along
// +x, 90 along +y); the zero vector gives 0.
std::int32_t GrAngleOf(std::int16_t x, std::int16_t y);
// The length of the vector (a, b) rounded up: the smallest r not below |a| or |b| with r x r at
// least a x a + b x b.
std::uint32_t GrHypot(std::int32_t a, std::int32_t b);
// The float product f x n truncated toward zero; a product outside the 32-bit range gives the
// nearest 32-bit value, a product that is not a number 0.
std::int32_t GrScaleFloat(float f, std::int32_t n);
// The characters of the UTF-16 text before its terminator; null gives 0.
std::size_t GrWideLength(const WCHAR* text);

} // namespace gryn::render
