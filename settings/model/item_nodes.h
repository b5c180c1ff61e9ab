// The UI node of a setting and the rule state of the node as a whole.
#pragma once

#include "settings/core/context.h"
#include "settings/model/model_desc.h"
#include "names/field_dictionary.h"
#include "settings/model/public/rules.h"

#include <cstdint>

// The option after the given one when the node is of a list kind (the low 8 bits of its type
// word 1 or 2); null for any other kind, a null node or a null option. The option belongs to the
// compiled model.
UiOption* NextOptionIfList(const UiEntry* node, const UiOption* option);
// 1 when the rules disable the setting's node as a whole (IsOptionDisabled with option 0); 0 for
// field id 0, a setting without a node, or a node that is not disabled.
int IsItemDisabled(SettingsContext* context, FieldId fieldId);
// Node type of a hidden UI item.
constexpr int kHiddenNodeType = 8192;
// 1 when the field has a UI node of the model (GetFieldNode) whose type, without the flag values
// (kUiIdentity, kUiTypeUnknown), is not hidden (kHiddenNodeType); 0 otherwise.
int IsFieldPresent(SettingsContext* context, FieldId fieldId);
