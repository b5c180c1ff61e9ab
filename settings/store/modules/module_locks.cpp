// The setting-lock module: its command and event handlers, the lock-information fields, the reset
// of a locked setting and the lock walks over the preset and quality-set lists.
#include "settings/store/modules/module_locks.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "settings/core/setting_locks.h"
#include "settings/core/static_tables.h"
#include "settings/core/text_util.h"
#include "settings/store/modules/feature_modules.h"
#include "settings/store/named_lists/named_lists.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <string>

namespace {

// A setting and the lock-information field that takes its value.
struct LockInfoCopy {
    std::uint16_t from;
    std::uint16_t to;
};
constexpr LockInfoCopy kLockInfoCopies[] = {
    {13, 1202},    // dmDefaultSource -> wdmLock001Info
    {54, 1203},    // vdmMediaType -> wdmLock002Info
    {91, 1204},    // vdmNUPPOSTKind -> wdmLock003Info
    {209, 1207},   // vdmPrnMethod -> wdmLock006Info
    {10434, 1208}, // vdmLockDstResolutionBoth -> wdmLock007Info
    {15, 1209},    // dmColor -> wdmLock008Info
};

// A locked preset field and the lock bit that says whether it is locked.
struct PresetLock {
    std::uint16_t field;
    FieldId lockBit;
};
constexpr PresetLock kPresetLocks[] = {
    {13, FieldId::vdmLock000InfoBitTray},       // dmDefaultSource
    {54, FieldId::vdmLock000InfoBitMedia},      // vdmMediaType
    {56, FieldId::vdmLock000InfoBitNupKind},    // vdmFuncSelectNup
    {91, FieldId::vdmLock000InfoBitNupKind},    // vdmNUPPOSTKind
    {92, FieldId::vdmLock000InfoBitNupKind},    // vdmNUPType
    {58, FieldId::vdmLock000InfoBitDuplex},     // vdmFuncSelectDuplex
    {94, FieldId::vdmLock000InfoBitDuplex},     // vdmDuplexType
    {209, FieldId::vdmLock000InfoBitPrintType}, // vdmPrnMethod
    {15, FieldId::vdmLock001InfoBitColor},      // dmColor
};

// The field of a lock key; 0 when the key has none.
std::uint16_t LockKeyField(std::uint16_t key) {
    const LockFieldPair* pairs = GetLockFieldPairs();
    std::size_t low = 0;
    std::size_t high = kLockKeyCount;
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        const auto k = static_cast<std::uint16_t>(pairs[mid].key);
        if (k == key) {
            return FieldNumber(pairs[mid].field);
        }
        if (k < key) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return 0;
}

} // namespace

void CopyItemsToLockInfo(SettingsContext* context) {
    if (!context) {
        return;
    }
    for (const LockInfoCopy& copy : kLockInfoCopies) {
        SetItemValue(context, FieldIdOf(copy.to), GetItemValue(context, FieldIdOf(copy.from)));
    }
}

int ResetLockedItemToDefault(SettingsContext* context, std::uint16_t key) {
    const std::uint16_t field = LockKeyField(key);
    FieldDescriptor* d = field ? FindField(context, FieldIdOf(field)) : nullptr;
    // Without a default place there is no default to go back to.
    if (!d || !FieldAddressDefault(context, d)) {
        return 0;
    }
    return SetFieldValue(context, d, GetFieldValueDefault(context, d)) ? 1 : 0;
}

std::int32_t RunLockCommand(SettingsContext* context, std::uint16_t command, void*) {
    if (!context) {
        return 0;
    }
    if (command == kCommandInitLockInfo) {
        CopyItemsToLockInfo(context);
        return 1;
    }
    if (IsDefaultLocked(context) && command >= kFirstLockKey && command <= kLastLockKey) {
        return ResetLockedItemToDefault(context, command);
    }
    return 0;
}

int WriteLockValuesToPresets(SettingsContext* context) {
    if (!context || !context->work) {
        return 0;
    }
    const int count = PresetCount(context);
    const std::u16string iniPath(WView(IniPathOf(context)));
    int failed = 0;
    for (const PresetLock& lock : kPresetLocks) {
        SyncPresetsLockKey(context, lock.field, IsLockBitOn(context, lock.lockBit), count, iniPath.c_str(),
                           &failed);
    }
    return failed ? 0 : 1;
}

int WriteLockValuesToQualitySets(SettingsContext* context) {
    if (!context || !context->work) {
        return 0;
    }
    const int count = QualityCount(context);
    const std::u16string iniPath(WView(IniPathOf(context)));
    const int lockOn = IsResolutionLocked(context);
    int failed = 0;
    // Sets that keep their resolution as one code are walked by it; when a set has no code, the
    // horizontal and vertical resolutions are walked on their own.
    if (SyncQualitySetsLockKey(context, FieldNumber(FieldId::vdmDstResolutionBoth), lockOn, count,
                               iniPath.c_str(), &failed) == 0) {
        SyncQualitySetsLockKey(context, FieldNumber(FieldId::vdmDstResolutionW), lockOn, count,
                               iniPath.c_str(), &failed);
        SyncQualitySetsLockKey(context, FieldNumber(FieldId::vdmDstResolutionH), lockOn, count,
                               iniPath.c_str(), &failed);
    }
    return failed ? 0 : 1;
}

std::int32_t HandleLockEvent(SettingsContext* context, FeatureEvent event, void* argument, void*) {
    int written = 0;
    if (event == FeatureEvent::kRemoteLockDataDone) {
        written = WriteLockValuesToPresets(context);
    } else if (event == FeatureEvent::kRemoteLockData) {
        written = WriteLockValuesToQualitySets(context);
    } else {
        return 0;
    }
    if (argument) {
        *static_cast<std::uint64_t*>(argument) = static_cast<std::uint64_t>(written);
    }
    return 1;
}

void InstallLockModule() {
    SetFeatureModuleHandlers(kModuleLocks, RunLockCommand, nullptr, HandleLockEvent);
}
