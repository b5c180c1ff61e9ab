// The header of a settings file (version, model kind, language, OS kind) and the check of the
// locked key settings before a plain read.
#include "settings/store/settings_files/settings_file_header_internal.h"
#include "settings/store/settings_files/settings_file_internal.h"
#include "settings/store/settings_files/settings_file_items.h"

#include "settings/core/devmode_steps.h"
#include "settings/core/paths.h"
#include "settings/core/setting_locks.h"
#include "settings/store/persist/lock_data.h"
#include "settings/core/registry_access.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// A header key that is missing reads as this.
constexpr std::int32_t kMissingKey = 0xFFFF;
// The first version of settings files that can be converted.
constexpr std::uint32_t kFirstConvertibleVersion = 300;
// Characters of a key setting's value read from a file: as many as the item loop reads of a
// number, so that the check sees the digits the loop takes.
constexpr std::uint16_t kKeyValueChars = 16;

// The key settings of the lock check, in order, with the lock that binds each.
struct KeyItem {
    FieldId id;
    int (*isLocked)(const SettingsContext* context);
};
constexpr KeyItem kKeyItems[] = {
    {FieldId::dmDefaultSource, IsTrayLocked},
    {FieldId::vdmMediaType, IsMediaLocked},
    {FieldId::vdmFuncSelectNup, IsNupKindLocked},
    {FieldId::vdmNUPPOSTKind, IsNupKindLocked},
    {FieldId::vdmPrnMethod, IsPrintTypeLocked},
    {FieldId::vdmFuncSelectDuplex, IsDuplexLocked},
    {FieldId::dmColor, IsColorLocked},
    {FieldId::vdmDstResolutionBoth, IsResolutionLocked},
    {FieldId::vdmDstResolutionW, IsResolutionLocked},
    {FieldId::vdmDstResolutionH, IsResolutionLocked},
};

bool VersionOnly(std::uint32_t flags) {
    return (flags & (kSettingsFileStamp | kSettingsFileUserSize)) != 0;
}

bool HasNoHeader(std::uint32_t flags) {
    return !VersionOnly(flags) && (flags & (kSettingsFileSrcUserSize | kSettingsFileLanguage)) != 0;
}

bool IsHeaderWrite(std::uint32_t flags) {
    return (flags & kSettingsFileRead) == 0;
}

} // namespace

int TestSettingsFileHeader(LPCWSTR path, LPCWSTR section, std::uint32_t flags, SettingsContext* context,
                           const char* body, std::uint32_t* cursor, int sameHundred, std::uint32_t* version) {
    *version = 0;
    if (!context) {
        return 0;
    }
    // Kinds without a header, and reads of the language section, test nothing.
    if (HasNoHeader(flags) || (flags & kSettingsFileLanguageRead)) {
        return 1;
    }
    std::uint32_t at = 0;
    std::uint32_t* position = cursor ? cursor : &at;
    // Without the section's body, the file through the profile functions; without a file either
    // (a text handed in that lacks the section), every key is missing.
    auto readKey = [&](LPCWSTR key) {
        if (body) {
            return GetIniTextInt(key, kMissingKey, body, position);
        }
        return path ? static_cast<std::int32_t>(IniReadInt(section, key, kMissingKey, path)) : kMissingKey;
    };
    *version = static_cast<std::uint32_t>(readKey(u"VstVersion"));
    if (VersionOnly(flags)) {
        return 1;
    }
    const std::int32_t machine = readKey(u"VstMachine");
    const std::int32_t language = readKey(u"VstLanguage");
    const std::uint32_t fileVersion = SettingsFileDriverSlot(context, kSfSlotFileVersion);
    const bool versionFits =
        sameHundred ? IsSameVersionHundred(*version, fileVersion) != 0 : *version == fileVersion;
    const bool missing = *version == static_cast<std::uint32_t>(kMissingKey) || machine == kMissingKey ||
                         language == kMissingKey;
    return !missing &&
                   static_cast<std::uint32_t>(machine) == SettingsFileDriverSlot(context, kSfSlotMachine) &&
                   static_cast<std::uint64_t>(static_cast<std::uint32_t>(language)) ==
                       GetItemValue(context, FieldId::vdmLanguageID) &&
                   versionFits
               ? 1
               : 0;
}

void ConvertSettingsFileVersion(std::uint32_t version, SettingsContext* context) {
    const std::uint32_t current = SettingsFileDriverSlot(context, kSfSlotVersionKey);
    if (context && version >= kFirstConvertibleVersion && current >= kFirstConvertibleVersion &&
        GetDevmodeSteps().compareVersionNumbers(version, current) == kVersionOlder) {
        GetDevmodeSteps().runConversionSteps(version, current, context);
    }
}

int IsSameVersionHundred(std::uint32_t a, std::uint32_t b) {
    return (a & 0xFFFF) / 100 == (b & 0xFFFF) / 100 ? 1 : 0;
}

