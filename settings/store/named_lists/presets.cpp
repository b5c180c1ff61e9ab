// The preset list of the settings INI: its count, appending and resetting entries, and loading a
// preset from its settings file.
#include "settings/store/named_lists/named_lists.h"

#include "platform/folder_security.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "settings/model/change_propagation.h"
#include "settings/store/named_lists/named_lists_internal.h"
#include "names/field_dictionary.h"

#include <climits>
#include <cstdint>

namespace {

// Keeps the watermark of a loaded preset only when it names a stamp of the list: a known stamp of
// a text, bitmap or frame kind is loaded; any other stamp number switches the watermark off.
void CheckPresetStamp(SettingsContext* context) {
    const auto stamp = static_cast<std::int64_t>(GetItemOption(context, FieldId::vdmWmID));
    if (GetItemOption(context, FieldId::vdmFuncSelectWaterMark) != 0 && stamp < StampCount(context)) {
        const std::uint64_t kind = GetItemOption(context, FieldId::vdmWmKind);
        if (kind >= 1 && kind <= 3) {
            LoadStamp(context, static_cast<int>(stamp));
            SetItemOption(context, FieldId::vdmWmID, static_cast<std::uint64_t>(stamp));
        }
        return;
    }
    SetItemOption(context, FieldId::vdmFuncSelectWaterMark, 0);
    SetItemOption(context, FieldId::vdmWmID, 0);
}

} // namespace

LPCWSTR IniSectionOf(SettingsContext* context) {
    return PrinterNameOf(context);
}

int PresetCount(SettingsContext* context) {
    return ReadListCount(context, nullptr, u"Count");
}

int AppendIniListEntry(SettingsContext* context, LPCWSTR file, LPCWSTR name, LPCWSTR comment) {
    if (!context || !context->work || !file) {
        return 0;
    }
    // A file name is one line; it is never made into one.
    for (LPCWSTR p = file; *p; ++p) {
        if (*p == u'\r' || *p == u'\n') {
            return 0;
        }
    }
    // The entry's four writes name the settings INI from one look-up of its folder, and the
    // security of its folders is read once.
    const SharedDataDirOnce sharedDir;
    const gryn::FolderSecurityOnce folders;
    const int n = PresetCount(context);
    if (n == INT_MAX) {
        return 0;
    }
    // The entry's lines and the count reach the settings INI as one unit: one read and one rewrite
    // of the file, and never a count without its entry.
    StoredSettingsUnit unit(context);
    WCHAR key[kListKeyChars] = {};
    int answer = WriteListText(context, PresetKey(key, n, kPresetPath), file);
    answer &= WriteListText(context, PresetKey(key, n, kPresetName), name);
    answer &= WriteListText(context, PresetKey(key, n, kPresetComment), comment);
    // The count grows only over a complete entry.
    if (answer) {
        answer = WriteListNumber(context, nullptr, u"Count", static_cast<std::int64_t>(n) + 1);
    }
    if (!unit.End(true)) {
        answer = 0;
    }
    PresetSlots(context, nullptr, kPresetSlotsFree);
    return answer;
}

int ResetIniListCount(SettingsContext* context) {
    if (!context || !context->work) {
        return 0;
    }
    const int answer = WriteListNumber(context, nullptr, u"Count", 0);
    PresetSlots(context, nullptr, kPresetSlotsFree);
    return answer;
}

int LoadPreset(SettingsContext* context, LPCWSTR key) {
    if (!context || !context->work || !key) {
        return 0;
    }
    WCHAR path[kPathChars] = {};
    int found = ReadListFilePath(context, key, path);
    if (found == kListPathEmpty) {
        WCHAR first[kListKeyChars] = {};
        found = ReadListFilePath(context, PresetKey(first, 0, kPresetPath), path);
    }
    // A file elsewhere (or none at all) is not read; the caller sees an unreadable file.
    if (found != kListPathUsable) {
        SetPresetLoadFlag(context, kListResultUnreadable);
        return 0;
    }
    SetPresetLoadFlag(context, 0);
    const int restored = RestoreListFile(context, path, kListModePreset);
    CheckPresetStamp(context);
    PresetSlots(context, key, kPresetSlotsPack);
    SendFeatureEvent11(context);
    return restored;
}

int LoadPresetByIndex(SettingsContext* context, int n) {
    if (n < 0 || n >= kPresetSlotCount) {
        return 0;
    }
    WCHAR key[kListKeyChars] = {};
    return LoadPreset(context, PresetKey(key, n, kPresetPath));
}
