// The library modules a settings context loads for itself: the UI resource library, loaded on
// first use, and both modules freed when the context is destroyed.
#include "settings/core/context_api.h"

#include "platform/winmodule.h"
#include "settings/core/paths.h"
#include "settings/core/resource_strings.h"

#include <initializer_list>

namespace {

// The innermost build scope of the thread, or null: a scope covers the calls its own thread makes
// inside it.
thread_local ResourceLibraryBuildScope* t_buildScope = nullptr;

} // namespace

ResourceLibraryBuildScope::ResourceLibraryBuildScope() : outer_(t_buildScope) {
    t_buildScope = this;
}

ResourceLibraryBuildScope::~ResourceLibraryBuildScope() {
    t_buildScope = outer_;
}

HMODULE ResDllLoad(SettingsContext* context) {
    if (!context) {
        return nullptr;
    }
    if (!context->resourceModule) {
        // Tried again at every string while the library is missing, except within a build scope
        // that has already seen it missing under the same name.
        const LPCWSTR name = LanguageFileName(context);
        ResourceLibraryBuildScope* scope = t_buildScope;
        if (scope && scope->missingFor_ == context && scope->missingName_ == name) {
            return nullptr;
        }
        context->resourceModule = LoadLibraryW(name);
        if (scope && !context->resourceModule) {
            scope->missingFor_ = context;
            scope->missingName_ = name;
        }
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
    // A context built later at the same address starts with nothing remembered.
    for (ResourceLibraryBuildScope* scope = t_buildScope; scope; scope = scope->outer_) {
        if (scope->missingFor_ == context) {
            scope->missingFor_ = nullptr;
            scope->missingName_.clear();
        }
    }
}
