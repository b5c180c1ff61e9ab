// Placeholders of the install-time operations that are still being built. Each answers failure
// (or does nothing) until its real build replaces it.
#include "batch_install.h"
#include "first_use.h"
#include "install_events.h"
#include "list_migration.h"
#include "server_sync.h"


// --- install_events.h
// --- first_use.h

// --- batch_install.h
int ReadPrinterSectionItems(LPCWSTR, std::uint32_t, SettingsContext*) {
    return 0;
}
int ImportBatchUserSizes(LPCWSTR, LPCWSTR, SettingsContext*) {
    return 0;
}
int MergeBatchInstallSettings(HANDLE, const PRINTER_INFO_2W*) {
    return 1;
}
