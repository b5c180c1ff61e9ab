// The install stamps of a printer's section in a settings INI: when, how and with which driver
// version the printer's settings were last installed there.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

namespace gryn::ui {

// The install types a stamp records: settings installed fresh, upgraded from an older driver, or
// taken from a batch install.
inline constexpr std::uint16_t kInstallStampInitialised = 1;
inline constexpr std::uint16_t kInstallStampUpgraded = 2;
inline constexpr std::uint16_t kInstallStampBatch = 3;

// Writes "DrvInstTime", "DrvInstType", "DrvInstVersion" (and with target 2 "DrvFirstInstTime")
// into the printer section of the user INI (target 1) or the shared INI (0, 2), under the global
// mutex; 1, and nothing written, off a terminal server. 0 when the section or INI path cannot be
// had or a write failed.
int WriteInstallStamp(HANDLE printer, std::uint16_t installType, int target);

} // namespace gryn::ui
