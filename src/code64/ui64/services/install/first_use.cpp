// First use per user: brings the calling user's settings INI and settings files up to the
// installed driver before a sheet or an answer needs them, the per-machine setup of a printer
// connection, the install stamps and the two one-time corrections of a user's files.
//
// The user INI lies in the user's data folder, the shared INI in the printer's shared data
// folder. Paths read from either INI, or from the old INI of the LocalAppDataLow folder, are
// taken only as plain file names with a settings-file extension, written only inside the user's
// data folder and never through a link (safe_paths.h); a refused path is reported and skipped.
#include "install/first_use.h"

#include "install/batch_install.h"
#include "printer_data/data_folders.h"
#include "lists/default_presets_ui.h"
#include "contexts/environment_ui.h"
#include "contexts/field_access.h"
#include "printer_data/file_utilities.h"
#include "install/install_defaults.h"
#include "install/install_events.h"
#include "install/install_stamp.h"
#include "credentials/job_credential_ui.h"
#include "lists/list_migration.h"
#include "printer_data/printer_data_ui.h"
#include "printer_data/safe_paths.h"
#include "contexts/ui_context.h"
#include "contexts/ui_text.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace gryn::ui {

namespace {

using std::u16string;
using std::u16string_view;

constexpr std::size_t kPathChars = 260;
// A section is read in one piece of this many characters; a longer one is read whole with a
// larger buffer, up to kLongestSection characters, and never written back cut.
constexpr DWORD kSectionChars = 61440;
constexpr DWORD kLongestSection = 16 * kSectionChars;
constexpr std::uint32_t kMissingVersion = 0xFFFF;

constexpr WCHAR kBatchInstallDone[] = u"BatchInstallDone";
constexpr WCHAR kInstVersion[] = u"DrvInstVersion";
constexpr WCHAR kInstTime[] = u"DrvInstTime";
constexpr WCHAR kFirstInstTime[] = u"DrvFirstInstTime";
constexpr WCHAR kVstVersion[] = u"VstVersion";
constexpr WCHAR kTsCorrectDone[] = u"TSIniCorrectDone";
constexpr WCHAR kLocalLowDone[] = u"LocalLowCorrectDone";
constexpr WCHAR kCount[] = u"Count";
constexpr WCHAR kQualityCount[] = u"QualityCount";

// The creation flags of the user-interface contexts made here without waiting for the global mutex
// (the callers hold it) and without the administrator test.
constexpr CreateFlags kContextNoMutex = CreateFlags::kNoGlobalMutex | CreateFlags::kSkipAdminTest;

// The printer information (level 2) given, or one fetched for the call.
class PrinterInfo {
  public:
    PrinterInfo(HANDLE printer, const PRINTER_INFO_2W* given) : info_(given) {
        if (!info_ && printer) {
            bytes_ = ReadPrinterInfo2(printer);
            if (!bytes_.empty()) {
                info_ = reinterpret_cast<const PRINTER_INFO_2W*>(bytes_.data());
            }
        }
    }
    const PRINTER_INFO_2W* get() const { return info_; }

