// The index of a compiled model's items by name: the model's listed entries (those that stand for
// an item of their own) by their entry name and by their field's key name, built once per model.
#pragma once

#include "settings/core/context.h"
#include "settings/model/model_desc.h"

#include <string>
#include <string_view>
#include <unordered_map>

// An entry that stands for an item of its own: no alias, a field.
inline bool IsListedUiEntry(const UiEntry* entry) {
    return entry->aliasKey == 0 && entry->itemId != 0;
}

// The listed entries by name, folded to upper case (ASCII only; other characters of a field's
// key name are '?'). A name that two entries carry is the first entry's in model order.
using ItemNameIndex = std::unordered_map<std::string, const UiEntry*>;

// The name as the index keys it.
std::string FoldItemName(std::string_view name);

// The index of the context's model, built at the first ask from the names the context sees and
// kept with the model until FreeItemNameIndexes. Null when the context has no model or dictionary,
// when it has model entries of its own (its names are not the model's), or memory is short.
const ItemNameIndex* GetItemNameIndex(const SettingsContext* context);
// Frees the index of every model; called with FreeModelList at process detach.
void FreeItemNameIndexes();
