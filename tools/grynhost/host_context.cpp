// The host's commands open their printer's engine context through one helper. It lies apart from
// the other helpers (host_util.cpp) so that what links those alone, as the drawing module does,
// takes in no part of the engine and its static tables.
#include "host_util.h"

namespace host {

EngineContextHold OpenCommandContext(const std::string& command, const std::string& printer,
                                     const EngineContextOptions& options) {
    EngineOpenResult opened = EngineOpenResult::Opened;
    EngineContextHold context(EngineOpenContext(Wide(printer).c_str(), options, &opened));
    if (!context) {
        Fail(opened == EngineOpenResult::NoPrinter
                 ? command + ": no printer \"" + printer + "\" on the machine"
                 : command + ": the printer's model cannot be loaded");
    }
    return context;
}

} // namespace host
