// What the page item helpers share inside their folder: the field and UI node of a control before
// the pages bind them, and the size of a loaded text block.
#pragma once

#include "settings/engine/ui.h"

#include <cstddef>

namespace gryn::ui {

// Characters of a block a string of the UI resource library is loaded into.
inline constexpr std::size_t kLoadedTextChars = 1025;

// The control's field: the one bound to it, else the field whose model key is its entry id
// (what the pages bind it to); null without one.
FieldDescriptor* ControlField(const SettingsContext* context, const ControlRecord* control);
// The control's UI node: the one bound to it, else the node of its field; null without one.
UiEntry* ControlNode(SettingsContext* context, const ControlRecord* control);

} // namespace gryn::ui
