// The migration of a printer's user lists from the model INI into a settings INI, and their
// repair from the model's defaults.
#include "lists/list_migration.h"

#include "lists/named_lists_ui.h"
#include "printer_data/safe_paths.h"
#include "lists/settings_files_ui.h"

#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"
#include "platform/winfile.h"
#include "settings/engine/ui.h"
#include "contexts/ui_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace gryn::ui {

namespace {

using std::u16string;
using std::u16string_view;

// The characters of a copied value with its terminator.
constexpr DWORD kValueChars = 260;
// What "VstVersion" reads as when the key is missing.
constexpr UINT kMissingVersion = 0xFFFF;
// The stamp kinds whose text or image fields must be set.
constexpr std::uint64_t kTextStamp = 1;
constexpr std::uint64_t kImageStamp = 2;

// The model keys of the language section that every migration takes over, after the lists.
constexpr const char16_t* kModelKeys[] = {u"VstVersion", u"bIsBIDISupportForGRYNModel",
                                          u"bIsBIDISupportForGRYNFont", u"bIsBIDISupportForGRYN"};

// A list of the language section: its count key, the prefix of its entries' sections, its fields
// and the most entries it is worked through (a count read from a file never drives a loop further).
struct ListShape {
    const char16_t* countKey;
    const char16_t* sectionPrefix;
    const FieldId* fields;
    std::size_t fieldCount;
    int mostEntries;
};
constexpr ListShape kUserSizeList{u"FreeSizeCount", u"FreeSize", kUserSizeFieldIds,
                                  std::size(kUserSizeFieldIds), kUserSizeRows};
constexpr ListShape kStampList{u"StampCount", u"Stamp", kStampFieldIds, std::size(kStampFieldIds),
                               kMaxListEntries};

// The record of the lists event: three 64-bit slots, the source path, the target path, and 1 when
// the target's lists were current (nothing migrated) or 0 after a migration.
struct ListsEventRecord {
    LPCWSTR source;
    LPCWSTR target;
    std::int64_t current;
};
static_assert(sizeof(ListsEventRecord) == 24);

bool Empty(LPCWSTR text) {
    return !text || !text[0];
}

u16string Copy(LPCWSTR text) {
    return u16string(WView(text));
}

u16string ReadValue(LPCWSTR section, LPCWSTR key, LPCWSTR file) {
    WCHAR value[kValueChars] = {};
    GetPrivateProfileStringW(section, key, u"", value, kValueChars, file);
    value[kValueChars - 1] = 0;
    return u16string(WView(value));
}

// Copies the key from source to target; an empty value leaves the key present and empty.
void CopyKey(LPCWSTR section, LPCWSTR key, LPCWSTR source, LPCWSTR target) {
    IniWriteString(section, key, ReadValue(section, key, source).c_str(), target);
}

// A count of the file's section bounded to 0 to most.
int ReadBoundedCount(LPCWSTR section, LPCWSTR key, LPCWSTR file, int most) {
    const auto value = static_cast<INT>(GetPrivateProfileIntW(section, key, 0, file));
    return std::clamp(value, 0, most);
}

u16string EntrySection(const ListShape& list, int n, const u16string& language) {
    return list.sectionPrefix + Decimal(n) + language;
}

// The INI key of the field; empty for a field that has none.
u16string KeyOf(SettingsContext* context, FieldId id) {
    return Copy(FieldKeyNameOf(context, id));
}

// The list's count and every entry's version and field keys, from source to target.
void CopyList(const ListShape& list, const u16string& language, LPCWSTR source, LPCWSTR target,
              SettingsContext* context) {
    const int count = ReadBoundedCount(language.c_str(), list.countKey, source, list.mostEntries);
    IniWriteString(language.c_str(), list.countKey, Decimal(count).c_str(), target);
    for (int n = 0; n < count; ++n) {
        const u16string section = EntrySection(list, n, language);
        const u16string version = ReadValue(section.c_str(), u"VstVersion", source);
        if (!version.empty()) {
            IniWriteString(section.c_str(), u"VstVersion", version.c_str(), target);
        }
        for (std::size_t f = 0; f < list.fieldCount; ++f) {
            const u16string key = KeyOf(context, list.fields[f]);
            if (!key.empty()) {
                CopyKey(section.c_str(), key.c_str(), source, target);
            }
        }
    }
}

void SendListsEvent(SettingsContext* context, LPCWSTR source, LPCWSTR target, std::int64_t current) {
    ListsEventRecord record{source, target, current};
    SendFeatureEvent(context, FeatureEvent::kCmmCopyCounts, &record);
}

// Undo frame of a repair: the settings pushed, and put back when it ends.
class UndoScope {
  public:
    explicit UndoScope(SettingsContext* context) : context_(context) { PushUndo(context_); }
    ~UndoScope() { PopUndo(context_, 1); }
    UndoScope(const UndoScope&) = delete;
    UndoScope& operator=(const UndoScope&) = delete;

