// The library modules a settings context loads for itself: the UI resource library, loaded on
// first use, and both modules freed when the context is destroyed.
#include "settings/core/context_api.h"

#include "platform/winmodule.h"
#include "settings/core/locale.h"
#include "settings/core/paths.h"
#include "settings/core/resource_strings.h"
#include "settings/core/text_util.h"

#include <initializer_list>
#include <string>
#include <utility>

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
        // that has already seen it missing for the same language: the scope keeps the driver
        // folder and the language code it saw it missing under (the model's library name does not
        // change in the scope), so that a string asks neither the spooler for the folder nor
        // composes the name again until the language setting changes.
        ResourceLibraryBuildScope* scope = t_buildScope;
        const bool seenMissing = scope && scope->missingFor_ == context;
        const std::u16string_view code = WView(GetLanguageCodeOfSetting(context));
        if (seenMissing && scope->missingCode_ == code) {
            return nullptr;
        }
        std::u16string folder = seenMissing ? std::u16string() : std::u16string(WView(DriverDirOf(context)));
        const LPCWSTR name = LanguageFileNameIn(context, seenMissing ? scope->missingFolder_ : folder);
        context->resourceModule = LoadLibraryW(name);
        if (scope && !context->resourceModule) {
            if (!seenMissing) {
                scope->missingFolder_ = std::move(folder);
            }
            scope->missingFor_ = context;
            scope->missingCode_ = code;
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
            scope->missingFolder_.clear();
            scope->missingCode_.clear();
        }
    }
}
