// The machine root: what the platform layer works inside, and the calls that set one up.
//
// A machine is a host folder named by the environment variable GRYN_MACHINE. It holds:
//   machine.ini           the machine settings (below)
//   drives/c/...          drive C: ("C:\Windows\system32" is drives/c/Windows/system32)
//   unc/SERVER/SHARE/...  paths of the form \\SERVER\SHARE\...
//   registry/             the registry hives (HKLM.hive, users/NAME.hive for HKCU)
//   objects/              named kernel objects (mutexes), the store-write lock, and while a
//                         batch of stored-file writes is put in place, its journal
//                         (objects/store-journal, see platform/store_batch.h)
// The printers of the spooler live in the HKLM hive, under
// SYSTEM\CurrentControlSet\Control\Print\Printers.
//
// machine.ini sections and keys (all optional; defaults in brackets):
//   [System]   MajorVersion [10], MinorVersion [0], BuildNumber [19045], PlatformId [2],
//              ProductType [1 workstation; 2 domain controller; 3 server], SuiteMask [0],
//              ServicePackMajor [0], TerminalServer [0], AnsiCodePage [1252],
//              UserLocale [1033], Country [1], WindowsDir [C:\Windows]
//   [Identity] User [user], Administrator [0], ProfileDir [C:\Users\<User>]
//   [Clock]    SystemTime [the host's clock; else "YYYY-MM-DD HH:MM:SS"], TickCount [the host's
//              monotonic clock; else a fixed start value]
//   [PrintNotification]  (read by the stand-in print-notification library VAVOVad)
//              Capability [none: printers cannot notify], Value [none: no settings known]: flag
//              words, bit 0 job completion and bit 1 job errors, decimal or "0x" hexadecimal
//   [Process]  ImagePath [the host's executable]: the Windows path GetModuleFileNameW(null)
//              answers (ASCII), e.g. "C:\Windows\explorer.exe" for a process of the shell
//   [PrinterAccess NAME]  DataWrite [1; 0 refuses every printer-data write of printer NAME with
//              ERROR_ACCESS_DENIED, as for a user without write access to it]
//   [Forms NAME]  the forms of printer NAME (EnumFormsW) instead of the default forms: Count [0]
//              and Form1 ... FormN, each "FLAGS,WIDTH,LENGTH,NAME" (flags 0 user, 1 built in,
//              2 printer; width and length in thousandths of a millimetre; the name last, so it
//              may hold commas)
//   [UiControl NAME]  (read by each copy "NAME.so" of the stand-in UI-control plug-in GrynUiCtrl)
//              Controls [0: flag word, bit 0 copy guard, bit 1 watermark], Version [256: the
//              interface version served], Open [1; 0 refuses connections], Log [0; 1 logs the
//              calls to "uictrl-NAME.log" in the machine root]
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#define PLATFORM_EXPORT __attribute__((visibility("default")))

