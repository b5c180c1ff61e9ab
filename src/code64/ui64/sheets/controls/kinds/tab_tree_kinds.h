// The tab control, which shows the controls of its chosen tab page and hides the others', and the
// tree of every control of the context's pages with its value.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/kind_descriptors.h"
#include "settings/core/public/page_records.h"
#include "ui/winuser.h"

#include <cstdint>

namespace gryn::ui {

// The tab pages descriptor of a tab control (TabPagesDescriptor): the tab pages in tab order, each
// with its label's string id and the dialog control ids of the controls it shows.
inline constexpr std::uint16_t kTabPagesDescriptor = kind_descriptor::kTabPages;

// Init handler of tab controls: one tab per tab page of the descriptor (its label's text, the
// context as its parameter), then the controls of tab 0 shown. Answers what ShowTabControls does.
std::int64_t InitTabControl(SettingsContext* context, PageRecord* page, ControlRecord* control);

// Hides every listed control of the tab pages other than tab (found by dialog control id on the
// page's window) and shows those of tab. Answers tab's control count; 0 for a control without a
// descriptor (or a null control); the descriptor's type when it is not a tab pages descriptor. A
// tab that is no tab page hides every listed control and answers 0.
std::int64_t ShowTabControls(PageRecord* page, ControlRecord* control, int tab);

// Message handler of tab controls: the control's own selection change (WM_NOTIFY, TCN_SELCHANGE)
// shows the controls of the tab now chosen. Answers 0, so the page's own handling follows.
std::int64_t TabMessage(SettingsContext* context, PageRecord* page, ControlRecord* control, UINT message,
                        WPARAM wParam, LPARAM lParam);

// Init handler of the control tree: empties the tree, then adds one item per page of the context
// (the page's name) and under it one item per control: the name of the control's model entry, a
// fullwidth colon and the field's current value (0 without a field; a secret field's value is
// masked), or "none" when the entry id names no model entry. Every item carries the context as
// its parameter. Answers the number of items added; 0 without a window.
std::int64_t FillControlTree(SettingsContext* context, PageRecord* page, ControlRecord* control);

// Message handler of the control tree: answers 0 to every message.
std::int64_t IgnoreTreeMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                               UINT message, WPARAM wParam, LPARAM lParam);

} // namespace gryn::ui
