// Terminal-server settings synchronisation through the status-communication library: the binding,
// the common start of a synchronisation, the full synchronisation of a new connection (mode 7),
// the clear of the server's saved information, the devmode fetch of DrvConvertDevMode and the
// availability tests.
#include "server_sync/server_sync.h"
#include "server_sync/server_sync_binding.h"

#include "printer_data/data_folders.h"
#include "contexts/environment_ui.h"
#include "printer_data/file_utilities.h"
#include "printer_data/safe_paths.h"
#include "contexts/ui_text.h"

#include "platform/wincodepage.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>

namespace gryn::ui {

using std::u16string;
using std::u16string_view;

namespace {

constexpr std::size_t kPathChars = kServicePathBytes;
constexpr WCHAR kDeviceQueryIni[] = u"PRNCM171.ini";
constexpr WCHAR kDscomSection[] = u"dscom";
constexpr WCHAR kDscomFlagKey[] = u"DscomFlg";
constexpr WCHAR kDscomConnectionValue[] = u"DscomConnection";
constexpr WCHAR kDscomIniValue[] = u"DscomIni";
constexpr WCHAR kPresetRefreshName[] = u"PresetRefresh";
constexpr char kConvertEntryName[] = "DrvConvertDevMode";
constexpr u16string_view kSystemDrivePlaceholder = u"%SystemDrive%";

// The printer's name characters that cannot be part of a folder name.
constexpr u16string_view kPathCharacters = u"\"*/<>?\\|:";

const ServerFileRow kServerFiles[] = {
    {kDeviceQueryIni, u"%SystemDrive%\\_gryn\\", u"%SystemRoot%\\", u"%SystemRoot%\\",
     ApplyServerDeviceQueryIni},
};

// The owner of one operation's binding: the module is released on every path.
struct BindingDeleter {
    void operator()(ServiceBinding* binding) const {
        UnbindServiceLibrary(binding);
        delete binding;
    }
};
using BindingPtr = std::unique_ptr<ServiceBinding, BindingDeleter>;

BindingPtr NewBinding() {
    return BindingPtr(new (std::nothrow) ServiceBinding{});
}

// UTF-16 to 8-bit text in the ANSI code page; 0 (destination emptied) when it does not fit.
int ToAnsi(char* destination, LPCWSTR source, std::size_t capacity) {
    destination[0] = 0;
    if (!source) {
        return 0;
    }
    const int written =
        WideCharToMultiByte(CP_ACP, 0, source, -1, destination, static_cast<int>(capacity), nullptr, nullptr);
    if (written <= 0) {
        destination[0] = 0;
        return 0;
    }
    return 1;
}

bool StartsWithNoCase(u16string_view text, u16string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The first two characters of the Windows directory ("C:"); empty when it cannot be read.
u16string SystemDrive() {
    WCHAR windows[MAX_PATH] = {};
    if (GetWindowsDirectoryW(windows, MAX_PATH) < 2) {
        return {};
    }
    return u16string(windows, 2);
}

// The path with a leading "%SystemDrive%" (any case) replaced by the system drive.
u16string ExpandSystemDrive(u16string_view path) {
    if (StartsWithNoCase(path, kSystemDrivePlaceholder)) {
        return SystemDrive() + u16string(path.substr(kSystemDrivePlaceholder.size()));
    }
    return u16string(path);
}

// The local path as the service is handed it: a path on the system drive with the drive as
// "%SystemDrive%", so that the service places it on the client's drive.
u16string ServiceForm(u16string_view path) {
    const u16string drive = SystemDrive();
    if (!drive.empty() && StartsWithNoCase(path, drive)) {
        return u16string(kSystemDrivePlaceholder) + u16string(path.substr(drive.size()));
    }
    return u16string(path);
}

u16string ReadIniText(LPCWSTR section, LPCWSTR key, LPCWSTR file) {
    WCHAR value[kPathChars] = {};
    GetPrivateProfileStringW(section, key, u"", value, kPathChars, file);
    return value;
}

// A list count read from outside: never negative, never beyond what a list can hold.
int ReadListCount(LPCWSTR section, LPCWSTR key, LPCWSTR file, int most) {
    const auto value = static_cast<INT>(GetPrivateProfileIntW(section, key, 0, file));
    return value < 0 ? 0 : (value > most ? most : value);
}

int SetBinaryMarker(HANDLE printer, LPCWSTR name, DWORD value) {
    return SetPrinterDataW(printer, name, REG_BINARY, reinterpret_cast<LPBYTE>(&value), sizeof value) ==
                   ERROR_SUCCESS
               ? 1
               : 0;
}

// The server's copy of the context's settings INI in the printer copy folder.
int ServerIniCopy(SettingsContext* context, LPWSTR path) {
    const u16string_view name = AfterLastBackslash(WView(ContextIniPath(context)));
    path[0] = 0;
    return !name.empty() && PrinterCopyFile(context, u16string(name).c_str(), path, false) ? 1 : 0;
}

// The template of the row for the client's system.
LPCWSTR TemplateFor(const ServerFileRow& row, const OSVERSIONINFOW& client) {
    if (client.dwMajorVersion > 4) {
        return row.templateAbove4;
    }
    return client.dwPlatformId == 1 ? row.templateUpTo4Platform1 : row.templateUpTo4;
}

// The service's server kind for the local printer: the server printer name and identification
// filled, both terminated within their buffers.
BYTE AskServerType(ServiceBinding* b, LPCWSTR localPrinter) {
    const DWORD answer = b->VMGetServerType(localPrinter, kServicePrinterNameBytes,
                                            kServiceIdentificationBytes, b->serverPrinter, b->identification);
    b->serverPrinter[std::size(b->serverPrinter) - 1] = 0;
    b->identification[kServiceIdentificationBytes - 1] = 0;
    return static_cast<BYTE>(answer & 0xFF);
}

// The start shared by the synchronisation and the clear: the server kind, the server printer name
// in 8-bit, the clear of the service's saved information. 1 when the operation may go on.
int CommonStart(ServiceBinding* b, SettingsContext* context) {
    LPCWSTR printerName = ContextPrinterName(context);
    BYTE kind = AskServerType(b, printerName);
    const bool clearOnly = kind == kServerKindClearOnly;
    if (clearOnly) {
        kind = kServerKindClient;
    }
    if (kind != kServerKindClient && kind != kServerKindServer) {
        return 0;
    }
    b->kind = kind;
    if (!ToAnsi(b->serverPrinterAnsi, b->serverPrinter, sizeof b->serverPrinterAnsi)) {
        return 0;
    }
    if (b->VMSaveInformationClear(printerName, kind) != 0) {
        return 0;
    }
    return clearOnly ? 0 : 1;
}

int Connect(ServiceBinding* b) {
    DWORD extra = 0;
    if (b->VMPrintConfigConnectEx(b->kind, &b->handle, b->connection, b->identification, &extra) != 0) {
        return 0;
    }
    b->connected = true;
    return 1;
}

// Closes a connection that was made; the service's answer (0 when there was none).
DWORD Disconnect(ServiceBinding* b) {
    if (!b->connected || !b->VMPrintConfigDisConnect) {
        return 0;
    }
    b->connected = false;
    return b->VMPrintConfigDisConnect(b->handle, b->connection, b->kind);
}

// The full path of this user-interface library: the driver directory and the settings library's
// file name with its seventh character turned into '3'.
u16string UiLibraryPath(SettingsContext* context) {
    u16string name(WView(DriverRecordText(context, EngineDriverSlot::kSettingsLibrary)));
    if (name.size() < 7) {
        return {};
    }
    name[6] = u'3';
    const u16string path = u16string(WView(ContextDriverDir(context))) + name;
    return path.size() < kPathChars ? path : u16string();
}

// The steps of mode 7 after the binding: 1 when every one succeeded.
int RunMode7(ServiceBinding* b, SettingsContext* context) {
    int ok = CommonStart(b, context) && Connect(b) &&
             b->VMClientOSType(b->handle, b->kind, &b->client) == 0 && FetchServerFilesMode7(b, context) &&
             CopyServerPrinterData(b, context);
    if (Disconnect(b) != 0) {
        ok = 0;
    }
    if (!ok) {
        return 0;
    }
    const u16string library = UiLibraryPath(context);
    if (library.empty() || b->VMSetDevmode(b->kind, ContextPrinterName(context), library.c_str(),
                                           kConvertEntryName, 0, 0) != 0) {
        return 0;
    }
    WCHAR serverIni[kPathChars] = {};
    return ServerIniCopy(context, serverIni) && IniWriteString(kDscomSection, kDscomFlagKey, u"1", serverIni)
               ? 1
               : 0;
}

int BindInto(ServiceBinding* binding, SettingsContext* context) {
    if (!binding) {
        return 0;
    }
    *binding = ServiceBinding{};
    WCHAR path[kPathChars] = {};
    if (!GetStatusServiceDllPath(path, kPathChars, context)) {
        return 0;
    }
    binding->module = LoadLibraryW(path);
    if (!binding->module) {
        return 0;
    }
    int found = 0;
#define GRYN_SERVICE_ENTRY(name)                                                                             \
    binding->name = reinterpret_cast<name##Proc>(GetProcAddress(binding->module, #name));                    \
    found += binding->name ? 1 : 0;
    GRYN_STATUS_SERVICE_EXPORTS(GRYN_SERVICE_ENTRY)
#undef GRYN_SERVICE_ENTRY
    return found == kStatusServiceExportCount ? 1 : 0;
}

} // namespace

u16string_view AfterLastBackslash(u16string_view path) {
    const std::size_t slash = path.rfind(u'\\');
    return slash == u16string_view::npos ? u16string_view() : path.substr(slash + 1);
}

u16string PrinterSection(SettingsContext* context) {
    u16string section(WView(ContextPrinterName(context)));
    EscapeIniBracketsUi(section.data());
    return section;
}

// --- The binding.

const ServerFileRow* ServerFileTable(std::size_t* count) {
    if (count) {
        *count = std::size(kServerFiles);
    }
    return kServerFiles;
}

int BindServiceLibrary(ServiceBinding* binding, SettingsContext* context) {
    return context ? BindInto(binding, context) : 0;
}

int BindServiceLibraryForPrinter(ServiceBinding* binding) {
    return BindInto(binding, nullptr);
}

void UnbindServiceLibrary(ServiceBinding* binding) {
    if (binding && binding->module) {
        FreeLibrary(binding->module);
        binding->module = nullptr;
    }
}

// --- Names and local paths.

int StripPathCharacters(LPWSTR text, std::size_t capacity) {
    if (!text || capacity == 0) {
        return 0;
    }
    std::size_t length = 0;
    while (length < capacity && text[length] != 0) {
        ++length;
    }
    if (length == capacity) {
        return 0;
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (kPathCharacters.find(text[i]) == u16string_view::npos) {
            text[kept++] = text[i];
        }
    }
    text[kept] = 0;
    return 1;
}

int PrinterCopyFolder(SettingsContext* context, LPWSTR folder) {
    folder[0] = 0;
    WCHAR name[kPathChars] = {};
    const u16string_view printerName = WView(ContextPrinterName(context));
    if (printerName.size() >= kPathChars) {
        return 0;
    }
    printerName.copy(name, printerName.size());
    if (!StripPathCharacters(name, kPathChars) || name[0] == 0) {
        return 0;
    }
    ContextSharedDataPath(context, folder, kPathChars, name);
    return folder[0] != 0 ? 1 : 0;
}

int PrinterCopyFile(SettingsContext* context, LPCWSTR fileName, LPWSTR path, bool settingsFile) {
    path[0] = 0;
    WCHAR folder[kPathChars] = {};
    if (!fileName || !PrinterCopyFolder(context, folder)) {
        return 0;
    }
    const u16string full = u16string(folder) + u"\\" + fileName;
    const bool accepted = settingsFile
                              ? CheckDataPath(ContextPrinterHandle(context), full, PathUse::kWrite,
                                              kSettingsFileExtensions, false, "server synchronisation")
                              : CheckDataPath(ContextPrinterHandle(context), full, PathUse::kWrite, {u"ini"},
                                              false, "server synchronisation");
    if (full.size() >= kPathChars || !accepted) {
        return 0;
    }
    full.copy(path, full.size());
    path[full.size()] = 0;
    return 1;
}

// --- Availability.

int IsServerSyncAvailable(SettingsContext* context) {
    return context && DetectTerminalServer(ContextPrinterHandle(context)) && IsStatusServiceEnabled(context)
               ? 1
               : 0;
}

int IsServerSyncAvailableForPrinter(HANDLE printer) {
    return DetectTerminalServer(printer) && IsStatusServiceEnabled(nullptr) ? 1 : 0;
}

// --- The operations.

int CheckServerSyncMode(int mode, SettingsContext* context) {
    return mode == 7 ? SyncServerConfigMode7(context) : 0;
}

int SyncServerConfigMode7(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const int state = GetStatusServiceState(context);
    if (state == 0) {
        return 0;
    }
    if (state == 1) {
        return 1;
    }
    BindingPtr binding = NewBinding();
    if (!binding || !BindServiceLibrary(binding.get(), context)) {
        return 0;
    }
    const int ok = RunMode7(binding.get(), context);
    binding.reset();
    if (!ok) {
        return 0;
    }
    HANDLE printer = ContextPrinterHandle(context);
    SetBinaryMarker(printer, kDscomConnectionValue, 1);
    SetBinaryMarker(printer, kDscomIniValue, 1);
    return 1;
}

int ClearServerSavedInformation(SettingsContext* context) {
    if (!IsServerSyncAvailable(context)) {
        return 0;
    }
    BindingPtr binding = NewBinding();
    if (!binding || !BindServiceLibrary(binding.get(), context)) {
        return 0;
    }
    return CommonStart(binding.get(), context);
}

int SyncServerConfigForConvert(SettingsContext* context, void* devmode, std::uint8_t* kind) {
    if (!devmode || !IsServerSyncAvailable(context)) {
        return 0;
    }
    BindingPtr binding = NewBinding();
    ServiceBinding* b = binding.get();
    if (!b || !BindServiceLibrary(b, context)) {
        return 0;
    }
    b->kind = AskServerType(b, ContextPrinterName(context));
    if (kind) {
        *kind = b->kind;
    }
    if (b->kind != kServerKindServer ||
        !ToAnsi(b->serverPrinterAnsi, b->serverPrinter, sizeof b->serverPrinterAnsi) || !Connect(b)) {
        return 0;
    }
    const DWORD expected = GetDevmodeSize();
    DWORD size = 0;
    const int ok =
        b->VMDevmodeSize(b->handle, b->kind, b->serverPrinterAnsi, &size) == 0 && size == expected &&
        b->VMDevmode(b->handle, b->kind, b->serverPrinterAnsi, expected, static_cast<BYTE*>(devmode)) == 0;
    Disconnect(b);
    return ok ? 1 : 0;
}

int QueryServerType(HANDLE printer, LPCWSTR printerName, std::uint8_t* kindRecord) {
    if (!printerName || !kindRecord || !IsServerSyncAvailableForPrinter(printer)) {
        return 0;
    }
    BindingPtr binding = NewBinding();
    if (!binding || !BindServiceLibraryForPrinter(binding.get())) {
        return 0;
    }
    kindRecord[0] = AskServerType(binding.get(), printerName);
    return 1;
}

// --- The steps of mode 7.

int FetchServerFile(ServiceBinding* b, LPCWSTR serverPath, LPCWSTR localPath, LPCWSTR fileName) {
    if (!b || !serverPath || !localPath || !fileName ||
        !ToAnsi(b->serverPath, serverPath, sizeof b->serverPath) ||
        !ToAnsi(b->localPath, localPath, sizeof b->localPath)) {
        return 0;
    }
    const char* name = StartsWithNoCase(WView(serverPath), u"%%Driver%%") ? b->serverPrinterAnsi : nullptr;
    DWORD size = 0;
    if (b->VMRegFileGetSize(b->handle, b->kind, b->serverPath, 1, name, &size) != 0) {
        return 0;
    }
    if (size > kMaxServerFileBytes) {
        ReportRefusedPath(WView(localPath), "server file larger than allowed");
        return 0;
    }
    if (size != 0) {
        return b->VMGetDataFile(b->handle, b->kind, b->serverPath, b->localPath, 0, 0, size) == 0 ? 1 : 0;
    }
    // The server has no device-query INI: an empty local one stands for it.
    if (StartsWithNoCase(WView(fileName), kDeviceQueryIni) &&
        StartsWithNoCase(WView(localPath), u"%SYSTEMDRIVE%")) {
        const u16string local = ExpandSystemDrive(WView(localPath));
        if (!CheckDataPath(nullptr, local, PathUse::kWrite, {u"ini"}, false, "server synchronisation")) {
            return 0;
        }
        DeleteFileForce(local.c_str());
        HANDLE file = CreateFileW(local.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
    }
    return 1;
}

namespace {

// Fetches the file of the name from the server path into the printer copy folder; 0 for a name
// that is refused or a failed fetch.
int FetchIntoCopyFolder(ServiceBinding* b, SettingsContext* context, u16string_view serverPath,
                        u16string_view fileName, bool settingsFile) {
    WCHAR local[kPathChars] = {};
    if (serverPath.size() >= kPathChars ||
        !PrinterCopyFile(context, u16string(fileName).c_str(), local, settingsFile)) {
        return 0;
    }
    const u16string service = ServiceForm(local);
    return FetchServerFile(b, u16string(serverPath).c_str(), service.c_str(), u16string(fileName).c_str());
}

// The files of one list of the server INI copy (section: the server printer name); a value
// without a backslash ends the lists (answer 2).
int FetchListFiles(ServiceBinding* b, SettingsContext* context, LPCWSTR serverIni, LPCWSTR countKey,
                   bool presets) {
    const int count = ReadListCount(b->serverPrinter, countKey, serverIni, kMaxServerListEntries);
    for (int i = 0; i < count; ++i) {
        WCHAR key[kEngineListKeyChars] = {};
        if (presets) {
            PresetKey(key, i, 0);
        } else {
            QualityKey(key, i);
        }
        const u16string value = ReadIniText(b->serverPrinter, key, serverIni);
        const u16string_view name = AfterLastBackslash(value);
        if (value.find(u'\\') == u16string::npos) {
            return 2;
        }
        if (!FetchIntoCopyFolder(b, context, value, name, true)) {
            return 0;
        }
    }
    return 1;
}

} // namespace

int FetchServerFilesMode7(ServiceBinding* b, SettingsContext* context) {
    if (!b || !context) {
        return 0;
    }
    WCHAR folder[kPathChars] = {};
    HANDLE printer = ContextPrinterHandle(context);
    if (!PrinterCopyFolder(context, folder) || !CreateDataFolderOf(context) ||
        !CreateFolder(folder, printer)) {
        return 0;
    }
    for (const ServerFileRow& row : kServerFiles) {
        const u16string server = TemplateFor(row, b->client) + u16string(row.fileName);
        if (!FetchIntoCopyFolder(b, context, server, row.fileName, false)) {
            return 0;
        }
    }
    // The printer's settings INI under the name of the context's, by the device-query INI's template.
    const u16string_view iniName = AfterLastBackslash(WView(ContextIniPath(context)));
    if (iniName.empty()) {
        return 0;
    }
    const u16string iniServer = TemplateFor(kServerFiles[0], b->client) + u16string(iniName);
    if (!FetchIntoCopyFolder(b, context, iniServer, iniName, false)) {
        return 0;
    }
    WCHAR serverIni[kPathChars] = {};
    if (!ServerIniCopy(context, serverIni)) {
        return 0;
    }
    const int presets = FetchListFiles(b, context, serverIni, u"Count", true);
    if (presets == 0) {
        return 0;
    }
    return presets == 2 ? 1 : (FetchListFiles(b, context, serverIni, u"QualityCount", false) != 0 ? 1 : 0);
}

int CopyServerPrinterData(ServiceBinding* b, SettingsContext* context) {
    if (!b || !context) {
        return 0;
    }
    HANDLE printer = ContextPrinterHandle(context);
    EngineServiceConnection connection{b->handle, b->kind, b->serverPrinterAnsi, b->VMGetPrinterDataSize,
                                       b->VMGetPrinterData};
    LoadPersistentSettingsFromService(printer, context, PersistArea::kDevice, &connection);
    SetBinaryMarker(printer, kPresetRefreshName, 1);
    IniWriteString(PrinterSection(context).c_str(), kPresetRefreshName, u"1", ContextIniPath(context));
    return 1;
}

int ApplyServerDeviceQueryIni(LPCWSTR localCopy, ServiceBinding* binding, SettingsContext* context) {
    if (!localCopy || !binding || !context) {
        return 0;
    }
    return PresetRefresh(localCopy, binding->serverPrinter, context);
}

} // namespace gryn::ui
