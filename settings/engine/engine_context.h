// What the files of the engine's face share: the record behind an EngineContext and the way
// between an EngineItem and the model's entry it stands for.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/engine/engine.h"
#include "settings/model/model_desc.h"

// The record behind an EngineContext handle.
struct EngineContext {
    SettingsContext* settings = nullptr; // has its model (a context without one is not handed out)
    HANDLE printer = nullptr;
    bool ownsPrinter = false;      // opened by EngineOpenContext: closed at release
    bool holdsGlobalMutex = false; // a context for a change
};

// An EngineItem is a UI entry of the context's model (never dereferenced as anything else).
inline const UiEntry* EntryOf(const EngineItem* item) {
    return reinterpret_cast<const UiEntry*>(item);
}
inline const EngineItem* ItemOf(const UiEntry* entry) {
    return reinterpret_cast<const EngineItem*>(entry);
}

// The context's settings context; null for a null handle.
inline SettingsContext* SettingsOf(const EngineContext* context) {
    return context ? context->settings : nullptr;
}
