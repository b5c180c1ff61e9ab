// The spooler's printers (placeholder until the spooler lands).
#include "platform/machine.h"

namespace gryn::machine {

bool InstallPrinter(const PrinterSetup&) {
    return false;
}

} // namespace gryn::machine

#include "platform/winspool.h"

PLATFORM_API BOOL OpenPrinterW(LPCWSTR, HANDLE*, PRINTER_DEFAULTSW*) {
    return FALSE;
}
