// The binding of the status-communication library and the steps of the terminal-server settings
// synchronisation that server_sync.h builds on: the library's entry points with the connection's
// buffers, the table of the server files, and the fetches and imports of one synchronisation.
//
// Everything the service answers is outside input: the names it hands back are terminated here,
// a file it names is taken only as a plain file name with an allowed extension inside the
// printer's copy folder of the shared data folder, file sizes are bounded and list counts are
// capped.
#pragma once

#include "contracts/status_service_api.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct SettingsContext;

namespace gryn::ui {

// The library of one operation: its entry points in binding order, the module, and the buffers of
// the server's answers and of the current data call. Zero-filled by the binding; owned by the
// operation, released with UnbindServiceLibrary.
struct ServiceBinding {
#define GRYN_SERVICE_ENTRY(name) name##Proc name;
    GRYN_STATUS_SERVICE_EXPORTS(GRYN_SERVICE_ENTRY)
#undef GRYN_SERVICE_ENTRY
    HMODULE module;
    BYTE kind;
    WCHAR serverPrinter[kServicePrinterNameBytes / sizeof(WCHAR)];
    char serverPrinterAnsi[kServicePathBytes];
    BYTE identification[kServiceIdentificationBytes];
    BYTE connection[kServiceConnectionBytes];
    std::uint64_t handle;
    OSVERSIONINFOW client;
    char serverPath[kServicePathBytes];
    char localPath[kServicePathBytes];
    WCHAR serverPathWide[kServicePathBytes];
    WCHAR localPathWide[kServicePathBytes];
    bool connected; // the connect call succeeded: the connection is closed before the operation ends
};

// The largest file the service may hand over; a larger size is refused before it is fetched.
inline constexpr DWORD kMaxServerFileBytes = 4u << 20;
// The most entries of a list of the server's INI that are worked through.
inline constexpr int kMaxServerListEntries = 256;

// A file the server keeps for the printer and what is done with its local copy after a refresh.
struct ServerFileRow {
    LPCWSTR fileName;
    LPCWSTR templateAbove4; // the server's major version above 4
    LPCWSTR templateUpTo4;  // version 4 or lower, any platform other than 1
    LPCWSTR templateUpTo4Platform1;
    int (*handler)(LPCWSTR localCopy, ServiceBinding* binding, SettingsContext* context);
};
// The server file table (one row: the device-query INI "PRNCM171.ini").
const ServerFileRow* ServerFileTable(std::size_t* count);

// The part of a path after its last backslash; empty when there is no backslash.
std::u16string_view AfterLastBackslash(std::u16string_view path);
// The context's printer name as an INI section name.
std::u16string PrinterSection(SettingsContext* context);

// Loads the library from the system directory (GetStatusServiceDllPath) and looks every entry
// point up by name, after clearing the binding. 1 when all fifteen were found; 0 otherwise (the
// module, when loaded, is released by UnbindServiceLibrary, which the caller runs in every case).
int BindServiceLibrary(ServiceBinding* binding, SettingsContext* context);
// The same without a context.
int BindServiceLibraryForPrinter(ServiceBinding* binding);
// Releases the module (nothing for a null binding or one without a module).
void UnbindServiceLibrary(ServiceBinding* binding);

// Fetches one server file into the local path (both may hold unexpanded "%SystemDrive%"-style
// placeholders; the local path is one the caller has checked). A size the service answers above
// kMaxServerFileBytes is refused. A server without the device-query INI leaves an empty local
// copy of it. 1 on success.
int FetchServerFile(ServiceBinding* binding, LPCWSTR serverPath, LPCWSTR localPath, LPCWSTR fileName);
// The files of a mode-7 synchronisation: the table's files, the printer's settings INI, and the
// preset and quality-set files the server's copy of that INI lists. 1 on success.
int FetchServerFilesMode7(ServiceBinding* binding, SettingsContext* context);
// The server's printer data of the device settings through the connection into the local printer
// data and the settings, then "PresetRefresh" in printer data and the settings INI. 1.
int CopyServerPrinterData(ServiceBinding* binding, SettingsContext* context);
// The user paper sizes, stamps, presets and quality sets of the server's copy of the settings INI
// made the user's: their entries copied into the context's INI (values the settings refuse are
// left out), the preset and quality-set files restored under the server's printer name and saved
// as the user's. 0 (nothing done) when the context's INI is the shared one; else 1.
int ImportServerLists(ServiceBinding* binding, SettingsContext* context);
// The handler of the device-query INI row: the server's device information of the local copy
// made the printer's own (PresetRefresh under the server printer name). 1, 0 for a null argument.
int ApplyServerDeviceQueryIni(LPCWSTR localCopy, ServiceBinding* binding, SettingsContext* context);

// The printer copy folder of the context (shared data folder, "\", the cleaned printer name) and
// the local path of a file in it, into buffers of kServicePathBytes characters. The file name must
// be a plain name with the extension of an INI or, for a settings file, of a settings file. 0
// (buffer emptied) when the folder cannot be determined, the name is refused (reported) or the
// path does not fit.
int PrinterCopyFolder(SettingsContext* context, LPWSTR folder);
int PrinterCopyFile(SettingsContext* context, LPCWSTR fileName, LPWSTR path, bool settingsFile);

} // namespace gryn::ui
