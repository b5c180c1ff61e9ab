// Small readers of the compiled model: the name of the UI resource library it names, and the
// length of one of its record lists.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"

// The model's "UIResDLLName" text (terminated UTF-16); null when the context has no model or the
// model names no library. The model owns the text.
LPCWSTR GetUiResLibraryName(const SettingsContext* context);

// The number of records of a list whose records begin with the address of the next one (options,
// page records, rule records); 0 for null. The count stops at 65536, so a damaged list that loops
// is never walked for ever.
int CountListNodes(const void* first);
