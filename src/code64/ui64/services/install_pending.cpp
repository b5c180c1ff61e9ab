// Placeholders of the install-time operations that are still being built. Each answers failure
// (or does nothing) until its real build replaces it.
#include "batch_install.h"
#include "first_use.h"
#include "install_events.h"
#include "list_migration.h"
#include "server_sync.h"


// --- install_events.h
int OnPrinterInstallEvent(HANDLE, void*, DWORD, int) {
    return 0;
}
int CopyCommonIniSection(SettingsContext*) {
    return 0;
}
int ApplyDataFolderKeys(HANDLE, LPCWSTR, LPCWSTR) {
    return 0;
}
int ApplyModelIniFolderKeys(HANDLE, LPCWSTR, SettingsContext*) {
    return 0;
}
int ApplyBatchIniFolderKeys(HANDLE, LPCWSTR) {
    return 0;
}
int HasClientName(SettingsContext*) {
    return 0;
}
int HasClientNameP(HANDLE) {
    return 0;
}
int IsClientConnectionKind(HANDLE, LPCWSTR) {
    return 0;
}

// --- first_use.h
bool InstallInProgress() {
    return false;
}
InstallInProgressScope::InstallInProgressScope() : previous_(false) {}
InstallInProgressScope::~InstallInProgressScope() = default;
int EnsureUserSetup(HANDLE) {
    return 0;
}
int UpdateUserFiles(HANDLE, std::uint32_t, const PRINTER_INFO_2W*) {
    return 0;
}
int GetUserFilesState(HANDLE, std::uint16_t*, const PRINTER_INFO_2W*) {
    return 0;
}
int GetUserFilesStateP(HANDLE, std::uint16_t*) {
    return 0;
}
int WriteInstallStamp(HANDLE, std::uint16_t, int) {
    return 0;
}
int CopyDefaultSettingsFiles(HANDLE) {
    return 0;
}
int UpgradeUserSettingsFiles(HANDLE, int) {
    return 0;
}
int UpdateClientFiles(HANDLE, const PRINTER_INFO_2W*) {
    return 0;
}
int UpgradeSharedIniVersion(HANDLE) {
    return 0;
}
int GetTsIniCorrectionState(HANDLE, const PRINTER_INFO_2W*) {
    return 0;
}
int CorrectTsIniPaths(HANDLE, const PRINTER_INFO_2W*) {
    return 0;
}
int CopyFromLocalLowFolder(HANDLE, const PRINTER_INFO_2W*) {
    return 0;
}

// --- server_sync.h
int CheckServerSyncMode(int, SettingsContext*) {
    return 0;
}
int SyncServerConfigMode7(SettingsContext*) {
    return 0;
}
int ClearServerSavedInformation(SettingsContext*) {
    return 0;
}
int RefreshFromServer(SettingsContext*) {
    return 0;
}
int SyncServerConfigForConvert(SettingsContext*, void*, std::uint8_t*) {
    return 0;
}
int QueryServerType(HANDLE, LPCWSTR, std::uint8_t*) {
    return 0;
}
int IsServerSyncAvailable(SettingsContext*) {
    return 0;
}
int IsServerSyncAvailableForPrinter(HANDLE) {
    return 0;
}
void StripPathCharacters(LPWSTR, std::size_t) {}
