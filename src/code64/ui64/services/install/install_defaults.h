// The install defaults of a printer (display language, default paper, unit, user code) from the
// common user INI "PRNCM170.ini" or the user's locale, and the job-path keys that the install copies
// from the model INI into the per-printer settings INI.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

struct SettingsContext;

namespace gryn::ui {

// The install defaults as they are taken or derived.
struct InstallDefaults {
    std::uint16_t displayLanguage = 0;
    std::uint16_t paper = 0;
    std::uint16_t unit = 0;
    std::uint16_t country = 0;
    BYTE userCode = 0;      // "UserCode": 1 when a user code is set
    BYTE userCodeFixed = 0; // "UserCodeFIX"
    WCHAR userCodeString[9] = {};
};

// The pending install defaults of the printer's section of "PRNCM170.ini" in the shared data
// folder: pending when "GrynInstDone" reads 0 and "DispLang" is present. Then reads "UserCode",
// "UserCodeFIX", "UserCodeString" (at most 8 characters), "DispLang", "DefPaper" and "DefUnit"
// into *defaults, writes "GrynInstDone" = "1" and answers 1. 0 (defaults untouched) when nothing
// is pending, the INI is missing, or an argument is null.
int ReadInstallDefaults(LPCWSTR printerName, SettingsContext* context, InstallDefaults* defaults);
// Derives the display language (the user's language index, else the help file's language), the
// paper, unit and country (Letter, inch and the digit for a locale country code beginning with
// 1, 2 or 5; else A4, millimetres and 0) into *defaults; 1, 0 for a null argument.
int ComputeInstallDefaults(LPCWSTR printerName, SettingsContext* context, InstallDefaults* defaults);
// Takes the pending defaults (and the user code with them) or derives them (and writes them to
// "PRNCM170.ini"), lets the help file's language overrule the display language, makes the paper
// A4 for the driver's model variant 0, and sets vdmLanguageID, vdmDspLanguageID, vdmLocaleID,
// vdmDspUnit and dmPaperSize. Nothing for a null argument.
void ApplyInstallDefaults(LPCWSTR printerName, SettingsContext* context);
// Writes the context's language, paper (Letter for the countries 1, 2 and 5, else A4), unit and
// user code as pending install defaults of the printer and takes them at once; 1, 0 when the
// common user INI cannot be had or an argument is null.
int ApplyInstallDefaultsCopy(LPCWSTR printerName, SettingsContext* context);

// The rows of the job-path key table: 22 {key, kind} rows, then a row with a null key.
struct JobPathKey {
    LPCWSTR key;
    int kind;
};
const JobPathKey* GetJobPathKeyTable();

// Writes the job-path keys of the printer's section of the context's settings INI. Mode 0 (install)
// copies the kind-0 rows from the language section of the model INI ("DrvDefJobMergePath" and
// "DrvDefPreviewPath" read from the key with "2k" appended) and writes "PresetRefresh" from the
// printer data value; mode 2 (refresh) does the same but writes a kind-0 row only when the model
// INI's value is empty, and "PresetRefresh" = "1"; both then save the persistent settings of
// classes 3 and 1. Mode 1 writes the text under the kind-1 rows; modes 3 and 4 the rows of that
// kind (a null text deletes them). 1 done; 0 when the INI path, the printer name or (modes 0 and
// 2) the language code is missing, mode 1 has no text, or the settings INI is no file of a data
// folder (a link, or a path outside), which is refused and reported (RefusedPaths).
int WriteJobPathKeys(SettingsContext* context, int mode, LPCWSTR text);
// WriteJobPathKeys of the context in mode 2.
int RefreshJobPathKeys(SettingsContext* context);
// Writes "DrvDefJobMergePath" = the user's data folder + "\VMP" and "DrvDefPreviewPath" = that
// folder + "\PREVIEW" into the printer's section of the user's settings INI; 1, or 0 when that INI
// or the printer's name cannot be had, or a write fails (the user's data folder does not exist).
int CreateJobFolders(HANDLE printer);

} // namespace gryn::ui