  private:
    std::vector<BYTE> bytes_;
    const PRINTER_INFO_2W* info_;
};

u16string DriverVersion() {
    return u16string(WView(TemplateDriverRecordText(EngineDriverSlot::kDriverVersion)));
}

// The printer section's name: the printer name of the information when it is shorter than 260
// characters, else the handle's.
u16string PrinterSection(HANDLE printer, const PRINTER_INFO_2W* info) {
    if (info) {
        const u16string_view name = WView(info->pPrinterName);
        return name.size() < kPathChars ? u16string(name) : u16string();
    }
    WCHAR name[kPathChars] = {};
    CopyPrinterNameOfHandle(printer, name, kPathChars);
    return u16string(name);
}

// Kind 1 the user INI, any other kind the shared INI; empty when it cannot be built.
u16string IniPath(int kind, HANDLE printer, const PRINTER_INFO_2W* info) {
    PrinterInfo own(printer, info);
    WCHAR path[kPathChars] = {};
    return GetSettingsIniPath(path, kPathChars, kind, printer, own.get()) ? u16string(path) : u16string();
}

u16string FolderOf(u16string_view path) {
    const std::size_t cut = path.rfind(u'\\');
    return cut == u16string_view::npos ? u16string() : u16string(path.substr(0, cut));
}

u16string NameOf(u16string_view path) {
    const std::size_t cut = path.rfind(u'\\');
    return u16string(cut == u16string_view::npos ? path : path.substr(cut + 1));
}

u16string ReadText(LPCWSTR section, LPCWSTR key, LPCWSTR file) {
    WCHAR value[kPathChars] = {};
    GetPrivateProfileStringW(section, key, u"", value, kPathChars, file);
    return u16string(value);
}

int ReadInt(LPCWSTR section, LPCWSTR key, int fallback, LPCWSTR file) {
    return static_cast<int>(GetPrivateProfileIntW(section, key, fallback, file));
}

bool WriteText(LPCWSTR section, LPCWSTR key, u16string_view value, LPCWSTR file) {
    const u16string text(value);
    return IniWriteString(section, key, text.c_str(), file) != FALSE;
}

u16string PresetPathKey(int i) {
    return u"PresetList" + Decimal(i);
}
u16string QualityPathKey(int i) {
    return u"QualityList" + Decimal(i);
}

// A device name the file system reserves, whatever extension follows.
bool IsDeviceName(u16string_view name) {
    u16string base(name.substr(0, name.find(u'.')));
    while (!base.empty() && base.back() == u' ') {
        base.pop_back();
    }
    for (char16_t& c : base) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    if (base == u"CON" || base == u"PRN" || base == u"AUX" || base == u"NUL" || base == u"CONIN$" ||
        base == u"CONOUT$") {
        return true;
    }
    return base.size() == 4 && (base.starts_with(u"COM") || base.starts_with(u"LPT")) && base[3] >= u'0' &&
           base[3] <= u'9';
}

// A plain file name: no folder, drive or stream part, no "..", no device name, no wildcard or
// control character, not ending in a dot or blank, and (when extensions are given) one of them.
bool IsPlainFileName(u16string_view name, std::initializer_list<u16string_view> extensions) {
    if (name.empty() || name.size() >= kPathChars || name.find(u"..") != u16string_view::npos ||
        name.back() == u'.' || name.back() == u' ' || IsDeviceName(name)) {
        return false;
    }
    for (char16_t c : name) {
        if (c < 0x20 || u16string_view(u"\\/:*?\"<>|").find(c) != u16string_view::npos) {
            return false;
        }
    }
    if (extensions.size() == 0) {
        return true;
    }
    const std::size_t dot = name.rfind(u'.');
    if (dot == u16string_view::npos) {
        return false;
    }
    for (u16string_view extension : extensions) {
        if (EqualsNoCase(name.substr(dot + 1), extension)) {
            return true;
        }
    }
    return false;
}

// The settings-file extensions a user's list file may carry (the defaults are "vsd" and "vsq").
constexpr std::initializer_list<u16string_view> kListFileExtensions = {u"vsd", u"vsq", u"vsr", u"vst"};

// The path of a file of the user's data folder for a name read from outside; empty (and the
// refusal reported) unless the name is plain and the path an accepted settings file there.
u16string UserFileFor(HANDLE printer, u16string_view userFolder, u16string_view name, const char* what) {
    const u16string path = u16string(userFolder) + u'\\' + u16string(name);
    if (!IsPlainFileName(name, kListFileExtensions)) {
        ReportRefusedPath(path, what, PathRefusalReason::kBadForm);
        return u16string();
    }
    if (!CheckDataPath(printer, path, PathUse::kWrite, kListFileExtensions, false, what)) {
        return u16string();
    }
    return path;
}

// Reads a section whole: the double-NUL list of its lines, empty when the section is missing or
// empty. A section longer than kLongestSection characters is refused (nullopt): it is never
// taken cut.
std::optional<std::vector<WCHAR>> ReadSection(LPCWSTR section, LPCWSTR file) {
    for (DWORD size = kSectionChars; size <= kLongestSection; size *= 2) {
        std::vector<WCHAR> buffer(size, 0);
        const DWORD n = GetPrivateProfileSectionW(section, buffer.data(), size, file);
        if (n + 2 < size) {
            buffer.resize(n + 2);
            buffer[n] = 0;
            buffer[n + 1] = 0;
            if (n == 0) {
                buffer.clear();
            }
            return buffer;
        }
    }
    return std::nullopt;
}

// Copies a section whole from one file into another; a missing or empty section is not written.
// 1 when the section was copied, 0 when there was nothing to copy or it could not be.
int CopySection(LPCWSTR section, LPCWSTR from, LPCWSTR to) {
    const auto lines = ReadSection(section, from);
    if (!lines) {
        ReportRefusedPath(WView(from), "CopySection: a section too long to copy whole",
                          PathRefusalReason::kBadForm);
        return 0;
    }
    if (lines->empty()) {
        return 0;
    }
    return WritePrivateProfileSectionW(section, lines->data(), to) ? 1 : 0;
}

// Copies the printer section and the further named sections of a settings file into another.
void CopyFileSections(LPCWSTR printerSection, std::initializer_list<LPCWSTR> more, LPCWSTR from, LPCWSTR to) {
    CopySection(printerSection, from, to);
    for (LPCWSTR section : more) {
        CopySection(section, from, to);
    }
}

// A 14-digit install stamp ("%04d%02d%02d%02d%02d%02d" of the local time) as one number that
// orders as the times do; nullopt for an empty or unparsable stamp, which counts as missing.
std::optional<std::uint64_t> ParseStamp(u16string_view text) {
    if (text.size() != 14) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - u'0');
    }
    const std::uint64_t second = value % 100, minute = value / 100 % 100, hour = value / 10000 % 100,
                        day = value / 1000000 % 100, month = value / 100000000 % 100;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    return value;
}

} // namespace

