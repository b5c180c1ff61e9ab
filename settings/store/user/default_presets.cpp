// The default presets of the driver package installed into the user's preset list and copies: the
// list file and its entries, the installation, and the small INI helpers of the installers.
#include "settings/store/user/default_presets.h"
#include "settings/store/user/user_settings_internal.h"

#include "platform/folder_security.h"
#include "settings/core/paths.h"
#include "settings/core/text_util.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/store/settings_files/settings_file.h"
#include "settings/store/user/user_settings.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kPackageFolders = kListFoldersSettings | kListFoldersShared | kListFoldersDriver;
// Merges into a user's copy use the preset fields.
constexpr SettingsFileFlags kCopyMergeMode = SettingsFileFlags::kPreset;
// InstallToPath modes: copy when out of date, copy when missing.
constexpr int kCopyWhenOutOfDate = 2;
constexpr int kCopyWhenMissing = 1;
// The base name characters by which a preset and a default preset are matched.
constexpr std::size_t kPresetMatchChars = 8;

// True when a part of the text between '\' or '/' is "..".
bool HasUpLevelPart(std::u16string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(u"\\/", start);
        if (end == std::u16string_view::npos) {
            end = text.size();
        }
        if (text.substr(start, end - start) == u"..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Turns every run of backslashes after "X:\" into one.
void CollapseBackslashes(LPWSTR path) {
    std::u16string text(WView(path));
    for (std::size_t i = 3; i < text.size();) {
        if (text[i] == u'\\' && text[i - 1] == u'\\') {
            text.erase(i, 1);
        } else {
            ++i;
        }
    }
    PutText(path, kPathChars, text);
}

// The file name before its last '.', at most its first eight characters.
std::u16string_view MatchName(LPCWSTR path) {
    std::u16string_view name = WView(FileNameOf(path));
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string_view::npos) {
        name = name.substr(0, dot);
    }
    return name.substr(0, std::min(name.size(), kPresetMatchChars));
}

// One installation: its arguments and the running count of the preset list.
struct InstallRun {
    SettingsContext* context;
    LPCWSTR section;
    PresetInstallFlags flags;
    int count;
    const PresetEntry* entries;
    int listed;
    int answer;
};

// Takes one more place of the preset list; false when the list is full.
bool TakeListPlace(InstallRun& run) {
    if (run.listed + 1 > kMaxPresetEntries) {
        return false;
    }
    ++run.listed;
    return true;
}

bool PassesUserSettingsTests(LPCWSTR file, SettingsContext* context) {
    return IsUserSettingsEnabled(file, context) && EvalConditionOptions(file, context) &&
           IsUserSettingsKindOk(file, context);
}

// The header of the user's copy as the current driver writes it: read, printer section, the exact
// version.
bool CopyHasCurrentHeader(LPCWSTR copy, SettingsContext* context) {
    const std::u16string section(WView(PrinterNameOf(context)));
    return SettingsFileCheckHeader(copy, section.c_str(), kSettingsFileRead, context, nullptr, nullptr,
                                   nullptr, 0) != 0;
}

// The preset-list step of one listed file (the k-th); false when the list is full, which ends the
// installation.
bool AddListedFile(InstallRun& run, int k, LPCWSTR file, LPCWSTR copy) {
    SettingsContext* context = run.context;
    WCHAR name[kPresetSetNameChars] = {};
    WCHAR comment[kPresetSetNameChars] = {};
    ReadPresetSetNames(file, run.section, name, comment);
    if (HasAnyFlag(run.flags, PresetInstallFlags::kChecked)) {
        // A batch install adds every file for this printer; otherwise only new ones, never the
        // first of the list, and a user's copy of another version is merged again.
        int index = 0;
        const bool batch = HasAnyFlag(run.flags, PresetInstallFlags::kBatch);
        const bool add = PassesUserSettingsTests(file, context) &&
                         (batch || (HasAnyFlag(run.flags, PresetInstallFlags::kNewOnly) && k != 1 &&
                                    !FindPresetByFileName(file, run.count, run.entries, &index)));
        if (add) {
            if (!TakeListPlace(run)) {
                return false;
            }
            NameUserSettings(copy, name, comment, 0, context);
            if (!batch && !CopyHasCurrentHeader(copy, context)) {
                MergeUserSettingsFile(copy, file, kCopyMergeMode, context);
            }
        }
    } else if (IsUserSettingsEnabled(file, context)) {
        if (!TakeListPlace(run)) {
            return false;
        }
        NameUserSettings(copy, name, comment, 0, context);
    }
    if (HasAnyFlag(run.flags, PresetInstallFlags::kMerge)) {
        MergeUserSettingsFile(copy, file, kCopyMergeMode, context);
    }
    return true;
}

// The copy step of one listed file: the file from the driver directory into its place, and the
// user's copy set up.
void CopyListedFile(InstallRun& run, LPCWSTR file, LPCWSTR copy) {
    SettingsContext* context = run.context;
    const std::u16string packageName(WView(FileNameOf(file)));
    run.answer = InstallToPath(file, packageName.c_str(), kCopyWhenOutOfDate, context);
    if (!run.answer && HasAnyFlag(run.flags, PresetInstallFlags::kBatch)) {
        run.answer = InstallToPath(file, packageName.c_str(), kCopyWhenOutOfDate, context);
    }
    if (FileExists(copy)) {
        if (!HasAnyFlag(run.flags, PresetInstallFlags::kKeepCopy)) {
            MergeUserSettingsFile(copy, file, kCopyMergeMode, context);
        }
        return;
    }
    run.answer = 1;
    if (HasAnyFlag(run.flags, PresetInstallFlags::kBatch)) {
        InstallToPath(copy, packageName.c_str(), kCopyWhenMissing, context);
    }
    if (!HasSettingsFileVersion(copy, context)) {
        MergeUserSettingsFile(copy, file, kCopyMergeMode, context);
    }
}

} // namespace

