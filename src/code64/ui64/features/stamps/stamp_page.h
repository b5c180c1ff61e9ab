// The stamps module of the user interface (row 1 of the feature-module table): the stamp list of
// the edit page with its new, edit and delete buttons, the three stamp dialogs (text, image,
// overlay), the font-face choices of the text stamp, margin and copy-guard dialogs, the enable
// states of the stamp buttons and the stamp previews on a sheet of paper.
#pragma once

#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/page_records.h"

#include <cstdint>

namespace gryn::ui {

// The most stamps the list holds, and the fixed stamps at its head that cannot be deleted.
inline constexpr int kMaxStamps = 32;
inline constexpr int kFixedStamps = 5;

// Page and control messages of pages 1003, 1022, 1023, 1037 (the stamp list and the stamp
// dialogs), 1024 (margin dialog) and 4017 (copy-guard dialog); 1 when handled, else 0.
std::int64_t HandleStampPageMessage(SettingsContext* context, const PageRecord* page,
                                    const ControlRecord* control, std::uint32_t message, std::uint64_t wparam,
                                    std::int64_t lparam, void* data);

// Event 3 (the enable state of the stamp buttons of the edit page) and event 7 (the watermark and
// copy-guard previews drawn on a picture's sheet of paper); 0 for every other event.
std::int32_t HandleStampPageEvent(SettingsContext* context, FeatureEvent event, void* argument, void* data);

// Fills the font combo with the font families of the machine's Fonts folder (item data the row)
// and selects the row of the font field's face; a face that is not listed gives way to the
// default font, else to row 0, whose name is then written into the font field. 1 when filled; 0
// without a combo window.
std::int64_t FillFontChoice(SettingsContext* context, PageRecord* page, ControlRecord* combo,
                            FieldId fontField);

} // namespace gryn::ui
