// Settings files of the user-interface library: its builds of the restore, of the item loop and
// of the header check (which show the user why a file was not taken), the save of the preset
// fields into the shared transfer file "PRNCM172.txt", the refresh of the model's default settings
// file, and the small path and key routines the list, install and bundle code share.
//
// Settings files are INI-form files that every user of the printer may have written: a path read
// from an INI file, printer data or the registry is used to write only after the checks of
// safe_paths.h, and the engine never takes a secret (password, user code) from a settings file nor
// writes one into it.
#pragma once

#include "platform/wintypes.h"
#include "settings/store/public/settings_files.h"

#include <cstddef>
#include <cstdint>

struct SettingsContext;

namespace gryn::ui {

// The outcome of the last item transfer (the context's preset-load flag).
inline constexpr std::int32_t kSettingsFileTransferred = 0;
inline constexpr std::int32_t kSettingsFileOtherHeader = 1;
inline constexpr std::int32_t kSettingsFileNotReadable = 2;
inline constexpr std::int32_t kSettingsFileKeyItemsDiffer = 3;

// Messages of the UI resource library. A settings file that cannot be loaded, the file path
// inserted: one of another driver, version, machine or language, a preset file that could not be
// restored (preset 0 stands in), a file named for loading that does not exist. Then a file whose
// key settings differ from the locks.
inline constexpr std::uint16_t kMessageSettingsFileNotLoadable = 10023;
inline constexpr std::uint16_t kMessageSettingsFileLocked = 12041;

// --- Paths.

// A path whose second character is a colon stays as it is; any other text is replaced by the
// printer's driver directory followed by it, when the driver information can be read (else the
// buffer stays as it was). A joined path that does not fit the capacity empties the buffer. The
// buffer (null for a null buffer or a capacity of 0). The result is a path to read from; a
// caller that writes through it checks it (CheckDataPath).
LPWSTR ResolveClientPath(LPWSTR path, std::size_t capacity, SettingsContext* context);
// Expands a leading "%windir%" (the Windows directory), "%sysdir%" (the system directory), ".\"
// or "..\" in place (runs of backslashes after the drive of the result become one); a path whose
// second character is a colon stays. 1 when the buffer holds a
// path afterwards, 0 when it cannot be expanded or does not fit (the buffer then as the engine's
// expansion left it). The result is a path to read from; a caller that writes, copies or deletes
// through it checks it (CheckDataPath).
int ExpandSettingsPath(LPWSTR path, std::size_t capacity, SettingsContext* context);

// --- Transfers.

// Restores the settings file into the context under the mode, as the engine's restore does (under
// the global mutex; a plain restore, mode kRead or kRead | kNoWarning, reads the driver-name section when the
// file has one and derives the dependent settings again; the merge keeps vdmAdjustMode), then, when the
// file's fields were taken, exchanges the job credentials with the library under the printer's own name (read
// of the user code, send of the other items of a job). Shows kMessageSettingsFileNotLoadable with the path
// for a header of another printer, version or language (not for modes with kNoWarning or kQuality) and 12041
// when the file's key settings differ from the locks. 1 on success, 0 on failure (also for a null context or
// path); the settings-file result (GetSettingsFileResult) tells why. A section (null: the printer's own
// name) stands in for the context's printer name during the restore, so that the file's section of
// that name is read; the printer's name is back in place before the job credentials are exchanged.
// 0 (nothing read) when the section name does not fit the name's slot.
int SettingsFileRestoreUnder(HANDLE printer, LPCWSTR path, SettingsFileFlags mode, LPCWSTR section,
                             SettingsContext* context);
// The item loop of the engine (read or write of the fields the mode selects, in the section it
// selects) with the same messages. A write goes only to a settings file, INI or text file inside
// the printer's data folders, reached through no link (else refused and reported, 0). 1 or 0.
int SettingsFileItemsUi(HANDLE printer, LPCWSTR path, SettingsFileFlags mode, SettingsContext* context);
// Reads and tests (mode with kRead) or writes (mode with kWrite) the header of the file's section; a read
// that finds another header shows kMessageSettingsFileNotLoadable with the path when showMessage is set and
// the mode has no kQuality. 1 header accepted or written, 0 otherwise (also for null arguments).
int SettingsFileCheckHeaderUi(LPCWSTR path, LPCWSTR section, SettingsFileFlags mode, int showMessage,
                              SettingsContext* context, int sameHundred);
// Writes the preset fields of the current settings into "PRNCM172.txt" of the shared data folder,
// section "GRYNVsdSection" (mode plus kWrite and kVsdSection); for a mode of only kWrite and kNoWarning the
// driver name is the context's INI section for the call. The path argument is not written: 0 when the shared
// file's path cannot be built or is refused (a link, outside the data folders). The answer of the
// transfer: 0 when a field was not written. The context's printer name is as before afterwards.
int TransferSettingsFileAs(HANDLE printer, LPCWSTR path, SettingsFileFlags mode, SettingsContext* context);
// When the model INI is a full path and its language section names a default settings file under
// "DefaultVst", resolves it (ResolveClientPath) and writes the header and the printer-section
// fields 10001-10434 and 1453-1543 into the file's section named by the language code. 1 when
// there is nothing to refresh or everything was written; 0 when the file is refused (it must lie
// inside the printer's data folders, reached through no link, as a settings file) or a write
// failed, so that the caller does not take an unsaved file for saved.
int RefreshSettingsFiles(SettingsContext* context);
// 1 when the key of the file's section reads as an integer other than 0 and other than 32767
// (the value a missing key reads as); else 0, and for null arguments.
int HasSettingsKey(LPCWSTR path, LPCWSTR section, LPCWSTR key);

} // namespace gryn::ui
