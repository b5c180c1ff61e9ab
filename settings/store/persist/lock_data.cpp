// The administrator's lock data in printer data: the locked default settings image, the locked
// values of single settings, and the form of a locked resolution.
#include "settings/store/persist/lock_data.h"

#include "settings/store/persist/item_filters.h"

#include "settings/core/devmode.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/core/image.h"
#include "settings/core/setting_locks.h"
#include "settings/core/static_tables.h"
#include "settings/model/model_desc.h"
#include "settings/model/rule_eval.h"
#include "settings/store/device/custom_media.h"
#include "settings/core/printer_data.h"
#include "settings/core/registry_access.h"
#include "settings/store/user/user_information.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <cstring>

namespace {

// The command that makes the setting-lock module fill the lock-information fields.
constexpr std::uint16_t kInitLockInfoCommand = 312;
// The font-table places: handles into the context's table of font blocks.
constexpr FieldId kFontTablePlaces[] = {FieldId::vdmFontTable, FieldId::vdmDeviceFont, FieldId::vdmOptionFont,
                                        FieldId::vdmInstOptionFont};

// One stored locked value and the fields it sets (a second field kNoField: none).
struct LockedValue {
    const WCHAR* valueName;
    FieldId fields[2];
};
// One lock: its test, the function switch it turns on first (kNoField: none) and its values.
struct LockStep {
    int (*isLocked)(const SettingsContext*);
    FieldId functionSwitch;
    LockedValue values[2];
};
constexpr LockStep kLockSteps[] = {
    {IsTrayLocked, kNoField, {{u"LockTrayData", {FieldId::dmDefaultSource, kNoField}}, {}}},
    {IsMediaLocked, kNoField, {{u"LockMediaData", {FieldId::vdmMediaType, kNoField}}, {}}},
    {IsPrintTypeLocked,
     kNoField,
     {{u"LockPrnMethodData", {FieldId::vdmPrnMethod, FieldId::vdmLockPrnMethod}}, {}}},
    {IsColorLocked, kNoField, {{u"LockColorData", {FieldId::dmColor, kNoField}}, {}}},
    {IsNupKindLocked,
     FieldId::vdmFuncSelectNup,
     {{u"LockNUPPOSTKindData", {FieldId::vdmNUPPOSTKind, kNoField}},
      {u"LockNUPTypeData", {FieldId::vdmNUPType, kNoField}}}},
    {IsDuplexLocked,
     FieldId::vdmFuncSelectDuplex,
     {{u"LockDuplexTypeData", {FieldId::vdmDuplexType, kNoField}}, {}}},
};
constexpr std::size_t kLockValueBytes = 4;

// Bytes of a settings image in this build: the platform's size within the block.
std::uint32_t ImageSizeOfBuild() {
    return std::min<std::uint32_t>(GetSettingsImageSize(), sizeof(SettingsImage));
}

void ClearFontTablePlaces(SettingsContext* context, SettingsImage* image) {
    for (FieldId id : kFontTablePlaces) {
        const FieldDescriptor* d = FindField(context, id);
        if (BYTE* place = d ? FieldAddressIn(image, d) : nullptr) {
            std::memset(place, 0, FieldSize(d));
        }
    }
}

// Copies the secret fields' places from one image into another (null source: zero-fills them).
void CopySecretPlaces(SettingsContext* context, SettingsImage* destination, SettingsImage* source) {
    // Printer data is readable by every user of the printer: the passwords, authentication
    // secrets and user codes are never stored in it.
    for (FieldId id : SecretItemIds()) {
        const FieldDescriptor* d = FindField(context, id);
        BYTE* to = d ? FieldAddressIn(destination, d) : nullptr;
        const BYTE* from = d && source ? FieldAddressIn(source, d) : nullptr;
        if (!to) {
            continue;
        }
        if (from) {
            std::memcpy(to, from, FieldSize(d));
        } else {
            std::memset(to, 0, FieldSize(d));
        }
    }
}

// A stored locked value: exactly four bytes, an unsigned little-endian number.
bool ReadLockValue(HANDLE printer, LPCWSTR valueName, std::uint32_t* value) {
    BYTE bytes[kLockValueBytes] = {};
    DWORD stored = 0;
    if (!GetPrinterDataSized(printer, bytes, sizeof bytes, valueName, &stored) || stored != sizeof bytes) {
        return false;
    }
    *value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
             static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return true;
}

// One lock whose bit is on: its values are all read before any is set.
bool ApplyLockStep(HANDLE printer, SettingsContext* context, const LockStep& step) {
    std::uint32_t read[2] = {};
    for (std::size_t i = 0; i < 2 && step.values[i].valueName; ++i) {
        if (!ReadLockValue(printer, step.values[i].valueName, &read[i])) {
            return false;
        }
    }
    if (step.functionSwitch != kNoField) {
        SetItemValue(context, step.functionSwitch, 1);
    }
    for (std::size_t i = 0; i < 2 && step.values[i].valueName; ++i) {
        for (FieldId field : step.values[i].fields) {
            if (field != kNoField) {
                SetItemValue(context, field, read[i]);
            }
        }
    }
    return true;
}

// The locked resolution: the code of vdmLockDstResolutionBoth in the form the model takes it.
bool ApplyLockedResolution(SettingsContext* context) {
    const std::uint64_t code = GetItemValue(context, FieldId::vdmLockDstResolutionBoth);
    const int form = GetLockedResolution(context);
    if (form < 0) {
        return false;
    }
    if (form == 1) {
        SetItemValue(context, FieldId::vdmDstResolutionBoth, code);
    }
    const ResolutionEntry* row = FindResolutionEntry(static_cast<std::int16_t>(code & 0xFFFF));
    if (!row) {
        return false;
    }
    SetItemValue(context, FieldId::vdmDstResolutionW, static_cast<std::uint16_t>(row->xDpi));
    SetItemValue(context, FieldId::vdmDstResolutionH, static_cast<std::uint16_t>(row->yDpi));
    return true;
}

} // namespace