int EnsureUserSetup(HANDLE printer) {
    return UpdateUserFiles(printer, 1, nullptr);
}

namespace {

// The per-machine setup of a printer connection. 0 when a step of a first setup failed (the
// call ends with 0), else 1.
int SetUpConnection(HANDLE printer, const PRINTER_INFO_2W* info) {
    const u16string section = PrinterSection(printer, info);
    const u16string shared = IniPath(0, printer, info);
    if (section.empty() || shared.empty()) {
        return 1;
    }
    const u16string version = DriverVersion();
    if (ReadInt(section.c_str(), kBatchInstallDone, 0, shared.c_str()) != 0) {
        if (!EqualsNoCase(ReadText(section.c_str(), kInstVersion, shared.c_str()), version)) {
            ContextHold context(CreateContextExUi(printer, printer, nullptr, CreateFlags::kSkipAdminTest,
                                                  ContextKind::kUserInterface));
            if (context) {
                EnsureUserFolders(context.get(), PresetInstallFlags::kKeepCopy);
                RefreshAfterLoad(nullptr, context.get());
                ResetDataFolderSecurity(context.get());
                // The context is parked before the version is stamped.
                context.reset();
                WriteText(section.c_str(), kInstVersion, version, shared.c_str());
            }
        }
        return 1;
    }
    if (IsTerminalServer(printer)) {
        WriteText(section.c_str(), kBatchInstallDone, u"1", shared.c_str());
        WriteText(section.c_str(), kInstVersion, version, shared.c_str());
        return 1;
    }
    {
        InstallInProgressScope installing;
        OnPrinterInstallEvent(printer, nullptr, 0, kInstallEventFirstUse);
    }
    WriteInstallStamp(printer, 1, 0);
    WriteText(section.c_str(), kInstVersion, version, shared.c_str());
    if (!CopyDefaultSettingsFiles(printer) || !UpgradeUserSettingsFiles(printer, kUserFilesFirstUse) ||
        MergeBatchInstallSettings(printer, info) != 0) {
        return 0;
    }
    return 1;
}

} // namespace

