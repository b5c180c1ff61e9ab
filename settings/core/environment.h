// Process environment of the engine: library locks, the global mutex, spooler wrappers,
// printer facts of a context, and the operating-system, terminal-server and administrator tests.
#pragma once

#include "settings/core/public/environment.h"
#include "platform/winspool.h"
#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/core/public/files.h"

#include <string>

// Name of the mutex that serialises model loading and stored-settings input and output
// across all processes and sessions.
inline constexpr const WCHAR* kGlobalMutexName = u"Global\\GrynMutexTse";

// Process attach: empties both context caches, creates library locks 1 and 2 (spin count
// 4000; locks still there from an attach without a detach are kept) and clears the mutex handle.
void InitLibraryLocks();
// Process detach: deletes each lock that exists and closes the mutex handle.
void FreeLibraryLocks();
// Enters lock 1 or 2, creating it first when it does not exist; a lock whose creation failed
// is not entered. Any other number does nothing.
void EnterLibraryLock(int which);
// Leaves lock 1 or 2 when it exists.
void LeaveLibraryLock(int which);
// One unit of stored-settings output: holds the global mutex (under the test of
// EnterGlobalMutex) and gathers the thread's printer-data, registry and settings-INI writes into
// a store batch of the platform, which reaches the stores as one unit when the outermost unit
// ends, so that a crash leaves the old settings or the new ones, never a mix. Units nest; an
// inner unit ended with false abandons the whole batch.
class StoredSettingsUnit {
  public:
    explicit StoredSettingsUnit(const SettingsContext* context);
    // Ends the unit with commit true when End was not called.
    ~StoredSettingsUnit();
    StoredSettingsUnit(const StoredSettingsUnit&) = delete;
    StoredSettingsUnit& operator=(const StoredSettingsUnit&) = delete;
    // Ends the unit (writing it when it is the outermost and commit is true), then releases the
    // mutex. False when the writes were abandoned or could not be written; a second call
    // answers the first one's result.
    bool End(bool commit);

  private:
    const SettingsContext* context_;
    bool ended_ = false;
    bool written_ = false;
};
// Opens or creates the global mutex (not owned): everyone may wait on it and release it,
// administrators and the system have full control. Null on failure.
HANDLE CreateGlobalMutex();

// GetPrinterW / GetPrinterDriverW data of a level in a new zero-filled block of exactly the
// size the spooler asked for; null on any failure. The caller frees it with FreeGlobal.
void* AllocPrinterInfo(HANDLE printer, DWORD level);
void* AllocPrinterDriverInfo(HANDLE printer, DWORD level);

// GetPrinterW level 2 (which every creation of a context asks for) hands out copies of the last
// block fetched while the spooler's change count (GrynSpoolerChangeCount) stays as it was read
// before the block was fetched. Texts the engine takes from the spooler's answers again and again
// (the driver folder, for every string of the UI resource library) are kept per handle the same
// way, and the driver's help file name (for the language of every reset to the defaults).
enum class PrinterText { DriverFolder, HelpFile };
// The kept text into *text; false when none is kept for the handle or the count moved since.
bool FindPrinterText(HANDLE printer, PrinterText what, std::u16string* text);
// Keeps the text fetched after the count was read as `count`.
void KeepPrinterText(HANDLE printer, PrinterText what, ULONGLONG count, std::u16string text);
// Forgets every kept text and block (the engine's start-up and detach).
void ForgetPrinterTexts();
// Frees an engine block; null is ignored.
void FreeGlobal(void* block);
// Zero-filled block of the given size, or null.
void* AllocZeroed(std::uint32_t bytes);

// Fills the context's printer facts that are still unknown from PRINTER_INFO_2; nothing when
// either argument is null.
void CachePrinterInfo(const PRINTER_INFO_2W* info, SettingsContext* context);
// 1 when any bit of the mask is set in the printer's attributes (read once per context).
int TestPrinterAttribute(DWORD mask, SettingsContext* context);
// The same question asked of the spooler every time; fills the printer facts.
int QueryRemotePrinter(SettingsContext* context);
// 1 when GetPrinterW level 2 of the handle names a server (not cached).
int IsRemotePrinterHandle(HANDLE printer);

// GetVersionExW on a cleared 276-byte record.
BOOL GetOsVersion(OSVERSIONINFOW* info);
// 1 on Windows NT 5 or later (asked once per library image).
int IsNtFamily5OrLater();
// 1 on the Windows 9x platform (asked once per library image: the settings code asks it at every
// page-size check of the resolution).
int IsWin9xPlatform();
int IsWin9xMinorNonZero();
// 1 on NT 6 or later, or on a server edition of NT 5.2 or a later 5.x.
int IsNt6OrServer52();
// IsAdministrator when the context is null or asks for the test (no flag 0x200); else 1.
int IsAdministratorIfRequired(const SettingsContext* context);

// Forgets the per-image answers (NT 5, Windows 9x, terminal server) and the mutex handle; for tests that
// run several scenarios in one process.
void ResetEnvironmentForTests();
