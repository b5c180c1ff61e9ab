// Fuzz entry point of the devmode merge: an input is a merge flags word (its first four bytes,
// little-endian) and an incoming devmode (the rest, in a block of exactly its size), merged into a
// settings context of a printer on the bundled model (with conversion rules for older devmodes). The
// context is made once per process and its image put back before each input; after each merge it
// must still have its own area bases.
#include "platform/machine.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/devmode_family.h"
#include "settings/engine/engine_start.h"
#include "settings/core/image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Conversion rules of the fuzzed model: every version step turns special paper into plain paper
// and the punch off.
constexpr char kConversionRules[] = R"(
*Judge 91=ConvertSpecialMedia: VPD_IDC_PRESET_CHOICE_MEDIATYPE == IDS_MEDIATYPE_SPECIAL
*Action 30=ConvertMediaPlain: {VPD_IDC_PRESET_CHOICE_MEDIATYPE IDS_MEDIATYPE_NORMAL}
*Transact 30=ConvertSteps: {
    {ConvertSpecialMedia ConvertMediaPlain}
    {NULL SetPunchOff}
}
*Exclusive: {VPD_ConvertDevmode NULL NULL NULL NULL ConvertSteps NULL NULL}
)";

// A temporary machine with one printer on the bundled model and a context of it, for the process.
struct FuzzMachine {
    FuzzMachine() {
        std::string tmpl = (fs::temp_directory_path() / "gryn-fuzz-XXXXXX").string();
        root = ::mkdtemp(tmpl.data());
        gryn::machine::Create(root);
        ::setenv("GRYN_MACHINE", root.c_str(), 1);
        gryn::machine::Reload();
        std::string driver = gryn::machine::HostPath(gryn::machine::DriverFolder());
        fs::create_directories(driver);
        fs::copy_file(std::string(GRYN_MODELS_DIR) + "/PRNDV171.GRD", driver + "/PRNDV171.GRD");
        // Conversion rules, so that an older devmode's upgrade runs rules on what it brought.
        std::ofstream(driver + "/PRNDV171.GRD", std::ios::app) << kConversionRules;
        gryn::machine::PrinterSetup setup;
        setup.printerName = u"Fuzz Printer";
        setup.driverName = u"KESMO tallix Pro Q710 GRYN";
        setup.driverFile = u"PRNDV100.DLL";
        setup.dataFile = u"PRNDV171.GRD";
        gryn::machine::InstallPrinter(setup);
        OpenPrinterW(u"Fuzz Printer", &printer, nullptr);
        EngineProcessAttach();
        context = CreateContextEx(printer, printer, nullptr, 1, kKindDuz, 0, nullptr);
        if (context && context->image) {
            pristine = *context->image;
        }
    }
    ~FuzzMachine() {
        DestroyContextEx(context, kReleaseDestroy);
        EngineProcessDetach();
        ClosePrinter(printer);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string root;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
    SettingsImage pristine{};
};

FuzzMachine& Machine() {
    static FuzzMachine machine;
    return machine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzMachine& machine = Machine();
    SettingsContext* context = machine.context;
    if (!context || !context->image) {
        return 0;
    }
    *context->image = machine.pristine;
    std::uint32_t flags = 0;
    const std::size_t flagBytes = size < 4 ? size : 4;
    for (std::size_t i = 0; i < flagBytes; ++i) {
        flags |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    }
    const std::vector<std::uint8_t> devmode(data + flagBytes, data + size);
    DevmodeMerge(context, devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data()),
                 devmode.size(), flags);
    const SettingsImage* image = context->image;
    if (ImageAreaBase(image, 1) != 0 || ImageAreaBase(image, 2) != GetDevmodeSize() ||
        ImageAreaBase(image, 3) != GetDevmodeSize() + GetSettingsArea2Size()) {
        __builtin_trap();
    }
    return 0;
}
