// A settings context for tests of typed field access: its own field dictionary, a zero-filled work
// area, and zero-filled settings images (current, saved, default) with their area bases stamped.
#pragma once

#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/seams.h"

#include <cstdlib>

namespace gryn::test {

struct FieldContext {
    explicit FieldContext(bool withSavedAndDefault = true) {
        context.dictionary = CreateFieldDictionary();
        work = static_cast<UiState*>(std::calloc(1, kUiStateSize));
        context.work = work;
        context.image = NewImage();
        if (withSavedAndDefault) {
            work->savedImage = NewImage();
            work->defaultImage = NewImage();
        }
    }
    ~FieldContext() {
        std::free(context.image);
        std::free(work->savedImage);
        std::free(work->defaultImage);
        std::free(work);
        DestroyFieldDictionary(context.dictionary);
    }
    FieldContext(const FieldContext&) = delete;
    FieldContext& operator=(const FieldContext&) = delete;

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
