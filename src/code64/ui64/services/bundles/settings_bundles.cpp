// Settings bundles: export, removal, import of a deployed bundle's default files, and the
// counters of the bundle's file names.
#include "bundles/settings_bundles.h"

#include "printer_data/data_folders.h"
#include "printer_data/file_utilities.h"
#include "printer_data/safe_paths.h"
#include "lists/settings_files_ui.h"
#include "contexts/ui_text.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "settings/engine/ui.h"
#include "names/feature_event_codes.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace gryn::ui {

namespace {

using std::u16string;
using std::u16string_view;

constexpr WCHAR kScenarioSection[] = u"ScenarioInstallData";
constexpr WCHAR kSysDir[] = u"%sysdir%";
constexpr WCHAR kWorkFolderName[] = u"gryn";
// The model feature of the setting locks.
constexpr std::uint16_t kLockFeature = 2;
// The user paper-size list always has this many entries.
constexpr int kFreeSizeCount = 10;
// The length of a bundle file's name: "V", six counter characters, one index character, ".", and
// a three-character extension.
constexpr std::size_t kBundleNameChars = 12;
// The place of the counter and of the index character, counted from the end of a bundle path.
constexpr std::size_t kCounterFromEnd = 11;
constexpr std::size_t kIndexFromEnd = 5;
// The extensions of a deployed bundle's list and combined files.
constexpr std::initializer_list<u16string_view> kBundleReadExtensions = {u"vsb", u"vst", u"vsd", u"vsq",
                                                                         u"ini"};

bool IsBase36Digit(WCHAR c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
}

// The file part of a path (after its last backslash).
u16string_view FileNameOf(u16string_view path) {
    const std::size_t slash = path.rfind(u'\\');
    return slash == u16string_view::npos ? path : path.substr(slash + 1);
}

// The path with the text after the last '.' of its file part replaced by the extension; nothing
// for a file part without '.' or a result that does not fit a path buffer.
std::optional<u16string> WithExtension(u16string_view path, u16string_view extension) {
    const std::size_t slash = path.rfind(u'\\');
    const std::size_t dot = path.rfind(u'.');
    if (dot == u16string_view::npos || (slash != u16string_view::npos && dot < slash)) {
        return std::nullopt;
    }
    u16string result(path.substr(0, dot + 1));
    result += extension;
    if (result.size() >= kBundlePathChars) {
        return std::nullopt;
    }
    return result;
}

// A key's value that fits a path buffer; nothing when it is missing, empty or too long (never cut
// into another name).
std::optional<u16string> ReadPathValue(LPCWSTR file, LPCWSTR section, LPCWSTR key) {
    WCHAR value[2 * kBundlePathChars] = {};
    const DWORD length = GetPrivateProfileStringW(section, key, u"", value, 2 * kBundlePathChars, file);
    if (value[0] == 0 || length >= kBundlePathChars - 1) {
        return std::nullopt;
    }
    return u16string(value, length);
}

// A key's text read whole into the buffer of kBundleSectionChars characters; false when it was
// cut.
bool ReadWholeValue(LPCWSTR file, LPCWSTR section, LPCWSTR key, LPWSTR buffer, std::size_t chars) {
    buffer[0] = 0;
    const DWORD length = GetPrivateProfileStringW(section, key, u"", buffer, static_cast<DWORD>(chars), file);
    return length < chars - 1;
}

bool WriteKey(LPCWSTR file, LPCWSTR section, LPCWSTR key, LPCWSTR value) {
    return IniWriteString(section, key, value, file) != FALSE;
}

// Reads a section whole into the buffer; 0 when it reads empty or does not fit (a cut section is
// not written as if it were whole), else its length.
DWORD ReadSection(LPCWSTR file, LPCWSTR section, LPWSTR buffer, std::size_t chars) {
    buffer[0] = 0;
    buffer[1] = 0;
    const DWORD length = GetPrivateProfileSectionW(section, buffer, static_cast<DWORD>(chars), file);
    return length + 2 >= chars ? 0 : length;
}

// A section of one file written whole as a section of another; false when it reads empty or the
// write failed.
bool CopySection(LPCWSTR from, LPCWSTR fromSection, LPCWSTR to, LPCWSTR toSection, LPWSTR buffer,
                 std::size_t chars) {
    return ReadSection(from, fromSection, buffer, chars) != 0 &&
           WritePrivateProfileSectionW(toSection, buffer, to) != FALSE;
}

// An integer of the section (default 0).
UINT ReadCount(LPCWSTR file, LPCWSTR section, LPCWSTR key) {
    return GetPrivateProfileIntW(section, key, 0, file);
}

// The printer's shared data folder ("" when it cannot be found).
u16string SharedFolderOf(HANDLE printer) {
    WCHAR shared[kBundlePathChars] = {};
    PrinterSharedDataDir(printer, shared, kBundlePathChars);
    return u16string(WView(shared));
}

// 1 when the name is a bundle file's: "V", six counter characters, an index character, ".", and
// the extension.
bool IsBundleFileName(u16string_view name, u16string_view extension) {
    if (name.size() != kBundleNameChars || name[0] != u'V' || name[8] != u'.' ||
        !EqualsNoCase(name.substr(9), extension)) {
        return false;
    }
    return std::all_of(name.begin() + 1, name.begin() + 8, IsBase36Digit);
}

// The work folder of a bundle file: the file must be named as a bundle file of one of the
// extensions, lie directly in a folder directly inside "gryn" of the printer's shared data folder,
// and be reachable through no link. The folder (without a trailing backslash), or nothing when
// the path is refused (reported).
std::optional<u16string> BundleWorkFolder(u16string_view path, HANDLE printer,
                                          std::initializer_list<u16string_view> extensions,
                                          const char* what) {
    const std::size_t slash = path.rfind(u'\\');
    if (slash == u16string_view::npos) {
        return std::nullopt;
    }
    const u16string_view name = path.substr(slash + 1);
    const bool named = std::any_of(extensions.begin(), extensions.end(),
                                   [&](u16string_view e) { return IsBundleFileName(name, e); });
    const u16string folder(path.substr(0, slash));
    const std::size_t parentEnd = folder.rfind(u'\\');
    const u16string shared = SharedFolderOf(printer);
    const bool placed =
        parentEnd != u16string::npos && !shared.empty() &&
        EqualsNoCase(u16string_view(folder).substr(0, parentEnd), shared + u"\\" + kWorkFolderName);
    if (!named || !placed) {
        ReportRefusedPath(path, what, named ? PathRefusalReason::kOutside : PathRefusalReason::kBadForm);
        return std::nullopt;
    }
    if (!CheckDataPath(printer, path, PathUse::kWrite, extensions, false, what)) {
        return std::nullopt;
    }
    return folder;
}

// A file to write in a bundle's work folder: named as a bundle file of the extension, in a work
// folder, through no link (checked right before each write, as the folder lies in a folder every
// user may write).
bool IsBundleDestination(u16string_view path, HANDLE printer, u16string_view extension, const char* what) {
    return BundleWorkFolder(path, printer, {extension}, what).has_value();
}

// A preset's or quality set's own file as the settings INI names it: a settings file inside the
// printer's data folders (or its driver folder), through no link.
std::optional<u16string> ListedSourceFile(SettingsContext* context, LPCWSTR iniPath, LPCWSTR section,
                                          const u16string& key, const char* what) {
    std::optional<u16string> file = ReadPathValue(iniPath, section, key.c_str());
    if (!file) {
        ReportRefusedPath(key, what, PathRefusalReason::kBadForm);
        return std::nullopt;
    }
    if (!CheckDataPath(ContextPrinterHandle(context), *file, PathUse::kRead, kSettingsFileExtensions, false,
                       what)) {
        return std::nullopt;
    }
    return file;
}

// A list length of the printer's section; nothing when it exceeds the list's length (a list the
// driver did not write).
std::optional<int> ListLength(LPCWSTR iniPath, LPCWSTR section, LPCWSTR key) {
    const UINT n = ReadCount(iniPath, section, key);
    if (n > static_cast<UINT>(kMaxBundleListEntries)) {
        SetLastError(ERROR_BAD_FORMAT);
        return std::nullopt;
    }
    return static_cast<int>(n);
}

// The printer's section and settings INI and the language section of a context.
struct ContextNames {
    u16string printer;
    u16string ini;
    u16string language;
};
ContextNames NamesOf(SettingsContext* context) {
    return {u16string(WView(ContextPrinterName(context))), u16string(WView(ContextIniPath(context))),
            u16string(WView(ContextLanguageCode(context)))};
}

// Sets the extension (last three characters) of a bundle path in place.
void SetExtension(LPWSTR path, std::size_t length, u16string_view extension) {
    std::copy(extension.begin(), extension.end(), path + length - 3);
}

// A buffer of the given characters; null when memory runs out.
std::unique_ptr<WCHAR[]> NewText(std::size_t chars) {
    std::unique_ptr<WCHAR[]> text(new (std::nothrow) WCHAR[chars]);
    if (text) {
        text[0] = 0;
    }
    return text;
}

// Feature event 63 or 64 for the setting-lock module: its argument is a slot holding the address
// of the path text.
void TellLockModule(SettingsContext* context, FeatureEvent event, LPWSTR path) {
    if (HasModelFeature(kLockFeature) && IsAnyLockBitSet(context)) {
        LPWSTR slot = path;
        SendFeatureEvent(context, event, &slot);
    }
}

// A path of a deployed bundle: without a drive letter it is taken relative to the driver
// directory.
u16string ResolveImportPath(SettingsContext* context, const u16string& path) {
    WCHAR resolved[kBundlePathChars] = {};
    std::copy(path.begin(), path.end(), resolved);
    return u16string(WView(ResolveClientPath(resolved, kBundlePathChars, context)));
}

// A file of a deployed bundle to read (the base or a combined file): a settings file inside the
// data folders or the driver folder, through no link.
bool IsImportSource(SettingsContext* context, const u16string& path) {
    return !path.empty() && CheckDataPath(ContextPrinterHandle(context), path, PathUse::kRead,
                                          kBundleReadExtensions, false, "ImportDefaultSettingsFiles");
}

// One list of a deployed bundle (presets or quality sets): the combined file named by index 0 of
// the entry key, then for each entry t the sections named by each of the names followed by t's
// file name, written into t (a file of the extension inside the data folders) under the name.
// False when a section write failed.
bool ImportList(SettingsContext* context, const u16string& base, const u16string& language, LPCWSTR countKey,
                const u16string& entryKey, u16string_view extension, std::initializer_list<u16string> names,
                LPWSTR buffer) {
    const std::optional<u16string> combinedValue =
        ReadPathValue(base.c_str(), language.c_str(), (entryKey + u"0").c_str());
    if (!combinedValue) {
        return true;
    }
    const u16string combined = ResolveImportPath(context, *combinedValue);
    if (!IsImportSource(context, combined)) {
        return true;
    }
    const UINT count = ReadCount(base.c_str(), language.c_str(), countKey);
    if (count > static_cast<UINT>(kMaxBundleListEntries)) {
        ReportRefusedPath(base, "ImportDefaultSettingsFiles", PathRefusalReason::kBadForm);
        return true;
    }
    bool written = true;
    for (UINT i = 1; i <= count; ++i) {
        const std::optional<u16string> value =
            ReadPathValue(base.c_str(), language.c_str(), (entryKey + Decimal(i)).c_str());
        if (!value) {
            continue;
        }
        WCHAR target[kBundlePathChars] = {};
        std::copy(value->begin(), value->end(), target);
        if (!ExpandDefaultFilePath(target, kBundlePathChars, context) ||
            !CheckDataPath(ContextPrinterHandle(context), WView(target), PathUse::kWrite, {extension}, false,
                           "ImportDefaultSettingsFiles")) {
            continue;
        }
        const u16string fileName(FileNameOf(WView(target)));
        for (const u16string& name : names) {
            if (ReadSection(combined.c_str(), (name + fileName).c_str(), buffer, kImportSectionChars) == 0) {
                continue;
            }
            if (!WritePrivateProfileSectionW(name.c_str(), buffer, target)) {
                written = false;
            }
        }
    }
    return written;
}

} // namespace