int ReadDefaultPresetFile(SettingsContext* context, LPCWSTR listPath, LPCWSTR section, int k,
                          LPWSTR destination) {
    if (!destination) {
        return kDefaultFileEmpty;
    }
    destination[0] = 0;
    if (!context || !listPath || !section) {
        return kDefaultFileEmpty;
    }
    const std::u16string key = u"Deficonfiles" + [k] {
        std::u16string digits;
        for (char c : std::to_string(k)) {
            digits.push_back(static_cast<char16_t>(c));
        }
        return digits;
    }();
    // Read with room to spare: a value too long for a path is refused, never cut into another name.
    WCHAR value[2 * kPathChars] = {};
    const DWORD length = IniReadString(section, key.c_str(), u"", value, 2 * kPathChars, listPath);
    if (value[0] == 0) {
        return kDefaultFileEmpty;
    }
    if (length >= kPathChars || HasUpLevelPart(WView(value))) {
        return kDefaultFileRefused;
    }
    WCHAR path[kPathChars] = {};
    PutText(path, kPathChars, WView(value));
    if (!ExpandDataPathCheck(path, kPathChars, context)) {
        return kDefaultFileUnexpandable;
    }
    CollapseBackslashes(path);
    if (!IsFileInListFolders(context, path, kPackageFolders)) {
        return kDefaultFileRefused;
    }
    PutText(destination, kPathChars, WView(path));
    return kDefaultFileUsable;
}

int GetDefaultPresetListPath(LPWSTR destination, SettingsContext* context) {
    if (!destination) {
        return 0;
    }
    destination[0] = 0;
    if (!context || !context->work) {
        return 0;
    }
    const std::u16string iniPath(WView(IniPathOf(context)));
    const std::u16string section(WView(IniSectionOf(context)));
    if (iniPath.size() < 2 || iniPath[1] != u':') {
        return 0;
    }
    WCHAR value[2 * kPathChars] = {};
    const DWORD length =
        IniReadString(section.c_str(), u"DefaultVst", u"", value, 2 * kPathChars, iniPath.c_str());
    if (value[0] == 0 || length >= kPathChars || !IsFileInListFolders(context, value, kPackageFolders)) {
        return 0;
    }
    PutText(destination, kPathChars, WView(value));
    return 1;
}

