// A bare settings context for tests of the engine's core: work area, driver record and printer
// handle, and on request the field dictionary with current, saved and default images.
#pragma once

#include "settings/core/context.h"
#include "settings/core/feature_bits.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace gryn::test {

struct ContextShell {
    explicit ContextShell(HANDLE printer, ContextKind kind = ContextKind::kDuz) {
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
    FieldDescriptor* Field(std::uint16_t id) { return FindField(&context, FieldIdOf(id)); }
    BYTE* Bytes() { return context.image->bytes; }

    SettingsContext context{};
    UiState* work = nullptr;
    DriverRecord record{};
};

// The driver's feature mask with further bits set, for the tests of features this driver leaves
// off; or without any bit (bits empty, none true).
inline FeatureMask DriverMaskWith(std::initializer_list<std::uint32_t> bits, bool driverBits = true) {
    FeatureMask mask = driverBits ? kDriverFeatureMask : FeatureMask{};
    for (std::uint32_t bit : bits) {
        mask.words[bit / 32] |= 1u << (bit % 32);
    }
    return mask;
}

// Registers a feature mask for the life of the object, as the engine registers the driver's, and
// the driver's own mask again afterwards.
struct FeatureMaskScope {
    explicit FeatureMaskScope(const FeatureMask& mask) { RegisterFeatureMask(mask); }
    ~FeatureMaskScope() { RegisterFeatureMask(kDriverFeatureMask); }
    FeatureMaskScope(const FeatureMaskScope&) = delete;
    FeatureMaskScope& operator=(const FeatureMaskScope&) = delete;
};

// A context with its dictionary and images, for tests of typed access.
struct FieldContext : ContextShell {
    explicit FieldContext(bool withSavedAndDefault = true) : ContextShell(nullptr) {
        WithImages(withSavedAndDefault);
    }
};

} // namespace gryn::test
