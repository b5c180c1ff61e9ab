// The host's query command: a device query of a printer and what it stored.
#include "query_command.h"

#include "host_util.h"

#include "settings/engine/engine.h"

#include <filesystem>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using host::Fail;

namespace {

const char* StoreName(EngineQueryStore store) {
    switch (store) {
    case EngineQueryStore::PrinterData:
        return "printer data";
    case EngineQueryStore::CommonIni:
        return "the common INI";
    case EngineQueryStore::Nowhere:
        return "nowhere";
    }
    // Reached only when store holds a value outside the enumerators, since the switch has no
    // default.
    return "nowhere";
}

// Starts the engine as a library's process does and runs the query of a driver-API context of the
// printer; prints what it stored.
int RunQuery(const std::string& printer) {
    // Declared before the context, so on every return path the context is destroyed first and the
    // engine run last.
    host::EngineRun engine;
    EngineContextHold context =
        host::OpenCommandContext("query", printer, EngineContextOptions{EngineUse::DriverApi});
    if (!context) {
        return 1;
    }
    EngineDeviceReport report;
    const bool answered = EngineQueryDevice(context.get(), &report);
    // The context is released before the outcome is looked at; from here on only the local report
    // is read.
    context.reset();
    if (!answered) {
        return Fail("query: the device of \"" + printer + "\" did not answer");
    }
    std::ostringstream out;
    out << "device query of \"" << printer << "\": stored in " << StoreName(report.store) << "\n";
    // This line appears only when the report carries a flag, while BidiFunc is printed even when
    // it is 0.
    if (report.hasBidiFlag) {
        out << "BidiFlag=" << report.bidiFlag << "\n";
    }
    out << "BidiFunc=" << report.bidiFunctions << "\n";
    // A numeric item named X with the value 3 becomes the line "X=3"; a text is written without
    // quotes.
    for (const EngineDeviceItem& item : report.items) {
        out << host::Narrow(item.name.c_str()) << "=";
        if (item.isText) {
            out << item.text << "\n";
        } else {
            out << item.number << "\n";
        }
    }
    host::Print(out.str());
    return 0;
}

} // namespace

int QueryCommand(std::vector<std::string> args) {
    std::string dir;
    std::string printer;
    if (!host::TakeOption(args, "--machine", dir) || !host::TakeOption(args, "--printer", printer)) {
        return Fail("query: --machine DIR and --printer NAME are needed");
    }
    // Both options have been taken out of args by now, so anything left is unknown; only the first
    // leftover is named.
    if (!args.empty()) {
        return Fail("query: unexpected argument " + args[0]);
    }
    // The file test comes first, so UseMachine is not called for a folder without machine.ini.
    if (!fs::exists(fs::path(dir) / "machine.ini") || !host::UseMachine(dir)) {
        return Fail("query: no machine in " + dir);
    }
    return RunQuery(printer);
}
