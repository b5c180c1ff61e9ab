// A bare settings context for tests of the engine's core: work area, driver record and printer
// handle, and on request the field dictionary with current, saved and default images.
#pragma once

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/seams.h"

#include <cstdlib>
#include <cstring>

namespace gryn::test {

struct ContextShell {
    explicit ContextShell(HANDLE printer, std::uint32_t kind = kKindDuz) {
        work = static_cast<UiState*>(std::calloc(1, kUiStateSize));
        record = *GetTemplateDriverRecord();
        context.printer = printer;
        context.secondHandle = printer;
        context.driverRecord = &record;
        context.work = work;
        work->useGlobalMutex = 1;
        work->adminTest = 1;
        work->kind = kind;
    }
    ~ContextShell() {
        DestroyFieldDictionary(context.dictionary);
        std::free(context.image);
        std::free(work->savedImage);
        std::free(work->defaultImage);
        std::free(work);
    }
    ContextShell(const ContextShell&) = delete;
    ContextShell& operator=(const ContextShell&) = delete;

    // Gives the context its dictionary and zero-filled images with stamped area bases.
    ContextShell& WithImages(bool withSavedAndDefault = true) {
        context.dictionary = CreateFieldDictionary();
        context.image = NewImage();
        if (withSavedAndDefault) {
            work->savedImage = NewImage();
            work->defaultImage = NewImage();
        }
        return *this;
    }

    static SettingsImage* NewImage() {
        auto* image = static_cast<SettingsImage*>(std::calloc(1, sizeof(SettingsImage)));
        ImageStampAreaBases(image);
        return image;
    }

    SettingsContext* get() { return &context; }
    FieldDescriptor* Field(std::uint16_t id) { return FindField(&context, id); }
    BYTE* Bytes() { return context.image->bytes; }

    SettingsContext context{};
    UiState* work = nullptr;
    DriverRecord record{};
};

// A context with its dictionary and images, for tests of typed access.
struct FieldContext : ContextShell {
    explicit FieldContext(bool withSavedAndDefault = true) : ContextShell(nullptr) {
        WithImages(withSavedAndDefault);
    }
};

// Replaces the core seams for the life of the object and puts them back afterwards.
struct SeamsOverride {
    SeamsOverride() : saved(GetCoreSeams()) {}
    ~SeamsOverride() { GetCoreSeams() = saved; }
    SeamsOverride(const SeamsOverride&) = delete;
    SeamsOverride& operator=(const SeamsOverride&) = delete;
    CoreSeams saved;
};

} // namespace gryn::test
