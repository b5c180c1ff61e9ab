// Settings bundles: the current settings of a printer packed with the user's presets, quality
// sets, user paper sizes and stamps into INI-form files that an installation can take over as its
// defaults (an install scenario), the removal of a bundle, the import of a deployed bundle's
// default files, and the small naming operations (six-character base-36 counters, a pseudo second
// count from a date).
//
// A bundle lies in a work folder of its own, "gryn\<local time><settings-file name>" inside the
// printer's shared data folder; its files are named "V" + a counter C + one character + ".vsb"
// (the base file), ".vsd" (presets) or ".vsq" (quality sets, counter C + 1). A list file beside
// the user's settings file S (S with the extension "lst") names every file of it.
//
// The shared data folder and the settings INI can be written by every user, so every path read
// from them (a preset's or quality set's file, the list file's "DefaultVst", a deployed bundle's
// entries) is taken only inside the printer's data folders, through no link and under the
// extension of its kind; bundle files are written only into a work folder directly inside
// "gryn" of the shared data folder under the bundle's own names. A list of more than
// kMaxBundleListEntries entries, and a value too long for a path, is refused. Secrets never enter
// a bundle: the printer-section fields go out through the engine's filter and everything else is
// copied from files the engine wrote without them.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

struct SettingsContext;

namespace gryn::ui {

// The characters of a bundle path buffer, with its terminator.
inline constexpr std::size_t kBundlePathChars = 260;
// The characters of the buffer of the section moves of an export.
inline constexpr std::size_t kBundleSectionChars = 32767;
// The characters of the buffer of the section moves of the import.
inline constexpr std::size_t kImportSectionChars = 30720;
// The most presets or quality sets a bundle holds (the preset list's length).
inline constexpr int kMaxBundleListEntries = 16;
// The most stamps a bundle holds (stamp indexes 0-255).
inline constexpr int kMaxBundleStamps = 256;

// --- Naming.

// The six base-36 digits ('0'-'9', 'A'-'Z', most significant first) of the value modulo 36^6,
// then a terminator, into out[0..6].
void FormatBase36Name(std::uint32_t value, WCHAR* out);
// Raises / lowers the six-character counter at first by one, with carry (six 'Z' + 1 gives six
// '0', six '0' - 1 six 'Z'); no seventh character is touched.
void IncrementBase36Name(WCHAR* first);
void DecrementBase36Name(WCHAR* first);
// ((((year - 1970) x 372 + (month - 1) x 31 + day - 1) x 24 + hour) x 60 + minute) x 60 + second in
// 32-bit arithmetic: grows with the time, every month counted as 31 days.
std::uint32_t PseudoSecondsFromDate(const SYSTEMTIME& time);
// The character of a 0-based list index: '0' + i below 10, else the character i + 55 ('A' for 10).
WCHAR BundleIndexChar(int index);

// --- Export and removal.

// The work folder of a new bundle for the settings file S: created (with "gryn" and the shared
// data folder) from the local time and S's file name without its extension (cut so that the
// folder path stays below 260 characters with room for the base file). The buffer of
// kBundlePathChars characters receives the base file's full path whenever the shared data folder
// was found. 1 when the work folder exists, else 0.
int MakeBundlePath(LPCWSTR settingsFile, LPWSTR buffer, SettingsContext* context);
// Exports the bundle of the base file that MakeBundlePath made (saved as a settings file before):
// the scenario header into S, the base file, the preset files, the quality-set files and the
// list file beside S, each step only when the one before succeeded; the setting-lock module is
// told of the preset and quality-set files (feature events 63 and 64) when the model has locks
// and one is set. 1 when every step succeeded; 0 when memory runs out, a base file that is not
// one of a work folder, a list, section or file that is refused or missing, or a failed write.
int ExportSettingsBundle(LPCWSTR settingsFile, LPCWSTR baseFile, SettingsContext* context);
// Empties and removes the work folder of the bundle file (its files only; subfolders and links
// stay). The file must be named as a bundle file and lie directly in a work folder of "gryn" in
// the printer's shared data folder (null: the machine's); anything else is refused and reported.
// 1 when the folder was emptied and removed, else 0 (also when it held no file).
int RemoveBundleFolder(LPCWSTR path, HANDLE printer = nullptr);
// Removes the bundle of the settings file S: its list file (S with the extension "lst"), when it
// is a bundle list file, names the base file whose work folder is removed (RemoveBundleFolder),
// then the list file is deleted. S without an extension has no list file. 1, or 0 when memory
// runs out.
int DeleteScenarioBundle(LPCWSTR settingsFile, HANDLE printer = nullptr);
// The steps of the export. The scenario header ("DriverType", "VstFileOSVersion",
// "DriverVersion", "DrvInst") in section "ScenarioInstallData" of the file: 1 when every key was
// written.
int WriteScenarioHeader(LPCWSTR file, SettingsContext* context);
int WriteBundleBaseFile(LPCWSTR baseFile, LPWSTR buffer, LPCWSTR settingsFile, SettingsContext* context);
// The path (a base file's, kBundlePathChars characters) is changed in place: it names the last
// file written afterwards (the quality-set step puts the counter back).
int WriteBundlePresetFiles(LPWSTR path, LPWSTR buffer, SettingsContext* context);
int WriteBundleQualityFiles(LPWSTR path, LPWSTR buffer, SettingsContext* context);
// The path buffer (kBundlePathChars characters) receives the list file's path.
int WriteBundleListFile(LPWSTR path, LPCWSTR settingsFile, SettingsContext* context);

// --- Import.

// Takes over the default preset and quality-set sections of a deployed bundle: the base file D
// named by "DefaultVst" of the language section of the model INI, its combined files ("...0"
// entries) and, for each listed preset or quality-set file t, the sections of the combined file
// named by "condition", "disable" or the language code followed by t's file name, written into t
// under their own names. Entries that are empty, refused or too many, and sections that read
// empty, are skipped. 1; 0 when memory runs out or a section write failed.
int ImportDefaultSettingsFiles(SettingsContext* context);

} // namespace gryn::ui