int UpdateUserFiles(HANDLE printer, std::uint32_t mode, const PRINTER_INFO_2W* given) {
    PrinterInfo fetched(printer, given);
    const PRINTER_INFO_2W* info = fetched.get();
    if (info && (mode & 1) && info->pServerName && !SetUpConnection(printer, info)) {
        return 0;
    }
    if (!IsTerminalServer(printer)) {
        return UpdateClientFiles(printer, info);
    }
    WCHAR profile[kPathChars] = {};
    if (!GetProfileFolder(profile, static_cast<int>(kPathChars), printer)) {
        return 1;
    }
    if (IsOsVersion6OrLater()) {
        GlobalMutexHold held;
        if (!CopyFromLocalLowFolder(printer, info)) {
            return 0;
        }
    }
    int correction = 0;
    {
        GlobalMutexHold held;
        correction = GetTsIniCorrectionState(printer, info);
        if (correction == 2) {
            correction = CorrectTsIniPaths(printer, info);
        }
    }
    if (correction == 1) {
        return 0;
    }
    std::uint16_t state = kUserFilesCurrent;
    if (!GetUserFilesState(printer, &state, info)) {
        return 0;
    }
    if (correction == 3) {
        state = kUserFilesFirstUse;
    }
    switch (state) {
    case kUserFilesFirstUse:
        if (!CopyDefaultSettingsFiles(printer) || !UpgradeUserSettingsFiles(printer, state) ||
            MergeBatchInstallSettings(printer, info) != 0) {
            return 0;
        }
        return 1;
    case kUserFilesNewerInstall:
    case kUserFilesNewerInstallAdmin:
        if (!UpgradeUserSettingsFiles(printer, state) || MergeBatchInstallSettings(printer, info) != 0) {
            return 0;
        }
        return 1;
    default:
        return 1;
    }
}

int GetUserFilesState(HANDLE printer, std::uint16_t* state, const PRINTER_INFO_2W* info) {
    if (!state) {
        return 0;
    }
    *state = kUserFilesCurrent;
    const u16string user = IniPath(1, printer, info);
    if (user.empty()) {
        return 0;
    }
    if (!FileExists(user.c_str())) {
        *state = kUserFilesFirstUse;
        return 1;
    }
    const u16string shared = IniPath(0, printer, info);
    if (shared.empty()) {
        return 0;
    }
    GlobalMutexHold held;
    const u16string section = PrinterSection(printer, info);
    // Stamps compare as times; one that does not parse counts as missing.
    const auto userTime = ParseStamp(ReadText(section.c_str(), kInstTime, user.c_str()));
    const auto firstTime = ParseStamp(ReadText(section.c_str(), kFirstInstTime, shared.c_str()));
    if (!userTime || (firstTime && *userTime < *firstTime)) {
        *state = kUserFilesFirstUse;
        return 1;
    }
    const auto sharedTime = ParseStamp(ReadText(section.c_str(), kInstTime, shared.c_str()));
    if (!sharedTime || *sharedTime <= *userTime) {
        *state = kUserFilesCurrent;
        return 1;
    }
    DWORD adminChange = 0;
    *state = ReadAdminChange(printer, &adminChange) ? kUserFilesNewerInstallAdmin : kUserFilesNewerInstall;
    return 1;
}

int GetUserFilesStateP(HANDLE printer, std::uint16_t* state) {
    PrinterInfo fetched(printer, nullptr);
    if (!fetched.get()) {
        return 0;
    }
    return GetUserFilesState(printer, state, fetched.get());
}

int CopyDefaultSettingsFiles(HANDLE printer) {
    const u16string user = IniPath(1, printer, nullptr);
    if (user.empty()) {
        return 0;
    }
    const u16string userFolder = FolderOf(user);
    CreateFolder(userFolder.c_str(), printer);
    GlobalMutexHold held;
    const u16string section = PrinterSection(printer, nullptr);
    const u16string shared = IniPath(0, printer, nullptr);
    if (section.empty() || shared.empty()) {
        return 0;
    }
    auto copyList = [&](LPCWSTR countKey, u16string (*pathKey)(int), u16string_view extension) {
        const int count = ReadInt(section.c_str(), countKey, 0, shared.c_str());
        for (int i = 0; i < count; ++i) {
            u16string source = ReadText(section.c_str(), pathKey(i).c_str(), shared.c_str());
            const std::size_t dot = source.rfind(u'.');
            if (source.empty() || dot == u16string::npos || dot < source.rfind(u'\\')) {
                continue;
            }
            source = source.substr(0, dot + 1) + u16string(extension);
            const u16string target =
                UserFileFor(printer, userFolder, NameOf(source), "CopyDefaultSettingsFiles");
            if (!target.empty()) {
                // The source is checked by the copy itself (a data folder or the driver folder).
                CopySettingsFileMode(target.c_str(), source.c_str(), 2, printer);
            }
        }
    };
    copyList(kCount, PresetPathKey, u"vsd");
    copyList(kQualityCount, QualityPathKey, u"vsq");
    return 1;
}

