// An open printer handle that is closed when its holder leaves scope.
#pragma once

#include "platform/winspool.h"

#include <memory>

namespace gryn::platform {

struct PrinterClose {
    void operator()(HANDLE printer) const noexcept { ClosePrinter(printer); }
};
using PrinterHold = std::unique_ptr<void, PrinterClose>;

} // namespace gryn::platform