int InstallDefaultPresets(LPCWSTR listPath, LPCWSTR section, PresetInstallFlags flags,
                          SettingsContext* context, int count, const PresetEntry* entries) {
    if (!listPath || !section || !context || !context->work ||
        !IsFileInListFolders(context, listPath, kPackageFolders)) {
        return 0;
    }
    // Every path of the installation is made from one look-up of the shared data folder, and the
    // security of its folders is read once.
    const SharedDataDirOnce sharedDir;
    const gryn::FolderSecurityOnce folders;
    constexpr PresetInstallFlags kBatchChecked = PresetInstallFlags::kBatch | PresetInstallFlags::kChecked;
    const bool keepList =
        HasAnyFlag(flags, PresetInstallFlags::kNewOnly) || (flags & kBatchChecked) == kBatchChecked;
    if (HasAnyFlag(flags, PresetInstallFlags::kAddToList) && !keepList) {
        ResetIniListCount(context);
    }
    InstallRun run{context, section, flags, entries ? std::max(count, 0) : 0, entries, PresetCount(context),
                   1};
    const UINT listed = IniReadInt(section, u"NumDeficonfiles", 0, listPath);
    if (listed == 0) {
        return 1;
    }
    const std::u16string iniPath(WView(IniPathOf(context)));
    if (iniPath.size() < 2 || iniPath[1] != u':') {
        return 0;
    }
    const int last = static_cast<int>(std::min<UINT>(listed, kMaxDefaultPresetFiles));
    for (int k = 1; k <= last; ++k) {
        WCHAR file[kPathChars] = {};
        WCHAR copy[kPathChars] = {};
        if (ReadDefaultPresetFile(context, listPath, section, k, file) != kDefaultFileUsable ||
            !VsrPathOf(copy, file, kPathChars, context) || !AcceptUserSettings(copy, context)) {
            continue;
        }
        if (HasAnyFlag(flags, PresetInstallFlags::kAddToList) && !AddListedFile(run, k, file, copy)) {
            break;
        }
        if (HasAnyFlag(flags, PresetInstallFlags::kCopyFiles)) {
            CopyListedFile(run, file, copy);
        }
        if (HasAnyFlag(flags, PresetInstallFlags::kDeleteCopy)) {
            DeleteFileForce(copy);
        }
    }
    if (HasAnyFlag(flags, PresetInstallFlags::kBatch) && run.answer == 1) {
        IniWriteInt(listPath, section, 1, u"DrvInstPresetDone");
    }
    return run.answer;
}

int FindPresetByFileName(LPCWSTR path, int count, const PresetEntry* entries, int* index) {
    if (!path || !entries || !index) {
        return 0;
    }
    const std::u16string_view wanted = MatchName(path);
    for (int i = 0; i < count; ++i) {
        if (EqualsNoCase(MatchName(entries[i].path), wanted)) {
            *index = i;
            return 1;
        }
    }
    return 0;
}

int ReadPresetSetNames(LPCWSTR file, LPCWSTR section, LPWSTR name, LPWSTR comment) {
    if (!file || !section || !name || !comment) {
        return 0;
    }
    const CheckedSettingsFile checked(file);
    const auto chars = static_cast<std::uint16_t>(kPresetSetNameChars);
    checked.Read(section, u"setcomment", comment, chars);
    return checked.Read(section, u"setname", name, chars) == kCheckedKeyRead ? 1 : 0;
}

int IniReadStringChecked(LPCWSTR file, LPCWSTR section, LPCWSTR key, LPWSTR destination) {
    if (!destination) {
        return 0;
    }
    destination[0] = 0;
    if (!file || !section || !key) {
        return 0;
    }
    WCHAR value[2 * kPathChars] = {};
    const DWORD length = IniReadString(section, key, u"", value, 2 * kPathChars, file);
    if (value[0] == 0 || length >= kPathChars) {
        return 0;
    }
    PutText(destination, kPathChars, WView(value));
    return 1;
}

int IniWriteInt(LPCWSTR file, LPCWSTR section, std::int32_t value, LPCWSTR key) {
    if (!file || !section || !key) {
        return 0;
    }
    std::u16string text;
    for (char c : std::to_string(value)) {
        text.push_back(static_cast<char16_t>(c));
    }
    return IniWriteString(section, key, text.c_str(), file) ? 1 : 0;
}

int BatchInstallVstPath(SettingsContext* context) {
    if (!context || !context->work) {
        return 0;
    }
    const std::u16string printerName(WView(PrinterNameOf(context)));
    const LPCWSTR iniName = DriverRecordText(context->driverRecord, kDrvSettingsIniName);
    WCHAR file[kPathChars] = {};
    JoinSharedDir(context, file, kPathChars, iniName);
    if (printerName.empty() || iniName[0] == 0 || file[0] == 0) {
        return 0;
    }
    WCHAR value[kPathChars] = {};
    IniReadString(printerName.c_str(), u"BatchInstVst", u"", value, kPathChars, file);
    return value[0] != 0 ? 1 : 0;
}
