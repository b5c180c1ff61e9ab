// Stand-in of the terminal-server probe library: answers 1 when the machine is a terminal server.
#include "platform/machine.h"

#include <cstdlib>

// Answers 1 when the machine settings say that the process runs on a terminal server
// ([System] TerminalServer non-zero), else 0.
extern "C" __attribute__((visibility("default"))) ULONG_PTR _IsTSE_WMICOM_GRYN_Printer_Driver() {
    std::string value = gryn::machine::GetSetting("System", "TerminalServer");
    return !value.empty() && std::strtol(value.c_str(), nullptr, 0) != 0 ? 1 : 0;
}
