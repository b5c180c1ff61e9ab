// Placeholders of the install-time operations that are still being built. Each answers failure
// (or does nothing) until its real build replaces it.
#include "batch_install.h"
#include "first_use.h"
#include "install_events.h"
#include "list_migration.h"
#include "server_sync.h"


// --- install_events.h
// --- first_use.h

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
