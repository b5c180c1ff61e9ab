// The binding of a page's dialog to its record: the page and each of its controls learn their
// windows, and each control is attached to its kind's handlers.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"

namespace gryn::ui {

// Binds the dialog window of the context's page pageId: the page record keeps the window, each
// control record the window of its control id on it (null when the dialog lacks it), and every
// control that has a window is attached to its kind (AttachPageControl). The page's record, or
// null when the context has no page of that id (nothing is bound then).
PageRecord* BindPageControls(SettingsContext* context, std::int16_t pageId, HWND window);

// Forgets the windows of the page and its controls as its dialog goes: a page created again is
// bound and its controls attached afresh. Null is ignored.
void UnbindPageControls(PageRecord* page);

} // namespace gryn::ui
