// The printer rights of the user: a trial open of the printer for administration.
#include "contexts/printer_access.h"

#include "platform/winbase.h"
#include "platform/winspool.h"
#include "settings/core/public/files.h"

#include <string>

namespace gryn::ui {

int HasPrinterAdministerAccess(SettingsContext* context) {
    const LPCWSTR name = context ? PrinterNameOf(context) : nullptr;
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return 0;
    }
    // The open works on a copy: the context's name slot stays as it is whatever the spooler does.
    std::u16string copy(name);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(copy.c_str(), &printer, &defaults)) {
        return 0;
    }
    ClosePrinter(printer);
    return 1;
}

} // namespace gryn::ui
