// The quality-set list of the settings INI: loading and saving a set's settings file, its
// per-user copy and its name.
#include "settings/store/named_lists/named_lists.h"

#include "settings/core/context_policy.h"
#include "settings/core/devmode.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/environment.h"
#include "settings/core/paths.h"
#include "settings/core/text_util.h"
#include "settings/store/named_lists/named_list_keys.h"
#include "settings/store/named_lists/named_lists_internal.h"
#include "settings/store/settings_files/settings_file.h"
#include "names/field_dictionary.h"

#include <string>

namespace {
// The user macros that select a quality set, and how its file is restored.
constexpr std::uint32_t kFirstQualityMacro = 32;
// Both ends count: macros 32 to 39 stand for the eight indexes 0 to 7.
constexpr std::uint32_t kLastQualityMacro = 39;
constexpr std::uint32_t kQualityRestoreFlags = 0x1010;
// The further macro of some builds: the set of index 128.
constexpr std::uint32_t kFurtherQualityMacro = 160;

// Macro 160 passes only where the selection rules take it. Values let through here are never below
// 32, so the caller's subtraction cannot wrap.
bool IsQualityMacro(std::uint32_t macro, const UserMacroSelectionRules& selection) {
    return (macro >= kFirstQualityMacro && macro <= kLastQualityMacro) ||
           (selection.takesMacro160 && macro == kFurtherQualityMacro);
}
} // namespace

int QualityCount(SettingsContext* context) {
    return ReadListCount(context, nullptr, u"QualityCount");
}

// The name is not in the set's own file but in the settings INI, under the set's key with "Name"
// appended. Without a path, a section or the field, the current name stays as it is.
void LoadQualityName(SettingsContext* context, LPCWSTR key) {
    if (!context || !context->work || !key) {
        return;
    }
    const std::u16string iniPath(WView(IniPathOf(context)));
    const std::u16string section(WView(IniSectionOf(context)));
    FieldDescriptor* d = FindField(context, FieldId::wdmUserSetName);
    if (iniPath.empty() || section.empty() || !d) {
        return;
    }
    const std::u16string nameKey = std::u16string(WView(key)) + u"Name";
    WCHAR name[kPathChars + 1] = {};
    IniReadString(section.c_str(), nameKey.c_str(), u"", name, static_cast<DWORD>(kPathChars + 1),
                  iniPath.c_str());
    // Stored without a check on the read, so the field's earlier text is replaced each time this
    // point is reached.
    SetFieldText(context, d, name);
}

// The name is loaded after the restore and whatever its answer, so the INI's name is the one that
// stays. The return value speaks for the file alone.
int LoadQualityByKey(SettingsContext* context, LPCWSTR key) {
    WCHAR path[kPathChars] = {};
    if (ReadListFilePath(context, key, path) != kListPathUsable) {
        return 0;
    }
    const int restored = RestoreListFile(context, path, kListModeQuality);
    LoadQualityName(context, key);
    return restored;
}

// Only negative numbers are turned away here; an n past the list's end is left to the path lookup.
int LoadQualityByIndex(SettingsContext* context, int n) {
    if (n < 0) {
        return 0;
    }
    WCHAR key[kListKeyChars] = {};
    return LoadQualityByKey(context, QualityKey(key, n));
}

// The target path comes from the set's INI entry, so that entry must exist before a save. Only the
// file is written here, not the name.
int SaveQualityByKey(SettingsContext* context, LPCWSTR key) {
    WCHAR path[kPathChars] = {};
    if (ReadListFilePath(context, key, path) != kListPathUsable) {
        return 0;
    }
    return SaveListFile(context, path, kListModeQuality);
}

int SaveQualityByIndex(SettingsContext* context, int n) {
    if (n < 0) {
        return 0;
    }
    WCHAR key[kListKeyChars] = {};
    return SaveQualityByKey(context, QualityKey(key, n));
}

// Works like LoadQualityByKey but restores from the per-user copy; the listed path serves only to
// derive that copy's name.
int LoadQualityFileByKey(SettingsContext* context, LPCWSTR key) {
    WCHAR path[kPathChars] = {};
    if (ReadListFilePath(context, key, path) != kListPathUsable) {
        return 0;
    }
    // The per-user copy: the set's file name with "vsq" in the user-settings folder.
    WCHAR userCopy[kPathChars] = {};
    WCHAR quality[kPathChars] = {};
    int restored = 0;
    // The order matters: ToVsqName works on the path that VsrPathOf has just filled in. If either
    // fails, nothing is restored and the answer stays 0, yet the name is still loaded.
    if (VsrPathOf(userCopy, path, kPathChars, context) && ToVsqName(quality, kPathChars, userCopy)) {
        restored = RestoreListFile(context, quality, kListModeQualityCopy);
    }
    LoadQualityName(context, key);
    return restored;
}

int LoadQualityFile(SettingsContext* context, int n) {
    if (n < 0) {
        return 0;
    }
    WCHAR key[kListKeyChars] = {};
    return LoadQualityFileByKey(context, QualityKey(key, n));
}

void ApplyUserMacroSelection(SettingsContext* context) {
    if (!context || !context->work || GetItemValue(context, FieldId::vdmUseUserMacro) != 1) {
        return;
    }
    // As an unsigned number, a negative field value becomes very large and fails the range check.
    const auto macro = static_cast<std::uint32_t>(GetItemValue(context, FieldId::vdmUserPrintMacro));
    const UserMacroSelectionRules& selection = ContextPolicyOf(context).userMacroSelection;
    if (!IsQualityMacro(macro, selection)) {
        return;
    }
    WCHAR key[kQualityKeyChars] = {};
    // Macro 32 gives index 0, 39 gives 7 and 160 gives 128.
    const int index = static_cast<int>(macro - kFirstQualityMacro);
    if (selection.presetList) {
        PresetKey(key, index, kPresetPath);
    } else {
        QualityKey(key, index);
    }
    // From here on the block must reach FreeGlobal below, so an early return added in between
    // would leak it.
    auto* path = static_cast<LPWSTR>(AllocZeroed(static_cast<std::uint32_t>(kPathChars * sizeof(WCHAR))));
    if (!path) {
        return;
    }
    // A quality set without a file has nothing to restore; one whose file lies outside the list's
    // folder is skipped whole, name and all.
    const int found = ReadListFilePath(context, key, path);
    if (found == kListPathUsable) {
        SettingsFileRestore(context->printer, path, kQualityRestoreFlags, context);
    }
    FreeGlobal(path);
    // The name depends on the path lookup, not on whether the restore succeeded, whose result is
    // not looked at.
    if (selection.loadsName && found != kListPathRefused &&
        HasAnyFlag(context->work->mergeFlags, DevmodeMergeFlags::kKeepDisabledValue)) {
        LoadQualityName(context, key);
    }
}
