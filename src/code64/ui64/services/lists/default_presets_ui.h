// The default settings files of the driver package: the files the model INI lists for copying,
// the default presets and quality sets a list file names (copied into place and added to the
// printer's lists), and the one-time refresh of a printer's default presets after an install
// that came with batch-install keys (a pack install).
//
// Every path read from the model INI, a list file or the settings INI and used to copy, merge or
// delete is taken only inside the printer's data folders, through no link and under the
// extension of its kind (safe_paths.h); a refused entry is reported and skipped while the others
// install.
#pragma once

#include "platform/wintypes.h"
#include "settings/store/public/settings_files.h"

#include <cstdint>

struct SettingsContext;

namespace gryn::ui {

// Modes of RefreshPresetsAfterPackInstall.
inline constexpr int kRefreshDocumentSheets = 0;      // the document sheets
inline constexpr int kRefreshDeviceSheetsApply = 1;   // device sheets closing with OK, device-sheet apply
inline constexpr int kRefreshDeviceSheetsOpening = 2; // device sheets opening

// The messages and the sub-dialog of the refresh.
inline constexpr std::uint16_t kMessagePresetRefresh = 7004;   // information before the refresh
inline constexpr std::uint16_t kMessagePresetsRemoved = 10017; // question before presets go
inline constexpr std::int16_t kPageDefaultPresets = 1011;      // the sub-dialog the user confirms
inline constexpr std::uint16_t kSubDialogModeRefresh = 4;

// Brings the user's default files up to date: the default files of a deployed bundle
// (ImportDefaultSettingsFiles), the files the model INI lists, then the default presets and
// quality sets of the model INI's "DefaultVst" with the flags (plus kCopyFiles). The install
// event passes none, the first-use and upgrade paths kKeepCopy. 1; 0 only when its buffers cannot
// be had.
int EnsureUserFolders(SettingsContext* context, PresetInstallFlags flags);
// Copies each file "Installfiles1" ... "Installfiles<NumInstallfiles>" of the section of the INI
// names from the driver directory to that destination when the driver's file is newer. A
// destination must expand to a file inside the printer's data folders, through no link, named as
// a file of the driver directory; others are reported and skipped. 1.
int InstallListedFiles(LPCWSTR iniPath, LPCWSTR section, SettingsContext* context);
// Installs the quality sets "Defqualityfiles1" ... "Defqualityfiles<NumDefqualityfiles>" of the
// section of the list file under the flags (the kAddToList, kCopyFiles, kMerge, kDeleteCopy,
// kBatch and kKeepCopy of PresetInstallFlags). 1 when installed or the list is empty; 0 when the
// settings INI path is not absolute, the quality list could not be emptied or written, or
// (kCopyFiles) the copy of the last processed entry failed while its target existed.
int InstallDefaultQualitySets(LPCWSTR listPath, LPCWSTR section, PresetInstallFlags flags,
                              SettingsContext* context);
// Refreshes the printer's preset list against the default presets (the engine's refresh); with
// ask not 0 the user is asked (message 10017, OK or Cancel) before presets are removed, and
// Cancel changes nothing. 1 when refreshed.
int PresetRefreshDefaultsUi(SettingsContext* context, std::uint8_t ask);
// The one-time preset refresh after a pack install, in the mode of the caller
// (kRefresh... above). Nothing once "PresetRefresh" of the printer's section is set. The refresh
// sets that mark and printer data "PresetRefresh" = 1. 1, or 0 when the mark could not be
// written into the settings INI (the refresh would then run again).
int RefreshPresetsAfterPackInstall(SettingsContext* context, int mode);

// The property sheets' opener of a page's sub-dialog: it opens the page's sub-dialog and sets the
// context's sub-dialog result (SetSubDialogResult) to 1 on OK, 0 on Cancel. Without an opener no
// sub-dialog opens and the user has not confirmed.
using PageSubDialogOpener = int (*)(SettingsContext* context, std::uint16_t mode, std::int16_t pageId,
                                    void* data);
void SetPageSubDialogOpener(PageSubDialogOpener opener);

} // namespace gryn::ui
