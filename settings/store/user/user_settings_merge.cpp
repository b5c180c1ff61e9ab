// A user's settings file merged into a user's copy, named as a preset, and the per-user names of
// the copies.
#include "settings/store/user/user_settings.h"
#include "settings/store/user/user_settings_internal.h"

#include "platform/folder_security.h"
#include "platform/winfile.h"
#include "settings/core/environment.h"
#include "settings/core/locale.h"
#include "settings/core/paths.h"
#include "settings/core/text_util.h"
#include "settings/core/undo_stack.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/store/settings_files/settings_file.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// The first size of the buffer a whole section is copied through (rule sections are short); it
// doubles up to what a settings file can hold.
constexpr DWORD kSectionBufferChars = 2048;
constexpr DWORD kSectionBufferLimit = kSettingsFileMaxBytes + 2;
constexpr std::uint16_t kReadonlyChars = 261;
constexpr char16_t kConditionSection[] = u"condition";
constexpr char16_t kDisableSection[] = u"disable";

// The entries of the source's section as the profile functions list them (key=value, each ended
// by a zero, the list by a second one); false when the section does not fit the largest buffer.
bool ReadWholeSection(LPCWSTR source, LPCWSTR section, std::vector<WCHAR>& entries) {
    // The first read goes to the stack, and the entries take only the list it holds (its last
    // zero, then the second).
    WCHAR first[kSectionBufferChars];
    const DWORD got = GetPrivateProfileSectionW(section, first, kSectionBufferChars, source);
    if (got + 2 < kSectionBufferChars) {
        entries.assign(first, first + got + 1);
        entries.push_back(0);
        return true;
    }
    for (DWORD size = 2 * kSectionBufferChars;; size = std::min(2 * size, kSectionBufferLimit)) {
        entries.assign(size, 0);
        const DWORD n = GetPrivateProfileSectionW(section, entries.data(), size, source);
        if (n + 2 < size) {
            return true;
        }
        if (size == kSectionBufferLimit) {
            return false;
        }
    }
}

// The target's "condition" and "disable" sections are replaced by the source's, or removed where
// the source has none. Both are read before the target is touched; the target's four edits reach
// it as one unit (one read of the file, one rewrite).
bool CopyRuleSections(const SettingsContext* context, LPCWSTR source, LPCWSTR target) {
    std::vector<WCHAR> condition;
    std::vector<WCHAR> disable;
    if (!ReadWholeSection(source, kConditionSection, condition) ||
        !ReadWholeSection(source, kDisableSection, disable)) {
        return false;
    }
    bool written = true;
    StoredSettingsUnit unit(context);
    for (const auto& [section, entries] :
         {std::pair{kConditionSection, &condition}, std::pair{kDisableSection, &disable}}) {
        WritePrivateProfileSectionW(section, nullptr, target);
        if ((*entries)[0] != 0) {
            written = WritePrivateProfileSectionW(section, entries->data(), target) && written;
        }
    }
    return unit.End(true) && written;
}

bool IsUsable(const SettingsContext* context) {
    return context && context->work && context->image && context->dictionary;
}

} // namespace

int MergeUserSettingsFile(LPCWSTR target, LPCWSTR source, SettingsFileFlags mode, SettingsContext* context) {
    if (!target || !source || !IsUsable(context)) {
        return 0;
    }
    // Every path of the merge is made from one look-up of the shared data folder, and the security
    // of its folders is read once.
    const SharedDataDirOnce sharedDir;
    const gryn::FolderSecurityOnce folders;
    // The copy is written only in the folders of the users' files; the source is read only from
    // the folders of the lists and of the driver package, and only as a settings file. A missing
    // source merges nothing.
    constexpr int kSourceFolders = kListFoldersSettings | kListFoldersShared | kListFoldersDriver;
    if (!IsFileInListFolders(context, target, kListFoldersSettings | kListFoldersShared) ||
        !IsFileInListFolders(context, source, kSourceFolders)) {
        return 0;
    }
    const CheckedSettingsFile checked(source);
    if (!checked.ok() || checked.missing()) {
        return 0;
    }
    const std::uint32_t flags = SettingsFileBits(mode) | kMergeLanguageSection;
    PushUndo(context);
    // A source whose settings cannot be read is not merged: the copy would otherwise receive the
    // context's own settings in their place. The restore reads the text loaded for the checks.
    SettingsFileRestoreWithText(context->printer, source, flags, context, &checked.text());
    int answer = GetPresetLoadFlag(context) == kSettingsFileReadOk ? 1 : 0;
    if (answer) {
        answer = CopyRuleSections(context, source, target) ? 1 : 0;
    }
    if (answer) {
        answer = SettingsFileSave(context->printer, target, AsSettingsFileFlags(flags), context);
        // The read-only mark of the source's language section goes with the settings.
        WCHAR readonly[kReadonlyChars] = {};
        const std::u16string language(WView(LanguageCodeOf(context)));
        if (checked.Read(language.c_str(), u"Readonly", readonly, kReadonlyChars) == kCheckedKeyRead) {
            const std::u16string printerName(WView(PrinterNameOf(context)));
            IniWriteString(printerName.c_str(), u"Readonly", readonly, target);
        }
    }
    PopUndo(context, 1);
    return answer;
}

int NameUserSettings(LPCWSTR file, LPCWSTR name, LPCWSTR comment, std::uint32_t flags,
                     SettingsContext* context) {
    if ((flags & kNameUserSettingsChecked) &&
        !(IsUserSettingsEnabled(file, context) && EvalConditionOptions(file, context) &&
          IsUserSettingsKindOk(file, context))) {
        return 1;
    }
    AppendIniListEntry(context, file, name && name[0] ? name : u"NoName", comment ? comment : u"");
    return 1;
}

int UserSettingsPathEx(LPWSTR destination, LPCWSTR file, std::size_t size, std::uint32_t flags,
                       SettingsContext* context) {
    if (!destination || size == 0) {
        return 0;
    }
    destination[0] = 0;
    if (!file || !context) {
        return 0;
    }
    WCHAR folder[kPathChars] = {};
    SharedDataDir(context, folder, kPathChars);
    if (folder[0] == 0) {
        return 0;
    }
    std::u16string name(WView(FileNameOf(file)));
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos && (flags & (kUserSettingsPathVsd | kUserSettingsPathVsq))) {
        name = name.substr(0, dot + 1) + ((flags & kUserSettingsPathVsd) ? u"vsd" : u"vsq");
    }
    const std::u16string path = std::u16string(WView(folder)) + u"\\" + name;
    // The name of another file becomes a file of the shared folder, never a path elsewhere.
    if (!IsFileInFolder(path.c_str(), folder) || !PutText(destination, size, path)) {
        destination[0] = 0;
        return 0;
    }
    return 1;
}

int UserSettingsPath(LPWSTR destination, LPCWSTR file, std::size_t size, SettingsContext* context) {
    return UserSettingsPathEx(destination, file, size, kUserSettingsPathVsq, context);
}

int ToVsdName(LPWSTR destination, LPCWSTR source, std::size_t size) {
    return ReplaceExtension(destination, size, source, u"vsd");
}
