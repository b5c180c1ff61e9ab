// The UI node of a setting and the rule state of the node as a whole.
#include "settings/model/item_nodes.h"

#include "settings/core/field_dictionary.h"
#include "settings/model/rule_eval.h"

UiEntry* NodeOfItemDirect(SettingsContext* context, FieldId fieldId) {
    const FieldDescriptor* d = FindField(context, fieldId);
    // Model key 0 marks a field without a node, so it is never looked up.
    if (!d || d->modelKey == 0) {
        return nullptr;
    }
    return FindNodeByKey(static_cast<std::int16_t>(d->modelKey), context);
}

UiOption* NextOptionIfList(const UiEntry* node, const UiOption* option) {
    if (!node || !option) {
        return nullptr;
    }
    // The mask drops the flags in the high bits. The kind must be checked before next is read,
    // because other kinds keep a different record behind their options pointer.
    const int kind = node->typeWord & 0xFF;
    return kind == kUiPickOne || kind == kUiPickMany ? option->next : nullptr;
}

int IsItemDisabled(SettingsContext* context, FieldId fieldId) {
    if (fieldId == kNoField) {
        return 0;
    }
    const UiEntry* node = NodeOfItemDirect(context, fieldId);
    return node && IsOptionDisabled(node, 0, context) ? 1 : 0;
}

int IsFieldPresent(SettingsContext* context, FieldId fieldId) {
    const UiEntry* node = GetFieldNode(fieldId, context);
    if (!node) {
        return 0;
    }
    // The flags go first because the test compares the whole remaining word: 8192 with kUiIdentity
    // set still counts as hidden.
    const int type = node->typeWord & ~(kUiIdentity | kUiTypeUnknown);
    return type != kHiddenNodeType ? 1 : 0;
}
