// The arithmetic of the stamp previews.
#include "sheets/previews/preview_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gryn::ui::previews {

namespace {

// Samples the function at whole degrees in hundredths, so entries run from -100 to 100 and fit 16
// bits: sin 30 is stored as 50 and sin 45 as 71. Whoever multiplies by an entry has to divide by
// 100 again, as TurnPoint does.
std::array<std::int16_t, 360> MakeTable(double (*function)(double)) {
    std::array<std::int16_t, 360> table{};
    for (int k = 0; k < 360; ++k) {
        table[static_cast<std::size_t>(k)] =
            static_cast<std::int16_t>(std::lround(100.0 * function(k * std::numbers::pi / 180.0)));
    }
    return table;
}

std::int32_t Half(std::int32_t value) {
    return value / 2;
}

} // namespace

// The table is built on the first call and shared afterwards, so the reference stays valid for the
// rest of the program.
const std::array<std::int16_t, 360>& SinTable() {
    static const std::array<std::int16_t, 360> table = MakeTable([](double x) { return std::sin(x); });
    return table;
}

const std::array<std::int16_t, 360>& CosTable() {
    static const std::array<std::int16_t, 360> table = MakeTable([](double x) { return std::cos(x); });
    return table;
}

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (c == 0) {
        return -1;
    }
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    // Half the divisor is added to the magnitudes and the sign is put back afterwards, which
    // rounds halves away from zero on both sides: -5 x 1 / 2 becomes (5 + 1) / 2 = 3, then -3.
    const std::int64_t magnitude = (std::llabs(product) + std::llabs(static_cast<std::int64_t>(c)) / 2) /
                                   std::llabs(static_cast<std::int64_t>(c));
    const bool negative = (product < 0) != (c < 0);
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// Raising channels to 255 tints the grey instead of replacing it: level 128 with code 1 gives
// (255, 128, 128). Level 255 is white for every code, and level 0 gives the full colour, or black
// for a code outside 1 to 6.
COLORREF LevelColour(std::int32_t level, std::uint64_t colourCode) {
    COLORREF red = static_cast<COLORREF>(level) & 0xFF;
    COLORREF green = red;
    COLORREF blue = red;
    switch (colourCode) {
    case 1:
        red = 255;
        break;
    case 2:
        green = 255;
        break;
    case 3:
        blue = 255;
        break;
    case 4:
        green = blue = 255;
        break;
    case 5:
        red = blue = 255;
        break;
    case 6:
        red = green = 255;
        break;
    default:
        break;
    }
    return red | (green << 8) | (blue << 16);
}

// A higher density gives a darker level: 0 gives 255, 30 gives 178.5 rounded to 179, and 100 gives
// 0.
std::int32_t WatermarkLevel(std::uint64_t density) {
    return MulDiv(255, 100 - static_cast<std::int32_t>(density), 100);
}

// Density 3 gives 255 x 2 / 5 = 102, and the highest density, 5, gives 0.
std::int32_t CopyProtectLevel(std::uint8_t density) {
    return MulDiv(255, 5 - density, 5);
}

RECT PreviewArea(Painter painter, std::int32_t sheetWidth, std::int32_t sheetHeight, const RECT& picture) {
    const std::int32_t w = sheetWidth - 2;
    const std::int32_t h = sheetHeight - 2;
    const std::int32_t cx = (picture.left + picture.right) / 2;
    const std::int32_t cy = (picture.top + picture.bottom) / 2;
    std::int32_t left = 0;
    std::int32_t top = 0;
    if (painter == Painter::Watermark) {
        // For a 50 x 70 sheet on a picture from (0, 0) to (100, 100), the area is 48 x 68 and
        // starts at (50 - 24 - 1, 50 - 34 - 2) = (25, 14). The copy-protect painter starts one
        // pixel further left.
        left = cx - Half(w) - 1;
        top = cy - Half(h) - (w < h ? 2 : 3);
    } else {
        left = cx - Half(w) - 2;
        top = cy - Half(h) - (w < h ? 2 : 1);
    }
    // A sheet of two pixels or less in a direction gives an empty or inverted rectangle, so the
    // callers test the width and height before using it.
    return RECT{left, top, left + w, top + h};
}

POINT PlaceBox(std::uint64_t position, std::int32_t areaWidth, std::int32_t areaHeight, std::int32_t boxWidth,
               std::int32_t boxHeight) {
    // Area and box are halved separately, each rounded down: area 49 and box 21 give 24 - 10 = 14.
    // A box larger than the area gets a negative start and is cut on both sides.
    const std::int32_t centreX = Half(areaWidth) - Half(boxWidth);
    switch (position) {
    case 0:
        return POINT{centreX, Half(areaHeight) - Half(boxHeight)};
    case 2:
        return POINT{centreX, 0};
    case 4:
        return POINT{areaWidth - boxWidth, 0};
    case 8:
        return POINT{0, areaHeight - boxHeight};
    case 16:
        return POINT{centreX, areaHeight - boxHeight};
    case 32:
        return POINT{areaWidth - boxWidth, areaHeight - boxHeight};
    default:
        return POINT{0, 0};
    }
}

