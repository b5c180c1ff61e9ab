// The install stamps of a printer's section in a settings INI: when, how and with which driver
// version the printer's settings were last installed there.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

namespace gryn::ui {

// Writes "DrvInstTime", "DrvInstType", "DrvInstVersion" (and with target 2 "DrvFirstInstTime")
// into the printer section of the user INI (target 1) or the shared INI (0, 2), under the global
// mutex; 1, and nothing written, off a terminal server. 0 when the section or INI path cannot be
// had or a write failed.
int WriteInstallStamp(HANDLE printer, std::uint16_t installType, int target);

} // namespace gryn::ui
