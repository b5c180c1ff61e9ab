// The user code (an accounting code that jobs carry to the printer): written into the common user
// INI "PRNCM170.ini" for the install steps, and taken from printer data when a server pushes it.
// The sheets', merge's and install event's user-code INI steps change nothing in this driver,
// which does not read the user code from that INI for them.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

namespace gryn::ui {

// Writes the printer's section of "PRNCM170.ini" in the shared data folder. Mode 0: "UserCode" :=
// "0", "UserCodeFIX" := "0", "UserCodeString" := "", then, when vdmLogCodeUse is set and
// vdmLogCode is not empty, "1", "1" and the code. Mode 2: "UserCode" and "UserCodeFIX" := "0"
// only. 1; 0 for a null context or printer name, an INI path that cannot be built, or mode 0
// without a code (nothing further written then).
int ExportUserCodeToIni(LPCWSTR printerName, int mode, SettingsContext* context);
// The code a server pushes: 0 for a printer reached through a server. When printer data
// "ServerUse" is not 0: vdmLogCodeUse := "UserCodeUse", vdmLogCode := "UserCode" (9 bytes of 8-bit
// text, at most 8 characters taken), answer 1. Otherwise the answer of the load from the common
// user INI. A value that cannot be read counts as 0 or empty.
int LoadServerUserCode(SettingsContext* context);
// With the user-code INI switch off in this driver these change nothing.
void SetUserCodeControls(SettingsContext* context);
int LoadUserCodeIfEnabled(SettingsContext* context);
void SaveUserCodeIfEnabled(SettingsContext* context);

} // namespace gryn::ui
