// The tests of the setting-lock bits.
#include "settings/core/setting_locks.h"

#include "settings/core/field_dictionary.h"

int IsLockBitOn(const SettingsContext* context, std::uint16_t lockField) {
    if (!context || lockField < kLockBitDefault || lockField > kLockBitLast) {
        return 0;
    }
    return GetItemValue(context, lockField) != 0 ? 1 : 0;
}

int IsDefaultLocked(const SettingsContext* context) {
    return IsLockBitOn(context, kLockBitDefault);
}

int IsTrayLocked(const SettingsContext* context) {
    return IsLockBitOn(context, kLockBitTray);
}

int IsMediaLocked(const SettingsContext* context) {
    return IsLockBitOn(context, kLockBitMedia);
}

int IsNupKindLocked(const SettingsContext* context) {
    return IsLockBitOn(context, kLockBitNupKind);
}

int IsNupKindAllLocked(const SettingsContext* context) {
    return IsLockBitOn(context, kLockBitNupKindAll);
}

int IsDuplexLocked(const SettingsContext* context) {
    return IsLockBitOn(context, kLockBitDuplex);
}

int IsPrintTypeLocked(const SettingsContext* context) {
    return IsLockBitOn(context, kLockBitPrintType);
}

int IsResolutionLocked(const SettingsContext* context) {
    return IsLockBitOn(context, kLockBitResolution);
}

int IsColorLocked(const SettingsContext* context) {
    return IsLockBitOn(context, kLockBitColor);
}

int IsAnyLockBitSet(const SettingsContext* context) {
    for (std::uint16_t id = kLockBitDefault; id <= kLockBitLast; ++id) {
        if (IsLockBitOn(context, id)) {
            return 1;
        }
    }
    return 0;
}
