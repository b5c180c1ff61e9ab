// The library modules a settings context loads for itself: the UI resource library, loaded on
// first use, and both modules freed when the context is destroyed.
#include "settings/core/context_api.h"

#include "platform/winmodule.h"
#include "settings/core/paths.h"
#include "settings/core/resource_strings.h"

#include <initializer_list>

HMODULE ResDllLoad(SettingsContext* context) {
    if (!context) {
        return nullptr;
    }
    if (!context->resourceModule) {
        // Tried again at every string while the library is missing.
        context->resourceModule = LoadLibraryW(LanguageFileName(context));
    }
    return context->resourceModule;
}

void ResDllFree(SettingsContext* context) {
    if (!context) {
        return;
    }
    for (HMODULE* slot : {&context->resourceModule, &context->secondModule}) {
        if (*slot) {
            FreeLibrary(*slot);
            *slot = nullptr;
        }
    }
}
