// UI nodes of the compiled model and the rule evaluator: a field's node, its type, options and
// default; whether the rules disable or hide an item or option; alerts; Transact lists.
#pragma once

#include "settings/core/context.h"
#include "settings/model/model_desc.h"

// The context's evaluation stack: 256 signed 32-bit values. 0, or -1 when it cannot be allocated.
int AllocEvalStack(SettingsContext* context);
void FreeEvalStack(SettingsContext* context);
