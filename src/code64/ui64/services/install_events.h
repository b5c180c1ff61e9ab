// The install-time setup of one printer in the user-interface library: the printer install
// event, the adoption of settings after a printer was renamed or copied, the folder keys an
// installer leaves in INI files, and the small client-connection tests the install paths share.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

struct SettingsContext;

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
// Adopts the settings of a printer whose name changed or which was copied; 1 when adopted.
int CopyCommonIniSection(SettingsContext* context);
// Takes "GRYNDirectory" and "GRYNDirectoryClient" of the section of iniPath; 1, or 0 when its
// buffers cannot be allocated.
int ApplyDataFolderKeys(HANDLE printer, LPCWSTR section, LPCWSTR iniPath);
int ApplyModelIniFolderKeys(HANDLE printer, LPCWSTR section, SettingsContext* context);
int ApplyBatchIniFolderKeys(HANDLE printer, LPCWSTR section);
// 1 when printer data "ClientName" reads and is not empty.
int HasClientName(SettingsContext* context);
int HasClientNameP(HANDLE printer);
// 1 when the status service answers the server kind 17 (a client connection) for the printer.
int IsClientConnectionKind(HANDLE printer, LPCWSTR printerName);
