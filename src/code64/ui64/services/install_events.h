// The install-time setup of one printer in the user-interface library: the printer install
// event, the adoption of settings after a printer was renamed or copied, the folder keys an
// installer leaves in INI files, and the small client-connection tests the install paths share.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Event types of OnPrinterInstallEvent.
inline constexpr int kInstallEventDefaultDevmode = 0;
inline constexpr int kInstallEventInitialise = 1;
inline constexpr int kInstallEventConnection = 2;
inline constexpr int kInstallEventAfterConversion = 5;
inline constexpr int kInstallEventUserFiles = 6;
inline constexpr int kInstallEventFirstUse = 7;

// Runs the install-time setup of the printer for the event type. outDevmode, when given for type
// 0 (or 5), receives the settings' devmode of outBytes bytes at most. 1 done, 0 when no settings
// context could be created.
int OnPrinterInstallEvent(HANDLE printer, void* outDevmode, DWORD outBytes, int type);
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
