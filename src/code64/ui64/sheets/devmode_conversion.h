// The spooler's devmode conversion: a devmode converted between the driver's versions, the
// driver's default devmode for a printer being set up, and the install work the spooler's
// conversion calls carry while a printer is created or its driver upgraded.
#pragma once

#include "platform/wintypes.h"

namespace gryn::ui {

// The spooler's conversion modes.
inline constexpr DWORD kCdmConvert = 1;
inline constexpr DWORD kCdmConvert351 = 2;
inline constexpr DWORD kCdmDriverDefault = 4;

// The older devmode form that kCdmConvert351 writes: the bytes of its public part and its
// version words (its private part is the driver's).
inline constexpr WORD kLegacyPublicBytes = 188;
inline constexpr WORD kLegacySpecVersion = 0x320;
inline constexpr WORD kLegacyDriverVersion = 0x350;

// Answers of DrvConvertDevModeCore.
inline constexpr int kConvertFailed = 0;
inline constexpr int kConverted = 1;
inline constexpr int kNothingConverted = 2;

// The conversion alone. *size holds the bytes of the output buffer on entry, the bytes written
// or needed on return. kCdmConvert: the input converted into the layout the output's header
// names, which must lie within *size; kCdmConvert351: the output stamped as the older form and
// the input converted into it; kCdmDriverDefault: only the size checked (the caller fills the
// devmode). Answers kConverted, kNothingConverted (default asked for, or a mode not known:
// nothing touched), or kConvertFailed with the last error: ERROR_INVALID_PARAMETER for a null
// size or a conversion that cannot be made, ERROR_INSUFFICIENT_BUFFER with the needed size in
// *size for an output too small. The printer name is not used.
int DrvConvertDevModeCore(LPCWSTR printerName, const DEVMODEW* input, DEVMODEW* output, LONG* size,
                          DWORD mode);

// The spooler's conversion call: the core, then for kCdmDriverDefault the default devmode of
// the printer and its install work, for kCdmConvert the upgrade of the printer's settings to
// this driver. The caller's input devmode is never written. TRUE on success; FALSE with the
// core's last error, or when the printer cannot be opened or a step of the install work fails.
BOOL DrvConvertDevModeBody(LPWSTR printerName, const DEVMODEW* input, DEVMODEW* output, LONG* size,
                           DWORD mode);

} // namespace gryn::ui
