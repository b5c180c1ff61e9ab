// What the control kinds share: the listing of a UI entry's options as a list control's lines, and
// the refusal of an option that the rules hide when the user picks it.
#pragma once

#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "settings/engine/ui.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gryn::ui {

// The longest text a control shows, in UTF-16 characters.
inline constexpr std::size_t kControlTextLength = 1025;

// A line of a list control: the option value (its item data and its label's string id) and the
// label the UI resource library gives for it, decorated.
struct ListedOption {
    std::uint16_t value;
    std::u16string label;
};

// 1 when the option has a value and no rule of the entry refuses it (an option that is not
// allowed is never listed); *value receives the option's value.
bool IsAllowedOption(SettingsContext* context, const UiEntry* node, const UiOption* option,
                     std::uint16_t* value);

// The entry's allowed options in order, up to the first option value 0; their labels are loaded
// when withLabels is set. Empty for a null entry or one without options.
std::vector<ListedOption> ListEntryOptions(SettingsContext* context, const UiEntry* node, bool withLabels);

// The refusal of a picked option: when the option is one the rules hide, the control has a type-4
// descriptor whose refuse flag is set, and the control has a message string id, the message is
// shown (owner the control's window, caption "Information", the information icon) and the pick is
// refused: answers 1, and the caller selects the current value's line again without changing the
// field. Else 0.
int RefuseChoice(SettingsContext* context, const ControlRecord* control, std::uint16_t value);

} // namespace gryn::ui
