// The job user code of a printer, taken from the common user INI "PRNCM170.ini" in the shared
// folder (or the system directory): the printer's section holds "UserCode" (1 when the code is
// used), "UserCodeString" and "UserCodeFIX", section "KESMO UserCode" the code used most recently
// ("MRUUserCode"). The code stays in that INI, which is its own store; the settings-file and preset
// code never writes it into a settings file, preset file or the settings INI (IsNotSecretItem).
#pragma once

#include "settings/store/public/settings_files.h"
#include "settings/core/context.h"

// The common user INI and its shared section.
inline constexpr char16_t kCommonUserIniName[] = u"PRNCM170.ini";
inline constexpr char16_t kUserCodeMruSection[] = u"KESMO UserCode";

// 1 without loading when the printer is reached through a print server (IsRemotePrinter) and
// vdmServerLogCode (10001) is set, which means the server gives the code; else LoadUserCodeFromIni.
int LoadUserCodeUnlessServer(SettingsContext* context);
// The user-code load of the devmode merge: LoadUserCodeUnlessServer when this library reads the
// user-code INI (IsUserCodeIniEnabled); else 1 without loading.
int UserCodeLoad(SettingsContext* context);
