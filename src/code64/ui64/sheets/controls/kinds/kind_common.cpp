/*
 * Turns an entry's option chain into list lines and stops picks that the rules hide. Two separate
 * rule tests are at work: listing drops options for which IsOptionDisabled holds, while a pick is
 * tested with IsOptionHidden, so a listed line can still be refused.
 */
#include "sheets/controls/kinds/kind_common.h"

#include "contexts/control_states.h"
#include "settings/core/public/kind_descriptors.h"
#include "settings/core/public/locale.h"
#include "settings/engine/ui.h"
#include "settings/model/public/rules.h"
#include "sheets/controls/kind_dispatch.h"
#include "ui/winuser.h"

namespace gryn::ui {

bool IsAllowedOption(SettingsContext* context, const UiEntry* node, const UiOption* option,
                     std::uint16_t* value) {
    const ItemRecord* rules = nullptr;
    *value = NodeValue(node, option, &rules);
    // A zero value fails before the rules are asked; without a rules record a nonzero value
    // passes.
    return *value != 0 && (!rules || !IsOptionDisabled(node, *value, context));
}

std::vector<ListedOption> ListEntryOptions(SettingsContext* context, const UiEntry* node, bool withLabels) {
    std::vector<ListedOption> lines;
    if (!node) {
        return lines;
    }
    for (const UiOption* option = NodeOptionList(node); option; option = NextNodeOption(option)) {
        // Zero has to end the loop here, since IsAllowedOption would merely skip it: values 5, 0,
        // 7 list only 5, whereas a disabled 5 still lets later options through.
        if (NodeValue(node, option, nullptr) == 0) {
            break;
        }
        std::uint16_t value = 0;
        if (!IsAllowedOption(context, node, option, &value)) {
            continue;
        }
        ListedOption line{value, {}};
        if (withLabels) {
            WCHAR text[kControlTextLength + 1] = {};
            const int length = ResLoadString(context, value, text, std::size(text), 1);
            line.label.assign(reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(length));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

int RefuseChoice(SettingsContext* context, const ControlRecord* control, std::uint16_t value) {
    if (!control || !control->node || control->messageStringId == 0) {
        return 0;
    }
    const auto* refusal = DescriptorAs<RefusalDescriptor>(control->descriptor, kind_descriptor::kRefusal);
    if (!refusal || refusal->refuseFlag == 0 || !IsOptionHidden(control->node, value, context)) {
        return 0;
    }
    WCHAR text[kControlTextLength + 1] = {};
    ResLoadString(context, control->messageStringId, text, std::size(text), 1);
    // The box is modal, so the caller restores the selection only after the user closes it.
    MessageBoxW(control->window, text, u"Information", MB_ICONINFORMATION);
    return 1;
}

} // namespace gryn::ui
