// The answers of the later storage parts while they are missing, and the installation of the
// stored-settings operations into the core's seams.
#include "settings/store/stored_settings_seams.h"

#include "settings/core/seams.h"
#include "settings/store/device_info.h"
#include "settings/store/printer_fonts.h"
#include "settings/core/printer_data.h"
#include "settings/core/registry_access.h"

namespace {

// Keeps a table of callbacks that can be called before the real operations are installed, since
// each entry starts with a function giving a fixed answer. InstallStoredSettingsSeams then sets
// four entries of the core's table and two of this one, leaving the other six here as they are.
int NotKnown(SettingsContext*) {
    return 0;
}

int NothingRead(HANDLE, SettingsContext*) {
    return 0;
}

// Answers 1, unlike NothingRead, so having nothing to save does not look like a failed write.
int NothingToDo(HANDLE, SettingsContext*) {
    return 1;
}

void NoSwitches(SettingsContext*) {}

} // namespace

// The table is built on the first call and shared by all later ones, so entries replaced through
// the reference stay replaced.
StoredSettingsSeams& GetStoredSettingsSeams() {
    static StoredSettingsSeams seams{.isDefaultLocked = NotKnown,
                                     .loadLockDefaultData = NothingRead,
                                     .loadUserInformationFile = NoSwitches,
                                     .loadDriverSettingsFlag = NoSwitches,
                                     .loadCustomMedia = NothingRead,
                                     .saveCustomMedia = NothingToDo,
                                     .loadPrinterFonts = NothingToDo,
                                     .refreshDeviceInformation = NoSwitches};
    return seams;
}

void InstallStoredSettingsSeams() {
    CoreSeams& seams = GetCoreSeams();
    seams.isCompanionFunctionInstalled = IsCompanionFunctionInstalled;
    seams.loadPersistentSettingsClass = LoadPersistentSettingsClass;
    seams.refreshAfterDeviceQuery = RefreshAfterDeviceQuery;
    seams.freeFontBuffers = FreeFontBuffers;
    StoredSettingsSeams& stored = GetStoredSettingsSeams();
    stored.loadPrinterFonts = LoadPrinterFonts;
    stored.refreshDeviceInformation = RefreshDeviceInformation;
}
