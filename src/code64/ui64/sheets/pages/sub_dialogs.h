// The further windows a page opens: a file dialog, a property sheet of child pages, or a modal
// dialog of one page.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "ui/winuser.h"

#include <cstdint>

namespace gryn::ui {

// Opens the page with the id as the mode asks (mode 4: a modal dialog of the one page) owned by
// the window; answers the dialog's result. The pages' dialog procedures do not exist yet, so no
// dialog is opened: the answer is -1, as for a dialog that could not be made.
INT_PTR OpenPageSubDialog(SettingsContext* context, int mode, std::int16_t pageId, HWND owner);

// Replaces the opening for the tests (null: back to OpenPageSubDialog's own).
using SubDialogOpener = INT_PTR (*)(SettingsContext* context, int mode, std::int16_t pageId, HWND owner);
void SetSubDialogOpenerForTests(SubDialogOpener opener);

} // namespace gryn::ui
