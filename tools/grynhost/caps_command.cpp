// The host's caps command: the device capabilities of a printer (papers, trays, resolutions,
// copies, size limits, ...) as the engine answers them, printed one row per entry.
#include "caps_command.h"

#include "host_util.h"

#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/engine_start.h"
#include "settings/model/capabilities.h"

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using host::Fail;

namespace {

// Prints the capability's rows; false when the model cannot answer it.
using CapsPrinter = bool (*)(SettingsContext* context, std::ostream& out);

std::string Extent(std::int32_t width, std::int32_t length) {
    return std::to_string(width) + " x " + std::to_string(length) + " (0.1 mm)";
}

// The names of a name list, one slot of slotChars characters each.
bool PrintNames(std::ostream& out, std::int32_t count, const std::vector<WCHAR>& slots,
                std::size_t slotChars) {
    if (count < 0) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        out << host::Utf8(slots.data() + static_cast<std::size_t>(i) * slotChars) << "\n";
    }
    return true;
}

bool Papers(SettingsContext* context, std::ostream& out) {
    const std::int32_t n = ListPaperSizes(context, nullptr, 0, 8);
    std::vector<std::uint16_t> papers(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (n <= 0 || ListPaperSizes(context, papers.data(), n, 8) != n) {
        return false;
    }
    for (std::uint16_t paper : papers) {
        out << paper << "\n";
    }
    return true;
}

bool PaperNames(SettingsContext* context, std::ostream& out) {
    const std::int32_t n = ListPaperNames(context, nullptr, kPaperNameChars, 0, 8);
    std::vector<WCHAR> slots(n > 0 ? static_cast<std::size_t>(n) * kPaperNameChars : 0);
    return n > 0 && PrintNames(out, ListPaperNames(context, slots.data(), kPaperNameChars, n, 8), slots,
                               kPaperNameChars);
}

bool PaperSizes(SettingsContext* context, std::ostream& out) {
    const std::int32_t n = ListPaperExtents(context, nullptr, 0, 8);
    std::vector<PaperExtent> sizes(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (n <= 0 || ListPaperExtents(context, sizes.data(), n, 8) != n) {
        return false;
    }
    for (const PaperExtent& size : sizes) {
        out << Extent(size.width, size.length) << "\n";
    }
    return true;
}

bool Bins(SettingsContext* context, std::ostream& out) {
    const std::int32_t n = ListTrayBins(context, nullptr, 0);
    std::vector<std::uint16_t> bins(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (n <= 0 || ListTrayBins(context, bins.data(), n) != n) {
        return false;
    }
    for (std::uint16_t bin : bins) {
        out << bin << "\n";
    }
    return true;
}

bool BinNames(SettingsContext* context, std::ostream& out) {
    const std::int32_t n = ListTrayNames(context, nullptr, kBinNameChars, 0);
    std::vector<WCHAR> slots(n > 0 ? static_cast<std::size_t>(n) * kBinNameChars : 0);
    return n >= 0 &&
           PrintNames(out, ListTrayNames(context, slots.data(), kBinNameChars, n), slots, kBinNameChars);
}

bool Resolutions(SettingsContext* context, std::ostream& out) {
    const std::int32_t n = BuildResolutionList(context, nullptr, 0, kResolutionPairForm);
    std::vector<ResolutionPair> pairs(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (n <= 0 || BuildResolutionList(context, pairs.data(), n, kResolutionPairForm) != n) {
        return false;
    }
    for (const ResolutionPair& pair : pairs) {
        out << pair.x << " x " << pair.y << " dpi\n";
    }
    return true;
}

bool Copies(SettingsContext* context, std::ostream& out) {
    out << GetMaxCopies(context) << "\n";
    return true;
}

bool MinExtent(SettingsContext* context, std::ostream& out) {
    ExtentLimit limit{};
    GetPaperExtentLimit(context, &limit, kExtentLimitMinimum);
    out << Extent(limit.width, limit.length) << "\n";
    return true;
}

bool MaxExtent(SettingsContext* context, std::ostream& out) {
    ExtentLimit limit{};
    GetPaperExtentLimit(context, &limit, kExtentLimitMaximum);
    out << Extent(limit.width, limit.length) << "\n";
    return true;
}

bool Orientation(SettingsContext* context, std::ostream& out) {
    out << GetLandscapeAngle(context) << " degrees\n";
    return true;
}

bool Duplex(SettingsContext* context, std::ostream& out) {
    out << (HasDuplexUnit(context) ? "yes" : "no") << "\n";
    return true;
}

bool Scale(SettingsContext* context, std::ostream& out) {
    ScalePair minimum{};
    ScalePair maximum{};
    if (!GetScaleRange(context, &minimum, &maximum)) {
        return false;
    }
    out << "horizontal " << minimum.horizontal << " to " << maximum.horizontal << " %\n";
    out << "vertical " << minimum.vertical << " to " << maximum.vertical << " %\n";
    return true;
}

struct CapsRow {
    const char* name;
    CapsPrinter print;
    const char* what;
};

constexpr CapsRow kCaps[] = {
    {"papers", Papers, "paper size codes (DMPAPER) of the papers the rules allow now"},
    {"papernames", PaperNames, "their names"},
    {"papersize", PaperSizes, "their width x length"},
    {"bins", Bins, "tray codes (DMBIN) of the trays the rules allow now"},
    {"binnames", BinNames, "their names"},
    {"enumresolutions", Resolutions, "resolutions"},
    {"copies", Copies, "largest number of copies"},
    {"minextent", MinExtent, "smallest custom paper size"},
    {"maxextent", MaxExtent, "largest custom paper size"},
    {"orientation", Orientation, "rotation of landscape pages"},
    {"duplex", Duplex, "whether a duplex unit is installed"},
    {"scale", Scale, "scale ranges"},
};

const CapsRow* FindCaps(const std::string& name) {
    for (const CapsRow& row : kCaps) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}

// Opens the printer, attaches the engine as a library's process does, and prints the answer of
// a device-capabilities context (the printer's stored settings loaded).
int RunCaps(const std::string& printer, const CapsRow& caps) {
    const std::u16string name = host::Wide(printer);
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.c_str(), &handle, nullptr)) {
        return Fail("caps: no printer \"" + printer + "\" on the machine");
    }
    EngineProcessAttach();
    SettingsContext* context = CreateContextEx(handle, handle, nullptr, 0, kKindDeviceCaps, 0, nullptr);
    int status = 0;
    if (!context || !context->model) {
        status = Fail("caps: the printer's model cannot be loaded");
    } else {
        std::ostringstream out;
        status = caps.print(context, out) ? 0 : Fail(std::string("caps: the model gives no ") + caps.name);
        std::cout << out.str();
    }
    DestroyContextEx(context, kReleaseDestroy);
    EngineProcessDetach();
    ClosePrinter(handle);
    return status;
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
