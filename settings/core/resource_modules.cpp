// The library modules a settings context loads for itself: freed when the context is destroyed.
#include "settings/core/context_api.h"

#include "platform/winmodule.h"

#include <initializer_list>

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
