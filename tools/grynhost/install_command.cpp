// The host's install command: a machine with the driver's files and a printer on the bundled
// example model.
#include "install_command.h"

#include "host_util.h"

#include "platform/machine.h"
#include "settings/engine/engine.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using host::Fail;
using host::Narrow;
using host::Wide;

namespace {

constexpr char16_t kDriverName[] = u"KESMO tallix Pro Q710 GRYN";
constexpr char kDefaultPrinter[] = "GRYN Demo";

bool CopyInto(const fs::path& source, const std::u16string& windowsFolder, const std::string& name) {
    std::string folder = gryn::machine::HostPath(windowsFolder);
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::copy_file(source, fs::path(folder) / name, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

} // namespace

int InstallCommand(std::vector<std::string> args) {
    std::string dir;
    std::string printer = kDefaultPrinter;
    if (!host::TakeOption(args, "--machine", dir)) {
        return Fail("install: --machine DIR is needed");
    }
    host::TakeOption(args, "--printer", printer);
    if (!args.empty()) {
        return Fail("install: unexpected argument " + args[0]);
    }
    // A new machine makes its creator its administrator; on an existing machine only an
    // administrator may install, and the machine's settings stay as they are.
    const bool existing = fs::exists(fs::path(dir) / "machine.ini");
    if (existing) {
        if (!host::UseMachine(dir)) {
            return Fail("install: cannot use the machine in " + dir);
        }
        if (!EngineIsAdministrator()) {
            return Fail("install: only an administrator of the machine in " + dir +
                        " may install a printer on it");
        }
    } else if (!gryn::machine::Create(fs::absolute(dir).string()) || !host::UseMachine(dir)) {
        return Fail("install: cannot create a machine in " + dir);
    }
    std::u16string driverFolder = gryn::machine::DriverFolder();
    fs::path lib = host::LibraryFolder();
    const char* const driverFiles[] = {"PRNDV100.so", "PRNDV130.so", "PRNDV140.so",
                                       "PRNCM150.so", "PRNUI1us.so", "PRNUI1gm.so"};
    for (const char* file : driverFiles) {
        if (!CopyInto(lib / file, driverFolder, file)) {
            return Fail(std::string("install: cannot copy ") + (lib / file).string());
        }
    }
    fs::path models = GRYN_MODELS_DIR;
    if (!CopyInto(lib / "UserEnv.so", u"C:\\Windows\\system32", "UserEnv.so") ||
        !CopyInto(lib / "VAVOVad.so", u"C:\\Windows\\system32", "VAVOVad.so") ||
        !CopyInto(models / "PRNDV171.GRD", driverFolder, "PRNDV171.GRD") ||
        !CopyInto(models / "PRNDV172.ini", driverFolder, "PRNDV172.ini")) {
        return Fail("install: cannot copy the model files from " + models.string());
    }
    // The bidirectional library's stand-in and the device it plays.
    // A device file already in the machine stays.
    std::error_code copied;
    fs::copy_file(GRYN_DEMO_DEVICE, fs::path(dir) / "pv4man64.txt", fs::copy_options::skip_existing, copied);
    if (copied || !CopyInto(lib / "pv4man64.so", driverFolder, "pv4man64.so")) {
        return Fail("install: cannot install the bidirectional library's stand-in");
    }
    gryn::machine::PrinterSetup setup;
    setup.printerName = Wide(printer);
    setup.attributes = 0x40 | 0x800; // local, bidirectional
    setup.driverName = kDriverName;
    setup.driverFile = u"PRNDV100.DLL";
    setup.configFile = u"PRNDV130.DLL";
    setup.dataFile = u"PRNDV171.GRD";
    setup.helpFile = u"PRNDV1us.chm";
    setup.dependentFiles = std::u16string(u"PRNDV140.DLL") + u'\0' + u"PRNCM150.DLL" + u'\0' +
                           u"PRNUI1us.DLL" + u'\0' + u"PRNUI1gm.DLL" + u'\0' + u"PRNDV172.ini";
    // The shared data folder of the driver's settings files, as the driver's installation makes it.
    std::error_code ec;
    fs::create_directories(gryn::machine::HostPath(u"C:\\_gryn"), ec);
    // Installing a printer takes an administrator; the user who created the machine is that
    // administrator.
    if (!gryn::machine::InstallPrinter(setup) ||
        (!existing && !gryn::machine::SetSetting("Identity", "Administrator", "1"))) {
        return Fail("install: cannot install the printer");
    }
    std::cout << "installed printer \"" << printer << "\" on " << Narrow(kDriverName) << " in " << dir
              << "\n";
    return 0;
}
