// The file dialogs of the pages that load, save or delete settings files and pick bitmaps,
// overlays, colour profiles or the spool folder.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "ui/winuser.h"

namespace gryn::ui {

// Runs the file dialog of a file-dialog page owned by the window and acts on what was chosen
// (save, load or delete); answers the dialog's result (1 a file was chosen, 0 not, -1 when the
// dialog could not be prepared).
INT_PTR RunPageFileDialog(SettingsContext* context, PageRecord* page, HWND owner);

} // namespace gryn::ui
