// The host's caps command: the device capabilities of a printer (papers, trays, resolutions,
// copies, size limits, ...) as the engine answers them, printed one row per entry.
#include "caps_command.h"

#include "host_util.h"

#include "settings/engine/engine.h"

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using host::Fail;

namespace {

// Prints the rows of a capability's answer.
using CapsPrinter = void (*)(const EngineCapabilityAnswer& answer, std::ostream& out);

std::string Extent(const EnginePair& size) {
    return std::to_string(size.first) + " x " + std::to_string(size.second) + " (0.1 mm)";
}

void Numbers(const EngineCapabilityAnswer& answer, std::ostream& out) {
    for (std::int32_t number : answer.numbers) {
        out << number << "\n";
    }
}

void Names(const EngineCapabilityAnswer& answer, std::ostream& out) {
    for (const std::u16string& name : answer.names) {
        out << host::Utf8(name.c_str()) << "\n";
    }
}

void Extents(const EngineCapabilityAnswer& answer, std::ostream& out) {
    for (const EnginePair& size : answer.pairs) {
        out << Extent(size) << "\n";
    }
}

void Resolutions(const EngineCapabilityAnswer& answer, std::ostream& out) {
    for (const EnginePair& pair : answer.pairs) {
        out << pair.first << " x " << pair.second << " dpi\n";
    }
}

void Orientation(const EngineCapabilityAnswer& answer, std::ostream& out) {
    for (std::int32_t angle : answer.numbers) {
        out << angle << " degrees\n";
    }
}

void Duplex(const EngineCapabilityAnswer& answer, std::ostream& out) {
    for (std::int32_t installed : answer.numbers) {
        out << (installed ? "yes" : "no") << "\n";
    }
}

void Scale(const EngineCapabilityAnswer& answer, std::ostream& out) {
    if (answer.pairs.size() != 2) {
        return;
    }
    const EnginePair& minimum = answer.pairs[0];
    const EnginePair& maximum = answer.pairs[1];
    out << "horizontal " << minimum.first << " to " << maximum.first << " %\n";
    out << "vertical " << minimum.second << " to " << maximum.second << " %\n";
}

struct CapsRow {
    const char* name;
    EngineCapability capability;
    CapsPrinter print;
    const char* what;
};

constexpr CapsRow kCaps[] = {
    {"papers", EngineCapability::Papers, Numbers,
     "paper size codes (DMPAPER) of the papers the rules allow now"},
    {"papernames", EngineCapability::PaperNames, Names, "their names"},
    {"papersize", EngineCapability::PaperSizes, Extents, "their width x length"},
    {"bins", EngineCapability::Bins, Numbers, "tray codes (DMBIN) of the trays the rules allow now"},
    {"binnames", EngineCapability::BinNames, Names, "their names"},
    {"enumresolutions", EngineCapability::Resolutions, Resolutions, "resolutions"},
    {"copies", EngineCapability::Copies, Numbers, "largest number of copies"},
    {"minextent", EngineCapability::MinExtent, Extents, "smallest custom paper size"},
    {"maxextent", EngineCapability::MaxExtent, Extents, "largest custom paper size"},
    {"orientation", EngineCapability::Orientation, Orientation, "rotation of landscape pages"},
    {"duplex", EngineCapability::Duplex, Duplex, "whether a duplex unit is installed"},
    {"scale", EngineCapability::Scale, Scale, "scale ranges"},
};

const CapsRow* FindCaps(const std::string& name) {
    for (const CapsRow& row : kCaps) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}

// Starts the engine as a library's process does, and prints the answer of a device-capabilities
// context of the printer (its stored settings loaded).
int RunCaps(const std::string& printer, const CapsRow& caps) {
    host::EngineRun engine;
    EngineContextHold context =
        host::OpenCommandContext("caps", printer, EngineContextOptions{EngineUse::DeviceCaps});
    if (!context) {
        return 1;
    }
    EngineCapabilityAnswer answer;
    const bool answered = EngineGetCapability(context.get(), caps.capability, &answer);
    context.reset();
    if (!answered) {
        return Fail(std::string("caps: the model gives no ") + caps.name);
    }
    std::ostringstream out;
    caps.print(answer, out);
    std::cout << out.str();
    return 0;
}

} // namespace

std::string CapsUsage() {
    std::string usage =
        "  caps --machine DIR --printer NAME CAP\n"
        "                                 print the printer's answer to a device capability,\n"
        "                                 one row per entry; CAP is one of:\n";
    for (const CapsRow& row : kCaps) {
        std::string line = std::string("    ") + row.name;
        line.resize(33, ' ');
        usage += line + row.what + "\n";
    }
    return usage;
}

int CapsCommand(std::vector<std::string> args) {
    std::string dir;
    std::string printer;
    if (!host::TakeOption(args, "--machine", dir) || !host::TakeOption(args, "--printer", printer)) {
        return Fail("caps: --machine DIR and --printer NAME are needed");
    }
    if (args.size() != 1) {
        return Fail(args.empty() ? "caps: no capability named" : "caps: unexpected argument " + args[1]);
    }
    const CapsRow* caps = FindCaps(args[0]);
    if (!caps) {
        return Fail("caps: unknown capability " + args[0] + " (grynhost --help lists them)");
    }
    if (!fs::exists(fs::path(dir) / "machine.ini") || !host::UseMachine(dir)) {
        return Fail("caps: no machine in " + dir);
    }
    return RunCaps(printer, *caps);
}
