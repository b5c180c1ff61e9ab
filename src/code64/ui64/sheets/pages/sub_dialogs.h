// The further windows a page opens: a file dialog, a property sheet of child pages, or a modal
// dialog of one page.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "ui/winuser.h"

#include <cstdint>

namespace gryn::ui {

// Opens the page with the id, owned by the window, on an undo copy of the settings: the file dialog
// of a file-dialog page, a property sheet of the pages of a kind (the mode's bits 0xF0, or the
// page group 0x20 of the page) starting at the page, or else a modal dialog of the one page. The
// page is the context's current page meanwhile. When the sub-dialog was accepted (the apply flag
// set) the changes are kept, the modules told (event 35) and, with an owner, the owner page's
// sheet told of the change and the page refreshed; otherwise the settings are put back (event
// 34). Answers the dialog's result; -1 without the UI resource library (or a child sheet without
// pages); 0 for a page that is not in the table (nothing opened, the settings as they were).
INT_PTR OpenPageSubDialog(SettingsContext* context, int mode, std::int16_t pageId, HWND owner);

// Replaces the opening for the tests (null: back to OpenPageSubDialog's own).
using SubDialogOpener = INT_PTR (*)(SettingsContext* context, int mode, std::int16_t pageId, HWND owner);
void SetSubDialogOpenerForTests(SubDialogOpener opener);

} // namespace gryn::ui
