// The locked default settings image in printer data and the form of a locked resolution.
#include "settings/store/lock_data.h"

#include "settings/core/devmode.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/model/model_desc.h"
#include "settings/model/rule_eval.h"
#include "settings/store/printer_data.h"
#include "settings/store/registry_access.h"
#include "settings/store/stored_settings_seams.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint16_t kFieldDstResolutionW = 38;
// The font-table places: handles into the context's table of font blocks.
constexpr std::uint16_t kFontTablePlaces[] = {10005, 10007, 10009, 10011};

// Bytes of a settings image in this build: the platform's size within the block.
std::uint32_t ImageSizeOfBuild() {
    return std::min<std::uint32_t>(GetSettingsImageSize(), sizeof(SettingsImage));
}

void ClearFontTablePlaces(SettingsContext* context, SettingsImage* image) {
    for (std::uint16_t id : kFontTablePlaces) {
        const FieldDescriptor* d = FindField(context, id);
        if (BYTE* place = d ? FieldAddressIn(image, d) : nullptr) {
            std::memset(place, 0, FieldSize(d));
        }
    }
}

} // namespace

int LoadLockDefaultData(HANDLE printer, SettingsContext* context) {
    SettingsImage* image = context && context->work ? context->work->defaultImage : nullptr;
    if (!image) {
        return 0;
    }
    const std::uint32_t size = ImageSizeOfBuild();
    // Read into a copy, so that a failed read leaves the default image as it was.
    auto* read = static_cast<SettingsImage*>(AllocZeroed(sizeof(SettingsImage)));
    if (!read) {
        return 0;
    }
    std::memcpy(read->bytes, image->bytes, size);
    const int ok = GetPrinterDataValue(printer, read->bytes, size, kLockDefaultDataValue);
    if (ok) {
        DevmodeStampSizes(read);
        ClearFontTablePlaces(context, read);
        std::memcpy(image->bytes, read->bytes, size);
    }
    FreeGlobal(read);
    return ok ? 1 : 0;
}

int SaveLockDefaultData(HANDLE printer, SettingsContext* context) {
    const SettingsImage* image = context && context->work ? context->work->defaultImage : nullptr;
    if (!image) {
        return 0;
    }
    return SetPrinterDataBinary(printer, image->bytes, ImageSizeOfBuild(), kLockDefaultDataValue);
}

int GetLockedResolution(SettingsContext* context) {
    if (!context || !GetFieldNode(kFieldDstResolutionW, context)) {
        return -1;
    }
    switch (GetNodeType(kFieldDstResolutionW, context)) {
    case kUiPickOne:
        return GetNodeValueCount(kFieldDstResolutionW, context) > 0 &&
                       GetNodeValues(kFieldDstResolutionW, context, nullptr)
                   ? 0
                   : -1;
    case kUiNumeric:
        return GetItemValue(context, kFieldDstResolutionW) != 0 ? 1 : -1;
    default:
        return -1;
    }
}

void InstallLockDataSeams() {
    GetStoredSettingsSeams().loadLockDefaultData = LoadLockDefaultData;
}
