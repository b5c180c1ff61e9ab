// Brush realisation and the device state's colour transform: what the entry points of
// brushes.cpp share with the rest of the library and with its tests.
#pragma once

#include "gdi/gdi.h"
#include "gdi/objects.h"

#include <cstdint>

namespace gryn::render {

struct RenderPdev;

// The realized pattern: 32 x 32 pixels, 1 bit (4 bytes a row) or 24 bits (96 bytes a row), top
// row first.
inline constexpr std::uint16_t kGrPatternEdge = 32;
inline constexpr std::uint32_t kGrMonoPatternBytes = 128;
inline constexpr std::uint32_t kGrColorPatternBytes = 3072;
// The blocks asked of the engine for each kind of realized brush (header and pattern; the hatch
// block is larger than it needs).
inline constexpr ULONG kGrMonoBrushBlock = 156;
inline constexpr ULONG kGrColorBrushBlock = 3100;
inline constexpr ULONG kGrHatchBrushBlock = 1052;

// The slots of RenderPdev::colorTransform.
inline constexpr int kGrIcmProfileSlot = 0;
inline constexpr int kGrIcmTransformSlot = 1;

// 1 when the 64 pixels of an 8 x 8 BMF_24BPP pattern (192 bytes, three a pixel, row after row)
// hold at most two colours, with the colours found in colors[0] and colors[1] (each as
// first byte << 16 | second byte << 8 | third byte; the second 0 when there is only one). 0 for
// any other format, null pixels or a third colour; colors is then not meaningful.
int IsTwoColorPattern(const BYTE* pixels, ULONG format, std::uint32_t colors[2]);

// Stretches a pattern that is not 8 x 8 into a square of 4, 8, 16 or 32 pixels (chosen by the
// pattern's width) through the translation (null: none) and tiles it over the 3072-byte 24-bit
// pattern, top row first. 1 when it filled the pattern; 0 for an 8 x 8 pattern, a missing or
// unlocked pattern, or when the temporary surface or the stretch fails (nothing is left behind).
int GrScalePatternToTile(const RenderPdev* pdev, SURFOBJ* pattern, XLATEOBJ* xlate, BYTE* out);

// Frees the colour transform and the profile the device state holds and clears both slots;
// empty slots are skipped, so calling it again frees nothing twice.
void GrFreeColorTransform(RenderPdev* pdev);
// Moves the colour transform and profile of one device state to another (a reset): what the
// receiving state held before is freed first; the giving state's slots are cleared.
void GrTakeColorTransform(RenderPdev* to, RenderPdev* from);

} // namespace gryn::render