// --- Naming.

void FormatBase36Name(std::uint32_t value, WCHAR* out) {
    if (!out) {
        return;
    }
    out[6] = 0;
    for (int place = 5; place >= 0; --place) {
        const std::uint32_t digit = value % 36;
        out[place] = static_cast<WCHAR>(digit < 10 ? u'0' + digit : u'A' + digit - 10);
        value /= 36;
    }
}

void IncrementBase36Name(WCHAR* first) {
    if (!first) {
        return;
    }
    for (int place = 5; place >= 0; --place) {
        WCHAR& c = first[place];
        if (c == u'Z') {
            c = u'0';
            continue;
        }
        c = c == u'9' ? u'A' : static_cast<WCHAR>(c + 1);
        return;
    }
}

void DecrementBase36Name(WCHAR* first) {
    if (!first) {
        return;
    }
    for (int place = 5; place >= 0; --place) {
        WCHAR& c = first[place];
        if (c == u'0') {
            c = u'Z';
            continue;
        }
        c = c == u'A' ? u'9' : static_cast<WCHAR>(c - 1);
        return;
    }
}

std::uint32_t PseudoSecondsFromDate(const SYSTEMTIME& time) {
    std::uint32_t value = static_cast<std::uint32_t>(time.wYear) - 1970u;
    value = value * 372u + (static_cast<std::uint32_t>(time.wMonth) - 1u) * 31u +
            static_cast<std::uint32_t>(time.wDay) - 1u;
    value = value * 24u + time.wHour;
    value = value * 60u + time.wMinute;
    return value * 60u + time.wSecond;
}

