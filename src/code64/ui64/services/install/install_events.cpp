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
#include "names/field_names_unlisted.h"
#include "platform/store_batch.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/engine/services.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
constexpr WCHAR kPrinterNameValue[] = u"GRYNPrinterName";
constexpr WCHAR kCommonIniName[] = u"PRNCM171.ini";
// The most characters a common INI section is read with; a larger section is not adopted.
constexpr DWORD kCommonSectionFirstChars = 30720;
constexpr DWORD kCommonSectionMostChars = 1u << 20;
// Bytes of printer data "ClientName" read at most.
constexpr DWORD kClientNameBytes = 520;

// Context creation of the event: the mode (3 for an initialise event, else 1), no global mutex
// (the callers hold it), no administrator test, and for a run after a conversion the stored
// settings reloaded.
constexpr std::uint16_t kModeInitialise = 3;
constexpr std::uint16_t kModeInstall = 1;
constexpr std::uint16_t kNoMutexNoAdminTest = 0x300;
constexpr std::uint16_t kReloadStored = 0x400;
constexpr std::uint32_t kKindSheets = 0x80000000;

// Storage class and flags of the save after the custom function took its model default.
constexpr int kDeviceSettingsClass = 2;
constexpr std::uint32_t kSaveFlagsInstall = 4;

