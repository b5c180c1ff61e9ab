// The migration of a printer's user lists between settings INI files: the user paper sizes and
// stamps of the language section, the settings-file version, the printer information and the
// model's default settings file, and the repair of damaged user paper sizes and stamps from the
// model INI's defaults. A count read from an INI never drives a loop beyond the entries a list
// holds: ten user paper sizes, kMaxListEntries stamps (named_lists_ui.h).
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

namespace gryn::ui {

// Copies the user paper sizes, stamps and version keys of the context's language section from
// source to target when the target is missing, lacks "VstVersion" or holds another major
// settings-file version; the feature modules hear of it (the lists event with source, target and
// 1 when the target was current, 0 after a migration). 1, or 0 for a null or empty path, or when
// the printer name or language code is empty.
int MigrateUserLists(LPCWSTR target, LPCWSTR source, SettingsContext* context);
// Copies "VstVersion" of the language section from source to target; 1, 0 without a language or
// for a null or empty path.
int MigrateVstVersion(LPCWSTR target, LPCWSTR source, SettingsContext* context);
// Copies "KESMOINFO" of "PrinterInformation" from source to target; 1, or 0 for a null or empty
// path.
int ReadPrinterInformation(LPCWSTR unusedSection, LPCWSTR target, LPCWSTR source);
// Takes the non-empty user-size keys of the model's default settings file ("DefaultVst" of the
// absolute model INI, resolved against the driver folder; it must exist and may be read only from
// the data folders or the driver folder, as a settings file reached through no link) into target,
// then marks the model INI ("BatchInstallDone") keeping its last-write time: only an existing INI
// file of the driver folder reached through no link is written, nothing is created. 1 when the
// default settings file was found, else 0 with nothing written.
int MigrateSettingsFile(LPCWSTR target, LPCWSTR modelIni, SettingsContext* context);
// Repairs the user paper sizes and stamps of the context's settings INI from the model INI when an
// entry lacks a required value (or the stamp count is below 1 or beyond kMaxListEntries, which is
// then written back as kMaxListEntries); the context's settings are put back afterwards. 1, or 0
// when a path or name is empty.
int RepairUserLists(SettingsContext* context);
// 1 when "VstVersion" of the language section of settingsFile differs from the driver's in the
// hundreds, or is missing (then *missing, when given, is set to 1; so for a null file or a context
// without a language code); else 0.
int VstVersionDiffers(LPCWSTR settingsFile, void* ignored, int* missing, SettingsContext* context);
// Fills the printer's settings INI in the shared data folder from the model INI: mode 0 migrates
// the user lists, mode 1 the settings-file version; then the printer information and the default
// settings file. 1, or 0 when the paths cannot be built (no context, driver information or shared
// data folder).
int InitUserIniFromModel(HANDLE printer, int reserved, int mode, SettingsContext* context);
// The same with the context's own settings INI (IniPathOf) as the target and the list migration;
// 1, or 0 without a context or its paths.
int InitContextIniFromModel(SettingsContext* context);

} // namespace gryn::ui
