// The user-interface library's own steps of a context's life.
#include "settings/engine/ui_context_steps.h"

#include "platform/wingdi.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/locale.h"
#include "settings/core/paths.h"
#include "settings/store/job_credentials/job_credentials.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/store/persist/persistent_settings.h"
#include "names/field_dictionary.h"

#include <string>
#include <vector>

namespace {

// The job-credential items that the install correction reloads and sends (without the user
// code, which follows on its own), and the user code's item.
constexpr std::uint64_t kInstallCorrectionItems = 0x389E;
constexpr std::uint64_t kUserCodeItem = 0x1;

// The install INI of the system directory.
std::u16string InstallIniPath() {
    WCHAR path[MAX_PATH] = {};
    JoinSystemDir(path, MAX_PATH, kInstallIniName);
    return path;
}

// Where the done-mark may be kept when the install INI cannot be written, in this order: the
// context's settings INI (the shared data folder's, or the user's on a terminal server), then the
// settings INI of the user's own data folder.
std::vector<std::u16string> DoneMarkFiles(SettingsContext* context) {
    std::vector<std::u16string> files;
    if (const LPCWSTR settingsIni = IniPathOf(context); settingsIni && *settingsIni) {
        files.emplace_back(settingsIni);
    }
    WCHAR folder[MAX_PATH] = {};
    UserDataDirP(context->printer, folder, MAX_PATH);
    const LPCWSTR iniName = DriverRecordText(context->driverRecord, kDrvSettingsIniName);
    if (folder[0] && iniName && *iniName) {
        files.push_back(std::u16string(folder) + u"\\" + iniName);
    }
    return files;
}

bool IsCorrectionPending(SettingsContext* context, LPCWSTR installIni, LPCWSTR section) {
    const auto value =
        static_cast<std::int32_t>(IniReadInt(section, kDrvInstSetKey, kDrvInstSetMissing, installIni));
    if (value == 0 || value == kDrvInstSetMissing) {
        return false;
    }
    for (const std::u16string& file : DoneMarkFiles(context)) {
        if (IniReadInt(section, kDrvInstSetDoneKey, 0, file.c_str()) == 1) {
            return false;
        }
    }
    return true;
}

// "DrvInstSet" = "0" in the install INI; where the process may not write it (a plain user may
// not write the system directory), the done-mark in the first settings INI it may write.
void MarkCorrectionDone(SettingsContext* context, LPCWSTR installIni, LPCWSTR section) {
    if (IniWriteString(section, kDrvInstSetKey, u"0", installIni)) {
        return;
    }
    for (const std::u16string& file : DoneMarkFiles(context)) {
        if (IniWriteString(section, kDrvInstSetDoneKey, u"1", file.c_str())) {
            return;
        }
    }
}

} // namespace

void CopyHelpLanguageCodeByMode(SettingsContext* context) {
    if (context && context->work && context->work->mode == 1) {
        CopyDriverHelpLanguageCode(context);
        return;
    }
    CopyHelpLanguageCode(context);
}

void ApplyInstallCorrection(SettingsContext* context) {
    if (!context || !context->work || !context->image) {
        return;
    }
    const std::u16string installIni = InstallIniPath();
    // The section is the printer's name, kept apart from the context's slot that later calls
    // may change.
    const std::u16string section = IniSectionOf(context);
    if (section.empty() || !IsCorrectionPending(context, installIni.c_str(), section.c_str())) {
        return;
    }
    // The results of the steps do not matter, except that a user code that was not read is not
    // sent.
    LoadJobCredentialFields(context, kInstallCorrectionItems);
    JobCredentialExchange2IfEnabled(context, kInstallCorrectionItems);
    if (LoadFieldByAltName(context->printer, context, FindField(context, FieldId::vdmUserCode))) {
        JobCredentialExchange2IfEnabled(context, kUserCodeItem);
    }
    MarkCorrectionDone(context, installIni.c_str(), section.c_str());
}

void DeleteSheetBrushes(SettingsContext* context) {
    if (!context || !context->work) {
        return;
    }
    for (HGDIOBJ* brush : {&context->work->dialogFaceBrush, &context->work->whiteBrush}) {
        if (*brush) {
            DeleteObject(*brush);
            *brush = nullptr;
        }
    }
}