// Job-credential items: the exchange after the reset, the items a new connection clears and
// sends (with and without the authentication items of model feature 0), and the items emptied
// at the end of an install.
constexpr std::uint64_t kItemsAfterReset = 0x700;
constexpr std::uint64_t kItemsConnectionFeature0 = 0x9E;
constexpr std::uint64_t kItemsConnection = 0x389E;
constexpr std::uint64_t kItemsCleared = 0x389F;
// The server kind of a client connection, and the mode of the server synchronisation.
constexpr int kServerSyncInitialise = 7;
constexpr int kStatusServiceServed = 1;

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
    LPCWSTR modelIni = DriverRecordText(context, kEngineDriverSlotModelIni);
    if (!modelIni || !modelIni[0]) {
        return 0;
    }
    WCHAR path[kPathChars] = {};
    JoinPrinterDriverDir(printer, path, kPathChars, modelIni);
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
    if (IsContextRemotePrinter(context) || HasClientName(context) ||
        IsClientConnectionKind(printer, name.c_str())) {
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

    const std::uint32_t kind = ContextKindWord(context);
    SetContextKindWord(context, kind | kInstallContextKind);
    WriteJobPathKeys(context, 0, nullptr);
    if (adopt) {
        WritePrivateProfileSectionW(name.c_str(), lines.data(), common);
    }
    ApplyModelDefaultSettings(16, -1, context);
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

int OnPrinterInstallEvent(HANDLE printer, void* outDevmode, DWORD outBytes, int type) {
    lastFailedSteps = 0;
    if (type != kInstallEventDefaultDevmode && type != kInstallEventInitialise &&
        type != kInstallEventConnection && type != kInstallEventAfterConversion &&
        type != kInstallEventUserFiles && type != kInstallEventFirstUse) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::uint32_t failed = 0;
    const bool cameAs6 = type == kInstallEventUserFiles;
    const bool cameAs7 = type == kInstallEventFirstUse;
    int t = cameAs6 || cameAs7 ? kInstallEventConnection : type;

    // The event's own context.
    std::uint16_t flags =
        (type == kInstallEventInitialise ? kModeInitialise : kModeInstall) | kNoMutexNoAdminTest;
    if (type == kInstallEventAfterConversion) {
        flags |= kReloadStored;
    }
    SettingsContext* context = CreateContextExUi(printer, printer, nullptr, flags, kKindSheets);
    if (!context) {
        return 0;
    }
    if (t == kInstallEventAfterConversion) {
        t = kInstallEventDefaultDevmode;
    }
    const bool connection = t == kInstallEventConnection && !cameAs6;
    const bool install = t == kInstallEventDefaultDevmode || t == kInstallEventInitialise;
    const u16string name = NameOf(context);

    // The folder keys an installer left, then the data folder they name.
    if (!ApplyModelIniFolderKeys(printer, name.c_str(), context) ||
        !ApplyBatchIniFolderKeys(printer, name.c_str())) {
        failed |= kInstallFailedFolderKeys;
    }
    const bool folderMade = CreateDataFolder(printer) == 1;
    if (!folderMade) {
        failed |= kInstallFailedDataFolder;
    }

    // The custom function takes its model default and is stored.
    SetItemValue(context, FieldId::wdmCustomFunc1,
                 static_cast<std::uint32_t>(FieldModelDefault(context, FieldId::wdmCustomFunc1)));
    if (!SavePersistentSettingsClass(printer, context, kDeviceSettingsClass, kSaveFlagsInstall)) {
        failed |= kInstallFailedSaveSettings;
    }

    // The default data folder goes when the data moved elsewhere; never unless the folder they
    // moved to exists (RemoveDataFolder itself keeps any folder a printer's data live in).
    if (folderMade && (ContextCustomFuncBit(context, FieldId::wdmCustomFunc1) != 0 ||
                       GetItemValue(context, FieldId::vdmHidden2Func7, nullptr) != 0)) {
        WCHAR found[kPathChars + 1] = {};
        WCHAR registry[1025] = {};
        const bool moved =
            (connection && FindDataFile(printer, kClientFolderValue, found, kPathChars) == 1) ||
            (t == kInstallEventDefaultDevmode &&
             ReadDriverRegistryValue(kDataFolderValue, reinterpret_cast<BYTE*>(registry),
                                     sizeof(registry) - sizeof(WCHAR)) == 1);
        if (moved) {
            RemoveDataFolder(printer, nullptr);
        }
    }

    // Whether "GRYN.ini" holds a batch install for the printer.
    bool packInstall = HasBatchInstallSettings(name.c_str()) == 1;

    // The install programs. They release the global mutex while they run; a thread inside a
    // store batch holds the store-write lock, which cannot be given up mid-batch, so they do not
    // run there.
    if (GrynIsStoreBatchOpen()) {
        failed |= kInstallFailedExpandFiles;
    } else {
        ExpandInstallFiles(context);
    }

    // Environment, names, install defaults and the settings INI.
    SetContextWorkByte(context, FieldId::vdmOSKind, 2);
    bool printerData = true;
    if (t != kInstallEventConnection) {
        printerData &= UpdateHelpFileName(context) == 1;
    }
    ApplyInstallDefaults(name.c_str(), context);
    if (InitUserIniFromModel(printer, 0, 0, context) != 1) {
        failed |= kInstallFailedUserIni;
    }
    if (t != kInstallEventConnection) {
        printerData &= UpdatePrinterNameData(printer) == 1;
        printerData &= UpdateDriverNameData(printer) == 1;
        printerData &= EnsureDefaultFontTable(printer, context) == 1;
    }
    ClearContextBidiSection(context);

    // The user's folders, the credentials, the batch install or the model's defaults.
    bool pluginStarted = false;
    if (EnsureUserFolders(context, 0) == 1) {
        RequestJobCredentialReset(context);
        JobCredentialExchange2OfContext(context, kItemsAfterReset);
        if (connection) {
            StartJobCredentialPlugin(context);
            RequestJobCredentialClearAndSend(context, HasModelFeature(0) ? kItemsConnectionFeature0
                                                                         : kItemsConnection);
            StopJobCredentialPlugin(context);
        }
        if (HasBatchInstallSettingsCtx(context) == 1) {
            StartJobCredentialPlugin(context);
            pluginStarted = true;
        }
        const bool batch =
            ApplyBatchInstallToContext(context) == 1 && ApplyBatchInstall(0, context, cameAs6 ? 1 : 0) == 1;
        if (!batch) {
            ApplyModelDefaultSettings(0, t, context);
            packInstall = false;
        }
        if (GetBatchInstallState(context).saveFailed) {
            failed |= kInstallFailedBatchInstall;
        }
        WriteJobPathKeys(context, 0, nullptr);
        if (packInstall || connection) {
            const u16string ini = WritableIniOf(context, "OnPrinterInstallEvent");
            bool written = !ini.empty();
            if (written && packInstall) {
                written &= IniWriteString(name.c_str(), u"PackInstallDone", u"1", ini.c_str()) != FALSE;
            }
            LPCWSTR version = TemplateDriverRecordText(kEngineDriverSlotDriverVersion);
            if (written && connection && version) {
                written &= IniWriteString(name.c_str(), u"DrvInstVersion", version, ini.c_str()) != FALSE;
            }
            if (!written) {
                failed |= kInstallFailedIniMarks;
            }
        }
        bool registerDlls = false;
        if (install) {
            registerDlls = IsContextRemotePrinter(context) == 0;
        } else {
            std::int32_t record[2] = {t, 0};
            SendFeatureEvent(context, FeatureEvent::kConnectionModelLibraries, record);
            registerDlls = record[1] == 1;
        }
        if (registerDlls && RegisterModelDlls(context) != 1) {
            failed |= kInstallFailedModelDlls;
        }
    } else {
        failed |= kInstallFailedUserFolders;
    }

    // The plug-in started for the batch stops; the lists are repaired.
    if (pluginStarted) {
        StopJobCredentialPlugin(context);
    }
    RepairUserLists(context);
    SendFeatureEvent(context, FeatureEvent::kInstallDone, nullptr);

    // The stored state of an installed printer.
    if (install) {
        if (HasModelFeature(1)) {
            ReadContextPrintNotificationCaps(context, 0);
        }
        ClearJobCredentialFields(context, kItemsCleared);
        const int saved = ContextStatusServiceState(context) == kStatusServiceServed
                              ? SaveDefaultFontListsToPrinterData(printer, context)
                              : SaveDefaultDeviceSettingsToPrinterData(printer, context);
        if (saved != 1) {
            failed |= kInstallFailedSaveSettings;
        }
        if (HasModelFeature(2) && GetLockInfo(context) != 0 && IsContextDefaultLocked(context) &&
            SaveCurrentAsLockDefault(context) != 1) {
            failed |= kInstallFailedLockDefault;
        }
        printerData &= UpdateDriverFileNames(printer, context) == 1;
        printerData &= WriteBidiFlagData(printer, 0) == 1;
        printerData &= SetBidiExFlagData(printer, 0) == 1;
        printerData &= WriteBidiFuncData(printer, 0) == 1;
    }

    // The print-log defaults, and the log file name of an installed printer.
    if (!cameAs6) {
        printerData &= UpdateLogFileName(t != kInstallEventConnection ? 1 : 0, context) == 1;
    }
    if (!printerData) {
        failed |= kInstallFailedPrinterData;
    }

    // The default devmode for the caller: only whole, and never with the secrets in it.
    bool devmodeShort = false;
    if (t == kInstallEventDefaultDevmode && outDevmode) {
        ContextDeriveFlags(context);
        const std::uint32_t size = GetDevmodeSize();
        if (outBytes < size ||
            CopySettingsImageWithoutSecrets(context, static_cast<BYTE*>(outDevmode), size) != size) {
            failed |= kInstallFailedDevmode;
            devmodeShort = true;
        }
    }

    // The data folder's security, the server's settings and the locks of a connection.
    if (ResetDataFolderSecurity(context) != 1) {
        failed |= kInstallFailedDataFolderSecurity;
    }
    if (!cameAs6) {
        if (t == kInstallEventInitialise) {
            CheckServerSyncMode(kServerSyncInitialise, context);
        }
        if (connection && !cameAs7 && ContextStatusServiceState(context) == kStatusServiceServed) {
            ClearServerSavedInformation(context);
        }
    }
    if (HasModelFeature(2) && connection && IsContextRemotePrinter(context)) {
        LoadConnectionLockState(context);
        SendFeatureEvent(context, FeatureEvent::kRemoteLockData, nullptr);
        SendFeatureEvent(context, FeatureEvent::kRemoteLockDataDone, nullptr);
    }

    ClearBatchInstallState(context);
    DestroyContextEx(context, kReleaseDestroyKeepingFonts);
    lastFailedSteps = failed;
    if (devmodeShort) {
        // The install ran, but the caller did not get the devmode it asked for.
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return 1;
}
