// The refresh of the user's preset list against the default presets of the driver package, and
// the check whether a preset file may stay in the list.
#include "settings/store/user/default_presets.h"
#include "settings/store/user/user_settings_internal.h"

#include "platform/folder_security.h"
#include "settings/core/environment.h"
#include "settings/core/locale.h"
#include "settings/core/pages.h"
#include "settings/core/paths.h"
#include "settings/core/setting_predicates.h"
#include "settings/core/static_tables.h"
#include "settings/core/text_util.h"
#include "settings/model/rule_eval.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/store/settings_files/settings_file.h"
#include "settings/store/user/user_settings.h"
#include "names/field_dictionary.h"

#include <string>
#include <vector>

namespace {

// The default preset list's count when the key is missing.
constexpr UINT kNoDefaultList = 0xFFFF;

// A text of the printer section of the settings INI into the destination of capacity characters;
// false when it does not fit (never cut).
bool ReadListText(SettingsContext* context, LPCWSTR key, LPWSTR destination, std::size_t capacity) {
    const std::u16string iniPath(WView(IniPathOf(context)));
    const std::u16string section(WView(IniSectionOf(context)));
    std::vector<WCHAR> value(2 * capacity, 0);
    const DWORD length = IniReadString(section.c_str(), key, u"", value.data(),
                                       static_cast<DWORD>(value.size()), iniPath.c_str());
    return length < capacity && PutText(destination, capacity, WView(value.data()));
}

// The entries of the preset list; false when one does not fit its buffers.
bool ReadPresetEntries(SettingsContext* context, int count, PresetEntry* entries) {
    for (int i = 0; i < count; ++i) {
        PresetEntry& entry = entries[i];
        WCHAR key[kListKeyChars] = {};
        if (!ReadListText(context, PresetKey(key, i, kPresetPath), entry.path, kPathChars) ||
            !ReadListText(context, PresetKey(key, i, kPresetName), entry.name, kPresetTextChars) ||
            !ReadListText(context, PresetKey(key, i, kPresetComment), entry.comment, kPresetTextChars)) {
            return false;
        }
        ToVsdName(entry.vsdName, entry.path, kPathChars);
    }
    return true;
}

// The listed default preset files; false when the list has no count, too many files, or a file
// that is empty or cannot be expanded. Files outside the package's folders are left out.
bool ReadDefaultFiles(SettingsContext* context, LPCWSTR listPath, LPCWSTR section,
                      std::vector<std::u16string>& files) {
    const UINT listed = IniReadInt(section, u"NumDeficonfiles", static_cast<INT>(kNoDefaultList), listPath);
    if (listed == kNoDefaultList || listed > static_cast<UINT>(kMaxDefaultPresetFiles)) {
        return false;
    }
    for (int k = 1; k <= static_cast<int>(listed); ++k) {
        WCHAR file[kPathChars] = {};
        const int read = ReadDefaultPresetFile(context, listPath, section, k, file);
        if (read == kDefaultFileEmpty || read == kDefaultFileUnexpandable) {
            return false;
        }
        if (read == kDefaultFileUsable) {
            files.emplace_back(WView(file));
        }
    }
    return true;
}

// Marks the entries that no longer apply. An entry whose file lies outside the lists' folders is
// kept and never read.
void MarkEntriesToDrop(SettingsContext* context, int count, PresetEntry* entries,
                       const std::vector<std::u16string>& defaults) {
    for (int i = 0; i < count; ++i) {
        PresetEntry& entry = entries[i];
        if (!IsListFileInFolder(context, entry.path)) {
            continue;
        }
        // A user's copy of a listed default keeps to the default's rules.
        if (WView(ExtensionOf(entry.path, nullptr)) == u"vsr") {
            const std::u16string_view copyName = WView(FileNameOf(entry.vsdName));
            for (const std::u16string& file : defaults) {
                if (EqualsNoCase(WView(FileNameOf(file.c_str())), copyName)) {
                    entry.drop =
                        EvalConditionOptions(entry.path, context) && IsUserSettingsKindOk(entry.path, context)
                            ? 0
                            : 1;
                    break;
                }
            }
            continue;
        }
        entry.drop = CheckPresetFile(entry.path, context) ? 0 : 1;
    }
}

// The rule node of the preset control: the control that the field option link of vdmPresetNo names.
const UiEntry* PresetControlNode(SettingsContext* context) {
    const FieldOptionLink* link = FindFieldOptionLink(FieldId::vdmPresetNo);
    PageRecord* page = link ? FindPageById(context, link->entry) : nullptr;
    const ControlRecord* control = page ? FindControlById(context, page, link->option) : nullptr;
    return control ? FindNode(control->entryId, context) : nullptr;
}

// The refresh once the entries are read.
int RefreshWithEntries(SettingsContext* context, int count, PresetEntry* entries,
                       PresetRefreshConfirm confirm, void* data) {
    WCHAR listPath[kPathChars] = {};
    if (!GetDefaultPresetListPath(listPath, context)) {
        return 0;
    }
    const std::u16string section(WView(LanguageCodeOf(context)));
    std::vector<std::u16string> defaults;
    if (!ReadDefaultFiles(context, listPath, section.c_str(), defaults)) {
        return 0;
    }
    MarkEntriesToDrop(context, count, entries, defaults);
    if (confirm) {
        std::u16string names;
        for (int i = 0; i < count; ++i) {
            if (entries[i].drop) {
                names += u"  ";
                names += WView(entries[i].name);
            }
        }
        if (!names.empty() && !confirm(context, names.c_str(), data)) {
            return 0;
        }
    }
    // The list again, without the entries that go, in the old order.
    ResetIniListCount(context);
    for (int i = 0; i < count; ++i) {
        if (!entries[i].drop) {
            AppendIniListEntry(context, entries[i].path, entries[i].name, entries[i].comment);
        }
    }
    return InstallDefaultPresets(listPath, section.c_str(), kRefreshInstallFlags, context, count, entries)
               ? 1
               : 0;
}

} // namespace

