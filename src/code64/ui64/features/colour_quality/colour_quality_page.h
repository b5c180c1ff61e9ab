// The colour and quality module of the user interface (row 2 of the feature-module table): the
// colour adjustment dialogs whose controls are bound at run time to the fields of one object class
// or of all objects, the user's colour-matching profiles with their file dialog, which takes only
// the printer's own profiles, and the user quality sets of the print-quality page.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/page_records.h"
#include "ui/winuser.h"

#include <cstdint>

namespace gryn::ui {

// The module's commands (OnCommand): 100-110 (adjustment bindings), 111-124 (the user profiles),
// 308, 310, 311 and 325 (quality sets); 1 for those, 0 for every other command and for a null
// context.
std::int32_t RunColorQualityUiCommand(SettingsContext* context, std::uint16_t command, void* data);

// Page and control messages (OnMessage) of pages 1006, 1021, 1033, 4010, 4011, 4012 and 4024; 1
// when handled, else 0.
std::int64_t HandleColorQualityPageMessage(SettingsContext* context, const PageRecord* page,
                                           const ControlRecord* control, std::uint32_t message,
                                           std::uint64_t wparam, std::int64_t lparam, void* data);

// The hook of the file dialog that chooses a profile file: at OK a file that is not one of the
// printer's colour profiles is refused with its message and the dialog stays.
UINT_PTR ColorProfileOpenHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The quality set a value of vdmUserPrintMacro selects (32-39 select sets 0-7); -1 for any other.
int QualitySetOfMacro(std::uint64_t macro);

// Plugs the profile check into the file dialog and the profile rule field. Run at attach.
void InstallColorQualityUi();

} // namespace gryn::ui
