// The print-notification capability: whether the printer can tell the user that a job finished
// or failed, and the user's notification settings, as the outside print-notification library
// "VAVOVad.dll" of the system directory reports them.
#pragma once

#include "settings/core/public/contexts.h"
#include "platform/wintypes.h"
#include "settings/core/context.h"

#include <cstdint>

// The library, its exports and their flag words: bit 0 job completion, bit 1 job errors.
inline constexpr WCHAR kPrintNotificationLibrary[] = u"VAVOVad.dll";
inline constexpr char kPrintNotificationCapabilityExport[] = "VMGetPrintNotificationCapability";
inline constexpr char kPrintNotificationValueExport[] = "VMGetPrintNotificationValue";
constexpr DWORD kPrintNotifyJobComplete = 0x1;
constexpr DWORD kPrintNotifyJobError = 0x2;
// Called with the printer name as 8-bit text (the machine's ANSI code page) and the address of a
// flag word: 0 on success with the printer's capabilities in the word, else an error code.
using PrintNotificationCapabilityProc = DWORD (*)(LPCSTR printerName, DWORD* flags);
// Called with the address of a flag word: 0 on success with the current settings in the word.
using PrintNotificationValueProc = DWORD (*)(DWORD* flags);

// Mode bit 0: read the capabilities only, not the settings.
constexpr int kPrintNotifyCapabilitiesOnly = 0x1;