int SettingsFileWriteHeader(LPCWSTR path, IniTextBuffer* output, SettingsContext* context, LPCWSTR section,
                            int versionOnly) {
    if (!context) {
        return 0;
    }
    struct Line {
        LPCWSTR key;
        std::int64_t value;
    };
    const Line lines[] = {
        {u"VstVersion", SettingsFileDriverSlot(context, kSfSlotFileVersion)},
        {u"VstMachine", SettingsFileDriverSlot(context, kSfSlotMachine)},
        {u"VstLanguage", static_cast<std::int64_t>(GetItemValue(context, FieldId::vdmLanguageID))},
        {u"VstOSKind", static_cast<std::int64_t>(GetItemValue(context, FieldId::vdmOSKind))},
    };
    int answer = 1;
    for (const Line& line : lines) {
        const std::u16string value = SettingsFileDecimal(line.value);
        const int ok = output ? ReplaceIniTextKey(output, line.key, value.c_str())
                              : (IniWriteString(section, line.key, value.c_str(), path) ? 1 : 0);
        answer &= ok;
        if (versionOnly) {
            break;
        }
    }
    return answer;
}

int SettingsFileCheckHeader(LPCWSTR path, LPCWSTR section, std::uint32_t flags, SettingsContext* context,
                            const char* body, IniTextBuffer* output, std::uint32_t* cursor, int sameHundred) {
    if (!context) {
        return 0;
    }
    if (HasNoHeader(flags)) {
        return 1;
    }
    if (IsHeaderWrite(flags)) {
        return SettingsFileWriteHeader(path, output, context, section, VersionOnly(flags) ? 1 : 0);
    }
    std::uint32_t version = 0;
    if (!TestSettingsFileHeader(path, section, flags, context, body, cursor, sameHundred, &version)) {
        return 0;
    }
    ConvertSettingsFileVersion(version, context);
    return 1;
}

std::uint32_t GetSettingsFileOsKind(LPCWSTR path, SettingsContext* context) {
    if (!path || !context || !context->work) {
        return kMissingKey;
    }
    const SettingsFileText file(path);
    std::u16string section(PrinterNameOf(context));
    EscapeIniBrackets(section.data());
    const char* body = file.Section(section.c_str());
    std::uint32_t cursor = 0;
    return static_cast<std::uint32_t>(GetIniTextInt(u"VstOSKind", kMissingKey, body, &cursor));
}

int SettingsFileCheckKeyItemsIn(SettingsContext* context, const char* body) {
    if (!context) {
        return 0;
    }
    for (const KeyItem& item : kKeyItems) {
        if (!CheckSettingsFileKeyItemIn(context, body, FieldKeyName(context, item.id),
                                        FieldNumber(item.id))) {
            return 0;
        }
    }
    return 1;
}

int SettingsFileCheckKeyItems(SettingsContext* context, LPCWSTR path, LPCWSTR section) {
    if (!context || !section) {
        return 0;
    }
    const SettingsFileText file(path);
    std::u16string name(section);
    EscapeIniBrackets(name.data());
    const char* body = file.Section(name.c_str());
    const IniTextIndex index(body);
    return SettingsFileCheckKeyItemsIn(context, body);
}

int CheckSettingsFileKeyItem(SettingsContext* context, LPCWSTR path, LPCWSTR section, LPCWSTR key,
                             std::uint16_t id) {
    if (!section) {
        return 0;
    }
    const SettingsFileText file(path);
    std::u16string name(section);
    EscapeIniBrackets(name.data());
    return CheckSettingsFileKeyItemIn(context, file.Section(name.c_str()), key, id);
}

int CheckSettingsFileKeyItemIn(SettingsContext* context, const char* body, LPCWSTR key, std::uint16_t id) {
    const KeyItem* item = std::find_if(std::begin(kKeyItems), std::end(kKeyItems),
                                       [id](const KeyItem& k) { return FieldNumber(k.id) == id; });
    if (!context || item == std::end(kKeyItems) || !item->isLocked(context)) {
        return 1;
    }
    if (id == FieldNumber(FieldId::vdmDstResolutionBoth)) {
        const int form = GetLockedResolution(context);
        if (form == -1) {
            return 0;
        }
        if (form != 1) {
            return 1;
        }
    }
    if (!key || !body) {
        return 0;
    }
    // The values as the item loop reads them from the same section text. A key may have several
    // lines, and which one the loop takes depends on where its cursor stands: every one must pass.
    // Each read moves the cursor past the line it found; a read that finds a line before the
    // cursor has come round to the first again.
    const bool anyNupKind = id == FieldNumber(FieldId::vdmNUPPOSTKind) && IsNupKindAllLocked(context);
    const auto locked = static_cast<std::uint32_t>(GetItemValue(context, FieldIdOf(id)));
    std::uint32_t cursor = 0;
    for (;;) {
        WCHAR value[kKeyValueChars] = {};
        const std::uint32_t from = cursor;
        if (GetIniTextString(key, u"", value, kKeyValueChars, body, &cursor) == 0 || value[0] == 0) {
            return 0;
        }
        const std::uint32_t fileValue = ParseIniDecimal(value);
        if (anyNupKind ? fileValue < 1 || fileValue > 4 : fileValue != locked) {
            return 0;
        }
        if (cursor <= from) {
            return 1;
        }
    }
}