namespace {

// The default-lock refresh of an upgrade: when the model has feature 2, the lock information is
// set and the default is locked.
void RefreshLockedDefault(SettingsContext* context) {
    if (HasModelFeature(2) && GetLockInfo(context) != 0 && IsDefaultLocked(context)) {
        RefreshDefaultDevmode(context);
    }
}

std::uint32_t ReadVersion(LPCWSTR section, const u16string& file) {
    if (file.empty()) {
        return 0;
    }
    return static_cast<std::uint32_t>(
        ReadInt(section, kVstVersion, static_cast<int>(kMissingVersion), file.c_str()));
}

} // namespace

int UpgradeUserSettingsFiles(HANDLE printer, int state) {
    const ContextHold hold(
        CreateContextExUi(printer, printer, nullptr, kContextNoMutex, ContextKind::kUserInterface));
    SettingsContext* context = hold.get();
    if (!context) {
        return 0;
    }
    enum { kUpdate, kReinitialise, kRefresh } choice = kReinitialise;
    if (state != 1 && state != 3 && state != 4) {
        std::uint32_t userVersion = 0;
        std::uint32_t sharedVersion = 0;
        {
            GlobalMutexHold held;
            const u16string language(WView(ContextLanguageCode(context)));
            userVersion = ReadVersion(language.c_str(), IniPath(1, printer, nullptr));
            sharedVersion = ReadVersion(language.c_str(), IniPath(0, printer, nullptr));
        }
        if (userVersion == kMissingVersion || sharedVersion == kMissingVersion) {
            return 1;
        }
        switch (CompareSettingsVersions(userVersion, sharedVersion)) {
        case 1:
            choice = kUpdate;
            break;
        case 2:
            choice = kReinitialise;
            break;
        default:
            choice = kRefresh;
            break;
        }
    }
    JobCredentialSendDriverInfo(context);
    if (HasModelFeature(1)) {
        ReadPrintNotificationCaps(context, 1);
    }
    switch (choice) {
    case kUpdate:
        EnsureUserFolders(context, PresetInstallFlags::kKeepCopy);
        RefreshAfterLoad(printer, context);
        InitUserIniFromModel(printer, 0, 1, context);
        RefreshLockedDefault(context);
        break;
    case kReinitialise: {
        if (!OnPrinterInstallEvent(printer, nullptr, 0, kInstallEventUserFiles)) {
            return 0;
        }
        const u16string target(WView(ContextIniPath(context)));
        const u16string model(WView(ContextModelIniPath(context)));
        MigrateUserLists(target.c_str(), model.c_str(), context);
        ReadPrinterInformation(nullptr, target.c_str(), model.c_str());
        MigrateSettingsFile(target.c_str(), model.c_str(), context);
        break;
    }
    case kRefresh:
        EnsureUserFolders(context, PresetInstallFlags::kKeepCopy);
        InitUserIniFromModel(printer, 0, 1, context);
        break;
    }
    CreateJobFolders(printer);
    int result = 1;
    if (WriteInstallStamp(printer, 1, 1)) {
        ResetDataFolderSecurity(context);
    } else {
        result = 0;
    }
    return result;
}

int UpdateClientFiles(HANDLE printer, const PRINTER_INFO_2W* info) {
    if (!info || !info->pServerName) {
        return 1;
    }
    WCHAR folder[kPathChars] = {};
    const int found = FindDataFile(printer, u"_GRYNDirectoryClient", folder, kPathChars);
    if (found < 0) {
        return 0;
    }
    if (found == 0) {
        return 1;
    }
    return UpgradeSharedIniVersion(printer);
}

