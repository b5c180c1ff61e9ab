// The stamp previews on a sheet of paper: the watermark (text or image stamp) on the preview
// picture of the stamp pages, and the copy-protect tint with its hidden text on the two pictures
// of the copy-protect dialog (the printed sheet and a copy of it). Each draws its area off screen
// and composes it into the picture being drawn.
#pragma once

#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "ui/winpaint.h"

#include <cstdint>
#include <string_view>

namespace gryn::ui {

// The picture controls of the copy-protect dialog: the printed sheet and the copied sheet.
inline constexpr std::int16_t kCopyProtectPrintedPreview = 2931;
inline constexpr std::int16_t kCopyProtectCopiedPreview = 2943;

// Draws the watermark on the sheet (w x h pixels) of the picture rectangle of the picture being
// composed (its layer cache; dc while no picture is composed) when the control
// is a watermark preview (a type-8 kind descriptor naming its fields) and the watermark is on;
// answers 1 when it drew, else 0 (the picture left unchanged). Nothing is drawn when the paper's
// short side is under one inch or there is no paper or resolution.
std::int64_t DrawWatermarkPreview(SettingsContext* context, ControlRecord* control, std::int32_t sheetWidth,
                                  std::int32_t sheetHeight, HDC dc, const RECT* rect);
// The same for the two copy-protect pictures while copy protection is on. Without a usable paper
// scale the tint is drawn without the hidden text.
std::int64_t DrawCopyProtectPreview(SettingsContext* context, ControlRecord* control, std::int32_t sheetWidth,
                                    std::int32_t sheetHeight, HDC dc, const RECT* rect);

namespace previews {

// How the painters colour: as the display shows the colour (recolouring only where the display
// cannot), or always through the recolouring of palette displays.
enum class Recolouring { AsDisplayNeeds, Always };
std::int64_t DrawWatermarkInto(SettingsContext* context, ControlRecord* control, std::int32_t sheetWidth,
                               std::int32_t sheetHeight, HDC picture, const RECT& rect,
                               Recolouring recolouring);
std::int64_t DrawCopyProtectInto(SettingsContext* context, ControlRecord* control, std::int32_t sheetWidth,
                                 std::int32_t sheetHeight, HDC picture, const RECT& rect,
                                 Recolouring recolouring);

// False for an image path that must not be opened from the settings: a share or device path
// ("\\server\...", "\\.\...", "//..."), or a path whose last part is a device name (CON, PRN,
// AUX, NUL, COM1-9, LPT1-9, with or without an extension).
bool IsAllowedImagePath(std::u16string_view path);

} // namespace previews
} // namespace gryn::ui
