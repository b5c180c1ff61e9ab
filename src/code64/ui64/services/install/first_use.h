// First use per user: brings the calling user's settings INI and preset files up to the installed
// driver (install stamps, the user-files state, the default files, upgrades, the batch-install
// lists, the terminal-server path correction and the LocalAppDataLow copy), and the per-machine
// setup of a printer connection.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

struct SettingsContext;
struct PRINTER_INFO_2W;

namespace gryn::ui {

// User-files states.
inline constexpr std::uint16_t kUserFilesCurrent = 0;
inline constexpr std::uint16_t kUserFilesFirstUse = 1;
inline constexpr std::uint16_t kUserFilesNewerInstall = 2;
inline constexpr std::uint16_t kUserFilesNewerInstallAdmin = 3;

int EnsureUserSetup(HANDLE printer);
int UpdateUserFiles(HANDLE printer, std::uint32_t mode, const PRINTER_INFO_2W* info);
int GetUserFilesState(HANDLE printer, std::uint16_t* state, const PRINTER_INFO_2W* info);
int GetUserFilesStateP(HANDLE printer, std::uint16_t* state);
int CopyDefaultSettingsFiles(HANDLE printer);
int UpgradeUserSettingsFiles(HANDLE printer, int state);
int UpdateClientFiles(HANDLE printer, const PRINTER_INFO_2W* info);
int UpgradeSharedIniVersion(HANDLE printer);
int GetTsIniCorrectionState(HANDLE printer, const PRINTER_INFO_2W* info);
int CorrectTsIniPaths(HANDLE printer, const PRINTER_INFO_2W* info);
int CopyFromLocalLowFolder(HANDLE printer, const PRINTER_INFO_2W* info);

} // namespace gryn::ui
