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
    FieldId from;
    FieldId to;
};
constexpr LockInfoCopy kLockInfoCopies[] = {
    {FieldId::dmDefaultSource, FieldId::wdmLock001Info},
    {FieldId::vdmMediaType, FieldId::wdmLock002Info},
    {FieldId::vdmNUPPOSTKind, FieldId::wdmLock003Info},
    {FieldId::vdmPrnMethod, FieldId::wdmLock006Info},
    {FieldId::vdmLockDstResolutionBoth, FieldId::wdmLock007Info},
    {FieldId::dmColor, FieldId::wdmLock008Info},
};

// A locked preset field and the lock bit that says whether it is locked.
struct PresetLock {
    FieldId field;
    FieldId lockBit;
};
constexpr PresetLock kPresetLocks[] = {
    {FieldId::dmDefaultSource, FieldId::vdmLock000InfoBitTray},
    {FieldId::vdmMediaType, FieldId::vdmLock000InfoBitMedia},
    {FieldId::vdmFuncSelectNup, FieldId::vdmLock000InfoBitNupKind},
    {FieldId::vdmNUPPOSTKind, FieldId::vdmLock000InfoBitNupKind},
    {FieldId::vdmNUPType, FieldId::vdmLock000InfoBitNupKind},
    {FieldId::vdmFuncSelectDuplex, FieldId::vdmLock000InfoBitDuplex},
    {FieldId::vdmDuplexType, FieldId::vdmLock000InfoBitDuplex},
    {FieldId::vdmPrnMethod, FieldId::vdmLock000InfoBitPrintType},
    {FieldId::dmColor, FieldId::vdmLock001InfoBitColor},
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
        SetItemValue(context, copy.to, GetItemValue(context, copy.from));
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
        SyncPresetsLockKey(context, FieldNumber(lock.field), IsLockBitOn(context, lock.lockBit), count,
                           iniPath.c_str(), &failed);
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