WCHAR BundleIndexChar(int index) {
    return static_cast<WCHAR>(index < 10 ? u'0' + index : index + 55);
}

// --- Export and removal.

int MakeBundlePath(LPCWSTR settingsFile, LPWSTR buffer, SettingsContext* context) {
    if (!settingsFile || !buffer || !context) {
        return 0;
    }
    u16string name(FileNameOf(WView(settingsFile)));
    if (const std::size_t dot = name.rfind(u'.'); dot != u16string::npos) {
        name.resize(dot);
    }
    const HANDLE printer = ContextPrinterHandle(context);
    const u16string shared = SharedFolderOf(printer);
    if (shared.empty()) {
        return 0;
    }
    const std::size_t room =
        kBundlePathChars > shared.size() + 34 ? kBundlePathChars - (shared.size() + 34) : 0;
    name.resize(std::min(name.size(), room));

    int created = CreateDataFolderOf(context);
    const u16string work = shared + u"\\" + kWorkFolderName;
    if (created) {
        created = CreateFolder(work.c_str(), printer);
    }
    buffer[0] = 0;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char timeText[32] = {};
    std::snprintf(timeText, sizeof timeText, "%04d%02d%02d%02d%02d%02d", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond);
    WCHAR counter[7] = {};
    FormatBase36Name(PseudoSecondsFromDate(now), counter);

    u16string folder = work + u"\\";
    for (const char* c = timeText; *c; ++c) {
        folder.push_back(static_cast<char16_t>(*c));
    }
    folder += name;
    if (created) {
        created = CreateFolder(folder.c_str(), printer);
    }
    const u16string base = folder + u"\\V" + counter + u"1.vsb";
    if (base.size() < kBundlePathChars) {
        std::copy(base.begin(), base.end(), buffer);
        buffer[base.size()] = 0;
    } else {
        created = 0;
    }
    return created ? 1 : 0;
}

