// Printer data and registry values that only the user-interface library writes: the names of the
// driver's files, the printer's own name, the help and log file names, the print-log defaults and
// the permission word; the font substitution tables with the removal of stale entries; the
// device-settings saves; single fields under their dictionary names.
//
// Every reader is bounded by the buffer it is given: a value that does not fit is refused and the
// buffer emptied, never cut into another name or written past.
#pragma once

#include "platform/wintypes.h"
#include "settings/store/public/device.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SettingsContext;
struct FieldDescriptor;

namespace gryn::ui {

// The most a stored printer name takes in bytes, with its terminator.
inline constexpr DWORD kPrinterNameDataBytes = 522;

// --- Printer and driver information (level 2 and level 3) of a handle, as the spooler gives it;
// an empty vector when it cannot be read. The record lies at data().
std::vector<BYTE> ReadPrinterInfo2(HANDLE printer);
std::vector<BYTE> ReadDriverInfo3(HANDLE printer);

// --- Font substitution tables.

// Replaces the context's table by the default table ("DefFontTableNum" and its entries): 1, or 0
// when the count names entries that cannot be read (the context then has no table). An absent or
// zero count leaves the context without a table and answers 1.
int LoadDefaultFontTable(HANDLE printer, SettingsContext* context);
// Writes the model's default table as the default table when "DefFontTableNum" cannot be read;
// else 1.
int EnsureDefaultFontTable(HANDLE printer, SettingsContext* context);
// Writes a table of count rows of 128 bytes under the default names (FontSaveFlags::kDefaultTable) or
// the user names: the entries 1 to count, then the count, then (user table) the entries of the previous
// table beyond count are deleted. A failed write makes the answer 0 and keeps the old count; the
// remaining entries are still written. 0 for a null table with a count or a count outside
// 0 to 4096.
int SaveFontTablesUi(HANDLE printer, const void* table, std::int32_t count, FontSaveFlags flags);
// Deletes the user table: "LastFontTableNum" becomes 0 first, then its entries are deleted. 1.
int DeleteFontTableEntries(HANDLE printer);

// --- Device settings.

// The device settings (storage class 2) and the font lists (current lists when they changed);
// 1 when every write succeeded.
int SaveDeviceSettingsToPrinterData(HANDLE printer, SettingsContext* context);
// The same with the model's default font lists (installation).
int SaveDefaultDeviceSettingsToPrinterData(HANDLE printer, SettingsContext* context);
// The device fonts, option fonts and substitution table: the current lists (written when they
// changed) or the model's default lists. 1.
int SaveFontListsToPrinterData(HANDLE printer, SettingsContext* context);
int SaveDefaultFontListsToPrinterData(HANDLE printer, SettingsContext* context);

// --- Driver file names and names in printer data.

// "SPLUserModePrinterDriver" and "DriverIniFileName" from the driver record (each only when the
// record names it), then UpdateDriverGRFileName and UpdateDriverEDFileName (not counted). 1
// unless one of the first two writes failed.
int UpdateDriverFileNames(HANDLE printer, SettingsContext* context);
// "DriverGRFileName": the file name of the installed driver's rendering library.
int UpdateDriverGRFileName(SettingsContext* context);
// "DriverEDFileName": the model INI's section "DriversFileName", key "DriverEDFileName" (at most
// 26 characters; an empty or longer value is not written).
int UpdateDriverEDFileName(SettingsContext* context);
// "HelpFileName": the file name of the installed driver's help file.
int UpdateHelpFileName(SettingsContext* context);
// "GRYNPrinterName" / "DriverName" from the printer information; 0 when it cannot be read.
int UpdatePrinterNameData(HANDLE printer);
int UpdateDriverNameData(HANDLE printer);
// "GRYNPrinterName" into the buffer (kPrinterNameDataBytes bytes) or, for a null buffer, into the
// context's printer-name slot (a name that does not fit empties it). 1 when read.
int LoadPrinterNameData(HANDLE printer, LPWSTR buffer, SettingsContext* context);
// "GRYNPrinterName" into the buffer of kPrinterNameDataBytes bytes; 0 for a null buffer or a
// failed read (the buffer then empty).
int ReadPrinterNameData(HANDLE printer, LPWSTR buffer);
// The file name (after the last backslash) of the installed driver's rendering library / help
// file into the buffer of size bytes. 0 (buffer emptied when it has room) when the driver
// information cannot be read, the path is missing, has no backslash or the name does not fit.
// The driver name is not used.
int GetDriverFileName(LPCWSTR driverName, LPWSTR buffer, DWORD size, SettingsContext* context);
int GetDriverHelpFileName(LPCWSTR driverName, LPWSTR buffer, DWORD size, SettingsContext* context);
// "HelpFileName" into the buffer of size bytes; 0 for a null buffer, a zero size or a failed read.
int GetHelpFileNameUi(LPWSTR buffer, DWORD size, HANDLE printer);
// "Permission" as a 32-bit number value; 0 for a null data or a size other than 4 (a 32-bit
// number value has no other size).
int WritePermission(HANDLE printer, const void* data, DWORD size);
// 1 when the printer has a printer-wide devmode.
int HasPrinterDevmode(HANDLE printer);
// 1 when printer data "BidiFlag" (4 bytes) reads and is not 0.
int HasBidiFlagData(HANDLE printer);
// EnsurePrintLogSettings, then with the flag "LogFileName" := the rendering library's file name
// with its extension replaced by "log" (a name without '.' gives "log"). Without the flag 1.
int UpdateLogFileName(int flag, SettingsContext* context);
// The print-log defaults under HKLM "Software\KESMO\PrintLog": "LogFileDirectory" (the Windows
// directory, "\temp\PrintLog") when it is missing or empty, "MaxLogFileSize" 64 when missing. 1.
int EnsurePrintLogSettings(SettingsContext* context);
// Creates or opens the HKLM key and sets the value; 1 when set.
int WriteHklmValue(LPCWSTR key, LPCWSTR valueName, const void* data, DWORD size, DWORD type);
// 1 when HKLM "Software\KESMO\GrynDrvCustomSetup" "SaveDeviceSetup" holds 1.
int SaveDeviceSetupFlag(SettingsContext* context);
// A string value under HKLM "SOFTWARE\KESMO\GrynDrv"; 1 when written.
int WriteDriverRegistryValue(LPCWSTR valueName, LPCWSTR data, DWORD size);
// A string value in printer data; 1 when all are given, the size is non-zero and it was written.
int SetPrinterDataString(HANDLE printer, LPCWSTR data, DWORD size, LPCWSTR valueName);

} // namespace gryn::ui