std::optional<std::int32_t> StampFontHeight(std::int32_t points, std::int32_t escapement,
                                            const PaperScale& scale) {
    if (!scale.Usable()) {
        return std::nullopt;
    }
    // Usable guarantees at least one whole inch here, so the division below cannot be by zero. At
    // 600 dpi a short side of 4960 dots counts as 8 inches, and 72 points become 50 / 8 = 6.
    const std::int64_t inches = scale.shortSide / scale.dpi;
    std::int32_t height = static_cast<std::int32_t>(MulDiv(points, 50, 72) / inches);
    if (escapement != 0) {
        if (height <= 2) {
            height = 3;
        }
    } else if (height <= 1) {
        height = 2;
    }
    return height;
}

std::optional<std::int32_t> StampImageLength(std::int32_t pixels, std::int32_t percent,
                                             const PaperScale& scale) {
    if (!scale.Usable()) {
        return std::nullopt;
    }
    // The order of the integer divisions decides the result. With 1000 pixels at 50 percent, 600
    // dpi and a side of 4960: 500, x 6 = 3000, x 50 = 150000, / 4960 = 30. The resolution counts
    // in whole hundreds, so 150 dpi works as 100.
    const std::int64_t length =
        static_cast<std::int64_t>(pixels) * percent / 100 * (scale.dpi / 100) * 50 / scale.shortSide;
    if (length < 1 && pixels > 0) {
        return 1;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(length, INT32_MIN, INT32_MAX));
}

std::int32_t TurningAngle(std::int32_t escapement) {
    // The escapement is in tenths of a degree counterclockwise, while TurnPoint turns clockwise on
    // a y axis that points down, hence the subtraction from 360: 450 becomes 315. The remainder
    // keeps the sign of a negative dividend, so 4000 gives -40 and is lifted to 320.
    std::int32_t angle = (360 - escapement / 10) % 360;
    if (angle < 0) {
        angle += 360;
    }
    return angle;
}

POINT TurnPoint(POINT p, std::int32_t angle) {
    // The angle indexes the tables unchecked, so it must already lie in 0 to 359, as TurningAngle
    // returns it.
    const std::int64_t s = SinTable()[static_cast<std::size_t>(angle)];
    const std::int64_t c = CosTable()[static_cast<std::size_t>(angle)];
    return POINT{static_cast<LONG>((c * p.x - s * p.y) / 100), static_cast<LONG>((s * p.x + c * p.y) / 100)};
}

TextBox PlainTextBox(std::int32_t cx, std::int32_t cy, std::int32_t escapement, POINT origin) {
    const std::int32_t angle = TurningAngle(escapement);
    POINT points[5] = {{0, 0}, {0, cy}, {cx, cy}, {cx, 0}, origin};
    // The first corner is the pivot (0, 0) and needs no turn. A 20 x 10 text at escapement 900
    // turns to (0, 0), (10, 0), (10, -20) and (0, -20). Moved down by 20, that is a box 10 wide
    // and 20 high, with an origin of (0, 0) ending at (0, 20).
    for (int i = 1; i < 5; ++i) {
        points[i] = TurnPoint(points[i], angle);
    }
    LONG minX = 65535;
    LONG minY = 65535;
    for (const POINT& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
    }
    TextBox box;
    for (POINT& p : points) {
        p.x -= minX;
        p.y -= minY;
        box.width = std::max<std::int32_t>(box.width, p.x);
        box.height = std::max<std::int32_t>(box.height, p.y);
    }
    std::copy(points, points + 4, box.corners);
    box.origin = points[4];
    return box;
}

TextBox CircleTextBox(std::int32_t cx, std::int32_t cy, std::int32_t escapement) {
    // The side does not depend on the angle: a 40 x 20 text gives 52, with its unturned top left
    // at (26 - 20, 26 - 10) = (6, 16).
    const std::int32_t side = std::max(cx, cy) + 12;
    const std::int32_t angle = TurningAngle(escapement);
    const POINT p0{Half(side) - Half(cx), Half(side) - Half(cy)};
    POINT points[5] = {
        p0, {p0.x, p0.y + cy}, {p0.x + cx, p0.y + cy}, {p0.x + cx, p0.y}, {p0.x + 1, p0.y + 5}};
    TextBox box;
    box.width = side;
    box.height = side;
    for (int i = 0; i < 5; ++i) {
        // The points are turned relative to the box centre and moved back by the same halves, so
        // an odd side causes no drift.
        POINT turned = TurnPoint(POINT{points[i].x - Half(side), points[i].y - Half(side)}, angle);
        turned.x += Half(side);
        turned.y += Half(side);
        if (i < 4) {
            box.corners[i] = turned;
        } else {
            box.origin = turned;
        }
    }
    return box;
}

std::int32_t WidenedTextWidth(std::int32_t extent, const CharWidths* widths, std::size_t count) {
    if (!widths || count == 0) {
        return extent;
    }
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += static_cast<std::int64_t>(widths[i].a) + widths[i].b + widths[i].c;
    }
    // A negative A means that the first glyph reaches left of its start. Widths (-2, 10, 1) and
    // (0, 8, -3) sum to 14, become 16 here and 19 after the last character's overhang is added.
    if (widths[0].a < 0) {
        sum -= widths[0].a;
    }
    if (count >= 2 && widths[count - 1].c < 0) {
        sum -= widths[count - 1].c;
    }
    return static_cast<std::int32_t>(std::max<std::int64_t>(extent, sum));
}

} // namespace gryn::ui::previews
