// The tests of the setting-lock bits.
#include "settings/core/setting_locks.h"

#include "settings/core/field_dictionary.h"
#include "names/field_dictionary.h"

// The named tests below all come through here, each with its own field. The range check runs
// before the read, so a null context or an id outside the lock fields answers 0 without reaching
// GetItemValue, and an ordinary setting can't be taken for a lock. Any non-zero value counts as
// locked: a stored 2 answers 1.
int IsLockBitOn(const SettingsContext* context, FieldId lockField) {
    if (!context || lockField < FieldId::vdmLock000InfoBitDefault || lockField > kLockBitLast) {
        return 0;
    }
    return GetItemValue(context, lockField) != 0 ? 1 : 0;
}

int IsDefaultLocked(const SettingsContext* context) {
    return IsLockBitOn(context, FieldId::vdmLock000InfoBitDefault);
}

int IsTrayLocked(const SettingsContext* context) {
    return IsLockBitOn(context, FieldId::vdmLock000InfoBitTray);
}

int IsMediaLocked(const SettingsContext* context) {
    return IsLockBitOn(context, FieldId::vdmLock000InfoBitMedia);
}

int IsNupKindLocked(const SettingsContext* context) {
    return IsLockBitOn(context, FieldId::vdmLock000InfoBitNupKind);
}

int IsNupKindAllLocked(const SettingsContext* context) {
    return IsLockBitOn(context, FieldId::vdmLock000InfoBitNupKindAll);
}

int IsDuplexLocked(const SettingsContext* context) {
    return IsLockBitOn(context, FieldId::vdmLock000InfoBitDuplex);
}

int IsPrintTypeLocked(const SettingsContext* context) {
    return IsLockBitOn(context, FieldId::vdmLock000InfoBitPrintType);
}

int IsResolutionLocked(const SettingsContext* context) {
    return IsLockBitOn(context, FieldId::vdmLock000InfoBitResolution);
}

int IsColorLocked(const SettingsContext* context) {
    return IsLockBitOn(context, FieldId::vdmLock001InfoBitColor);
}

int IsAnyLockBitSet(const SettingsContext* context) {
    // Walks the ids by number with both ends included, so the lock fields must stay numbered
    // without gaps from the first to kLockBitLast. The first set bit ends the walk; a null context
    // fails every test and gives 0.
    for (unsigned id = FieldNumber(FieldId::vdmLock000InfoBitDefault); id <= FieldNumber(kLockBitLast);
         ++id) {
        if (IsLockBitOn(context, FieldIdOf(id))) {
            return 1;
        }
    }
    return 0;
}
