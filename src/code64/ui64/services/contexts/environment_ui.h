// Small services of the user-interface library that the entry points, the sheets and the
// installation code share: the administrator's lock values and the authentication mode in
// printer data, tests of the operating system and of the printer connection, the names and paths
// built from the context, the printer and the driver record, and two constant switches.
//
// Every copy is bounded by the capacity it is given (in characters, with the terminator): a name
// or path that does not fit empties the buffer, it is never cut into another name.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

struct SettingsContext;
struct PRINTER_INFO_2W;

namespace gryn::ui {

// --- Locks and authentication.

// "vdmLock000InfoBit" (item 10418) or "vdmLock001InfoBit" (item 10426), one byte, into the
// buffer; 0 for another item, a null buffer or a failed read.
int ReadLockInfoBits(HANDLE printer, BYTE* buffer, std::uint16_t item);
// Writes the current value (4 bytes) of each locked setting of the context: "LockTrayData",
// "LockMediaData", "LockPrnMethodData", "LockColorData", "LockNUPPOSTKindData" with
// "LockNUPTypeData", "LockDuplexTypeData", in this order. Stops at the first failed write and puts
// back the values it had written before (a value that did not exist is deleted again), so that a
// failure leaves the lock values as they were. 1 when every value was written.
int WriteLockData(HANDLE printer, SettingsContext* context);
// "AuthenticationMode" (4 bytes) into the buffer; 1 when read.
int ReadAuthenticationMode(HANDLE printer, void* buffer);

// --- Environment probes.

// 1 when the system's major version is 5 (Windows 2000) or later; 6 or later.
int IsOsVersion5OrLater();
int IsOsVersion6OrLater();
int IsWindows2000BeforeSp4();
int IsWindows2000Sp4();
// 1 when the printer information (level 2) names no server.
int IsLocalPrinterHandle(HANDLE printer);
// 1 when the record is given and names a server.
int IsServerPrinterRecord(const PRINTER_INFO_2W* record);
// 0 without a record or for a record that names a server; else 1 when "GRYNPrinterName" cannot be
// read or differs (without regard to case) from the record's printer name, else 0.
int IsClientConnection(HANDLE printer, const PRINTER_INFO_2W* record);
// "AdminChange" (4 bytes) into the buffer; 1 when read and non-zero.
int ReadAdminChange(HANDLE printer, void* buffer);

// --- Names and paths.

// The context's printer name.
LPCWSTR GetPrinterDisplayName(void* ignored, SettingsContext* context);
// CopyPrinterNameOfHandle.
LPWSTR GetPrinterNameOfHandle(HANDLE printer, LPWSTR buffer, std::size_t capacity);
// The buffer (null for a null buffer) holding the printer's name when it is shorter than the
// capacity; a name that does not fit (or no name) empties it.
LPWSTR CopyPrinterNameOfHandle(HANDLE printer, LPWSTR buffer, std::size_t capacity);
// The same with the name of the record.
LPWSTR CopyPrinterNameOfRecord(void* ignored, LPWSTR buffer, std::size_t capacity,
                               const PRINTER_INFO_2W* record);
// The buffer holding the printer's driver name, or the driver record's default driver name when
// the printer reports none; emptied when it does not fit the capacity.
LPWSTR GetDriverNameOfPrinter(HANDLE printer, LPWSTR buffer, std::size_t capacity);
// "BatchInstallDone".
LPCWSTR GetBatchInstallDoneKey();
// The Windows directory into the buffer (emptied when it does not fit); always 1.
int GetSystemWindowsDir(LPWSTR buffer, std::size_t capacity);
// The per-user data folder of the printer, "\" and the name; empty when the folder cannot be
// determined or the whole path with its terminator does not fit.
LPWSTR UserDataFilePath(LPWSTR buffer, std::size_t capacity, LPCWSTR name, HANDLE printer);
// Kind 1: the per-user data folder, else the shared data folder that the printer information
// gives (SharedDataDirOfInfo: the client folder of a connection, the registry's folder, or the
// default folder; a null record counts as a local printer), "\" and the settings INI name of the
// driver record; 1, or 0 (buffer emptied) when the folder cannot be determined or the path does
// not fit.
int GetSettingsIniPath(LPWSTR buffer, std::size_t capacity, int kind, HANDLE printer,
                       const PRINTER_INFO_2W* record);
// The driver record's model INI name when it is a full path (second character ':'), else the
// printer's driver directory followed by it; emptied when it does not fit.
LPWSTR GetModelIniPathUi(HANDLE printer, LPWSTR buffer, std::size_t capacity);
// The context's driver directory followed by the installer companion INI name of the driver
// record (in the context's driver-directory slot: callers copy what they keep).
LPCWSTR GetInstallerIniPath(SettingsContext* context);
// The driver directory followed by the printer-data help file name; without one, or when it is
// no plain file name of the driver directory, the language's resource library name with its last
// three characters replaced by "hlp". In the driver-directory slot.
LPCWSTR GetHelpFilePath(SettingsContext* context);
// The driver directory followed by the model's resource library name in which the eighth
// character from the end becomes "C" and the sixth and fifth from the end "X". "" for a name
// shorter than 8 characters or without one. In the driver-directory slot.
LPCWSTR GetResourceLibraryPath(SettingsContext* context);
// The printer's driver directory followed by the name, into the buffer of capacity characters;
// emptied when it does not fit.
LPWSTR DriverFilePathOfPrinter(HANDLE printer, LPWSTR buffer, std::size_t capacity, LPCWSTR name);
// The library at GetResourceLibraryPath, loaded on first use and kept in the context's second
// resource-module slot (freed with the context); null when it cannot be loaded (tried again on
// the next call).
HMODULE LoadResourceLibrary(SettingsContext* context);
// Replaces every "[" and "]" of the text by "," in place; answers the text.
LPWSTR EscapeIniBracketsUi(LPWSTR text);

// --- A drawing application's subclassing.

// While a top-level window of the classes "CorelDRAW 8.0" or "CorelDRAW 9.0" exists (that
// application subclasses the windows of the sheets it hosts), every child window of the parent
// gets its class's own window procedure back (the class looked up in the process by its name, at
// most 48 characters); otherwise, and for a null parent, nothing. The context is not used.
void ResetForeignWindowProcs(SettingsContext* context, HWND parent);

// --- Switches.

// The library's global switch word, which nothing sets: 0.
int IsGlobalSwitchOn();
// 1 for switch 1; 0 for switches 2 to 8 and numbers outside 1 to 8.
int GetBuildSwitch(std::uint16_t number);

} // namespace gryn::ui