int UpgradeSharedIniVersion(HANDLE printer) {
    const u16string shared = IniPath(0, printer, nullptr);
    if (shared.empty()) {
        return 0;
    }
    const u16string section = PrinterSection(printer, nullptr);
    const std::uint32_t current = DriverSettingsFileVersion();
    const std::uint32_t version = ReadVersion(section.c_str(), shared);
    const int decision = version == kMissingVersion ? 2 : CompareSettingsVersions(version, current);
    ContextHold context;
    if (decision == 1) {
        context = ContextHold(
            CreateContextExUi(printer, printer, nullptr, kContextNoMutex, ContextKind::kUserInterface));
        if (context) {
            JobCredentialSendDriverInfo(context.get());
            EnsureUserFolders(context.get(), PresetInstallFlags::kKeepCopy);
            RefreshAfterLoad(printer, context.get());
            InitUserIniFromModel(printer, 0, 1, context.get());
            RefreshLockedDefault(context.get());
        }
    } else if (decision == 2) {
        if (!OnPrinterInstallEvent(printer, nullptr, 0, kInstallEventConnection)) {
            return 0;
        }
        context = ContextHold(
            CreateContextExUi(printer, printer, nullptr, kContextNoMutex, ContextKind::kUserInterface));
        if (context) {
            JobCredentialSendDriverInfo(context.get());
        }
    } else {
        if (EqualsNoCase(ReadText(section.c_str(), kInstVersion, shared.c_str()), DriverVersion())) {
            return 1;
        }
        context = ContextHold(
            CreateContextExUi(printer, printer, nullptr, kContextNoMutex, ContextKind::kUserInterface));
        if (context) {
            JobCredentialSendDriverInfo(context.get());
            EnsureUserFolders(context.get(), PresetInstallFlags::kKeepCopy);
            InitUserIniFromModel(printer, 0, 1, context.get());
        }
    }
    if (!context) {
        return 0;
    }
    WriteText(section.c_str(), kVstVersion, Decimal(current), shared.c_str());
    WriteText(section.c_str(), kInstVersion, DriverVersion(), shared.c_str());
    ResetDataFolderSecurity(context.get());
    return 1;
}

int GetTsIniCorrectionState(HANDLE printer, const PRINTER_INFO_2W* info) {
    if (!info) {
        return 0;
    }
    const u16string user = IniPath(1, printer, info);
    if (user.empty()) {
        return 1;
    }
    if (!FileExists(user.c_str())) {
        return 3;
    }
    const u16string section = PrinterSection(printer, info);
    if (!ReadText(section.c_str(), kTsCorrectDone, user.c_str()).empty()) {
        return 0;
    }
    return ReadText(section.c_str(), kCount, user.c_str()).empty() ? 3 : 2;
}

int CorrectTsIniPaths(HANDLE printer, const PRINTER_INFO_2W* info) {
    if (!info) {
        return 0;
    }
    const u16string shared = IniPath(0, printer, info);
    const u16string user = IniPath(1, printer, info);
    if (shared.empty() || user.empty()) {
        return 1;
    }
    const u16string section = PrinterSection(printer, info);
    const u16string sharedFolder = FolderOf(shared);
    const u16string userFolder = FolderOf(user);
    // Moves one list entry that points into the shared folder to the user's folder; false when
    // the entry is damaged (an empty path or one without a folder, or no name).
    auto moveEntry = [&](const u16string& pathKey, const u16string& nameKey,
                         std::initializer_list<LPCWSTR> sections) {
        const u16string path = ReadText(section.c_str(), pathKey.c_str(), user.c_str());
        if (path.empty() || path.find(u'\\') == u16string::npos) {
            return false;
        }
        if (EqualsNoCase(FolderOf(path), sharedFolder)) {
            const u16string target = UserFileFor(printer, userFolder, NameOf(path), "CorrectTsIniPaths");
            if (!target.empty() && CheckDataPath(printer, path, PathUse::kRead, kListFileExtensions, false,
                                                 "CorrectTsIniPaths")) {
                WriteText(section.c_str(), pathKey.c_str(), target, user.c_str());
                CopyFileSections(section.c_str(), sections, path.c_str(), target.c_str());
            }
        }
        return !ReadText(section.c_str(), nameKey.c_str(), user.c_str()).empty();
    };
    const int presets = ReadInt(section.c_str(), kCount, 0, user.c_str());
    for (int i = 0; i < presets; ++i) {
        if (!moveEntry(PresetPathKey(i), PresetPathKey(i) + u"Name", {u"condition", u"disable"})) {
            return 3;
        }
    }
    const int qualities = ReadInt(section.c_str(), kQualityCount, 0, user.c_str());
    for (int i = 0; i < qualities; ++i) {
        if (!moveEntry(QualityPathKey(i), QualityPathKey(i) + u"Name", {})) {
            return 3;
        }
    }
    if (!CreateJobFolders(printer)) {
        return 3;
    }
    WriteText(section.c_str(), kTsCorrectDone, u"1", user.c_str());
    return 0;
}

