// The printer install event of the user-interface library, the adoption of a renamed or copied
// printer's settings, the folder keys an installer leaves in INI files and the client-connection
// tests of the install paths.
#include "install/install_events.h"

#include "install/batch_install.h"
#include "credentials/bidi_ui.h"
#include "printer_data/data_folders.h"
#include "lists/default_presets_ui.h"
#include "contexts/environment_ui.h"
#include "contexts/field_access.h"
#include "printer_data/file_expansion.h"
#include "install/install_defaults.h"
#include "install/install_stamp.h"
#include "credentials/job_credential_ui.h"
#include "lists/list_migration.h"
#include "printer_data/model_database.h"
#include "printer_data/printer_data_ui.h"
#include "printer_data/safe_paths.h"
#include "server_sync/server_sync.h"
#include "contexts/ui_context.h"
#include "contexts/ui_text.h"

#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"
#include "platform/store_batch.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace gryn::ui {

namespace {

using std::u16string;

constexpr DWORD kPathChars = 260;
// The folder keys are read with room for one character more than a path may hold, so that a
// longer value is seen as such and dropped instead of being taken cut short.
constexpr DWORD kFolderKeyChars = kPathChars + 2;
// Room that a data folder value keeps free below the path limit for the files inside it.
constexpr std::size_t kDataFolderReserve = 46;
constexpr WCHAR kAbsentMark[] = u"*";
constexpr WCHAR kDataFolderKey[] = u"GRYNDirectory";
constexpr WCHAR kClientFolderKey[] = u"GRYNDirectoryClient";
constexpr WCHAR kDataFolderValue[] = u"_GRYNDirectory";
constexpr WCHAR kClientFolderValue[] = u"_GRYNDirectoryClient";
constexpr WCHAR kCommonIniName[] = u"PRNCM171.ini";
// The most characters a common INI section is read with; a larger section is not adopted.
constexpr DWORD kCommonSectionFirstChars = 30720;
constexpr DWORD kCommonSectionMostChars = 1u << 20;
// Bytes of printer data "ClientName" read at most.
constexpr DWORD kClientNameBytes = 520;

// Context creation of the event: an image from the defaults for an initialise event, else from
// the stored default devmode; no global mutex (the callers hold it), no administrator test, and
// for a run after a conversion the stored settings reloaded.
constexpr CreateFlags kNoMutexNoAdminTest = CreateFlags::kNoGlobalMutex | CreateFlags::kSkipAdminTest;

// Job-credential items: the exchange after the reset, the items a new connection clears and
// sends (with and without the authentication items of model feature 0), and the items emptied
// at the end of an install.
constexpr JobCredentialItems kItemsAfterReset = JobCredentialItems::kDriverInformation;
constexpr JobCredentialItems kItemsConnectionFeature0 =
    JobCredentialItems::kOwnerName | JobCredentialItems::kJobPassword | JobCredentialItems::kUserId |
    JobCredentialItems::kDocumentName | JobCredentialItems::kStoredPassword;
constexpr JobCredentialItems kItemsConnection =
    JobCredentialItems::kJobItems & ~JobCredentialItems::kUserCode;
constexpr JobCredentialItems kItemsCleared = JobCredentialItems::kJobItems;
// The server kind of a client connection, and the mode of the server synchronisation.
constexpr int kServerSyncInitialise = 7;
constexpr int kStatusServiceServed = 1;

// The failed steps of the calling thread's last install event, read after the event as a last
// error is, so each thread has its own.
thread_local std::uint32_t lastFailedSteps = 0;

// A value of the INI read into a buffer of `chars` characters (with its terminator).
u16string ReadKey(LPCWSTR ini, LPCWSTR section, LPCWSTR key, LPCWSTR fallback, DWORD chars) {
    std::vector<WCHAR> value(chars, u'\0');
    GetPrivateProfileStringW(section, key, fallback, value.data(), chars, ini);
    return u16string(value.data());
}

bool HasKey(LPCWSTR ini, LPCWSTR section, LPCWSTR key) {
    return ReadKey(ini, section, key, u"\x1", 4) != u"\x1";
}

// Deletes the key when the INI holds it, leaving the file's last-write time as it was (a missing
// file is not created). True when the INI no longer holds the key.
bool DeleteKeyKeepTime(LPCWSTR ini, LPCWSTR section, LPCWSTR key) {
    if (!HasKey(ini, section, key)) {
        return true;
    }
    IniWriteStringKeepTime(section, key, nullptr, ini);
    return !HasKey(ini, section, key);
}

bool FolderExists(const u16string& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The Windows directory, empty when it cannot be read.
u16string WindowsDirectory() {
    WCHAR windows[kPathChars] = {};
    const UINT n = GetWindowsDirectoryW(windows, kPathChars);
    return n >= 2 && n < kPathChars ? u16string(windows, n) : u16string();
}

// A leading "%SYSTEMDRIVE%" becomes the Windows directory's drive, then a leading "%SYSTEMROOT%"
// the Windows directory (both compared without regard to case).
u16string ExpandSystemPrefixes(u16string folder) {
    constexpr std::u16string_view kSystemDrive = u"%SYSTEMDRIVE%";
    constexpr std::u16string_view kSystemRoot = u"%SYSTEMROOT%";
    const u16string windows = WindowsDirectory();
    if (windows.empty()) {
        return folder;
    }
    if (StartsWithNoCase(folder, kSystemDrive)) {
        folder = windows.substr(0, 2) + folder.substr(kSystemDrive.size());
    }
    if (StartsWithNoCase(folder, kSystemRoot)) {
        folder = windows + folder.substr(kSystemRoot.size());
    }
    return folder;
}

// The context's printer name as a text of its own (the engine's slot may be filled again).
u16string NameOf(SettingsContext* context) {
    return u16string(WView(PrinterNameOf(context)));
}

// The per-printer settings INI of the context when it may be written: a file of the printer's
// data folders, reached through no link; empty (a refusal reported) otherwise.
u16string WritableIniOf(SettingsContext* context, const char* what) {
    const u16string ini(WView(ContextIniPath(context)));
    if (ini.empty() ||
        !CheckDataPath(ContextPrinterHandle(context), ini, PathUse::kWrite, {u"ini"}, false, what)) {
        return {};
    }
    return ini;
}

// The whole section of the INI as a double-NUL list: read with a growing buffer until it fits,
// so that it is never taken cut short. False when it does not fit kCommonSectionMostChars.
bool ReadWholeSection(LPCWSTR ini, LPCWSTR section, std::vector<WCHAR>* lines) {
    for (DWORD chars = kCommonSectionFirstChars; chars <= kCommonSectionMostChars; chars *= 2) {
        lines->assign(chars, u'\0');
        const DWORD n = GetPrivateProfileSectionW(section, lines->data(), chars, ini);
        if (n < chars - 2) {
            lines->resize(n + 2);
            (*lines)[n] = 0;
            (*lines)[n + 1] = 0;
            return true;
        }
    }
    lines->clear();
    return false;
}

} // namespace

std::uint32_t LastInstallEventFailedSteps() {
    return lastFailedSteps;
}

int HasClientNameP(HANDLE printer) {
    if (!printer) {
        return 0;
    }
    WCHAR name[kClientNameBytes / sizeof(WCHAR) + 1] = {};
    DWORD type = 0;
    DWORD needed = 0;
    if (GetPrinterDataW(printer, u"ClientName", &type, reinterpret_cast<LPBYTE>(name), kClientNameBytes,
                        &needed) != ERROR_SUCCESS) {
        return 0;
    }
    return name[0] != 0 ? 1 : 0;
}

int HasClientName(SettingsContext* context) {
    return context ? HasClientNameP(ContextPrinterHandle(context)) : 0;
}

int IsClientConnectionKind(HANDLE printer, LPCWSTR printerName) {
    std::uint8_t kind[4] = {};
    return QueryServerType(printer, printerName, kind) == 1 && kind[0] == kServerKindClient ? 1 : 0;
}

int ApplyDataFolderKeys(HANDLE printer, LPCWSTR section, LPCWSTR iniPath) {
    if (!section || !iniPath) {
        return 0;
    }
    bool saved = true;
    const u16string value = ReadKey(iniPath, section, kDataFolderKey, kAbsentMark, kFolderKeyChars);
    if (value.empty()) {
        // Present with an empty value: the data go back to the default folder.
        saved &= WriteDriverRegistryValue(kDataFolderValue, u"", sizeof(WCHAR)) == 1;
    } else if (value != kAbsentMark) {
        u16string folder = ExpandSystemPrefixes(value);
        if (value.size() >= kPathChars || folder.size() >= kPathChars || !IsAcceptedFolderValue(folder)) {
            ReportRefusedPath(folder, "ApplyDataFolderKeys", PathRefusalReason::kBadForm);
        } else if (FolderExists(folder)) {
            if (folder.back() != u'\\' && folder.size() + 1 < kPathChars) {
                folder += u'\\';
            }
            if (folder.size() + kDataFolderReserve < kPathChars) {
                folder += kDataFolderName;
                const DWORD bytes = static_cast<DWORD>((folder.size() + 1) * sizeof(WCHAR));
                saved &= WriteDriverRegistryValue(kDataFolderValue, folder.c_str(), bytes) == 1;
            }
        }
    }
    saved &= DeleteKeyKeepTime(iniPath, section, kDataFolderKey);

    if (IsLocalPrinterHandle(printer)) {
        // The folder of the connections is the clients' own: stored as given, not expanded.
        const u16string client = ReadKey(iniPath, section, kClientFolderKey, kAbsentMark, kFolderKeyChars);
        if (!client.empty() && client != kAbsentMark) {
            if (client.size() >= kPathChars || !IsAcceptedFolderValue(client)) {
                ReportRefusedPath(client, "ApplyDataFolderKeys", PathRefusalReason::kBadForm);
            } else {
                const DWORD bytes = static_cast<DWORD>((client.size() + 1) * sizeof(WCHAR));
                saved &= SetPrinterDataString(printer, client.c_str(), bytes, kClientFolderValue) == 1;
            }
        }
    }
    saved &= DeleteKeyKeepTime(iniPath, section, kClientFolderKey);
    return saved ? 1 : 0;
}

int ApplyModelIniFolderKeys(HANDLE printer, LPCWSTR section, SettingsContext* context) {
    if (!context) {
        return 0;
    }
    LPCWSTR modelIni = DriverRecordText(context, EngineDriverSlot::kModelIni);
    if (!modelIni || !modelIni[0]) {
        return 0;
    }
    WCHAR path[kPathChars] = {};
    JoinDriverDir(printer, path, kPathChars, modelIni);
    if (!path[0] || !FileExists(path)) {
        return 1; // no model INI: no keys
    }
    return ApplyDataFolderKeys(printer, section, path);
}

int ApplyBatchIniFolderKeys(HANDLE printer, LPCWSTR section) {
    WCHAR path[kPathChars] = {};
    BatchIniPath(path, kPathChars);
    if (!path[0]) {
        return 0;
    }
    if (!FileExists(path)) {
        return 1; // no batch install: no keys
    }
    return ApplyDataFolderKeys(printer, section, path);
}

int CopyCommonIniSection(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    HANDLE printer = ContextPrinterHandle(context);
    const u16string name = NameOf(context);
    if (IsRemotePrinter(context) || HasClientName(context) || IsClientConnectionKind(printer, name.c_str())) {
        return 0;
    }
    WCHAR stored[kPrinterNameDataBytes / sizeof(WCHAR) + 1] = {};
    const bool read = ReadPrinterNameData(printer, stored) == 1;
    if (read && EqualsNoCase(WView(stored), name)) {
        return 0;
    }
    // The common INI's section of the old name, read whole before anything changes: a section that
    // cannot be read whole is not adopted at all.
    WCHAR common[kPathChars] = {};
    ContextSharedDataPath(context, common, kPathChars, kCommonIniName);
    std::vector<WCHAR> lines;
    bool adopt = false;
    if (read && stored[0] && common[0] && FileExists(common)) {
        if (!ReadWholeSection(common, stored, &lines)) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        adopt = lines.size() > 2 && lines[0] != 0;
        if (adopt && !CheckDataPath(printer, WView(common), PathUse::kWrite, {u"ini"}, false,
                                    "CopyCommonIniSection")) {
            return 0;
        }
    }

    const ContextKind kind = ContextKindWord(context);
    SetContextKindWord(context, kind | ContextKind::kSharedIni);
    WriteJobPathKeys(context, 0, nullptr);
    if (adopt) {
        WritePrivateProfileSectionW(name.c_str(), lines.data(), common);
    }
    ApplyModelDefaultSettings(PresetInstallFlags::kMerge, -1, context);
    RepairUserLists(context);
    ApplyInstallDefaultsCopy(name.c_str(), context);
    SetContextKindWord(context, kind);

    if (WriteInstallStamp(printer, 1, 2) != 1) {
        return 0;
    }
    // The stored name is what tells the next call that the settings were adopted: a name that
    // could not be written is no adoption, or the caller would believe the printer settled.
    const int named = UpdatePrinterNameData(printer);
    UpdateDriverNameData(printer);
    return named == 1 ? 1 : 0;
}

namespace {

// What one install event carries from step to step: its arguments, the type its steps run as,
// what earlier steps found, and the steps that failed (kInstallFailed... bits).
struct InstallEventRun {
    HANDLE printer = nullptr;
    void* outDevmode = nullptr;
    DWORD outBytes = 0;
    SettingsContext* context = nullptr;
    u16string name;
    // The type the steps run as: 5 runs as 0, 6 and 7 as 2.
    int t = 0;
    bool cameAs6 = false;
    bool cameAs7 = false;
    // A new connection (type 2, not a user's re-run), or an installed printer (type 0 or 1).
    bool connection = false;
    bool install = false;
    bool folderMade = false;
    // "GRYN.ini" holds a batch install for the printer (and it was taken).
    bool packInstall = false;
    bool userFolders = false;
    bool pluginStarted = false;
    // Every write of names, flags and file names into printer data succeeded.
    bool printerData = true;
    bool devmodeShort = false;
    std::uint32_t failed = 0;
};

// The folder keys an installer left, then the data folder they name.
void ApplyFolderKeysStep(InstallEventRun& run) {
    if (!ApplyModelIniFolderKeys(run.printer, run.name.c_str(), run.context) ||
        !ApplyBatchIniFolderKeys(run.printer, run.name.c_str())) {
        run.failed |= kInstallFailedFolderKeys;
    }
    run.folderMade = CreateDataFolder(run.printer) == 1;
    if (!run.folderMade) {
        run.failed |= kInstallFailedDataFolder;
    }
}

// The custom function takes its model default and is stored.
void StoreCustomFunctionStep(InstallEventRun& run) {
    SetItemValue(run.context, FieldId::wdmCustomFunc1,
                 static_cast<std::uint32_t>(GetNodeDefaultValue(FieldId::wdmCustomFunc1, run.context)));
    // Only the custom function switches of the device area are stored.
    if (!SavePersistentSettings(run.printer, run.context, PersistArea::kDevice,
                                PersistFlags::kCustomFunctions)) {
        run.failed |= kInstallFailedSaveSettings;
    }
}

// The default data folder goes when the data moved elsewhere; never unless the folder they moved
// to exists (RemoveDataFolder itself keeps any folder a printer's data live in).
void RemoveMovedDataFolderStep(InstallEventRun& run) {
    if (!run.folderMade || (GetCustomFuncBit(run.context, FieldId::wdmCustomFunc1) == 0 &&
                            GetItemValue(run.context, FieldId::vdmHidden2Func7, nullptr) == 0)) {
        return;
    }
    WCHAR found[kPathChars + 1] = {};
    WCHAR registry[1025] = {};
    const bool moved =
        (run.connection && FindDataFile(run.printer, kClientFolderValue, found, kPathChars) == 1) ||
        (run.t == kInstallEventDefaultDevmode &&
         ReadDriverRegistryValue(kDataFolderValue, reinterpret_cast<BYTE*>(registry),
                                 sizeof(registry) - sizeof(WCHAR)) == 1);
    if (moved) {
        RemoveDataFolder(run.printer, nullptr);
    }
}

// Whether "GRYN.ini" holds a batch install for the printer.
void FindBatchInstallStep(InstallEventRun& run) {
    run.packInstall = HasBatchInstallSettings(run.name.c_str()) == 1;
}

// The install programs. They release the global mutex while they run; a thread inside a store
// batch holds the store-write lock, which cannot be given up mid-batch, so they do not run there.
void RunInstallProgramsStep(InstallEventRun& run) {
    if (GrynIsStoreBatchOpen()) {
        run.failed |= kInstallFailedExpandFiles;
        return;
    }
    ExpandInstallFiles(run.context);
}

// Environment, names, install defaults and the settings INI.
void WriteEnvironmentStep(InstallEventRun& run) {
    SetContextWorkByte(run.context, FieldId::vdmOSKind, 2);
    if (run.t != kInstallEventConnection) {
        run.printerData &= UpdateHelpFileName(run.context) == 1;
    }
    ApplyInstallDefaults(run.name.c_str(), run.context);
    if (InitUserIniFromModel(run.printer, 0, 0, run.context) != 1) {
        run.failed |= kInstallFailedUserIni;
    }
    if (run.t != kInstallEventConnection) {
        run.printerData &= UpdatePrinterNameData(run.printer) == 1;
        run.printerData &= UpdateDriverNameData(run.printer) == 1;
        run.printerData &= EnsureDefaultFontTable(run.printer, run.context) == 1;
    }
    ClearBidiIniSection(run.context);
}

// The user's folders and the credentials: the library's items reset, a new connection's items
// cleared and sent, and the library started for a batch install.
void SetUpUserFoldersStep(InstallEventRun& run) {
    run.userFolders = EnsureUserFolders(run.context, PresetInstallFlags::kNone) == 1;
    if (!run.userFolders) {
        run.failed |= kInstallFailedUserFolders;
        return;
    }
    RequestJobCredentialReset(run.context);
    JobCredentialExchange2IfEnabled(run.context, kItemsAfterReset);
    if (run.connection) {
        StartJobCredentialPlugin(run.context);
        RequestJobCredentialClearAndSend(run.context,
                                         HasModelFeature(0) ? kItemsConnectionFeature0 : kItemsConnection);
        StopJobCredentialPlugin(run.context);
    }
    if (HasBatchInstallSettingsCtx(run.context) == 1) {
        StartJobCredentialPlugin(run.context);
        run.pluginStarted = true;
    }
}

// The batch install, or the model's defaults in its place; then the job paths.
void ApplyBatchOrModelDefaultsStep(InstallEventRun& run) {
    const bool batch = ApplyBatchInstallToContext(run.context) == 1 &&
                       ApplyBatchInstall(PresetInstallFlags::kNone, run.context, run.cameAs6 ? 1 : 0) == 1;
    if (!batch) {
        ApplyModelDefaultSettings(PresetInstallFlags::kNone, run.t, run.context);
        run.packInstall = false;
    }
    if (GetBatchInstallState(run.context).saveFailed) {
        run.failed |= kInstallFailedBatchInstall;
    }
    WriteJobPathKeys(run.context, 0, nullptr);
}

// The settings INI's marks of a batch install and of a connection's driver version.
void WriteIniMarksStep(InstallEventRun& run) {
    if (!run.packInstall && !run.connection) {
        return;
    }
    const u16string ini = WritableIniOf(run.context, "OnPrinterInstallEvent");
    bool written = !ini.empty();
    if (written && run.packInstall) {
        written &= IniWriteString(run.name.c_str(), u"PackInstallDone", u"1", ini.c_str()) != FALSE;
    }
    LPCWSTR version = TemplateDriverRecordText(EngineDriverSlot::kDriverVersion);
    if (written && run.connection && version) {
        written &= IniWriteString(run.name.c_str(), u"DrvInstVersion", version, ini.c_str()) != FALSE;
    }
    if (!written) {
        run.failed |= kInstallFailedIniMarks;
    }
}

// The model libraries' registration: for an installed local printer, or a connection whose
// feature module asks for it.
void RegisterModelLibrariesStep(InstallEventRun& run) {
    bool registerDlls = false;
    if (run.install) {
        registerDlls = IsRemotePrinter(run.context) == 0;
    } else {
        std::int32_t record[2] = {run.t, 0};
        SendFeatureEvent(run.context, FeatureEvent::kConnectionModelLibraries, record);
        registerDlls = record[1] == 1;
    }
    if (registerDlls && RegisterModelDlls(run.context) != 1) {
        run.failed |= kInstallFailedModelDlls;
    }
}

// The plug-in started for the batch stops; the lists are repaired.
void RepairListsStep(InstallEventRun& run) {
    if (run.pluginStarted) {
        StopJobCredentialPlugin(run.context);
    }
    RepairUserLists(run.context);
    SendFeatureEvent(run.context, FeatureEvent::kInstallDone, nullptr);
}

// The stored state of an installed printer.
void StoreInstalledStateStep(InstallEventRun& run) {
    if (HasModelFeature(1)) {
        ReadPrintNotificationCaps(run.context, 0);
    }
    ClearJobCredentialFields(run.context, kItemsCleared);
    const int saved = GetStatusServiceState(run.context) == kStatusServiceServed
                          ? SaveDefaultFontListsToPrinterData(run.printer, run.context)
                          : SaveDefaultDeviceSettingsToPrinterData(run.printer, run.context);
    if (saved != 1) {
        run.failed |= kInstallFailedSaveSettings;
    }
    if (HasModelFeature(2) && GetLockInfo(run.context) != 0 && IsDefaultLocked(run.context) &&
        SaveCurrentAsLockDefault(run.context) != 1) {
        run.failed |= kInstallFailedLockDefault;
    }
    run.printerData &= UpdateDriverFileNames(run.printer, run.context) == 1;
    run.printerData &= SetBidiFlagData(run.printer, 0) == 1;
    run.printerData &= SetBidiExFlagData(run.printer, 0) == 1;
    run.printerData &= SetBidiFuncData(run.printer, 0) == 1;
}

// The print-log defaults, and the log file name of an installed printer; then the verdict on the
// printer data written by the steps so far.
void WriteLogFileNameStep(InstallEventRun& run) {
    if (!run.cameAs6) {
        run.printerData &= UpdateLogFileName(run.t != kInstallEventConnection ? 1 : 0, run.context) == 1;
    }
    if (!run.printerData) {
        run.failed |= kInstallFailedPrinterData;
    }
}

// The default devmode for the caller: only whole, and never with the secrets in it.
void CopyDevmodeStep(InstallEventRun& run) {
    if (run.t != kInstallEventDefaultDevmode || !run.outDevmode) {
        return;
    }
    ContextDeriveFlags(run.context);
    const std::uint32_t size = GetDevmodeSize();
    if (run.outBytes < size ||
        CopySettingsImageWithoutSecrets(run.context, static_cast<BYTE*>(run.outDevmode), size) != size) {
        run.failed |= kInstallFailedDevmode;
        run.devmodeShort = true;
    }
}

// The data folder's security and the server's settings.
void SyncServerStep(InstallEventRun& run) {
    if (ResetDataFolderSecurity(run.context) != 1) {
        run.failed |= kInstallFailedDataFolderSecurity;
    }
    if (run.cameAs6) {
        return;
    }
    if (run.t == kInstallEventInitialise) {
        CheckServerSyncMode(kServerSyncInitialise, run.context);
    }
    if (run.connection && !run.cameAs7 && GetStatusServiceState(run.context) == kStatusServiceServed) {
        ClearServerSavedInformation(run.context);
    }
}

// The locks of a connection to a remote printer.
void LoadConnectionLocksStep(InstallEventRun& run) {
    if (!HasModelFeature(2) || !run.connection || !IsRemotePrinter(run.context)) {
        return;
    }
    LoadConnectionLockState(run.context);
    SendFeatureEvent(run.context, FeatureEvent::kRemoteLockData, nullptr);
    SendFeatureEvent(run.context, FeatureEvent::kRemoteLockDataDone, nullptr);
}

bool HasUserFolders(const InstallEventRun& run) {
    return run.userFolders;
}

bool IsInstall(const InstallEventRun& run) {
    return run.install;
}

// One step of the install event, run when its condition holds (always without one). A failed
// step marks its bits in the run and the event goes on.
struct InstallEventStep {
    void (*run)(InstallEventRun&);
    bool (*when)(const InstallEventRun&);
};

// The steps of the install event, in their order.
constexpr InstallEventStep kInstallEventSteps[] = {
    {ApplyFolderKeysStep, nullptr},
    {StoreCustomFunctionStep, nullptr},
    {RemoveMovedDataFolderStep, nullptr},
    {FindBatchInstallStep, nullptr},
    {RunInstallProgramsStep, nullptr},
    {WriteEnvironmentStep, nullptr},
    {SetUpUserFoldersStep, nullptr},
    {ApplyBatchOrModelDefaultsStep, HasUserFolders},
    {WriteIniMarksStep, HasUserFolders},
    {RegisterModelLibrariesStep, HasUserFolders},
    {RepairListsStep, nullptr},
    {StoreInstalledStateStep, IsInstall},
    {WriteLogFileNameStep, nullptr},
    {CopyDevmodeStep, nullptr},
    {SyncServerStep, nullptr},
    {LoadConnectionLocksStep, nullptr},
};

} // namespace

int OnPrinterInstallEvent(HANDLE printer, void* outDevmode, DWORD outBytes, int type) {
    lastFailedSteps = 0;
    if (type != kInstallEventDefaultDevmode && type != kInstallEventInitialise &&
        type != kInstallEventConnection && type != kInstallEventAfterConversion &&
        type != kInstallEventUserFiles && type != kInstallEventFirstUse) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    InstallEventRun run;
    run.printer = printer;
    run.outDevmode = outDevmode;
    run.outBytes = outBytes;
    run.cameAs6 = type == kInstallEventUserFiles;
    run.cameAs7 = type == kInstallEventFirstUse;
    run.t = run.cameAs6 || run.cameAs7 ? kInstallEventConnection : type;

    // The event's own context.
    CreateFlags flags = (type == kInstallEventInitialise ? CreateFlags::kModeFromDefaults
                                                         : CreateFlags::kModeWithoutStoredSettings) |
                        kNoMutexNoAdminTest;
    if (type == kInstallEventAfterConversion) {
        flags |= CreateFlags::kReloadStored;
    }
    ContextHold context(CreateContextExUi(printer, printer, nullptr, flags, ContextKind::kUserInterface),
                        ReleaseType::kDestroyKeepingFonts);
    run.context = context.get();
    if (!run.context) {
        return 0;
    }
    if (run.t == kInstallEventAfterConversion) {
        run.t = kInstallEventDefaultDevmode;
    }
    run.connection = run.t == kInstallEventConnection && !run.cameAs6;
    run.install = run.t == kInstallEventDefaultDevmode || run.t == kInstallEventInitialise;
    run.name = NameOf(run.context);

    for (const InstallEventStep& step : kInstallEventSteps) {
        if (!step.when || step.when(run)) {
            step.run(run);
        }
    }

    ClearBatchInstallState(run.context);
    context.reset();
    lastFailedSteps = run.failed;
    if (run.devmodeShort) {
        // The install ran, but the caller did not get the devmode it asked for.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return 1;
}

} // namespace gryn::ui
