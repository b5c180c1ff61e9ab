// The default settings files of the driver package, the default quality sets and the one-time
// preset refresh after a pack install.
#include "lists/default_presets_ui.h"

#include "printer_data/file_utilities.h"
#include "contexts/message_boxes.h"
#include "lists/named_lists_ui.h"
#include "printer_data/safe_paths.h"
#include "bundles/settings_bundles.h"
#include "lists/settings_files_ui.h"
#include "contexts/ui_text.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"
#include "ui/winuser.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>

namespace gryn::ui {

namespace {

using std::u16string;
using std::u16string_view;

// A list count that is missing.
constexpr UINT kMissingCount = 0xFFFF;
// The most entries a default list is read for; a longer list is not one of the package.
constexpr UINT kMaxDefaultListFiles = 256;
// The characters of a path, with its terminator.
constexpr std::size_t kPathChars = kEnginePathChars;
// InstallToPathEx: copy when out of date, copy when missing.
constexpr int kCopyWhenOutOfDate = 2;
constexpr int kCopyWhenMissing = 1;
// Merges into a user's quality-set file use the quality-set fields.
constexpr SettingsFileFlags kQualityMergeMode = SettingsFileFlags::kQuality;
// The message box's information icon.
constexpr std::uint16_t kIconInformation = 64;
// The settings-file extensions a default list file is read under.
constexpr std::initializer_list<u16string_view> kListFileExtensions = {u"vst", u"vsb", u"vsd", u"vsq",
                                                                       u"ini"};

std::atomic<PageSubDialogOpener> g_subDialogOpener{nullptr};

// A key's value that fits a path buffer; nothing when it is missing, empty or too long (a value
// is never cut into another name).
std::optional<u16string> ReadPathValue(LPCWSTR file, LPCWSTR section, const u16string& key) {
    WCHAR value[2 * kPathChars] = {};
    const DWORD length = GetPrivateProfileStringW(section, key.c_str(), u"", value, 2 * kPathChars, file);
    if (value[0] == 0 || length >= kPathChars - 1) {
        return std::nullopt;
    }
    return u16string(value, length);
}

// The file part of a path.
u16string_view FileNameOf(u16string_view path) {
    const std::size_t slash = path.find_last_of(u"\\/");
    return slash == u16string_view::npos ? path : path.substr(slash + 1);
}

// The printer's section and settings INI of the context, copied out of their slots.
struct PrinterIni {
    u16string section;
    u16string path;
};
PrinterIni PrinterIniOf(SettingsContext* context) {
    return {u16string(WView(ContextPrinterName(context))), u16string(WView(ContextIniPath(context)))};
}

// True when the path names a file directly in the context's driver directory.
bool IsInDriverDir(SettingsContext* context, u16string_view path) {
    const u16string driverDir(WView(ContextDriverDir(context)));
    const std::size_t slash = path.rfind(u'\\');
    return !driverDir.empty() && slash != u16string_view::npos &&
           EqualsNoCase(path.substr(0, slash + 1), driverDir.back() == u'\\' ? driverDir : driverDir + u"\\");
}

// A listed default file, expanded, when it is one the installer may read: a file of its kind (the
// extension given) inside the printer's data folders or its driver folder, reached through no
// link.
std::optional<u16string> ListedDefaultFile(SettingsContext* context, LPCWSTR listPath, LPCWSTR section,
                                           const u16string& key, u16string_view extension, const char* what) {
    std::optional<u16string> value = ReadPathValue(listPath, section, key);
    if (!value) {
        return std::nullopt;
    }
    WCHAR path[kPathChars] = {};
    std::copy(value->begin(), value->end(), path);
    if (!ExpandDefaultFilePath(path, kPathChars, context)) {
        return std::nullopt;
    }
    if (!CheckDataPath(ContextPrinterHandle(context), WView(path), PathUse::kRead, {extension}, false,
                       what)) {
        return std::nullopt;
    }
    return u16string(WView(path));
}

// The default list file a caller names is read only inside the data folders or the driver
// folder, through no link.
bool IsUsableListFile(SettingsContext* context, LPCWSTR listPath, const char* what) {
    return listPath && HasDrive(WView(listPath)) &&
           CheckDataPath(ContextPrinterHandle(context), WView(listPath), PathUse::kRead, kListFileExtensions,
                         false, what);
}

// Shows the question before presets go; 1 when the user chose OK.
int ConfirmPresetRemoval(SettingsContext* context, LPCWSTR /*names*/, void* /*data*/) {
    return ShowMessageStrAlt(context, nullptr, kMessagePresetsRemoved) == IDOK ? 1 : 0;
}

// The marks of a done refresh: "PresetRefresh" = "1" in the printer's section and printer data
// "PresetRefresh" = 1 (four bytes). Only the INI mark stops a later refresh, so only its failure
// counts (a plain user may not write the printer data).
bool MarkRefreshDone(SettingsContext* context) {
    const PrinterIni ini = PrinterIniOf(context);
    const BOOL written = IniWriteString(ini.section.c_str(), u"PresetRefresh", u"1", ini.path.c_str());
    DWORD one = 1;
    SetPrinterDataW(ContextPrinterHandle(context), u"PresetRefresh", REG_BINARY,
                    reinterpret_cast<LPBYTE>(&one), sizeof one);
    return written != FALSE;
}

// The model INI's "DefaultVst" of the language section: an absolute name is first brought up to
// date from the driver directory, a relative one is taken from the driver directory.
u16string ModelDefaultVst(SettingsContext* context, const u16string& language) {
    const u16string modelIni(WView(ContextModelIniPath(context)));
    if (!HasDrive(modelIni) || language.empty()) {
        return {};
    }
    std::optional<u16string> value = ReadPathValue(modelIni.c_str(), language.c_str(), u"DefaultVst");
    if (!value) {
        return {};
    }
    if (HasDrive(*value)) {
        if (CheckDataPath(ContextPrinterHandle(context), *value, PathUse::kWrite, kListFileExtensions, false,
                          "EnsureUserFolders")) {
            InstallToPathEx(value->c_str(), nullptr, kCopyWhenOutOfDate, context, 0);
        }
        return *value;
    }
    WCHAR path[kPathChars] = {};
    std::copy(value->begin(), value->end(), path);
    return u16string(WView(ResolveClientPath(path, kPathChars, context)));
}

// The model INI the listed files come from: an absolute name of the driver record is brought up to
// date from the driver directory first (inside the data folders only); else the driver
// directory's file.
u16string ModelIniForInstall(SettingsContext* context) {
    const u16string name(WView(DriverRecordText(context, EngineDriverSlot::kModelIni)));
    if (name.empty()) {
        return {};
    }
    if (HasDrive(name)) {
        if (CheckDataPath(ContextPrinterHandle(context), name, PathUse::kWrite, {u"ini"}, false,
                          "EnsureUserFolders")) {
            InstallToPathEx(name.c_str(), nullptr, kCopyWhenOutOfDate, context, 0);
        }
        return name;
    }
    return u16string(WView(ContextDriverFilePath(context, name.c_str())));
}

} // namespace

void SetPageSubDialogOpener(PageSubDialogOpener opener) {
    g_subDialogOpener.store(opener);
}

int EnsureUserFolders(SettingsContext* context, PresetInstallFlags flags) {
    if (!context) {
        return 1;
    }
    ImportDefaultSettingsFiles(context);
    const u16string language(WView(ContextLanguageCode(context)));
    const u16string modelIni = ModelIniForInstall(context);
    if (!modelIni.empty()) {
        InstallListedFiles(modelIni.c_str(), language.c_str(), context);
    }
    const u16string listPath = ModelDefaultVst(context, language);
    if (!listPath.empty()) {
        InstallDefaultPresetList(listPath.c_str(), language.c_str(), flags | PresetInstallFlags::kCopyFiles,
                                 context);
        InstallDefaultQualitySets(listPath.c_str(), language.c_str(), flags | PresetInstallFlags::kCopyFiles,
                                  context);
    }
    return 1;
}

int InstallListedFiles(LPCWSTR iniPath, LPCWSTR section, SettingsContext* context) {
    if (!iniPath || !section || !context) {
        return 1;
    }
    const UINT count =
        std::min(GetPrivateProfileIntW(section, u"NumInstallfiles", 0, iniPath), kMaxDefaultListFiles);
    const HANDLE printer = ContextPrinterHandle(context);
    for (UINT i = 1; i <= count; ++i) {
        std::optional<u16string> value = ReadPathValue(iniPath, section, u"Installfiles" + Decimal(i));
        if (!value) {
            continue;
        }
        WCHAR destination[kPathChars] = {};
        std::copy(value->begin(), value->end(), destination);
        if (!ExpandSettingsPath(destination, kPathChars, context)) {
            continue;
        }
        // The destination is a file of the data folders named as a file of the driver directory.
        const u16string name(FileNameOf(WView(destination)));
        const u16string source(WView(ContextDriverFilePath(context, name.c_str())));
        if (!CheckDataPath(printer, WView(destination), PathUse::kWrite, {}, false, "InstallListedFiles")) {
            continue;
        }
        if (name.empty() || source.empty() || !FileExists(source.c_str())) {
            ReportRefusedPath(WView(destination), "InstallListedFiles", PathRefusalReason::kOutside);
            continue;
        }
        CopySettingsFile(destination, nullptr, kCopyWhenOutOfDate, context, 1);
    }
    return 1;
}

int InstallDefaultQualitySets(LPCWSTR listPath, LPCWSTR section, PresetInstallFlags flags,
                              SettingsContext* context) {
    if (!listPath || !section || !context) {
        return 0;
    }
    if (HasAnyFlag(flags, PresetInstallFlags::kAddToList) && !ClearQualityList(context)) {
        return 0;
    }
    if (!IsUsableListFile(context, listPath, "InstallDefaultQualitySets")) {
        return 0;
    }
    const UINT listed =
        GetPrivateProfileIntW(section, u"NumDefqualityfiles", static_cast<INT>(kMissingCount), listPath);
    if (listed == kMissingCount || listed == 0) {
        return 1;
    }
    if (!HasDrive(WView(ContextIniPath(context)))) {
        return 0;
    }
    int answer = 1;
    bool listWritten = true;
    const UINT last = std::min(listed, kMaxDefaultListFiles);
    for (UINT i = 1; i <= last; ++i) {
        const std::optional<u16string> entry = ListedDefaultFile(
            context, listPath, section, u"Defqualityfiles" + Decimal(i), u"vsq", "InstallDefaultQualitySets");
        if (!entry) {
            continue;
        }
        WCHAR target[kPathChars] = {};
        if (!ContextVsrPath(target, entry->c_str(), kPathChars, context) ||
            !CheckDataPath(ContextPrinterHandle(context), WView(target), PathUse::kWrite, {u"vsr"}, false,
                           "InstallDefaultQualitySets")) {
            continue;
        }
        if (HasAnyFlag(flags, PresetInstallFlags::kAddToList)) {
            WCHAR name[kPathChars] = {};
            GetPrivateProfileStringW(section, u"qualityname", u"", name, kPathChars, entry->c_str());
            listWritten =
                AddQualityEntry(nullptr, target, name[0] ? name : nullptr, 0, context) && listWritten;
            if (HasAnyFlag(flags, PresetInstallFlags::kMerge)) {
                MergeUserSettingsFile(target, entry->c_str(), kQualityMergeMode, context);
            }
        }
        if (HasAnyFlag(flags, PresetInstallFlags::kCopyFiles)) {
            // The package's file itself needs no copy; a listed file elsewhere is brought up to date
            // from the driver directory only inside the data folders.
            const u16string packageName(FileNameOf(*entry));
            if (IsInDriverDir(context, *entry)) {
                answer = FileExists(entry->c_str());
            } else if (CheckDataPath(ContextPrinterHandle(context), *entry, PathUse::kWrite, {u"vsq"}, false,
                                     "InstallDefaultQualitySets")) {
                answer = InstallToPathEx(entry->c_str(), packageName.c_str(), kCopyWhenOutOfDate, context, 0);
                if (!answer && HasAnyFlag(flags, PresetInstallFlags::kBatch)) {
                    answer =
                        InstallToPathEx(entry->c_str(), packageName.c_str(), kCopyWhenOutOfDate, context, 0);
                }
            } else {
                answer = 0;
            }
            if (!FileExists(target)) {
                // A missing target counts as success.
                answer = 1;
                if (HasAnyFlag(flags, PresetInstallFlags::kBatch)) {
                    InstallToPathEx(target, packageName.c_str(), kCopyWhenMissing, context, 0);
                }
                if (!HasSettingsFileVersion(target, context)) {
                    MergeUserSettingsFile(target, entry->c_str(), kQualityMergeMode, context);
                }
            } else if (!HasAnyFlag(flags, PresetInstallFlags::kKeepCopy)) {
                MergeUserSettingsFile(target, entry->c_str(), kQualityMergeMode, context);
            }
        }
        if (HasAnyFlag(flags, PresetInstallFlags::kDeleteCopy)) {
            DeleteFileForce(target);
        }
    }
    if (!listWritten) {
        return 0;
    }
    if (HasAnyFlag(flags, PresetInstallFlags::kBatch) && answer == 1 &&
        !IniWriteString(section, u"DrvInstQualityDone", u"1", listPath)) {
        return 0;
    }
    return answer;
}

int PresetRefreshDefaultsUi(SettingsContext* context, std::uint8_t ask) {
    if (!context) {
        return 0;
    }
    return PresetRefreshDefaultsConfirmed(context, ask ? ConfirmPresetRemoval : nullptr, nullptr);
}

int RefreshPresetsAfterPackInstall(SettingsContext* context, int mode) {
    if (!context) {
        return 1;
    }
    const PrinterIni ini = PrinterIniOf(context);
    const UINT pack = GetPrivateProfileIntW(ini.section.c_str(), u"PackInstallDone", 0, ini.path.c_str());
    if (mode == kRefreshDeviceSheetsOpening && pack == 1) {
        return 1;
    }
    if (mode == kRefreshDocumentSheets && (GetWorkField710(context) == 1 || pack == 1)) {
        mode = kRefreshDeviceSheetsApply;
    }
    if (GetPrivateProfileIntW(ini.section.c_str(), u"PresetRefresh", 0, ini.path.c_str()) != 0) {
        return 1;
    }
    switch (mode) {
    case kRefreshDocumentSheets: {
        if (IsContextOnTerminalServer(context)) {
            return 1;
        }
        ShowMessageNum(context, nullptr, kMessagePresetRefresh, kIconInformation, 0);
        SetSubDialogResult(context, 0);
        if (const PageSubDialogOpener opener = g_subDialogOpener.load()) {
            opener(context, kSubDialogModeRefresh, kPageDefaultPresets, nullptr);
        }
        if (GetSubDialogResult(context) != 1) {
            return 1;
        }
        SavePersistentSettings(ContextPrinterHandle(context), context, PersistArea::kDevice,
                               PersistFlags::kNone);
        PresetRefreshDefaultsUi(context, 0);
        return MarkRefreshDone(context) ? 1 : 0;
    }
    case kRefreshDeviceSheetsApply:
        PresetRefreshDefaultsUi(context, 0);
        return MarkRefreshDone(context) ? 1 : 0;
    case kRefreshDeviceSheetsOpening:
        if (IsContextOnTerminalServer(context)) {
            return 1;
        }
        ShowMessageNum(context, nullptr, kMessagePresetRefresh, kIconInformation, 0);
        PresetRefreshDefaultsUi(context, 0);
        return MarkRefreshDone(context) ? 1 : 0;
    default:
        return 1;
    }
}

} // namespace gryn::ui