namespace gryn::machine {

// The host path of the machine root (GRYN_MACHINE), empty when unset.
PLATFORM_EXPORT std::string Root();
// Drops every cached machine fact (settings, identity, environment, clock) so that the next
// call reads GRYN_MACHINE and machine.ini again. Open handles and loaded modules stay.
PLATFORM_EXPORT void Reload();
// Creates the skeleton of a machine in the host folder: drive C with the Windows, system,
// spool-driver and user-profile folders, an empty registry and a machine.ini holding the
// defaults. Answers false when a folder cannot be made.
PLATFORM_EXPORT bool Create(const std::string& root);
// Makes this process run as another user, whatever machine.ini says: UserName(), the
// administrator test, GetUserNameW and the tokens answer this identity until
// ClearProcessIdentity (Reload keeps it). A child process made by fork inherits it.
PLATFORM_EXPORT void SetProcessIdentity(const std::u16string& user, bool administrator);
// Goes back to the identity of machine.ini.
PLATFORM_EXPORT void ClearProcessIdentity();
// Makes the calling thread act as another user, as a service thread does that serves users one
// by one, while the process and its other threads keep their identity: for this thread the user
// name, the administrator test, the tokens, HKCU (the user's hive), the profile folder
// ("C:\Users\<user>") and the variables USERNAME and USERPROFILE answer this user until
// ClearThreadIdentity. A thread identity comes before the process's (SetProcessIdentity).
PLATFORM_EXPORT void SetThreadIdentity(const std::u16string& user, bool administrator);
// Ends the calling thread's own identity.
PLATFORM_EXPORT void ClearThreadIdentity();
// Reads one machine setting ("" when absent).
PLATFORM_EXPORT std::string GetSetting(const std::string& section, const std::string& key);
// Writes one machine setting into machine.ini (atomically) and reloads.
PLATFORM_EXPORT bool SetSetting(const std::string& section, const std::string& key, const std::string& value);
// Maps a Windows-form path to the host path it names (the folders found without regard to
// case; a missing last part keeps its spelling). Empty for a path outside the machine.
PLATFORM_EXPORT std::string HostPath(const std::u16string& windowsPath);
// Drops the text the profile functions keep parsed of the file at a Windows path, so the next
// read parses it again. A fuzz harness drops its input file's text after each input, so that
// what one input leaves held is not counted against the next.
PLATFORM_EXPORT void ForgetParsedProfile(const std::u16string& windowsPath);
// WritePrivateProfileStringW on the bytes of a profile file held in memory instead of a file: the
// same checks and the same edit (a null value deletes the key, a null key the section), after
// which the bytes are those the file would hold (untouched when the edit changes nothing). No file
// is read or written, so a caller that must keep a file's content out of every file of the
// machine (a settings file that may hold a secret) edits its bytes so. FALSE with
// ERROR_INVALID_PARAMETER where the file function fails so (the bytes untouched); else TRUE.
PLATFORM_EXPORT BOOL WriteProfileStringInBytes(std::string& bytes, LPCWSTR section, LPCWSTR key,
                                               LPCWSTR value);
// UTF-8 of a UTF-16 text (lone surrogates become U+FFFD), for tools that print machine texts.
PLATFORM_EXPORT std::string Utf8(std::u16string_view text);
// The tick count of a fixed clock moves only through these (no effect on the host's clock).
PLATFORM_EXPORT void SetTickCount(DWORD ticks);
PLATFORM_EXPORT void AdvanceTickCount(DWORD ms);
// A test control for crashes: the process kills itself with SIGKILL at the given step of its
// stored-file writes, counted from this call (each temporary file written, each rename into
// place, a journal removed; 0 turns it off). A process started with the environment variable
// GRYN_KILL_AT_STORE_STEP=N does the same at its Nth step.
PLATFORM_EXPORT void SetStoreStepKill(unsigned long step);

// A printer to install: the driver files are named by file name and live in the driver
// folder of the machine ("C:\Windows\system32\spool\drivers\x64\3").
struct PrinterSetup {
    std::u16string printerName; // "\\SERVER\Name" makes a printer reached through a server
    std::u16string driverName;
    std::u16string portName = u"LPT1:";
    DWORD attributes = 0x40;   // PRINTER_ATTRIBUTE_LOCAL
    std::u16string driverFile; // pDriverPath, e.g. "PRNDV100.DLL"
    std::u16string configFile; // pConfigFile, e.g. "PRNDV130.DLL"
    std::u16string dataFile;   // pDataFile, the model description
    std::u16string helpFile;
    std::u16string dependentFiles; // NUL-separated list
    // Printer data texts (REG_SZ) the printer starts with, name and text, as a driver's install
    // event writes them.
    std::vector<std::pair<std::u16string, std::u16string>> printerData;
    // Refuses a name that an installed printer has in any case (ERROR_PRINTER_ALREADY_EXISTS), as
    // the spooler refuses to add a printer it has. Otherwise the installed printer is replaced:
    // its printer data and default devmode go, and it takes this spelling of the name.
    bool refuseExisting = false;
};
// The longest name a printer can have (its own name, without the server of a connection), in
// characters.
inline constexpr size_t kMaxPrinterNameChars = 220;
// Whether a printer can have the name "Name" or "\\SERVER\Name": each part has 1 to
// kMaxPrinterNameChars characters, no space at its start or end, no control characters and no
// ',', '!' or '\' (the whole name must also fit a registry key name of 255 characters).
PLATFORM_EXPORT bool IsValidPrinterName(std::u16string_view name);
// Finds the installed printer of a name, matched without regard to case as the spooler matches
// printer names: ERROR_SUCCESS with the name as the printer has it in `installed`;
// ERROR_INVALID_PRINTER_NAME when none has it (or no printer can); the registry's read errors
// (ERROR_BADDB for a damaged machine hive).
PLATFORM_EXPORT DWORD FindInstalledPrinter(std::u16string_view name, std::u16string& installed);
// Installs (or replaces, see PrinterSetup::refuseExisting) a printer and its driver in the
// spooler of the machine, as the machine's installer: no access check. False with the last error
// set: ERROR_INVALID_PRINTER_NAME for a name a printer cannot have (IsValidPrinterName),
// ERROR_PRINTER_ALREADY_EXISTS for a name a printer has when setup.refuseExisting is set,
// ERROR_UNKNOWN_PRINTER_DRIVER for a bad driver name, the registry's errors when it cannot be
// read or written. Once installed, the printer's configuration library (setup.configFile in the
// driver folder, when it is there) gets DrvPrinterEvent(PRINTER_EVENT_INITIALIZE), as the spooler
// sends it for a printer it adds; its answer does not undo the install.
PLATFORM_EXPORT bool InstallPrinter(const PrinterSetup& setup);
// Stores a devmode as the printer's default devmode (the one GetPrinterW level 2 answers in
// pDevMode), as the spooler does when a program sets the printing defaults; empty bytes remove
// it. The bytes are dmSize + dmDriverExtra long. Answers false for an unknown printer, a devmode
// whose sizes do not match its bytes, or a registry that cannot be written. The spooler's rights
// are the caller's to check: this is the spooler's own store, not a call of a program.
PLATFORM_EXPORT bool SetPrinterDefaultDevmode(const std::u16string& printerName, const std::string& devmode);
// The Windows path of the driver folder, with its trailing backslash.
PLATFORM_EXPORT std::u16string DriverFolder();
// The output file that the document of a job named when it started (DOC_INFO_1W pOutputFile), as
// the spooler hands it to the library that writes the job; empty when the document named none, or
// when the id is no job of the printer of the handle.
PLATFORM_EXPORT std::u16string JobOutputFile(HANDLE printer, DWORD jobId);

} // namespace gryn::machine