namespace {

// The copies out of the old INI of the LocalAppDataLow folder once the sections were taken.
struct LocalLowCopy {
    HANDLE printer;
    u16string section;
    u16string language;
    u16string user;       // the user INI
    u16string userFolder; // the user's data folder
    u16string oldFolder;  // "<LocalAppDataLow>\_gryn"
    u16string oldIni;

    // The old folder's file of a plain name, when it may be read (no link, a settings file).
    u16string OldFile(u16string_view name) const {
        const u16string path = oldFolder + u'\\' + u16string(name);
        if (!IsPlainFileName(name, kListFileExtensions) ||
            !AcceptPath(path.c_str(), {oldFolder}, kListFileExtensions, "CopyFromLocalLowFolder")) {
            return u16string();
        }
        return path;
    }

    void MoveList(LPCWSTR countKey, u16string (*pathKey)(int),
                  std::initializer_list<LPCWSTR> sections) const {
        const int count = ReadInt(section.c_str(), countKey, 0, oldIni.c_str());
        for (int i = 0; i < count; ++i) {
            const u16string key = pathKey(i);
            const u16string path = ReadText(section.c_str(), key.c_str(), user.c_str());
            if (path.empty() || !EqualsNoCase(FolderOf(path), oldFolder)) {
                continue;
            }
            const u16string source = OldFile(NameOf(path));
            const u16string target = UserFileFor(printer, userFolder, NameOf(path), "CopyFromLocalLowFolder");
            if (source.empty() || target.empty()) {
                continue;
            }
            WriteText(section.c_str(), key.c_str(), target, user.c_str());
            CopyFileSections(section.c_str(), sections, source.c_str(), target.c_str());
        }
    }

    void MoveFolderKey(LPCWSTR key) const {
        const u16string old = ReadText(section.c_str(), key, oldIni.c_str());
        if (old.empty() || !EqualsNoCase(FolderOf(old), oldFolder)) {
            return;
        }
        const u16string name = NameOf(old);
        const u16string path = userFolder + u'\\' + name;
        if (!IsPlainFileName(name, {}) ||
            !CheckDataPath(printer, path, PathUse::kWrite, {}, false, "CopyFromLocalLowFolder")) {
            ReportRefusedPath(path, "CopyFromLocalLowFolder", PathRefusalReason::kBadForm);
            return;
        }
        WriteText(section.c_str(), key, path, user.c_str());
    }

    void CopyPrinterParts() const {
        MoveList(kCount, PresetPathKey, {u"disable", u"condition"});
        MoveList(kQualityCount, QualityPathKey, {u"disable"});
        MoveFolderKey(u"DrvDefJobMergePath");
        MoveFolderKey(u"DrvDefPreviewPath");
    }