int IsLockDataSecret(std::uint16_t id) {
    return IsNotSecretItem(id) ? 0 : 1;
}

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
        CopySecretPlaces(context, read, image);
        std::memcpy(image->bytes, read->bytes, size);
    }
    FreeGlobal(read);
    return ok ? 1 : 0;
}

int SaveLockDefaultData(HANDLE printer, SettingsContext* context) {
    SettingsImage* image = context && context->work ? context->work->defaultImage : nullptr;
    if (!image) {
        return 0;
    }
    auto* stored = static_cast<SettingsImage*>(AllocZeroed(sizeof(SettingsImage)));
    if (!stored) {
        return 0;
    }
    const std::uint32_t size = ImageSizeOfBuild();
    std::memcpy(stored->bytes, image->bytes, size);
    CopySecretPlaces(context, stored, nullptr);
    const int ok = SetPrinterDataBinary(printer, stored->bytes, size, kLockDefaultDataValue);
    FreeGlobal(stored);
    return ok;
}

int GetLockedResolution(SettingsContext* context) {
    if (!context || !GetFieldNode(FieldId::vdmDstResolutionW, context)) {
        return -1;
    }
    switch (GetNodeType(FieldId::vdmDstResolutionW, context)) {
    case kUiPickOne:
        return GetNodeValueCount(FieldId::vdmDstResolutionW, context) > 0 &&
                       GetNodeValues(FieldId::vdmDstResolutionW, context, nullptr)
                   ? 0
                   : -1;
    case kUiNumeric:
        return GetItemValue(context, FieldId::vdmDstResolutionW) != 0 ? 1 : -1;
    default:
        return -1;
    }
}

int LoadLockData(HANDLE printer, SettingsContext* context) {
    if (!context || !context->work || !context->image) {
        return 0;
    }
    for (const LockStep& step : kLockSteps) {
        if (step.isLocked(context) && !ApplyLockStep(printer, context, step)) {
            return 0;
        }
    }
    if (IsResolutionLocked(context) && !ApplyLockedResolution(context)) {
        return 0;
    }
    SendFeatureCommand(context, kInitLockInfoCommand);
    return 1;
}
