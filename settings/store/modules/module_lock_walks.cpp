// The lock walks: one field's locked value carried into, and its own value taken back from, every
// preset or quality-set file of a list.
#include "settings/store/modules/module_locks.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "settings/core/static_tables.h"
#include "settings/core/text_util.h"
#include "settings/store/named_lists/named_list_keys.h"
#include "settings/store/named_lists/named_lists.h"
#include "names/field_dictionary.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace {

using std::u16string;

// Characters of a key's text read from a set's file, with the terminator. A longer text is not
// taken: it could not be kept whole in the Lock key.
constexpr DWORD kLockTextChars = 261;
constexpr char16_t kLockSuffix[] = u"Lock";

// A key of a set's file as read: whether it is there and its text; whole is false for a text too
// long to be read whole.
struct KeyText {
    bool present = false;
    bool whole = true;
    u16string text;
};

// The printer section of one set's file.
struct SetFile {
    WCHAR path[kPathChars] = {};
    u16string section;

    KeyText Read(const u16string& key) const {
        KeyText out;
        WCHAR text[kLockTextChars] = {};
        DWORD n = IniReadString(section.c_str(), key.c_str(), u"", text, kLockTextChars, path);
        if (n == 0) {
            // An empty text and a missing key both read as empty: a second read with a fallback
            // tells them apart.
            n = IniReadString(section.c_str(), key.c_str(), u"?", text, kLockTextChars, path);
            out.present = !(n == 1 && text[0] == u'?');
            return out;
        }
        out.present = true;
        out.whole = n < kLockTextChars - 1;
        out.text = WView(text);
        return out;
    }
    bool Write(const u16string& key, const u16string& text) const {
        return IniWriteString(section.c_str(), key.c_str(), text.c_str(), path) != 0;
    }
    bool Delete(const u16string& key) const {
        return IniWriteString(section.c_str(), key.c_str(), nullptr, path) != 0;
    }
};

// The decimal text of a number as the settings files write it.
u16string DecimalOf(std::uint32_t code, std::uint64_t value) {
    char text[24] = {};
    const auto v = static_cast<std::uint32_t>(value);
    if (code == kTypeUnsigned8 || code == kTypeUnsigned16 || code == kTypeUnsigned32B) {
        std::snprintf(text, sizeof text, "%" PRIu32, v);
    } else {
        std::snprintf(text, sizeof text, "%" PRId32, static_cast<std::int32_t>(v));
    }
    return u16string(text, text + std::char_traits<char>::length(text));
}

// One field's walk over a list.
struct LockWalk {
    SettingsContext* context;
    bool quality;
    bool lockOn;
    u16string key;     // K
    u16string lockKey; // K + "Lock"
    u16string value;   // decimal text of the field's current value
    std::int32_t code; // the current value (the resolution code for vdmDstResolutionBoth)
    bool resolutionBoth;
    int failed = 0;
};

// Set i's file from the list's key in the printer section of the settings INI; false when the
// name is empty, too long for a path or outside the list's folder.
bool OpenSet(const LockWalk& walk, LPCWSTR iniPath, int i, SetFile* set) {
    WCHAR listKey[kListKeyChars] = {};
    if (walk.quality) {
        QualityKey(listKey, i);
    } else {
        PresetKey(listKey, i, kPresetPath);
    }
    set->section = u16string(WView(PrinterNameOf(walk.context)));
    if (set->section.empty()) {
        return false;
    }
    // Read with room to spare, so that a name too long for a path is refused, never cut.
    WCHAR name[2 * kPathChars] = {};
    const DWORD n = IniReadString(set->section.c_str(), listKey, u"", name, 2 * kPathChars, iniPath);
    if (n == 0 || n >= kPathChars || !IsListFileInFolder(walk.context, name)) {
        return false;
    }
    WView(name).copy(set->path, n);
    set->path[n] = 0;
    return true;
}

// The horizontal and vertical resolution keys of a quality set follow a rewritten resolution code.
// On the first lock of the set they are written only when present, and their text is kept first;
// a set that was locked before gets them written as they are, keeping a text that no Lock key
// holds yet.
void LockResolutionKeys(LockWalk& walk, const SetFile& set, bool firstLock) {
    const ResolutionEntry* entry = FindResolutionEntry(static_cast<std::int16_t>(walk.code));
    if (!entry) {
        return;
    }
    const std::pair<FieldId, std::int16_t> keys[] = {{FieldId::vdmDstResolutionW, entry->xDpi},
                                                     {FieldId::vdmDstResolutionH, entry->yDpi}};
    for (const auto& [field, dpi] : keys) {
        const LPCWSTR name = FieldKeyName(walk.context, field);
        if (!name) {
            continue;
        }
        const u16string k(WView(name));
        const u16string lock = k + kLockSuffix;
        const KeyText current = set.Read(k);
        if ((firstLock && !current.present) || !current.whole) {
            continue;
        }
        if (current.present && (firstLock || !set.Read(lock).present) && !set.Write(lock, current.text)) {
            walk.failed = 1;
            continue;
        }
        if (!set.Write(k, DecimalOf(kTypeUnsigned16, static_cast<std::uint16_t>(dpi)))) {
            walk.failed = 1;
        }
    }
}