    void CopyLanguageParts() const {
        CopySection(u"PrinterInformation", oldIni.c_str(), user.c_str());
        const std::pair<LPCWSTR, LPCWSTR> lists[] = {
            {u"StampCount", u"Stamp"}, {u"FreeSizeCount", u"FreeSize"}, {u"CmmCount", u"ColorMatching"}};
        for (const auto& [countKey, prefix] : lists) {
            const int count = ReadInt(language.c_str(), countKey, 0, oldIni.c_str());
            for (int k = 0; k < count; ++k) {
                const u16string name = prefix + Decimal(k) + language;
                CopySection(name.c_str(), oldIni.c_str(), user.c_str());
            }
        }
        const u16string defaultVst = ReadText(section.c_str(), u"DefaultVst", user.c_str());
        if (defaultVst.empty() ||
            !CheckDataPath(printer, defaultVst, PathUse::kRead, kSettingsFileExtensions, false,
                           "CopyFromLocalLowFolder") ||
            !FileExists(defaultVst.c_str())) {
            return;
        }
        const std::pair<LPCWSTR, LPCWSTR> defaults[] = {{u"NumDeficonfiles", u"Deficonfiles"},
                                                        {u"NumDefqualityfiles", u"Defqualityfiles"}};
        for (const auto& [countKey, prefix] : defaults) {
            const int count = ReadInt(language.c_str(), countKey, 0, defaultVst.c_str());
            for (int n = 1; n <= count; ++n) {
                const u16string key = prefix + Decimal(n);
                const u16string value = ReadText(language.c_str(), key.c_str(), defaultVst.c_str());
                if (value.find(u"%sysdir%") == u16string::npos) {
                    continue;
                }
                const u16string name = value.substr(value.rfind(u'%') + 1);
                const u16string source = OldFile(name);
                const u16string target = UserFileFor(printer, userFolder, name, "CopyFromLocalLowFolder");
                if (!source.empty() && !target.empty() && FileExists(source.c_str())) {
                    CopyFileNormal(source.c_str(), target.c_str(), FALSE);
                }
            }
        }
    }
};

} // namespace

int CopyFromLocalLowFolder(HANDLE printer, const PRINTER_INFO_2W* info) {
    if (!info) {
        return 1;
    }
    LocalLowCopy copy{printer, PrinterSection(printer, info), {}, IniPath(1, printer, info), {}, {}, {}};
    copy.userFolder = FolderOf(copy.user);
    if (copy.user.empty() || copy.userFolder.empty()) {
        return 1;
    }
    WCHAR language[8] = {};
    LanguageCodeOfPrinterHelpFile(printer, language, 8);
    copy.language = language;
    const bool needPrinter = ReadInt(copy.section.c_str(), kLocalLowDone, 0, copy.user.c_str()) == 0;
    const bool needLanguage = ReadInt(copy.language.c_str(), kLocalLowDone, 0, copy.user.c_str()) == 0;
    if (!needPrinter && !needLanguage) {
        return 1;
    }
    CreateFolder(copy.userFolder.c_str(), printer);
    WCHAR localLow[kPathChars] = {};
    if (GetLocalAppDataLow(localLow, static_cast<int>(kPathChars))) {
        copy.oldFolder = u16string(localLow) + u'\\' + u16string(kDataFolderName);
        copy.oldIni = copy.oldFolder + u'\\' + NameOf(copy.user);
        // The old INI itself is read only when it is a plain file of the old folder.
        if (AcceptPath(copy.oldIni.c_str(), {copy.oldFolder}, {u"ini"}, "CopyFromLocalLowFolder")) {
            const bool printerCopied =
                needPrinter && CopySection(copy.section.c_str(), copy.oldIni.c_str(), copy.user.c_str());
            const bool languageCopied =
                needLanguage && CopySection(copy.language.c_str(), copy.oldIni.c_str(), copy.user.c_str());
            if (printerCopied) {
                copy.CopyPrinterParts();
            }
            if (languageCopied) {
                copy.CopyLanguageParts();
            }
        }
    }
    // Written whatever was found, so that the copy is tried once per user and section.
    if (needPrinter) {
        WriteText(copy.section.c_str(), kLocalLowDone, u"1", copy.user.c_str());
    }
    if (needLanguage) {
        WriteText(copy.language.c_str(), kLocalLowDone, u"1", copy.user.c_str());
    }
    return 1;
}

} // namespace gryn::ui
