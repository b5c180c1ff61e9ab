// What the creation and destruction of a context ask of the layers above the core: the compiled
// model of the context's printer, the rule evaluator's stack and what the core reads of the model. The engine
// registers the steps once at start-up; a test that runs the core alone registers its own through the same
// call.
#pragma once

#include "settings/core/context.h"

struct ContextSteps {
    // The compiled model of the context's printer (the model layer keeps it; the context never
    // frees it); null when there is none.
    const ModelDescription* (*loadModel)(SettingsContext* context);
    // The rule evaluator's stack in the context's work area: 0, or -1 when memory is short; and
    // its release.
    int (*allocEvalStack)(SettingsContext* context);
    void (*freeEvalStack)(SettingsContext* context);
    // The name of the UI resource library that the context's model names (a text of the model;
    // null or empty for none). Asked only of a context with a model.
    LPCWSTR (*uiResourceLibraryName)(const SettingsContext* context);
};

// Registers the steps (copied); contexts created afterwards use them. Not locked: called at
// process attach, before any context is created.
void RegisterContextSteps(const ContextSteps& steps);
// The registered steps. Creating a context before they are registered is a programming error.
const ContextSteps& GetContextSteps();
