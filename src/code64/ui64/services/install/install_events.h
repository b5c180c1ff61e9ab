// The install-time setup of one printer in the user-interface library: the printer install
// event, the adoption of settings after a printer was renamed or copied, the folder keys an
// installer leaves in INI files, and the small client-connection tests the install paths share.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

struct SettingsContext;

namespace gryn::ui {

// Event types of OnPrinterInstallEvent.
inline constexpr int kInstallEventDefaultDevmode = 0;
inline constexpr int kInstallEventInitialise = 1;
inline constexpr int kInstallEventConnection = 2;
inline constexpr int kInstallEventAfterConversion = 5;
inline constexpr int kInstallEventUserFiles = 6;
inline constexpr int kInstallEventFirstUse = 7;

// Runs the install-time setup of the printer for the event type. outDevmode, when given for type
// 0 (or 5), receives the settings' devmode (GetDevmodeSize() bytes, the secret fields left
// empty) when its outBytes hold it whole; a smaller buffer receives nothing. 1 done; 0 when no
// settings context could be created, for a type that is none of the above (last error
// ERROR_INVALID_PARAMETER), or when the devmode asked for did not fit (the install itself ran;
// last error ERROR_INSUFFICIENT_BUFFER). The failures of the other steps do not fail the event:
// they are kept for LastInstallEventFailedSteps.
int OnPrinterInstallEvent(HANDLE printer, void* outDevmode, DWORD outBytes, int type);

// The steps of an install event that failed (bits below), for the last event the calling thread
// ran; 0 when every step succeeded or the event created no context.
inline constexpr std::uint32_t kInstallFailedFolderKeys = 0x1;   // a folder key write or removal
inline constexpr std::uint32_t kInstallFailedDataFolder = 0x2;   // the data folder was not made
inline constexpr std::uint32_t kInstallFailedSaveSettings = 0x4; // stored or device settings
inline constexpr std::uint32_t kInstallFailedExpandFiles = 0x8; // install programs not run (store batch open)
inline constexpr std::uint32_t kInstallFailedUserIni = 0x10;    // the settings INI from the model INI
inline constexpr std::uint32_t kInstallFailedUserFolders = 0x20;  // user folders (credentials, batch skipped)
inline constexpr std::uint32_t kInstallFailedBatchInstall = 0x40; // a batch key or mark not saved
inline constexpr std::uint32_t kInstallFailedIniMarks = 0x80;     // "PackInstallDone" / "DrvInstVersion"
inline constexpr std::uint32_t kInstallFailedModelDlls = 0x100;   // the model libraries' registration
inline constexpr std::uint32_t kInstallFailedPrinterData = 0x200; // names, flags and file names
inline constexpr std::uint32_t kInstallFailedLockDefault = 0x400; // "LockDefaultData"
inline constexpr std::uint32_t kInstallFailedDevmode = 0x800;     // the caller's devmode not filled
inline constexpr std::uint32_t kInstallFailedDataFolderSecurity = 0x1000;
std::uint32_t LastInstallEventFailedSteps();

// Adopts the settings of a printer whose name changed or which was copied (printer data
// "GRYNPrinterName" names another printer, compared without regard to case): the section of the
// old name in the common INI "PRNCM171.ini" of the shared data folder, read whole, becomes the
// section of the current name, then the job paths, the model's defaults, the lists and the
// install defaults are brought up, and the names in printer data rewritten once the install stamp
// is written. 1 when adopted; 0 for a remote printer, a client connection, the same name, a
// section that cannot be read whole or a common INI that may not be written (nothing changed
// then), or when the install stamp could not be written.
int CopyCommonIniSection(SettingsContext* context);

// Takes "GRYNDirectory" (the machine's data folder, "%SYSTEMDRIVE%" and "%SYSTEMROOT%" prefixes
// expanded, "_gryn" appended, into the registry) and, for a local printer, "GRYNDirectoryClient"
// (the connections' data folder, unchanged into printer data) of the section of iniPath. A value
// that is no folder we take (a relative, device, ".." or UNC path, a link, one longer than a
// path) is refused and reported (RefusedPaths); a folder that does not exist or leaves too little
// room is dropped. Both keys are deleted, the INI keeping its last-write time (a missing INI is
// not created). 1; 0 for a null argument or when a write or a deletion failed.
int ApplyDataFolderKeys(HANDLE printer, LPCWSTR section, LPCWSTR iniPath);
// ApplyDataFolderKeys on the model INI of the driver folder / on "GRYN.ini" of the system folder;
// 1 when that INI does not exist.
int ApplyModelIniFolderKeys(HANDLE printer, LPCWSTR section, SettingsContext* context);
int ApplyBatchIniFolderKeys(HANDLE printer, LPCWSTR section);
// 1 when printer data "ClientName" reads and is not empty.
int HasClientName(SettingsContext* context);
int HasClientNameP(HANDLE printer);
// 1 when the status service answers the server kind 17 (a client connection) for the printer.
int IsClientConnectionKind(HANDLE printer, LPCWSTR printerName);

} // namespace gryn::ui