int WriteScenarioHeader(LPCWSTR file, SettingsContext* context) {
    if (!file || !context) {
        return 0;
    }
    const u16string version(WView(DriverRecordText(context, EngineDriverSlot::kDriverVersion)));
    const u16string driver(WView(ContextDriverName(context)));
    return WriteKey(file, kScenarioSection, u"DriverType", u"GRYN") &&
                   WriteKey(file, kScenarioSection, u"VstFileOSVersion", u"1") &&
                   WriteKey(file, kScenarioSection, u"DriverVersion", version.c_str()) &&
                   WriteKey(file, kScenarioSection, u"DrvInst", driver.c_str())
               ? 1
               : 0;
}

int WriteBundleBaseFile(LPCWSTR baseFile, LPWSTR buffer, LPCWSTR settingsFile, SettingsContext* context) {
    if (!baseFile || !buffer || !settingsFile || !context) {
        return 0;
    }
    const HANDLE printer = ContextPrinterHandle(context);
    if (!IsBundleDestination(WView(baseFile), printer, u"vsb", "WriteBundleBaseFile")) {
        return 0;
    }
    const ContextNames names = NamesOf(context);
    const LPCWSTR l = names.language.c_str();
    const std::optional<int> presets = ListLength(names.ini.c_str(), names.printer.c_str(), u"Count");
    const std::optional<int> qualities =
        ListLength(names.ini.c_str(), names.printer.c_str(), u"QualityCount");
    if (names.language.empty() || !presets || !qualities) {
        return 0;
    }
    // "%sysdir%" and the base file's name; the character before "." names the entry.
    u16string entry = kSysDir + u16string(FileNameOf(WView(baseFile)));
    const std::size_t indexAt = entry.size() - kIndexFromEnd;
    const std::size_t counterAt = entry.size() - kCounterFromEnd;
    entry.replace(entry.size() - 3, 3, u"vsd");
    if (!WriteKey(baseFile, l, u"NumDeficonfiles", Decimal(*presets).c_str())) {
        return 0;
    }
    for (int index = 1; index <= *presets; ++index) {
        entry[indexAt] = BundleIndexChar(index - 1);
        if (!WriteKey(baseFile, l, (u"Deficonfiles" + Decimal(index)).c_str(), entry.c_str())) {
            return 0;
        }
    }
    IncrementBase36Name(entry.data() + counterAt);
    entry.replace(entry.size() - 3, 3, u"vsq");
    if (!WriteKey(baseFile, l, u"NumDefqualityfiles", Decimal(*qualities).c_str())) {
        return 0;
    }
    for (int index = 1; index <= *qualities; ++index) {
        entry[indexAt] = BundleIndexChar(index - 1);
        if (!WriteKey(baseFile, l, (u"Defqualityfiles" + Decimal(index)).c_str(), entry.c_str())) {
            return 0;
        }
    }
    if (!WriteSettingsFileHeader(baseFile, l, context) || !WritePrinterSectionFields(baseFile, l, context)) {
        return 0;
    }
    if (!WriteKey(baseFile, l, u"FreeSizeCount", Decimal(kFreeSizeCount).c_str())) {
        return 0;
    }
    for (int index = 0; index < kFreeSizeCount; ++index) {
        const u16string section = u"FreeSize" + Decimal(index) + names.language;
        if (!CopySection(names.ini.c_str(), section.c_str(), baseFile, section.c_str(), buffer,
                         kBundleSectionChars)) {
            return 0;
        }
    }
    const UINT stamps = ReadCount(names.ini.c_str(), l, u"StampCount");
    if (stamps > static_cast<UINT>(kMaxBundleStamps)) {
        SetLastError(ERROR_BAD_FORMAT);
        return 0;
    }
    if (!WriteKey(baseFile, l, u"StampCount", Decimal(stamps).c_str())) {
        return 0;
    }
    for (UINT index = 0; index < stamps; ++index) {
        const u16string section = u"Stamp" + Decimal(index) + names.language;
        if (!CopySection(names.ini.c_str(), section.c_str(), baseFile, section.c_str(), buffer,
                         kBundleSectionChars)) {
            return 0;
        }
    }
    return WriteScenarioHeader(baseFile, context) &&
                   WriteKey(baseFile, kScenarioSection, u"DefaultVstName", settingsFile)
               ? 1
               : 0;
}

