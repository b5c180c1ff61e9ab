// The printer section and the user paper sizes of a batch-install settings file, and the
// batch-install settings and lists of the shared settings INI merged into a user's settings INI.
#include "install/batch_install.h"

#include "contexts/environment_ui.h"
#include "lists/named_lists_ui.h"
#include "printer_data/safe_paths.h"
#include "lists/settings_files_ui.h"
#include "contexts/ui_context.h"
#include "contexts/ui_text.h"

#include "names/field_dictionary.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"

#include <string>
#include <vector>

namespace gryn::ui {

namespace {

using std::u16string;
using std::u16string_view;

constexpr std::size_t kPathChars = 260;
// A section is moved whole through a buffer of this many characters.
constexpr std::size_t kSectionChars = 61440;
// The most entries of a list that a merge works through, whatever count the INI holds.
constexpr int kMostListEntries = kMaxListEntries;
// The context of a merge: the image from the stored default devmode, no wait for the global mutex
// (the merge holds it), no administrator test.
constexpr CreateFlags kMergeContextFlags =
    CreateFlags::kModeWithoutStoredSettings | CreateFlags::kNoGlobalMutex | CreateFlags::kSkipAdminTest;
constexpr const char* kWhat = "MergeBatchInstallSettings";

// A value of the INI read into a buffer of `chars` characters (with its terminator).
u16string ReadKey(LPCWSTR ini, LPCWSTR section, const u16string& key, DWORD chars = kPathChars) {
    u16string value(chars, u'\0');
    GetPrivateProfileStringW(section, key.c_str(), u"", value.data(), chars, ini);
    return u16string(value.c_str());
}

bool WriteKey(LPCWSTR ini, LPCWSTR section, const u16string& key, const u16string& value) {
    return IniWriteString(section, key.c_str(), value.c_str(), ini) != FALSE;
}

// Copies the key into the other INI when it is not empty; false only when that write failed.
bool CopyKeyWhenSet(LPCWSTR from, LPCWSTR to, LPCWSTR section, const u16string& key) {
    const u16string value = ReadKey(from, section, key, kVstNameCapacity);
    return value.empty() || WriteKey(to, section, key, value);
}

// Copies a section of one file whole into the same section of another. A section that reads
// empty, or does not fit the buffer (it is not written cut), is not written.
void CopySection(LPCWSTR from, LPCWSTR to, LPCWSTR section, std::vector<WCHAR>& buffer) {
    buffer[0] = 0;
    buffer[1] = 0;
    const DWORD length =
        GetPrivateProfileSectionW(section, buffer.data(), static_cast<DWORD>(buffer.size()), from);
    if (length == 0 || length + 2 >= buffer.size()) {
        return;
    }
    WritePrivateProfileSectionW(section, buffer.data(), to);
}

// The file name of a path: the text after its last backslash.
u16string_view FileNameOf(u16string_view path) {
    const std::size_t slash = path.find_last_of(u'\\');
    return slash == u16string_view::npos ? path : path.substr(slash + 1);
}

// One list of the shared INI (presets or quality sets) merged into the user INI: each entry's
// file is copied into the user's data folder (the sections named) and the user INI's entry names
// the copy. An entry whose file is not a settings file of the data or driver folders, or is
// reached through a link, is refused, reported and skipped. False when a write of the user INI
// failed.
struct ListKind {
    LPCWSTR countKey;
    u16string (*pathKey)(int index);
    u16string (*nameKey)(int index);
    u16string (*commentKey)(int index); // null: the list has no comments
    bool copyConditions;                // the sections "condition" and "disable" too
};

u16string PresetPathKey(int index) {
    return u"PresetList" + Decimal(index);
}
u16string PresetNameKey(int index) {
    return PresetPathKey(index) + u"Name";
}
u16string PresetCommentKey(int index) {
    return PresetPathKey(index) + u"Comment";
}
u16string QualityPathKey(int index) {
    WCHAR key[kListKeyCapacity] = {};
    return QualityListKey(key, kListKeyCapacity, index, 0);
}
u16string QualityNameKey(int index) {
    WCHAR key[kListKeyCapacity] = {};
    return QualityListKey(key, kListKeyCapacity, index, 1);
}

constexpr ListKind kPresets{u"Count", PresetPathKey, PresetNameKey, PresetCommentKey, true};
constexpr ListKind kQualitySets{u"QualityCount", QualityPathKey, QualityNameKey, nullptr, false};

bool MergeList(const ListKind& kind, HANDLE printer, LPCWSTR shared, LPCWSTR user, LPCWSTR section,
               const u16string& userFolder, std::vector<WCHAR>& buffer) {
    const auto stored = static_cast<INT>(GetPrivateProfileIntW(section, kind.countKey, 0, shared));
    const int count = stored < 0 ? 0 : stored > kMostListEntries ? kMostListEntries : stored;
    bool written = WriteKey(user, section, kind.countKey, Decimal(count));
    for (int i = 0; i < count; ++i) {
        const u16string old = ReadKey(shared, section, kind.pathKey(i));
        if (old.empty() ||
            !CheckDataPath(printer, old, PathUse::kRead, kSettingsFileExtensions, false, kWhat)) {
            continue;
        }
        const u16string target = userFolder + u'\\' + u16string(FileNameOf(old));
        if (!CheckDataPath(printer, target, PathUse::kWrite, kSettingsFileExtensions, false, kWhat)) {
            continue;
        }
        written &= WriteKey(user, section, kind.pathKey(i), target);
        if (!EqualsNoCase(old, target)) {
            CopySection(old.c_str(), target.c_str(), section, buffer);
            if (kind.copyConditions) {
                CopySection(old.c_str(), target.c_str(), u"condition", buffer);
                CopySection(old.c_str(), target.c_str(), u"disable", buffer);
            }
        }
        written &= CopyKeyWhenSet(shared, user, section, kind.nameKey(i));
        if (kind.commentKey) {
            written &= CopyKeyWhenSet(shared, user, section, kind.commentKey(i));
        }
    }
    return written;
}

// The printer's name of the printer information when it fits a name of 260 characters; else "".
u16string SectionOf(const PRINTER_INFO_2W* info) {
    const u16string_view name = WView(info->pPrinterName);
    return name.size() < kPathChars ? u16string(name) : u16string();
}

} // namespace

int ReadPrinterSectionItems(LPCWSTR settingsFile, SettingsFileFlags flags, SettingsContext* context) {
    if (!settingsFile || !context) {
        return 0;
    }
    // A read of the file, whatever the caller's flags hold.
    return TransferPrinterSectionFields(
        settingsFile, (flags | SettingsFileFlags::kRead) & ~SettingsFileFlags::kWrite, context);
}

int ImportBatchUserSizes(LPCWSTR file, LPCWSTR language, SettingsContext* context) {
    if (!file || !language || !context) {
        return 0;
    }
    const auto stored = static_cast<INT>(GetPrivateProfileIntW(language, u"FreeSizeCount", 0, file));
    // A count beyond the user paper sizes the printer keeps is not followed.
    const int count = stored < 0 ? 0 : stored > kUserSizeRows ? kUserSizeRows : stored;
    int saved = 1;
    for (int i = 0; i < count; ++i) {
        const u16string section = u"FreeSize" + Decimal(i) + u16string(WView(language));
        for (FieldId id : kUserSizeFieldIds) {
            SetItemValue(context, id, 0);
        }
        if (SettingsFileRestoreUnder(ContextPrinterHandle(context), file, SettingsFileFlags::kUserSize,
                                     section.c_str(), context)) {
            saved &= SaveUserSizeEntry(context, i) == 1 ? 1 : 0;
        }
    }
    if (!saved) {
        SetLastError(ERROR_WRITE_FAULT);
    }
    return saved;
}

int MergeBatchInstallSettings(HANDLE printer, const PRINTER_INFO_2W* info) {
    if (!info) {
        return 0;
    }
    WCHAR shared[kPathChars] = {};
    WCHAR user[kPathChars] = {};
    WCHAR userFolder[kPathChars] = {};
    if (!GetSettingsIniPath(shared, kPathChars, 0, printer, info) ||
        !GetSettingsIniPath(user, kPathChars, 1, printer, info) ||
        !PrinterUserDataDir(printer, userFolder, kPathChars)[0]) {
        return 1;
    }
    const u16string section = SectionOf(info);
    if (section.empty()) {
        return 1;
    }
    bool failed = false;
    // The context is destroyed (its font buffers kept) after the global mutex is left.
    ContextHold context;
    {
        const GlobalMutexHold held;
        bool written = CopyKeyWhenSet(shared, user, section.c_str(), u"DefaultVst");
        written &= CopyKeyWhenSet(shared, user, section.c_str(), u"BatchInstVst");
        const u16string defaultVst = ReadKey(shared, section.c_str(), u"DefaultVst", kVstNameCapacity);
        const u16string batchVst = ReadKey(shared, section.c_str(), u"BatchInstVst", kVstNameCapacity);
        if (!defaultVst.empty() && !batchVst.empty()) {
            context = ContextHold(
                CreateContextExUi(printer, printer, nullptr, kMergeContextFlags, ContextKind::kUserInterface),
                ReleaseType::kDestroyKeepingFonts);
            if (!context) {
                failed = true;
            } else {
                // The settings file of the batch install, taken only as a file the printer may read.
                WCHAR file[kPathChars] = {};
                if (batchVst.size() < kPathChars) {
                    batchVst.copy(file, batchVst.size());
                }
                const u16string language(WView(ContextLanguageCode(context.get())));
                if (!language.empty() && ResolveBatchSettingsFile(file, context.get()) &&
                    IsSettingsFilePath(file)) {
                    LoadBatchSettingsFile(file, language.c_str(), context.get());
                    written &= ImportBatchUserSizes(file, language.c_str(), context.get()) == 1;
                    ImportBatchStamps(file, language.c_str(), context.get());
                    written &= SavePersistentSettings(printer, context.get(), PersistArea::kWork,
                                                      PersistFlags::kNone) == 1;
                }
                std::vector<WCHAR> buffer(kSectionChars, 0);
                written &= MergeList(kPresets, printer, shared, user, section.c_str(), userFolder, buffer);
                written &=
                    MergeList(kQualitySets, printer, shared, user, section.c_str(), userFolder, buffer);
            }
        }
        failed |= !written;
    }
    return failed ? 1 : 0;
}

} // namespace gryn::ui
