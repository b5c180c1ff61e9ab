// File names of the preset and quality-set lists: read from the settings INI and used only when
// they name a file inside the folder the lists belong to.
#include "settings/store/named_lists/named_lists.h"

#include "settings/core/paths.h"
#include "settings/core/text_util.h"

#include <array>
#include <string>
#include <string_view>

namespace {

using std::u16string_view;

bool IsDeviceName(u16string_view part) {
    // The base name before the first '.' decides, whatever the extension.
    const u16string_view base = part.substr(0, part.find(u'.'));
    static constexpr std::array<u16string_view, 4> kPlain = {u"CON", u"PRN", u"AUX", u"NUL"};
    for (u16string_view name : kPlain) {
        if (EqualsNoCase(base, name)) {
            return true;
        }
    }
    if (base.size() == 4 && base[3] >= u'0' && base[3] <= u'9' &&
        (StartsWithNoCase(base, u"COM") || StartsWithNoCase(base, u"LPT"))) {
        return true;
    }
    return false;
}

// One part of a path between backslashes that names itself: not empty, not "." or "..", no
// trailing '.' or blank (Windows would strip them), no device name.
bool IsPlainPart(u16string_view part) {
    if (part.empty() || part.back() == u'.' || part.back() == u' ') {
        return false;
    }
    return !IsDeviceName(part);
}

// The characters below 0x80 that change what a path part means: the control characters, ':', '/',
// the wildcards '*' and '?', '"', '<', '>' and '|'. A table, as every character of a path is
// checked.
constexpr std::array<bool, 0x80> kPathChangingChars = [] {
    std::array<bool, 0x80> table{};
    for (char16_t c = 0; c < 0x20; ++c) {
        table[c] = true;
    }
    for (const char16_t c : u16string_view(u":/*?\"<>|")) {
        table[c] = true;
    }
    return table;
}();

bool IsPathChangingChar(char16_t c) {
    return c < kPathChangingChars.size() && kPathChangingChars[c];
}

// A drive path "X:\a\b" whose every part names itself, without characters that change what a
// path means (a second ':', '/', wildcards, control characters).
bool IsPlainDrivePath(u16string_view path) {
    if (path.size() < 4 || path.size() >= kPathChars || path[1] != u':' || path[2] != u'\\') {
        return false;
    }
    const char16_t letter = path[0];
    if (!((letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z'))) {
        return false;
    }
    for (std::size_t i = 2; i < path.size(); ++i) {
        if (IsPathChangingChar(path[i])) {
            return false;
        }
    }
    for (std::size_t start = 3; start <= path.size();) {
        std::size_t end = path.find(u'\\', start);
        if (end == u16string_view::npos) {
            end = path.size();
        }
        if (!IsPlainPart(path.substr(start, end - start))) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// The folder part of a file path (up to its last backslash), without trailing backslashes.
u16string_view FolderOf(u16string_view path) {
    const std::size_t cut = path.rfind(u'\\');
    u16string_view folder = cut == u16string_view::npos ? u16string_view() : path.substr(0, cut);
    while (folder.size() > 3 && folder.back() == u'\\') {
        folder.remove_suffix(1);
    }
    return folder;
}

bool IsInFolder(u16string_view fileFolder, u16string_view folder) {
    return !folder.empty() && IsSafeDataFolder(folder) && EqualsNoCase(fileFolder, folder);
}

} // namespace

int IsFileInFolder(LPCWSTR path, LPCWSTR folder) {
    if (!path || !folder || !IsPlainDrivePath(WView(path))) {
        return 0;
    }
    u16string_view dir = WView(folder);
    while (dir.size() > 3 && dir.back() == u'\\') {
        dir.remove_suffix(1);
    }
    return IsInFolder(FolderOf(WView(path)), dir) ? 1 : 0;
}

int IsFileInListFolders(SettingsContext* context, LPCWSTR path, int folders) {
    if (!context || !context->work || !path || !IsPlainDrivePath(WView(path))) {
        return 0;
    }
    const u16string_view fileFolder = FolderOf(WView(path));
    // The three folders below are made from one look-up of the shared data folder.
    const SharedDataDirOnce sharedDir;
    if (folders & kListFoldersSettings) {
        // The folder of the settings INI holds the users' settings files ...
        const std::u16string iniPath(WView(IniPathOf(context)));
        if (IsInFolder(fileFolder, FolderOf(iniPath))) {
            return 1;
        }
        // ... and the user-settings folder their per-user copies ("vsr").
        WCHAR copy[kPathChars] = {};
        if (VsrPathOf(copy, u"x.vst", kPathChars, context) && IsInFolder(fileFolder, FolderOf(WView(copy)))) {
            return 1;
        }
    }
    if (folders & kListFoldersShared) {
        WCHAR shared[kPathChars] = {};
        SharedDirOrSystem(context, shared, kPathChars);
        if (IsFileInFolder(path, shared)) {
            return 1;
        }
    }
    if (folders & kListFoldersDriver) {
        const std::u16string driverDir(WView(DriverDirOf(context)));
        if (IsFileInFolder(path, driverDir.c_str())) {
            return 1;
        }
    }
    return 0;
}

int IsListFileInFolder(SettingsContext* context, LPCWSTR path) {
    return IsFileInListFolders(context, path, kListFoldersSettings);
}

int ReadListFilePath(SettingsContext* context, LPCWSTR key, LPWSTR path) {
    if (!path) {
        return kListPathEmpty;
    }
    path[0] = 0;
    if (!context || !context->work || !key) {
        return kListPathEmpty;
    }
    const std::u16string iniPath(WView(IniPathOf(context)));
    const std::u16string section(WView(IniSectionOf(context)));
    if (iniPath.empty() || section.empty()) {
        return kListPathEmpty;
    }
    // Read with room to spare: a value too long for a path is refused, never cut into another name.
    WCHAR value[2 * kPathChars] = {};
    const DWORD length =
        IniReadString(section.c_str(), key, u"", value, static_cast<DWORD>(2 * kPathChars), iniPath.c_str());
    if (value[0] == 0) {
        return kListPathEmpty;
    }
    if (length >= kPathChars || !IsListFileInFolder(context, value)) {
        return kListPathRefused;
    }
    PutText(path, kPathChars, WView(value));
    return kListPathUsable;
}
