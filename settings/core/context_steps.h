// What the creation and destruction of a context ask of the layers above the core: the compiled
// model of the context's printer, the rule evaluator's stack, what the core reads of the model, the
// default image, the stored settings and the model's rules a new context is brought within, and the
// job-credential connection a context may still hold when it goes. The engine registers the steps
// once at start-up; a test that runs the core alone registers its own through the same call.
#pragma once

#include "settings/core/context.h"
#include "settings/core/context_policy.h"

#include <cstdint>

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
    // DevmodeBuildDefault (engine/devmode_family.h): the default image of a new context in a mode
    // 0-3 (below CreateFlags::kModeWithoutImage), a new block of at least GetSettingsImageSize() bytes that
    // the context owns; null when memory is short.
    SettingsImage* (*buildDefaultImage)(SettingsContext* context, CreateFlags mode);
    // RefreshAfterDeviceQuery (store/device/device_info.h): the stored settings and the remembered
    // device-query results reloaded into a new context, where its policy names no step of its own.
    int (*reloadStoredSettings)(SettingsContext* context);
    // RefreshAllFieldNodes (model/change_propagation.h): the transact rules of every field's node
    // run, which brings the settings within the model's rules.
    int (*refreshAllFieldNodes)(SettingsContext* context);
    // ReleaseJobCredentialBinding (store/job_credentials/job_credentials.h): the job-credential
    // connection and library that a context destroyed for good still holds, closed and freed
    // (never for a context parked for reuse).
    void (*releaseJobCredentials)(SettingsContext* context);
    // The policy record a new context carries when its creation names none: that of the library
    // that registered the steps (context_policy.h). Null: the shared steps. The record outlives
    // every context that carries it.
    const ContextPolicy* policy = nullptr;
};

// Registers the steps (copied); contexts created afterwards use them. Not locked: called at
// process attach, before any context is created.
void RegisterContextSteps(const ContextSteps& steps);
// The registered steps. Creating a context before they are registered is a programming error.
const ContextSteps& GetContextSteps();
