// The printer rights of the user the library runs for: whether the printer may be administered
// (its locks and other printer-wide settings changed), asked of the spooler.
#pragma once

#include "platform/wintypes.h"

struct SettingsContext;

namespace gryn::ui {

// 1 when the context's printer opens with administer rights for the user in force; else 0 with
// the spooler's error (ERROR_ACCESS_DENIED for a plain user) as the thread's last error, and 0 for
// a null context or one without a printer name.
int HasPrinterAdministerAccess(SettingsContext* context);

} // namespace gryn::ui
