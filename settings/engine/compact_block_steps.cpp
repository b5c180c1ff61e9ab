// The services of the compact settings block (settings/engine/ui.h) that are not the layers' own
// operations: copies of settings images, the merge-flags word, the option lists of a node and a
// numeric node's range.
#include "settings/engine/render.h"
#include "settings/engine/ui.h"

#include "settings/core/context.h"
#include "settings/core/environment.h"
#include "settings/core/image.h"
#include "settings/model/model_desc.h"
#include "settings/model/rule_eval.h"

#include <array>
#include <cstddef>
#include <cstring>

BYTE* SettingsImageDevmodeBytes(SettingsImage* image) {
    return ImageBytes(image);
}

// A null source gives a zeroed image, and a failed allocation gives null. The caller owns the
// result and hands it back through FreeSettingsImageCopy.
SettingsImage* AllocSettingsImageCopy(const SettingsImage* source) {
    auto* image = static_cast<SettingsImage*>(AllocZeroed(sizeof(SettingsImage)));
    if (image && source) {
        std::memcpy(image, source, sizeof(SettingsImage));
    }
    return image;
}

void FreeSettingsImageCopy(SettingsImage* image) {
    FreeGlobal(image);
}

void CopySettingsImage(SettingsImage* destination, const SettingsImage* source) {
    // An image copied onto itself is skipped, since memcpy must not be given overlapping ranges.
    if (destination && source && destination != source) {
        std::memcpy(destination, source, sizeof(SettingsImage));
    }
}

// A context without a work area reads as kNone, and SetContextMergeFlags drops the value for it
// without a sign to the caller.
DevmodeMergeFlags GetContextMergeFlags(const SettingsContext* context) {
    return context && context->work ? context->work->mergeFlags : DevmodeMergeFlags::kNone;
}

void SetContextMergeFlags(SettingsContext* context, DevmodeMergeFlags flags) {
    if (context && context->work) {
        context->work->mergeFlags = flags;
    }
}

int GetFieldNumericRange(SettingsContext* context, FieldId fieldId, std::int32_t* minimum,
                         std::int32_t* maximum) {
    const UiEntry* node = GetFieldNode(fieldId, context);
    // The two flag bits are masked off before the types are compared. The test must precede the
    // cast below, because options points to a different kind of record for each node type.
    if (!node || (node->typeWord & ~(kUiIdentity | kUiTypeUnknown)) != kUiNumeric || !node->options) {
        return 0;
    }
    const auto* range = static_cast<const NumericValueRecord*>(node->options);
    // Either pointer may be null when only one bound is wanted; on a 0 answer neither is written.
    if (minimum) {
        *minimum = range->minimum;
    }
    if (maximum) {
        *maximum = range->maximum;
    }
    return 1;
}
