// The user-interface library's own steps of a context's life.
#include "ui_context_steps.h"

#include "platform/wingdi.h"
#include "settings/engine/ui.h"
#include "names/field_dictionary.h"

#include <string>
#include <vector>

namespace gryn::ui {
namespace {

// The job-credential items that the install correction reloads and sends (without the user
// code, which follows on its own), and the user code's item.
constexpr JobCredentialItems kInstallCorrectionItems =
    JobCredentialItems::kJobItems & ~JobCredentialItems::kUserCode;
constexpr JobCredentialItems kUserCodeItem = JobCredentialItems::kUserCode;
// The creation mode whose contexts take the help language of the installed driver.
constexpr CreateFlags kDriverHelpLanguageMode = CreateFlags::kModeWithoutStoredSettings;

// The install INI of the system directory.
std::u16string InstallIniPath() {
    WCHAR path[kEnginePathChars] = {};
    JoinSystemDir(path, kEnginePathChars, kInstallIniName);
    return path;
}

// Where the done-mark may be kept when the install INI cannot be written, in this order: the
// context's settings INI (the shared data folder's, or the user's on a terminal server), then the
// settings INI of the user's own data folder.
std::vector<std::u16string> DoneMarkFiles(SettingsContext* context) {
    std::vector<std::u16string> files;
    if (const LPCWSTR settingsIni = ContextIniPath(context); *settingsIni) {
        files.emplace_back(settingsIni);
    }
    WCHAR folder[kEnginePathChars] = {};
    UserDataDirP(ContextPrinterHandle(context), folder, kEnginePathChars);
    const LPCWSTR iniName = DriverRecordText(context, EngineDriverSlot::kSettingsIni);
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
    if (ContextHasWorkArea(context) && ContextCreationMode(context) == kDriverHelpLanguageMode) {
        CopyDriverHelpLanguageCode(context);
        return;
    }
    CopyHelpLanguageCode(context);
}

void ApplyInstallCorrection(SettingsContext* context) {
    if (!ContextHasWorkArea(context) || !ContextHasImage(context)) {
        return;
    }
    const std::u16string installIni = InstallIniPath();
    // The section is the printer's name, kept apart from the context's slot that later calls
    // may change.
    const std::u16string section = ContextPrinterName(context);
    if (section.empty() || !IsCorrectionPending(context, installIni.c_str(), section.c_str())) {
        return;
    }
    // The results of the steps do not matter, except that a user code that was not read is not
    // sent.
    LoadJobCredentialFields(context, kInstallCorrectionItems);
    JobCredentialExchange2IfEnabled(context, kInstallCorrectionItems);
    if (LoadFieldByAltName(ContextPrinterHandle(context), context,
                           FindField(context, FieldId::vdmUserCode))) {
        JobCredentialExchange2IfEnabled(context, kUserCodeItem);
    }
    MarkCorrectionDone(context, installIni.c_str(), section.c_str());
}

void DeleteSheetBrushes(SettingsContext* context) {
    if (!ContextHasWorkArea(context)) {
        return;
    }
    for (const SheetBrush which : {SheetBrush::DialogFace, SheetBrush::White}) {
        HGDIOBJ* brush = ContextSheetBrushSlot(context, which);
        if (*brush) {
            DeleteObject(*brush);
            *brush = nullptr;
        }
    }
}

} // namespace gryn::ui
