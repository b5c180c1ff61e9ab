// The migration of a printer's user lists between settings INI files: the user paper sizes and
// stamps of the language section, the settings-file version, the printer information and the
// model's default settings file, and the repair of damaged preset and quality-set lists.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

// Copies the user paper sizes, stamps and version keys of the context's language section from
// source to target when the target lacks them or holds another major settings-file version.
// 1, or 0 when memory runs out or the printer name or language code is empty.
int MigrateUserLists(LPCWSTR target, LPCWSTR source, SettingsContext* context);
// Copies "VstVersion" of the language section from source to target; 1, 0 without a language.
int MigrateVstVersion(LPCWSTR target, LPCWSTR source, SettingsContext* context);
// Copies "KESMOINFO" of "PrinterInformation" from source to target; 1, or 0 when memory runs out.
int ReadPrinterInformation(LPCWSTR unusedSection, LPCWSTR target, LPCWSTR source);
// Takes the user sizes of the model's default settings file into target and marks the model INI;
// 1 when the default settings file was found, else 0.
int MigrateSettingsFile(LPCWSTR target, LPCWSTR modelIni, SettingsContext* context);
// Repairs the context's preset and quality-set lists; 1, or 0 when memory runs out or a path or
// name is empty.
int RepairUserLists(SettingsContext* context);
// 1 when "VstVersion" of the language section of settingsFile differs from the driver's in the
// hundreds, or is missing (then *missing, when given, is set to 1); else 0.
int VstVersionDiffers(LPCWSTR settingsFile, void* ignored, int* missing, SettingsContext* context);
// Fills the printer's settings INI in the shared data folder from the model INI: mode 0 migrates
// the user lists, mode 1 the settings-file version; then the printer information and the default
// settings file. 1, or 0 when its buffers cannot be allocated.
int InitUserIniFromModel(HANDLE printer, int reserved, int mode, SettingsContext* context);
// The same with the context's own settings INI (IniPathOf) as the target and the list migration.
int InitContextIniFromModel(SettingsContext* context);
