// The compiled model: the flattened, relocatable block of a parsed description (header and
// body), its cache file beside the data file, and the process's list of loaded models.
#pragma once

#include "settings/core/context.h"
#include "settings/model/model_desc.h"

// A compiled model: the header followed by the body in one block. In a relocated block every
// reference of the header and the records is an address, so the records read as those of a
// parse (UiEntry, UiOption, ExclusiveRecord, ... with pointers).
struct ModelDescription {
    ModelDescHeader header;
};

// The compiled model of the data file of the context's printer: from the process's list, else
// from the cache file, else by parsing the description (and writing the cache). Runs under the
// global mutex of the context. Null when there is no model; the list owns the answer.
ModelDescription* LoadModel(SettingsContext* context);
// Frees every listed model; called once at process detach.
void FreeModelList();
