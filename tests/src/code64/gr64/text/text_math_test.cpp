// The fixed-point operations of the text calls: sine and cosine against the library's maths,
// vector angles against atan2, vector lengths, float scaling and text length.
#include "gr64/text/text_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

using namespace gryn::render;

namespace {

// Checks the fixed-point text helpers against values from the double-precision maths library and
// against hand-picked edge cases. The trigonometric results carry 14 fraction bits, so 1.0 is
// 16384. kDegree turns degrees into radians for the library calls and back again for atan2
// results. The tests share no state and can run in any order.
constexpr double kDegree = std::numbers::pi / 180.0;

TEST(TextMathTest, SineAndCosineOfEveryDegreeAreTheRoundedValues) {
    for (std::int32_t n = 0; n < 360; ++n) {
        EXPECT_EQ(GrSin(n), std::lround(std::sin(n * kDegree) * 16384)) << n;
        EXPECT_EQ(GrCos(n), std::lround(std::cos(n * kDegree) * 16384)) << n;
    }
}

TEST(TextMathTest, SineTakesDegreesOutsideOneTurnModulo360) {
    EXPECT_EQ(GrSin(-90), -16384);
    EXPECT_EQ(GrSin(450), 16384);
    EXPECT_EQ(GrCos(-180), -16384);
    // INT32_MIN % 360 is -128 in C++, so the right side asks for the cosine of 232 degrees.
    EXPECT_EQ(GrCos(INT32_MIN), GrCos(INT32_MIN % 360 + 360));
}

TEST(TextMathTest, AngleOfVectors) {
    struct Case {
        std::int16_t x, y;
        std::int32_t degrees;
    };
    const Case cases[] = {
        {100, 100, 45},    {0, -5, -90},   {-100, 0, 180},   {100, 0, 0},      {0, 0, 0},
        {0, 7, 90},        {-1, -1, -135}, {1, -1, -45},     {-1, 1, 135},     {-32768, -32768, -135},
        {32767, 1, 0},     {1, 32767, 90}, {-32768, 1, 180}, {1, -32768, -90}, {1000, 577, 30},
        {-577, 1000, 120},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GrAngleOf(c.x, c.y), c.degrees) << c.x << ", " << c.y;
    }
}

TEST(TextMathTest, AngleOfStaysWithinADegreeOfAtan2) {
    for (int x = -300; x <= 300; x += 7) {
        for (int y = -300; y <= 300; y += 11) {
            const double exact = std::atan2(y, x) / kDegree;
            const std::int32_t angle = GrAngleOf(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
            // The remainder folds the difference into -180..180, so an angle of 180 against an
            // exact -180 counts as 0 apart, not 360.
            const double diff = std::remainder(angle - exact, 360.0);
            EXPECT_LE(std::fabs(diff), 1.0) << x << ", " << y;
            EXPECT_GE(angle, -180);
            EXPECT_LE(angle, 180);
        }
    }
}

TEST(TextMathTest, HypotIsTheLengthRoundedUp) {
    EXPECT_EQ(GrHypot(3, 4), 5u);
    EXPECT_EQ(GrHypot(1, 1), 2u);
    EXPECT_EQ(GrHypot(0, -7), 7u);
    EXPECT_EQ(GrHypot(-7, 0), 7u);
    EXPECT_EQ(GrHypot(-3, -4), 5u);
    // The square root of 26 is about 5.1, so rounding to nearest would give 5; only rounding up
    // gives 6.
    EXPECT_EQ(GrHypot(5, 1), 6u);
    // sqrt(2) x 2^31 = 3037000499.97...
    EXPECT_EQ(GrHypot(INT32_MIN, INT32_MIN), 3037000500u);
    EXPECT_EQ(GrHypot(INT32_MIN, 0), 2147483648u);
}

TEST(TextMathTest, ScaleFloatTruncatesTowardZero) {
    EXPECT_EQ(GrScaleFloat(1.5f, 3), 4);
    EXPECT_EQ(GrScaleFloat(-1.5f, 3), -4);
    // The product is about 3535.53, which rounding would make 3536.
    EXPECT_EQ(GrScaleFloat(0.70710677f, 5000), 3535);
    EXPECT_EQ(GrScaleFloat(-0.0001f, 5000), 0);
    // NaN gives 0, and products beyond the 32-bit range stop at its nearest end.
    EXPECT_EQ(GrScaleFloat(std::nanf(""), 5000), 0);
    EXPECT_EQ(GrScaleFloat(1e30f, 5000), INT32_MAX);
    EXPECT_EQ(GrScaleFloat(-1e30f, 5000), INT32_MIN);
}

TEST(TextMathTest, WideLengthCountsUpToTheTerminator) {
    EXPECT_EQ(GrWideLength(u"Face"), 4u);
    EXPECT_EQ(GrWideLength(u""), 0u);
    EXPECT_EQ(GrWideLength(nullptr), 0u);
}

} // namespace