int WriteBundlePresetFiles(LPWSTR path, LPWSTR buffer, SettingsContext* context) {
    if (!path || !buffer || !context) {
        return 0;
    }
    const HANDLE printer = ContextPrinterHandle(context);
    if (!IsBundleDestination(WView(path), printer, u"vsb", "WriteBundlePresetFiles")) {
        return 0;
    }
    const ContextNames names = NamesOf(context);
    const LPCWSTR l = names.language.c_str();
    const std::optional<int> presets = ListLength(names.ini.c_str(), names.printer.c_str(), u"Count");
    if (names.language.empty() || !presets) {
        return 0;
    }
    const std::size_t length = WView(path).size();
    for (int i = 0; i < *presets; ++i) {
        path[length - kIndexFromEnd] = BundleIndexChar(i);
        SetExtension(path, length, u"vsd");
        const u16string key = u"PresetList" + Decimal(i);
        const std::optional<u16string> file = ListedSourceFile(
            context, names.ini.c_str(), names.printer.c_str(), key, "WriteBundlePresetFiles");
        if (!file || !IsBundleDestination(WView(path), printer, u"vsd", "WriteBundlePresetFiles") ||
            !CopySection(file->c_str(), names.printer.c_str(), path, l, buffer, kBundleSectionChars)) {
            return 0;
        }
        if (!ReadWholeValue(names.ini.c_str(), names.printer.c_str(), (key + u"Name").c_str(), buffer,
                            kBundleSectionChars) ||
            !WriteKey(path, l, u"setname", buffer) ||
            !ReadWholeValue(names.ini.c_str(), names.printer.c_str(), (key + u"Comment").c_str(), buffer,
                            kBundleSectionChars) ||
            !WriteKey(path, l, u"setcomment", buffer)) {
            return 0;
        }
        for (LPCWSTR section : {u"condition", u"disable"}) {
            if (ReadSection(file->c_str(), section, buffer, kBundleSectionChars) != 0 &&
                !WritePrivateProfileSectionW(section, buffer, path)) {
                return 0;
            }
        }
        if (!WriteScenarioHeader(path, context)) {
            return 0;
        }
    }
    return 1;
}

