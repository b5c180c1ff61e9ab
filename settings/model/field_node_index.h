// The index of a compiled model's transact walk: the dictionary's fields whose UI entries carry
// transact rules, in dictionary order, built once per model.
#pragma once

#include "settings/core/context.h"
#include "settings/model/model_desc.h"

#include <cstdint>
#include <vector>

// One step of the walk: a field and its entry, or a null entry for a field whose entry is found
// with the current settings at every walk (GetFieldNode of the free sizes 340 and 341, which
// also touches vdmInputFreeSizeType).
struct FieldNodeStep {
    std::uint16_t field;
    const UiEntry* node;
};

// The steps of the walk over the standard dictionary for the context's model: every row whose
// entry has transact rules, in row order, and the rows whose entry depends on the settings. Built
// at the first ask and kept with the model until FreeFieldNodeIndexes. Null when the context has
// no model or memory is short.
const std::vector<FieldNodeStep>* GetFieldNodeSteps(SettingsContext* context);
// Frees the index of every model; called with FreeModelList at process detach.
void FreeFieldNodeIndexes();
