// The environment of a context's printer: the global mutex, the terminal-server, administrator
// and remote-printer tests.
// A public header of its layer: the libraries and the host may include it.
#pragma once

#include "platform/wintypes.h"

#include <memory>
#include <string_view>

struct SettingsContext;

// Waits for the global mutex, unless the context does not use it (flag 0x100). A null
// context always waits. When the mutex cannot be created the work runs unserialised.
void EnterGlobalMutex(const SettingsContext* context);
// Releases the global mutex under the same test.
void LeaveGlobalMutex(const SettingsContext* context);
// Holds the global mutex (EnterGlobalMutex without a context) for the life of the object, for
// work that has no context of its own.
class GlobalMutexHold {
  public:
    GlobalMutexHold() { EnterGlobalMutex(nullptr); }
    ~GlobalMutexHold() { LeaveGlobalMutex(nullptr); }
    GlobalMutexHold(const GlobalMutexHold&) = delete;
    GlobalMutexHold& operator=(const GlobalMutexHold&) = delete;
};

// For the life of the object, the calling thread's look-ups of the machine's shared data folder
// and of the driver folder of `printer` (the spooler's driver information, which the model INI
// path and the driver's files are made from) are each made once and answered from the first: a
// call on one open printer makes many paths of both, and its own stored writes and other handles
// closed meanwhile would otherwise have it ask the registry and the spooler again. The printer
// stays open for the scope's life. Scopes nest and end in the reverse order of their making.
// Given the name the printer was opened by, the driver folder read for that name by an earlier
// scope is answered while the machine's stored state is unchanged (see DriverFolderOnce); the
// name's text outlives the scope.
class PrinterLookupsOnce {
  public:
    explicit PrinterLookupsOnce(HANDLE printer, std::u16string_view printerName = {});
    ~PrinterLookupsOnce();
    PrinterLookupsOnce(const PrinterLookupsOnce&) = delete;
    PrinterLookupsOnce& operator=(const PrinterLookupsOnce&) = delete;

  private:
    struct Scopes;
    std::unique_ptr<Scopes> scopes_;
};

// DetectTerminalServer asked once per library image; later calls answer the first result
// whatever printer they pass.
int IsTerminalServer(HANDLE printer);

// 1 when the printer is reached through a print server; asked once per context (a failed
// query counts as a local printer).
int IsRemotePrinter(SettingsContext* context);

int PrinterHasServerName(HANDLE printer);

// TestPrinterAttribute with PRINTER_ATTRIBUTE_ENABLE_BIDI.
int IsBidiEnabledOnPrinter(SettingsContext* context);

// 1 when the calling thread's token belongs to the local Administrators group.
int IsAdministrator();