int WriteBundleQualityFiles(LPWSTR path, LPWSTR buffer, SettingsContext* context) {
    if (!path || !buffer || !context) {
        return 0;
    }
    const HANDLE printer = ContextPrinterHandle(context);
    if (!IsBundleDestination(WView(path), printer, u"vsd", "WriteBundleQualityFiles") &&
        !IsBundleDestination(WView(path), printer, u"vsb", "WriteBundleQualityFiles")) {
        return 0;
    }
    const ContextNames names = NamesOf(context);
    const LPCWSTR l = names.language.c_str();
    const std::optional<int> qualities =
        ListLength(names.ini.c_str(), names.printer.c_str(), u"QualityCount");
    if (names.language.empty() || !qualities) {
        return 0;
    }
    const std::size_t length = WView(path).size();
    IncrementBase36Name(path + length - kCounterFromEnd);
    int answer = 1;
    for (int i = 0; i < *qualities && answer; ++i) {
        path[length - kIndexFromEnd] = BundleIndexChar(i);
        SetExtension(path, length, u"vsq");
        const u16string key = u"QualityList" + Decimal(i);
        const std::optional<u16string> file = ListedSourceFile(
            context, names.ini.c_str(), names.printer.c_str(), key, "WriteBundleQualityFiles");
        answer = file && IsBundleDestination(WView(path), printer, u"vsq", "WriteBundleQualityFiles") &&
                 CopySection(file->c_str(), names.printer.c_str(), path, l, buffer, kBundleSectionChars) &&
                 ReadWholeValue(names.ini.c_str(), names.printer.c_str(), (key + u"Name").c_str(), buffer,
                                kBundleSectionChars) &&
                 WriteKey(path, l, u"qualityname", buffer) && WriteScenarioHeader(path, context);
    }
    DecrementBase36Name(path + length - kCounterFromEnd);
    return answer;
}

int WriteBundleListFile(LPWSTR path, LPCWSTR settingsFile, SettingsContext* context) {
    if (!path || !settingsFile || !context) {
        return 0;
    }
    const ContextNames names = NamesOf(context);
    const std::optional<int> presets = ListLength(names.ini.c_str(), names.printer.c_str(), u"Count");
    const std::optional<int> qualities =
        ListLength(names.ini.c_str(), names.printer.c_str(), u"QualityCount");
    const std::optional<u16string> list = WithExtension(WView(settingsFile), u"lst");
    u16string kept(WView(path));
    if (!presets || !qualities || !list || kept.size() < kBundleNameChars) {
        return 0;
    }
    std::copy(list->begin(), list->end(), path);
    path[list->size()] = 0;
    const LPCWSTR file = list->c_str();

    const std::size_t indexAt = kept.size() - kIndexFromEnd;
    kept[indexAt] = u'1';
    kept.replace(kept.size() - 3, 3, u"vsb");
    if (!WriteKey(file, kScenarioSection, u"KESMOGRYNDriverFileList", u"1") ||
        !WriteKey(file, kScenarioSection, u"DefaultVst", kept.c_str())) {
        return 0;
    }
    kept.replace(kept.size() - 3, 3, u"vsd");
    for (int i = 0; i < *presets; ++i) {
        kept[indexAt] = BundleIndexChar(i);
        if (!WriteKey(file, kScenarioSection, (u"OtherFiles" + Decimal(i + 1)).c_str(), kept.c_str())) {
            return 0;
        }
    }
    kept.replace(kept.size() - 3, 3, u"vsq");
    IncrementBase36Name(kept.data() + kept.size() - kCounterFromEnd);
    for (int i = 0; i < *qualities; ++i) {
        kept[indexAt] = BundleIndexChar(i);
        if (!WriteKey(file, kScenarioSection, (u"OtherFiles" + Decimal(*presets + i + 1)).c_str(),
                      kept.c_str())) {
            return 0;
        }
    }
    return WriteScenarioHeader(file, context);
}

