// The model database INI "kesdb.ini".
#include "printer_data/model_database.h"

#include "contexts/environment_ui.h"
#include "printer_data/safe_paths.h"
#include "contexts/ui_text.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "settings/engine/ui.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace gryn::ui {

namespace {

constexpr WCHAR kDatabaseName[] = u"kesdb.ini";
// A model name is read into 33 characters.
constexpr DWORD kModelNameChars = 33;
constexpr DWORD kValueChars = 261;
// The list sections read at most: a model INI cannot make the walk endless.
constexpr int kMaxListedModels = 256;

// What the registration writes for one model; an empty value is not written.
struct ModelEntry {
    std::u16string model;
    std::u16string loadDll;
    std::u16string resDll;
    std::u16string version;
};

// The files and names the registration reads.
struct Sources {
    std::u16string modelIni;
    std::u16string installerIni;
    std::u16string driverName;
    std::u16string packageLibrary;
    std::u16string database;
    std::u16string systemDir;
};

std::u16string ReadValue(const std::u16string& file, std::u16string section, LPCWSTR key,
                         DWORD chars = kValueChars) {
    EscapeIniBracketsUi(section.data());
    std::vector<WCHAR> value(chars);
    GetPrivateProfileStringW(section.c_str(), key, u"", value.data(), chars, file.c_str());
    return value.data();
}

// The model the section names for the driver, leading blanks skipped; empty when none.
std::u16string ReadModelName(const Sources& s, const std::u16string& section) {
    std::u16string name = ReadValue(s.modelIni, section, s.driverName.c_str(), kModelNameChars);
    return name.substr(std::min(name.find_first_not_of(u' '), name.size()));
}

bool IsPlainLibraryName(std::u16string_view name) {
    if (name.empty() || name.size() >= kEnginePathChars || name == u"." || name == u".." ||
        name.find_first_of(u"\\/:<>\"|?*") != std::u16string_view::npos) {
        return false;
    }
    for (char16_t c : name) {
        if (c < 0x20) {
            return false;
        }
    }
    const std::size_t dot = name.rfind(u'.');
    return dot != std::u16string_view::npos && dot > 0 && EqualsNoCase(name.substr(dot + 1), u"dll");
}

// The library value as the registration takes it: empty stays empty; a name that is no plain
// library file name is refused, reported and taken as empty.
std::u16string TakeLibrary(std::u16string value) {
    if (value.empty() || IsPlainLibraryName(value)) {
        return value;
    }
    ReportRefusedPath(value, "RegisterModelDlls",
                      value.find_first_of(u"\\/:") == std::u16string::npos && value != u"." && value != u".."
                          ? PathRefusalReason::kExtension
                          : PathRefusalReason::kBadForm);
    return {};
}

Sources SourcesOf(SettingsContext* context) {
    Sources s;
    s.modelIni = WView(ContextModelIniPath(context));
    s.installerIni = WView(GetInstallerIniPath(context));
    WCHAR name[kEnginePathChars] = {};
    GetDriverNameOfPrinter(ContextPrinterHandle(context), name, kEnginePathChars);
    s.driverName = name;
    s.packageLibrary = WView(DriverRecordText(context, EngineDriverSlot::kPackageLibrary));
    WCHAR system[kEnginePathChars] = {};
    const UINT length = GetSystemDirectoryW(system, kEnginePathChars);
    if (length > 0 && length < kEnginePathChars) {
        s.systemDir = system;
        s.database = s.systemDir + u"\\" + kDatabaseName;
    }
    return s;
}

std::u16string Number(int value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The entries the registration writes: of the listed models (list form) or of the model of
// "Models" (single form; none when it names no model). Without a package library the entries
// carry no values. False when no model is named at all.
bool CollectEntries(const Sources& s, std::vector<ModelEntry>& entries) {
    const bool named = !s.packageLibrary.empty();
    if (!ReadModelName(s, u"Models1").empty()) {
        for (int i = 1; i <= kMaxListedModels; ++i) {
            ModelEntry entry{ReadModelName(s, u"Models" + Number(i))};
            if (entry.model.empty()) {
                break;
            }
            if (named) {
                entry.loadDll = TakeLibrary(ReadValue(s.installerIni, entry.model, u"LoadDll32"));
                entry.version = ReadValue(s.installerIni, entry.model, u"Version32");
                entry.resDll = TakeLibrary(ReadValue(s.modelIni, entry.model, u"ResDll"));
            }
            entries.push_back(std::move(entry));
        }
        return true;
    }
    ModelEntry entry{ReadModelName(s, u"Models")};
    if (entry.model.empty()) {
        return false;
    }
    if (named) {
        entry.loadDll = TakeLibrary(ReadValue(s.installerIni, entry.model, u"LoadDll32"));
        entry.version = ReadValue(s.installerIni, entry.model, u"Version32");
        entry.resDll = TakeLibrary(s.packageLibrary);
    }
    entries.push_back(std::move(entry));
    return true;
}

bool MayWriteDatabase(const Sources& s) {
    return !s.database.empty() &&
           AcceptPath(s.database.c_str(), {s.systemDir}, {u"ini"}, "RegisterModelDlls");
}

void WriteEntries(const Sources& s, const std::vector<ModelEntry>& entries) {
    for (const ModelEntry& e : entries) {
        std::u16string section = e.model;
        EscapeIniBracketsUi(section.data());
        const std::pair<LPCWSTR, const std::u16string*> values[] = {
            {u"LoadDll", &e.loadDll}, {u"ResDll", &e.resDll}, {u"Version", &e.version}};
        for (const auto& [key, value] : values) {
            if (!value->empty()) {
                IniWriteString(section.c_str(), key, value->c_str(), s.database.c_str());
            }
        }
    }
}

// True when a value the registration writes differs from the database's.
bool Differs(const Sources& s, const std::vector<ModelEntry>& entries) {
    for (const ModelEntry& e : entries) {
        const std::pair<LPCWSTR, const std::u16string*> values[] = {
            {u"LoadDll", &e.loadDll}, {u"ResDll", &e.resDll}, {u"Version", &e.version}};
        for (const auto& [key, value] : values) {
            if (!value->empty() && !EqualsNoCase(ReadValue(s.database, e.model, key), *value)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

int RegisterModelDlls(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const Sources s = SourcesOf(context);
    std::vector<ModelEntry> entries;
    if (!CollectEntries(s, entries)) {
        return 0;
    }
    if (!MayWriteDatabase(s)) {
        return 0;
    }
    WriteEntries(s, entries);
    return 1;
}

int RegisterAllModelDlls(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const Sources s = SourcesOf(context);
    if (s.packageLibrary.empty()) {
        return 1;
    }
    std::vector<ModelEntry> entries;
    if (!CollectEntries(s, entries)) {
        return 0;
    }
    return Differs(s, entries) ? RegisterModelDlls(context) : 1;
}

} // namespace gryn::ui
