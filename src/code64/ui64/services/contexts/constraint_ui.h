// The rule operations that only the user-interface library has: the rule lookups the sheets use
// after an alert, the enable conditions of nodes and options, and the one-byte setters of the
// private devmode. The engine's own operations (value checks, the user macro's preset, paper
// sizes, rule lists) run as this library's build through their shared names (settings/engine/ui.h).
#pragma once

#include "settings/engine/ui.h"

#include <cstdint>

namespace gryn::ui {

// Runs the rule list of the choice record's entry with the key (ApplyRuleList) and answers its
// result (0 for a null record or no entry with the key). The focus is not moved: the platform
// has no window system yet.
std::int32_t FocusRuleItem(const AlertActionRecord* choices, std::int16_t key, SettingsContext* context);
// FocusRuleItem; the node is not used.
std::int32_t FocusRuleItemOfNode(const UiEntry* node, const AlertActionRecord* choices, std::int16_t key,
                                 SettingsContext* context);
// The enable condition of the rule header for value 0, else of the option with the value (0 when
// the option does not exist); 0 for a null header.
std::int32_t EvalEnableCondition(const ExclusiveRecord* header, std::uint16_t value,
                                 SettingsContext* context);
// EvalEnableCondition on the node's rule header.
std::int32_t EvalEnableConditionOfNode(const UiEntry* node, std::uint16_t value, SettingsContext* context);

// Set a one-byte field of the private devmode of the context's image.
void SetWorkField706To0(SettingsContext* context);
void SetWorkField708To0(SettingsContext* context);
void SetWorkField709To1(SettingsContext* context);
void SetWorkField711To1(SettingsContext* context);
void SetWorkField716To1(SettingsContext* context);
void SetWorkField718To1(SettingsContext* context);
void SetWorkField719To1(SettingsContext* context);

} // namespace gryn::ui