  private:
    SettingsContext* context_;
};

// True when a user size of the settings INI lacks its width, length, tray or orientation (the
// name may be empty).
bool UserSizesDamaged(SettingsContext* context, const u16string& ini, const u16string& language) {
    for (int n = 0; n < kUserSizeRows; ++n) {
        const u16string section = EntrySection(kUserSizeList, n, language);
        for (FieldId id : kUserSizeFieldIds) {
            const u16string key = KeyOf(context, id);
            if (id == FieldId::wdmFreeSizeName || key.empty()) {
                continue;
            }
            if (ReadValue(section.c_str(), key.c_str(), ini.c_str()).empty()) {
                return true;
            }
        }
    }
    return false;
}

// True when a stamp lacks a field it needs: the text fields for a text stamp, the image fields for
// an image stamp, and every other field whatever its kind.
bool StampDamaged(SettingsContext* context, const u16string& ini, const u16string& section) {
    std::uint64_t kind = 0;
    for (FieldId id : kStampFieldIds) {
        const u16string key = KeyOf(context, id);
        if (key.empty()) {
            continue;
        }
        const u16string value = ReadValue(section.c_str(), key.c_str(), ini.c_str());
        if (id == FieldId::vdmWmKind) {
            kind = static_cast<std::uint32_t>(
                GetPrivateProfileIntW(section.c_str(), key.c_str(), 0, ini.c_str()));
        }
        if (!value.empty()) {
            continue;
        }
        if (id == FieldId::wdmWmChar || id == FieldId::wdmWmCharName) {
            if (kind == kTextStamp) {
                return true;
            }
        } else if (id == FieldId::wdmWmImage || id == FieldId::wdmWmImageName) {
            if (kind == kImageStamp) {
                return true;
            }
        } else {
            return true;
        }
    }
    return false;
}

void RepairUserSizes(SettingsContext* context) {
    const int defaults = DefaultFreeSizeCount(context);
    const UndoScope undo(context);
    SetFreeSizeCount(context, defaults);
    for (int n = 0; n < defaults; ++n) {
        LoadDefaultUserSize(context, n);
        SaveUserSizeEntry(context, n);
    }
}

// Each stamp of the list is rebuilt from the model's stamp of its place (stamp 0 beyond the
// model's list) with the user's own values over it; a list shorter than the model's grows to it.
void RepairStamps(SettingsContext* context, int count, int defaults) {
    const UndoScope undo(context);
    if (count < defaults) {
        SetContextStampCount(context, defaults);
        count = defaults;
    }
    for (int n = 0; n < count; ++n) {
        LoadDefaultStamp(context, n < defaults ? n : 0);
        LoadStampEntry(context, n);
        SetItemValue(context, FieldId::vdmWmID, static_cast<std::uint64_t>(n));
        SaveStampOfList(context, n);
    }
}

// True for "X:\..." paths.
bool IsAbsolute(u16string_view path) {
    return HasDrive(path) && path.size() > 2 && path[2] == u'\\';
}

// The default settings file the model INI names under "DefaultVst" of the language section,
// resolved against the driver directory; empty when there is none, it does not exist or it may
// not be read (a folder other than the data folders and the driver folder, another kind of file,
// a link).
u16string DefaultSettingsFile(LPCWSTR modelIni, const u16string& language, SettingsContext* context) {
    if (!IsAbsolute(WView(modelIni))) {
        return {};
    }
    WCHAR path[kValueChars] = {};
    GetPrivateProfileStringW(language.c_str(), u"DefaultVst", u"", path, kValueChars, modelIni);
    path[kValueChars - 1] = 0;
    if (Empty(path) || Empty(ResolveClientPath(path, kValueChars, context))) {
        return {};
    }
    if (!CheckDataPath(ContextPrinterHandle(context), WView(path), PathUse::kRead, kSettingsFileExtensions,
                       false, "default settings file of the model") ||
        !FileExists(path)) {
        return {};
    }
    return Copy(path);
}

// Writes "BatchInstallDone" = "1" into the model INI and sets its last-write time back. Only an
// existing INI file of the driver folder, reached through no link, is written: nothing is created.
void MarkModelIni(LPCWSTR modelIni, SettingsContext* context) {
    const u16string driverDir = Copy(ContextDriverDir(context));
    if (driverDir.empty() || !AcceptPath(modelIni, {driverDir}, {u"ini"}, "mark of the model INI")) {
        return;
    }
    HANDLE file = CreateFileW(modelIni, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    FILETIME written{};
    const bool haveTime = GetFileTime(file, nullptr, nullptr, &written) != FALSE;
    CloseHandle(file);
    IniWriteString(u"BatchInstallDone", u"BatchInstallDone", u"1", modelIni);
    if (!haveTime) {
        return;
    }
    file = CreateFileW(modelIni, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        SetFileTime(file, nullptr, nullptr, &written);
        CloseHandle(file);
    }
}

} // namespace

int VstVersionDiffers(LPCWSTR settingsFile, void*, int* missing, SettingsContext* context) {
    const u16string language = Copy(ContextLanguageCode(context));
    UINT version = kMissingVersion;
    if (!Empty(settingsFile) && !language.empty()) {
        version = GetPrivateProfileIntW(language.c_str(), u"VstVersion", static_cast<INT>(kMissingVersion),
                                        settingsFile);
    }
    if (version == kMissingVersion) {
        if (missing) {
            *missing = 1;
        }
        return 1;
    }
    const auto current =
        static_cast<std::uint32_t>(DriverRecordNumber(context, EngineDriverSlot::kSettingsFileVersion));
    return (version & 0xFFFF) / 100 == (current & 0xFFFF) / 100 ? 0 : 1;
}

int MigrateUserLists(LPCWSTR target, LPCWSTR source, SettingsContext* context) {
    if (Empty(target) || Empty(source)) {
        return 0;
    }
    const bool exists = FileExists(target) != 0;
    if (exists && !VstVersionDiffers(target, nullptr, nullptr, context)) {
        SendListsEvent(context, source, target, 1);
        return 1;
    }
    const u16string language = Copy(ContextLanguageCode(context));
    if (Empty(PrinterNameOf(context)) || language.empty()) {
        return 0;
    }
    CopyList(kUserSizeList, language, source, target, context);
    CopyList(kStampList, language, source, target, context);
    SendListsEvent(context, source, target, 0);
    for (const char16_t* key : kModelKeys) {
        CopyKey(language.c_str(), key, source, target);
    }
    return 1;
}

int MigrateVstVersion(LPCWSTR target, LPCWSTR source, SettingsContext* context) {
    const u16string language = Copy(ContextLanguageCode(context));
    if (Empty(target) || Empty(source) || language.empty()) {
        return 0;
    }
    CopyKey(language.c_str(), u"VstVersion", source, target);
    return 1;
}

int ReadPrinterInformation(LPCWSTR, LPCWSTR target, LPCWSTR source) {
    if (Empty(target) || Empty(source)) {
        return 0;
    }
    CopyKey(u"PrinterInformation", u"KESMOINFO", source, target);
    return 1;
}

int MigrateSettingsFile(LPCWSTR target, LPCWSTR modelIni, SettingsContext* context) {
    const u16string language = Copy(ContextLanguageCode(context));
    if (Empty(target) || Empty(modelIni) || language.empty()) {
        return 0;
    }
    const u16string defaults = DefaultSettingsFile(modelIni, language, context);
    if (defaults.empty()) {
        return 0;
    }
    const int count = ReadBoundedCount(language.c_str(), kUserSizeList.countKey, modelIni, kUserSizeRows);
    for (int n = 0; n < count; ++n) {
        const u16string section = EntrySection(kUserSizeList, n, language);
        for (FieldId id : kUserSizeFieldIds) {
            const u16string key = KeyOf(context, id);
            const u16string value =
                key.empty() ? u16string() : ReadValue(section.c_str(), key.c_str(), defaults.c_str());
            if (!value.empty()) {
                IniWriteString(section.c_str(), key.c_str(), value.c_str(), target);
            }
        }
    }
    MarkModelIni(modelIni, context);
    return 1;
}

int RepairUserLists(SettingsContext* context) {
    const u16string modelIni = Copy(ContextModelIniPath(context));
    const u16string ini = Copy(ContextIniPath(context));
    const u16string language = Copy(ContextLanguageCode(context));
    if (modelIni.empty() || ini.empty() || language.empty() || Empty(PrinterNameOf(context))) {
        return 0;
    }
    if (UserSizesDamaged(context, ini, language)) {
        RepairUserSizes(context);
    }
    // A count beyond the most entries a list is worked through is taken as that many, and written
    // back with the repair so that the list never claims entries it does not hold.
    const auto stored =
        static_cast<INT>(GetPrivateProfileIntW(language.c_str(), u"StampCount", 0, ini.c_str()));
    const int count = std::clamp(stored, 0, kMaxListEntries);
    const int defaults = std::clamp(DefaultStampCount(context), 0, kMaxListEntries);
    bool damaged = count < 1 || count != stored;
    for (int n = 0; !damaged && n < count; ++n) {
        damaged = StampDamaged(context, ini, EntrySection(kStampList, n, language));
    }
    if (damaged) {
        if (count != stored) {
            SetContextStampCount(context, count);
        }
        RepairStamps(context, count, defaults);
    }
    return 1;
}

int InitUserIniFromModel(HANDLE printer, int, int mode, SettingsContext* context) {
    WCHAR source[kEnginePathChars] = {};
    WCHAR target[kEnginePathChars] = {};
    const u16string modelName = Copy(DriverRecordText(context, EngineDriverSlot::kModelIni));
    const u16string iniName = Copy(DriverRecordText(context, EngineDriverSlot::kSettingsIni));
    if (modelName.empty() || iniName.empty()) {
        return 0;
    }
    JoinDriverDir(printer ? printer : ContextPrinterHandle(context), source, kEnginePathChars,
                  modelName.c_str());
    ContextSharedDataPath(context, target, kEnginePathChars, iniName.c_str());
    if (!IsAbsolute(WView(source)) || Empty(target)) {
        return 0;
    }
    if (mode == 1) {
        MigrateVstVersion(target, source, context);
    } else {
        MigrateUserLists(target, source, context);
    }
    ReadPrinterInformation(u"PrinterInformation", target, source);
    MigrateSettingsFile(target, source, context);
    return 1;
}

int InitContextIniFromModel(SettingsContext* context) {
    const u16string target = Copy(ContextIniPath(context));
    const u16string source = Copy(ContextModelIniPath(context));
    if (target.empty() || !IsAbsolute(source)) {
        return 0;
    }
    MigrateUserLists(target.c_str(), source.c_str(), context);
    ReadPrinterInformation(u"PrinterInformation", target.c_str(), source.c_str());
    MigrateSettingsFile(target.c_str(), source.c_str(), context);
    return 1;
}

} // namespace gryn::ui
