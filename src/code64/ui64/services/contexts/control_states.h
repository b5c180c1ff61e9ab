// The states of the sheets' controls from the model's rules: the value of a list entry, the
// disabled test of a node value, the hidden state kept in a control's state word, and the tests
// that tell the page refresh which controls read a field that has just been written.
#pragma once

#include "settings/engine/ui.h"

#include <cstdint>

namespace gryn::ui {

// The option's 16-bit value: the value of an option of list kinds 1 and 2, the first 16-bit word
// of the record for kind 16, else 0. *rules (when given) receives the node's option rules when
// the value is not 0 and the node has a rule header with options, else null.
std::uint16_t NodeValue(const UiEntry* node, const void* option, const ItemRecord** rules);
// The disabled state of the node's value: 0 for a null node; 1 for the value 2478; 1 when the
// node's disabled rule holds; for list kinds 1 and 2, 1 when the option's disabled rule holds;
// else 0.
int IsNodeValueAllowed(SettingsContext* context, const UiEntry* node, std::uint16_t value);
// The control's hidden state (feature event 3 lets a module answer for it; otherwise the node's
// hidden rule, then for list kinds the hidden rule of the control's value), also stored into
// bits 2-3 of its state word. 0 for a null control.
int UpdateControlAccess(SettingsContext* context, PageRecord* page, ControlRecord* control);
// 1 when the program reads a field whose change state is 1 (written since the last refresh). The
// walk stops at the program's end cell and never reads past its cells.
int ConditionUsesChangedField(const SettingsContext* context, ConditionProgram program);
// 1 when the control's hidden state differs from bits 2-3 of its state word, or the hidden
// program of its node or of one of the node's options reads a changed field; else 0.
int ControlNeedsRefresh(SettingsContext* context, PageRecord* page, ControlRecord* control);
// 1 when the control's disabled state differs from bits 0-1 of its state word, or the disabled
// program of its node or of one of the node's options reads a changed field; else 0.
int RefreshControlValueAccess(SettingsContext* context, ControlRecord* control);
// 1 when the display unit is inch (vdmDspUnit 0) and dmPaperSize is the user paper (256).
int IsUserPaperSelected(SettingsContext* context);

} // namespace gryn::ui
