// The setting-lock bits: the administrator's locks on single settings, each a field of the
// settings (vdmLock000InfoBit... and vdmLock001InfoBit..., 10418-10433), and their tests.
#pragma once

#include "settings/core/public/contexts.h"
#include "settings/core/context.h"
#include "names/field_dictionary.h"

#include <cstdint>

// The lock-bit fields.
constexpr FieldId kLockBitLast = FieldId::vdmLock001InfoBit7;

// Each answers 1 when its lock-bit field is non-zero, else 0; 0 for a null context or one
// without settings.
int IsTrayLocked(const SettingsContext* context);
int IsMediaLocked(const SettingsContext* context);
int IsNupKindLocked(const SettingsContext* context);
int IsNupKindAllLocked(const SettingsContext* context);
int IsDuplexLocked(const SettingsContext* context);
int IsPrintTypeLocked(const SettingsContext* context);
int IsResolutionLocked(const SettingsContext* context);
int IsColorLocked(const SettingsContext* context);
// 1 when the lock-bit field (one of 10418-10433) is non-zero; 0 for any other field id.
int IsLockBitOn(const SettingsContext* context, FieldId lockField);
