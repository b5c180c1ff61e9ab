// Fuzz entry point of the default section: an input is a switch byte and the bytes of the printer's
// settings INI, which is read into a settings context of a printer on the bundled model
// (LoadDefaultSection); with bit 0 of the switch byte the context's settings are then written back
// into that file (SaveDefaultSection), which merges the ranges into the hostile section. The
// context is made once per process and its image put back before each input; afterwards it must
// still have its own area bases, version key, font-table handle and printer name.
#include "platform/machine.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/devmode_upgrade.h"
#include "settings/engine/engine_start.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/paths.h"
#include "names/field_dictionary.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kHandle = 0x0101;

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
        gryn::machine::PrinterSetup setup;
        setup.printerName = u"Fuzz Printer";
        setup.driverName = u"KESMO tallix Pro Q710 GRYN";
        setup.driverFile = u"PRNDV100.DLL";
        setup.dataFile = u"PRNDV171.GRD";
        gryn::machine::InstallPrinter(setup);
        CreateDirectoryW(u"C:\\_gryn", nullptr);
        OpenPrinterW(u"Fuzz Printer", &printer, nullptr);
        EngineProcessAttach();
        context = CreateContextEx(printer, printer, nullptr, 1, kKindDuz, 0, nullptr);
        if (context && context->image) {
            SetItemValue(context, FieldId::vdmFontTable, kHandle);
            pristine = *context->image;
            iniHost = gryn::machine::HostPath(IniPathOf(context));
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
    std::string iniHost;
};

FuzzMachine& Machine() {
    static FuzzMachine machine;
    return machine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzMachine& machine = Machine();
    SettingsContext* context = machine.context;
    if (!context || !context->image || size < 1) {
        return 0;
    }
    *context->image = machine.pristine;
    std::ofstream(machine.iniHost, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    LoadDefaultSection(context);
    if (data[0] & 1) {
        SaveDefaultSection(context);
    }
    const SettingsImage* image = context->image;
    if (ImageAreaBase(image, 1) != 0 || ImageAreaBase(image, 2) != GetDevmodeSize() ||
        ImageAreaBase(image, 3) != GetDevmodeSize() + GetSettingsArea2Size() ||
        GetDevmodeVersionKey(image) != GetDevmodeVersionKey(&machine.pristine) ||
        GetItemValue(context, FieldId::vdmFontTable) != kHandle ||
        std::u16string(PrinterNameOf(context)) != u"Fuzz Printer") {
        __builtin_trap();
    }
    return 0;
}
