// The batch install of a printer: an administrator's "GRYN.ini" in the system directory, one
// section per printer name, names a settings file to install and load ("DefaultVst"), a user
// code, user and owner names, authentication settings and folder keys. The install event
// consumes a printer's section once: each key is deleted as it is applied, and marks
// ("BatchInstallDone", "DefaultVstName", "DrvInstSet") keep the install from running twice.
//
// The authentication network key and user name are handed to the job-credential library only:
// they are blanked in "GRYN.ini" before their keys are deleted and never go to printer data or an
// INI file. "DefaultVst" is resolved against the driver directory in every step and used only
// when the path checks (safe_paths.h) take it; the spool folder key only when it is an accepted
// folder value.
#pragma once

#include "platform/wintypes.h"
#include "settings/store/public/settings_files.h"

#include <cstddef>
#include <cstdint>

struct SettingsContext;
struct PRINTER_INFO_2W;

namespace gryn::ui {

// The batch-install INI's file name and its path in the system directory (empty when it does not
// fit the buffer of size characters, or without a buffer).
inline constexpr WCHAR kBatchIniName[] = u"GRYN.ini";
LPWSTR BatchIniPath(LPWSTR buffer, std::size_t size);

// Authentication item bits of a batch install.
inline constexpr std::uint32_t kBatchModeGiven = 0x1;
inline constexpr std::uint32_t kBatchSecureModeGiven = 0x2;
inline constexpr std::uint32_t kBatchNetworkKeyGiven = 0x4;
inline constexpr std::uint32_t kBatchNetworkKeyCleared = 0x8;
inline constexpr std::uint32_t kBatchUserNameGiven = 0x10;
inline constexpr std::uint32_t kBatchUserNameCleared = 0x20;

// What a batch install of the context has done so far: the authentication item bits, the batch
// user-code mark (1 when "SetUserCode" set or cleared the user code) and the second user-code word
// (1 when work field 709 is set or "SetUserCode" held a value other than "*"). Zero for a context
// no batch step has run on.
struct BatchInstallState {
    std::uint32_t itemBits = 0;
    std::uint32_t userCodeMark = 0;
    std::uint32_t userCodeSecond = 0;
    // 1 when a key could not be removed from its INI, or a mark or credential field not saved.
    std::uint32_t saveFailed = 0;
};
BatchInstallState GetBatchInstallState(const SettingsContext* context);
// Forgets the state of the context (its destruction or a new install).
void ClearBatchInstallState(const SettingsContext* context);

// --- Tests (1 or 0).

// 1 when the section holds none of the batch-install keys ("DefaultVst" empty, "SetUserCode" "*",
// "SetUserID" and "SetOwnerID" empty, the four authentication keys "*" when the model has feature
// 0, "GRYNDirectory" and "GRYNDirectoryClient" "*"); 0 for a null section or INI path.
int LacksBatchInstallKeys(LPCWSTR iniPath, LPCWSTR section);
// "GRYN.ini" exists and its section for the name does not lack the keys.
int HasBatchInstallSettings(LPCWSTR printerName);
// "GRYN.ini" exists and the section of the handle's printer name (at most 261 characters) has
// lines and does not lack the keys.
int HasBatchInstallSection(HANDLE printer);
// The same test on the model INI of the printer's driver directory.
int HasBatchInstallSettingsInDir(LPCWSTR printerName, SettingsContext* context);
// "GRYN.ini" exists and the context's section does not lack the keys.
int HasBatchInstallSettingsCtx(SettingsContext* context);
// Printer data "BatchInstallDone" (4 bytes) reads and is not 0.
int HasBatchInstallDoneData(HANDLE printer, void* ignored);
// Reads the 4-byte value into *value; 1 when read.
int ReadBatchInstallDoneData(HANDLE printer, DWORD* value);
// Writes it; 1 when written.
int WriteBatchInstallDoneData(HANDLE printer, DWORD value);
// The file name has an extension of 1 to 3 characters and the file exists.
int IsSettingsFilePath(LPCWSTR path);
// The same with the extension "vsb" (without regard to case).
int IsBundleFile(LPCWSTR path);

// --- Keys and marks.

// "DefaultVst" of the context's section of "GRYN.ini" (ReadBatchDefaultVst) or of the language
// section of the model INI (ReadModelDefaultVst) into the buffer of 260 characters, as written
// there; 1 when not empty (the INI path must be absolute).
int ReadBatchDefaultVst(LPWSTR buffer, SettingsContext* context);
int ReadModelDefaultVst(LPWSTR buffer, SettingsContext* context);
// Resolves a "DefaultVst" value in place (a relative name against the driver directory, never the
// process's current folder) and checks it for a read: a settings or list file (vst, vsd, vsq, vsr, vsb, ini)
// inside the printer's data folders or driver folder, reached through no link. 1 when the buffer
// holds a path that may be read; 0 (buffer emptied, refusal reported) otherwise.
int ResolveBatchSettingsFile(LPWSTR buffer, SettingsContext* context);

// "BatchInstallDone" or "DrvInstSet" as decimal text; 1 when written.
int WriteBatchInstallDone(LPCWSTR iniPath, LPCWSTR section, int value);
int WriteDrvInstSet(LPCWSTR iniPath, LPCWSTR section, int value);
// 1 when "DrvInstSet" of the section is set.
int ReadDrvInstSet(LPCWSTR iniPath, LPCWSTR section);
// WriteBatchInstallDone and, when asked, WriteBatchInstallDoneData with the same value; 1 when
// every write succeeded, 0 (last error set) when one failed.
int MarkBatchInstallDone(LPCWSTR iniPath, LPCWSTR section, int value, int alsoPrinterData,
                         SettingsContext* context);

// --- Actions.

// "SetUserCode" of the section: digits set the user code (vdmLogCodeUse, vdmLogCode, vdmUserCode,
// sent to the job-credential library and written to printer data), an empty value clears it
// (also in the common user INI), anything else leaves it. The key is deleted in every case. *out
// (when given) is 1 when the key held a value other than "*". 1; 0 when the key could not be
// deleted or a credential field could not be saved (the caller must not take the key as
// consumed).
int ApplyBatchUserCode(LPCWSTR iniPath, LPCWSTR section, int* out, SettingsContext* context);
// The user id, owner name and (model feature 0) authentication keys of the section; every key
// read is deleted, the network key and user name blanked first. The network key and user name
// go to the job-credential library only. 1 when any key was present; 0 otherwise, and when a key
// could not be removed from the INI or a mark not written (last error set).
int ApplyBatchAuthentication(LPCWSTR iniPath, LPCWSTR section, SettingsContext* context);
// The spool folder keys "SpoolDirectory" and "SpoolDirectoryAll" of the section: an accepted
// folder value that exists goes to the registry ("ON") or printer data; a hostile value is refused
// and reported. Both keys are deleted keeping the INI's last-write time. 1; 0 when a write or a
// deletion failed.
int ApplySpoolFolderKeys(LPCWSTR iniPath, LPCWSTR section, SettingsContext* context);

// The install event's first batch step: 1 when "DefaultVst" was found (its preset and
// quality-set lists installed), else 0 (the batch install then marked done); then the user-code,
// authentication and spool folder keys.
int ApplyBatchInstallToContext(SettingsContext* context);
// Loads the batch settings file into the context and installs its lists, user sizes and stamps;
// the batch keys win over the file. 1 when loaded and installed, else 0 (also when the marks could
// not be written). A user's re-run on a terminal server (came as 6, the section holding only the
// install's mark) fails only on its own settings INI: the machine's marks (printer data,
// "GRYN.ini") were set by the install, and a user may not write printer data.
int ApplyBatchInstall(PresetInstallFlags flags, SettingsContext* context, int cameAs6);
// The model's default settings bundle in place of a batch install; 1.
int ApplyModelDefaultSettings(PresetInstallFlags flags, int installType, SettingsContext* context);

// The settings file's steps.
int LoadBatchSettingsFile(LPCWSTR file, LPCWSTR language, SettingsContext* context);
int ImportBatchStamps(LPCWSTR file, LPCWSTR language, SettingsContext* context);
int InstallSettingsFileLists(LPCWSTR file, LPCWSTR language, PresetInstallFlags flags,
                             SettingsContext* context);

// --- The settings file's printer section, user sizes and the batch-install lists of a user.

// Reads the printer-section fields (10004-10434 and 1453-1543; with flag 8 from the file's
// language-code section, the log codes left out) of the settings file into the context: the
// transfer of the printer-section items with kRead added to flags. Only a read: a write flag of
// the caller is dropped, and no secret is ever taken. 1 when every field was found; 0 otherwise
// and for a null argument.
int ReadPrinterSectionItems(LPCWSTR settingsFile, SettingsFileFlags flags, SettingsContext* context);
// Takes the user paper sizes of the settings file into the context's lists: for each size below
// "FreeSizeCount" of the language section (at most the ten sizes a printer keeps) the size fields
// are cleared, restored from the file's section "FreeSize<n><language>" and, when that restore
// succeeded, saved as user size n. 1; 0 for a null argument or when a save failed (last error
// ERROR_WRITE_FAULT).
int ImportBatchUserSizes(LPCWSTR file, LPCWSTR language, SettingsContext* context);
// Copies the batch-install settings and lists of the shared settings INI into the user INI, under
// the global mutex: "DefaultVst" and "BatchInstVst" when set; when both are, the "BatchInstVst"
// file (taken only as a file the printer may read, see ResolveBatchSettingsFile) is loaded into a
// new context with its user sizes and stamps and the user's settings saved, and each preset and
// quality-set file of the shared INI's lists is copied into the user's data folder (printer
// section, and for presets "condition" and "disable") with the user INI's entry naming the copy.
// An entry whose file is no settings file of the printer's folders, or is reached through a link,
// is refused, reported and skipped; counts are followed up to kMaxListEntries. 0 success (also
// without printer information); 1 failure: a path that cannot be built, a context that cannot be
// created, or a write of the user INI or of the user's settings that failed.
int MergeBatchInstallSettings(HANDLE printer, const PRINTER_INFO_2W* info);

} // namespace gryn::ui
