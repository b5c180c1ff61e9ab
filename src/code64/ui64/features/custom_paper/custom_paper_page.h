// The custom paper size module of the user interface (row 3 of the feature-module table): the
// dialog of the ten stored user paper sizes (page 1017), the dialog that enters the custom paper
// or print size (page 1041) and the display-unit dialog (page 1013), whose OK converts the custom
// size between millimetres and inches.
#pragma once

#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"

#include <cstdint>

namespace gryn::ui {

// The module's commands (OnCommand): 200 and 201 bind the custom-size dialog's controls to the
// paper or the print size, 202 keeps the length the longer side, 203 and 204 take the tray stored
// with the chosen user size, 205 writes the edited size into the current user-size entry. 1 for
// those commands, 0 for every other one and for a null context.
std::int32_t RunCustomPaperUiCommand(SettingsContext* context, std::uint16_t command, void* data);

// The module's page and control messages (OnMessage) of pages 1013, 1017 and 1041; 1 when the
// message was handled (the page engine's own handling of it ends), else 0.
std::int64_t HandleCustomPaperPageMessage(SettingsContext* context, const PageRecord* page,
                                          const ControlRecord* control, std::uint32_t message,
                                          std::uint64_t wparam, std::int64_t lparam, void* data);

// The user size the user-size dialog edits (0-9; 0 in a new context).
int CurrentUserSizeEntry(SettingsContext* context);

} // namespace gryn::ui