// Lock on in one set: the Lock key keeps the set's own value (first lock), then K takes the
// locked value.
void LockSet(LockWalk& walk, const SetFile& set, const KeyText& k) {
    const KeyText kept = set.Read(walk.lockKey);
    if (!k.present || !k.whole || !kept.whole) {
        return;
    }
    const bool firstLock = !kept.present;
    if (firstLock && !set.Write(walk.lockKey, k.text)) {
        walk.failed = 1;
        return;
    }
    if (k.text == walk.value) {
        return;
    }
    if (!set.Write(walk.key, walk.value)) {
        walk.failed = 1;
        return;
    }
    if (walk.resolutionBoth) {
        LockResolutionKeys(walk, set, firstLock);
    }
}

// Lock off for one key: the key takes the kept text back when it differs, then the Lock key goes.
// The Lock key stays when the key could not be restored.
void RestoreKey(LockWalk& walk, const SetFile& set, const u16string& key, const u16string& lockKey) {
    const KeyText kept = set.Read(lockKey);
    if (!kept.present || !kept.whole) {
        return;
    }
    const KeyText current = set.Read(key);
    if ((!current.present || current.text != kept.text) && !set.Write(key, kept.text)) {
        walk.failed = 1;
        return;
    }
    if (!set.Delete(lockKey)) {
        walk.failed = 1;
    }
}

void UnlockSet(LockWalk& walk, const SetFile& set) {
    RestoreKey(walk, set, walk.key, walk.lockKey);
    if (!walk.resolutionBoth) {
        return;
    }
    for (FieldId field : {FieldId::vdmDstResolutionW, FieldId::vdmDstResolutionH}) {
        if (const LPCWSTR name = FieldKeyName(walk.context, field)) {
            const u16string k(WView(name));
            RestoreKey(walk, set, k, k + kLockSuffix);
        }
    }
}

// Walks the sets of a list; false when the walk of vdmDstResolutionBoth stopped at a set without
// its key.
bool RunLockWalk(LockWalk& walk, int setCount, LPCWSTR iniPath) {
    const int sets = setCount < kLockWalkMaxSets ? setCount : kLockWalkMaxSets;
    for (int i = 0; i < sets; ++i) {
        SetFile set;
        if (!OpenSet(walk, iniPath, i, &set)) {
            continue;
        }
        const KeyText k = set.Read(walk.key);
        if (walk.resolutionBoth && !k.present) {
            return false;
        }
        if (walk.lockOn) {
            LockSet(walk, set, k);
        } else {
            UnlockSet(walk, set);
        }
    }
    return true;
}

// Prepares a field's walk; false for null arguments or a field without key name.
bool StartWalk(SettingsContext* context, std::uint16_t field, int lockOn, bool quality, LPCWSTR iniPath,
               LockWalk* walk) {
    if (!context || !context->work || !iniPath || iniPath[0] == 0) {
        return false;
    }
    FieldDescriptor* d = nullptr;
    const std::uint64_t value = GetItemValue(context, FieldIdOf(field), &d);
    const LPCWSTR name = FieldKeyName(context, FieldIdOf(field));
    if (!d || !name || name[0] == 0) {
        return false;
    }
    walk->context = context;
    walk->quality = quality;
    walk->lockOn = lockOn != 0;
    walk->key = WView(name);
    walk->lockKey = walk->key + kLockSuffix;
    walk->value = DecimalOf(FieldTypeCode(d), value);
    walk->code = static_cast<std::int32_t>(value);
    walk->resolutionBoth = quality && FieldIdOf(field) == FieldId::vdmDstResolutionBoth;
    return true;
}

} // namespace

int SyncPresetsLockKey(SettingsContext* context, std::uint16_t field, int lockOn, int setCount,
                       LPCWSTR iniPath, int* rewriteFailed) {
    LockWalk walk{};
    if (!StartWalk(context, field, lockOn, false, iniPath, &walk)) {
        return 1;
    }
    RunLockWalk(walk, setCount, iniPath);
    if (walk.failed && rewriteFailed) {
        *rewriteFailed = 1;
    }
    return walk.failed ? 0 : 1;
}

int SyncQualitySetsLockKey(SettingsContext* context, std::uint16_t field, int lockOn, int setCount,
                           LPCWSTR iniPath, int* rewriteFailed) {
    LockWalk walk{};
    if (!StartWalk(context, field, lockOn, true, iniPath, &walk)) {
        return 1;
    }
    const bool walked = RunLockWalk(walk, setCount, iniPath);
    if (walk.failed && rewriteFailed) {
        *rewriteFailed = 1;
    }
    return walked ? 1 : 0;
}