int ExportSettingsBundle(LPCWSTR settingsFile, LPCWSTR baseFile, SettingsContext* context) {
    if (!settingsFile || !baseFile || !context || WView(baseFile).size() >= kBundlePathChars) {
        return 0;
    }
    if (!IsBundleDestination(WView(baseFile), ContextPrinterHandle(context), u"vsb",
                             "ExportSettingsBundle")) {
        return 0;
    }
    const std::unique_ptr<WCHAR[]> buffer = NewText(kBundleSectionChars);
    if (!buffer) {
        return 0;
    }
    WCHAR path[kBundlePathChars] = {};
    std::copy_n(baseFile, WView(baseFile).size(), path);
    if (!WriteScenarioHeader(settingsFile, context) ||
        !WriteBundleBaseFile(baseFile, buffer.get(), settingsFile, context) ||
        !WriteBundlePresetFiles(path, buffer.get(), context)) {
        return 0;
    }
    TellLockModule(context, FeatureEvent::kBundlePresetFilesWritten, path);
    if (!WriteBundleQualityFiles(path, buffer.get(), context)) {
        return 0;
    }
    TellLockModule(context, FeatureEvent::kBundleQualityFilesWritten, path);
    return WriteBundleListFile(path, settingsFile, context);
}

int RemoveBundleFolder(LPCWSTR path, HANDLE printer) {
    if (!path) {
        return 0;
    }
    const std::optional<u16string> folder =
        BundleWorkFolder(WView(path), printer, {u"vsb", u"vsd", u"vsq"}, "RemoveBundleFolder");
    if (!folder) {
        return 0;
    }
    const u16string pattern = *folder + u"\\*.*";
    if (!DeleteFilesInFolder(pattern.c_str(), printer)) {
        return 0;
    }
    return RemoveDirectoryW(folder->c_str()) ? 1 : 0;
}

int DeleteScenarioBundle(LPCWSTR settingsFile, HANDLE printer) {
    if (!settingsFile) {
        return 1;
    }
    const std::optional<u16string> list = WithExtension(WView(settingsFile), u"lst");
    if (!list || !FileExists(list->c_str())) {
        return 1;
    }
    // Only a list file of a bundle is taken: one that says so.
    WCHAR mark[8] = {};
    GetPrivateProfileStringW(kScenarioSection, u"KESMOGRYNDriverFileList", u"", mark, 8, list->c_str());
    if (WView(mark) != u"1") {
        return 1;
    }
    if (const std::optional<u16string> base = ReadPathValue(list->c_str(), kScenarioSection, u"DefaultVst")) {
        RemoveBundleFolder(base->c_str(), printer);
    }
    DeleteFileForce(list->c_str());
    return 1;
}

// --- Import.

int ImportDefaultSettingsFiles(SettingsContext* context) {
    if (!context) {
        return 1;
    }
    const u16string modelIni(WView(ContextModelIniPath(context)));
    const u16string language(WView(ContextLanguageCode(context)));
    if (!HasDrive(modelIni) || language.empty()) {
        return 1;
    }
    const std::optional<u16string> value = ReadPathValue(modelIni.c_str(), language.c_str(), u"DefaultVst");
    if (!value) {
        return 1;
    }
    const u16string base = ResolveImportPath(context, *value);
    if (!IsImportSource(context, base)) {
        return 1;
    }
    const std::unique_ptr<WCHAR[]> buffer = NewText(kImportSectionChars);
    if (!buffer) {
        return 0;
    }
    const bool presets = ImportList(context, base, language, u"NumDeficonfiles", u"Deficonfiles", u"vsd",
                                    {u"condition", u"disable", language}, buffer.get());
    const bool qualities = ImportList(context, base, language, u"NumDefqualityfiles", u"Defqualityfiles",
                                      u"vsq", {language}, buffer.get());
    return presets && qualities ? 1 : 0;
}

} // namespace gryn::ui
