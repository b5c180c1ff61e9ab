// The arithmetic of the stamp previews: the rotation tables, colours by level, the preview area
// on the picture, boxes placed by position, the scale of the paper to the picture, and the boxes
// of (turned) texts.
#pragma once

#include "platform/wingdi.h"
#include "ui/winuser.h"

#include <array>
#include <cstdint>
#include <optional>

namespace gryn::ui::previews {

// round(100 x sin k degrees) and round(100 x cos k degrees) for k = 0 to 359.
const std::array<std::int16_t, 360>& SinTable();
const std::array<std::int16_t, 360>& CosTable();

// a x b / c rounded half away from zero in 64 bits; -1 for c = 0 (the system's MulDiv).
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

// The colour of a level: all three channels at the level's low 8 bits, then the channels of the
// colour code (1 red, 2 green, 3 blue, 4 green and blue, 5 red and blue, 6 red and green) at 255.
COLORREF LevelColour(std::int32_t level, std::uint64_t colourCode);
// The watermark's level for a density in percent, and the copy-protect tint's for a density 0-5.
std::int32_t WatermarkLevel(std::uint64_t density);
std::int32_t CopyProtectLevel(std::uint8_t density);

// The preview area of a sheet of w x h pixels on the picture rectangle: W x H = w - 2 by h - 2,
// centred; each painter has its own place for it in the picture.
enum class Painter { Watermark, CopyProtect };
RECT PreviewArea(Painter painter, std::int32_t sheetWidth, std::int32_t sheetHeight, const RECT& picture);

// The top left of a box of bw x bh on an area of W x H by the position code (0 centre, 2 top
// centre, 4 top right, 8 bottom left, 16 bottom centre, 32 bottom right, else top left).
POINT PlaceBox(std::uint64_t position, std::int32_t areaWidth, std::int32_t areaHeight, std::int32_t boxWidth,
               std::int32_t boxHeight);

// How the paper maps to the preview: its shorter side (device dots) goes to 50 pixels. Usable
// only with a short side of at least one inch at a positive resolution: the font height counts the
// side in whole inches and would divide by 0 below one.
struct PaperScale {
    std::int64_t shortSide = 0; // P, device dots
    std::int64_t dpi = 0;
    bool Usable() const { return dpi > 0 && shortSide >= dpi; }
};
// The cell height of a stamp font: MulDiv(points, 50, 72) / whole inches of the short side,
// raised to 3 when turned (escapement not 0) and at most 2, else to 2 when at most 1. Empty for a
// scale that is not usable.
std::optional<std::int32_t> StampFontHeight(std::int32_t points, std::int32_t escapement,
                                            const PaperScale& scale);
// The preview length of an image length of `pixels` at `percent` scale: (pixels x percent / 100) x
// (dpi / 100) x 50 / P, integer divisions left to right; at least 1 for a positive length. Empty
// for a scale that is not usable.
std::optional<std::int32_t> StampImageLength(std::int32_t pixels, std::int32_t percent,
                                             const PaperScale& scale);

// A text box: the box's size, its four corners p0-p3 and the text origin p4 inside it.
struct TextBox {
    std::int32_t width = 0;
    std::int32_t height = 0;
    POINT corners[4]{};
    POINT origin{};
};
// Turns the point by the table angle (0-359): x' = (COS x - SIN y) / 100, y' = (SIN x + COS y) /
// 100, divisions truncated.
POINT TurnPoint(POINT p, std::int32_t angle);
// The turning angle of an escapement: (360 - escapement / 10) mod 360, in 0 to 359.
std::int32_t TurningAngle(std::int32_t escapement);
// The plain box of a text of cx x cy turned by the escapement with the text origin at `origin`
// before the turn: the corners and origin moved so that the smallest x and y are 0.
TextBox PlainTextBox(std::int32_t cx, std::int32_t cy, std::int32_t escapement, POINT origin);
// The circle box (S = the larger of cx and cy, plus 12, square): the text centred, turned about
// the box centre; the text origin at (1, 5) of the text.
TextBox CircleTextBox(std::int32_t cx, std::int32_t cy, std::int32_t escapement);

// The width of a text for its box: the larger of the extent and the sum of the characters' A + B
// + C widths, that sum widened by a negative A of the first character and a negative C of the last
// (the last only for two characters or more).
struct CharWidths {
    std::int32_t a;
    std::int32_t b;
    std::int32_t c;
};
std::int32_t WidenedTextWidth(std::int32_t extent, const CharWidths* widths, std::size_t count);

} // namespace gryn::ui::previews
