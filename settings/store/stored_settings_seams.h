// Operations of later parts of the settings storage that the persistent-settings walks and the
// reloads call. Each starts with the answer the walks give while its part is missing (nothing
// known, nothing done), and the part installs its own when it is built.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"

struct StoredSettingsSeams {
    // 1 when the administrator's default lock is on; not known: 0.
    int (*isDefaultLocked)(SettingsContext* context);
    // Loads the locked default settings image from printer data; 1 when read. Nothing: 0.
    int (*loadLockDefaultData)(HANDLE printer, SettingsContext* context);
    // Sets wdmSpecial1-16 from the user information file, and wdmSpecial2 from the per-user
    // registry switch. Nothing: the fields keep their values.
    void (*loadUserInformationFile)(SettingsContext* context);
    void (*loadDriverSettingsFlag)(SettingsContext* context);
    // The custom media list of the printer in printer data (only while custom media is active);
    // load answers 1 when read (nothing: 0), save 1 unless a write failed (nothing: 1).
    int (*loadCustomMedia)(HANDLE printer, SettingsContext* context);
    int (*saveCustomMedia)(HANDLE printer, SettingsContext* context);
    // Loads the printer's font lists from printer data; 1. Nothing: 1.
    int (*loadPrinterFonts)(HANDLE printer, SettingsContext* context);
    // The steps of a new context after its stored settings were reloaded that move the remembered
    // device-query results from the common INI into the context and printer data. Nothing.
    void (*refreshDeviceInformation)(SettingsContext* context);
};

// The seams of this library image; later parts replace their own entries at start-up.
StoredSettingsSeams& GetStoredSettingsSeams();

// Installs the stored-settings operations into the core's seams: the printer's default devmode,
// the companion-tool test, the reload of one area's stored settings, the reload of a new context
// and the freeing of its font buffers; and into the seams above the printer's font lists and the
// device information of the common INI. Run at process attach.
void InstallStoredSettingsSeams();