int PresetRefreshDefaults(SettingsContext* context) {
    return PresetRefreshDefaultsConfirmed(context, nullptr, nullptr);
}

int PresetRefreshDefaultsConfirmed(SettingsContext* context, PresetRefreshConfirm confirm, void* data) {
    if (!context || !context->work) {
        return 0;
    }
    // Every path of the refresh is made from one look-up of the shared data folder, and the
    // security of its folders is read once.
    const SharedDataDirOnce sharedDir;
    const gryn::FolderSecurityOnce folders;
    const int count = PresetCount(context);
    if (count > kMaxPresetEntries) {
        return 0;
    }
    auto* entries = static_cast<PresetEntry*>(AllocZeroed(
        static_cast<std::uint32_t>(sizeof(PresetEntry) * static_cast<std::size_t>(count > 0 ? count : 1))));
    if (!entries) {
        return 0;
    }
    const int answer = ReadPresetEntries(context, count, entries)
                           ? RefreshWithEntries(context, count, entries, confirm, data)
                           : 0;
    FreeGlobal(entries);
    return answer;
}

int CheckPresetFile(LPCWSTR path, SettingsContext* context) {
    if (!path || !context || !context->work || !context->image || !context->dictionary) {
        return 0;
    }
    // A file elsewhere is never read; the list keeps it as it is.
    if (!IsListFileInFolder(context, path)) {
        return 1;
    }
    KeptSettings* kept = KeepSettings(context);
    if (!kept) {
        return 0;
    }
    SettingsFileRestore(context->printer, path, kSettingsFileNoPlainRules | kSettingsFilePreset, context);
    int answer = 1;
    // A file that was read (or could not be read) must set off no alert of the preset control.
    if ((GetPresetLoadFlag(context) & 1) == 0) {
        const UiEntry* node = PresetControlNode(context);
        if (node && FirstMatchingRule(node, context) > 0) {
            answer = 0;
        }
    }
    PutBackSettings(context, kept);
    return answer;
}
