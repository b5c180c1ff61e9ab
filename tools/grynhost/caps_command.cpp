// The host's caps command: the device capabilities of a printer (papers, trays, resolutions,
// copies, size limits, ...) printed one row per entry. They are asked as an application asks them:
// through the spooler's DeviceCapabilitiesW, which loads the printer's user-interface library and
// calls its DrvDeviceCapabilities. The scale ranges, which no capability code names, and the duplex
// unit, which the driver answers from what the device reported, are the engine's own answers.
#include "caps_command.h"

#include "host_util.h"

#include "platform/winspool.h"
#include "settings/engine/engine.h"

#include <cstdint>
#include <filesystem>
#include <ostream>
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

// How a capability's answer comes through DeviceCapabilitiesW: a list of 16-bit codes, of
// names in slots, of pairs of 32-bit numbers, the answer itself as a number, or a paper size
// packed into it (length in the high 16 bits, width in the low). kEngine: asked of the engine.
enum class CapsForm { kCodes, kNames, kPairs, kNumber, kPackedExtent, kEngine };

struct CapsRow {
    const char* name;
    EngineCapability capability;
    CapsPrinter print;
    const char* what;
    WORD code;
    CapsForm form;
    std::size_t slotChars;
};

// The capability codes of DeviceCapabilitiesW.
constexpr WORD kDcPapers = 2;
constexpr WORD kDcPaperSize = 3;
constexpr WORD kDcMinExtent = 4;
constexpr WORD kDcMaxExtent = 5;
constexpr WORD kDcBins = 6;
constexpr WORD kDcBinNames = 12;
constexpr WORD kDcEnumResolutions = 13;
constexpr WORD kDcPaperNames = 16;
constexpr WORD kDcOrientation = 17;
constexpr WORD kDcCopies = 18;
constexpr std::size_t kPaperNameChars = 64;
constexpr std::size_t kBinNameChars = 24;

constexpr CapsRow kCaps[] = {
    {"papers", EngineCapability::Papers, Numbers,
     "paper size codes (DMPAPER) of the papers the rules allow now", kDcPapers, CapsForm::kCodes, 0},
    {"papernames", EngineCapability::PaperNames, Names, "their names", kDcPaperNames, CapsForm::kNames,
     kPaperNameChars},
    {"papersize", EngineCapability::PaperSizes, Extents, "their width x length", kDcPaperSize,
     CapsForm::kPairs, 0},
    {"bins", EngineCapability::Bins, Numbers, "tray codes (DMBIN) of the trays the rules allow now", kDcBins,
     CapsForm::kCodes, 0},
    {"binnames", EngineCapability::BinNames, Names, "their names", kDcBinNames, CapsForm::kNames,
     kBinNameChars},
    {"enumresolutions", EngineCapability::Resolutions, Resolutions, "resolutions", kDcEnumResolutions,
     CapsForm::kPairs, 0},
    {"copies", EngineCapability::Copies, Numbers, "largest number of copies", kDcCopies, CapsForm::kNumber,
     0},
    {"minextent", EngineCapability::MinExtent, Extents, "smallest custom paper size", kDcMinExtent,
     CapsForm::kPackedExtent, 0},
    {"maxextent", EngineCapability::MaxExtent, Extents, "largest custom paper size", kDcMaxExtent,
     CapsForm::kPackedExtent, 0},
    {"orientation", EngineCapability::Orientation, Orientation, "rotation of landscape pages", kDcOrientation,
     CapsForm::kNumber, 0},
    // The driver's duplex answer is the duplex unit the printer's device reported (printer data
    // that only a device query stores); the row prints the model's setting, as the engine has it.
    {"duplex", EngineCapability::Duplex, Duplex, "whether a duplex unit is installed", 0, CapsForm::kEngine,
     0},
    {"scale", EngineCapability::Scale, Scale, "scale ranges", 0, CapsForm::kEngine, 0},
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
int RunEngineCaps(const std::string& printer, const CapsRow& caps) {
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
    host::Print(out.str());
    return 0;
}

// The answer of DeviceCapabilitiesW for the printer into *answer in the engine's form: the count
// first, then the list into room for it. False when the driver does not answer the capability.
bool AskDeviceCaps(const std::u16string& printer, const CapsRow& caps, EngineCapabilityAnswer* answer) {
    const int count = DeviceCapabilitiesW(printer.c_str(), nullptr, caps.code, nullptr, nullptr);
    if (count < 0) {
        return false;
    }
    const auto n = static_cast<std::size_t>(count);
    switch (caps.form) {
    case CapsForm::kCodes: {
        std::vector<std::uint16_t> codes(n);
        if (DeviceCapabilitiesW(printer.c_str(), nullptr, caps.code, reinterpret_cast<LPWSTR>(codes.data()),
                                nullptr) != count) {
            return false;
        }
        answer->numbers.assign(codes.begin(), codes.end());
        return true;
    }
    case CapsForm::kNames: {
        std::vector<WCHAR> slots(n * caps.slotChars + 1);
        if (DeviceCapabilitiesW(printer.c_str(), nullptr, caps.code, slots.data(), nullptr) != count) {
            return false;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const WCHAR* slot = slots.data() + i * caps.slotChars;
            answer->names.emplace_back(slot, std::char_traits<char16_t>::length(slot));
        }
        return true;
    }
    case CapsForm::kPairs: {
        std::vector<std::int32_t> numbers(2 * n);
        if (DeviceCapabilitiesW(printer.c_str(), nullptr, caps.code, reinterpret_cast<LPWSTR>(numbers.data()),
                                nullptr) != count) {
            return false;
        }
        for (std::size_t i = 0; i < n; ++i) {
            answer->pairs.push_back({numbers[2 * i], numbers[2 * i + 1]});
        }
        return true;
    }
    case CapsForm::kNumber:
        answer->numbers.push_back(count);
        return true;
    case CapsForm::kPackedExtent: {
        const auto word = static_cast<std::uint32_t>(count);
        answer->pairs.push_back(
            {static_cast<std::int16_t>(word & 0xFFFF), static_cast<std::int16_t>(word >> 16)});
        return true;
    }
    case CapsForm::kEngine:
        break;
    }
    return false;
}

// Prints the printer's answer as its user-interface library gives it to an application.
int RunCaps(const std::string& printer, const CapsRow& caps) {
    if (caps.form == CapsForm::kEngine) {
        return RunEngineCaps(printer, caps);
    }
    const std::u16string name = host::Wide(printer);
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.c_str(), &handle, nullptr)) {
        return Fail("caps: no printer \"" + printer + "\" on the machine");
    }
    ClosePrinter(handle);
    EngineCapabilityAnswer answer;
    if (!AskDeviceCaps(name, caps, &answer)) {
        return Fail(std::string("caps: the model gives no ") + caps.name);
    }
    std::ostringstream out;
    caps.print(answer, out);
    host::Print(out.str());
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
