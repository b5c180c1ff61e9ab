// The dialog procedure of the driver's pages: the binding of the page table to the context's
// fields and model once per context, and the routing of a page's messages to its controls.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "ui/winuser.h"

namespace gryn::ui {

// Binds every control of every page of the context to its field (the row whose key is the
// control's entry id) and UI entry (none without a compiled model; a spin with a linked control
// takes the linked control's entry), once per context: a table that is already bound (a control
// of the page, or of the first page when page is null, has a field or a UI entry) is left alone.
// The binding is preceded by the fields' and controls' one-time set-up (whose shared settings are
// kept) and followed by the start of the sheet's change tracking: change flags and change bits
// cleared, the user paper sizes loaded, the settings pushed on the undo stack. Nothing for a null
// context or one without pages.
void InitPageControls(SettingsContext* context, PageRecord* page);

// The dialog procedure of the driver's pages. WM_INITDIALOG (lParam the context) binds the page
// whose id is the context's current page id to the dialog and refreshes it in full; PSN_SETACTIVE
// makes the page current and refreshes it in full; a command goes to the control of its id, and a
// change it makes refreshes the page and tells the sheet; notifications, owner drawing, scrolling
// and colour requests are forwarded to the controls; the deferred alert is shown. FALSE for a
// window without a context or page.
INT_PTR PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace gryn::ui
