// The services of the user-interface library (settings/engine/ui.h) that its page engine uses
// after a change: the alerts of a node's rules with their messages, and the change states of
// the fields that the page refresh reads and resets.
#include "settings/engine/ui.h"

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/name_tables.h"
#include "settings/model/model_desc.h"
#include "settings/model/rule_eval.h"

// --- Alerts.

const AlertRecord* NodeAlertList(const UiEntry* node) {
    return node && node->rules ? reinterpret_cast<const AlertRecord*>(node->rules->alertList) : nullptr;
}

const AlertRecord* FindFirstTrueAlert(const AlertRecord* alerts, SettingsContext* context) {
    for (const AlertRecord* alert = alerts; alert; alert = alert->next) {
        if (!alert->judge ||
            EvaluateRuleProgram(reinterpret_cast<const JudgeCell*>(alert->judge), context) != 0) {
            return alert;
        }
    }
    return nullptr;
}

int ReadAlertRecord(const AlertRecord* alert, AlertView* view) {
    if (!alert || !view) {
        return 0;
    }
    *view = AlertView{.messageId = alert->messageId,
                      .iconStyle = static_cast<std::uint16_t>(alert->icon),
                      .buttonStyle = static_cast<std::uint16_t>(alert->buttons),
                      .choices = reinterpret_cast<const AlertActionRecord*>(alert->alertActionList)};
    return 1;
}

int FindAlertMessage(const SettingsContext* context, std::uint16_t messageId, std::uint16_t* textStringId,
                     std::uint16_t* captionStringId) {
    const MessageEntry* message = FindMessageById(context, messageId);
    if (!message) {
        return 0;
    }
    if (textStringId) {
        *textStringId = message->referenceId;
    }
    if (captionStringId) {
        // The message table carries no caption of its own.
        *captionStringId = 0;
    }
    return 1;
}

// --- Change states of the fields.

int ContextFieldRowCount(const SettingsContext* context) {
    const FieldDictionary* dictionary = context ? context->dictionary : nullptr;
    return dictionary && dictionary->rows && dictionary->count > 0 ? dictionary->count : 0;
}

FieldDescriptor* ContextFieldRowAt(const SettingsContext* context, int index) {
    if (index < 0 || index >= ContextFieldRowCount(context)) {
        return nullptr;
    }
    return &context->dictionary->rows[index];
}

int SetEveryFieldChangeBits(SettingsContext* context, std::uint32_t bits) {
    const int count = ContextFieldRowCount(context);
    for (int i = 0; i < count; ++i) {
        FieldDescriptor* d = &context->dictionary->rows[i];
        if ((d->flags & kFieldChangeMask) != (bits & kFieldChangeMask)) {
            SetRowFlags(context, d, (d->flags & ~kFieldChangeMask) | (bits & kFieldChangeMask));
        }
    }
    return count;
}
