// Read-only views of the model's entries for the settings library's PJL command-block engine.
#include "settings/model/public/pjl_support.h"

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/public/fields.h"
#include "settings/model/model_desc.h"
#include "settings/model/model_image.h"

// Walks the model's linked entries and reads from each what a command writer needs. A caller steps
// from the first entry to the next until null and passes each one to the view, option-name or
// field look-ups, which keep no state between calls. Entries and texts come back as pointers into
// the model's records, not copies.
const UiEntry* FirstModelEntry(const SettingsContext* context) {
    return context && context->model ? context->model->header.entries : nullptr;
}

const UiEntry* NextModelEntry(const UiEntry* entry) {
    return entry ? entry->next : nullptr;
}

// Clears the view before filling it, so a reused view keeps no texts or flags from an earlier
// entry.
int ReadCommandNode(const UiEntry* entry, CommandNodeView* view) {
    if (!entry || !view) {
        return 0;
    }
    *view = CommandNodeView{};
    view->itemId = entry->itemId;
    view->alternative = entry->aliasKey;
    view->key = entry->key;
    view->uiType = entry->typeWord;
    if (entry->optionCommand) {
        view->prefix = entry->optionCommand->prefix;
        view->suffix = entry->optionCommand->suffix;
    }
    // Success without a value record: both has-flags stay false, so test them before using limits
    // or texts.
    if (!entry->options) {
        return 1;
    }
    // The low byte of the type word decides which record layout the untyped options pointer is
    // cast to.
    switch (entry->typeWord & 0xFF) {
    case kUiBoolean: {
        const auto* record = static_cast<const BooleanValueRecord*>(entry->options);
        view->hasBooleanRecord = true;
        view->trueText = record->trueText;
        view->falseText = record->falseText;
        break;
    }
    case kUiNumeric: {
        const auto* record = static_cast<const NumericValueRecord*>(entry->options);
        view->hasNumericRecord = true;
        view->minimum = record->minimum;
        view->maximum = record->maximum;
        view->step = record->number7;
        // Read as unsigned: stored bits 0xFFFF give 65535, not -1.
        view->divisor = static_cast<std::uint16_t>(record->number1);
        view->multiplier = static_cast<std::uint16_t>(record->lead);
        break;
    }
    default:
        break;
    }
    return 1;
}

const char* CommandNodeOptionName(const UiEntry* entry, std::uint16_t value) {
    if (!entry || !entry->options || (entry->typeWord & 0xFF) != kUiPickOne) {
        return nullptr;
    }
    for (auto* option = static_cast<const UiOption*>(entry->options); option; option = option->next) {
        // Compares low 16 bits, so an option value of -1 matches 65535.
        if (static_cast<std::uint16_t>(option->value) == value) {
            return option->invocation;
        }
    }
    return nullptr;
}

FieldDescriptor* CommandNodeField(const SettingsContext* context, const UiEntry* entry) {
    if (!context || !entry) {
        return nullptr;
    }
    return FindFieldByKey(context, static_cast<std::uint16_t>(entry->key));
}

int CommandNodeSpecialClass(const SettingsContext* context, const UiEntry* entry) {
    const FieldDescriptor* d = CommandNodeField(context, entry);
    // 0 does not tell a missing field from one whose specialKind is 0.
    return d ? d->specialKind : 0;
}
