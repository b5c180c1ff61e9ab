// The spooler's calls of the user-interface library that show nothing: the check whether a job's
// devmode can print, the notice that the driver was replaced, and the printer events (a printer or
// a connection to it added, initialised or removed). The library's exports forward here.
#pragma once

#include "platform/winspool.h"
#include "platform/wintypes.h"
#include "ui/winuser.h"

namespace gryn::ui {

// The job check: FALSE for a null record, a devmode whose size cannot be read, or when no
// settings context could be made or the job's devmode could not be merged into it; TRUE
// otherwise (also without a devmode, and when the user's files cannot be brought up, without a
// check). A job devmode that names a form of the printer's database gets the form's size,
// position and name written back when its public part holds the form name. pszErrorStr and
// cchNeeded are never written.
BOOL DevQueryPrintExBody(DEVQUERYPRINT_INFO* info);

// The driver was replaced: the printer's driver file names are written again into its printer
// data. FALSE with ERROR_INVALID_PARAMETER for any level but 1, a null record or a printer that
// cannot be opened with all access; FALSE when the user's files cannot be brought up, no context
// can be made or a name cannot be written; else TRUE.
BOOL UpgradePrinterBody(DWORD level, LPBYTE info);

// A printer event (PRINTER_EVENT_*). Adding a connection and initialising a printer run their
// printer-wide install work as the spooler and answer FALSE when a step failed; for an added
// connection the user's own files are then brought up as the client. The deletions answer TRUE
// whatever happened, as does any other event.
BOOL PrinterEventBody(LPWSTR printerName, int event, DWORD flags, LPARAM lParam);

} // namespace gryn::ui
