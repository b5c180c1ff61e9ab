// grynhost: plays the print subsystem (spooler, graphics engine, calling program) for the
// driver's libraries on a machine root.
#include "caps_command.h"
#include "host_util.h"
#include "query_command.h"
#include "settings_command.h"

#include "platform/machine.h"
#include "settings/core/environment.h"
#include "settings/model/desc_reader.h"
#include "settings/model/model_dump.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

using host::Fail;
using host::Narrow;
using host::Wide;

namespace {

const char kUsage[] =
    "usage: grynhost <command> [options]\n"
    "commands:\n"
    "  install --machine DIR [--printer NAME]\n"
    "                                 create a machine with a printer (default \"GRYN Demo\") on the\n"
    "                                 bundled example model; the user who creates the machine is its\n"
    "                                 administrator, and only an administrator may install a printer\n"
    "                                 on an existing machine\n"
    "  settings --machine DIR --printer NAME [--restore-file F] [--set ITEM=OPTION ...]\n"
    "           [--save-file F]       list the printer's settings; --restore-file first restores the\n"
    "                                 settings file F, --set then sets items (by model item or field\n"
    "                                 name, option by name or number) through the model's rules, and\n"
    "                                 both are saved as the printer's stored settings; --save-file\n"
    "                                 writes the settings into the settings file F (its other\n"
    "                                 sections are kept). F is a path of this computer; a file\n"
    "                                 outside the machine passes through a private copy in\n"
    "                                 C:\\Windows\\Temp of the machine, removed when the program\n"
    "                                 ends (after a kill, at the next start on the machine). A\n"
    "                                 file that is not restored or written is reported with its\n"
    "                                 result code\n"
    "  query --machine DIR --printer NAME\n"
    "                                 ask the printer's device (through the bidirectional library)\n"
    "                                 for its trays, options, memory and versions, and print what\n"
    "                                 was stored and where (printer data, or the common INI for a\n"
    "                                 user who may not write printer data)\n"
    "  model dump FILE [--warnings]   parse a model description and print what was understood;\n"
    "                                 --warnings also lists the statements dropped, by line\n";

// The usage text with the commands that list their own lines.
std::string Usage() {
    return kUsage + CapsUsage();
}

int ModelDump(const std::vector<std::string>& args) {
    std::string file;
    bool warnings = false;
    for (const std::string& a : args) {
        if (a == "--warnings") {
            warnings = true;
        } else if (!a.empty() && a[0] == '-') {
            return Fail("model dump: unknown option " + a);
        } else if (file.empty()) {
            file = a;
        } else {
            return Fail("model dump: more than one file");
        }
    }
    if (file.empty()) {
        return Fail("model dump: no file given");
    }
    std::string bytes;
    if (!host::ReadFile(file, bytes)) {
        return Fail("model dump: cannot read " + file);
    }
    std::vector<DescWarning> dropped;
    DescParseOptions options{warnings ? &dropped : nullptr};
    DescParseContext* parse = DescParseBuffer(bytes.data(), bytes.size(), &options);
    if (!parse) {
        return Fail("model dump: " + file + " is not a readable model description");
    }
    std::cout << DumpParsedModel(parse, warnings ? &dropped : nullptr);
    DescFreeParse(parse);
    return 0;
}

namespace fs = std::filesystem;

constexpr char16_t kDriverName[] = u"KESMO tallix Pro Q710 GRYN";
constexpr char kDefaultPrinter[] = "GRYN Demo";

bool CopyInto(const fs::path& source, const std::u16string& windowsFolder, const std::string& name) {
    std::string folder = gryn::machine::HostPath(windowsFolder);
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::copy_file(source, fs::path(folder) / name, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

int Install(std::vector<std::string> args) {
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
        if (!IsAdministrator()) {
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

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << Usage();
        return 1;
    }
    if (args[0] == "--help" || args[0] == "help") {
        std::cout << Usage();
        return 0;
    }
    if (args[0] == "install") {
        return Install(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (args[0] == "settings") {
        return SettingsCommand(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (args[0] == "caps") {
        return CapsCommand(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (args[0] == "query") {
        return QueryCommand(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (args.size() >= 2 && args[0] == "model" && args[1] == "dump") {
        return ModelDump(std::vector<std::string>(args.begin() + 2, args.end()));
    }
    std::cerr << Usage();
    return Fail("unknown command '" + args[0] + "'");
}
